// Mosaic in every BG mode: with every visible layer mosaicked, the picture is
// the unmosaicked picture sampled at each block's first column and line
// (blocks aligned to multiples of the size from column 0 and line 0).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/runtime/console/ppu_test_util.h"

using ppu_test::Scene;

namespace {

struct Case {
  const char* name;
  uint8_t bgmode, setini, tm;
  uint8_t layer_bits;  // MOSAIC bits 0-3
  bool vertical;       // whether lines are snapped too
  bool hires;          // modes 5 and 6: compare against the even hi-res column
};

const Case kCases[] = {
    {"mode 0", 0x00, 0x00, 0x0F, 0x0F, true, false},
    {"mode 1", 0x01, 0x00, 0x07, 0x07, true, false},
    {"mode 1 bg3 front, 16x16 tiles", 0x39, 0x00, 0x07, 0x07, true, false},
    {"mode 2 offset-per-tile", 0x02, 0x00, 0x03, 0x03, true, false},
    {"mode 3", 0x03, 0x00, 0x03, 0x03, true, false},
    {"mode 4", 0x04, 0x00, 0x03, 0x03, true, false},
    {"mode 5", 0x05, 0x00, 0x03, 0x03, true, true},
    {"mode 6", 0x06, 0x00, 0x01, 0x01, true, true},
    {"mode 7", 0x07, 0x00, 0x01, 0x01, true, false},
    {"mode 7 extbg bg2", 0x07, 0x40, 0x02, 0x03, true, false},
    // EXTBG's BG2 takes its vertical mosaic from BG1's bit.
    {"mode 7 extbg bg2, own bit only", 0x07, 0x40, 0x02, 0x02, false, false},
};

// A scene of random tiles, maps and colours; no sprites, windows or maths.
void build(Scene& s, const Case& c, uint8_t mosaic, unsigned seed) {
  std::mt19937 rng(seed);
  Ppu* p = s.p;
  for (auto& w : p->vram) w = (uint16_t)rng();
  for (auto& col : p->cgram) col = (uint16_t)(rng() & 0x7FFF);
  s.hide_all_sprites();
  s.w(0x00, 0x0F);
  s.w(0x05, c.bgmode);
  s.w(0x33, c.setini);
  s.w(0x07, 0x01);
  s.w(0x08, 0x11);
  s.w(0x09, 0x21);
  s.w(0x0A, 0x31);
  s.w(0x0B, 0x54);
  s.w(0x0C, 0x76);
  s.w(0x2C, c.tm);
  s.w(0x2D, c.hires ? c.tm : 0x00);
  s.w(0x06, mosaic);
  if ((c.bgmode & 7) == 7) {
    s.w16(0x1B, 0x0100);  // identity matrix: column x, line L show texel (x, L)
    s.w16(0x1C, 0x0000);
    s.w16(0x1D, 0x0000);
    s.w16(0x1E, 0x0100);
  } else {
    s.w16(0x0D, 13);  // BG1 and BG2 scroll
    s.w16(0x0E, 7);
    s.w16(0x0F, 21);
    s.w16(0x10, 50);
    // BG3 scroll, which also places the offset-per-tile entries: 302 puts
    // their column boundaries on BG1's and BG2's tile boundaries, where the scroll of
    // a run is that of each of its columns.
    s.w16(0x11, 302);
  }
}

TEST(PpuMosaic, EverySizeInEveryModeSamplesTheBlocksFirstPixel) {
  const int kLines = 96;
  for (const Case& c : kCases) {
    for (int size = 1; size <= 16; size++) {
      SCOPED_TRACE(testing::Message() << c.name << ", size " << size);
      const unsigned seed = 1000u * c.bgmode + 7u * c.setini + c.layer_bits;
      const uint8_t size_bits = (uint8_t)((size - 1) << 4);
      // The same scene without mosaic (the size set, no layer bit), then with.
      Scene plain, mosaic;
      std::vector<uint32_t> plain_hires(512 * 240), mosaic_hires(512 * 240);
      ASSERT_EQ(ppu_set_hires_output(plain.p, plain_hires.data(), 2048), 1);
      ASSERT_EQ(ppu_set_hires_output(mosaic.p, mosaic_hires.data(), 2048), 1);
      build(plain, c, size_bits, seed);
      build(mosaic, c, (uint8_t)(size_bits | c.layer_bits), seed);
      plain.frame(kLines);
      mosaic.frame(kLines);
      int wrong = 0;
      for (int L = 1; L <= kLines && wrong < 4; L++) {
        int from_line = c.vertical ? L - L % size : L;
        if (from_line < 1) continue;  // line 0 is not drawn
        for (int x = 0; x < 256 && wrong < 4; x++) {
          int from_x = x - x % size;
          // Mosaic in hi-res repeats the block's first (even) hi-res column.
          uint32_t want = c.hires && size > 1
                              ? plain_hires[(size_t)(from_line - 1) * 512 + from_x]
                              : plain.px(from_x, from_line);
          if (mosaic.px(x, L) != want) {
            ADD_FAILURE() << "column " << x << " line " << L << std::hex << " got "
                          << mosaic.px(x, L) << " want " << want;
            wrong++;
          }
        }
      }
      // Size 1 with layer bits set changes nothing.
      if (size == 1) {
        EXPECT_EQ(ppu_test::picture_crc(mosaic, kLines), ppu_test::picture_crc(plain, kLines));
      }
    }
  }
}

// Mosaic blocks stay aligned to column 0 when a window cuts a span inside a
// block: the visible part of the block still repeats the aligned pixel.
TEST(PpuMosaic, WindowCutsBlocksWithoutMovingThem) {
  for (uint8_t mode : {0x01, 0x03, 0x07}) {
    SCOPED_TRACE(int(mode));
    const Case c = {"", mode, 0x00, 0x01, 0x01, true, false};
    Scene whole, cut;
    build(whole, c, 0x71, 99);
    build(cut, c, 0x71, 99);
    cut.w(0x23, 0x03);  // BG1 window 1, inverted: visible inside 21..200
    cut.w(0x26, 21);
    cut.w(0x27, 200);
    cut.w(0x2E, 0x01);
    whole.frame(40);
    cut.frame(40);
    for (int x : {21, 23, 24, 100, 200}) EXPECT_EQ(cut.px(x, 33), whole.px(x, 33)) << x;
    EXPECT_EQ(cut.px(21, 33), whole.px(16, 33));
    EXPECT_EQ(cut.px(20, 33), ppu_test::out_of(cut.p->cgram[0]));
  }
}

}  // namespace
