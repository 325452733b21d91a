// Finding the project tree the program was built from, and whether its
// generated sources exist yet.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "modcore/rebuild/rebuild_state.h"

namespace modcore {

namespace {

// The start itself and its first seven parents.
constexpr int kDirsPerStart = 8;

bool climb_to_root(const char* start, char* buffer, size_t capacity) {
  char dir[1100];
  if (std::snprintf(dir, sizeof dir, "%s", start) >= (int)sizeof dir) return false;
  for (int i = 0; i < kDirsPerStart; i++) {
    if (is_project_root(dir)) {
      if (std::strlen(dir) >= capacity) return false;
      std::memcpy(buffer, dir, std::strlen(dir) + 1);
      return true;
    }
    char parent[1100];
    if (!path_dirname(parent, sizeof parent, dir) || std::strcmp(parent, dir) == 0) break;
    std::memcpy(dir, parent, sizeof dir);
  }
  return false;
}

}  // namespace

bool path_is_trusted(const char* path) {
  struct stat st;
  if (!path || !path[0] || ::stat(path, &st) != 0) return false;
  return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & S_IWOTH) == 0;
}

// Its generator script runs on "Generate", so the tree must also be one
// that nobody but its owner (the user or root) could have changed.
bool is_project_root(const char* directory) {
  const CodegenDescriptor& d = rebuild_state().descriptor;
  char script[1100], marker[1100];
  if (!path_join(script, sizeof script, directory, text_or_default(d.cli_script, kDefaultCliScript)) ||
      !path_join(marker, sizeof marker, directory, text_or_default(d.root_marker, kDefaultRootMarker)))
    return false;
  return path_is_file(script) && path_is_file(marker) && path_is_trusted(directory) && path_is_trusted(script);
}

bool find_project_root(char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return false;
  RebuildState& s = rebuild_state();
  const char* env = std::getenv(text_or_default(s.descriptor.project_root_env, kDefaultProjectRootEnv));
  if (env && env[0] && is_project_root(env)) {
    if (std::strlen(env) >= capacity) return false;
    std::memcpy(buffer, env, std::strlen(env) + 1);
    return true;
  }
  char cwd[1024];
  if (::getcwd(cwd, sizeof cwd) && cwd[0] && climb_to_root(cwd, buffer, capacity)) return true;
  return s.exe_dir[0] && climb_to_root(s.exe_dir, buffer, capacity);
}

bool generated_sources_missing(const CodegenDescriptor* descriptor) {
  if (!descriptor || !descriptor->build_target || !descriptor->build_target[0] || !descriptor->binary_name ||
      !descriptor->binary_name[0])
    return false;
  RebuildState& s = rebuild_state();
  s.descriptor = *descriptor;
  if (!s.tree_available && !find_project_root(s.project_root, sizeof s.project_root)) return false;
  char marker[1100];
  if (!path_join(marker, sizeof marker, s.project_root,
                 text_or_default(descriptor->generated_marker, kDefaultGeneratedMarker)))
    return true;
  return !path_is_file(marker);
}

}  // namespace modcore
