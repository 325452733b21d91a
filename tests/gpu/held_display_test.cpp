// A held display number stays one no X server answers at, whichever way a
// server beside the test picks its number: named on its command line (as
// xvfb-run does), or chosen by itself (-displayfd, as the tests' own
// servers do); and it is free again once let go.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/gpu/held_display.h"
#include "tests/gpu/xvfb_server.h"

namespace {

// Xvfb started on the display named: its exit status within 20 s, else -1
// (it then runs, and is ended).
int xvfb_on(const std::string& display) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", (char*)nullptr);
    _exit(127);
  }
  int st = 0;
  for (int waited = 0; waited < 20000; waited += 20) {
    if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    usleep(20000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, &st, 0);
  return -1;
}

bool answers(const std::string& display) {
  const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
  sockaddr_un abstract{};
  abstract.sun_family = AF_UNIX;
  path.copy(abstract.sun_path + 1, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&abstract),
                          (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
  close(fd);
  return ok;
}

TEST(HeldDisplay, NoServerTakesTheNumberWhileItIsHeld) {
  std::string error;
  // From 0: the number a server choosing its own would take first.
  HeldDisplay held;
  ASSERT_TRUE(held.hold(&error, 0)) << error;
  const std::string display = held.display();
  EXPECT_NE(xvfb_on(display), -1) << "a server started on the held number " << display;
  EXPECT_FALSE(answers(display));
  std::vector<std::unique_ptr<XvfbServer>> servers;
  for (int i = 0; i < 2; ++i) {
    servers.push_back(std::make_unique<XvfbServer>());
    ASSERT_TRUE(servers.back()->start("320x240x24", &error)) << error;
    EXPECT_NE(servers.back()->display(), display);
  }
  EXPECT_FALSE(answers(display));
  held.release();
  EXPECT_NE(access(("/tmp/.X" + display.substr(1) + "-lock").c_str(), F_OK), 0) << "the lock is left";
}

}  // namespace
