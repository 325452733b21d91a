// host-test's launcher and game windows as the X server holds them, on
// Xvfb servers of the test's own (1280x1024, and 640x480 with a window
// manager): the launcher's UTF-8 title, its minimum size, a size fitted to
// a small screen that is not kept, Ctrl+Up that stops inside the screen,
// a start without a display, the second X screen DISPLAY names, and PLAY
// that starts the game every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "launcher/shell/config_schema.h"
#include "tests/gpu/held_display.h"
#include "tests/gpu/x_windows.h"
#include "tests/gpu/xvfb_server.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/pty_run.h"
#include "tests/launcher/shell/window_child.h"

namespace {

const char kTitle[] = "Host Test \xE2\x80\x94 Launcher";
const char kConfig[] = "[Sound]\nEnableAudio = 0\n";

class WindowE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("c.ini"), kConfig);
  }
  Env env(const XvfbServer& x) { return env(x.display()); }
  Env env(const std::string& display) {
    return {{"SDL_VIDEODRIVER", nullptr},
            {"SDL_VIDEO_DRIVER", "x11"},
            {"DISPLAY", display.c_str()},
            {"HOME", dir_.c_str()},
            {"QUILLON_NO_LAUNCHER", nullptr},
            {"KVT_SCRIPT", nullptr},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
  }
  // The launcher on that screen until the test closes its window as a
  // user does; what the server held of it then.
  XWindowSeen launcher_on(const XvfbServer& x) { return launcher_on(x.display()); }
  XWindowSeen launcher_on(const std::string& display) {
    Child child(HOST_TEST_EXE, {"--config", path("c.ini"), "--launcher", TINY_LOROM_PATH}, dir_, env(display));
    XWindowSeen w;
    // Without the window there is nothing to close: the child ends with the
    // test's Child.
    if (!wait_for_window(&child, display, kTitle, &w, 30)) {
      ADD_FAILURE() << "no window named \"" << kTitle << "\" (UTF-8) appeared\n" << child.output();
      return w;
    }
    EXPECT_TRUE(x_close_window(display, w.id));
    EXPECT_EQ(child.wait(), 0) << child.output();
    return w;
  }
};

TEST_F(WindowE2E, TheLauncherIsNamedInUtf8AndHasAMinimumThatTheSizeFileKeepsTo) {
  XvfbServer large;
  std::string error;
  ASSERT_TRUE(large.start("1280x1024x24", &error)) << error;
  struct Case {
    const char* file;  // launcher-window.ini, or null for none
    int width, height;
  } const cases[] = {
      {nullptr, LAUNCHER_WINDOW_DEFAULT_WIDTH, LAUNCHER_WINDOW_DEFAULT_HEIGHT},
      {"logical_width=300\nlogical_height=260\n", LAUNCHER_WINDOW_MIN_WIDTH, LAUNCHER_WINDOW_MIN_HEIGHT},
      {"logical_width=200\nlogical_height=900\n", LAUNCHER_WINDOW_MIN_WIDTH, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    std::remove(path("launcher-window.ini").c_str());
    if (c.file) write(path("launcher-window.ini"), c.file);
    const XWindowSeen w = launcher_on(large);
    EXPECT_EQ(w.net_wm_name, kTitle);
    EXPECT_EQ(w.width, c.width);
    EXPECT_EQ(w.height, c.height);
    EXPECT_TRUE(w.has_min_size);
    EXPECT_EQ(w.min_width, LAUNCHER_WINDOW_MIN_WIDTH);
    EXPECT_EQ(w.min_height, LAUNCHER_WINDOW_MIN_HEIGHT);
  }
}

TEST_F(WindowE2E, ASizeFittedToASmallScreenIsNotKeptForALargeOne) {
  XvfbServer small, large;
  std::string error;
  ASSERT_TRUE(small.start("640x480x24", &error)) << error;
  ASSERT_TRUE(large.start("1280x1024x24", &error)) << error;
  const XWindowSeen fitted = launcher_on(small);
  EXPECT_LE(fitted.width, 640);
  EXPECT_LE(fitted.height, 480);
  EXPECT_FALSE(exists(path("launcher-window.ini"))) << read(path("launcher-window.ini"));
  const XWindowSeen opened = launcher_on(large);
  EXPECT_EQ(opened.width, LAUNCHER_WINDOW_DEFAULT_WIDTH);
  EXPECT_EQ(opened.height, LAUNCHER_WINDOW_DEFAULT_HEIGHT);

  // A size the user chose is kept, and a later fit to the small screen
  // leaves it for the large one.
  write(path("launcher-window.ini"), "logical_width=900\nlogical_height=700\n");
  launcher_on(small);
  EXPECT_EQ(read(path("launcher-window.ini")), "logical_width=900\nlogical_height=700\n");
  const XWindowSeen kept = launcher_on(large);
  EXPECT_EQ(kept.width, 900);
  EXPECT_EQ(kept.height, 700);
}

// DISPLAY naming a second, smaller X screen of another depth: the launcher
// opens there and is fitted to that screen, not to the first.
TEST_F(WindowE2E, TheLauncherOpensOnTheScreenDisplayNames) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("1280x1024x24", &error, 0, "640x480x16")) << error;
  const XWindowSeen w = launcher_on(x.display() + ".1");
  EXPECT_EQ(w.net_wm_name, kTitle);
  EXPECT_LE(w.width, 640);
  EXPECT_LE(w.height, 480);
}

TEST_F(WindowE2E, CtrlUpNeverMakesTheGameWindowLargerThanTheUsableArea) {
  XvfbServer small;
  std::string error;
  ASSERT_TRUE(small.start("640x480x24", &error)) << error;
  WindowManager wm(small.display());
  ASSERT_TRUE(wm.ready(small.display())) << "openbox did not start (is the openbox package installed?)";
  int area[4];
  ASSERT_TRUE(x_work_area(small.display(), area));

  Env e = env(small);
  e.push_back({"QUILLON_NO_LAUNCHER", "1"});
  e.push_back({"QUILLON_RUN_FRAMES", "100000"});
  Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, e);
  XWindowSeen w;
  ASSERT_TRUE(wait_for_window(&game, small.display(), "host-test", &w)) << game.output();
  for (int press = 0; press < 3; ++press) ASSERT_TRUE(x_press_ctrl_key(small.display(), w.id, "Up"));
  // The refusal's line says that the window has gone as far as it may.
  const char said[] = "does not fit the display's usable area";
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (game.output().find(said) == std::string::npos && game.running() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (const XWindowSeen& now : x_named_windows(small.display())) {
    if (now.id != w.id) continue;
    EXPECT_GE(now.outer_x, area[0]);
    EXPECT_GE(now.outer_y, area[1]);
    EXPECT_LE(now.outer_x + now.outer_width, area[0] + area[2]) << now.outer_width << "x" << now.outer_height;
    EXPECT_LE(now.outer_y + now.outer_height, area[1] + area[3]) << now.outer_width << "x" << now.outer_height;
  }
  ASSERT_TRUE(x_close_window(small.display(), w.id));
  EXPECT_EQ(game.wait(), 0) << game.output();
  const std::string out = game.output();
  const size_t first = out.find(said);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(said, first + 1), std::string::npos) << "said once for three presses\n" << out;
}

// The one line a start without a window prints on the terminal, besides
// the line every start begins with (where its session log goes).
std::string only_line(const std::string& out) {
  std::string lines;
  size_t at = 0;
  int count = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.rfind("[quillon] logging to ", 0) != 0) {
      lines = count++ ? lines + "\n" + line : line;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count == 1 ? lines : "(" + std::to_string(count) + " lines)\n" + lines;
}

TEST_F(WindowE2E, AStartWithoutADisplayNamesTheCauseInOneLineAndStops) {
  // Servers that answer, without the screen DISPLAY names.
  XvfbServer one, two;
  std::string error;
  ASSERT_TRUE(one.start("640x480x24", &error)) << error;
  ASSERT_TRUE(two.start("640x480x24", &error, 0, "320x240x16")) << error;
  // A display number no X server answers at, held so for the whole test: a
  // server started beside it (another test, another run) cannot take it.
  HeldDisplay held;
  ASSERT_TRUE(held.hold(&error)) << error;
  const std::string dead = held.display();
  const std::string no_server = "cannot open a window: no X server answers at " + dead;
  const std::string one_second = one.display() + ".1", two_sixth = two.display() + ".5";
  const std::string lead = "cannot open a window: DISPLAY=";
  const std::string no_second = lead + one_second + " names screen 1, but the X server at " + one.display() +
                                " has 1 screen (" + one.display() + ".0)";
  const std::string no_sixth = lead + two_sixth + " names screen 5, but the X server at " + two.display() +
                               " has 2 screens (" + two.display() + ".0 to " + two.display() + ".1)";
  // The X library takes ":N.+1" as screen 1, on which SDL fails to draw.
  const std::string one_x = one.display() + ".x", two_plus = two.display() + ".+1";
  const std::string no_screen = " names no screen (a screen is a number after the dot, as in ";
  const std::string not_a_screen = lead + one_x + no_screen + one.display() + ".0)";
  const std::string plus_not_a_screen = lead + two_plus + no_screen + two.display() + ".0)";
  // A number that the X library cuts to 32 bits, here to screen 0.
  const std::string two_wrapped = two.display() + ".4294967296";
  const std::string wrapped_past = lead + two_wrapped + " names a screen past the 255 an X server can have";
  struct Case {
    const char* driver;   // SDL_VIDEO_DRIVER, or null
    const char* display;  // DISPLAY, or null
    std::string line;
  } const cases[] = {
      {"x11", nullptr, "cannot open a window: DISPLAY is not set"},
      {nullptr, nullptr, "cannot open a window: DISPLAY is not set"},
      {"x11", dead.c_str(), no_server},
      {"x11", one_second.c_str(), no_second},
      {nullptr, two_sixth.c_str(), no_sixth},
      {"x11", one_x.c_str(), not_a_screen},
      {"x11", two_plus.c_str(), plus_not_a_screen},
      {nullptr, two_wrapped.c_str(), wrapped_past},
  };
  // The remembered image would be the second start.
  write(path("rom.cfg"), std::string(TINY_LOROM_PATH) + "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver ? c.driver : "(no driver)") + " " + (c.display ? c.display : "(no DISPLAY)"));
    for (const char* launcher : {"--launcher", ""}) {
      std::vector<std::string> args = {"--config", path("c.ini")};
      if (launcher[0]) args.push_back(launcher);
      args.push_back(TINY_LOROM_PATH);
      const auto began = std::chrono::steady_clock::now();
      const PtyRun r = run_on_terminal(HOST_TEST_EXE, args, dir_, true,
                                       {{"SDL_VIDEODRIVER", nullptr},
                                        {"SDL_VIDEO_DRIVER", c.driver},
                                        {"DISPLAY", c.display},
                                        {"WAYLAND_DISPLAY", nullptr},
                                        {"HOME", dir_.c_str()},
                                        {"QUILLON_NO_LAUNCHER", nullptr},
                                        {"ASAN_OPTIONS", "detect_leaks=0"}});
      EXPECT_EQ(r.status, 1) << r.tty;
      EXPECT_EQ(only_line(r.tty), c.line) << launcher;
      // A server that answers is not waited for as one in its reset.
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
      if (c.display && c.display != dead) {
        EXPECT_LT(took.count(), 2.5) << launcher;
      }
    }
  }
}

// PLAY with nothing changed, as an ordinary user whose settings file
// cannot be written (the quickest hand-over from the launcher to the game),
// many times while the machine is busy and the X server gets its time last
// (a server left without clients resets itself, slowly then): each run
// starts the game.
TEST_F(WindowE2E, PlayStartsTheGameEveryTimeOnABusyMachine) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("1280x1024x24", &error, 19)) << error;
  const bool root = geteuid() == 0;
  // The folder is the user's; the settings file stays root's.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  ASSERT_EQ(chmod(path("c.ini").c_str(), 0444), 0);
  // Busy loops beside each run, one per core, ended with the test.
  std::vector<pid_t> busy;
  for (unsigned i = 0, n = std::thread::hardware_concurrency(); i < n; ++i) {
    const pid_t p = fork();
    if (p == 0) {
      alarm(600);
      volatile unsigned long k = 0;
      for (;;) {
        k = k + 1;
      }
    }
    busy.push_back(p);
  }
  Env e = env(x);
  e.push_back({"SDL_AUDIO_DRIVER", "dummy"});
  e.push_back({"QUILLON_RUN_FRAMES", "20"});
  e.push_back({"KVT_SCRIPT", "wait:5;play"});
  int failed = 0;
  std::string first_failure;
  constexpr int kRuns = 40;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::string> args = {HOST_TEST_EXE, "--config", path("c.ini"), "--launcher", TINY_LOROM_PATH};
    if (root) args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
    Child play(root ? "/usr/bin/setpriv" : HOST_TEST_EXE,
               root ? args : std::vector<std::string>(args.begin() + 1, args.end()), dir_, e);
    const int status = play.wait(120);
    const std::string out = play.output();
    if (status != 0 || out.find("RUN_FRAMES reached") == std::string::npos) {
      if (!failed++) first_failure = "status " + std::to_string(status) + "\n" + out;
    }
  }
  for (pid_t p : busy) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
  EXPECT_EQ(failed, 0) << failed << " of " << kRuns << " runs did not start the game; the first:\n" << first_failure;
}

}  // namespace
