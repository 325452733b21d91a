// Runs a function in a forked child (single-threaded) with its stderr sent
// to a pipe; gives back the exit status and everything it printed there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

struct ChildResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string err;
};

template <typename Fn>
ChildResult run_in_child(Fn fn) {
  int fds[2];
  ChildResult r;
  if (pipe(fds) != 0) return r;
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    close(fds[1]);
    std::exit(fn());  // exit, not _exit: the atexit reports are part of the test
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.err.append(buf, (size_t)n);
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}
