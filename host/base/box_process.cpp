#include "host/base/box_process.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// argv[1] of the started process; the environment names its parent, and
// the request (flags, title, message) comes over the socket on descriptor
// 3, never on the command line that every user of the machine can read.
// The entry shows a box with the text it is given and nothing else.
constexpr const char* kMark = "--quillon-box-process";
constexpr const char* kParentVar = "QUILLON_BOX_PARENT=";
constexpr int kRequestFd = 3;
constexpr size_t kRequestLimit = 1 << 20;
// Sent back before the box is shown: the started process is this program.
constexpr char kServed = 'B';

pid_t g_box_pid = 0;

// SDL's copy of the box process ends with it (the watcher kills the box
// process by SIGKILL, which no handler sees).
void copy_ends_with_box() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_box_pid) _exit(1);
}

// The request as sent: "flags\0title\0message\0"; false when it is not.
bool read_request(std::string* flags, std::string* title, std::string* message) {
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(kRequestFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got.append(buffer, (size_t)n);
    if (got.size() > kRequestLimit) return false;
  }
  std::string* fields[] = {flags, title, message};
  size_t at = 0;
  for (std::string* f : fields) {
    const size_t nul = got.find('\0', at);
    if (nul == std::string::npos) return false;
    f->assign(got, at, nul - at);
    at = nul + 1;
  }
  return at == got.size() && !flags->empty() && flags->find_first_not_of("0123456789") == std::string::npos;
}

// The started process: before anything else of the program runs, it shows
// the box and ends (glibc hands constructors the program's arguments).
__attribute__((constructor)) void serve_box(int argc, char** argv, char** envp) {
  if (argc != 2 || !argv || std::strcmp(argv[1], kMark) != 0 || !envp) return;
  long parent = 0;
  for (char** e = envp; *e; ++e)
    if (std::strncmp(*e, kParentVar, std::strlen(kParentVar)) == 0) parent = std::atol(*e + std::strlen(kParentVar));
  struct stat request = {};
  if (parent <= 0 || parent != (long)getppid() || fstat(kRequestFd, &request) != 0 || !S_ISSOCK(request.st_mode))
    return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if ((long)getppid() != parent) _exit(1);
  unsetenv("QUILLON_BOX_PARENT");
  std::string flags, title, message;
  if (!read_request(&flags, &title, &message)) _exit(1);
  if (send(kRequestFd, &kServed, 1, MSG_NOSIGNAL) != 1) _exit(1);
  close(kRequestFd);
  g_box_pid = getpid();
  pthread_atfork(nullptr, nullptr, copy_ends_with_box);
  const bool shown = SDL_ShowSimpleMessageBox((SDL_MessageBoxFlags)std::strtoul(flags.c_str(), nullptr, 10),
                                              title.c_str(), message.c_str(), nullptr);
  _exit(shown ? 0 : 1);
}

pid_t start_box_process(int request_end) {
  const std::string parent = kParentVar + std::to_string((long)getpid());
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, kParentVar, std::strlen(kParentVar)) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(parent.c_str()));
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {program_invocation_name, const_cast<char*>(kMark), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&files) != 0) return -1;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return -1;
  }
  // Only the standard descriptors and the request's, no signal blocked,
  // the stop signals as a fresh process has them.
  posix_spawn_file_actions_adddup2(&files, request_end, kRequestFd);
  posix_spawn_file_actions_addclosefrom_np(&files, kRequestFd + 1);
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&stops, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &stops);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, self, &files, &attr, argv, env.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return started == 0 ? pid : -1;
}

// Started from this program's file whatever became of its path; false
// when no process could be started or the one started was not this
// program (run through the dynamic loader, /proc/self/exe is the loader).
bool shown_by_own_process(SDL_MessageBoxFlags flags, const char* title, const char* message) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t pid = start_box_process(ends[1]);
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return false;
  }
  std::string request = std::to_string((unsigned long)flags);
  request.push_back('\0');
  request.append(title).push_back('\0');
  request.append(message).push_back('\0');
  for (size_t at = 0; at < request.size();) {
    const ssize_t n = send(ends[0], request.data() + at, request.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += (size_t)n;
  }
  shutdown(ends[0], SHUT_WR);
  char served = 0;
  ssize_t n;
  do n = read(ends[0], &served, 1);
  while (n < 0 && errno == EINTR);
  close(ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Ended by a stop signal's watcher before it answered: no box either.
  return (n == 1 && served == kServed) || !WIFEXITED(status);
}

}  // namespace

void box_process_show(SDL_MessageBoxFlags flags, const char* title, const char* message, SDL_Window* parent) {
  if (!title) title = "";
  if (!message) message = "";
  if (!shown_by_own_process(flags, title, message)) SDL_ShowSimpleMessageBox(flags, title, message, parent);
}
