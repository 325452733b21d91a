#include "host/fatal_dialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both ends of the pipe through which the handler and the box's thread wake
// the waiting thread: a signal number, or 0 when the box was closed.
int g_wake[2] = {-1, -1};

void wake(unsigned char what) {
  const int saved = errno;
  ssize_t n;
  do n = write(g_wake[1], &what, 1);
  while (n < 0 && errno == EINTR);
  errno = saved;
}

// Replaces SDL's handlers (which only queue a quit event that nobody reads
// while the box is up); process-wide, so it sees the signal on any thread.
void on_signal(int signal_number) { wake((unsigned char)signal_number); }

struct Job {
  FatalDialogFn show;
  const char* title;
  const char* message;
  std::atomic<bool> done{false};
};

void* run_box(void* p) {
  Job* job = (Job*)p;
  job->show(job->title, job->message);
  job->done.store(true);
  wake(0);
  return nullptr;
}

// This process's children, from /proc: the window system's dialog runs in
// one (SDL forks it, or starts a helper program), and it would outlive us.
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

// The first signal number the pipe brings, or 0 once the box has closed.
int wait_for_wake(const Job* job) {
  for (;;) {
    struct pollfd p = {g_wake[0], POLLIN, 0};
    const int r = poll(&p, 1, 100);
    if (r < 0 && errno != EINTR) break;
    unsigned char what = 0;
    while (r > 0 && read(g_wake[0], &what, 1) == 1)
      if (what == SIGTERM || what == SIGINT) return what;
    if (job->done.load()) return 0;
  }
  while (!job->done.load()) usleep(20 * 1000);  // no pipe to wait on: the box alone ends the wait
  return 0;
}

}  // namespace

extern "C" int fatal_dialog_show(FatalDialogFn show, const char* title, const char* message) {
  if (!show) return 0;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    show(title, message);
    return 0;
  }
  struct sigaction action = {}, old_term = {}, old_int = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &old_term);
  sigaction(SIGINT, &action, &old_int);
  const std::vector<pid_t> before = children();
  // Left to the box's thread when it does not return in time.
  Job* job = new Job;
  job->show = show;
  job->title = title;
  job->message = message;
  pthread_t thread;
  int signal_number = 0;
  bool box_left_behind = false;
  if (pthread_create(&thread, nullptr, run_box, job) != 0) {
    delete job;
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    close(g_wake[0]);
    close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
    show(title, message);
    return 0;
  }
  signal_number = wait_for_wake(job);
  if (signal_number == 0) {
    pthread_join(thread, nullptr);
    delete job;
  } else {
    // Close the box: kill what was started while it was shown. Its owner
    // (the box's thread) reaps it and returns.
    for (pid_t pid : children())
      if (std::find(before.begin(), before.end(), pid) == before.end()) kill(pid, SIGKILL);
    // The thread is given a moment so that the exit does not run beside
    // it, and left behind otherwise.
    for (int i = 0; i < 25 && !job->done.load(); ++i) usleep(10 * 1000);
    if (job->done.load()) {
      pthread_join(thread, nullptr);
      delete job;
    } else {
      pthread_detach(thread);
      box_left_behind = true;
    }
  }
  if (signal_number) {
    // The caller exits now; a second signal ends the process at once.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
  } else {
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
  }
  // A box's thread left behind may still wake the pipe: both ends stay open
  // for it (the process is about to end), so that write cannot raise SIGPIPE.
  if (!box_left_behind) {
    close(g_wake[0]);
    close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
  }
  return signal_number;
}
