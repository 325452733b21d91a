/*
 * Records the exit reason and end times in g_host, and holds the blend factor and resync flag.
 */
#include "host/main_loop.h"

#include "host/host_state.h"

double g_blend_factor = 1.0;

namespace {
bool g_resync = false;
}

extern "C" void host_resync_request(void) { g_resync = true; }

extern "C" int host_main_loop(void) {
  g_host.exit_reason = "loop ended";
  g_host.end_time = host_now_seconds();
  g_host.end_cpu_time = host_thread_cpu_seconds();
  return 0;
}
