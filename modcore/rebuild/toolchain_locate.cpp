// Where a toolchain pack lies, and the tool environment that puts it first.
#include <dirent.h>

#include <cstdlib>
#include <cstring>

#include "modcore/rebuild/toolchain.h"
#include "runtime/file/user_folder.h"

namespace modcore {

namespace {

// Finds a pack at or below the directory and leaves its path in pack. With must_be_trusted both
// the pack directory and its cmake have to pass path_is_trusted.
bool try_pack(const char* directory, char* pack, size_t capacity, bool must_be_trusted) {
  if (!find_toolchain_pack(directory, pack, capacity)) return false;
  char cmake[kToolchainPathMax];
  // A pack beside the program or in the project tree is run as it is, so
  // it must be one nobody else could have put there.
  if (must_be_trusted && (!find_tool_in_bin(pack, "cmake", cmake, sizeof cmake) || !path_is_trusted(pack) ||
                          !path_is_trusted(cmake))) {
    // locate_toolchain passes the state's own field as pack, so a rejected path must not stay in
    // it.
    pack[0] = 0;
    return false;
  }
  return true;
}

}  // namespace

// Writes the possible cache directories in order of preference and returns how many. Sources that
// are unset, empty or do not fit are skipped without leaving a gap. With only HOME=/home/me set,
// the single result is /home/me/.local/share/morvane/toolchains/cmake-clang-v1.
int toolchain_cache_candidates(char (*buffers)[kToolchainPathMax], int count) {
  struct Source {
    const char* variable;
    const char* tail;
  };
  static const Source kSources[] = {
      {"MORVANE_TOOLCHAIN_CACHE", nullptr},
      {"MORVANE_DATA_HOME", "toolchains/cmake-clang-v1"},
      {"XDG_DATA_HOME", "morvane/toolchains/cmake-clang-v1"},
      {"HOME", ".local/share/morvane/toolchains/cmake-clang-v1"},
  };
  int written = 0;
  for (const Source& s : kSources) {
    if (!buffers || written >= count) break;
    // XDG_DATA_HOME and HOME count only as absolute paths, as XDG asks.
    const bool base = !std::strcmp(s.variable, "XDG_DATA_HOME") || !std::strcmp(s.variable, "HOME");
    const char* value = base ? env_absolute_path(s.variable) : std::getenv(s.variable);
    if (!value || !value[0]) continue;
    // A source without a tail names the cache directory itself.
    const bool ok = s.tail ? path_join(buffers[written], kToolchainPathMax, value, s.tail)
                           : copy_text(buffers[written], kToolchainPathMax, value);
    if (ok) written++;
  }
  return written;
}

// Only the first candidate is used for installing. If it cannot be created the call fails and does
// not move on to the next, although locate_toolchain searches them all.
bool toolchain_cache_dir(char* buffer, size_t capacity) {
  char candidates[1][kToolchainPathMax];
  if (toolchain_cache_candidates(candidates, 1) < 1) return false;
  make_dirs(candidates[0]);
  return path_is_dir(candidates[0]) && copy_text(buffer, capacity, candidates[0]);
}

bool find_tool_in_bin(const char* directory, const char* tool, char* buffer, size_t capacity) {
  if (!directory || !tool) return false;
  char tail[256];
  // A tool name that would be cut is refused, since the shortened path could name another file.
  if (std::snprintf(tail, sizeof tail, "bin/%s", tool) >= (int)sizeof tail) return false;
  return path_join(buffer, capacity, directory, tail) && path_is_file(buffer);
}

bool dir_has_cmake(const char* directory) {
  if (!directory || !directory[0]) return false;
  char scratch[kToolchainPathMax];
  return find_tool_in_bin(directory, "cmake", scratch, sizeof scratch);
}

// Tries the directory itself, then "latest" and "offline", then its other entries. readdir gives
// no fixed order, so among several packs under other names any one may be chosen.
bool find_toolchain_pack(const char* directory, char* buffer, size_t capacity) {
  if (!directory || !directory[0] || !path_is_dir(directory)) return false;
  if (dir_has_cmake(directory)) return copy_text(buffer, capacity, directory);
  char candidate[kToolchainPathMax];
  for (const char* sub : {"latest", "offline"})
    if (path_join(candidate, sizeof candidate, directory, sub) && dir_has_cmake(candidate))
      return copy_text(buffer, capacity, candidate);
  DIR* dir = ::opendir(directory);
  if (!dir) return false;
  bool found = false;
  while (const dirent* e = ::readdir(dir)) {
    // Besides "." and ".." this passes over the hidden ".unpack-" directories that
    // install_toolchain_zip creates beside its destination, whose contents may be incomplete or
    // unchecked.
    if (e->d_name[0] == '.') continue;
    if (path_join(candidate, sizeof candidate, directory, e->d_name) && dir_has_cmake(candidate)) {
      found = copy_text(buffer, capacity, candidate);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

void path_env_prepend(const char* directory) {
  if (!directory || !directory[0]) return;
  const char* old = tool_env_get("PATH");
  if (!old) old = "";
  if (std::strstr(old, directory)) return;
  char path[8192];
  // An empty old PATH gives the directory alone: a trailing ':' would add
  // the working directory to the search.
  const int n = old[0] ? std::snprintf(path, sizeof path, "%s:%s", directory, old)
                       : std::snprintf(path, sizeof path, "%s", directory);
  // A PATH that does not fit is left as it was, because a cut one could end in a wrong directory.
  if (n < 0 || (size_t)n >= sizeof path) return;
  tool_env_set("PATH", path);
}

// Sets toolchain_dir to the first pack found, or to empty, and rebuilds the tool environment in
// either case. The order is MORVANE_TOOLCHAIN_DIR, "toolchain" beside the program, "toolchain" in
// the project, then the caches.
void locate_toolchain() {
  RebuildState& s = rebuild_state();
  char* pack = s.toolchain_dir;
  const size_t capacity = sizeof s.toolchain_dir;
  pack[0] = 0;
  // Built afresh from the process environment, so a repeated search puts
  // nothing in front twice.
  tool_env_from_process();
  char candidate[kToolchainPathMax];
  const char* variable = std::getenv("MORVANE_TOOLCHAIN_DIR");
  // A variable that names no pack is not an error; the search goes on with the other places.
  bool found = variable && variable[0] && try_pack(variable, pack, capacity, false);
  if (!found && s.exe_dir[0] && path_join(candidate, sizeof candidate, s.exe_dir, "toolchain"))
    found = try_pack(candidate, pack, capacity, true);
  if (!found && s.project_root[0] && path_join(candidate, sizeof candidate, s.project_root, "toolchain"))
    found = try_pack(candidate, pack, capacity, true);
  if (!found) {
    // One slot for each source that toolchain_cache_candidates knows; a further source there needs
    // a larger array here.
    char caches[4][kToolchainPathMax];
    const int n = toolchain_cache_candidates(caches, 4);
    for (int i = 0; i < n && !found; i++) found = try_pack(caches[i], pack, capacity, false);
  }
  if (!found) {
    pack[0] = 0;
    return;
  }
  char dir[kToolchainPathMax];
  // No test for the directory is needed here, since a pack is recognised by its bin/cmake. The
  // python directories are optional and are tested.
  if (path_join(dir, sizeof dir, pack, "bin")) path_env_prepend(dir);
  if (path_join(dir, sizeof dir, pack, "python/bin") && path_is_dir(dir)) path_env_prepend(dir);
  if (path_join(dir, sizeof dir, pack, "python") && path_is_dir(dir)) path_env_prepend(dir);
  // Replaces an inherited value in the tool environment, so the tools see the pack that was really
  // chosen.
  tool_env_set("MORVANE_TOOLCHAIN_DIR", pack);
}

}  // namespace modcore
