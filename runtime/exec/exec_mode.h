/* How this build executes: a once-per-run statement on stderr, the refusal of
 * the retired run-time overrides, and the count of fall-backs from a fast
 * path to the reference one. */
#ifndef QUILLON_EXEC_EXEC_MODE_H
#define QUILLON_EXEC_EXEC_MODE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Prints the report on the first call (exits with status 2 when a retired
 * override is set); returns 1. */
int execution_mode(void);
/* Counts a fall-back (`name` may be null) and logs it, rate-limited; returns
 * the new count. */
uint32_t execution_mode_note_fallback(const char* name);
uint32_t execution_mode_fallback_count(void);
/* Registers an optimisation name (kept, not copied). */
void execution_mode_register(const char* name);
uint32_t execution_mode_registered_count(void);
/* QA mode name of a number ("off" for unknown ones). */
const char* execution_mode_qa_name(int mode);

#ifdef __cplusplus
}
#endif

#endif
