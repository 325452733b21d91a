// The window's fitting, centring, forced area and metrics, on plain numbers.
#include <gtest/gtest.h>

#include "launcher/shell/window.h"

namespace {

// The fit first takes a 64 unit margin off each side length, then shrinks both sides by one
// factor. For 1024x700 that leaves 960x636; the smaller factor is 636/880, which gives 795x636,
// and the width is then raised to 820.
TEST(LauncherWindowFit, TheRequestIsScaledIntoTheUsableArea) {
  struct Case {
    int area_w, area_h, want_w, want_h;
  };
  const Case cases[] = {{1024, 700, 820, 636},   // raised to the 820 floor
                        {800, 560, 620, 496},    // neither floor applies
                        {1280, 1024, 1100, 880}, // fits inside the margin
                        {1164, 944, 1100, 880}}; // exactly fits
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.area_w) + "x" + std::to_string(c.area_h));
    const LauncherRect area{0, 0, c.area_w, c.area_h};
    int w = 0, h = 0;
    launcher_fit_request(1100, 880, &area, &w, &h);
    EXPECT_EQ(w, c.want_w);
    EXPECT_EQ(h, c.want_h);
  }
  int w = 0, h = 0;
  launcher_fit_request(1100, 880, nullptr, &w, &h);
  EXPECT_EQ(w, 1100);
  // 60 - 64 is below zero, so no factor can be worked out and the request comes back unchanged, as
  // it does for a null area.
  const LauncherRect tiny{0, 0, 60, 60};  // nothing left after the margin
  launcher_fit_request(1100, 880, &tiny, &w, &h);
  EXPECT_EQ(h, 880);
}

TEST(LauncherWindowFit, ForcedUsableBounds) {
  LauncherRect r{};
  EXPECT_TRUE(forced_usable_bounds("1280x1024", &r));
  EXPECT_EQ(r.w, 1280);
  EXPECT_EQ(r.h, 1024);
  EXPECT_EQ(r.x, 0);
  // Both sides must be present and above zero, and nothing may follow the second number.
  for (const char* bad : {"", "0x100", "100x-1", "100", "axb", "100x100junk"})
    EXPECT_FALSE(forced_usable_bounds(bad, &r)) << bad;
  EXPECT_FALSE(forced_usable_bounds(nullptr, &r));
}

TEST(LauncherWindowFit, CentringKeepsInsideTheBorders) {
  const LauncherRect area{100, 50, 1280, 1000};
  const LauncherBorders b{30, 4, 6, 8};  // top, left, bottom, right
  int x = 0, y = 0;
  launcher_centre_in_area(&area, &b, 1100, 880, &x, &y);
  // The borders come off the free space before it is halved: 104 + 168 / 2 = 188, and 80 + 84 / 2
  // = 122 below.
  EXPECT_EQ(x, 100 + 4 + (1280 - 1100 - 4 - 8) / 2);
  EXPECT_EQ(y, 50 + 30 + (1000 - 880 - 30 - 6) / 2);
  // The free space is negative here, so the position stops at the area's corner plus the left and
  // top borders, which keeps the title bar reachable.
  launcher_centre_in_area(&area, &b, 2000, 1500, &x, &y);  // larger than the area
  EXPECT_EQ(x, 104);
  EXPECT_EQ(y, 80);
}

TEST(LauncherWindowFit, TheVisibleFitCutsAndMaximisesOnlyWhenItMust) {
  const LauncherRect area{0, 0, 1280, 1024};
  const LauncherBorders b{20, 2, 2, 2};
  int w = 0, h = 0;
  bool max = true;
  launcher_fit_visible(1100, 880, 1.0f, &area, &b, &w, &h, &max);
  EXPECT_EQ(w, 1100);
  EXPECT_EQ(h, 880);
  EXPECT_FALSE(max);
  // Ratio 2 asks for 2200x1760 window units. Borders and the 64 margin leave 1212x938, so both
  // sides are cut and the maximise flag is set.
  launcher_fit_visible(1100, 880, 2.0f, &area, &b, &w, &h, &max);
  EXPECT_EQ(w, 1280 - 4 - 64);
  EXPECT_EQ(h, 1024 - 22 - 64);
  EXPECT_TRUE(max);
  launcher_fit_visible(1100, 880, 0.0f, nullptr, nullptr, &w, &h, &max);  // ratio 0 counts as 1
  EXPECT_EQ(w, 1100);
  EXPECT_FALSE(max);
}

TEST(LauncherWindowFit, ForcedScaleGivesTheLogicalSize) {
  // A forced scale divides the window size: 2200 / 2 = 1100.
  LauncherMetrics m = launcher_compute_metrics(2200, 1760, 2200, 1760, 1.0f, "2");
  EXPECT_EQ(m.logical_width, 1100);
  EXPECT_EQ(m.logical_height, 880);
  EXPECT_FLOAT_EQ(m.pixel_ratio, 2.0f);
  EXPECT_FLOAT_EQ(m.display_scale, 2.0f);
  // Values outside the accepted range count as no forced scale at all; they are not clamped to its
  // nearest end.
  for (const char* ignored : {"5", "0.5"}) {
    m = launcher_compute_metrics(2200, 1760, 2200, 1760, 1.0f, ignored);
    EXPECT_EQ(m.logical_width, 2200) << ignored;
    EXPECT_FLOAT_EQ(m.pixel_ratio, 1.0f) << ignored;
  }
  m = launcher_compute_metrics(1100, 880, 2200, 1760, 2.0f, nullptr);  // the platform scales windows itself
  EXPECT_EQ(m.logical_width, 1100);
  EXPECT_FLOAT_EQ(m.pixel_ratio, 1.0f);
  m = launcher_compute_metrics(800, 600, 800, 600, 0.0f, nullptr);  // no scale reported
  EXPECT_EQ(m.logical_width, 800);
  EXPECT_FLOAT_EQ(m.display_scale, 1.0f);
  // The forced scale also works when the platform reports none: 1600 / 2 = 800.
  m = launcher_compute_metrics(1600, 1200, 1600, 1200, 0.0f, "2");
  EXPECT_EQ(m.logical_width, 800);
}

}  // namespace
