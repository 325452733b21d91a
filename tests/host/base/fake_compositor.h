// A Wayland socket of the test's own that misbehaves as told: it accepts
// and closes at once, accepts and never answers, or answers any request
// with one event header (as a compositor answers get_registry).
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

class FakeCompositor {
 public:
  enum Mode { CLOSES, SILENT, ANSWERS };
  FakeCompositor(const std::string& path, Mode mode) : mode_(mode) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    unlink(path.c_str());
    ok_ = listener_ >= 0 && bind(listener_, (sockaddr*)&a, sizeof a) == 0 && listen(listener_, 8) == 0;
    if (ok_) thread_ = std::thread([this] { serve(); });
  }
  ~FakeCompositor() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return ok_; }
  int accepted() const { return accepted_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p = {listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      if (mode_ == CLOSES) {
        close(fd);
        continue;
      }
      if (mode_ == ANSWERS) {
        unsigned char request[12];
        if (recv(fd, request, sizeof request, MSG_WAITALL) == (ssize_t)sizeof request) {
          // wl_registry (object 2) event 0, global, header only.
          const uint32_t header[2] = {2, 8u << 16};
          (void)!send(fd, header, sizeof header, MSG_NOSIGNAL);
        }
      }
      held_.push_back(fd);
    }
  }
  Mode mode_;
  int listener_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> held_;
  std::thread thread_;
};
