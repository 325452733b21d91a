/*
 * Chooses the folder the mod runtime writes to and, if that differs from the packages beside the
 * executable, names those separately. A run with a working folder gets a relative path at once;
 * otherwise the executable's folder is looked up and tested for write access, with the per-user
 * data folder as the fallback.
 */
#include "host/loop/mods_roots.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "host/base/host_paths.h"

namespace {

// False when the text did not fit, so a shortened path is not passed on as a usable one.
bool put(char* out, size_t size, const char* text) {
  const int n = std::snprintf(out, size, "%s", text);
  return n >= 0 && (size_t)n < size;
}

bool is_folder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

extern "C" bool mods_roots_beside(const char* exe_folder, char* root, size_t root_size, char* shipped,
                                  size_t shipped_size) {
  if (!exe_folder || !root || root_size == 0 || !shipped || shipped_size == 0) return false;
  root[0] = shipped[0] = 0;
  char beside[HOST_PATH_MAX];
  const int b = std::snprintf(beside, sizeof beside, "%s%smods/preloaded", exe_folder,
                              exe_folder[0] && exe_folder[std::strlen(exe_folder) - 1] == '/' ? "" : "/");
  if (b < 0 || (size_t)b >= sizeof beside) return false;
  const bool present = is_folder(beside);
  // An existing folder is judged by its own write access; a missing one by its parent's, since it
  // would have to be created there.
  if (present ? folder_writable(beside) : folder_writable(exe_folder)) return put(root, root_size, beside);
  // An installed copy: its packages are read where they are, and this
  // user's state and packages go where the user's other files do.
  char data[HOST_PATH_MAX];
  if (present && !put(shipped, shipped_size, beside)) return false;
  if (!user_data_dir(data, sizeof data)) {
    // The root becomes the same folder as shipped, so shipped is emptied to avoid naming it twice.
    shipped[0] = 0;
    return put(root, root_size, beside);  // every write then says why it failed
  }
  const int n = std::snprintf(root, root_size, "%s/mods/preloaded", data);
  return n >= 0 && (size_t)n < root_size;
}

extern "C" bool mods_roots(bool working_folder, char* root, size_t root_size, char* shipped, size_t shipped_size) {
  if (working_folder) {
    if (shipped && shipped_size) shipped[0] = 0;
    return root && put(root, root_size, "mods/preloaded");
  }
  char exe_folder[HOST_PATH_MAX];
  exe_dir(exe_folder, sizeof exe_folder);
  return mods_roots_beside(exe_folder, root, root_size, shipped, shipped_size);
}
