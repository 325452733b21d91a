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
#include <vector>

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

// The wire is host order.
void put_u32(unsigned char* at, uint32_t v) { std::memcpy(at, &v, sizeof v); }
uint32_t get_u32(const unsigned char* at) {
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The objects of the probe's two requests, and the wire's own bounds.
constexpr uint32_t kDisplay = 1, kRegistry = 2, kCallback = 3;
constexpr size_t kHeader = 8, kMaxMessage = 4096;
// More than any compositor's list of globals.
constexpr size_t kMaxAnswer = 256 * 1024;

// What the events up to the sync's wl_callback.done said.
struct Answer {
  bool globals = false;
  bool compositor = false;
  bool shm = false;
};

// wl_registry.global: name, interface (a string: its length with the NUL,
// the bytes, padding to 4), version. False when it is not well formed.
bool read_global(const unsigned char* body, size_t size, Answer* answer) {
  if (size < 12) return false;
  const uint32_t length = get_u32(body + 4);
  if (length == 0 || length > size) return false;
  const size_t padded = ((size_t)length + 3) & ~(size_t)3;
  if (4 + 4 + padded + 4 != size) return false;
  const char* name = (const char*)body + 8;
  if (name[length - 1] != 0 || std::memchr(name, 0, length - 1)) return false;
  answer->globals = true;
  answer->compositor = answer->compositor || std::strcmp(name, "wl_compositor") == 0;
  answer->shm = answer->shm || std::strcmp(name, "wl_shm") == 0;
  return true;
}

// One event; 1 when it is the sync's done, 0 when another that may come
// before it, -1 when it is none a compositor sends these requests.
int read_event(uint32_t object, uint32_t opcode, const unsigned char* body, size_t size, Answer* answer) {
  if (object == kRegistry && opcode == 0) return read_global(body, size, answer) ? 0 : -1;
  if (object == kRegistry && opcode == 1) return size == 4 ? 0 : -1;  // global_remove
  if (object == kDisplay && opcode == 1) return size == 4 ? 0 : -1;   // delete_id
  if (object == kCallback && opcode == 0) return size == 4 ? 1 : -1;  // done
  return -1;  // wl_display.error among them
}

// Asks for the registry and a sync in one go, then reads events until the
// sync's done: the globals the compositor offers come before it. A close,
// the deadline, or an event that is not well formed is no answer.
WaylandProbe talk(int fd, long long deadline) {
  short got = 0;
  // wl_display.get_registry (request 1, new object 2), wl_display.sync
  // (request 0, new callback 3).
  unsigned char request[24];
  put_u32(request, kDisplay);
  put_u32(request + 4, (12u << 16) | 1u);
  put_u32(request + 8, kRegistry);
  put_u32(request + 12, kDisplay);
  put_u32(request + 16, (12u << 16) | 0u);
  put_u32(request + 20, kCallback);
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
  std::vector<unsigned char> answer;
  for (;;) {
    WaylandProbe result = WAYLAND_SILENT;
    if (wayland_answer_read(answer.data(), answer.size(), &result)) return result;
    if (answer.size() >= kMaxAnswer) return WAYLAND_SILENT;  // globals without end
    if (!wait_for(fd, POLLIN, deadline, &got)) return WAYLAND_SILENT;
    unsigned char chunk[kMaxMessage];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      answer.insert(answer.end(), chunk, chunk + n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      return WAYLAND_SILENT;
    }
  }
}

}  // namespace

bool wayland_answer_read(const unsigned char* bytes, size_t size, WaylandProbe* result) {
  Answer answer;
  for (size_t at = 0; size - at >= kHeader;) {
    const uint32_t object = get_u32(bytes + at);
    const uint32_t word = get_u32(bytes + at + 4);
    const size_t length = word >> 16;
    int r = -1;
    if (length >= kHeader && length % 4 == 0 && length <= kMaxMessage) {
      if (size - at < length) return false;  // the rest of this event is to come
      r = read_event(object, word & 0xffffu, bytes + at + kHeader, length - kHeader, &answer);
    }
    if (r == 0) {
      at += length;
      continue;
    }
    if (r < 0)
      *result = WAYLAND_SILENT;
    else if (!answer.globals)
      *result = WAYLAND_SILENT;
    else
      *result = answer.compositor && answer.shm ? WAYLAND_ANSWERS : WAYLAND_LACKS_GLOBALS;
    return true;
  }
  return false;
}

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
