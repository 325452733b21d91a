#include "host/base/box_process.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// argv[1] of the started process; the environment names its parent, so
// that only a process this code started shows a box instead of running.
constexpr const char* kMark = "--quillon-box-process";
constexpr const char* kParentVar = "QUILLON_BOX_PARENT=";

pid_t g_box_pid = 0;

// SDL's copy of the box process ends with it (the watcher kills the box
// process by SIGKILL, which no handler sees).
void copy_ends_with_box() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_box_pid) _exit(1);
}

// The started process: before anything else of the program runs, it shows
// the box and ends (glibc hands constructors the program's arguments).
__attribute__((constructor)) void serve_box(int argc, char** argv, char** envp) {
  if (argc != 5 || !argv || std::strcmp(argv[1], kMark) != 0 || !envp) return;
  long parent = 0;
  for (char** e = envp; *e; ++e)
    if (std::strncmp(*e, kParentVar, std::strlen(kParentVar)) == 0) parent = std::atol(*e + std::strlen(kParentVar));
  if (parent <= 0 || parent != (long)getppid()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if ((long)getppid() != parent) _exit(1);
  unsetenv("QUILLON_BOX_PARENT");
  g_box_pid = getpid();
  pthread_atfork(nullptr, nullptr, copy_ends_with_box);
  const bool shown = SDL_ShowSimpleMessageBox((SDL_MessageBoxFlags)std::strtoul(argv[2], nullptr, 10), argv[3],
                                              argv[4], nullptr);
  _exit(shown ? 0 : 1);
}

// Started from this program's file whatever became of its path; false
// when no process could be started.
bool shown_by_own_process(SDL_MessageBoxFlags flags, const char* title, const char* message) {
  const std::string flags_text = std::to_string((unsigned long)flags);
  const std::string parent = kParentVar + std::to_string((long)getpid());
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, kParentVar, std::strlen(kParentVar)) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(parent.c_str()));
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {program_invocation_name, const_cast<char*>(kMark), const_cast<char*>(flags_text.c_str()), const_cast<char*>(title),
                  const_cast<char*>(message), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return false;
  }
  // Only the standard descriptors, no signal blocked, the stop signals as
  // a fresh process has them.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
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
  if (started != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

void box_process_show(SDL_MessageBoxFlags flags, const char* title, const char* message, SDL_Window* parent) {
  if (!title) title = "";
  if (!message) message = "";
  if (!shown_by_own_process(flags, title, message)) SDL_ShowSimpleMessageBox(flags, title, message, parent);
}
