// A small file system of the test's own, filled to the last byte: a tmpfs
// mounted in a child's private mount namespace over a folder of the test,
// gone with the child. The body runs in the child and answers "" when all
// is as it should be, else what is wrong; the parent gets that answer.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace full_disk {

// "skip: ..." when this system gives the test no mount of its own.
constexpr const char* kSkip = "skip: ";

inline bool write_text(const char* path, const char* text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::write(fd, text, strlen(text));
  close(fd);
  return n == (ssize_t)strlen(text);
}

// A mount namespace of this process's own: root's, else a user namespace's.
inline bool private_mounts() {
  if (unshare(CLONE_NEWNS) == 0) return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  const std::string uid = "0 " + std::to_string(getuid()) + " 1", gid = "0 " + std::to_string(getgid()) + " 1";
  return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && write_text("/proc/self/setgroups", "deny") &&
         write_text("/proc/self/uid_map", uid.c_str()) && write_text("/proc/self/gid_map", gid.c_str()) &&
         mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Fills the file system holding folder with one file until it takes no
// more; true when it is full.
inline bool fill(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char block[512] = {};
  ssize_t n;
  while ((n = ::write(fd, block, sizeof block)) > 0) {
  }
  for (char byte = 0; (n = ::write(fd, &byte, 1)) > 0;) {
  }
  const bool full = n < 0 && errno == ENOSPC;
  close(fd);
  return full;
}

// Root gives up reading and writing past a file's mode, as any user meets it.
inline bool obey_modes() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    data[cap / 32].effective &= ~(1u << (cap % 32));
    data[cap / 32].permitted &= ~(1u << (cap % 32));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

// body() in a child that has seconds to answer; its answer, with the
// child's status when it did not end well.
inline std::string in_child(unsigned seconds, const std::function<std::string()>& body) {
  int answer[2];
  if (pipe(answer) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(answer[0]);
    alarm(seconds);
    const std::string said = body();
    const ssize_t n = ::write(answer[1], said.data(), said.size());
    _exit(n == (ssize_t)said.size() ? 0 : 1);
  }
  close(answer[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = read(answer[0], buf, sizeof buf)) > 0;) said.append(buf, (size_t)n);
  close(answer[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) said += " (the child ended with status " + std::to_string(st) + ")";
  return said;
}

// body(folder) in a child, folder being a new tmpfs of size bytes mounted
// over mount_point (made if missing); more: further mount options
// ("nr_inodes=4,mode=0755").
inline std::string run(const std::string& mount_point, size_t size,
                       const std::function<std::string(const std::string&)>& body, const std::string& more = "") {
  return in_child(60, [&]() -> std::string {
    mkdir(mount_point.c_str(), 0755);
    const std::string options = "size=" + std::to_string(size) + (more.empty() ? "" : "," + more);
    if (!private_mounts() || mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return std::string(kSkip) + "no tmpfs of the test's own (" + strerror(errno) + ")";
    return body(mount_point);
  });
}

}  // namespace full_disk

// The fixture's answer as a test result: a skip when no mount could be had.
#define EXPECT_FULL_DISK_OK(said)                                                    \
  do {                                                                               \
    const std::string said_ = (said);                                                \
    if (said_.rfind(full_disk::kSkip, 0) == 0) GTEST_SKIP() << said_;                \
    EXPECT_EQ(said_, "");                                                            \
  } while (0)
