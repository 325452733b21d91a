// A program run beside a test that looks at its windows on an X server of
// the test's own: the child, its output, and its window once it holds still.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/gpu/x_windows.h"
#include "tests/host/loop/entry_test_util.h"

using Env = std::vector<std::pair<std::string, const char*>>;
using Clock = std::chrono::steady_clock;

// A child that runs while the test looks at its windows.
class Child {
 public:
  Child(const std::string& exe, const std::vector<std::string>& args, const std::string& dir, const Env& env)
      : dir_(dir) {
    pid_ = fork();
    if (pid_ == 0) {
      child_prepare(dir, env);
      if (!freopen((dir + "/child.out").c_str(), "w", stdout) || !freopen((dir + "/child.err").c_str(), "w", stderr))
        _exit(121);
      child_exec(exe, args);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() {
    if (pid_ <= 0) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    pid_ = 0;
    return false;
  }
  // The exit status, or -1 after the limit (the child is killed).
  int wait(int seconds = 60) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
      return -1;
    }
    return status_;
  }
  std::string output() const { return HostTempDir::read(dir_ + "/child.out") + HostTempDir::read(dir_ + "/child.err"); }
  // 0 once it has ended.
  pid_t pid() const { return pid_; }

 private:
  std::string dir_;
  pid_t pid_ = 0;
  int status_ = -1;
};

// The first window named so on the display, once mapped at a size that
// holds still for a few polls (the opening fits it more than once); false
// after the limit or when the child ends first.
inline bool wait_for_window(Child* child, const std::string& display, const std::string& name, XWindowSeen* out,
                     int seconds = 60) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  int same = 0;
  XWindowSeen last;
  while (Clock::now() < end && child->running()) {
    bool seen = false;
    for (const XWindowSeen& w : x_named_windows(display)) {
      if (w.net_wm_name != name) continue;
      same = (w.id == last.id && w.width == last.width && w.height == last.height) ? same + 1 : 0;
      last = w;
      seen = true;
      break;
    }
    if (seen && same >= 5) {
      *out = last;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A window manager on the test's own screen; ended with the object.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(121);
      execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
      _exit(127);
    }
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // True once the manager has announced itself on the screen.
  bool ready(const std::string& display) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      if (x_window_manager_running(display)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  pid_t pid_ = 0;
};

