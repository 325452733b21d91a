#include "tests/gpu/held_display.h"

#include <stddef.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The server's own socket path, and the abstract name Linux servers and
// clients use first (the path behind a NUL byte).
std::string socket_path(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

bool answers(const sockaddr_un& addr, socklen_t length) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0;
  close(fd);
  return connected;
}

}  // namespace

bool HeldDisplay::hold(std::string* error, int from) {
  if (!display_.empty()) return true;
  for (int n = from; n < 1000; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    // The lock first: a live lock of another process leaves the number to it.
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0) continue;
    char text[16];
    const int length = snprintf(text, sizeof text, "%10d\n", (int)getpid());
    const bool written = write(fd, text, (size_t)length) == length;
    close(fd);
    if (!written) {
      unlink(lock.c_str());
      continue;
    }
    const std::string path = socket_path(n);
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    memcpy(named.sun_path, path.c_str(), path.size() + 1);
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    memcpy(abstract.sun_path + 1, path.c_str(), path.size());
    const socklen_t abstract_length = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = s >= 0 && bind(s, reinterpret_cast<const sockaddr*>(&abstract), abstract_length) == 0;
    // A server without a lock file (one that chose its number itself) may
    // still listen at the path alone.
    if (!bound || answers(named, sizeof named)) {
      if (s >= 0) close(s);
      unlink(lock.c_str());
      continue;
    }
    socket_ = s;
    owner_ = getpid();
    lock_ = lock;
    display_ = ":" + std::to_string(n);
    return true;
  }
  *error = "no display number from " + std::to_string(from) + " to 999 is free to hold";
  return false;
}

// Only the process that holds the number lets it go (not a forked child).
void HeldDisplay::release() {
  if (socket_ >= 0 && getpid() == owner_) {
    close(socket_);
    unlink(lock_.c_str());
  }
  socket_ = -1;
  lock_.clear();
  display_.clear();
}
