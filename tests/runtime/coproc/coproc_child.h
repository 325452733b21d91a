// Runs one test of this program in a fresh process with an environment
// switch set, and gives back its stderr and exit status. A fresh process,
// not a fork, because the chips read their switches once per process.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct CoprocChild {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string err;
};

// The child also sees COPROC_TEST_CHILD=1, so its test can tell it runs there.
inline CoprocChild rerun_test(const std::string& test, const char* name, const char* value) {
  CoprocChild r;
  char path[] = "/tmp/coproc_child_XXXXXX";
  const int fd = mkstemp(path);
  char exe[4096];
  const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (fd < 0 || len <= 0) return r;
  exe[len] = 0;
  const std::string filter = "--gtest_filter=" + test;
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv(name, value, 1);
    setenv("COPROC_TEST_CHILD", "1", 1);
    dup2(fd, 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(exe, exe, filter.c_str(), (char*)nullptr);
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  FILE* f = fopen(path, "r");
  char buf[4096];
  size_t n;
  while (f && (n = fread(buf, 1, sizeof buf, f)) > 0) r.err.append(buf, n);
  if (f) fclose(f);
  close(fd);
  unlink(path);
  return r;
}

inline bool in_coproc_child() { return std::getenv("COPROC_TEST_CHILD") != nullptr; }
