// The plot reference: what a list of (x, y, colour) pixels leaves in
// game-pak RAM, worked out from the console's planar character format: a
// character of 8 rows holds its planes in pairs, plane i of row r at byte
// (i >> 1) * 16 + r * 2 + (i & 1), with the leftmost pixel in bit 7. The
// GSU lays the characters out column by column (16, 20 or 24 per column by
// the height code), or in the sprite order of 16 x 16-character pages.
#ifndef QUILLON_TESTS_GSU_PLOT_REFERENCE_H
#define QUILLON_TESTS_GSU_PLOT_REFERENCE_H

#include <cstdint>
#include <vector>

struct GsuPixel {
  uint8_t x, y, colour;
};

struct GsuScreen {
  unsigned planes;   // 2, 4 or 8
  unsigned height;   // 0-3: 128, 160, 192 lines, 3 the sprite order
  bool sprite_order; // plot option bit 4
  uint8_t base;      // screen base in 1 KiB units
};

inline unsigned gsu_reference_character(const GsuScreen& s, unsigned x, unsigned y) {
  const unsigned column = x / 8, row = y / 8;
  if (s.sprite_order || s.height == 3) {
    const unsigned page = (y >= 128 ? 2 : 0) + (x >= 128 ? 1 : 0);
    return page * 256 + (row % 16) * 16 + column % 16;
  }
  static const unsigned k_rows[3] = {16, 20, 24};
  return column * k_rows[s.height] + row % 32;
}

// `ram` is game-pak RAM from $70:0000; plots land in list order.
inline void gsu_reference_plot(std::vector<uint8_t>& ram, const GsuScreen& s, const std::vector<GsuPixel>& pixels) {
  for (const GsuPixel& p : pixels) {
    const uint32_t character = s.base * 1024u + gsu_reference_character(s, p.x, p.y) * 8u * s.planes;
    for (unsigned i = 0; i < s.planes; i++) {
      const uint32_t at = character + (i >> 1) * 16 + (p.y % 8) * 2 + (i & 1);
      if (at >= ram.size()) continue;
      const uint8_t bit = (uint8_t)(0x80 >> (p.x % 8));
      ram[at] = (uint8_t)(((p.colour >> i) & 1) ? ram[at] | bit : ram[at] & ~bit);
    }
  }
}

#endif
