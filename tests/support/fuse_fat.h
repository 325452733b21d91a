// A FAT file system of the test's own, as a USB stick is met: an image
// made by mkfs.vfat and mounted through FUSE (fusefat), which refuses the
// names FAT refuses and keeps no file modes. The mount is made in a child's
// private mount namespace and gone with it; the body runs in the child and
// answers "" when all is as it should be, else what is wrong.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/full_disk.h"

namespace fuse_fat {

constexpr long kFuseMagic = 0x65735546;

// The program's path when one of these folders has it, else "".
inline std::string tool(const char* name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string p = std::string(dir) + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// Starts args quietly (no output); its process id.
inline pid_t start_quiet(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Runs args quietly; its wait status.
inline int quiet(const std::vector<std::string>& args) {
  int st = 0;
  waitpid(start_quiet(args), &st, 0);
  return st;
}

inline bool blank_image(const std::string& image) {
  const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool ok = fd >= 0 && ftruncate(fd, 32 << 20) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

// What the body is given besides the folder: ends the FUSE driver, as a
// stick pulled while it is in use (every call there then fails with ENOTCONN).
using Pull = std::function<void()>;

// Puts the stick back (pulled first when it is in), at the given mount
// point (made if missing): the same place or another; false when it did not
// mount. A program still standing in the old mount keeps seeing it gone.
using PutBack = std::function<bool(const std::string& at)>;

inline bool wait_mounted(const std::string& at) {
  struct statfs fs {};
  for (int i = 0; i < 500; ++i) {
    if (statfs(at.c_str(), &fs) == 0 && fs.f_type == kFuseMagic) return true;
    usleep(10000);
  }
  return false;
}

// body(folder, pull, put_back) in a child, folder being a new FAT file
// system of 32 MiB (its image in image) mounted over mount_point (made if
// missing).
inline std::string run(const std::string& image, const std::string& mount_point,
                       const std::function<std::string(const std::string&, const Pull&, const PutBack&)>& body) {
  const std::string mkfs = tool("mkfs.vfat"), fusefat = tool("fusefat");
  if (mkfs.empty() || fusefat.empty()) return std::string(full_disk::kSkip) + "no mkfs.vfat or fusefat";
  const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) return std::string(full_disk::kSkip) + "no /dev/fuse (" + strerror(errno) + ")";
  close(fuse);
  return full_disk::in_child(240, [&]() -> std::string {
    mkdir(mount_point.c_str(), 0755);
    if (!full_disk::private_mounts()) return std::string(full_disk::kSkip) + "no mount namespace of the test's own";
    if (!blank_image(image) || quiet({mkfs, "-n", "STICK", image}) != 0) return "the FAT image was not made";
    pid_t daemon = start_quiet({fusefat, "-f", "-o", "rw+", image, mount_point});
    const bool mounted = wait_mounted(mount_point);
    bool pulled = false;
    std::string at_now = mount_point;
    const Pull pull = [&] {
      if (pulled) return;
      pulled = true;
      kill(daemon, SIGKILL);
      waitpid(daemon, nullptr, 0);
    };
    const PutBack put_back = [&](const std::string& at) {
      pull();
      umount2(at_now.c_str(), MNT_DETACH);
      mkdir(at.c_str(), 0755);
      daemon = start_quiet({fusefat, "-f", "-o", "rw+", image, at});
      pulled = false;
      at_now = at;
      return wait_mounted(at);
    };
    const std::string said = mounted ? body(mount_point, pull, put_back)
                                     : std::string(full_disk::kSkip) + "fusefat did not mount the image";
    umount2(at_now.c_str(), MNT_DETACH);
    if (!pulled) {
      kill(daemon, SIGTERM);
      waitpid(daemon, nullptr, 0);
    }
    return said;
  });
}

// The same for a body that never puts the stick back.
inline std::string run(const std::string& image, const std::string& mount_point,
                       const std::function<std::string(const std::string&, const Pull&)>& body) {
  return run(image, mount_point,
             [&](const std::string& folder, const Pull& pull, const PutBack&) { return body(folder, pull); });
}

// The same for a body that never pulls the stick.
inline std::string run(const std::string& image, const std::string& mount_point,
                       const std::function<std::string(const std::string&)>& body) {
  return run(image, mount_point, [&](const std::string& folder, const Pull&, const PutBack&) { return body(folder); });
}

}  // namespace fuse_fat
