// The check made before SDL's Wayland start, against sockets of the
// test's own: only a socket whose listener answers the registry request
// and the sync whole and well formed, offering surfaces and shared memory,
// counts, and a silent or half-answering one costs no more than the time
// given.
#include "host/base/wayland_probe.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/host/base/fake_compositor.h"
#include "tests/host/host_test_util.h"

namespace {

class WaylandProbeTest : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"}) {
      const char* v = getenv(name);
      saved_.push_back({name, v ? v : "", v != nullptr});
    }
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& s : saved_) {
      if (s.set) setenv(s.name, s.value.c_str(), 1); else unsetenv(s.name);
    }
    HostTempDir::TearDown();
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
};

TEST_F(WaylandProbeTest, OnlyAnAnsweringCompositorCounts) {
  struct Row {
    const char* name;
    int mode;  // a FakeCompositor mode; -1 a stale socket file, -2 nothing
    WaylandProbe expected;
  } const rows[] = {
      {"wl-answers", FakeCompositor::ANSWERS, WAYLAND_ANSWERS},
      {"wl-closes", FakeCompositor::CLOSES, WAYLAND_SILENT},
      {"wl-silent", FakeCompositor::SILENT, WAYLAND_SILENT},
      {"wl-once", FakeCompositor::ONCE_THEN_HANGS, WAYLAND_SILENT},
      {"wl-junk", FakeCompositor::JUNK, WAYLAND_SILENT},
      {"wl-no-surfaces", FakeCompositor::NO_SURFACES, WAYLAND_LACKS_GLOBALS},
      {"wl-stale", -1, WAYLAND_NO_SOCKET},
      {"wl-none", -2, WAYLAND_NO_SOCKET},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string socket_path = dir_ + "/" + r.name;
    std::unique_ptr<FakeCompositor> fake;
    if (r.mode >= 0) {
      fake = std::make_unique<FakeCompositor>(socket_path, (FakeCompositor::Mode)r.mode);
      ASSERT_TRUE(fake->ok());
    } else if (r.mode == -1) {
      // Bound, then its listener gone.
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a = {};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_path.c_str());
      ASSERT_EQ(bind(fd, (sockaddr*)&a, sizeof a), 0);
      close(fd);
    }
    // Relative under XDG_RUNTIME_DIR, and the same socket named absolutely.
    for (const std::string& name : {std::string(r.name), socket_path}) {
      setenv("WAYLAND_DISPLAY", name.c_str(), 1);
      const auto began = std::chrono::steady_clock::now();
      EXPECT_EQ(wayland_probe(300), r.expected) << name;
      EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3)) << name;
    }
  }
}

TEST_F(WaylandProbeTest, TheSocketPathTheClientLibraryWouldUse) {
  char out[256];
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_TRUE(wayland_socket_path(out, sizeof out));
  EXPECT_EQ(std::string(out), dir_ + "/wayland-0");
  setenv("WAYLAND_DISPLAY", "/elsewhere/wl", 1);
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(wayland_socket_path(out, sizeof out));
  EXPECT_STREQ(out, "/elsewhere/wl");
  setenv("WAYLAND_DISPLAY", "wayland-1", 1);
  EXPECT_FALSE(wayland_socket_path(out, sizeof out));  // relative without the runtime folder
  setenv("WAYLAND_DISPLAY", ("/" + std::string(200, 'w')).c_str(), 1);
  EXPECT_FALSE(wayland_socket_path(out, sizeof out));  // past a socket address
  EXPECT_EQ(wayland_probe(100), WAYLAND_NO_SOCKET);
}

}  // namespace
