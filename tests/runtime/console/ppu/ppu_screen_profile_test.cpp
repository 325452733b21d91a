// Screen colour profiles and the picture's colour values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_screen_profile.h"

namespace {

// The values fit widening five bits to eight by repeating the top bits: 16 gives 16 * 8 + 16 / 4 =
// 132. At brightness 8, 31 gives 140, the widened form of 17, not 255 * 8 / 15 = 136.
TEST(PpuColour, ComponentValuesByBrightness) {
  const struct {
    unsigned c, brightness, value;
  } cases[] = {{31, 15, 255}, {1, 15, 8}, {0, 15, 0}, {31, 8, 140}, {31, 0, 0}, {16, 15, 132}};
  for (auto c : cases) EXPECT_EQ(ppu_colour_value(c.c, c.brightness), c.value) << c.c << " " << c.brightness;
}

TEST(ScreenProfile, ParseAndNames) {
  int n = 99;
  EXPECT_TRUE(screen_profile_parse("trinitron", &n));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(screen_profile_parse("CRT", &n));
  EXPECT_FALSE(screen_profile_parse("", &n));
  // The two refused names leave the number from the last good parse in place.
  EXPECT_EQ(n, 3);
  EXPECT_STREQ(screen_profile_name(1), "CRT");
  EXPECT_STREQ(screen_profile_name(2), "Composite");
  EXPECT_STREQ(screen_profile_name(7), "Raw");
}

TEST(ScreenProfile, BlackAndWhiteOfEachProfile) {
  const struct {
    int profile;
    uint32_t black, white;
  } cases[] = {{1, 13, 246}, {2, 29, 244}, {3, 7, 249}};
  for (auto c : cases) {
    ASSERT_EQ(screen_build_lut(c.profile), 1);
    EXPECT_TRUE(screen_profile_active());
    // The multiplication repeats one grey level in all three channels: 13 becomes 0x0D0D0D.
    EXPECT_EQ(screen_profile_entry(0), c.black * 0x010101u) << c.profile;
    EXPECT_EQ(screen_profile_entry(0x7FFF), c.white * 0x010101u) << c.profile;
  }
  // The top byte, 0xAA here, must pass through unchanged while the colour below it is mapped.
  uint32_t src[2] = {0xAA000000u, 0x00FFFFFFu}, dst[2];
  ASSERT_EQ(screen_build_lut(1), 1);
  screen_apply(src, dst, 2);
  EXPECT_EQ(dst[0], 0xAA000000u | 13 * 0x010101u);
  EXPECT_EQ(dst[1], 246 * 0x010101u);
  // A refused number also drops the profile that was active.
  EXPECT_EQ(screen_build_lut(4), -1);
  EXPECT_FALSE(screen_profile_active());
  screen_apply(src, dst, 2);  // inactive: a plain copy
  EXPECT_EQ(dst[1], src[1]);
  EXPECT_EQ(screen_build_lut(0), 0);
  EXPECT_FALSE(screen_profile_active());
}

TEST(ScreenProfile, FromTheEnvironment) {
  setenv("QUILLON_SCREEN", "raw", 1);
  EXPECT_EQ(screen_profile_from_env(), 0);
  setenv("QUILLON_SCREEN", "bogus", 1);
  EXPECT_EQ(screen_profile_from_env(), 0);
  setenv("QUILLON_SCREEN", "composite", 1);
  // The result 1 says that a profile was built; it is not the profile's number, which is 2 for
  // Composite.
  EXPECT_EQ(screen_profile_from_env(), 1);
  EXPECT_EQ(screen_profile_entry(0), 29 * 0x010101u);
  unsetenv("QUILLON_SCREEN");
  EXPECT_EQ(screen_profile_from_env(), 0);
}

}  // namespace
