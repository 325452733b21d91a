#include "host/base/wayland_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* variable(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] ? v : nullptr;
}

long long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Waits for the events until the deadline; false when it passed first.
bool wait_for(int fd, short events, long long deadline, short* got) {
  for (;;) {
    const long long left = deadline - now_ms();
    if (left <= 0) return false;
    pollfd p = {fd, events, 0};
    const int r = poll(&p, 1, (int)left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    *got = p.revents;
    return true;
  }
}

void put_u32(unsigned char* at, uint32_t v) { std::memcpy(at, &v, sizeof v); }  // the wire is host order

WaylandProbe talk(int fd, long long deadline) {
  short got = 0;
  // wl_display (object 1) request 1, get_registry, with the new object 2.
  unsigned char request[12];
  put_u32(request, 1);
  put_u32(request + 4, (12u << 16) | 1u);
  put_u32(request + 8, 2);
  size_t sent = 0;
  while (sent < sizeof request) {
    const ssize_t n = send(fd, request + sent, sizeof request - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += (size_t)n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && wait_for(fd, POLLOUT, deadline, &got) && !(got & (POLLERR | POLLHUP))) continue;
    return WAYLAND_SILENT;
  }
  // Any event header (8 bytes) is an answer; a close or the deadline is not.
  unsigned char header[8];
  size_t have = 0;
  while (have < sizeof header) {
    if (!wait_for(fd, POLLIN, deadline, &got)) return WAYLAND_SILENT;
    const ssize_t n = recv(fd, header + have, sizeof header - have, 0);
    if (n > 0) {
      have += (size_t)n;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      return WAYLAND_SILENT;
    }
  }
  return WAYLAND_ANSWERS;
}

}  // namespace

bool wayland_socket_path(char* out, size_t size) {
  if (!out || !size) return false;
  out[0] = 0;
  const char* name = variable("WAYLAND_DISPLAY");
  if (!name) name = "wayland-0";
  int n;
  if (name[0] == '/') {
    n = std::snprintf(out, size, "%s", name);
  } else {
    const char* dir = variable("XDG_RUNTIME_DIR");
    if (!dir) return false;
    n = std::snprintf(out, size, "%s/%s", dir, name);
  }
  if (n < 0 || (size_t)n >= size || (size_t)n >= sizeof(sockaddr_un{}.sun_path)) {
    out[0] = 0;
    return false;
  }
  return true;
}

WaylandProbe wayland_probe(int timeout_ms) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (!wayland_socket_path(address.sun_path, sizeof address.sun_path)) return WAYLAND_NO_SOCKET;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return WAYLAND_NO_SOCKET;
  const long long deadline = now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  WaylandProbe result = WAYLAND_NO_SOCKET;
  int r;
  do r = connect(fd, (const sockaddr*)&address, sizeof address);
  while (r < 0 && errno == EINTR);
  short got = 0;
  // A listener whose backlog is full makes a non-blocking connect wait.
  if (r == 0) {
    result = talk(fd, deadline);
  } else if (errno == EAGAIN || errno == EINPROGRESS) {
    int error = 0;
    socklen_t length = sizeof error;
    const bool connected = wait_for(fd, POLLOUT, deadline, &got) &&
                           getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    result = connected ? talk(fd, deadline) : WAYLAND_SILENT;
  }
  close(fd);
  return result;
}
