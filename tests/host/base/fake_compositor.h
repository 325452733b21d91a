// A Wayland socket of the test's own that behaves as told: it accepts and
// closes at once, accepts and never answers, answers get_registry and sync
// in full (wl_compositor, wl_shm and xdg_wm_base offered, then the sync's
// done), answers with one global and then hangs, answers 8 junk bytes, or
// answers in full offering neither wl_compositor nor wl_shm.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

class FakeCompositor {
 public:
  enum Mode { CLOSES, SILENT, ANSWERS, ONCE_THEN_HANGS, JUNK, NO_SURFACES };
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
      if (mode_ != SILENT) answer(fd);
      held_.push_back(fd);
    }
  }
  static void put(std::string* out, uint32_t v) { out->append((const char*)&v, sizeof v); }
  // One event: the object, the opcode, the arguments' words as given.
  static void event(std::string* out, uint32_t object, uint32_t opcode, const std::string& args) {
    put(out, object);
    put(out, (uint32_t)((8 + args.size()) << 16) | opcode);
    out->append(args);
  }
  static std::string global(uint32_t name, const char* interface, uint32_t version) {
    std::string args, text(interface);
    put(&args, name);
    put(&args, (uint32_t)text.size() + 1);
    text.resize((text.size() + 4) & ~(size_t)3, '\0');
    args += text;
    put(&args, version);
    return args;
  }
  // The requests read until a sync (within a second), then the answer the
  // mode gives.
  void answer(int fd) {
    uint32_t registry = 0, callback = 0;
    std::string in;
    while (!callback) {
      pollfd p = {fd, POLLIN, 0};
      char chunk[256];
      if (poll(&p, 1, 1000) <= 0) return;
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      in.append(chunk, (size_t)n);
      while (in.size() >= 12) {
        uint32_t words[3];
        std::memcpy(words, in.data(), sizeof words);
        const size_t size = words[1] >> 16;
        if (size < 8 || in.size() < size) break;
        if (words[0] == 1 && (words[1] & 0xffff) == 1) registry = words[2];
        if (words[0] == 1 && (words[1] & 0xffff) == 0) callback = words[2];
        in.erase(0, size);
      }
      if (mode_ == ONCE_THEN_HANGS && registry) break;
      if (mode_ == JUNK) break;
    }
    std::string out;
    if (mode_ == JUNK) {
      out = "\x07junk!\xff\xfe";
    } else if (mode_ == ONCE_THEN_HANGS) {
      event(&out, registry, 0, global(1, "wl_compositor", 4));
    } else {
      const char* const offered[] = {"wl_compositor", "wl_shm", "xdg_wm_base"};
      const char* const others[] = {"wl_seat", "wl_output", "wl_data_device_manager"};
      uint32_t name = 1;
      for (const char* interface : mode_ == NO_SURFACES ? others : offered)
        if (registry) event(&out, registry, 0, global(name++, interface, 1));
      std::string serial;
      put(&serial, 1);
      event(&out, callback, 0, serial);
      std::string id;
      put(&id, callback);
      event(&out, 1, 1, id);  // wl_display.delete_id
    }
    (void)!send(fd, out.data(), out.size(), MSG_NOSIGNAL);
  }
  Mode mode_;
  int listener_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> held_;
  std::thread thread_;
};
