/* The record the console fakes answer from and count into; an object of its
 * own, so that each fake is linked only where its symbol is missing. */
#include "tests/support/console_seam_log.h"

#include <string.h>

static ConsoleSeamLog g_log;

ConsoleSeamLog* console_seam_log(void) { return &g_log; }
void console_seam_log_clear(void) { memset(&g_log, 0, sizeof g_log); }
