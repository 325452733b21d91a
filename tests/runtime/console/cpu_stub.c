/* The FastROM flag for tests built without the execution core's bus. */
#include "runtime/console/console_cpu.h"

uint8_t g_fastrom;
