/*
 * Decides which files a shader preset may open, by comparing fully resolved paths as text.
 * shader_root_for picks the allowed folder, and shader_path_inside then tests a file against it
 * through the shared prefix check. Both hand back heap strings that the caller frees.
 */
#include "gpu/shader/shader_paths.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Both paths must already be resolved. With root "/a/sh", "/a/sh/x" passes, but "/a/shared" fails
// because its byte 5 is 'a', not '/'.
bool inside(const char* root, const char* path) {
  const size_t n = strlen(root);
  if (strncmp(path, root, n) != 0) return false;
  // "/" as the root holds everything; otherwise the next byte is a separator.
  return (n > 0 && root[n - 1] == '/') || path[n] == '/';
}

// realpath of the shader folder under `prefix` ("" = the working folder).
char* shader_folder(const char* prefix) {
  char joined[PATH_MAX];
  const int n = snprintf(joined, sizeof joined, "%sassets/shaders", prefix);
  if (n < 0 || (size_t)n >= sizeof joined) return nullptr;
  return realpath(joined, nullptr);
}

}  // namespace

extern "C" char* shader_root_for(const char* preset_path, const char* base_dir) {
  char* real = preset_path ? realpath(preset_path, nullptr) : nullptr;
  if (!real) return nullptr;
  const char* const prefixes[2] = {base_dir, ""};
  for (const char* prefix : prefixes) {
    if (!prefix) continue;
    char* folder = shader_folder(prefix);
    if (folder && inside(folder, real)) {
      free(real);
      return folder;
    }
    free(folder);
  }
  char* slash = strrchr(real, '/');
  // Cutting at the slash itself would leave an empty root here, so the '/' is kept.
  if (slash == real) slash[1] = 0;  // a preset at "/" itself
  else if (slash) *slash = 0;
  return real;
}

extern "C" char* shader_path_inside(const char* root, const char* path, bool* outside) {
  if (outside) *outside = false;
  char* real = root && path ? realpath(path, nullptr) : nullptr;
  if (!real) return nullptr;
  if (inside(root, real)) return real;
  if (outside) *outside = true;
  free(real);
  return nullptr;
}
