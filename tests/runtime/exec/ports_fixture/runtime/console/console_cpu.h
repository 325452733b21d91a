/* The port itself may. */
#include "runtime/exec/cpu_state.h"
