// cmake runs with their output logged line by line.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "modcore/tool_log.h"

namespace modcore {

// Runs cmake through a short shell script in a child process whose stdout and stderr share one
// pipe, and passes each non-empty line to the log and the progress callback. Spawning, draining
// and waiting follow one another on the calling thread, so the call blocks until the output ends
// and the child exits. The exit code then decides the result.
const char* const kToolWrapperScript =
    "if [ -n \"$0\" ] && [ -f \"$0/env.sh\" ]; then . \"$0/env.sh\"; fi; exec \"$@\"";

namespace {

constexpr int kSweepLines = 80;

bool wait_child(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

float tool_line_fraction(float base, unsigned long n) {
  const double f = (double)base + 0.5 * ((double)(n % kSweepLines) / 100.0);
  return (float)(f < 0.95 ? f : 0.95);
}

bool spawn_logged_command(const char* const* arguments, int argument_count, const char* label,
                          RebuildProgressFn progress, void* progress_user, char* error, float base_fraction,
                          size_t error_capacity) {
  RebuildState& s = rebuild_state();
  if (!label) label = "";
  if (argument_count < 0 || argument_count > kMaxLoggedArguments || (argument_count > 0 && !arguments)) {
    if (error && error_capacity > 0) std::snprintf(error, error_capacity, "Too many arguments for cmake %s.", label);
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error && error_capacity > 0) std::snprintf(error, error_capacity, "pipe() failed: %s", std::strerror(errno));
    return false;
  }
  const char* argv[5 + kMaxLoggedArguments + 1];
  int argc = 0;
  argv[argc++] = "/bin/sh";
  argv[argc++] = "-c";
  argv[argc++] = kToolWrapperScript;
  // The shell takes the first argument after the script as $0 and the rest as "$@", so this folder
  // locates env.sh and the next entry is the command that exec runs.
  argv[argc++] = s.toolchain_dir;
  argv[argc++] = s.cmake;
  // A null argument becomes an empty string, since a null inside argv would end the list early.
  for (int i = 0; i < argument_count; i++) argv[argc++] = arguments[i] ? arguments[i] : "";
  argv[argc] = nullptr;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid;
  const int rc = ::posix_spawnp(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), tool_env_block());
  // The parent's write end is closed next; while it stayed open, the read loop would never see the
  // end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    if (error && error_capacity > 0)
      std::snprintf(error, error_capacity, "Failed to spawn cmake %s: %s", label, std::strerror(rc));
    return false;
  }
  FILE* out = ::fdopen(fds[0], "r");
  int status = 0;
  if (!out) {
    ::close(fds[0]);
    wait_child(pid, &status);
    if (error && error_capacity > 0) std::snprintf(error, error_capacity, "fdopen failed.");
    return false;
  }
  // Drained to the end before the wait, so the child never blocks on a
  // full pipe.
  char line[1024];
  unsigned long reported = 0;
  // A line longer than 1023 bytes arrives in pieces, each logged and counted as its own line.
  while (std::fgets(line, sizeof line, out)) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n == 0) continue;
    log_tool_line(line);
    if (progress) progress(progress_user, line, tool_line_fraction(base_fraction, reported));
    reported++;
  }
  std::fclose(out);
  if (!wait_child(pid, &status)) {
    if (error && error_capacity > 0) std::snprintf(error, error_capacity, "waitpid failed: %s", std::strerror(errno));
    return false;
  }
  // A child ended by a signal has no exit code and is reported as 1.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  if (code == 0) return true;
  const std::string full_label = std::string("cmake ") + label;
  format_tool_failure(error, error_capacity, full_label.c_str(), code);
  return false;
}

}  // namespace modcore
