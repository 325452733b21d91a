#include "host/base/hangup.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "host/base/session_log.h"

namespace {

void say(const char* text) {
  const size_t n = strlen(text);
  ssize_t w;
  do w = write(2, text, n);
  while (w < 0 && errno == EINTR);
}

// The line names the signal, so a log that ends with a SIGTERM's exit says
// which request it was; then raise, async-signal-safe, hands it to
// SIGTERM's own handler, which decides.
void ends_like_terminate(int signal_number) {
  const int saved = errno;
  switch (signal_number) {
    case SIGHUP: say("stop signal SIGHUP (hangup): ending as on SIGTERM\n"); break;
    case SIGQUIT: say("stop signal SIGQUIT (quit): ending as on SIGTERM\n"); break;
    case SIGUSR1: say("stop signal SIGUSR1: ending as on SIGTERM\n"); break;
    case SIGUSR2: say("stop signal SIGUSR2: ending as on SIGTERM\n"); break;
    default: break;
  }
  raise(SIGTERM);
  errno = saved;
}

// The write that raised it fails with EPIPE; a stream that broke goes on
// into the session log.
void broken_pipe(int) { session_log_take_broken_streams(); }

// The write that raised it fails with EFBIG, which its writer says as it
// says a full disk.
void past_file_size_limit(int) {}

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

extern "C" void stop_signals_end_like_terminate(void) {
  for (const int signal_number : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2})
    catch_unless_ignored(signal_number, ends_like_terminate);
}

extern "C" void closed_output_is_harmless(void) {
  catch_unless_ignored(SIGPIPE, broken_pipe);
  catch_unless_ignored(SIGXFSZ, past_file_size_limit);
}
