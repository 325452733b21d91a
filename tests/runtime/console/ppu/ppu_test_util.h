// Scene building and picture helpers shared by the PPU tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/console/ppu/ppu.h"

namespace ppu_test {

// Red takes the low five bits, as in CGRAM: rgb(1, 2, 3) is 1 + 64 + 3072 = 0x0C41. Larger
// components are cut to five bits.
inline uint16_t rgb(unsigned r, unsigned g, unsigned b) {
  return (uint16_t)((r & 31) | ((g & 31) << 5) | ((b & 31) << 10));
}

// A Ppu with a picture of 800 x 240 pixels, drawing on.
struct Scene {
  Ppu* p = nullptr;
  // The PPU draws straight into this storage, so resizing it needs a new ppu_set_output call, as
  // set_wide() makes.
  std::vector<uint32_t> picture;
  uint32_t stride = 0;  // pixels per row

  explicit Scene(int wide_columns = 0) {
    p = ppu_create();
    ppu_reset(p);
    ppu_set_draw_enabled(1);
    set_wide(wide_columns);
  }
  ~Scene() { ppu_destroy(p); }
  // The scene owns p; a copy would destroy the same Ppu twice.
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void set_wide(int n) {
    // At most 272 columns are added on each side, so the widest row is 256 + 544 = 800 pixels.
    int width = 256 + 2 * (n > 272 ? 272 : n);
    stride = width;
    // The fill value makes pixels that were never drawn stand out. This comes before
    // ppu_set_output because assign may move the buffer.
    picture.assign((size_t)width * 240, 0xDEADBEEF);
    ppu_set_output(p, picture.data(), stride * 4, 0);
    ppu_set_wide_columns(p, n);
  }
  int width() const { return (int)stride; }

  void w(uint8_t reg, uint8_t v) { ppu_write(p, reg, v); }
  void w16(uint8_t reg, uint16_t v) {  // two writes, low byte first
    w(reg, (uint8_t)v);
    w(reg, (uint8_t)(v >> 8));
  }
  void vmadd(uint16_t a) {
    w(0x16, (uint8_t)a);
    w(0x17, (uint8_t)(a >> 8));
  }
  void colour(int index, uint16_t c) { p->cgram[index] = c; }

  // Tile `tile` at word base `base` with bpp bits per pixel, pixel values
  // given by f(x, y).
  template <typename F>
  void tile(unsigned base, unsigned tile, int bpp, F f) {
    for (int y = 0; y < 8; y++) {
      for (int plane = 0; plane < bpp; plane += 2) {
        uint16_t word = 0;
        for (int x = 0; x < 8; x++) {
          unsigned v = (unsigned)f(x, y);
          // Each word holds two bit planes, the lower one in its low byte, with the leftmost pixel
          // in the top bit of each byte. With 4 bpp, value 5 at x 0 sets bit 7 in the words for
          // planes 0 and 2, which lie 8 words apart.
          word |= (uint16_t)(((v >> plane) & 1) << (7 - x));
          word |= (uint16_t)(((v >> (plane + 1)) & 1) << (15 - x));
        }
        p->vram[(base + tile * 4 * bpp + y + 4 * plane) & 0x7FFF] = word;
      }
    }
  }
  void solid_tile(unsigned base, unsigned t, int bpp, unsigned value) {
    tile(base, t, bpp, [=](int, int) { return value; });
  }
  void map(int layer, int tx, int ty, uint16_t entry) {
    p->vram[tilemap_entry_address(p, layer, tx, ty)] = entry;
  }
  void fill_map(int layer, uint16_t entry, int w = 64, int h = 64) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) map(layer, x, y, entry);
  }
  void sprite(int n, int x, int y, int tile, int attr_hi, bool large = false) {
    p->oam[2 * n] = (uint16_t)((x & 0xFF) | (y << 8));
    p->oam[2 * n + 1] = (uint16_t)(tile | (attr_hi << 8));
    // Four sprites share a byte, two bits each: X bit 8, then the size. Sprite 5 uses bits 2-3 of
    // byte 1; at x -16 its low byte is 0xF0 and its X bit 8 is set. Both bits are cleared first so
    // that the neighbours stay as they are.
    uint8_t& hi = p->oam_hi[n >> 2];
    int s = 2 * (n & 3);
    hi = (uint8_t)((hi & ~(3 << s)) | (((x >> 8) & 1) << s) | ((large ? 1 : 0) << (s + 1)));
  }
  void hide_all_sprites() {
    // Y 240 keeps sprites of up to 16 lines on rows 240-255. A small size of 32 lines would wrap
    // round to rows 0-15.
    for (int n = 0; n < 128; n++) sprite(n, 0, 240, 0, 0);
  }

  void frame(int lines = 224) {
    ppu_scanline_draw(p, 0);
    for (int l = 1; l <= lines; l++) ppu_scanline_draw(p, l);
  }
  void line(int l) { ppu_render_line(p, l, 1, 0); }

  // Pixel at console column x (may be negative in the wide columns).
  uint32_t px(int x, int line) const {
    // There is no range check: line counts from 1, and x must stay within the picture's columns.
    return picture[(size_t)(line - 1) * stride + (size_t)(p->pic_left + x)];
  }
};

inline uint32_t out_colour(unsigned r, unsigned g, unsigned b, unsigned bright = 15) {
  return ((uint32_t)ppu_colour_value(r, bright) << 16) | ((uint32_t)ppu_colour_value(g, bright) << 8) |
         ppu_colour_value(b, bright);
}
inline uint32_t out_of(uint16_t c, unsigned bright = 15) {
  return out_colour(c & 31, (c >> 5) & 31, (c >> 10) & 31, bright);
}

}  // namespace ppu_test

#ifdef PPU_TEST_HAVE_PNG
#include "runtime/console/ppu/png_writer.h"
#endif

namespace ppu_test {

// Standard CRC-32 of rows 1..lines of the picture.
inline uint32_t picture_crc(const Scene& s, int lines = 224) {
  static uint32_t table[256];
  // Entry 0 of a finished table is 0 as well, so entry 1 is the one that tells whether it has been
  // built.
  if (!table[1])
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  uint32_t crc = 0xFFFFFFFFu;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.picture.data());
  // The sum covers whole rows, including each pixel's top byte, so it depends on the picture's
  // width. More than 240 lines would read past the buffer.
  size_t n = (size_t)lines * s.stride * 4;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Writes the picture next to the test when it does not match.
inline void write_picture(const Scene& s, const std::string& name, int lines = 224) {
#ifdef PPU_TEST_HAVE_PNG
  std::string path = name + ".png";
  png_write_xrgb32(path.c_str(), s.picture.data(), s.stride * 4, s.stride, (uint32_t)lines);
  std::fprintf(stderr, "picture written to %s\n", path.c_str());
#else
  (void)s;
  (void)name;
  (void)lines;
#endif
}

}  // namespace ppu_test

// The picture is also written on a match when PPU_TEST_WRITE_PICTURES is set, which helps when
// looking at a scene. Only the default 224 lines are compared, and the arguments are evaluated
// more than once, so they must have no side effects.
#define EXPECT_PICTURE(scene, name, crc)                                             \
  do {                                                                               \
    uint32_t got_crc_ = ppu_test::picture_crc(scene);                                \
    EXPECT_EQ(got_crc_, (uint32_t)(crc)) << (name) << " crc 0x" << std::hex << got_crc_; \
    if (got_crc_ != (uint32_t)(crc) || std::getenv("PPU_TEST_WRITE_PICTURES"))        \
      ppu_test::write_picture(scene, (name));                                          \
  } while (0)
