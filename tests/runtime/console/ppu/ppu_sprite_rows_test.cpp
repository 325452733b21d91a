// Which lines the sprite pass finds a sprite on, as OAM Y and the sizes
// change between lines (the pass keeps a summary of the rows sprites cover).
#include <gtest/gtest.h>

#include "tests/runtime/console/ppu/ppu_test_util.h"

extern "C" int ppu_sprite_pass(Ppu* ppu, int line);

namespace {

// Lines 1-239 on which the pass finds a sprite.
std::vector<int> lines_with_sprite(ppu_test::Scene& s) {
  std::vector<int> out;
  for (int L = 1; L <= 239; L++)
    if (ppu_sprite_pass(s.p, L)) out.push_back(L);
  return out;
}

// The same from OAM: the line's row (L - 1) lies within a sprite's height
// below its Y, counting modulo 256. `small`/`large` are the heights.
std::vector<int> expected(const Ppu* p, int small, int large) {
  std::vector<int> out;
  for (int L = 1; L <= 239; L++) {
    for (int n = 0; n < 128; n++) {
      const int y = p->oam[2 * n] >> 8;
      const int h = ((p->oam_hi[n >> 2] >> (2 * (n & 3) + 1)) & 1) ? large : small;
      if (((L - 1 - y) & 0xFF) < h) {
        out.push_back(L);
        break;
      }
    }
  }
  return out;
}

void lines_follow_y_and_size() {
  ppu_test::Scene s;
  s.hide_all_sprites();
  struct Case {
    uint8_t obsel, setini;
    int y;
    bool large;
    int small_height, large_height;
  } cases[] = {
      {0x00, 0x00, 10, false, 8, 16},  {0x00, 0x00, 10, true, 8, 16},   {0xA0, 0x00, 100, true, 32, 64},
      {0xA0, 0x00, 128, true, 32, 64}, {0x60, 0x00, 250, false, 16, 32}, {0x60, 0x00, 250, true, 16, 32},
      {0x00, 0x00, 255, false, 8, 16}, {0xA0, 0x02, 200, true, 16, 32},  {0x00, 0x00, 238, false, 8, 16},
      {0xC0, 0x00, 0, true, 32, 64},   {0xE0, 0x00, 64, false, 32, 32},  {0x80, 0x00, 191, true, 16, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "obsel " << (int)c.obsel << " y " << c.y);
    s.w(0x01, c.obsel);
    s.w(0x33, c.setini);
    // OAM is changed in place, as a title's code or a state load may do.
    s.sprite(5, 40, c.y, 0, 0x30, c.large);
    EXPECT_EQ(lines_with_sprite(s), expected(s.p, c.small_height, c.large_height));
    EXPECT_FALSE(lines_with_sprite(s).empty());
  }
  s.sprite(5, 40, 240, 0, 0x30, false);
  s.w(0x01, 0x00);
  s.w(0x33, 0x00);
  EXPECT_TRUE(lines_with_sprite(s).empty());
}

}  // namespace

TEST(PpuSpriteRows, LinesFollowYAndSizeAsTheyChange) { lines_follow_y_and_size(); }

// Each vector width finds the rows its own way (a kept summary of OAM, or
// OAM read afresh); every one follows OAM changed in place.
TEST(PpuSpriteRows, EveryVectorWidthFollowsOamChangedInPlace) {
  for (int level = 0; level <= 2; level++) {
    SCOPED_TRACE(testing::Message() << "level " << ppu_set_simd_level(level));
    lines_follow_y_and_size();
  }
  ppu_set_simd_level(-1);
}
