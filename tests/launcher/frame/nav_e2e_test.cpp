// The launcher without a mouse, through host-test's launcher on a private
// Xvfb screen: key events alone (the arrows, then Enter, Space or keypad
// Enter) take the player from the dashboard to a running game, and so do
// an SDL virtual gamepad's D-pad and south button once pad navigation is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gpu/image/image_decode.h"
#include "launcher/record/theme_palette.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/host_copy.h"

namespace {

// SDL gamepad buttons as the virtual pad numbers them.
constexpr int kSouth = 0, kUp = 11, kDown = 12, kLeft = 13, kRight = 14;

// Each press has its frames: the GUI takes a key's down and up on frames
// of their own.
std::string repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ";key:" + key + ";wait:2";
  return s;
}

class NavE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    host_ = host_copy_in(NAV_E2E_HOST, path("game"));
    write(path("t.ini"), "[Sound]\nEnableAudio = 0\n");
  }
  ChildResult run(const std::string& script, const char* pad_presses = nullptr) {
    return run_child(host_, {"--config", "t.ini", "--launcher", TINY_LOROM_PATH}, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"QUILLON_NO_LAUNCHER", nullptr},
                      {"SDL_VIDEO_DRIVER", "x11"},
                      {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"KVT_SCRIPT", script.c_str()},
                      {"KVT_SMOKE_FRAMES", "0"},
                      {"QUILLON_RUN_FRAMES", "30"},
                      {"QUILLON_WINDOW_HIDDEN", "1"},
                      // The hidden window never has the focus; the pad's
                      // events count all the same.
                      {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"},
                      {"NAV_PAD_PRESSES", pad_presses}});
  }
  // Pixels of the focus ring's colour around PLAY (the footer's right end
  // of the 1100 x 880 window).
  size_t ring_at_play(const std::string& shot) const {
    int w = 0, h = 0;
    uint8_t* px = decode_image_rgba(shot.c_str(), &w, &h);
    if (!px) {
      ADD_FAILURE() << "no shot " << shot;
      return 0;
    }
    const ThemeRgba& c = theme_.focus_ring;
    const int rgb[3] = {(int)(c.r * 255.0f + 0.5f), (int)(c.g * 255.0f + 0.5f), (int)(c.b * 255.0f + 0.5f)};
    size_t n = 0;
    for (int y = std::max(0, h - 110); y < h; ++y)
      for (int x = std::max(0, w - 280); x < w; ++x) {
        const uint8_t* p = px + ((size_t)y * w + x) * 4;
        if (std::abs(p[0] - rgb[0]) <= 2 && std::abs(p[1] - rgb[1]) <= 2 && std::abs(p[2] - rgb[2]) <= 2) ++n;
      }
    free_image_rgba(px);
    return n;
  }
  static bool played(const ChildResult& r) {
    const std::string all = r.out + r.err;
    return all.find("launcher: action=0 rom=" + std::string(TINY_LOROM_PATH)) != std::string::npos &&
           all.find("RUN_FRAMES reached") != std::string::npos;
  }
  const LauncherTheme theme_ = default_palette();
  std::string host_;
};

// Up from PLAY (the first focus) into the body, then down through it to
// the footer and right to PLAY. The last key presses it, or nothing does.
// The shots show the focus ring away from PLAY, then on it.
TEST_F(NavE2E, KeysAloneReachPlayAndStartTheGame) {
  const std::string away = path("away.png"), back = path("back.png");
  const std::string to_play = "wait:5" + repeat("Up", 4) + ";shot:" + away + repeat("Down", 12) + repeat("Right", 4) +
                              ";shot:" + back;
  for (const char* key : {"Return", "Space", "Keypad Enter", ""}) {
    SCOPED_TRACE(key);
    const bool press = key[0] != 0;
    const ChildResult r = run(to_play + (press ? ";key:" + std::string(key) : "") + ";wait:30;quit");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(played(r), press) << r.out << r.err;
    EXPECT_EQ(ring_at_play(away), 0u) << "the focus left PLAY";
    EXPECT_GT(ring_at_play(back), 20u) << "and came back to it";
    if (!press) {
      EXPECT_NE((r.out + r.err).find("exit: player quit from the launcher"), std::string::npos) << r.out << r.err;
    }
  }
}

TEST_F(NavE2E, APadAloneReachesPlayAndItsSouthButtonStartsTheGame) {
  const std::string moves = std::to_string(kUp) + "*10," + std::to_string(kLeft) + "*6," + std::to_string(kDown) +
                            "*12," + std::to_string(kRight) + "*4";
  for (const bool south : {true, false}) {
    SCOPED_TRACE(south ? "south button" : "moves only");
    const std::string presses = moves + (south ? "," + std::to_string(kSouth) : "");
    const ChildResult r = run("wait:600;quit", presses.c_str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("nav host: virtual pad open"), std::string::npos) << r.err;
    EXPECT_EQ(played(r), south) << r.out << r.err;
  }
}

}  // namespace
