// What the PPU tells the host about a field's picture: hi-res lines (with
// the second picture of their even columns) and screen interlace (with the
// field's line set), for every kind of field.
#include <gtest/gtest.h>

#include <vector>

#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::out_of;
using ppu_test::rgb;
using ppu_test::Scene;

namespace {

// BG1 tiles at $2000: tile 0/1 rows alternate colour 1 (even rows) and 2.
void rows_scene(Scene& s, uint8_t bgmode, uint8_t setini) {
  s.colour(0, rgb(0, 0, 0));
  s.colour(1, rgb(31, 0, 0));
  s.colour(2, rgb(0, 31, 0));
  s.w(0x00, 0x0F);
  s.w(0x05, bgmode);
  s.w(0x07, 0x00);
  s.w(0x0B, 0x02);
  s.w(0x2C, 0x01);
  s.w(0x2D, 0x01);
  s.w(0x33, setini);
  s.hide_all_sprites();
  for (unsigned t : {0u, 1u}) s.tile(0x2000, t, 4, [](int, int y) { return (y & 1) ? 2 : 1; });
  s.fill_map(0, 0x0000, 32, 32);
}

TEST(PpuHires, FieldsReportHiresLinesAndInterlace) {
  struct Case {
    const char* what;
    uint8_t bgmode, setini;
    bool hires;
    bool interlace;
  } cases[] = {
      {"mode 1", 0x01, 0x00, false, false},
      {"mode 1 pseudo-hires", 0x01, 0x08, true, false},
      {"mode 1 interlace", 0x01, 0x01, false, true},
      {"mode 5", 0x05, 0x00, true, false},
      {"mode 6", 0x06, 0x00, true, false},
      {"mode 5 interlace", 0x05, 0x01, true, true},
      {"mode 6 interlace", 0x06, 0x01, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    std::vector<uint32_t> second(256 * 240, 0xDEADBEEF);
    ASSERT_EQ(ppu_set_hires_output(s.p, second.data(), 1024), 1);
    rows_scene(s, c.bgmode, c.setini);
    for (int field = 0; field < 2; field++) {
      ppu_set_output(s.p, s.picture.data(), s.stride * 4, 0);
      s.frame(8);
      EXPECT_EQ(ppu_hires_lines_present(s.p), c.hires ? 1 : 0);
      EXPECT_EQ(ppu_hires_line_flag(s.p, 4), c.hires ? 1 : 0);
      EXPECT_EQ(ppu_interlace_field(s.p), c.interlace ? s.p->field : -1);
    }
  }
}

// Mode 5 with interlace: the field flagged 1 draws the even BG rows, the
// other the odd ones, so the two fields of line L show rows 2L and 2L + 1.
TEST(PpuHires, InterlacedFieldsDrawTheirOwnRows) {
  for (uint8_t mode : {0x05, 0x06}) {
    SCOPED_TRACE(int(mode));
    Scene s;
    std::vector<uint32_t> second(256 * 240, 0);
    ASSERT_EQ(ppu_set_hires_output(s.p, second.data(), 1024), 1);
    rows_scene(s, mode, 0x01);
    for (int k = 0; k < 2; k++) {
      ppu_set_output(s.p, s.picture.data(), s.stride * 4, 0);
      s.frame(8);
      const int field = ppu_interlace_field(s.p);
      ASSERT_GE(field, 0);
      const uint32_t want = out_of(s.p->cgram[field ? 1 : 2]);
      for (int line : {1, 2, 5}) {
        EXPECT_EQ(s.px(10, line), want) << "field " << field << " line " << line;
        EXPECT_EQ(second[(size_t)(line - 1) * 256 + 10], want) << "field " << field << " line " << line;
      }
    }
  }
}

// 5-bit components back from a picture pixel at full brightness.
struct Rgb5 {
  unsigned r, g, b;
};
Rgb5 to5(uint32_t px) {
  auto back = [](unsigned v) {
    for (unsigned c = 0; c < 32; c++)
      if (ppu_colour_value(c, 15) == v) return c;
    ADD_FAILURE() << "not a full-brightness value: " << v;
    return 0u;
  };
  return {back((px >> 16) & 0xFF), back((px >> 8) & 0xFF), back(px & 0xFF)};
}
// CGADSUB's operation (bit 7 subtracts, bit 6 halves) on a pixel and its
// operand, as a picture pixel.
uint32_t maths_of(uint8_t cgadsub, Rgb5 a, Rgb5 op) {
  auto one = [cgadsub](unsigned x, unsigned y) {
    int v = (cgadsub & 0x80) ? int(x) - int(y) : int(x + y);
    if (cgadsub & 0x40) v >>= 1;
    return unsigned(v < 0 ? 0 : (v > 31 ? 31 : v));
  };
  return ppu_test::out_colour(one(a.r, op.r), one(a.g, op.g), one(a.b, op.b));
}

// BG1 on the main screen with transparent columns (so the backdrop, which
// CGADSUB $61 includes, shows there too), BG2 on the sub screen; colours
// that change every column of both screens.
void maths_scene(Scene& s, uint8_t bgmode, uint8_t setini, uint8_t cgwsel, uint8_t cgadsub) {
  for (int i = 0; i < 256; i++) s.colour(i, rgb((i * 7 + 3) & 31, (i * 13 + 5) & 31, (i * 3 + 11) & 31));
  s.w(0x00, 0x0F);
  s.w(0x05, bgmode);
  s.w(0x07, 0x00);  // BG1 map at $0000, BG2 map at $0400
  s.w(0x08, 0x04);
  s.w(0x0B, 0x32);  // BG1 tiles at $2000, BG2 tiles at $3000
  s.w(0x2C, 0x01);
  s.w(0x2D, 0x02);
  s.w(0x33, setini);
  s.w(0x30, cgwsel);
  s.w(0x31, cgadsub);
  s.w(0x32, 0x20 | 9);  // fixed colour (9, 20, 4)
  s.w(0x32, 0x40 | 20);
  s.w(0x32, 0x80 | 4);
  s.hide_all_sprites();
  const int bg2_bpp = (bgmode & 7) == 5 ? 2 : 4;
  // Tiles 0-63: 16-pixel-wide tiles of modes 5 and 6 use tile + 1 too.
  for (unsigned t = 0; t < 64; t++) {
    s.tile(0x2000, t, 4, [t](int x, int y) { return (x + y + (int)t) % 7; });
    s.tile(0x3000, t, bg2_bpp, [t, bg2_bpp](int x, int) { return 1 + (x + (int)t) % (bg2_bpp == 2 ? 3 : 15); });
  }
  for (int ty = 0; ty < 32; ty++)
    for (int tx = 0; tx < 32; tx++) {
      s.map(0, tx, ty, (uint16_t)(((tx * 5 + ty) & 31) | ((tx & 3) << 10)));
      s.map(1, tx, ty, (uint16_t)(((tx * 3 + ty * 7) & 31) | ((ty & 3) << 10)));
    }
}

// Colour maths in hi-res pictures reaches both halves: the main-screen half
// (odd columns of the 512-wide picture) is the main pixel with the sub
// pixel of its own column as the operand; the sub-screen half (even
// columns) is the sub pixel with the main pixel of the column to its left
// as the operand, under the maths decision of that left column (a left
// main pixel whose layer CGADSUB leaves out leaves the sub pixel alone).
// Checked against the same scene drawn without maths.
TEST(PpuHires, ColourMathsReachesTheSubScreenHalf) {
  const struct Case {
    const char* what;
    uint8_t bgmode, setini, cgwsel, cgadsub;
  } cases[] = {
      {"pseudo-hires, add half, sub screen", 0x01, 0x08, 0x02, 0x61},
      {"mode 5, add half, sub screen", 0x05, 0x00, 0x02, 0x61},
      {"pseudo-hires, add half, fixed colour", 0x01, 0x08, 0x00, 0x61},
      {"mode 5, add half, fixed colour", 0x05, 0x00, 0x00, 0x61},
      {"mode 5, subtract, sub screen", 0x05, 0x00, 0x02, 0xA1},
      {"pseudo-hires, add half on BG1 only, sub screen", 0x01, 0x08, 0x02, 0x41},
  };
  const Rgb5 fixed = {9, 20, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene plain, maths;
    std::vector<uint32_t> plain_second(256 * 240, 0), maths_second(256 * 240, 0);
    ASSERT_EQ(ppu_set_hires_output(plain.p, plain_second.data(), 1024), 1);
    ASSERT_EQ(ppu_set_hires_output(maths.p, maths_second.data(), 1024), 1);
    maths_scene(plain, c.bgmode, c.setini, c.cgwsel, 0x00);
    maths_scene(maths, c.bgmode, c.setini, c.cgwsel, c.cgadsub);
    plain.frame(40);
    maths.frame(40);
    const bool with_sub = c.cgwsel & 0x02;
    const uint32_t backdrop = out_of(plain.p->cgram[0]);
    // BG1 (bit 0) or the backdrop (bit 5) at column x of the main screen.
    auto maths_on = [&](int x, int line) { return (c.cgadsub >> (plain.px(x, line) == backdrop ? 5 : 0)) & 1; };
    int wrong = 0, backdrop_columns = 0;
    for (int line : {1, 2, 17, 40}) {
      for (int x = 0; x < 256 && wrong < 6; x++) {
        const size_t at = (size_t)(line - 1) * 256 + x;
        const Rgb5 main = to5(plain.px(x, line)), sub = to5(plain_second[at]);
        if (plain.px(x, line) == backdrop) backdrop_columns++;
        const uint32_t odd = maths_on(x, line) ? maths_of(c.cgadsub, main, with_sub ? sub : fixed) : plain.px(x, line);
        uint32_t even = plain_second[at];  // nothing to the left of column 0
        if (x > 0 && maths_on(x - 1, line))
          even = maths_of(c.cgadsub, sub, with_sub ? to5(plain.px(x - 1, line)) : fixed);
        if (maths.px(x, line) != odd) {
          ADD_FAILURE() << "odd column " << 2 * x + 1 << " line " << line << std::hex << " got "
                        << maths.px(x, line) << " want " << odd;
          wrong++;
        }
        if (maths_second[at] != even) {
          ADD_FAILURE() << "even column " << 2 * x << " line " << line << std::hex << " got "
                        << maths_second[at] << " want " << even;
          wrong++;
        }
      }
    }
    EXPECT_GT(backdrop_columns, 20) << "the main screen shows the backdrop in places";
  }
}

}  // namespace
