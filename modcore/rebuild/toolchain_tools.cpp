// Finding the build tools, and running a tool without a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "modcore/rebuild/toolchain.h"

namespace modcore {

namespace {

// Locates the programs a rebuild needs and starts them directly with posix_spawn, so arguments
// reach a tool without a shell interpreting them. PATH searches read the tool environment through
// tool_env_get, and spawned tools receive that environment from tool_env_block. find_build_tools
// records its choices in the shared rebuild state, trying the toolchain pack, then the CMAKE or
// PYTHON variable, then PATH. A PATH candidate counts only when it is a regular file that the
// effective user may execute.
bool is_executable_file(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) == 0;
}

}  // namespace

// Walks the colon-separated entries in order, and the first match ends the search. An empty entry
// means the current directory, so "/usr/bin::/bin" tries /usr/bin, then ".", then /bin. A name
// containing a slash is already a path and is refused.
bool find_on_path_full(const char* tool, char* buffer, size_t capacity) {
  if (!tool || !tool[0] || std::strchr(tool, '/')) return false;
  const char* path = tool_env_get("PATH");
  if (!path) return false;
  for (const char* entry = path;;) {
    const char* end = std::strchr(entry, ':');
    const size_t len = end ? (size_t)(end - entry) : std::strlen(entry);
    char dir[4096];
    // An entry too long for the buffer is skipped, not cut short, because a truncated path could
    // name another folder.
    if (len < sizeof dir) {
      std::memcpy(dir, entry, len);
      dir[len] = 0;
      char candidate[4096];
      if (path_join(candidate, sizeof candidate, len ? dir : ".", tool) && is_executable_file(candidate))
        return copy_text(buffer, capacity, candidate);
    }
    if (!end) return false;
    entry = end + 1;
  }
}

// Hands back the bare tool name, not the path found; spawn_and_wait resolves it again when the
// tool is run.
bool find_on_path(const char* tool, char* buffer, size_t capacity) {
  char full[4096];
  return find_on_path_full(tool, full, sizeof full) && copy_text(buffer, capacity, tool);
}

namespace {

// True means the tool was started and waited for, not that it succeeded; the caller must look at
// exit_code for that.
bool spawn_and_wait(const char* const* argv, int* exit_code, bool discard_errors) {
  if (!argv || !argv[0] || !argv[0][0]) return false;
  char program[4096];
  // posix_spawn does no PATH search of its own, so a bare name has to become a full path first.
  if (std::strchr(argv[0], '/')) {
    if (!copy_text(program, sizeof program, argv[0])) return false;
  } else if (!find_on_path_full(argv[0], program, sizeof program)) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (discard_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc =
      ::posix_spawn(&pid, program, &actions, nullptr, const_cast<char* const*>(argv), tool_env_block());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave the child running and its status
  // uncollected.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  // A tool killed by a signal has no exit status, so it is reported as 1 and still reads as a
  // failure.
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  return true;
}

}  // namespace

bool run_command(const char* const* argv, int* exit_code) { return spawn_and_wait(argv, exit_code, false); }

bool run_command_quiet(const char* const* argv, int* exit_code) { return spawn_and_wait(argv, exit_code, true); }

bool find_build_tools(char* error, size_t capacity) {
  locate_toolchain();
  RebuildState& s = rebuild_state();
  // Clearing both first keeps a result of an earlier call from passing the emptiness tests below.
  s.cmake[0] = 0;
  s.python[0] = 0;
  char path[kToolchainPathMax];
  const char* pack = s.toolchain_dir;
  if (pack[0]) {
    if (path_join(path, sizeof s.cmake, pack, "bin/cmake") && path_is_file(path)) copy_text(s.cmake, sizeof s.cmake, path);
    for (const char* tail : {"python/bin/python3", "python/python", "python/python3"})
      if (path_join(path, sizeof s.python, pack, tail) && path_is_file(path)) {
        copy_text(s.python, sizeof s.python, path);
        break;
      }
  }
  if (!s.cmake[0]) {
    const char* env = std::getenv("CMAKE");
    // The variable must name an existing file; otherwise its value is ignored and the PATH search
    // decides.
    if (!(env && env[0] && path_is_file(env) && copy_text(s.cmake, sizeof s.cmake, env)) &&
        !find_on_path("cmake", s.cmake, sizeof s.cmake)) {
      set_message(error, capacity, "cmake was not found (no toolchain pack, none on PATH).");
      return false;
    }
  }
  if (!s.python[0]) {
    const char* env = std::getenv("PYTHON");
    if (!(env && env[0] && path_is_file(env) && copy_text(s.python, sizeof s.python, env)) &&
        !find_on_path("python3", s.python, sizeof s.python) && !find_on_path("python", s.python, sizeof s.python)) {
      set_message(error, capacity, "python3 was not found (no toolchain pack, none on PATH).");
      return false;
    }
  }
  char compiler[512];
  // Only the presence of a compiler matters here: the path or name found is dropped, not stored in
  // the state.
  const bool have_compiler = (pack[0] && find_tool_in_bin(pack, "clang", path, sizeof path)) ||
                             find_on_path("cc", compiler, sizeof compiler) ||
                             find_on_path("clang", compiler, sizeof compiler) ||
                             find_on_path("gcc", compiler, sizeof compiler);
  if (!have_compiler) {
    set_message(error, capacity, "No C compiler found (toolchain pack incomplete?).");
    return false;
  }
  return true;
}

bool build_tools_available() {
  char message[256];
  return find_build_tools(message, sizeof message);
}

}  // namespace modcore
