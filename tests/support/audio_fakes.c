/* Fakes of the console's unlock hook for tests that link the audio unit
 * without the console: nothing is installed and nothing runs, as when no
 * APU glue exists. Weak: a test that links the console gets the real ones. */
#include "runtime/audio/global_lock.h"

__attribute__((weak)) void unlock_hook_set(UnlockHookFn fn) { (void)fn; }
__attribute__((weak)) void unlock_hook_run(void) {}
