// What a user sees of the game image pickers, through host-test's launcher
// on a private Xvfb screen: Browse For ROM opens the built-in browser over
// the home folder, the chosen image (plain, headered, or typed as the list
// shows it) is verified on the panel, and a desktop chooser on PATH answers
// without the browser. Buttons are found in the shots by the theme's
// control colour and their size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cstdio>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "launcher/record/theme_palette.h"
#include "runtime/checksum/checksum.h"
#include "tests/deep_folder.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/gpu/x_cover.h"
#include "tests/gpu/x_user.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/shell/window_child.h"

namespace {

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
  int cx() const { return (x0 + x1) / 2; }
  int cy() const { return (y0 + y1) / 2; }
};

uint8_t byte_of(float c) { return (uint8_t)(c * 255.0f + 0.5f); }
bool near(const uint8_t* px, const ThemeRgba& c) {
  return std::abs(px[0] - byte_of(c.r)) <= 1 && std::abs(px[1] - byte_of(c.g)) <= 1 &&
         std::abs(px[2] - byte_of(c.b)) <= 1;
}

struct Shot {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool load(const std::string& path) {
    uint8_t* p = decode_image_rgba(path.c_str(), &w, &h);
    if (!p) return false;
    px.assign(p, p + (size_t)w * h * 4);
    free_image_rgba(p);
    return true;
  }
  size_t count(const ThemeRgba& c) const {
    size_t n = 0;
    for (int i = 0; i < w * h; ++i) n += near(&px[(size_t)i * 4], c);
    return n;
  }
  // The connected areas of one colour (text inside a button leaves holes,
  // not a second area), as bounding boxes.
  std::vector<Box> areas(const ThemeRgba& c) const {
    std::vector<uint8_t> seen((size_t)w * h, 0);
    std::vector<Box> out;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
      if (seen[start] || !near(&px[(size_t)start * 4], c)) continue;
      Box b;
      stack.assign(1, start);
      seen[start] = 1;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % w, y = i / w;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1};
        for (int n : next)
          if (n >= 0 && !seen[n] && near(&px[(size_t)n * 4], c)) {
            seen[n] = 1;
            stack.push_back(n);
          }
      }
      out.push_back(b);
    }
    return out;
  }
  // A button of about this size in the control colour; w() is 0 without one.
  Box button(const ThemeRgba& control, int min_w, int max_w, int min_h, int max_h) const {
    for (const Box& b : areas(control))
      if (b.w() >= min_w && b.w() <= max_w && b.h() >= min_h && b.h() <= max_h) return b;
    return Box{0, 0, -1, -1};
  }
};

class PickerE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    roms_ = path("roms");
    mkdir(roms_.c_str(), 0755);
    mkdir((roms_ + "/sub").c_str(), 0755);
    mkdir(path("bin").c_str(), 0755);
    // A 1 MiB image, its copier-headered copy, a file the filter hides, and
    // a different game.sfc in the working folder that a relative name must
    // not reach.
    std::string image(1 << 20, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = (char)(i * 131 + (i >> 9));
    write(roms_ + "/game.sfc", image);
    write(roms_ + "/game.smc", std::string(512, '\0') + image);
    write(roms_ + "/readme.txt", "hello");
    write(path("game.sfc"), image.substr(1));
    uint8_t digest[32];
    sha256_digest(image.data(), image.size(), digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    sha256_ = hex;
    write(path("t.ini"), "[Sound]\nEnableAudio = 0\n");
  }
  // One launcher run under the script; stderr is kept.
  std::string launcher(const std::string& script, bool forced_builtin) {
    Env env = launcher_env(script);
    env.back().second = forced_builtin ? "1" : nullptr;  // QUORVEX_BUILTIN_FILE_PICKER
    const ChildResult r = run_child(PICKER_E2E_HOST, {"--config", "t.ini", "--launcher"}, dir_, env);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.err;
  }
  Env launcher_env(const std::string& script) {
    bin_ = path("bin");
    return {{"SDL_VIDEODRIVER", nullptr},        {"QUILLON_NO_LAUNCHER", nullptr},
            {"SDL_VIDEO_DRIVER", "x11"},         {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
            {"PATH", bin_.c_str()},              {"ASAN_OPTIONS", "detect_leaks=0"},
            {"HOME", roms_.c_str()},             {"PICKER_E2E_SHA256", sha256_.c_str()},
            {"KVT_SCRIPT", script.c_str()},      {"KVT_SMOKE_FRAMES", "0"},
            {"RECOMP_DISC_HINT", nullptr},       {"RECOMP_APPIMAGE_PATH", nullptr},
            {"XDG_SESSION_DESKTOP", nullptr},    {"XDG_CURRENT_DESKTOP", nullptr},
            {"QUORVEX_BUILTIN_FILE_PICKER", nullptr}};
  }
  // A zenity on the launcher's PATH; the body follows "#!/bin/sh".
  void desktop_chooser(const std::string& body) {
    write(path("bin/zenity"), "#!/bin/sh\n" + body);
    chmod(path("bin/zenity").c_str(), 0755);
  }
  std::string click(const Box& b) { return "click:" + std::to_string(b.cx()) + "," + std::to_string(b.cy()); }
  // The Browse For ROM button of a run without an image.
  Box browse_button() {
    launcher("wait:3;shot:" + path("start.png") + ";quit", true);
    Shot s;
    EXPECT_TRUE(s.load(path("start.png")));
    EXPECT_GT(s.count(theme_.warn), 0u) << "the cross of no image";
    EXPECT_EQ(s.count(theme_.good), 0u);
    return s.button(theme_.control, 600, 1100, 30, 38);
  }
  void expect_verified(const std::string& err, const std::string& shot) {
    EXPECT_NE(err.find("[picker-e2e] status=ROM verified verified=1\n"), std::string::npos) << err;
    Shot s;
    ASSERT_TRUE(s.load(shot));
    EXPECT_GT(s.count(theme_.good), 20u) << "the tick and the text in good";
    EXPECT_EQ(s.button(theme_.control, 170, 190, 30, 38).w(), 0) << "no browser modal: " << shot;
  }
  const LauncherTheme theme_ = default_palette();
  std::string roms_, bin_, sha256_;
};

TEST_F(PickerE2E, TheBuiltinBrowserPicksTheImageAndThePanelVerifiesIt) {
  const Box browse = browse_button();
  ASSERT_GT(browse.w(), 0) << "Browse For ROM in the control colour";
  std::string err = launcher("wait:3;" + click(browse) + ";wait:3;shot:" + path("open.png") + ";quit", true);
  EXPECT_NE(err.find("[picker-e2e] browser lists: [Folder] sub | game.sfc | game.smc\n"), std::string::npos) << err;
  Shot open;
  ASSERT_TRUE(open.load(path("open.png")));
  const Box use = open.button(theme_.control, 170, 190, 30, 38);
  ASSERT_GT(use.w(), 0) << "Use selected file, 180 x 34";

  struct Row {
    std::string typed;
    const char* shot;
  };
  const Row rows[] = {{roms_ + "/game.sfc", "plain.png"},
                      {roms_ + "/game.smc", "headered.png"},
                      {"game.sfc", "relative.png"}};  // as the list shows it
  for (const Row& r : rows) {
    err = launcher("wait:3;" + click(browse) + ";wait:3;text:" + r.typed + ";wait:2;" + click(use) +
                       ";wait:3;shot:" + path(r.shot) + ";quit",
                   true);
    expect_verified(err, path(r.shot));
  }
}

TEST_F(PickerE2E, ADesktopChooserOnPathAnswersWithoutTheBrowser) {
  const Box browse = browse_button();
  ASSERT_GT(browse.w(), 0);
  // A copy of the image in a folder deep enough that its path is 2,000
  // bytes long: used whole, as on the command line.
  const std::string deep = make_deep_folder(roms_, 2000 - 9);
  ASSERT_FALSE(deep.empty());
  const std::string deep_image = deep + "/game.sfc";
  ASSERT_EQ(deep_image.size(), 2000u);
  std::filesystem::copy_file(roms_ + "/game.sfc", deep_image);
  for (const std::string& chosen : {roms_ + "/game.sfc", deep_image}) {
    SCOPED_TRACE(chosen.size());
    desktop_chooser("printf '%s\\n' '" + chosen + "'\nexit 0\n");
    const std::string err =
        launcher("wait:3;" + click(browse) + ";wait:3;shot:" + path("desktop.png") + ";quit", false);
    EXPECT_EQ(err.find("[picker-e2e] browser lists:"), std::string::npos) << err;
    EXPECT_EQ(err.find("longer than"), std::string::npos) << err;
    expect_verified(err, path("desktop.png"));
  }
}

pid_t read_pid(const std::string& file, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    pid_t pid = 0;
    std::ifstream in(file);
    if (in >> pid && pid > 0) return pid;
    if (Clock::now() >= end) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool gone_within(pid_t pid, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Gone, or a zombie its new parent has not reaped yet.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    if (close != std::string::npos && line.compare(close + 2, 1, "Z") == 0) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// While the desktop chooser waits, a stop signal or the window's close ends
// the launcher within a second and the chooser with it; a launcher killed
// outright leaves no chooser behind either.
TEST_F(PickerE2E, AWaitingDesktopChooserEndsWithTheLauncher) {
  const Box browse = browse_button();
  ASSERT_GT(browse.w(), 0);
  desktop_chooser("echo $$ > '" + path("zenity.pid") + "'\nexec /bin/sleep 60\n");
  const char* display = getenv("DISPLAY");
  ASSERT_TRUE(display && display[0]);
  struct Row {
    const char* how;
    int signal_number;  // 0: the window's close
    int status;
  } const rows[] = {{"SIGTERM", SIGTERM, 0}, {"SIGQUIT", SIGQUIT, 0}, {"close", 0, 0}, {"SIGKILL", SIGKILL, 128 + 9}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.how);
    std::remove(path("zenity.pid").c_str());
    Child launcher(PICKER_E2E_HOST, {"--config", "t.ini", "--launcher"}, dir_, launcher_env("wait:3;" + click(browse) + ";wait:3000"));
    const pid_t helper = read_pid(path("zenity.pid"), 30);
    ASSERT_GT(helper, 0) << launcher.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the launcher well inside its wait
    ASSERT_TRUE(launcher.running()) << launcher.output();
    unsigned long id = 0;
    for (const XWindowSeen& w : x_named_windows(display))
      if (w.net_wm_name.find("Launcher") != std::string::npos) id = w.id;
    ASSERT_NE(id, 0u);
    if (r.signal_number == SIGTERM) {
      // Covered and uncovered meanwhile, the window shows the launcher again.
      const std::vector<uint32_t> before = x_window_pixels(display, id);
      ASSERT_FALSE(before.empty());
      ASSERT_TRUE(x_cover_for_a_moment(display, id));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const std::vector<uint32_t> after = x_window_pixels(display, id);
      ASSERT_EQ(after.size(), before.size());
      size_t same = 0;
      for (size_t i = 0; i < after.size(); ++i) same += after[i] == before[i];
      EXPECT_GT(same, after.size() * 19 / 20) << "of " << after.size() << " pixels, the same again: " << same;
    }
    const auto asked = Clock::now();
    if (r.signal_number)
      kill(launcher.pid(), r.signal_number);
    else
      ASSERT_TRUE(x_close_window(display, id));
    EXPECT_EQ(launcher.wait(10), r.status) << launcher.output();
    if (r.signal_number != SIGKILL) {
      EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
      EXPECT_NE(launcher.output().find("[launcher] file picker: zenity closed, as the launcher is ending\n"),
                std::string::npos)
          << launcher.output();
    }
    EXPECT_TRUE(gone_within(helper, 1000));
    if (!gone_within(helper, 0)) kill(helper, SIGKILL);
  }
}

// The box that refuses a chosen file of the wrong type is closed by a stop
// signal too, and the launcher ends within a second; while the box is up
// the launcher's window keeps its picture, and its close ends the box and
// the launcher.
TEST_F(PickerE2E, AStopSignalOrTheWindowsCloseEndsTheWrongTypeBoxAndTheLauncher) {
  const Box browse = browse_button();
  ASSERT_GT(browse.w(), 0);
  desktop_chooser("printf '%s\\n' '" + roms_ + "/readme.txt'\nexit 0\n");
  const char* display = getenv("DISPLAY");
  ASSERT_TRUE(display && display[0]);
  for (const int signal_number : {SIGTERM, 0}) {
    SCOPED_TRACE(signal_number ? "SIGTERM" : "the window's close");
    Child launcher(PICKER_E2E_HOST, {"--config", "t.ini", "--launcher"}, dir_,
                   launcher_env("wait:3;" + click(browse) + ";wait:3000"));
    bool box = false;
    unsigned long id = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(30); !box && Clock::now() < end && launcher.running();) {
      for (const XWindowSeen& w : x_named_windows(display)) {
        box = box || (!w.net_wm_name.empty() && w.net_wm_name.find("Launcher") == std::string::npos);
        if (w.net_wm_name.find("Launcher") != std::string::npos) id = w.id;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(box) << "no box window\n" << launcher.output();
    ASSERT_NE(id, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!signal_number) {
      // Covered and uncovered meanwhile, the window shows the launcher again.
      const std::vector<uint32_t> before = x_window_pixels(display, id);
      ASSERT_FALSE(before.empty());
      ASSERT_TRUE(x_cover_for_a_moment(display, id));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const std::vector<uint32_t> after = x_window_pixels(display, id);
      ASSERT_EQ(after.size(), before.size());
      size_t same = 0;
      for (size_t i = 0; i < after.size(); ++i) same += after[i] == before[i];
      EXPECT_GT(same, after.size() * 19 / 20) << "of " << after.size() << " pixels, the same again: " << same;
    }
    const auto asked = Clock::now();
    if (signal_number)
      kill(launcher.pid(), signal_number);
    else
      ASSERT_TRUE(x_close_window(display, id));
    EXPECT_EQ(launcher.wait(10), 0) << launcher.output();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
  }
}

// A click on Browse For ROM and keys that press it (an arrow and Space on
// the button the click focused) made while the desktop chooser or the
// wrong-type box is open are meant for neither: once it closes, the
// chooser is not asked again.
TEST_F(PickerE2E, AClickOrAKeyWhileAChooserOrTheBoxIsOpenIsCarriedOutNowhere) {
  const Box browse = browse_button();
  ASSERT_GT(browse.w(), 0);
  const char* display = getenv("DISPLAY");
  ASSERT_TRUE(display && display[0]);
  struct Row {
    const char* what;
    bool box;   // the wrong-type box, else the chooser, is open meanwhile
    bool key;   // the keys, else a click on Browse For ROM
  } const rows[] = {{"a click, chooser", false, false}, {"a key, chooser", false, true},
                    {"a click, box", true, false},      {"a key, box", true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string runs = path("runs"), go = path("go");
    std::remove(runs.c_str());
    std::remove(go.c_str());
    // Each run is counted; the chooser either waits for the test's word and
    // is cancelled, or answers a file of the wrong type at once.
    const std::string answer = r.box ? "printf '%s\\n' '" + roms_ + "/readme.txt'\nexit 0\n"
                                     : "while [ ! -e '" + go + "' ]; do sleep 0.05; done\nexit 1\n";
    desktop_chooser("echo run >> '" + runs + "'\n" + answer);
    Child launcher(PICKER_E2E_HOST, {"--config", "t.ini", "--launcher"}, dir_,
                   launcher_env("wait:3;" + click(browse) + ";wait:120;quit"));
    // The dialog open: the chooser ran, and the box's window is up.
    unsigned long id = 0, box = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end && launcher.running();) {
      std::ifstream in(runs);
      std::string line;
      const bool ran = (bool)std::getline(in, line);
      for (const XWindowSeen& w : x_named_windows(display)) {
        if (w.net_wm_name.find("Launcher") != std::string::npos) id = w.id;
        else if (!w.net_wm_name.empty()) box = w.id;
      }
      if (ran && id && (!r.box || box)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(id, 0u) << launcher.output();
    ASSERT_TRUE(!r.box || box) << "no box window\n" << launcher.output();
    XWindowSeen seen;
    for (const XWindowSeen& w : x_named_windows(display))
      if (w.id == id) seen = w;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (r.key) {
      // An arrow shows the nav's cursor on the button the click focused;
      // Space presses it.
      for (const char* k : {"Left", "space"}) {
        ASSERT_TRUE(x_press_key(display, id, k));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    } else {
      ASSERT_TRUE(x_click_at(display, seen.outer_x + browse.cx(), seen.outer_y + browse.cy()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // served by the wait meanwhile
    if (r.box)
      ASSERT_TRUE(x_close_window(display, box));
    else
      write(go, "");
    EXPECT_EQ(launcher.wait(30), 0) << launcher.output();
    std::ifstream in(runs);
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    EXPECT_EQ(count, 1) << "the chooser asked again\n" << launcher.output();
  }
}

// Resized while the desktop chooser is open, grown or shrunk, the window
// shows the kept picture scaled to its new size: Browse For ROM is where
// the scaled picture puts it, and the top rows are not left black.
TEST_F(PickerE2E, TheKeptPictureFollowsAResizeWhileAChooserIsOpen) {
  const Box browse = browse_button();
  ASSERT_GT(browse.w(), 0);
  const char* display = getenv("DISPLAY");
  ASSERT_TRUE(display && display[0]);
  // Grown as far as the screen lets the whole window be read back, then
  // shrunk.
  for (const bool grow : {true, false}) {
    SCOPED_TRACE(grow ? "grown" : "shrunk");
    const std::string asked = path("asked"), go = path("go");
    std::remove(asked.c_str());
    std::remove(go.c_str());
    desktop_chooser("touch '" + asked + "'\nwhile [ ! -e '" + go + "' ]; do sleep 0.05; done\nexit 1\n");
    Child launcher(PICKER_E2E_HOST, {"--config", "t.ini", "--launcher"}, dir_,
                   launcher_env("wait:3;" + click(browse) + ";wait:3;quit"));
    XWindowSeen seen;
    for (const auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end && launcher.running();) {
      for (const XWindowSeen& w : x_named_windows(display))
        if (w.net_wm_name.find("Launcher") != std::string::npos) seen = w;
      if (seen.id && std::ifstream(asked)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(seen.id, 0u) << launcher.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<uint32_t> before = x_window_pixels(display, seen.id);
    ASSERT_EQ(before.size(), (size_t)seen.width * seen.height);
    int area[4] = {0, 0, 0, 0};
    ASSERT_TRUE(x_work_area(display, area));
    const double room = std::min((double)(area[2] - seen.outer_x) / seen.width,
                                 (double)(area[3] - seen.outer_y) / seen.height);
    const double factor = grow ? std::min(1.25, room) : 0.8;
    ASSERT_GT(factor, grow ? 1.05 : 0.0) << "room to grow";
    const int w = (int)(seen.width * factor), h = (int)(seen.height * factor);
    ASSERT_TRUE(x_resize_window(display, seen.id, w, h));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // a few redraws of the wait
    const std::vector<uint32_t> after = x_window_pixels(display, seen.id);
    ASSERT_EQ(after.size(), (size_t)w * h) << "the window's new size";
    // The top rows hold the picture (pinned to the bottom-left corner, a
    // grown window showed black there).
    size_t lit_top = 0;
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < w; x += 7) lit_top += (after[(size_t)y * w + x] & 0xffffff) != 0;
    EXPECT_GT(lit_top, 0u);
    // Browse For ROM (in its pressed colour now) where the scaled picture
    // puts it: each point of its middle as it was before the resize.
    size_t inside = 0, on_button = 0;
    for (int y = browse.cy() - browse.h() / 4; y <= browse.cy() + browse.h() / 4; ++y)
      for (int x = browse.x0 + browse.w() / 4; x <= browse.x1 - browse.w() / 4; x += 3) {
        ++inside;
        const uint32_t a = after[(size_t)(int)(y * factor) * w + (int)(x * factor)];
        const uint32_t b = before[(size_t)y * seen.width + x];
        bool near_enough = true;
        for (int shift : {0, 8, 16})
          near_enough = near_enough && std::abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff)) <= 24;
        on_button += near_enough;
      }
    EXPECT_GT(on_button, inside / 2) << "of " << inside << " points on the scaled button, as before: " << on_button;
    write(go, "");
    EXPECT_EQ(launcher.wait(30), 0) << launcher.output();
  }
}

}  // namespace
