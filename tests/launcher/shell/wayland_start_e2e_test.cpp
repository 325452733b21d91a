// host-test started against Wayland sockets of the test's own that accept
// and close at once, accept and never answer, or are stale, with and
// without an X server of the test's own named: no crash and no hang, X11
// where DISPLAY answers, else one line within moments.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gpu/xvfb_server.h"
#include "tests/host/base/fake_compositor.h"
#include "tests/host/loop/pty_run.h"

namespace {

// What the terminal showed besides the line naming the session log.
std::vector<std::string> shown_lines(const std::string& tty) {
  std::vector<std::string> lines;
  std::istringstream in(tty);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.rfind("[quillon] logging to ", 0) != 0) lines.push_back(line);
  return lines;
}

class WaylandStartE2E : public HostTempDir {};

TEST_F(WaylandStartE2E, ACompositorThatClosesOrNeverAnswersEndsInOneLineOrX11) {
  write(path("c.ini"), "[Sound]\nEnableAudio = 0\n");
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("640x480x24", &error)) << error;
  FakeCompositor closes(path("wl-closes"), FakeCompositor::CLOSES), silent(path("wl-silent"), FakeCompositor::SILENT);
  ASSERT_TRUE(closes.ok() && silent.ok());
  write(path("wl-stale"), "");  // a file where the socket was
  for (const char* socket : {"wl-closes", "wl-silent", "wl-stale"}) {
    for (const char* driver : {(const char*)nullptr, "wayland,x11"}) {
      for (const bool with_x : {false, true}) {
        SCOPED_TRACE(std::string(socket) + " " + (driver ? driver : "(SDL's choice)") + (with_x ? " DISPLAY" : ""));
        const auto began = std::chrono::steady_clock::now();
        const PtyRun r = run_on_terminal(HOST_TEST_EXE, {"--config", path("c.ini"), "--no-launcher", TINY_LOROM_PATH},
                                         dir_, false,
                                         {{"SDL_VIDEODRIVER", nullptr},
                                         {"SDL_VIDEO_DRIVER", driver},
                                         {"DISPLAY", with_x ? x.display().c_str() : nullptr},
                                         {"XDG_RUNTIME_DIR", dir_.c_str()},
                                         {"WAYLAND_DISPLAY", socket},
                                         {"HOME", dir_.c_str()},
                                         {"QUILLON_RUN_FRAMES", "2"},
                                         {"QUILLON_NO_LAUNCHER", nullptr},
                                         {"ASAN_OPTIONS", "detect_leaks=0"}});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(r.tty.find("crashed"), std::string::npos) << r.tty;
        if (with_x) {
          EXPECT_EQ(r.status, 0) << r.tty;
          EXPECT_EQ(r.tty.find("cannot open a window"), std::string::npos) << r.tty;
        } else {
          EXPECT_EQ(r.status, 1) << r.tty;
          const std::string line = std::string("cannot open a window: no Wayland compositor answers at ") + socket +
                                   ", and DISPLAY is not set";
          EXPECT_EQ(shown_lines(r.tty), std::vector<std::string>{line});
          // The bounded check, and no wait for an X server none named.
          EXPECT_LT(took.count(), 2.9);
        }
      }
    }
  }
}

// The launcher's own standalone start (the driver's) goes through the same
// check: no crash and no hang, X11 where DISPLAY answers, else its line.
TEST_F(WaylandStartE2E, TheLaunchersOwnStartChecksTheCompositorToo) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("1024x768x24", &error)) << error;
  FakeCompositor closes(path("wl-closes"), FakeCompositor::CLOSES), silent(path("wl-silent"), FakeCompositor::SILENT);
  ASSERT_TRUE(closes.ok() && silent.ok());
  for (const char* socket : {"wl-closes", "wl-silent"}) {
    for (const bool with_x : {false, true}) {
      SCOPED_TRACE(std::string(socket) + (with_x ? " DISPLAY" : ""));
      const auto began = std::chrono::steady_clock::now();
      const PtyRun r = run_on_terminal(LAUNCHER_DRIVER, {"snes", "--base", dir_}, dir_, false,
                                       {{"SDL_VIDEODRIVER", nullptr},
                                        {"SDL_VIDEO_DRIVER", nullptr},
                                        {"DISPLAY", with_x ? x.display().c_str() : nullptr},
                                        {"XDG_RUNTIME_DIR", dir_.c_str()},
                                        {"WAYLAND_DISPLAY", socket},
                                        {"HOME", dir_.c_str()},
                                        {"KVT_SMOKE_FRAMES", "3"},
                                        {"ASAN_OPTIONS", "detect_leaks=0"}});
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
      EXPECT_LT(r.status, 128) << r.tty;
      if (with_x)
        EXPECT_NE(r.out.find("code=1 path="), std::string::npos) << r.out << r.tty;
      else
        EXPECT_NE(r.tty.find(std::string("[launcher] cannot open a window: no Wayland compositor answers at ") +
                             socket + ", and DISPLAY is not set\n"),
                  std::string::npos)
            << r.tty;
      EXPECT_LT(took.count(), 20.0);
    }
  }
}

}  // namespace
