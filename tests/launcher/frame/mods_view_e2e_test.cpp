// What a user sees of the mods view through host-test's launcher on a
// private Xvfb screen: host-test's descriptor names no image digest, so the
// mod runtime is unavailable and the composed provider holds the built-in
// entries alone ("High-resolution Mode 7" is feature 0). Script edits of
// its options and a click on its check box end in config.ini.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  bool is(int x, int y, const ThemeRgba& c) const {
    const uint8_t* p = &px[((size_t)y * w + x) * 4];
    return std::abs(p[0] - byte_of(c.r)) <= 1 && std::abs(p[1] - byte_of(c.g)) <= 1 &&
           std::abs(p[2] - byte_of(c.b)) <= 1;
  }
  int count(int x0, int y0, int x1, int y1, const ThemeRgba& c) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += is(x, y, c);
    return n;
  }
};

class ModsViewE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    write(path("config.ini"), "[Graphics]\nMode7Enabled = 0\nMode7Scale = 1\n[Sound]\nEnableAudio = 0\n");
    mkdir(path("bin").c_str(), 0755);
  }
  ChildResult run(const std::string& script) {
    const std::string bin = path("bin");
    return run_child(HOST_TEST_EXE, {"--config", "config.ini", "--launcher", ENTRY_CAPTURE_IMAGE}, dir_,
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
  std::string config() { return read(path("config.ini")); }
  const LauncherTheme theme_ = default_palette();
};

TEST_F(ModsViewE2E, AScriptOptionEditReachesConfigIni) {
  const ChildResult r = run("view:mods;mod-select:0;mod-option:scale:16;quit");
  EXPECT_EQ(r.err.find("mod option rejected"), std::string::npos) << r.err;
  EXPECT_NE(config().find("Mode7Scale = 16\n"), std::string::npos) << config();
}

TEST_F(ModsViewE2E, AnOutOfRangeValueIsRejectedAndChangesNothing) {
  const ChildResult r = run("view:mods;mod-select:0;mod-option:scale:65;quit");
  EXPECT_NE(r.err.find("Launcher script: mod option rejected: scale\n"), std::string::npos) << r.err;
  EXPECT_NE(config().find("Mode7Scale = 1\n"), std::string::npos) << config();
}

TEST_F(ModsViewE2E, TheCheckBoxOfTheHdEntryTicksAndEnablesIt) {
  const ChildResult first = run("view:mods;wait:1;shot:" + path("a.png") + ";quit");
  ASSERT_EQ(first.status, 0) << first.err;
  Shot a;
  ASSERT_TRUE(a.load(path("a.png")));
  // The feature row's check box: the square of the control colour at the
  // left of the feature list, below the top row's buttons and the group's
  // heading.
  int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
  const int band_top = 200, band_bottom = 400;
  for (int y = band_top; y < band_bottom; ++y)
    for (int x = 30; x < 120; ++x)
      if (a.is(x, y, theme_.control)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_GT(x1 - x0, 10) << "no check box in the feature row";
  EXPECT_NEAR(x1 - x0, y1 - y0, 2) << "a square box";
  EXPECT_EQ(a.count(x0, y0, x1, y1, theme_.accent), 0) << "unticked";

  const std::string click = "click:" + std::to_string((x0 + x1) / 2) + "," + std::to_string((y0 + y1) / 2);
  const ChildResult second = run("view:mods;wait:1;" + click + ";wait:2;shot:" + path("b.png") + ";quit");
  ASSERT_EQ(second.status, 0) << second.err;
  Shot b;
  ASSERT_TRUE(b.load(path("b.png")));
  EXPECT_GT(b.count(x0, y0, x1, y1, theme_.accent), 10) << "the check mark in the theme's check colour";
  EXPECT_NE(config().find("Mode7Enabled = 1\n"), std::string::npos) << config();
}

}  // namespace
