#include "host/base/hangup.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "host/base/session_log.h"
#include "runtime/text/decimal_text.h"

namespace {

void say(const char* text) {
  const size_t n = strlen(text);
  ssize_t w;
  do w = write(2, text, n);
  while (w < 0 && errno == EINTR);
}

// The signals that would end the program on the spot and that it has no
// other use for, each with its line. SIGALRM keeps its default, as a
// watchdog's alarm (`alarm` before exec) that ends the program at once.
// Neither the program nor SDL, its sound servers' clients or the
// sanitizers use the timers' signals or the real-time ones; a profiler or
// library that does has its handler in place before these are caught, and
// keeps it.
struct StopSignal {
  int number;
  const char* line;
  bool others_may_use = false;  // a handler already there stays
};
constexpr StopSignal kStopSignals[] = {
    {SIGHUP, "stop signal SIGHUP (hangup): ending as on SIGTERM\n"},
    {SIGQUIT, "stop signal SIGQUIT (quit): ending as on SIGTERM\n"},
    {SIGUSR1, "stop signal SIGUSR1: ending as on SIGTERM\n"},
    {SIGUSR2, "stop signal SIGUSR2: ending as on SIGTERM\n"},
    {SIGXCPU, "stop signal SIGXCPU (CPU time limit): ending as on SIGTERM\n"},
    {SIGIO, "stop signal SIGIO: ending as on SIGTERM\n"},
    {SIGPWR, "stop signal SIGPWR (power failure): ending as on SIGTERM\n"},
    {SIGSTKFLT, "stop signal SIGSTKFLT: ending as on SIGTERM\n"},
    {SIGVTALRM, "stop signal SIGVTALRM (virtual timer): ending as on SIGTERM\n", true},
    {SIGPROF, "stop signal SIGPROF (profiling timer): ending as on SIGTERM\n", true},
};

// "stop signal SIGRTMIN+<n>: ending as on SIGTERM", without the C
// library's formatting, which a handler may not use.
void say_real_time(int signal_number) {
  char digits[DECIMAL_TEXT_SIZE];
  say("stop signal SIGRTMIN+");
  say(decimal_text((uint64_t)(signal_number - SIGRTMIN), digits));
  say(": ending as on SIGTERM\n");
}

// The line names the signal, so a log that ends with a SIGTERM's exit says
// which request it was; then raise, async-signal-safe, hands it to
// SIGTERM's own handler, which decides.
void ends_like_terminate(int signal_number) {
  const int saved = errno;
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) say_real_time(signal_number);
  for (const StopSignal& s : kStopSignals)
    if (s.number == signal_number) say(s.line);
  raise(SIGTERM);
  errno = saved;
}

// The write that raised it fails with EPIPE; a stream that broke goes on
// into the session log.
void broken_pipe(int) { session_log_take_broken_streams(); }

// The write that raised it fails with EFBIG, which its writer says as it
// says a full disk.
void past_file_size_limit(int) {}

// A signal ignored when the program started (nohup) stays ignored; with
// only_default, one that already has a handler (a profiler's) keeps it.
void catch_unless_ignored(int signal, void (*handler)(int), bool only_default = false) {
  struct sigaction old;
  if (sigaction(signal, nullptr, &old) != 0) return;  // one the C library or a debugger keeps
  if (old.sa_handler == SIG_IGN) return;
  if (only_default && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

extern "C" void stop_signals_end_like_terminate(void) {
  for (const StopSignal& s : kStopSignals) catch_unless_ignored(s.number, ends_like_terminate, s.others_may_use);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) catch_unless_ignored(number, ends_like_terminate, true);
}

extern "C" void closed_output_is_harmless(void) { catch_unless_ignored(SIGPIPE, broken_pipe); }

extern "C" void file_size_limit_fails_writes(void) { catch_unless_ignored(SIGXFSZ, past_file_size_limit); }
