#include "host/loop/host_switches.h"

#include <cstdio>
#include <cstdlib>

#include "host/base/host_paths.h"

namespace {

HostSwitches g_switches;
bool g_switches_read;

uint32_t u32_switch(const char* name, uint32_t fallback) {
  const char* v = host_env(name);
  return v ? (uint32_t)std::strtoul(v, nullptr, 10) : fallback;
}

void text_switch(char* out, size_t size, const char* v) {
  std::snprintf(out, size, "%s", v ? v : "");
}

}  // namespace

extern "C" void host_switches_read(void) {
  HostSwitches& s = g_switches;
  s.lua_port = host_env("LUA_PORT") != nullptr;
  s.run_frames = u32_switch("RUN_FRAMES", 0);
  text_switch(s.state_trace, sizeof s.state_trace, host_env("STATE_TRACE"));
  s.state_trace_start_frame = u32_switch("STATE_TRACE_START_FRAME", 1);
  const char* profile = host_env("HOST_PROFILE");
  s.host_profile = profile ? std::strtol(profile, nullptr, 10) != 0 : -1;
  s.frame_timing = host_env("FRAME_TIMING") != nullptr;
  s.profile_start_frame = u32_switch("HOST_PROFILE_START_FRAME", 1);
  s.keymap_dump = host_env("KEYMAP_DUMP") != nullptr;
  const char* hidden = host_env("WINDOW_HIDDEN");
  s.window_hidden = hidden && std::strtol(hidden, nullptr, 0) != 0;
  const char* no_launcher = std::getenv("QUILLON_NO_LAUNCHER");
  s.no_launcher = no_launcher && no_launcher[0];
  text_switch(s.debug_port, sizeof s.debug_port, std::getenv("QUILLON_DEBUG_PORT"));
  g_switches_read = true;
}

extern "C" const HostSwitches* host_switches(void) {
  if (!g_switches_read) host_switches_read();
  return &g_switches;
}
