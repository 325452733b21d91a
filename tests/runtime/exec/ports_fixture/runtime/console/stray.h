/* Reaches exec past the port. */
#include "runtime/exec/contract/bus.h"
