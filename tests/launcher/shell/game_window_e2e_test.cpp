// host-test's game window on Xvfb servers of the test's own, with and
// without a window manager: Ctrl+Up grows the window to the largest scale
// that fits (exactly, where nothing frames it), Alt+Return covers the
// screen and, pressed again, gives the window back its place and size; the
// window opens on the X screen DISPLAY names; and
// a start with no X server and no runtime folder says its one line on
// stderr, with no complaint of the Wayland library before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/gpu/held_display.h"
#include "tests/gpu/x_windows.h"
#include "tests/gpu/xvfb_server.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/shell/window_child.h"

namespace {

const char kConfig[] = "[Sound]\nEnableAudio = 0\n";

class GameWindowE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("c.ini"), kConfig);
  }
  Env env(const XvfbServer& x) {
    return {{"SDL_VIDEODRIVER", nullptr},  {"SDL_VIDEO_DRIVER", "x11"},   {"DISPLAY", x.display().c_str()},
            {"HOME", dir_.c_str()},        {"QUILLON_NO_LAUNCHER", "1"}, {"QUILLON_RUN_FRAMES", "100000"},
            {"KVT_SCRIPT", nullptr},       {"ASAN_OPTIONS", "detect_leaks=0"}};
  }
  // A server of the test's own, with a window manager when asked.
  static void start_server(XvfbServer* x, bool manager, std::unique_ptr<WindowManager>* wm) {
    std::string error;
    ASSERT_TRUE(x->start("1280x1024x24", &error)) << error;
    if (!manager) return;
    *wm = std::make_unique<WindowManager>(x->display());
    ASSERT_TRUE((*wm)->ready(x->display())) << "openbox did not start (is the openbox package installed?)";
  }
  static void expect_covers_the_screen(const XWindowSeen& w) {
    EXPECT_EQ(w.outer_x, 0);
    EXPECT_EQ(w.outer_y, 0);
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 1024);
  }
  // Ctrl+Up presses a moment apart, each seen by the game, until it says
  // the line or the presses run out.
  static void press_ctrl_up_until(Child* game, const XvfbServer& x, const XWindowSeen& w, const char* said,
                                  int presses) {
    for (int press = 0; press < presses && game->output().find(said) == std::string::npos && game->running(); ++press) {
      ASSERT_TRUE(x_press_ctrl_key(x.display(), w.id, "Up"));
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
  }
  // The game window as the server holds it once it holds still.
  static XWindowSeen now(Child* game, const XvfbServer& x, const XWindowSeen& w) {
    XWindowSeen seen;
    EXPECT_TRUE(wait_for_window(game, x.display(), "host-test", &seen, 20));
    EXPECT_EQ(seen.id, w.id);
    return seen;
  }
};

// DISPLAY naming the second X screen (here smaller and of another depth)
// puts the window there, sized against that screen, and the game plays.
TEST_F(GameWindowE2E, TheWindowOpensOnTheScreenDisplayNames) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("1280x1024x24", &error, 0, "800x600x16")) << error;
  const std::string second = x.display() + ".1";
  Env e = env(x);
  for (auto& v : e)
    if (std::string(v.first) == "DISPLAY") v.second = second.c_str();
  Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, e);
  XWindowSeen w;
  ASSERT_TRUE(wait_for_window(&game, second, "host-test", &w)) << game.output();
  EXPECT_LE(w.width, 800);
  EXPECT_LE(w.height, 600);
  bool on_first = false;
  for (const XWindowSeen& seen : x_named_windows(x.display() + ".0")) on_first |= seen.net_wm_name == "host-test";
  EXPECT_FALSE(on_first) << "a window on the first screen";
  ASSERT_TRUE(x_close_window(second, w.id));
  EXPECT_EQ(game.wait(), 0) << game.output();
}

TEST_F(GameWindowE2E, WithoutAWindowManagerCtrlUpReachesTheScaleThatFitsExactly) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("1280x1024x24", &error)) << error;
  ASSERT_FALSE(x_window_manager_running(x.display()));
  Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, env(x));
  XWindowSeen w;
  ASSERT_TRUE(wait_for_window(&game, x.display(), "host-test", &w)) << game.output();
  const char said[] = "scale 5 (1600x1200) does not fit the display's usable area 1280x1024; scale 4 is the largest";
  ASSERT_NO_FATAL_FAILURE(press_ctrl_up_until(&game, x, w, said, 8));
  EXPECT_NE(game.output().find(said), std::string::npos) << game.output();
  const XWindowSeen grown = now(&game, x, w);
  EXPECT_EQ(grown.width, 1280);
  EXPECT_EQ(grown.height, 960);
  EXPECT_GE(grown.outer_y, 0);
  EXPECT_LE(grown.outer_y + grown.outer_height, 1024);
  ASSERT_TRUE(x_close_window(x.display(), w.id));
  EXPECT_EQ(game.wait(), 0) << game.output();
}

// A window that opens at the largest scale the screen holds stays where it
// opened when Ctrl+Up is refused, wherever the pointer is.
TEST_F(GameWindowE2E, ARefusedCtrlUpLeavesTheWindowWhereItIs) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start("1024x768x24", &error)) << error;
  Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, env(x));
  XWindowSeen w;
  ASSERT_TRUE(wait_for_window(&game, x.display(), "host-test", &w)) << game.output();
  const XWindowSeen opened = now(&game, x, w);
  ASSERT_EQ(opened.width, 960);
  ASSERT_TRUE(x_move_pointer(x.display(), 0, 0));
  const char said[] = "scale 4 (1280x960) does not fit the display's usable area 1024x768; scale 3 is the largest";
  ASSERT_NO_FATAL_FAILURE(press_ctrl_up_until(&game, x, w, said, 5));
  ASSERT_NE(game.output().find(said), std::string::npos) << game.output();
  const XWindowSeen after = now(&game, x, w);
  EXPECT_EQ(after.width, opened.width);
  EXPECT_EQ(after.outer_x, opened.outer_x);
  EXPECT_EQ(after.outer_y, opened.outer_y);
  ASSERT_TRUE(x_close_window(x.display(), w.id));
  EXPECT_EQ(game.wait(), 0) << game.output();
}

TEST_F(GameWindowE2E, AltReturnCoversTheScreenAndBackGivesThePlaceAndSizeBack) {
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "with a window manager" : "without one");
    XvfbServer x;
    std::unique_ptr<WindowManager> wm;
    ASSERT_NO_FATAL_FAILURE(start_server(&x, manager, &wm));
    Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, env(x));
    XWindowSeen w;
    ASSERT_TRUE(wait_for_window(&game, x.display(), "host-test", &w)) << game.output();
    const XWindowSeen before = now(&game, x, w);
    ASSERT_LT(before.width, 1280);

    ASSERT_TRUE(x_press_key_with(x.display(), w.id, "Alt_L", "Return"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    expect_covers_the_screen(now(&game, x, w));

    ASSERT_TRUE(x_press_key_with(x.display(), w.id, "Alt_L", "Return"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const XWindowSeen back = now(&game, x, w);
    EXPECT_EQ(back.width, before.width);
    EXPECT_EQ(back.height, before.height);
    EXPECT_EQ(back.outer_x, before.outer_x);
    EXPECT_EQ(back.outer_y, before.outer_y);
    ASSERT_TRUE(x_close_window(x.display(), w.id));
    EXPECT_EQ(game.wait(), 0) << game.output();
  }
}

// Fullscreen set at the start covers the screen as Alt+Return does, with or
// without a window manager; the first Alt+Return then gives a window back.
TEST_F(GameWindowE2E, FullscreenAtTheStartCoversTheScreenAndAltReturnLeavesIt) {
  for (const char* setting : {"1", "2"}) {
    for (const bool manager : {false, true}) {
      SCOPED_TRACE(std::string("Fullscreen = ") + setting + (manager ? ", a window manager" : ", none"));
      write(path("c.ini"), std::string(kConfig) + "[Graphics]\nFullscreen = " + setting + "\n");
      XvfbServer x;
      std::unique_ptr<WindowManager> wm;
      ASSERT_NO_FATAL_FAILURE(start_server(&x, manager, &wm));
      Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, env(x));
      XWindowSeen w;
      ASSERT_TRUE(wait_for_window(&game, x.display(), "host-test", &w)) << game.output();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      expect_covers_the_screen(now(&game, x, w));

      ASSERT_TRUE(x_press_key_with(x.display(), w.id, "Alt_L", "Return"));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const XWindowSeen back = now(&game, x, w);
      EXPECT_LT(back.width, 1280);
      EXPECT_LT(back.height, 1024);
      ASSERT_TRUE(x_close_window(x.display(), w.id));
      EXPECT_EQ(game.wait(), 0) << game.output();
    }
  }
  write(path("c.ini"), kConfig);
}

// The pictures the game has shown so far, as its present log counts them.
size_t presents_logged(const std::string& log) {
  const std::string text = HostTempDir::read(log);
  const size_t lines = (size_t)std::count(text.begin(), text.end(), '\n');
  return lines ? lines - 1 : 0;  // less the header
}

// Started paused, the game draws its still picture when the window appears
// and then only when something changes (here the window grows with
// Ctrl+Up), not 60 times a second.
TEST_F(GameWindowE2E, APausedGameDrawsOnlyWhenItsWindowChanges) {
  write(path("c.ini"), std::string(kConfig) + "[Graphics]\nOutputMethod = SDL\nWindowScale = 2\n");
  XvfbServer x;
  std::unique_ptr<WindowManager> wm;
  ASSERT_NO_FATAL_FAILURE(start_server(&x, false, &wm));
  const std::string log = path("presents.csv");
  Env e = env(x);
  e.push_back({"QUILLON_PRESENT_LOG", log.c_str()});
  Child game(HOST_TEST_EXE, {"--paused", "--config", path("c.ini"), TINY_LOROM_PATH}, dir_, e);
  XWindowSeen w;
  ASSERT_TRUE(wait_for_window(&game, x.display(), "host-test", &w)) << game.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const size_t shown = presents_logged(log);
  EXPECT_GE(shown, 1u) << game.output();
  EXPECT_LE(shown, 6u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const size_t still = presents_logged(log);
  EXPECT_LE(still - shown, 1u) << "drawn while nothing changed";
  ASSERT_TRUE(x_press_ctrl_key(x.display(), w.id, "Up"));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_GT(presents_logged(log), still) << "not drawn after the window grew";
  ASSERT_TRUE(x_close_window(x.display(), w.id));
  EXPECT_EQ(game.wait(), 0) << game.output();
  write(path("c.ini"), kConfig);
}

// A playing game minimised through the window manager draws nothing until
// it is shown again.
TEST_F(GameWindowE2E, AMinimisedPlayingGameDrawsNothing) {
  write(path("c.ini"), std::string(kConfig) + "[Graphics]\nOutputMethod = SDL\n");
  XvfbServer x;
  std::unique_ptr<WindowManager> wm;
  ASSERT_NO_FATAL_FAILURE(start_server(&x, true, &wm));
  const std::string log = path("presents.csv");
  Env e = env(x);
  e.push_back({"QUILLON_PRESENT_LOG", log.c_str()});
  Child game(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_, e);
  XWindowSeen w;
  ASSERT_TRUE(wait_for_window(&game, x.display(), "host-test", &w)) << game.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_GT(presents_logged(log), 10u) << "not drawn while playing";
  ASSERT_TRUE(x_iconify_window(x.display(), w.id));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const size_t hidden = presents_logged(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_LE(presents_logged(log) - hidden, 2u) << "drawn while minimised";
  ASSERT_TRUE(x_close_window(x.display(), w.id));
  EXPECT_EQ(game.wait(), 0) << game.output();
  write(path("c.ini"), kConfig);
}

TEST_F(GameWindowE2E, NoXServerAndNoRuntimeFolderSayOneLineOnStderr) {
  // A display number no X server answers at, held so while the child runs.
  HeldDisplay held;
  std::string error;
  ASSERT_TRUE(held.hold(&error)) << error;
  const std::string dead = held.display();
  const ChildResult r = run_child(HOST_TEST_EXE, {"--config", path("c.ini"), TINY_LOROM_PATH}, dir_,
                                  {{"SDL_VIDEODRIVER", nullptr},
                                   {"SDL_VIDEO_DRIVER", nullptr},
                                   {"WAYLAND_DISPLAY", nullptr},
                                   {"XDG_RUNTIME_DIR", nullptr},
                                   {"DISPLAY", dead.c_str()},
                                   {"HOME", dir_.c_str()},
                                   {"QUILLON_NO_LAUNCHER", nullptr},
                                   {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string line = "cannot open a window: no X server answers at " + dead + "\n";
  EXPECT_EQ(r.out.find("cannot open a window"), std::string::npos) << "stdout: " << r.out;
  EXPECT_NE(r.err.find("\n" + line), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
}

}  // namespace
