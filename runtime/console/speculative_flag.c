/* Whether a speculative run is in progress. The machine's port observers ask
 * it, so it lives below the machine (quillon_speculative_flag), not with the
 * field loop's library above it; speculative_run.c raises and lowers it. */
#include "runtime/console/speculative_run.h"

static volatile int g_in_progress;

bool speculative_run_active(void) { return g_in_progress != 0; }

void speculative_run_mark(bool in_progress) { g_in_progress = in_progress ? 1 : 0; }
