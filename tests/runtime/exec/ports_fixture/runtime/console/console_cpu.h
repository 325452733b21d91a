/* The port itself may. */
#include "runtime/exec/contract/cpu_state.h"
