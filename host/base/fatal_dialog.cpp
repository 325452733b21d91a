#include "host/base/fatal_dialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Written to the pipe by fatal_dialog_close: no signal number.
constexpr unsigned char kCloseAsked = 255;
// Held while the pipe is made or closed, so that a close asked from another
// thread writes to this box's pipe or to none.
std::mutex g_pipe_lock;

// The pipe through which the handler and the closed box wake the watcher:
// a signal number, or 0 when the box was closed.
int g_wake[2] = {-1, -1};

void wake(unsigned char what) {
  const int saved = errno;
  ssize_t n;
  do n = write(g_wake[1], &what, 1);
  while (n < 0 && errno == EINTR);
  errno = saved;
}

// The process that shows the box, 0 while none is shown.
std::atomic<pid_t> g_box_owner{0};

// A copy forked while the box is up (the window system shows its box in
// one) ends when the program does, a SIGKILL or the OOM killer included,
// and on SIGTERM and SIGINT as a process does: the handlers it inherits
// would only wake a watcher that is not in it.
void box_copy_ends_with_its_parent() {
  const pid_t owner = g_box_owner.load();
  if (owner == 0) return;
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the call took effect.
  if (getppid() != owner) _exit(1);
}

pthread_once_t g_fork_rule_once = PTHREAD_ONCE_INIT;
void install_fork_rule() { pthread_atfork(nullptr, nullptr, box_copy_ends_with_its_parent); }

// Replaces SDL's handlers (which only queue a quit event that nobody reads
// while the box is up); process-wide, so it sees the signal on any thread.
void on_signal(int signal_number) { wake((unsigned char)signal_number); }

// Without a watcher thread (none can be made at a process limit, where
// threads count as processes) the handler ends the program itself; a box
// process forked meanwhile ends with it.
volatile sig_atomic_t g_status_if_stuck = 1;
void on_signal_unwatched(int) { _exit(g_status_if_stuck); }

// This process's children, from /proc: the window system's dialog runs in
// one (SDL forks it, or starts a helper program).
std::vector<pid_t> children() {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  const pid_t self = getpid();
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    char path[64], stat[512];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) continue;
    const size_t n = std::fread(stat, 1, sizeof stat - 1, f);
    std::fclose(f);
    stat[n] = 0;
    // "pid (name) state ppid ...": the name may hold anything but the last ')'.
    const char* close = std::strrchr(stat, ')');
    char state = 0;
    long ppid = 0;
    if (close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self) out.push_back((pid_t)pid);
  }
  closedir(d);
  return out;
}

struct Watch {
  std::vector<pid_t> before;  // children that are not the box's
  int status_if_stuck;
  std::atomic<bool> closed{false};
  std::atomic<int> signal_number{0};
};

// Waits for the box to close or for a signal; on a signal it closes the box
// by ending the processes started for it, and ends the program itself when
// the box does not return soon after.
void* watch(void* p) {
  Watch* w = (Watch*)p;
  for (;;) {
    struct pollfd fd = {g_wake[0], POLLIN, 0};
    const int r = poll(&fd, 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return nullptr;  // signals then go unseen; the box alone ends the wait
    unsigned char what = 0;
    int got = 0;
    while (read(g_wake[0], &what, 1) == 1) {
      if (what == 0) return nullptr;
      if (what == SIGTERM || what == SIGINT || what == kCloseAsked) got = what;
    }
    if (got) {
      w->signal_number.store(got);
      break;
    }
  }
  for (pid_t pid : children())
    if (std::find(w->before.begin(), w->before.end(), pid) == w->before.end()) kill(pid, SIGKILL);
  for (int i = 0; i < 50 && !w->closed.load(); ++i) usleep(10 * 1000);
  if (!w->closed.load()) std::exit(w->status_if_stuck);
  return nullptr;
}

}  // namespace

extern "C" int fatal_dialog_show(FatalDialogFn show, const char* title, const char* message, int status_if_stuck) {
  if (!show) return 0;
  int made;
  {
    std::lock_guard<std::mutex> hold(g_pipe_lock);
    made = pipe2(g_wake, O_CLOEXEC | O_NONBLOCK);
    if (made != 0) g_wake[0] = g_wake[1] = -1;
  }
  if (made != 0) {
    // No pipe to wake a watcher (at the descriptor limit): unwatched.
    struct sigaction alone = {}, old_term = {}, old_int = {};
    g_status_if_stuck = status_if_stuck;
    alone.sa_handler = on_signal_unwatched;
    sigemptyset(&alone.sa_mask);
    sigaction(SIGTERM, &alone, &old_term);
    sigaction(SIGINT, &alone, &old_int);
    pthread_once(&g_fork_rule_once, install_fork_rule);
    g_box_owner.store(getpid());
    show(title, message);
    g_box_owner.store(0);
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    return 0;
  }
  struct sigaction action = {}, old_term = {}, old_int = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &old_term);
  sigaction(SIGINT, &action, &old_int);
  Watch w;
  w.before = children();
  w.status_if_stuck = status_if_stuck;
  pthread_t watcher;
  const bool watching = pthread_create(&watcher, nullptr, watch, &w) == 0;
  if (!watching) {
    g_status_if_stuck = status_if_stuck;
    action.sa_handler = on_signal_unwatched;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  }
  pthread_once(&g_fork_rule_once, install_fork_rule);
  g_box_owner.store(getpid());
  // On the calling thread, as the window system wants its boxes.
  show(title, message);
  g_box_owner.store(0);
  w.closed.store(true);
  if (watching) {
    wake(0);
    pthread_join(watcher, nullptr);
  }
  const int signal_number = w.signal_number.load();
  if (signal_number && signal_number != kCloseAsked) {
    // The caller exits now; a second signal ends the process at once.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
  } else {
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
  }
  {
    std::lock_guard<std::mutex> hold(g_pipe_lock);
    close(g_wake[0]);
    close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
  }
  return signal_number == kCloseAsked ? -1 : signal_number;
}

extern "C" void fatal_dialog_close(void) {
  std::lock_guard<std::mutex> hold(g_pipe_lock);
  if (g_wake[1] >= 0) wake(kCloseAsked);
}
