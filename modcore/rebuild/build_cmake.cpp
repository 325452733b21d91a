// CMake's first configure, with the reset of future-dated files before it,
// and the build.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modcore/rebuild/build.h"
#include "modcore/rebuild/tool_log.h"
#include "modcore/rebuild/toolchain.h"

namespace modcore {

namespace {

// find reads a leading '-' as part of its expression.
std::string find_operand(const char* path) { return path[0] == '-' ? std::string("./") + path : path; }

// The build directory as a -path pattern that matches only itself.
std::string literal_pattern(const std::string& path) {
  // "/src/a[1]" becomes "/src/a\[1]". Unescaped, the brackets would be a character set, and the
  // pattern would match "/src/a1" instead of the directory itself.
  std::string out;
  for (char c : path) {
    if (c == '\\' || c == '*' || c == '?' || c == '[') out += '\\';
    out += c;
  }
  return out;
}

// A zip packed in another time zone leaves files dated in the future,
// which keep the build dirty for ever: they get the current time, the
// build directory's own files aside.
void reset_future_timestamps() {
  const RebuildState& s = rebuild_state();
  char marker[kToolchainPathMax];
  if (!path_join(marker, sizeof marker, s.build_dir, ".quillon_now")) return;
  // This runs ahead of the first configure, when the build directory may not exist yet and the
  // marker could not be created in it.
  make_dirs(s.build_dir);
  // The freshly written marker carries the current time, so any file that find calls newer than it
  // is dated in the future.
  const int fd = ::open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  ::close(fd);
  // find prints paths that start with the root as it was given, and -path compares against that
  // text, so root and pattern get the same "./" treatment.
  const std::string root = find_operand(s.project_root);
  const std::string pruned = literal_pattern(find_operand(s.build_dir));
  // The build directory is pruned before the -o, so find does not descend into it; regular files
  // elsewhere that are newer than the marker go to touch, many per call because of the "+".
  const char* argv[] = {"find",     root.c_str(), "-path",  pruned.c_str(), "-prune", "-o", "-type", "f",
                        "-newer",   marker,       "-exec",  "touch",        "{}",     "+",  nullptr};
  int code = 1;
  // A failure here costs no more than the log line; the configure goes ahead without the reset.
  if (run_command_quiet(argv, &code) && code == 0) log_tool_line("checked for future-dated files (zip time zone)");
  ::unlink(marker);
}

// The pack's ninja, else one on PATH; empty when there is none.
void find_make_program(char* buffer, size_t capacity) {
  const RebuildState& s = rebuild_state();
  if (s.toolchain_dir[0] && find_tool_in_bin(s.toolchain_dir, "ninja", buffer, capacity)) return;
  // The empty text tells cmake_configure to name no generator, which leaves the choice to CMake.
  if (!find_on_path("ninja", buffer, capacity)) buffer[0] = 0;
}

void report(RebuildProgressFn progress, void* user, const char* text, float fraction) {
  if (progress) progress(user, text, fraction);
}

}  // namespace

bool cmake_configure(RebuildProgressFn progress, void* progress_user, char* error, size_t capacity) {
  RebuildState& s = rebuild_state();
  reset_future_timestamps();
  char make_program[kToolchainPathMax];
  find_make_program(make_program, sizeof make_program);
  // The list holds bare pointers, so the state's buffers and make_define must stay unchanged until
  // the command has been spawned.
  std::vector<const char*> args = {"-S", s.project_root, "-B", s.build_dir, "-DCMAKE_BUILD_TYPE=Release"};
  char make_define[1500];
  if (make_program[0]) {
    args.insert(args.end(), {"-G", "Ninja"});
    // snprintf returns the length it needed, so a cut-off path is noticed and the define is left
    // out. The prefix takes 21 characters, which leaves room for a path of up to 1478.
    if (s.toolchain_dir[0] &&
        std::snprintf(make_define, sizeof make_define, "-DCMAKE_MAKE_PROGRAM=%s", make_program) <
            (int)sizeof make_define)
      args.push_back(make_define);
  }
  make_dirs(s.build_dir);
  begin_log_section("cmake configure");
  return spawn_logged_command(args.data(), (int)args.size(), "configure", progress, progress_user, error, 0.05f,
                              capacity);
}

bool run_cmake_build(const char*, char* output, size_t output_capacity, char* error, size_t error_capacity,
                     RebuildProgressFn progress, void* progress_user) {
  RebuildState& s = rebuild_state();
  if (!s.tree_available || !s.build_dir[0]) {
    set_message(error, error_capacity, "Project tree is not available.");
    return false;
  }
  char message[256];
  if (!find_build_tools(message, sizeof message)) {
    report(progress, progress_user, "Toolchain missing — fetching…", 0.02f);
    if (!install_toolchain(1, nullptr, error, error_capacity, progress, progress_user)) return false;
  }
  // Tested after both branches, so neither finding the tools nor installing them is taken as proof
  // that a cmake path was recorded.
  if (!s.cmake[0]) {
    set_message(error, error_capacity, "CMake build environment is not available.");
    return false;
  }
  char cache[kToolchainPathMax];
  // The cache file stands for a configured tree. Later builds skip this step, as cmake --build
  // runs CMake again by itself when its input files have changed. A cache path that does not fit
  // the buffer counts as not configured.
  if (!(path_join(cache, sizeof cache, s.build_dir, "CMakeCache.txt") && path_is_file(cache))) {
    report(progress, progress_user, "Configuring build (first time)…", 0.05f);
    if (!cmake_configure(progress, progress_user, error, error_capacity)) return false;
  }
  report(progress, progress_user, "Starting cmake --build…", 0.3f);
  begin_log_section("cmake --build");
  // The count passed to spawn_logged_command below must match this list, which has no terminating
  // null.
  const char* args[] = {"--build", s.build_dir, "--parallel", "--target", s.build_target};
  if (!spawn_logged_command(args, 5, "--build", progress, progress_user, error, 0.3f, error_capacity)) return false;
  // A successful exit does not prove that the target was written to the expected path, so the file
  // is looked for before its path is handed out.
  if (!path_is_file(s.binary_path)) {
    if (error && error_capacity > 0)
      std::snprintf(error, error_capacity, "Build succeeded but binary missing: %s", s.binary_path);
    return false;
  }
  if (!copy_text(output, output_capacity, s.binary_path)) {
    set_message(error, error_capacity, "The binary's path does not fit the output buffer.");
    return false;
  }
  report(progress, progress_user, "Build complete", 1.0f);
  return true;
}

}  // namespace modcore
