// What a user sees of the settings view, through host-test's launcher on a
// private Xvfb screen: the DISPLAY box left and the 240-high AUDIO box right
// at the places the two-column rule gives, a Volume "+" that changes only
// the value's cell and reaches config.ini, and one column in a window
// narrower than the rule's need.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "gpu/image/image_decode.h"
#include "launcher/record/theme_palette.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

uint8_t byte_of(float c) { return (uint8_t)(c * 255.0f + 0.5f); }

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
  // Near the colour (the scan lines darken every other row a little).
  bool is(int x, int y, const ThemeRgba& c, int tolerance = 24) const {
    const uint8_t* p = &px[((size_t)y * w + x) * 4];
    return std::abs(p[0] - byte_of(c.r)) <= tolerance && std::abs(p[1] - byte_of(c.g)) <= tolerance &&
           std::abs(p[2] - byte_of(c.b)) <= tolerance;
  }
  // Rows from y0 to y1 whose pixels between x0 and x1 are mostly the colour.
  std::vector<int> rows_of(const ThemeRgba& c, int x0, int x1, int y0, int y1) const {
    std::vector<int> rows;
    for (int y = y0; y <= y1; ++y) {
      int n = 0;
      for (int x = x0; x <= x1; ++x) n += is(x, y, c);
      if (n * 10 >= (x1 - x0 + 1) * 9) rows.push_back(y);
    }
    return rows;
  }
  // Runs of the colour down the column (first and last row of each); the
  // scan lines darken every other row, so a run may skip single rows.
  std::vector<std::pair<int, int>> runs_down(const ThemeRgba& c, int x, int y0, int y1, int min_length) const {
    std::vector<std::pair<int, int>> runs;
    int start = -1, last = -1;
    for (int y = y0; y <= y1 + 2; ++y) {
      const bool on = y <= y1 && is(x, y, c, 8);
      if (on) {
        if (start < 0) start = y;
        last = y;
      } else if (start >= 0 && y - last > 1) {
        if (last - start + 1 >= min_length) runs.push_back({start, last});
        start = -1;
      }
    }
    return runs;
  }
};

// A box: the first and last border row across the given span.
struct Box {
  int top = -1, bottom = -1;
};
Box box_rows(const Shot& s, const ThemeRgba& border, int x0, int x1, int y0, int y1) {
  const std::vector<int> rows = s.rows_of(border, x0, x1, y0, y1);
  Box b;
  if (rows.size() >= 2) b = {rows.front(), rows.back()};
  return b;
}

class SettingsE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    write(path("image.sfc"), read(ENTRY_CAPTURE_IMAGE));
    write(path("config.ini"), "[Sound]\nEnableAudio = 0\nVolume = 80\n");
    mkdir(path("bin").c_str(), 0755);
  }
  ChildResult run(const std::string& script) {
    const std::string bin = path("bin");
    return run_child(SETTINGS_E2E_HOST, {"--config", "config.ini", "--launcher", path("image.sfc")}, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"QUILLON_NO_LAUNCHER", nullptr},
                      {"SDL_VIDEO_DRIVER", "x11"},
                      {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                      {"PATH", bin.c_str()},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"KVT_SCRIPT", script.c_str()},
                      {"KVT_SMOKE_FRAMES", "0"},
                      {"QUILLON_WINDOW_HIDDEN", "1"}});
  }
  const LauncherTheme theme_ = default_palette();
};

TEST_F(SettingsE2E, TwoColumnsAndAVolumeClickThatChangesOnlyTheValue) {
  const ChildResult first = run("view:settings;wait:2;shot:" + path("a.png") + ";quit");
  ASSERT_EQ(first.status, 0) << first.err;
  Shot a;
  ASSERT_TRUE(a.load(path("a.png")));
  ASSERT_EQ(a.w, 1100);
  // The body's width inside the window padding, its halves and the gap.
  const int pad = (int)theme_.window_padding, gap = (int)theme_.gap;
  const int avail = a.w - 2 * pad;
  const int half = (int)((avail - gap) * 0.5f);
  const int left_x = pad, right_x = pad + half + gap;
  const Box right = box_rows(a, theme_.border, right_x + 20, right_x + half - 20, 60, a.h / 2);
  const Box left = box_rows(a, theme_.border, left_x + 20, left_x + half - 20, 60, a.h * 2 / 3);
  ASSERT_GE(right.top, 0);
  ASSERT_GE(left.top, 0);
  EXPECT_EQ(right.top, left.top) << "the two boxes start on one line";
  EXPECT_EQ(right.bottom - right.top + 1, 240) << "the AUDIO box fills its 240-high column";
  EXPECT_GT(left.bottom, right.bottom) << "the DISPLAY box grows with its rows";
  for (int x : {left_x, right_x, left_x + half - 1, right_x + half - 1})
    EXPECT_FALSE(a.runs_down(theme_.border, x, right.top, right.bottom, 100).empty()) << "a side border at " << x;
  EXPECT_TRUE(a.runs_down(theme_.border, right_x - gap / 2, right.top + 20, right.bottom - 20, 20).empty())
      << "the gap between the boxes";

  // The "+" is the lower of the two buttons at the right edge of the AUDIO
  // box (the sample rate's button above it).
  const int button_x = right_x + half - 1 - pad - 3;  // right of the glyphs
  const auto buttons = a.runs_down(theme_.control, button_x, right.top, right.bottom, 20);
  ASSERT_EQ(buttons.size(), 2u) << "the sample rate's and the volume's buttons";
  const int plus_y = (buttons[1].first + buttons[1].second) / 2;
  const std::string click = std::to_string(button_x) + "," + std::to_string(plus_y);
  // A new page shows the focus ring on its first control; both shots are
  // taken with it on PLAY (a click on an empty place, then Backspace).
  const ChildResult r = run("view:settings;wait:2;click:800,430;key:Backspace;wait:3;shot:" + path("a.png") +
                            ";click:" + click + ";wait:2;click:800,430;key:Backspace;wait:3;shot:" + path("b.png") +
                            ";quit");
  ASSERT_EQ(r.status, 0) << r.err;
  Shot a2, b;
  ASSERT_TRUE(a2.load(path("a.png")));
  ASSERT_TRUE(b.load(path("b.png")));
  int x0 = b.w, y0 = b.h, x1 = -1, y1 = -1;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x)
      if (std::memcmp(&a2.px[((size_t)y * b.w + x) * 4], &b.px[((size_t)y * b.w + x) * 4], 3) != 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, 0) << "the value changed";
  // The value's cell: between "-" (32 wide) and "+", 74 wide and 30 high.
  const int plus_left = right_x + half - 1 - pad - 32;
  EXPECT_GE(x0, plus_left - 6 - 74) << x0;
  EXPECT_LT(x1, plus_left - 6 + 1) << x1;
  EXPECT_GE(y0, buttons[1].first - 2);
  EXPECT_LE(y1, buttons[1].second + 2);
  EXPECT_NE(read(path("config.ini")).find("Volume = 85"), std::string::npos) << read(path("config.ini"));
}

TEST_F(SettingsE2E, ANarrowWindowStacksTheTwoPages) {
  // The two-column need from the label's width, read from a first shot:
  // "Linear filtering" and "Affine background smoothing" in the launcher's
  // fixed-pitch face.
  const ChildResult first = run("view:settings;wait:2;shot:" + path("a.png") + ";quit");
  ASSERT_EQ(first.status, 0) << first.err;
  Shot a;
  ASSERT_TRUE(a.load(path("a.png")));
  const int pad = (int)theme_.window_padding, gap = (int)theme_.gap;
  // The muted labels of the DISPLAY box start at its padding; the widest
  // label column gives the face's pitch ("Linear filtering": 16 cells).
  int label_right = -1;
  const int left_x = pad;
  const Box top = box_rows(a, theme_.border, left_x + 20, left_x + 300, 60, a.h * 2 / 3);
  ASSERT_GE(top.top, 0);
  for (int y = top.top; y < top.top + 240 && y < a.h; ++y)
    for (int x = left_x + pad; x < left_x + 300; ++x)
      if (a.is(x, y, theme_.text_muted, 40)) label_right = std::max(label_right, x);
  ASSERT_GT(label_right, left_x + pad);
  const float pitch = (label_right - (left_x + pad) + 1) / 16.0f;
  const float need = 27 * pitch + 150 + 3 * gap;
  const int narrow = (int)std::floor(2 * need + gap + 2 * pad) - 8;
  const ChildResult r =
      run("view:settings;size:" + std::to_string(narrow) + "x880;wait:3;shot:" + path("n.png") + ";quit");
  ASSERT_EQ(r.status, 0) << r.err;
  Shot n;
  ASSERT_TRUE(n.load(path("n.png")));
  ASSERT_EQ(n.w, narrow);
  const auto sides = n.runs_down(theme_.border, pad, 60, n.h - 60, 100);
  ASSERT_GE(sides.size(), 2u) << "the DISPLAY box and the AUDIO box under it share the left edge";
  EXPECT_GE(sides[1].first - sides[0].second, gap / 2) << "the AUDIO box below the DISPLAY box";
  const int half = (int)((n.w - 2 * pad - gap) * 0.5f);
  EXPECT_TRUE(n.runs_down(theme_.border, pad + half + gap, sides[0].first + 20, sides[1].second - 20, 20).empty())
      << "no second column";
}


// The renderer list as the host builds it: "auto", "opengl", then SDL's
// render drivers other than the OpenGL ones.
int software_index() {
  int index = 2;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    const std::string name = SDL_GetRenderDriver(i) ? SDL_GetRenderDriver(i) : "";
    if (name.empty() || name == "opengl" || name == "opengles2" || name == "opengles") continue;
    if (name == "software") return index;
    ++index;
  }
  return -1;
}

TEST_F(SettingsE2E, ChoosingSoftwareInTheRendererComboWritesItToConfigIni) {
  const int software = software_index();
  ASSERT_GE(software, 2) << "SDL offers its software renderer";
  // The renderer combo: the second control down the DISPLAY box's right
  // edge (the window scale combo above it).
  const int pad = (int)theme_.window_padding, gap = (int)theme_.gap;
  const int half = (int)((1100 - 2 * pad - gap) * 0.5f);
  const int combo_x = pad + half - 1 - pad - 3;
  // A click on an empty place first: the page's first control, focused
  // with its ring, is drawn in the hovered colour until the mouse is used.
  const ChildResult first = run("view:settings;wait:2;click:800,430;wait:2;shot:" + path("a.png") + ";quit");
  ASSERT_EQ(first.status, 0) << first.err;
  Shot a;
  ASSERT_TRUE(a.load(path("a.png")));
  const auto controls = a.runs_down(theme_.control, combo_x, 90, 470, 20);
  ASSERT_GE(controls.size(), 2u);
  const int combo_y = (controls[1].first + controls[1].second) / 2;
  const std::string open = std::to_string(combo_x) + "," + std::to_string(combo_y);
  const ChildResult listed = run("view:settings;wait:2;click:" + open + ";wait:3;shot:" + path("c.png") + ";quit");
  ASSERT_EQ(listed.status, 0) << listed.err;
  Shot c;
  ASSERT_TRUE(c.load(path("c.png")));
  // The selected "Auto" item's band gives the items' pitch.
  const int item_x = combo_x - 60;
  const auto bands = c.runs_down(theme_.control_hovered, item_x, controls[1].second + 1, c.h - 100, 10);
  ASSERT_FALSE(bands.empty()) << "the open list with Auto selected";
  const int pitch = bands[0].second - bands[0].first + 1;
  const int item_y = (bands[0].first + bands[0].second) / 2 + software * pitch;
  const ChildResult r = run("view:settings;wait:2;click:" + open + ";wait:3;click:" + std::to_string(item_x) + "," +
                            std::to_string(item_y) + ";wait:3;quit");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read(path("config.ini")).find("Renderer = software"), std::string::npos) << read(path("config.ini"));
}

}  // namespace
