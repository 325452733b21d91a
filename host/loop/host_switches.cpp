/*
 * Turns environment variables into one process-wide set of switches. The first request reads them
 * all and later ones get the same stored copy, so a changed variable shows only after
 * host_switches_read runs again.
 */
#include "host/loop/host_switches.h"

#include <cstdio>
#include <cstdlib>

#include "host/base/host_paths.h"
#include "runtime/text/env_value.h"

namespace {

HostSwitches g_switches;
bool g_switches_read;

// A field number; one that is not (a letter in it, a sign, past 32 bits)
// is named and the fallback used.
uint32_t u32_switch(const char* name, uint32_t fallback, const char* fallback_text) {
  char var[96];
  long n = 0;
  // The parser runs only once host_env_name has succeeded; either one failing gives the fallback.
  if (!host_env_name(name, var, sizeof var) || !env_number("host", var, 0, UINT32_MAX, fallback_text, &n))
    return fallback;
  return (uint32_t)n;
}

// -1 unset (or named as no switch word), else 0 or 1.
int on_off_switch(const char* name) {
  char var[96];
  bool on = false;
  if (!host_env_name(name, var, sizeof var) || !env_switch("host", var, "off", &on)) return -1;
  return on ? 1 : 0;
}

// Null becomes an empty string, and text longer than the field is cut to size - 1 characters.
void text_switch(char* out, size_t size, const char* v) {
  std::snprintf(out, size, "%s", v ? v : "");
}

}  // namespace

extern "C" void host_switches_read(void) {
  HostSwitches& s = g_switches;
  s.lua_port = host_env("LUA_PORT") != nullptr;
  s.run_frames = u32_switch("RUN_FRAMES", 0, "0 (no stop)");
  text_switch(s.state_trace, sizeof s.state_trace, host_env("STATE_TRACE"));
  s.state_trace_start_frame = u32_switch("STATE_TRACE_START_FRAME", 1, "1");
  // Keeps all three results, so -1 (unset) stays distinct from 0 (off).
  s.host_profile = on_off_switch("HOST_PROFILE");
  s.frame_timing = host_env("FRAME_TIMING") != nullptr;
  s.profile_start_frame = u32_switch("HOST_PROFILE_START_FRAME", 1, "1");
  s.keymap_dump = host_env("KEYMAP_DUMP") != nullptr;
  // Unset (-1) and off (0) both become false here.
  s.window_hidden = on_off_switch("WINDOW_HIDDEN") == 1;
  const char* no_launcher = std::getenv("QUILLON_NO_LAUNCHER");
  // Set but empty counts as not set.
  s.no_launcher = no_launcher && no_launcher[0];
  text_switch(s.debug_port, sizeof s.debug_port, std::getenv("QUILLON_DEBUG_PORT"));
  g_switches_read = true;
}

extern "C" const HostSwitches* host_switches(void) {
  if (!g_switches_read) host_switches_read();
  return &g_switches;
}
