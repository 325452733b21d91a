/* When this process was last continued (see continued.h). */
#include "runtime/console/savestate/continued.h"

#include <errno.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>

// In nanoseconds, 0 for none; lock-free, so the handler may write it.
static _Atomic int64_t g_continued_ns;

static void on_continue(int signal_number) {
  (void)signal_number;
  // The handler can run between a failed call and the code that reads its errno, so that value is
  // put back at the end.
  const int saved = errno;
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) == 0)
    atomic_store(&g_continued_ns, (int64_t)now.tv_sec * 1000000000 + now.tv_nsec);
  errno = saved;
}

void continued_watch(void) {
  struct sigaction old;
  // Each folder claim calls this again; by then on_continue is in place, not SIG_DFL, so the call
  // changes nothing.
  if (sigaction(SIGCONT, NULL, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;
  struct sigaction sa = {0};
  sa.sa_handler = on_continue;
  // Slow system calls the signal interrupts are restarted where the system allows it, rather than
  // failing with EINTR.
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  (void)sigaction(SIGCONT, &sa, NULL);
}

bool continued_last(struct timespec* at) {
  const int64_t ns = atomic_load(&g_continued_ns);
  if (ns <= 0 || !at) return false;
  at->tv_sec = (time_t)(ns / 1000000000);
  at->tv_nsec = (long)(ns % 1000000000);
  return true;
}
