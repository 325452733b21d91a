// A small file system of a test's own: a tmpfs of a given size mounted on a
// folder, in a mount namespace of this test process (and the programs it
// starts) alone, so a full disk can be met without touching the machine's.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace small_fs {

inline bool write_proc(const char* file, const std::string& text) {
  const int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
  close(fd);
  return ok;
}

// Once per process: a mount namespace of its own, as root directly, else in
// a user namespace that maps this user to its root.
inline bool own_mount_namespace() {
  static int state = 0;  // 0 untried, 1 done, -1 refused
  if (state) return state > 0;
  state = -1;
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    write_proc("/proc/self/setgroups", "deny");
    if (!write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
      return false;
  }
  // Nothing mounted here reaches the machine's namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  state = 1;
  return true;
}

// Mounts a tmpfs of bytes (whole pages) on dir; false where the system
// allows no mount namespace (the caller skips).
inline bool mount_at(const std::string& dir, size_t bytes) {
  if (!own_mount_namespace()) return false;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  return mount("quillon-test", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

inline void unmount(const std::string& dir) { umount2(dir.c_str(), MNT_DETACH); }

// Fills dir's file system until at most room bytes are left, with one
// file of filler; the bytes left.
inline long long fill_leaving(const std::string& dir, long long room) {
  const std::string filler = dir + "/filler";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  static char block[4096];
  long long written = 0;
  for (;;) {
    const ssize_t w = ::write(fd, block, sizeof block);
    if (w <= 0) break;
    written += w;
  }
  // Full: give back whole pages until room is left.
  const long long keep = written > room ? written - room : 0;
  if (ftruncate(fd, keep) != 0) {
    close(fd);
    return -1;
  }
  close(fd);
  return written - keep;
}

}  // namespace small_fs
