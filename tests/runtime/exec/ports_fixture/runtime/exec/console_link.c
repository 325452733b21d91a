/* The port itself may. */
#include "runtime/console/snes.h"
