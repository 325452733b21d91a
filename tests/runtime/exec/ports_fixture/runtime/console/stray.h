/* Reaches exec past the port. */
#include "runtime/exec/bus.h"
