// The field world of the $01:C000-$C7FF console tests: the callees of units
// not generated yet as test-only stand-ins in the harness ROM ($01:9058,
// $01:B73C, $01:B24C, $01:8CB0, $01:94CD; $01:F978 stands in the listing of
// its window), the
// bank $06 tables over the listing's own rows where a case needs it, and the
// field map in work RAM.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace c000 {

constexpr uint32_t kRecords = 0x06BA0E, kOffsets = 0x06B93A;
constexpr uint32_t kTableA = 0x06B800, kTableB = 0x06B8CD;
constexpr uint32_t kFlagsA = 0x0F48, kFlagsB = 0x0F68;
constexpr uint32_t kLog = 0x1CF0;  // $01:B24C's stand-in: count, then the result bytes

using unit01::set_word;
using unit01::word;

inline uint32_t field(uint32_t i) { return 0x18000 + i; }  // $7F:8000 + i

// The callees as their callers rely on them.
inline void stand_ins() {
  using harness::set_rom;
  // $9058: bg_col = ([$1900] AND $01F0) >> 4, bg_row = ((([$1902] AND $00F0)
  // >> 4) + 1) AND $0F, both 16 bits; P restored, X and Y kept.
  set_rom(0x019058, {0x08, 0xC2, 0x20, 0xAD, 0x00, 0x19, 0x29, 0xF0, 0x01, 0x4A, 0x4A, 0x4A, 0x4A, 0x8D,
                     0xBD, 0x19, 0xAD, 0x02, 0x19, 0x29, 0xF0, 0x00, 0x4A, 0x4A, 0x4A, 0x4A, 0x1A, 0x29,
                     0x0F, 0x00, 0x8D, 0xBF, 0x19, 0x28, 0x60});
  // $B73C: A := [$19EE], the map block stamp, RTS.
  set_rom(0x01B73C, {0xAD, 0xEE, 0x19, 0x20, 0x89, 0xC5, 0x60});
  // $B24C (entered by JSL): the result byte [$19EE] appended to the log.
  set_rom(0x01B24C, {0xAE, 0xF0, 0x1C, 0xAD, 0xEE, 0x19, 0x9D, 0xF2, 0x1C, 0xEE, 0xF0, 0x1C, 0x6B});
  set_word(kLog, 0);
  // $8CB0: X, Y and P saved; the selector in $198F, 0 in $1990; with game
  // flag $F5 or bit 7 of $19B4 both groups' high-table bytes $55, otherwise
  // the selector as the tile byte of the group's first entry, 0 into the
  // group's high-table byte and $55 into the other's.
  set_rom(0x018CB0, {0xDA, 0x5A, 0x08, 0xE2, 0x20, 0x8D, 0x8F, 0x19, 0x9C, 0x90, 0x19, 0xA9, 0xF5, 0x22, 0x76,
                     0x97, 0x00, 0xD0, 0x22, 0xAD, 0xB4, 0x19, 0x30, 0x1D, 0xA9, 0x00, 0xEB, 0xAD, 0x94, 0x19,
                     0xAA, 0xAD, 0x8F, 0x19, 0x9D, 0x02, 0x0C, 0xAE, 0x95, 0x19, 0x9E, 0x00, 0x0C, 0xAE, 0x97,
                     0x19, 0xA9, 0x55, 0x9D, 0x00, 0x0C, 0x80, 0x0E, 0xA9, 0x55, 0xAE, 0x95, 0x19, 0x9D, 0x00,
                     0x0C, 0xAE, 0x97, 0x19, 0x9D, 0x00, 0x0C, 0x28, 0x7A, 0xFA, 0x60});
  // $94CD: $8CB0 with selector $10 in mode 3, else 2 x the pose.
  set_rom(0x0194CD, {0xAD, 0x29, 0x19, 0x29, 0x0F, 0xC9, 0x03, 0xD0, 0x04, 0xA9, 0x10, 0x80, 0x04, 0xAD, 0x8B,
                     0x0E, 0x0A, 0x20, 0xB0, 0x8C, 0x60});
}

inline void rom_word(uint32_t a24, uint16_t v) { harness::set_rom(a24, {(uint8_t)v, (uint8_t)(v >> 8)}); }

// A block record at record offset `offset`, its number's word pointing at it.
inline void block(uint8_t n, uint16_t offset, uint8_t col, uint8_t row, uint8_t size,
                  const std::vector<uint8_t>& cells) {
  rom_word(kOffsets + 2u * n, offset);
  uint32_t at = kRecords + offset;
  auto put = [&at](uint8_t b) {
    if (uint8_t* p = harness::machine_rom(at)) *p = b;
    at = (at & 0xFFFF) == 0xFFFF ? (at & 0xFF0000) + 0x10000 : at + 1;
  };
  put(col);
  put(row);
  put(size);
  for (uint8_t c : cells) put(c);
}

inline void spot(uint32_t table, int n, uint8_t key, uint16_t pos, uint8_t result) {
  const uint32_t at = table + 4u * (uint32_t)n;
  harness::set_rom(at, {key, (uint8_t)pos, (uint8_t)(pos >> 8), result});
}

inline void set_flag(uint32_t array, int n) { g_ram[array + (n >> 3)] |= (uint8_t)(1 << (n & 7)); }

}  // namespace c000
