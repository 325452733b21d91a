/* The check recompiled code runs at every instruction boundary. So far it
 * catches up DRAM refresh; the frame watchdog and the speculative-run budget
 * join it here. */
#include "runtime/exec/bus.h"
#include "runtime/exec/cpu_state.h"

void WatchdogCheck(void) { dram_refresh_catch_up(); }
