// QUILLON_LAYER_MASK is read once, by the first ppu_set_output: this test
// runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/console/ppu.h"
#include "tests/runtime/console/ppu_test_util.h"

using ppu_test::out_of;
using ppu_test::rgb;

namespace {

TEST(PpuLayerMask, OnlySpritesOverTheBackdrop) {
  setenv("QUILLON_LAYER_MASK", "0x10", 1);
  ppu_test::Scene s;
  unsetenv("QUILLON_LAYER_MASK");
  s.colour(0, rgb(1, 2, 3));
  s.colour(1, rgb(31, 0, 0));
  s.colour(128 + 1, rgb(0, 31, 0));
  s.w(0x00, 0x0F);
  s.w(0x05, 0x01);
  s.w(0x0B, 0x02);
  s.w(0x01, 0x03);
  s.solid_tile(0x2000, 1, 4, 1);
  s.fill_map(0, 1, 32, 32);
  s.solid_tile(0x6000, 0, 4, 1);
  s.hide_all_sprites();
  s.sprite(0, 100, 9, 0, 0);
  s.w(0x2C, 0x11);
  s.w(0x2D, 0x11);
  s.frame(20);
  EXPECT_EQ(s.px(50, 10), out_of(rgb(1, 2, 3)));  // BG1 masked off
  EXPECT_EQ(s.px(100, 10), out_of(rgb(0, 31, 0)));
  // Read once: a later output does not look again.
  setenv("QUILLON_LAYER_MASK", "0", 1);
  ppu_set_output(s.p, s.picture.data(), s.stride * 4, 0);
  s.frame(20);
  EXPECT_EQ(s.px(100, 10), out_of(rgb(0, 31, 0)));
}

}  // namespace
