#include "host/base/hangup.h"

#include <signal.h>
#include <string.h>

#include "host/base/session_log.h"

namespace {

// raise is async-signal-safe; SIGTERM's own handler then decides.
void hangup(int) { raise(SIGTERM); }

// The write that raised it fails with EPIPE; a stream that broke goes on
// into the session log.
void broken_pipe(int) { session_log_take_broken_streams(); }

// A signal ignored when the program started (nohup) stays ignored.
void catch_unless_ignored(int signal, void (*handler)(int)) {
  struct sigaction old;
  if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

extern "C" void hangup_ends_like_terminate(void) { catch_unless_ignored(SIGHUP, hangup); }

extern "C" void closed_output_is_harmless(void) { catch_unless_ignored(SIGPIPE, broken_pipe); }
