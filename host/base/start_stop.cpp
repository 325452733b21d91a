/*
 * Puts one handler on SIGTERM and SIGINT that writes a line and exits, and later restores what was
 * there; the depth count lets only the outermost pair touch the handlers.
 */
#include "host/base/start_stop.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

struct sigaction g_old_term, g_old_int;
int g_depth = 0;

// Runs inside a signal handler, so it uses plain write: stdio could deadlock on a lock the
// interrupted code holds.
void say(const char* text) {
  const size_t n = strlen(text);
  ssize_t w;
  do w = write(2, text, n);
  while (w < 0 && errno == EINTR);
}

void end_now(int signal_number) {
  say(signal_number == SIGINT ? "stop signal SIGINT while the window system started: ending\n"
                              : "stop signal SIGTERM while the window system started: ending\n");
  _exit(128 + signal_number);
}

// One ignored (nohup, a parent's SIG_IGN) stays ignored.
void catch_signal(int signal_number, struct sigaction* old) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  if (sigaction(signal_number, nullptr, old) != 0) return;
  if (!(old->sa_flags & SA_SIGINFO) && old->sa_handler == SIG_IGN) return;
  action.sa_handler = end_now;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

extern "C" void window_start_stop_begin(void) {
  if (g_depth++ > 0) return;
  catch_signal(SIGTERM, &g_old_term);
  catch_signal(SIGINT, &g_old_int);
}

extern "C" void window_start_stop_end(void) {
  // An end without a begin is ignored, so it never installs the zeroed saved actions.
  if (g_depth == 0 || --g_depth > 0) return;
  sigaction(SIGTERM, &g_old_term, nullptr);
  sigaction(SIGINT, &g_old_int, nullptr);
}
