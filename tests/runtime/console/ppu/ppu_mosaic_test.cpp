// Mosaic in every BG mode: with every visible layer mosaicked, the picture is
// the unmosaicked picture sampled at each block's first column and line
// (blocks aligned to multiples of the size from column 0, and counted from
// the first visible line, line 1). In modes 5 and 6 the blocks are columns
// of the 512-wide picture, and lines of each interlaced field.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::Scene;

namespace {

struct Case {
  const char* name;
  uint8_t bgmode, setini, tm;
  uint8_t layer_bits;  // MOSAIC bits 0-3
  bool vertical;       // whether lines are snapped too
  bool hires;          // modes 5 and 6: compare the 512-wide pictures
};

// First line of the vertical block of line L.
int block_line(int L, int size) { return L - (L - 1) % size; }

// Column h of the 512-wide picture of a hi-res line: even columns are the
// sub screen's (the second picture), odd ones the main screen's.
uint32_t hires_px(const Scene& s, const std::vector<uint32_t>& second, int h, int L) {
  return (h & 1) ? s.px(h / 2, L) : second[(size_t)(L - 1) * 512 + h / 2];
}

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
        int from_line = c.vertical ? block_line(L, size) : L;
        for (int h = 0; h < (c.hires ? 512 : 256) && wrong < 4; h++) {
          int from_h = h - h % size;
          uint32_t want = c.hires ? hires_px(plain, plain_hires, from_h, from_line) : plain.px(from_h, from_line);
          uint32_t got = c.hires ? hires_px(mosaic, mosaic_hires, h, L) : mosaic.px(h, L);
          if (got != want) {
            ADD_FAILURE() << "column " << h << " line " << L << std::hex << " got " << got << " want " << want;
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

// Draws lines 1..lines of a field with the span renderer, or each line again
// with the reference renderer.
void draw_field(Scene& s, int lines, bool reference) {
  ppu_scanline_draw(s.p, 0);
  for (int L = 1; L <= lines; L++) {
    ppu_scanline_draw(s.p, L);
    if (reference) ppu_reference_line(s.p, L);
  }
}

// Vertical blocks start at the first visible line: at size N lines 1 to N
// show line 1, lines N + 1 to 2N show line N + 1, and so on, in the span
// renderer and in the reference renderer alike.
TEST(PpuMosaic, BlocksStartAtTheFirstVisibleLine) {
  const int kLines = 120;
  const Case modes[] = {{"mode 1", 0x01, 0x00, 0x07, 0x07, true, false},
                        {"mode 3", 0x03, 0x00, 0x03, 0x03, true, false}};
  for (const Case& c : modes)
    for (int size : {2, 7, 16})
      for (bool reference : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << ", size " << size << (reference ? ", reference" : ", span"));
        const uint8_t size_bits = (uint8_t)((size - 1) << 4);
        Scene plain, mosaic;
        build(plain, c, size_bits, 4242);
        build(mosaic, c, (uint8_t)(size_bits | c.layer_bits), 4242);
        draw_field(plain, kLines, reference);
        draw_field(mosaic, kLines, reference);
        int wrong = 0;
        for (int L = 1; L <= kLines && wrong < 4; L++) {
          const int from = block_line(L, size);
          for (int x = 0; x < 256 && wrong < 4; x++) {
            const uint32_t want = plain.px(x - x % size, from);
            if (mosaic.px(x, L) != want) {
              ADD_FAILURE() << "column " << x << " line " << L << " (block of line " << from << ")" << std::hex
                            << " got " << mosaic.px(x, L) << " want " << want;
              wrong++;
            }
          }
        }
        // The first block is a whole one: line N still shows line 1.
        int differs = 0;
        for (int x = 0; x < 256; x += size) differs += plain.px(x, size) != plain.px(x, 1);
        EXPECT_GT(differs, 0) << "the scene tells line " << size << " from line 1";
        EXPECT_EQ(mosaic.px(0, size), plain.px(0, 1));
      }
}

// Mode 5 at size N: blocks N columns wide in the 512-wide picture and N
// lines high in each field. With screen interlace each field is blocked
// over, and sampled from, its own lines, so the woven 448-line picture
// shows 2N lines per block, alternating between the two fields.
TEST(PpuMosaic, Mode5BlocksPerField) {
  const int kLines = 100;
  for (bool interlace : {false, true})
    for (int size : {2, 3, 7, 16}) {
      SCOPED_TRACE(testing::Message() << (interlace ? "interlace" : "progressive") << ", size " << size);
      const Case c = {"mode 5", 0x05, (uint8_t)(interlace ? 0x01 : 0x00), 0x03, 0x03, true, true};
      const uint8_t size_bits = (uint8_t)((size - 1) << 4);
      Scene plain, mosaic;
      std::vector<uint32_t> plain_second(512 * 240), mosaic_second(512 * 240);
      ASSERT_EQ(ppu_set_hires_output(plain.p, plain_second.data(), 2048), 1);
      ASSERT_EQ(ppu_set_hires_output(mosaic.p, mosaic_second.data(), 2048), 1);
      build(plain, c, size_bits, 777);
      build(mosaic, c, (uint8_t)(size_bits | c.layer_bits), 777);
      // woven[field][L - 1]: line L of each field as 512 pixels.
      std::vector<uint32_t> woven[2];
      for (int pass = 0; pass < 2; pass++) {
        plain.frame(kLines);
        mosaic.frame(kLines);
        ASSERT_EQ(plain.p->field, mosaic.p->field);
        int wrong = 0;
        for (int L = 1; L <= kLines && wrong < 4; L++) {
          const int from = block_line(L, size);
          for (int h = 0; h < 512 && wrong < 4; h++) {
            const uint32_t want = hires_px(plain, plain_second, h - h % size, from);
            const uint32_t got = hires_px(mosaic, mosaic_second, h, L);
            if (got != want) {
              ADD_FAILURE() << "field " << int(mosaic.p->field) << " column " << h << " line " << L << std::hex
                            << " got " << got << " want " << want;
              wrong++;
            }
          }
        }
        std::vector<uint32_t>& rows = woven[mosaic.p->field];
        for (int L = 1; L <= kLines; L++)
          for (int h = 0; h < 512; h++) rows.push_back(hires_px(mosaic, mosaic_second, h, L));
      }
      // The same line of the two fields: one picture without interlace, the
      // two fields' own lines with it.
      int differ = 0;
      for (size_t i = 0; i < woven[0].size(); i++) differ += woven[0][i] != woven[1][i];
      if (interlace)
        EXPECT_GT(differ, 512 * kLines / 4);
      else
        EXPECT_EQ(differ, 0);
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
