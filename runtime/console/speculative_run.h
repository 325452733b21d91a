/* Runs a function on the machine for a bounded number of instruction-boundary
 * checks and then puts the machine back exactly as it was. */
#ifndef QUILLON_CONSOLE_SPECULATIVE_RUN_H
#define QUILLON_CONSOLE_SPECULATIVE_RUN_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*SpeculativeFn)(void* argument);

/* Runs fn(argument) with a budget of `budget` WatchdogCheck calls (reaching
 * it abandons the function) and restores the machine afterwards. Refused
 * (0, fn not called) without a function, a budget or a machine, off the
 * frame thread, inside another speculative run, or while native frames, the
 * interpreter floor or the interpreter bridge are running. Returns fn's
 * result; 0 when the function was abandoned or the restore failed. */
int speculative_run(SpeculativeFn fn, void* argument, uint64_t budget);
/* True while a speculative run is in progress (speculative_flag.c, library
 * quillon_speculative_flag), and its setter for speculative_run. */
bool speculative_run_active(void);
void speculative_run_mark(bool in_progress);

#ifdef __cplusplus
}
#endif

#endif
