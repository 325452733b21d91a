/*
 * Holds the single host state and reads two clocks as fractional seconds.
 */
#include "host/loop/host_state.h"

#include <time.h>

HostState g_host;

extern "C" double host_now_seconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

extern "C" double host_thread_cpu_seconds(void) {
  struct timespec ts;
  // A failed read gives -1, which no real CPU time equals.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return -1.0;
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}
