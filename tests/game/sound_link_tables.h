// Small tables of the game image for the sound link's song loads, for the
// tests whose calls of $0D:8004 announce a new sound number: the interpreted
// road then ends after a few handshakes.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "tests/game/harness.h"

namespace harness {

// Songs n: a data block of four bytes at $0D:C000 (flat and LoROM alike with
// the origin $0D80 that the boot leaves at $06FA) and a sample list of zeros,
// which a free slot holds: nothing to upload, an empty directory.
inline void small_songs(std::initializer_list<uint8_t> numbers) {
  g_ram[0x6FA] = 0x80;
  g_ram[0x6FB] = 0x0D;
  set_rom(0x0DC000, {0x04, 0x00, 0x11, 0x22, 0x33, 0x44});
  for (uint8_t n : numbers) {
    set_rom(0x0DBDAE + 3u * n, {0x00, 0xC0, 0x0D});
    for (uint32_t i = 0; i < 32; i++) set_rom(0x0DBEA1 + 32u * n + i, {0x00});
  }
}

}  // namespace harness
