/*
 * Answers where each family's binding files live, using the two remembered paths or a default file
 * name when a path is null or empty.
 */
#include <cstdio>
#include <cstring>

#include "input/model.h"
#include "input/model_state.h"

namespace {

const char* g_settings_path = nullptr;
const char* g_bind_path = nullptr;

const char* given_or(const char* path, const char* fallback) { return path && path[0] ? path : fallback; }

// The file name beside path: its directory (through the last separator)
// followed by name; just name when path has no directory.
const char* path_beside(char* buf, size_t size, const char* path, const char* name) {
  // dir counts the bytes through the last separator: in "cfg/keys.ini" the slash is at index 3, so
  // dir is 4 and "cfg/" is kept.
  size_t dir = 0;
  for (size_t i = 0; path && path[i]; ++i)
    if (path[i] == '/' || path[i] == '\\') dir = i + 1;
  std::snprintf(buf, size, "%.*s%s", (int)dir, path ? path : "", name);
  return buf;
}

}  // namespace

// Keeps the pointers, not copies, so the strings must stay valid while the getters are in use.
void input_model_remember_paths(const char* settings_path, const char* bind_file_path) {
  g_settings_path = settings_path;
  g_bind_path = bind_file_path;
}

extern "C" {

const char* bindings_config_path(void) { return given_or(g_settings_path, "config.ini"); }
const char* keybinds_file_path(void) { return given_or(g_bind_path, "keybinds.ini"); }
const char* input_cfg_path(void) { return given_or(g_bind_path, "input.cfg"); }
const char* runtime_prefs_path(void) { return given_or(g_bind_path, "runtime_prefs.ini"); }
const char* settings_ini_path(void) { return given_or(g_bind_path, "settings.ini"); }

// The result sits in this function's own static buffer, which its next call rewrites.
const char* psx_input_ini_path(void) {
  static char buf[1024];
  return path_beside(buf, sizeof buf, keybinds_file_path(), "input.ini");
}

const char* gba_input_ini_path(void) {
  static char buf[1024];
  return path_beside(buf, sizeof buf, g_bind_path, "input.ini");
}

const char* n64_input_ini_path(void) {
  static char buf[1024];
  return path_beside(buf, sizeof buf, input_cfg_path(), "input.ini");
}

void input_model_reset_for_test(void) { input_model_remember_paths(nullptr, nullptr); }

}  // extern "C"
