#include "host/base/hangup.h"

#include <signal.h>
#include <string.h>

namespace {

// raise is async-signal-safe; SIGTERM's own handler then decides.
void hangup(int) { raise(SIGTERM); }

}  // namespace

extern "C" void hangup_ends_like_terminate(void) {
  struct sigaction old;
  if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = hangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);
}
