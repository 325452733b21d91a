// A host run with stderr on a pseudo-terminal, as a user's terminal, and
// the session log taking stdout (no console override of the log).
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/loop/entry_test_util.h"

struct PtyRun {
  int status = -1;
  std::string out;  // stdout (a file, unless it shares the terminal)
  std::string tty;  // what the terminal showed, without carriage returns
};

// Runs with stderr on a pseudo-terminal (and stdout too when asked), stdout
// otherwise into a file.
inline PtyRun run_on_terminal(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
                       bool stdout_on_terminal, const std::vector<std::pair<std::string, const char*>>& env = {}) {
  PtyRun r;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed";
    return r;
  }
  const std::string out_path = dir + "/child.out";
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("QUILLON_LOG_CONSOLE");
    child_prepare(dir, env);
    close(master);
    if (!stdout_on_terminal && !freopen(out_path.c_str(), "w", stdout)) _exit(121);
    if (stdout_on_terminal) dup2(slave, 1);
    dup2(slave, 2);
    close(slave);
    child_exec(exe, args);
  }
  close(slave);
  std::string tty;
  bool exited = false;
  int st = 0;
  // Bounded by the clock, not by turns: once the child has closed the
  // terminal, poll returns at once while the child may still be exiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        tty.append(buf, (size_t)n);
        continue;
      }
      if (exited) break;  // EIO: every copy of the terminal is closed
      usleep(2000);       // hung up: give the child time to exit
    }
    if (!exited && waitpid(pid, &st, WNOHANG) == pid) exited = true;
    else if (exited) break;
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  } else {
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  close(master);
  for (char c : tty)
    if (c != '\r') r.tty += c;
  if (!stdout_on_terminal) r.out = HostTempDir::read(out_path);
  return r;
}

