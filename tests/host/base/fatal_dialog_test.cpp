// The fatal error's box and the two signals that must still end the
// program while it is shown, whichever thread the signal lands on.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "host/base/fatal_dialog.h"

namespace {

std::atomic<bool> g_close_box{false};
std::atomic<pid_t> g_box_process{-1};
std::atomic<int> g_other_handler_calls{0};

// A box that waits for the user (g_close_box), as a window system's does.
void waiting_box(const char*, const char*) {
  while (!g_close_box.load()) usleep(1000);
}

// A box shown by a process of its own that only SIGKILL ends (SDL's X11
// box waits for its process like this).
void process_box(const char*, const char*) {
  const pid_t box = fork();
  if (box == 0) {
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    for (;;) pause();
  }
  g_box_process.store(box);
  int status = 0;
  while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
  }
}

// What a library installs before the box: a handler that only takes note.
void other_handler(int) { g_other_handler_calls.fetch_add(1); }

void* idle_thread(void*) {
  for (;;) pause();
  return nullptr;
}

// Runs the case in a child process (signals and handlers are process-wide)
// and gives its exit status.
template <typename F>
int in_child(F body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(FatalDialog, ClosedBoxReturnsZeroAndRestoresTheHandlers) {
  const int status = in_child([] {
    signal(SIGTERM, other_handler);
    pthread_t closer;
    pthread_create(
        &closer, nullptr,
        [](void*) -> void* {
          usleep(50 * 1000);
          g_close_box.store(true);
          return nullptr;
        },
        nullptr);
    if (fatal_dialog_show(waiting_box, "t", "m", 9) != 0) return 1;
    pthread_join(closer, nullptr);
    raise(SIGTERM);
    return g_other_handler_calls.load() == 1 ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

// The signal is sent to another thread, which neither blocks it nor waits:
// the box still closes at once with the signal's number, and the process
// started for the box is gone.
TEST(FatalDialog, SignalOnAnyThreadClosesTheBox) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const int status = in_child([sig] {
      signal(sig, other_handler);
      pthread_t other;
      pthread_create(&other, nullptr, idle_thread, nullptr);
      pthread_t sender;
      static pthread_t target;
      static int number;
      target = other;
      number = sig;
      pthread_create(
          &sender, nullptr,
          [](void*) -> void* {
            while (g_box_process.load() < 0) usleep(1000);
            usleep(50 * 1000);
            pthread_kill(target, number);
            return nullptr;
          },
          nullptr);
      const auto t0 = std::chrono::steady_clock::now();
      const int got = fatal_dialog_show(process_box, "t", "m", 9);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (got != number) return 1;
      if (ms > 1000) return 2;
      if (g_other_handler_calls.load() != 0) return 3;
      if (kill(g_box_process.load(), 0) == 0) return 4;  // reaped by the box's thread, so gone
      return 0;
    });
    EXPECT_EQ(status, 0);
  }
}

// A box that no signal can close (it has no process of its own): the
// program still ends soon after, with the status it was given.
TEST(FatalDialog, BoxThatCannotBeClosedEndsTheProgram) {
  const auto t0 = std::chrono::steady_clock::now();
  const int status = in_child([] {
    pthread_t sender;
    pthread_create(
        &sender, nullptr,
        [](void*) -> void* {
          usleep(50 * 1000);
          kill(getpid(), SIGTERM);
          return nullptr;
        },
        nullptr);
    fatal_dialog_show(waiting_box, "t", "m", 9);
    return 1;  // never reached: the box never closes
  });
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(status, 9);
  EXPECT_LT(ms, 2000.0);
}

}  // namespace

namespace {

// At a process limit no watcher thread can be made (threads count as
// processes): a stop signal still ends the program, with the status given,
// though the handler before the box only takes note.
TEST(FatalDialog, WithoutAWatcherThreadASignalStillEndsTheProgram) {
  fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(10);
    signal(SIGTERM, other_handler);
    // Root is not held to the limit: the child gives up root first.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const struct rlimit none = {0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
    pthread_t probe;
    if (pthread_create(&probe, nullptr, idle_thread, nullptr) == 0) _exit(5);  // the limit does not hold here
    fatal_dialog_show(waiting_box, "t", "m", 7);
    _exit(1);  // never reached: the box never closes
  }
  usleep(200 * 1000);
  const auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 5) GTEST_SKIP() << "threads are not held to the process limit here";
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_LT(ms, 1000.0);
}

}  // namespace
