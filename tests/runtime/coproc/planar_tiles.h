// The tests' reference for the console's planar characters: plane p of
// row r is byte (p / 2) * 16 + 2r + p % 2, and its bit 7 - j is bit p of
// the colour of pixel j from the left. Packed bitmaps hold pixel j of a row
// in bits j x bpp and up of the row's little-endian bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace planar_tiles {

// One character from 8 x 8 colours, row r at colours[r * stride].
inline std::vector<uint8_t> from_pixels(const uint8_t* colours, unsigned stride, unsigned bpp) {
  std::vector<uint8_t> out(8 * bpp, 0);
  for (unsigned r = 0; r < 8; r++)
    for (unsigned j = 0; j < 8; j++)
      for (unsigned p = 0; p < bpp; p++)
        if (colours[r * stride + j] >> p & 1) out[(p / 2) * 16 + 2 * r + p % 2] |= (uint8_t)(0x80 >> j);
  return out;
}

// The colour of pixel (x, y) of a packed bitmap at `base` that is
// `per_line` characters wide (a row of 8 pixels is bpp bytes); offsets wrap
// at the bitmap buffer's size.
inline uint8_t bitmap_pixel(const std::vector<uint8_t>& bitmap, uint32_t base, unsigned bpp, uint32_t per_line,
                            uint32_t x, uint32_t y) {
  const uint32_t bit = x * bpp;
  const uint32_t at = base + y * per_line * bpp + bit / 8;
  return (uint8_t)(bitmap[at % bitmap.size()] >> (bit % 8) & ((1u << bpp) - 1));
}

// Character `ch` (left to right, then down) of such a bitmap.
inline std::vector<uint8_t> from_bitmap(const std::vector<uint8_t>& bitmap, uint32_t base, unsigned bpp,
                                        uint32_t per_line, uint32_t ch) {
  uint8_t colours[64];
  const uint32_t x0 = ch % per_line * 8, y0 = ch / per_line * 8;
  for (unsigned r = 0; r < 8; r++)
    for (unsigned j = 0; j < 8; j++) colours[r * 8 + j] = bitmap_pixel(bitmap, base, bpp, per_line, x0 + j, y0 + r);
  return from_pixels(colours, 8, bpp);
}

}  // namespace planar_tiles
