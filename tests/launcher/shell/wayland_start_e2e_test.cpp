// host-test started against Wayland sockets of the test's own that accept
// and close at once, accept and never answer, answer once and then hang,
// answer junk, offer no surfaces, or are stale, with and without an X
// server of the test's own named: no crash and no hang, X11 where DISPLAY
// answers, else one line within moments; and a stop signal ends a start
// held by a hanging compositor at once. Then compositors that serve a
// window in earnest and stop while it is made or at its first picture: the
// line within a few seconds (and the run's report), and a stop signal
// ending each such start.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gpu/xvfb_server.h"
#include "tests/host/base/fake_compositor.h"
#include "tests/host/loop/pty_run.h"
#include "tests/launcher/shell/window_child.h"

namespace {

// What the terminal showed besides the line naming the session log.
std::vector<std::string> shown_lines(const std::string& tty) {
  std::vector<std::string> lines;
  std::istringstream in(tty);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.rfind("[quillon] logging to ", 0) != 0) lines.push_back(line);
  return lines;
}

// The misbehaving compositors every start is tried against.
struct Compositors {
  explicit Compositors(const HostTempDir& dir) {
    const FakeCompositor::Mode modes[] = {FakeCompositor::CLOSES, FakeCompositor::SILENT,
                                          FakeCompositor::ONCE_THEN_HANGS, FakeCompositor::JUNK,
                                          FakeCompositor::NO_SURFACES};
    for (size_t i = 0; i < sizeof modes / sizeof modes[0]; ++i)
      fakes.push_back(std::make_unique<FakeCompositor>(dir.path(kSockets[i]), modes[i]));
  }
  bool ok() const {
    for (const auto& f : fakes)
      if (!f->ok()) return false;
    return true;
  }
  static constexpr const char* kSockets[] = {"wl-closes", "wl-silent", "wl-once", "wl-junk", "wl-no-surfaces"};
  std::vector<std::unique_ptr<FakeCompositor>> fakes;
};

class WaylandStartE2E : public HostTempDir {};

TEST_F(WaylandStartE2E, ACompositorThatClosesOrNeverAnswersEndsInOneLineOrX11) {
  write(path("c.ini"), "[Sound]\nEnableAudio = 0\n");
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("640x480x24", &error)) << error;
  const Compositors fakes(*this);
  ASSERT_TRUE(fakes.ok());
  write(path("wl-stale"), "");  // a file where the socket was
  for (const char* socket : {"wl-closes", "wl-silent", "wl-once", "wl-junk", "wl-no-surfaces", "wl-stale"}) {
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
  const Compositors fakes(*this);
  ASSERT_TRUE(fakes.ok());
  for (const char* socket : Compositors::kSockets) {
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

// A compositor that answers the check and then hangs SDL's own start, and
// one that hangs the check: SIGTERM, SIGINT and SIGHUP end either
// executable within a second, by the signal's status.
TEST_F(WaylandStartE2E, AStopSignalEndsAStartHeldByAHangingCompositor) {
  write(path("c.ini"), "[Sound]\nEnableAudio = 0\n");
  FakeCompositor answers(path("wl-answers"), FakeCompositor::ANSWERS), once(path("wl-once"), FakeCompositor::ONCE_THEN_HANGS);
  FakeCompositor at_window(path("wl-window"), FakeCompositor::HANGS_AT_WINDOW),
      at_frame(path("wl-frame"), FakeCompositor::HANGS_AT_FRAME);
  ASSERT_TRUE(answers.ok() && once.ok() && at_window.ok() && at_frame.ok());
  struct Program {
    const char* name;
    std::vector<std::string> args;
    bool hangup_as_terminate;  // the game's executable hands SIGHUP on as SIGTERM
  };
  std::vector<Program> programs = {{HOST_TEST_EXE, {"--config", path("c.ini"), "--no-launcher", TINY_LOROM_PATH}, true},
                                   {HOST_TEST_EXE, {"--config", path("c.ini"), "--launcher", TINY_LOROM_PATH}, true},
                                   {LAUNCHER_DRIVER, {"snes", "--base", dir_}, false}};
#ifdef VORNHOLLOW_EXE
  programs.push_back({VORNHOLLOW_EXE, {"--config", path("c.ini"), "--no-launcher", ENTRY_CAPTURE_IMAGE}, true});
#endif
  struct Held {
    const char* socket;
    FakeCompositor* fake;
    int connections;  // the check's, then SDL's own; 0: until the fake stopped
  } const helds[] = {{"wl-answers", &answers, 2},
                     {"wl-once", &once, 1},
                     {"wl-window", &at_window, 0},
                     {"wl-frame", &at_frame, 0}};
  for (const Program& program : programs) {
    for (const Held& held : helds) {
      for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(std::string(program.name) + " " + program.args[2] + " " + held.socket + " signal " +
                     std::to_string(signal_number));
        const int before = held.fake->accepted();
        Child child(program.name, program.args, dir_,
                    {{"SDL_VIDEODRIVER", nullptr},
                     {"SDL_VIDEO_DRIVER", nullptr},
                     {"DISPLAY", nullptr},
                     {"XDG_RUNTIME_DIR", dir_.c_str()},
                     {"WAYLAND_DISPLAY", held.socket},
                     {"HOME", dir_.c_str()},
                     {"QUILLON_RUN_FRAMES", "2"},
                     {"QUILLON_NO_LAUNCHER", nullptr},
                     {"KVT_SMOKE_FRAMES", "3"},
                     {"ASAN_OPTIONS", "detect_leaks=0"}});
        const auto reached = [&] {
          return held.connections ? held.fake->accepted() >= before + held.connections : held.fake->hung();
        };
        for (const auto end = Clock::now() + std::chrono::seconds(20); !reached() && Clock::now() < end && child.running();)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(reached()) << child.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // inside the wait
        ASSERT_TRUE(child.running()) << child.output();
        const auto asked = Clock::now();
        kill(child.pid(), signal_number);
        const int status = child.wait(10);
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
        const bool as_terminate = signal_number == SIGHUP && program.hangup_as_terminate;
        EXPECT_EQ(status, 128 + (as_terminate ? SIGTERM : signal_number)) << child.output();
        EXPECT_EQ(child.output().find("crashed"), std::string::npos) << child.output();
        held.fake->forget_hang();
      }
    }
  }
}

// The programs that open a window: the game's executable without and with
// its launcher, the launcher's own, and the title's executable.
struct WindowProgram {
  const char* name;
  std::vector<std::string> args;
  const char* prefix;        // before the line
  const char* start_prefix;  // before the line of SDL's video start (the host's own, under the game's executable)
};

std::vector<WindowProgram> window_programs(const HostTempDir& dir) {
  std::vector<WindowProgram> programs = {
      {HOST_TEST_EXE, {"--config", dir.path("c.ini"), "--no-launcher", TINY_LOROM_PATH}, "", ""},
      {HOST_TEST_EXE, {"--config", dir.path("c.ini"), "--launcher", TINY_LOROM_PATH}, "[launcher] ", ""},
      {LAUNCHER_DRIVER, {"snes", "--base", dir.path("")}, "[launcher] ", "[launcher] "}};
#ifdef VORNHOLLOW_EXE
  programs.push_back({VORNHOLLOW_EXE, {"--config", dir.path("c.ini"), "--no-launcher", ENTRY_CAPTURE_IMAGE}, "", ""});
#endif
  return programs;
}

// A compositor that serves the window to the end opens the game's and the
// launcher's and shows their pictures, also one whose answers come 1.2 s
// late each, so that a window's making lasts longer than the watch's wait:
// the watch on the opening leaves a working start alone.
TEST_F(WaylandStartE2E, ACompositorThatServesTheWindowShowsTheGame) {
  write(path("c.ini"), "[Sound]\nEnableAudio = 0\n");
  const std::vector<WindowProgram> programs = window_programs(*this);
  for (const FakeCompositor::Mode mode : {FakeCompositor::SERVES, FakeCompositor::SLOW}) {
    for (const WindowProgram* program : {&programs[0], &programs[2]}) {
      SCOPED_TRACE(std::string(program->name) + (mode == FakeCompositor::SLOW ? " slow" : ""));
      FakeCompositor serves(path("wl-serves"), mode);
      ASSERT_TRUE(serves.ok());
      const PtyRun r = run_on_terminal(program->name, program->args, dir_, false,
                                       {{"SDL_VIDEODRIVER", nullptr},
                                        {"SDL_VIDEO_DRIVER", nullptr},
                                        {"DISPLAY", nullptr},
                                        {"XDG_RUNTIME_DIR", dir_.c_str()},
                                        {"WAYLAND_DISPLAY", "wl-serves"},
                                        {"HOME", dir_.c_str()},
                                        {"QUILLON_RUN_FRAMES", "30"},
                                        {"QUILLON_NO_LAUNCHER", nullptr},
                                        {"KVT_SMOKE_FRAMES", "3"},
                                        {"ASAN_OPTIONS", "detect_leaks=0"}});
      EXPECT_EQ(r.status, 0) << r.tty;
      EXPECT_EQ(r.tty.find("cannot open a window"), std::string::npos) << r.tty;
      if (program != &programs[0]) continue;
      // The session log, which the terminal's first line names, says Wayland served.
      const size_t named = r.tty.find("logging to ");
      ASSERT_NE(named, std::string::npos) << r.tty;
      const size_t from = named + strlen("logging to ");
      const std::string log = r.tty.substr(from, r.tty.find_first_of("\r\n", from) - from);
      EXPECT_NE(read(log).find("video=wayland"), std::string::npos) << read(log);
    }
  }
}

// A compositor that serves the check and then stops during SDL's video
// start, while the window is made (its first configure never comes) or at
// its first picture: each program gives the line within a few seconds (the
// Wayland start is past undoing, so with DISPLAY set the line names the way
// to X11), never a hang or a crash.
TEST_F(WaylandStartE2E, ACompositorThatStopsWhileTheWindowOpensEndsInOneLine) {
  write(path("c.ini"), "[Sound]\nEnableAudio = 0\n");
  FakeCompositor answers(path("wl-answers"), FakeCompositor::ANSWERS),
      at_window(path("wl-window"), FakeCompositor::HANGS_AT_WINDOW),
      at_frame(path("wl-frame"), FakeCompositor::HANGS_AT_FRAME);
  ASSERT_TRUE(answers.ok() && at_window.ok() && at_frame.ok());
  struct Stop {
    const char* socket;
    FakeCompositor* fake;  // null: one that answers the check alone, and hangs SDL's start
  } const stops[] = {{"wl-answers", nullptr}, {"wl-window", &at_window}, {"wl-frame", &at_frame}};
  for (const WindowProgram& program : window_programs(*this)) {
    for (const Stop& stop : stops) {
      for (const char* display : {(const char*)nullptr, ":97"}) {
        SCOPED_TRACE(std::string(program.name) + " " + program.args[2] + " " + stop.socket + (display ? " DISPLAY" : ""));
        unlink(path("last_run_report.json").c_str());
        const auto began = std::chrono::steady_clock::now();
        const PtyRun r = run_on_terminal(program.name, program.args, dir_, false,
                                         {{"SDL_VIDEODRIVER", nullptr},
                                          {"SDL_VIDEO_DRIVER", nullptr},
                                          {"DISPLAY", display},
                                          {"XDG_RUNTIME_DIR", dir_.c_str()},
                                          {"WAYLAND_DISPLAY", stop.socket},
                                          {"HOME", dir_.c_str()},
                                          {"QUILLON_RUN_FRAMES", "2"},
                                          {"QUILLON_NO_LAUNCHER", nullptr},
                                          {"KVT_SMOKE_FRAMES", "3"},
                                          {"ASAN_OPTIONS", "detect_leaks=0"}});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        if (stop.fake) {
          EXPECT_TRUE(stop.fake->hung());
        }
        EXPECT_EQ(r.status, 1) << r.tty;
        EXPECT_EQ(r.tty.find("crashed"), std::string::npos) << r.tty;
        const std::string line =
            std::string(stop.fake ? program.prefix : program.start_prefix) + "cannot open a window: no Wayland compositor answers at " + stop.socket +
            (display ? std::string("; SDL_VIDEO_DRIVER=x11 opens it on the X server at ") + display
                     : std::string(", and DISPLAY is not set"));
        EXPECT_NE(r.tty.find(line + "\n"), std::string::npos) << line << "\n" << r.tty;
        EXPECT_LT(took.count(), 12.0);
        // The game's executable writes its run report after every run, this one too.
        if (std::string(program.name) != LAUNCHER_DRIVER) {
          EXPECT_EQ(access(path("last_run_report.json").c_str(), F_OK), 0) << r.tty;
        }
        if (stop.fake) stop.fake->forget_hang();
      }
    }
  }
}

}  // namespace
