// What the PPU tells the host about a field's picture: hi-res lines (with
// the second picture of their even columns) and screen interlace (with the
// field's line set), for every kind of field.
#include <gtest/gtest.h>

#include <vector>

#include "tests/runtime/console/ppu_test_util.h"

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

}  // namespace
