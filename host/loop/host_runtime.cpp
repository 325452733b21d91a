/*
 * Keeps one copy of the start-up table; setting null empties it.
 */
#include "host/loop/host_main.h"

namespace {

HostRuntime g_runtime;

}  // namespace

extern "C" void host_runtime_set(const HostRuntime* runtime) { g_runtime = runtime ? *runtime : HostRuntime{}; }
extern "C" const HostRuntime* host_runtime(void) { return &g_runtime; }
