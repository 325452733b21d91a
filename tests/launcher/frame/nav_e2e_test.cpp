// The launcher without a mouse, through host-test's launcher on a private
// Xvfb screen: key events alone (the arrows, then Enter, Space or keypad
// Enter) take the player from the dashboard to a running game, and so do
// an SDL virtual gamepad's D-pad and south button once pad navigation is on,
// from any of two pads; the first press at the start presses the PLAY the
// ring shows; a capture takes its keys whole, held as long as a person holds
// them, and leaves the focus on its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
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

// From the dashboard's first focus (PLAY) up and round to PLAY again.
std::string moves(const std::string& pad) {
  auto p = [&](int b, int n) { return pad + ":" + std::to_string(b) + "*" + std::to_string(n); };
  return p(kUp, 10) + "," + p(kLeft, 6) + "," + p(kDown, 12) + "," + p(kRight, 4);
}

// The host's focus reports, in order: "LABEL ring 0|1".
std::vector<std::string> focus_lines(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream in(err);
  std::string line;
  const std::string tag = "nav host: focus ";
  while (std::getline(in, line))
    if (line.rfind(tag, 0) == 0) out.push_back(line.substr(tag.size()));
  return out;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A person's press: about 130 ms at the launcher's 60 frames a second.
const std::string kHeld = "/8";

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
  ChildResult run(const std::string& script, const char* steps = nullptr) {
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
                      {"NAV_STEPS", steps}});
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
  for (const bool south : {true, false}) {
    SCOPED_TRACE(south ? "south button" : "moves only");
    const std::string presses = moves("pad") + (south ? ",pad:" + std::to_string(kSouth) : "");
    const ChildResult r = run("wait:600;quit", presses.c_str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("nav host: virtual pad 1 open"), std::string::npos) << r.err;
    EXPECT_EQ(played(r), south) << r.out << r.err;
  }
}

// Where the ring is drawn the focus is: the first Return, Space, keypad
// Enter or south button at the start presses PLAY, and so does the first
// one after B, Start or Backspace has put the ring on PLAY.
TEST_F(NavE2E, TheFirstPressAfterTheRingComesToPlayStartsTheGame) {
  const std::string shot = path("ring.png");
  const struct {
    const char* what;
    std::string steps;
  } cases[] = {
      {"Return at the start", "idle/20,shot:" + shot + ",key:Return"},
      {"Space at the start", "idle/20,shot:" + shot + ",key:Space"},
      {"Keypad Enter at the start", "idle/20,shot:" + shot + ",key:Keypad Enter"},
      {"south at the start", "idle/20,shot:" + shot + ",pad:0"},
      {"Backspace, then Return", "key:Up*4,key:Backspace,idle/10,shot:" + shot + ",key:Return"},
      {"B, then south", "pad:11*4,pad:1,idle/10,shot:" + shot + ",pad:0"},
      {"Start, then south", "pad:11*4,pad:6,idle/10,shot:" + shot + ",pad:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(shot.c_str());
    const std::string steps = c.steps + ",idle/60,quit";
    const ChildResult r = run("wait:900;quit", steps.c_str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_GT(ring_at_play(shot), 20u) << "the ring on PLAY";
    EXPECT_TRUE(played(r)) << r.out << r.err;
  }
}

// Keys held as long as a person holds them through a capture on the
// Settings page (a hotkey) and the controller page (a key binding): the
// Return after a cancel or a binding arms the capture again, and the
// button, its label changed, keeps the focus and its ring.
TEST_F(NavE2E, TheReturnAfterACaptureIsANewPress) {
  write(path("t.ini"), "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 1\n");
  const std::string r_ = "key:Return" + kHeld, esc = "key:Escape" + kHeld;
  const struct {
    const char* what;
    std::string steps;
    const char* last;  // the last focus report
  } cases[] = {
      {"hotkey: cancel, Return, F9", "view:1,tabto:###hotkey," + r_ + "," + esc + "," + r_ + ",key:F9" + kHeld,
       "F9###hotkey ring 1"},
      {"hotkey: F9, Return, F10", "view:1,tabto:###hotkey," + r_ + ",key:F9" + kHeld + "," + r_ + ",key:F10" + kHeld,
       "F10###hotkey ring 1"},
      {"key: cancel, Return, X", "view:2,tabto:###binding," + r_ + "," + esc + "," + r_ + ",key:X" + kHeld,
       "X###binding ring 1"},
      {"key: X, Return, V", "view:2,tabto:###binding," + r_ + ",key:X" + kHeld + "," + r_ + ",key:V" + kHeld,
       "V###binding ring 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string steps = c.steps + ",idle/20,quit";
    const ChildResult r = run("wait:1500;quit", steps.c_str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> f = focus_lines(r.err);
    ASSERT_FALSE(f.empty()) << r.err;
    EXPECT_EQ(f.back(), c.last) << r.err;
    EXPECT_FALSE(played(r));
  }
  // PLAY as the next target: Backspace puts the ring there after the
  // cancel, and the next Return starts the game.
  const std::string steps = "view:1,tabto:###hotkey," + r_ + "," + esc + ",key:Backspace" + kHeld + "," + r_ + ",idle/60,quit";
  const ChildResult r = run("wait:1500;quit", steps.c_str());
  EXPECT_TRUE(played(r)) << r.out << r.err;
}

// A button that shows its value keeps the focus when the value changes:
// each Return on Sample rate steps the rate, the ring staying on it.
TEST_F(NavE2E, SampleRateKeepsTheFocusThroughItsValues) {
  const ChildResult r = run("wait:900;quit", "view:1,tabto:###sample_rate,key:Return,key:Return,idle/10,quit");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::set<std::string> rates;
  const std::vector<std::string> f = focus_lines(r.err);
  for (const std::string& l : f)
    if (ends_with(l, "###sample_rate ring 1")) rates.insert(l);
  EXPECT_EQ(rates.size(), 3u) << "the first rate and two more" << r.err;
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(ends_with(f.back(), "###sample_rate ring 1")) << f.back();
}

// A pad capture on the controller page, the pad alone after the page's
// first binding was reached: B held cancels it and keeps the binding; a
// short B, or Start, is bound; the ring never leaves the button for PLAY
// and the next south arms the capture again.
TEST_F(NavE2E, APadCaptureTakesBAndStartAndHoldingBCancelsIt) {
  write(path("t.ini"), "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 2\n");
  const std::string arm = "view:2,tabto:###binding,pad:0";
  const struct {
    const char* what;
    std::string steps;
    bool kept;  // the binding's label as before
  } cases[] = {
      {"B held", arm + ",pad:1/90", true},
      {"B pressed", arm + ",pad:1", false},
      {"Start pressed", arm + ",pad:6", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string steps = c.steps + ",idle/10,pad:0,idle/10,quit";
    const ChildResult r = run("wait:1500;quit", steps.c_str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(played(r));
    const std::vector<std::string> f = focus_lines(r.err);
    const std::string armed = "[ press a button... ]###binding ring 1";
    const auto first_arm = std::find(f.begin(), f.end(), armed);
    ASSERT_NE(first_arm, f.end()) << r.err;
    ASSERT_NE(first_arm, f.begin());
    const std::string before = *(first_arm - 1);
    ASSERT_TRUE(ends_with(before, "###binding ring 1")) << before;
    const auto after = first_arm + 1;
    ASSERT_NE(after, f.end()) << r.err;
    EXPECT_TRUE(ends_with(*after, "###binding ring 1")) << "the ring stays on the button: " << *after;
    EXPECT_EQ(*after == before, c.kept) << *after << " after " << before;
    EXPECT_EQ(f.back(), armed) << "the next south arms it again\n" << r.err;
    for (auto it = first_arm; it != f.end(); ++it) EXPECT_EQ(it->rfind("##play", 0), std::string::npos) << *it;
  }
}

// Every pad drives the focus: the second of two, and the first plugged
// back in after the second took over.
TEST_F(NavE2E, TheSecondPadAndAReplugedFirstOneDriveTheLauncher) {
  const struct {
    const char* what;
    std::string steps;
  } cases[] = {
      {"the second of two pads", "plug:2,idle/10," + moves("pad2") + ",pad2:0"},
      {"the first one plugged back", "plug:2,idle/10,unplug:1,idle/10,plug:1,idle/10," + moves("pad") + ",pad:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string steps = c.steps + ",idle/60,quit";
    const ChildResult r = run("wait:1500;quit", steps.c_str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("nav host: virtual pad 2 open"), std::string::npos) << r.err;
    std::set<std::string> seen;
    for (const std::string& l : focus_lines(r.err)) seen.insert(l);
    EXPECT_GT(seen.size(), 4u) << "the D-pad moved the focus\n" << r.err;
    EXPECT_TRUE(played(r)) << r.out << r.err;
  }
}

}  // namespace
