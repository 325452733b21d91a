// Tool runs through the wrapper with their output read line by line, and
// cmake runs logged that way.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "modcore/rebuild/tool_log.h"

namespace modcore {

// exec replaces the shell, so the status the parent waits for is the tool's own. A tool that
// cannot be found therefore shows up as the shell's exit status 127, not as a failed spawn. With
// an empty $0 no environment file is read.
const char* const kToolWrapperScript =
    "if [ -n \"$0\" ] && [ -f \"$0/env.sh\" ]; then . \"$0/env.sh\"; fi; exec \"$@\"";

namespace {

constexpr int kSweepLines = 80;

// A signal handler can interrupt waitpid; only other errors count as failure.
bool wait_child(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0)
    if (errno != EINTR) return false;
  return true;
}

struct LoggedRun {
  RebuildProgressFn progress;
  void* progress_user;
  float base_fraction;
  unsigned long reported;
};

// Empty lines are neither logged nor counted. A further piece of a long line is handled like a
// line of its own.
void log_and_report(void* user, const char* line, bool) {
  LoggedRun& run = *static_cast<LoggedRun*>(user);
  if (!line[0]) return;
  log_tool_line(line);
  if (run.progress) run.progress(run.progress_user, line, tool_line_fraction(run.base_fraction, run.reported));
  run.reported++;
}

}  // namespace

float tool_line_fraction(float base, unsigned long n) {
  const double f = (double)base + 0.5 * ((double)(n % kSweepLines) / 100.0);
  return (float)(f < 0.95 ? f : 0.95);
}

bool run_wrapped_command(const char* const* command, int count, bool capture_errors, ToolLineFn on_line,
                         void* user, const char* spawn_failure, int* exit_code, char* error, size_t capacity) {
  int fds[2];
  // Close-on-exec keeps the pipe out of children spawned by other threads, which could otherwise
  // hold the write end open and delay the end of the stream. The copies made by dup2 do not carry
  // the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error && capacity > 0) std::snprintf(error, capacity, "pipe() failed: %s", std::strerror(errno));
    return false;
  }
  std::vector<const char*> argv = {"/bin/sh", "-c", kToolWrapperScript, rebuild_state().toolchain_dir};
  // A null inside the array would end the argument list early, so it becomes an empty argument.
  for (int i = 0; i < count; i++) argv.push_back(command[i] ? command[i] : "");
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (capture_errors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid;
  const int rc =
      ::posix_spawnp(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv.data()), tool_env_block());
  // The parent's write end must be closed as well, or the read loop below would never see the end
  // of the stream.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawnp returns the error number itself, so the message uses rc and not errno.
  if (rc != 0) {
    ::close(fds[0]);
    if (error && capacity > 0) std::snprintf(error, capacity, "%s: %s", spawn_failure, std::strerror(rc));
    return false;
  }
  FILE* out = ::fdopen(fds[0], "r");
  int status = 0;
  if (!out) {
    ::close(fds[0]);
    wait_child(pid, &status);
    if (error && capacity > 0) std::snprintf(error, capacity, "fdopen failed.");
    return false;
  }
  // Drained to the end before the wait, so the child never blocks on a
  // full pipe.
  char line[1024];
  bool continued = false;
  while (std::fgets(line, sizeof line, out)) {
    size_t n = std::strlen(line);
    // Determined before the line end is stripped. A line of 2,000 characters arrives as 1,023 with
    // continued false, then 977 with continued true.
    const bool complete = n > 0 && line[n - 1] == '\n';
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    on_line(user, line, continued);
    continued = !complete;
  }
  std::fclose(out);
  if (!wait_child(pid, &status)) {
    if (error && capacity > 0) std::snprintf(error, capacity, "waitpid failed: %s", std::strerror(errno));
    return false;
  }
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  return true;
}

bool spawn_logged_command(const char* const* arguments, int argument_count, const char* label,
                          RebuildProgressFn progress, void* progress_user, char* error, float base_fraction,
                          size_t error_capacity) {
  RebuildState& s = rebuild_state();
  if (!label) label = "";
  // A null array is accepted only together with a count of zero.
  if (argument_count < 0 || argument_count > kMaxLoggedArguments || (argument_count > 0 && !arguments)) {
    if (error && error_capacity > 0) std::snprintf(error, error_capacity, "Too many arguments for cmake %s.", label);
    return false;
  }
  std::vector<const char*> command = {s.cmake};
  for (int i = 0; i < argument_count; i++) command.push_back(arguments[i]);
  const std::string spawn_failure = std::string("Failed to spawn cmake ") + label;
  LoggedRun run{progress, progress_user, base_fraction, 0};
  int code = 1;
  // On false the message is already in error. A nonzero exit is reported below instead, from the
  // error lines kept since the last begin_log_section.
  if (!run_wrapped_command(command.data(), (int)command.size(), true, log_and_report, &run, spawn_failure.c_str(),
                           &code, error, error_capacity))
    return false;
  if (code == 0) return true;
  const std::string full_label = std::string("cmake ") + label;
  format_tool_failure(error, error_capacity, full_label.c_str(), code);
  return false;
}

}  // namespace modcore
