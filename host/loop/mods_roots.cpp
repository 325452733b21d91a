#include "host/loop/mods_roots.h"

#include <sys/stat.h>

#include <cstdio>

#include "host/base/host_paths.h"

namespace {

bool put(char* out, size_t size, const char* text) {
  const int n = std::snprintf(out, size, "%s", text);
  return n >= 0 && (size_t)n < size;
}

bool is_folder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

extern "C" bool mods_roots(bool working_folder, char* root, size_t root_size, char* shipped, size_t shipped_size) {
  if (!root || root_size == 0 || !shipped || shipped_size == 0) return false;
  root[0] = shipped[0] = 0;
  if (working_folder) return put(root, root_size, "mods/preloaded");
  char beside[HOST_PATH_MAX];
  if (!path_in_exe_dir("mods/preloaded", beside, sizeof beside)) return false;
  char exe_folder[HOST_PATH_MAX];
  exe_dir(exe_folder, sizeof exe_folder);
  const bool present = is_folder(beside);
  if (present ? folder_writable(beside) : folder_writable(exe_folder)) return put(root, root_size, beside);
  // An installed copy: its packages are read where they are, and this
  // user's state and packages go where the user's other files do.
  char data[HOST_PATH_MAX];
  if (present && !put(shipped, shipped_size, beside)) return false;
  if (!user_data_dir(data, sizeof data)) {
    shipped[0] = 0;
    return put(root, root_size, beside);  // every write then says why it failed
  }
  const int n = std::snprintf(root, root_size, "%s/mods/preloaded", data);
  return n >= 0 && (size_t)n < root_size;
}
