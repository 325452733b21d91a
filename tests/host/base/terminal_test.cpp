// What reaches the terminal once the session log has taken stdout and
// stderr: the asked-for text on the original stdout, echoed lines on the
// original stderr, and everything in the log.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/base/session_log.h"
#include "host/base/terminal.h"
#include "tests/host/host_test_util.h"

namespace {

using Terminal = HostTempDir;

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] != '\r') s += buf[i];
  }
  return s;
}

std::string the_log(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir + "/logs"))
    return HostTempDir::read(e.path().string());
  return "";
}

TEST_F(Terminal, AskedForTextAndEchoesReachTheTerminals) {
  int out_master, out_slave, err_master, err_slave;
  ASSERT_EQ(openpty(&out_master, &out_slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(openpty(&err_master, &err_slave, nullptr, nullptr, nullptr), 0);
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    unsetenv("QUILLON_LOG_CONSOLE");
    unsetenv("XDG_STATE_HOME");
    dup2(out_slave, 1);
    dup2(err_slave, 2);
    for (int fd : {out_master, out_slave, err_master, err_slave}) close(fd);
    session_log_open("quillon", nullptr);
    fprintf(terminal_stdout(), "asked for\n");
    fflush(terminal_stdout());
    printf("to the log\n");
    terminal_echo_begin();
    fprintf(stderr, "warned ");
    terminal_echo_begin();  // nested: one echo
    fprintf(stderr, "once\n");
    terminal_echo_end();
    terminal_warn(stderr, "inside\n");  // the open echo copies it already
    terminal_echo_end();
    fprintf(stderr, "logged only\n");
    terminal_echo_line("copy %d", 7);
    terminal_warn(stdout, "both places\n");
    fflush(nullptr);
    _exit(0);
  }
  for (int fd : {out_slave, err_slave}) close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string out = drain(out_master), err = drain(err_master);
  close(out_master);
  close(err_master);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(out, "asked for\n");
  EXPECT_EQ(err.substr(err.find('\n') + 1), "warned once\ninside\ncopy 7\nboth places\n") << err;
  EXPECT_EQ(err.rfind("[quillon] logging to " + dir_ + "/logs/session-", 0), 0u) << err;
  const std::string log = the_log(dir_);
  for (const char* line : {"to the log\n", "warned once\n", "inside\n", "logged only\n", "both places\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  for (const char* text : {"asked for", "copy 7"}) EXPECT_EQ(log.find(text), std::string::npos) << text;
  EXPECT_EQ(log.find("inside\ninside"), std::string::npos);
}

// Without a terminal taken, nothing is echoed and the asked-for stream is
// plain stdout.
TEST_F(Terminal, WithoutATerminalNothingIsEchoed) {
  terminal_forget();
  EXPECT_FALSE(terminal_echo_available());
  EXPECT_EQ(terminal_stdout(), stdout);
  testing::internal::CaptureStderr();
  terminal_echo_begin();
  fprintf(stderr, "plain\n");
  terminal_echo_end();
  terminal_echo_line("not shown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain\n");
}

// With a kept terminal (a pipe standing in for it), the echo copies exactly
// what passed through stderr while it was open.
TEST_F(Terminal, EchoCopiesWhatPassedWhileOpen) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  terminal_keep(-1, p[1]);
  close(p[1]);
  ASSERT_TRUE(terminal_echo_available());
  testing::internal::CaptureStderr();
  fprintf(stderr, "before\n");
  terminal_echo_begin();
  fprintf(stderr, "during %s\n", "one");
  terminal_echo_end();
  terminal_echo_end();  // unpaired: nothing happens
  fprintf(stderr, "after\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "before\nduring one\nafter\n");
  terminal_forget();  // closes the kept copy: the pipe ends
  std::string copied;
  char buf[256];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0) copied.append(buf, (size_t)n);
  close(p[0]);
  EXPECT_EQ(copied, "during one\n");
}

}  // namespace
