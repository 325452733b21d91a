#include "host/base/helper_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/file/user_folder.h"

extern char** environ;

namespace {

// The longest path the system takes (4095 bytes) with a CR LF after it.
constexpr size_t kStdoutKeep = 4095 + 2;
constexpr size_t kStderrKeep = 511;
constexpr int kStepMs = 20;
// A helper asked to end (SIGTERM to its group) is killed after this.
constexpr int kEndGraceMs = 300;

HelperWaitService g_service = nullptr;

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void close_fd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// In the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void become_helper(const char* const* argv, char* const* envp, pid_t parent, int out_fd, int err_fd,
                                int report_fd) {
  // Its own process group, so that ending it ends what it started; killed
  // when the thread that started it ends (the program's main thread).
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) {
    const int err = errno;
    (void)!write(report_fd, &err, sizeof err);
    _exit(127);
  }
  // Every other descriptor closes at the exec, the report pipe with them
  // (so the parent reads nothing when the exec succeeds).
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != report_fd) close(fd);
  execvpe(argv[0], const_cast<char* const*>(argv), envp);
  const int err = errno;
  (void)!write(report_fd, &err, sizeof err);
  _exit(127);
}

// Reads what is there on the open pipes; what goes beyond a limit is read
// and dropped.
void read_ready(pollfd* fds, std::string* keep[2], const size_t limit[2], bool over[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
    char chunk[1024];
    const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
    if (n > 0) {
      const size_t room = limit[i] - keep[i]->size();
      const size_t take = (size_t)n < room ? (size_t)n : room;
      keep[i]->append(chunk, take);
      if (take < (size_t)n) over[i] = true;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      close_fd(&fds[i].fd);
    }
  }
}

// SIGTERM to the helper's group, SIGKILL when it has not ended soon after.
void end_helper(pid_t pid, int* status) {
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  for (const long long end = now_ms() + kEndGraceMs; now_ms() < end;) {
    if (waitpid(pid, status, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // what it started and left behind
      return;
    }
    usleep(10 * 1000);
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// The helper's complaint as one line of the program's log: GLib begins
// each warning with a line break, and a reason after a line break would
// leave the line ending in its dash.
void one_line(std::string* text) {
  std::string kept;
  bool space = false;
  for (const char c : *text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      space = !kept.empty();
      continue;
    }
    if (space) kept += ' ';
    space = false;
    kept += c;
  }
  text->swap(kept);
}

// The base folders a desktop helper makes its files in (GTK's dconf and
// settings folders among them).
const char* const kUserBaseVariables[] = {"XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME="};

const char* value_of(const char* entry, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return std::strncmp(entry, prefix, n) == 0 ? entry + n : nullptr;
}

// An absolute folder in a tree that is not the running user's own.
bool someone_elses(const char* value) { return value && value[0] == '/' && !path_in_own_tree(value, nullptr, 0); }

// The helper's environment when the program runs with another user's HOME
// (su without "-", sudo -E): the running user's own home from the user
// database, and none of the base folders that lie in another user's tree,
// so that the helper makes nothing there that this user would own. Else
// envp as it is.
struct OwnHomeEnvironment {
  std::vector<std::string> texts;
  std::vector<char*> list;
  char* const* get(char* const* envp) {
    bool foreign = false;
    const char* home = nullptr;
    for (char* const* e = envp; e && *e; ++e) {
      if (const char* h = value_of(*e, "HOME=")) home = h;
      for (const char* prefix : kUserBaseVariables) foreign = foreign || someone_elses(value_of(*e, prefix));
    }
    const bool home_foreign = someone_elses(home);
    if (!foreign && !home_foreign) return envp;
    try {
      for (char* const* e = envp; e && *e; ++e) {
        bool drop = home_foreign && value_of(*e, "HOME=");
        for (const char* prefix : kUserBaseVariables) drop = drop || someone_elses(value_of(*e, prefix));
        if (!drop) texts.emplace_back(*e);
      }
      const passwd* pw = home_foreign ? getpwuid(geteuid()) : nullptr;
      if (pw && pw->pw_dir && pw->pw_dir[0] == '/') texts.push_back(std::string("HOME=") + pw->pw_dir);
      for (std::string& t : texts) list.push_back(t.data());
      list.push_back(nullptr);
      return list.data();
    } catch (const std::bad_alloc&) {
      return envp;  // out of memory: the environment as it is
    }
  }
};

}  // namespace

void set_helper_wait_service(HelperWaitService service) { g_service = service; }
HelperWaitService helper_wait_service(void) { return g_service; }

bool helper_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path || !name || !*name) return false;
  char dirs[4096];
  std::snprintf(dirs, sizeof dirs, "%s", path);
  char* save = nullptr;
  for (char* dir = strtok_r(dirs, ":", &save); dir; dir = strtok_r(nullptr, ":", &save)) {
    char candidate[512];
    const int n = std::snprintf(candidate, sizeof candidate, "%s/%s", dir, name);
    if (n <= 0 || (size_t)n >= sizeof candidate) continue;
    if (access(candidate, X_OK) == 0) return true;
  }
  return false;
}

HelperRun run_helper_program(const char* const* argv, char* const* envp) {
  HelperRun run;
  if (!argv || !argv[0]) {
    run.code = EINVAL;
    run.step = "started";
    return run;
  }
  int o[2] = {-1, -1}, e[2] = {-1, -1}, r[2] = {-1, -1};
  if (pipe2(o, O_CLOEXEC) != 0 || pipe2(e, O_CLOEXEC) != 0 || pipe2(r, O_CLOEXEC) != 0) {
    run.code = errno;
    run.step = "piped";
    for (int* fd : {&o[0], &o[1], &e[0], &e[1], &r[0], &r[1]}) close_fd(fd);
    return run;
  }
  OwnHomeEnvironment own;
  char* const* child_env = own.get(envp ? envp : environ);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) become_helper(argv, child_env, parent, o[1], e[1], r[1]);
  const int fork_error = errno;
  for (int* fd : {&o[1], &e[1], &r[1]}) close_fd(fd);
  if (pid < 0) {
    for (int* fd : {&o[0], &e[0], &r[0]}) close_fd(fd);
    run.code = fork_error;
    run.step = "started";
    return run;
  }
  int exec_error = 0;
  ssize_t got;
  do got = read(r[0], &exec_error, sizeof exec_error);
  while (got < 0 && errno == EINTR);
  close_fd(&r[0]);
  int status = 0;
  if (got == (ssize_t)sizeof exec_error) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (int* fd : {&o[0], &e[0]}) close_fd(fd);
    run.code = exec_error;
    run.step = "started";
    return run;
  }
  pollfd fds[2] = {{o[0], POLLIN, 0}, {e[0], POLLIN, 0}};
  std::string* keep[2] = {&run.out, &run.err};
  const size_t limit[2] = {kStdoutKeep, kStderrKeep};
  bool over[2] = {false, false};
  bool stopped = false;
  for (long long next_service = now_ms();;) {
    if (fds[0].fd >= 0 || fds[1].fd >= 0) {
      const int ready = poll(fds, 2, kStepMs);
      if (ready > 0) read_ready(fds, keep, limit, over);
    } else {
      const pid_t w = waitpid(pid, &status, WNOHANG);
      if (w == pid) break;
      if (w < 0 && errno != EINTR) {
        run.code = errno;
        run.step = "waited on";
        end_helper(pid, &status);
        return run;
      }
      usleep(kStepMs * 1000);
    }
    if (g_service && now_ms() >= next_service) {
      next_service = now_ms() + kStepMs;
      if (g_service()) {
        stopped = true;
        break;
      }
    }
  }
  for (int* fd : {&fds[0].fd, &fds[1].fd}) close_fd(fd);
  if (stopped) {
    end_helper(pid, &status);
    run.end = HELPER_STOPPED;
    return run;
  }
  run.out_dropped = over[0];
  one_line(&run.err);
  if (WIFSIGNALED(status)) {
    run.end = HELPER_KILLED;
    run.code = WTERMSIG(status);
  } else {
    run.end = HELPER_EXITED;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

int helper_answer_path(const char* captured, size_t size, bool dropped, char* out, size_t out_size) {
  if (out && out_size) out[0] = 0;
  if (!captured) size = 0;
  size_t end = 0;
  while (end < size && captured[end] != '\r' && captured[end] != '\n') ++end;
  const bool line_whole = end < size || !dropped;
  // A NUL inside the line would end the path early: no usable path.
  if ((end == 0 && line_whole) || std::memchr(captured, 0, end)) return -1;
  // A cut path names another file: refuse it rather than hand it on.
  if (!line_whole) return 0;
  const size_t tail = size - end;
  const char* rest = captured + end;
  const bool one_line = tail <= 1 || (tail == 2 && rest[0] == '\r' && rest[1] == '\n');
  if (!one_line || dropped) return -2;
  if (out && out_size && end >= out_size) return 0;
  if (!out || !out_size) return 1;
  std::memcpy(out, captured, end);
  out[end] = 0;
  return 1;
}

std::string helper_refused_answer_text(int answer, size_t limit) {
  if (answer == -2)
    return "The chosen name holds a line break, so nothing was opened.\nRename the file and choose it again.";
  return "The chosen path is longer than " + std::to_string(limit) +
         " bytes, so nothing was opened.\nMove the file to a shorter path and choose it again.";
}
