/* Compiled, never run: the console's port header next to the exec headers
 * that declare the calls it makes, so that the port keeps compiling in C
 * with them all in one unit. (console_link.c does the same for the other
 * direction.) */
#include "runtime/console/console_cpu.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/game_ops.h"
#include "runtime/exec/init.h"
#include "runtime/exec/cpu/interp.h"
#include "runtime/exec/contract/recomp_stack.h"
