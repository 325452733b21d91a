#include "tests/gpu/xvfb_server.h"

#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

bool XvfbServer::start(const std::string& screen, std::string* error, int niceness, const std::string& second) {
  if (!display_.empty()) return true;
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "pipe failed";
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    *error = "fork failed";
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // The server ends with the test process even when that one aborts, and
    // holds none of its output open (a piped test run would wait on it).
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(125);
    const std::string fd = std::to_string(fds[1]);
    if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    if (niceness && nice(niceness) == -1) _exit(124);
    if (second.empty())
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             (char*)nullptr);
    else
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-screen", "1",
             second.c_str(), "-nolisten", "tcp", (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  // The server writes the display number once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    *error = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  pid_ = pid;
  owner_ = getpid();
  display_ = ":" + number;
  return true;
}

// Only the process that started the server ends it (not a forked child).
void XvfbServer::stop() {
  if (pid_ > 0 && getpid() == owner_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = 0;
  display_.clear();
}
