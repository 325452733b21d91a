// The metatile tables of the $01:F800-$FFFF console tests: metatile m has
// the tiles 4m + q (q the quadrant, mod 256) at $7F:CEF4, the attribute
// attr(m) at $7F:D0F4 and tile t the palette byte pal(t) at $7F:F274; and
// the tilemap entries that the expansion $01:FCC0 builds from them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/exec/contract/cpu_state.h"

namespace f800 {

inline uint16_t entry(int i) { return (uint16_t)(g_ram[0x1A3D + 2 * i] | g_ram[0x1A3E + 2 * i] << 8); }

inline uint8_t attr(int m) { return (uint8_t)(m * 3); }
inline uint8_t pal(int t) { return (uint8_t)(t * 5 + 1); }
inline void metatiles() {
  for (int m = 0; m < 128; m++) {
    for (int q = 0; q < 4; q++) g_ram[0x1CEF4 + 4 * m + q] = (uint8_t)(4 * m + q);
    g_ram[0x1D0F4 + m] = attr(m);
  }
  for (int t = 0; t < 256; t++) g_ram[0x1F274 + t] = pal(t);
  g_ram[0x1A34] = 0x00;
}

// The entry of quadrant q of metatile m as the expansion builds it from the
// tables in work RAM (which it only reads) and $1A34.
inline uint16_t built(int m, int q) {
  const uint8_t t = g_ram[0x1CEF4 + 4 * m + q], a = g_ram[0x1D0F4 + m];
  const uint8_t palette = a & 0x80 ? (uint8_t)((a & 0x70) >> 2) : (uint8_t)(g_ram[0x1F274 + t] << 2);
  return (uint16_t)(((a >> q & 1) << 6 | palette | g_ram[0x1A34]) << 8 | t);
}
inline void expect_metatile(int m) {
  for (int q = 0; q < 4; q++) EXPECT_EQ(entry(q), built(m, q)) << "metatile " << m << " quadrant " << q;
}

}  // namespace f800
