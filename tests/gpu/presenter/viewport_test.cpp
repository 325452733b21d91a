// The viewport rule: a table on the pure function, and the presenter's
// wrapper with the Graphics settings, the scaling flags and the hook.
#include <gtest/gtest.h>

#include "gpu/presenter/presenter.h"
#include "gpu/presenter/presenter_viewport.h"
#include "tests/gpu/presenter/presenter_defaults.h"

namespace {

// One row of the table. The rows fill it by position, so the field order here, and that of
// GlViewportInput, must match the braces below.
struct Case {
  const char* what;
  GlViewportInput in;
  int32_t x, y, w, h;
};

TEST(Viewport, Rule) {
  // in: native w, h, drawable W, H, aspect, ignore, whole pixels, TV fill.
  const Case cases[] = {
      {"empty drawable", {256, 224, 0, 0, 0, false, false, false}, 0, 0, 1, 1},
      {"4:3 fit", {256, 224, 1920, 1080, 0, false, false, false}, 240, 0, 1440, 1080},
      {"4:3 whole pixels", {256, 224, 1920, 1080, 0, false, true, false}, 362, 92, 1195, 896},
      // s = 0.5: scaled down by s, not rounded to 0.
      {"whole pixels below 1", {256, 224, 149, 112, 0, false, true, false}, 0, 0, 149, 112},
      {"whole pixels below 1, 8:7", {256, 224, 200, 100, 1, false, true, false}, 43, 0, 114, 100},
      // 256 x 224 at 8:7 in 1027 x 896 is 1024 wide: a gap of 3 <= ceil(1027 / 256) = 5.
      {"gap of 3 fills the width", {256, 224, 1027, 896, 1, false, false, false}, 0, 0, 1027, 896},
      {"gap of 3 kept with whole pixels", {256, 224, 1027, 896, 1, false, true, false}, 1, 0, 1024, 896},
      {"8:7", {256, 224, 1920, 1080, 1, false, false, false}, 343, 0, 1234, 1080},
      {"1:1", {256, 224, 1920, 1080, 2, false, false, false}, 420, 0, 1080, 1080},
      {"aspect 3 counts as 0", {256, 224, 1920, 1080, 3, false, false, false}, 240, 0, 1440, 1080},
      {"ignore aspect fills", {256, 224, 1920, 1080, 0, true, true, false}, 0, 0, 1920, 1080},
      {"TV fill overrides whole pixels", {256, 224, 1920, 1080, 0, false, true, true}, 240, 0, 1440, 1080},
      {"no picture fills", {0, 224, 1920, 1080, 0, false, false, false}, 0, 0, 1920, 1080},
      {"1000 x 700, 4:3", {256, 224, 1000, 700, 0, false, false, false}, 33, 0, 933, 700},
  };
  for (const Case& c : cases) {
    // No row expects -1, so an element left unwritten fails its check.
    int32_t r[4] = {-1, -1, -1, -1};
    gl_viewport_fit(&c.in, r);
    EXPECT_EQ(r[0], c.x) << c.what;
    EXPECT_EQ(r[1], c.y) << c.what;
    EXPECT_EQ(r[2], c.w) << c.what;
    EXPECT_EQ(r[3], c.h) << c.what;
  }
}

// Adds up across calls and is not reset; the test's count of 1 relies on a single compute with the
// hook installed.
int32_t g_hook_calls = 0;
int32_t g_hook_args[4];
// Edits the rectangle in place and leaves y and height alone, so the test can tell changed values
// from those passed through.
void shift_hook(int32_t nw, int32_t nh, int32_t W, int32_t H, int32_t rect[4]) {
  g_hook_calls++;
  g_hook_args[0] = nw;
  g_hook_args[1] = nh;
  g_hook_args[2] = W;
  g_hook_args[3] = H;
  rect[0] = 7;
  rect[2] -= 14;
}

class PresenterViewport : public ::testing::Test {
 protected:
  void SetUp() override { gl_test_default_settings(); }
  // The hook and flags outlive a test, so they are cleared here, even after a failed check.
  void TearDown() override {
    gl_set_viewport_hook(nullptr);
    gl_set_whole_pixel_scaling(false);
    gl_set_tv_fill(false);
    gl_test_default_settings();
  }
};

TEST_F(PresenterViewport, SettingsFlagsAndHook) {
  int32_t r[4];
  gl_set_display_aspect(0);
  gl_set_whole_pixel_scaling(true);
  gl_output_compute_viewport(256, 224, 1920, 1080, r);
  EXPECT_EQ(r[0], 362);
  EXPECT_EQ(r[2], 1195);
  // Whole pixels stay on: a width of 1440 instead of 1195 shows that TV fill wins.
  gl_set_tv_fill(true);
  gl_output_compute_viewport(256, 224, 1920, 1080, r);
  EXPECT_EQ(r[2], 1440);
  // With TV fill still on, ignoring the aspect takes the full 1920.
  gl_set_ignore_aspect_ratio(true);
  gl_output_compute_viewport(256, 224, 1920, 1080, r);
  EXPECT_EQ(r[2], 1920);
  // Back to the 1440 wide TV fill rectangle, which the hook then receives.
  gl_set_ignore_aspect_ratio(false);
  gl_set_viewport_hook(shift_hook);
  gl_output_compute_viewport(256, 224, 1920, 1080, r);
  EXPECT_EQ(g_hook_calls, 1);
  EXPECT_EQ(g_hook_args[0], 256);
  EXPECT_EQ(g_hook_args[3], 1080);
  EXPECT_EQ(r[0], 7);
  EXPECT_EQ(r[1], 0);
  // 1440 - 14 from the hook.
  EXPECT_EQ(r[2], 1426);
  EXPECT_EQ(r[3], 1080);
}

}  // namespace
