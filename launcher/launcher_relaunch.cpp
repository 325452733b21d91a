/*
 * Keeps a single relaunch path in a buffer shared by the whole process; one call stores it, the
 * other copies it out, and neither ever shortens it.
 */
#include "launcher/record/launcher_relaunch.h"

#include <cstring>

namespace {

char g_relaunch_path[LAUNCHER_RELAUNCH_PATH_SIZE];

}  // namespace

extern "C" {

bool launcher_set_relaunch_path(const char* path) {
  // Emptied first, so a path refused as too long also discards the earlier one.
  g_relaunch_path[0] = 0;
  if (!path || !path[0]) return true;
  const size_t n = std::strlen(path);
  if (n >= sizeof g_relaunch_path) return false;
  std::memcpy(g_relaunch_path, path, n + 1);
  return true;
}

bool launcher_relaunch_path(char* buffer, size_t capacity) {
  const size_t n = std::strlen(g_relaunch_path);
  if (!buffer || capacity == 0) return false;
  buffer[0] = 0;  // never a cut path: the rebuild would execute another file
  if (n == 0 || n >= capacity) return false;
  std::memcpy(buffer, g_relaunch_path, n + 1);
  return true;
}

}  // extern "C"
