/* The live CPU record and FastROM flag for tests built without the
 * execution core. */
#include "runtime/console/console_cpu.h"

CpuState g_cpu;
uint8_t g_fastrom;
