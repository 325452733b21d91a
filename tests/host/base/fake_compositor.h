// A Wayland socket of the test's own that behaves as told: it accepts and
// closes at once, accepts and never answers, answers get_registry and sync
// in full (wl_compositor, wl_shm and xdg_wm_base offered, then the sync's
// done), answers with one global and then hangs, answers 8 junk bytes, or
// answers in full offering neither wl_compositor nor wl_shm. Or it serves
// windows in earnest: to the end, slowly (each answer after a client's
// first one 1.2 s late, for a while), or until one client's window is made
// or takes its first picture, after which that client is answered no more.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

// Plays a compositor on a Unix socket from background threads, so that a client can be met with a
// chosen failure or served normally. The serve loop accepts connections: in the modes before
// SERVES it deals with them one after another on its own thread, and from SERVES on it starts a
// converse thread for each client. Both paths build their replies as byte strings with put, event
// and global. Sockets that must stay open go into held_, which the destructor closes once stop_
// has ended the threads. Check ok() after construction, since without a listening socket no thread
// runs.
class FakeCompositor {
 public:
  // The order matters: serve compares with >= SERVES, so a mode that needs a full conversation
  // belongs after SERVES and a canned one before it.
  enum Mode { CLOSES, SILENT, ANSWERS, ONCE_THEN_HANGS, JUNK, NO_SURFACES, SERVES, HANGS_AT_WINDOW, HANGS_AT_FRAME, SLOW };
  FakeCompositor(const std::string& path, Mode mode) : mode_(mode) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    // A socket file left at this path would make bind fail.
    unlink(path.c_str());
    ok_ = listener_ >= 0 && bind(listener_, (sockaddr*)&a, sizeof a) == 0 && listen(listener_, 8) == 0;
    // Started last, when the listener and ok_ are set, because serve reads the members at once.
    if (ok_) thread_ = std::thread([this] { serve(); });
  }
  ~FakeCompositor() {
    stop_ = true;
    // The accepting thread is joined first, so clients_ can no longer grow while it is walked.
    // With the clients joined too, held_ needs no lock.
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : clients_) t.join();
    for (int fd : held_) close(fd);
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return ok_; }
  int accepted() const { return accepted_; }
  // Whether a client reached the point where the compositor stops.
  bool hung() const { return hung_; }
  // The flag stays set until cleared here, so a test can wait for a later client's hang.
  void forget_hang() { hung_ = false; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p = {listener_, POLLIN, 0};
      // The 20 ms limit lets the loop notice stop_ even when nobody connects.
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      if (mode_ == CLOSES) {
        close(fd);
        continue;
      }
      if (mode_ >= SERVES) {
        clients_.emplace_back([this, fd] { converse(fd); });
        continue;
      }
      if (mode_ != SILENT) answer(fd);
      // Kept open even after an answer, so the client sees silence and not an end of file.
      held_.push_back(fd);
    }
  }
  static void put(std::string* out, uint32_t v) { out->append((const char*)&v, sizeof v); }
  // One event: the object, the opcode, the arguments' words as given.
  static void event(std::string* out, uint32_t object, uint32_t opcode, const std::string& args) {
    put(out, object);
    // The header's second word has the whole size, header included, in its upper half and the
    // opcode in the lower: one 4-byte argument with opcode 0 gives 12 << 16.
    put(out, (uint32_t)((8 + args.size()) << 16) | opcode);
    out->append(args);
  }
  static std::string global(uint32_t name, const char* interface, uint32_t version) {
    std::string args, text(interface);
    put(&args, name);
    put(&args, (uint32_t)text.size() + 1);
    // Pads to a multiple of 4 with at least one zero byte: "wl_shm" (6) becomes 8 bytes, and a
    // text of 12 would become 16. The length sent before it counts just one terminator, 7 for
    // "wl_shm".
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
      // Both requests looked for, get_registry and sync, are exactly 12 bytes: the header and one
      // new id.
      while (in.size() >= 12) {
        uint32_t words[3];
        std::memcpy(words, in.data(), sizeof words);
        const size_t size = words[1] >> 16;
        if (size < 8 || in.size() < size) break;
        if (words[0] == 1 && (words[1] & 0xffff) == 1) registry = words[2];
        if (words[0] == 1 && (words[1] & 0xffff) == 0) callback = words[2];
        in.erase(0, size);
      }
      // This mode does not wait for the sync, which stays unanswered.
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
      // The sync's done comes after the globals, so a client that waits for it has seen them all.
      event(&out, callback, 0, serial);
      std::string id;
      put(&id, callback);
      event(&out, 1, 1, id);  // wl_display.delete_id
    }
    (void)!send(fd, out.data(), out.size(), MSG_NOSIGNAL);
  }

  // A client served in earnest, request by request, until the mode's point
  // of hanging: after it nothing is read or answered (the socket is held).
  void converse(int fd) {
    std::vector<std::string> interfaces(1, "");  // by object id
    auto name_object = [&](uint32_t id, const char* interface) {
      // Ids from 0xff000000 up belong to the server side; the lower cap keeps a stray id from
      // growing the table without bound.
      if (id >= 0xff000000u || id > 100000) return;
      if (interfaces.size() <= id) interfaces.resize(id + 1);
      interfaces[id] = interface;
    };
    name_object(1, "wl_display");
    std::string in;
    uint32_t serial = 1, toplevel = 0, xdg_surface = 0, last_buffer = 0;
    bool configured = false, hanging = false;
    std::vector<uint32_t> frames;
    int answers = 0;
    while (!stop_ && !hanging) {
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char chunk[4096];
      // Room for 28 descriptors in one message.
      char control[CMSG_SPACE(sizeof(int) * 28)];
      iovec io = {chunk, sizeof chunk};
      msghdr m = {};
      m.msg_iov = &io;
      m.msg_iovlen = 1;
      m.msg_control = control;
      m.msg_controllen = sizeof control;
      const ssize_t n = recvmsg(fd, &m, MSG_CMSG_CLOEXEC);
      if (n <= 0) break;
      // Descriptors sent along, as for a shm pool, are closed at once: the pixels are not looked
      // at, and kept ones would pile up in the test's process.
      for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
          for (size_t i = 0; i < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i)
            close(((int*)CMSG_DATA(c))[i]);
      in.append(chunk, (size_t)n);
      std::string out;
      while (in.size() >= 8 && !hanging) {
        uint32_t head[2];
        std::memcpy(head, in.data(), sizeof head);
        const size_t size = head[1] >> 16;
        // An incomplete request stays in the buffer until more bytes come. A size below 8 would
        // make the body's length wrap around.
        if (size < 8 || in.size() < size) break;
        const std::string body = in.substr(8, size - 8);
        in.erase(0, size);
        // Gives the argument word at an index, or 0 past the body's end.
        auto word = [&](size_t at) {
          uint32_t v = 0;
          if (at * 4 + 4 <= body.size()) std::memcpy(&v, body.data() + at * 4, 4);
          return v;
        };
        const uint32_t opcode = head[1] & 0xffff;
        const std::string interface = head[0] < interfaces.size() ? interfaces[head[0]] : "";
        if (interface == "wl_display" && opcode == 0) {  // sync
          std::string args;
          put(&args, serial++);
          event(&out, word(0), 0, args);
          std::string id;
          put(&id, word(0));
          event(&out, 1, 1, id);
        } else if (interface == "wl_display" && opcode == 1) {  // get_registry
          name_object(word(0), "wl_registry");
          const char* const offered[] = {"wl_compositor", "wl_shm", "xdg_wm_base", "wl_output"};
          const uint32_t versions[] = {4, 1, 1, 2};
          for (uint32_t i = 0; i < 4; ++i) event(&out, word(0), 0, global(i + 1, offered[i], versions[i]));
        } else if (interface == "wl_registry" && opcode == 0) {  // bind
          const uint32_t length = word(1);
          const std::string bound(body.data() + 8, length ? length - 1 : 0);
          // The name, the length and the padded text come first, then the version, then the new
          // id. For "wl_shm" the length is 7, the text fills words 2 and 3, the version is word 4
          // and the id word 5.
          const uint32_t id = word(2 + (length + 3) / 4 + 1);
          name_object(id, bound.c_str());
          if (bound == "wl_shm") {
            for (uint32_t format : {0u, 1u}) {
              std::string args;
              put(&args, format);
              event(&out, id, 0, args);
            }
          } else if (bound == "wl_output") {
            std::string geometry;
            for (uint32_t v : {0u, 0u, 300u, 200u, 0u}) put(&geometry, v);
            for (const char* text : {"fake", "fake"}) {
              std::string t(text);
              put(&geometry, (uint32_t)t.size() + 1);
              t.resize((t.size() + 4) & ~(size_t)3, '\0');
              geometry += t;
            }
            put(&geometry, 0);
            event(&out, id, 0, geometry);
            std::string mode;
            // Flags for current and preferred, 1024x768, and the refresh rate in mHz, so 60 Hz.
            for (uint32_t v : {3u, 1024u, 768u, 60000u}) put(&mode, v);
            event(&out, id, 1, mode);
            event(&out, id, 2, "");  // done
          }
        } else if (interface == "wl_compositor") {
          name_object(word(0), opcode == 0 ? "wl_surface" : "wl_region");
        } else if (interface == "wl_shm" && opcode == 0) {
          name_object(word(0), "wl_shm_pool");
        } else if (interface == "wl_shm_pool" && opcode == 0) {
          name_object(word(0), "wl_buffer");
        } else if (interface == "xdg_wm_base" && opcode == 1) {
          name_object(word(0), "xdg_positioner");
        } else if (interface == "xdg_wm_base" && opcode == 2) {  // get_xdg_surface
          name_object(word(0), "xdg_surface");
          // No configure event follows, so the client's window stays unconfigured.
          if (mode_ == HANGS_AT_WINDOW) hanging = true;
        } else if (interface == "xdg_surface" && opcode == 1) {  // get_toplevel
          name_object(word(0), "xdg_toplevel");
          toplevel = word(0);
          xdg_surface = head[0];
        } else if (interface == "wl_surface" && opcode == 1 && word(0)) {  // attach a buffer
          // Counts only once a toplevel exists; a buffer attached before that does not trigger the
          // hang.
          if (mode_ == HANGS_AT_FRAME && xdg_surface) hanging = true;
          last_buffer = word(0);
        } else if (interface == "wl_surface" && opcode == 3) {  // frame
          frames.push_back(word(0));
        } else if (interface == "wl_surface" && opcode == 6) {  // commit
          // The first commit after get_toplevel gets the one configure. The toplevel's event goes
          // before the xdg_surface's, which completes it, and a size of 0x0 leaves the choice to
          // the client.
          if (xdg_surface && !configured) {
            configured = true;
            std::string size;
            put(&size, 0);
            put(&size, 0);
            put(&size, 0);  // no states
            event(&out, toplevel, 0, size);
            std::string args;
            put(&args, serial++);
            event(&out, xdg_surface, 0, args);
          }
          // Nothing reads the buffer, so it can go back at the commit; clearing last_buffer keeps
          // a commit without a new attach from releasing it twice.
          if (last_buffer) event(&out, last_buffer, 0, "");  // release
          last_buffer = 0;
          // Frame callbacks fire at the next commit of any surface, without pacing. The delete_id
          // after each one lets the client use the id again.
          for (uint32_t callback : frames) {
            std::string args;
            put(&args, serial++);
            event(&out, callback, 0, args);
            std::string id;
            put(&id, callback);
            event(&out, 1, 1, id);
          }
          frames.clear();
        }
      }
      // Set before the last send: answers to requests ahead of the hanging one still go out.
      if (hanging) hung_ = true;
      // Counts batches of answers, not requests: the 2nd to the 10th are late, 9 x 1.2 s = 10.8 s
      // in all. The destructor may have to wait for a sleep to end.
      if (!out.empty() && mode_ == SLOW && ++answers >= 2 && answers <= 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
      // Without MSG_NOSIGNAL a client that has gone would end the test with SIGPIPE.
      if (!out.empty()) (void)!send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    }
    if (hanging) {
      std::lock_guard<std::mutex> lock(held_lock_);
      held_.push_back(fd);
    } else {
      close(fd);
    }
  }
  std::atomic<bool> hung_{false};
  // Guards held_ between converse threads; serve adds to it without the lock only in modes that
  // start none.
  std::mutex held_lock_;
  std::vector<std::thread> clients_;
  Mode mode_;
  int listener_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> held_;
  std::thread thread_;
};
