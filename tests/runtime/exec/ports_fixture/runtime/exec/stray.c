/* Reaches the console past the port. */
#include "runtime/console/snes.h"
