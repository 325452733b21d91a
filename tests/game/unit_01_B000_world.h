// The field world of the $01:B000-$BFFF console tests: the callees of units
// not generated yet as test-only stand-ins in the harness ROM, the game
// image's tables they read (the slot sprite table, the pose words, a map's
// object list in bank $07) and the object slot table in work RAM.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/exec/cpu_state.h"
#include "tests/game/harness.h"

namespace b000 {

constexpr uint32_t kTable = 0x1A72;  // slot 0's state byte
constexpr uint32_t kSlot = 26;
constexpr uint16_t kMapBase = 0x0100;  // [$19B5]: the block at $07:B113

inline uint32_t slot(int k) { return kTable + kSlot * (uint32_t)k; }
inline uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
inline void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// The callees as their callers rely on them.
inline void stand_ins() {
  using harness::set_rom;
  // $90DD: A's low byte := $07:B013 + [$19B5] + (A AND $FF); X, Y and P
  // kept but N and Z, which follow X (its pull comes last).
  set_rom(0x0190DD, {0xDA, 0x08, 0xC2, 0x30, 0x48, 0x29, 0xFF, 0x00, 0x18, 0x6D, 0xB5, 0x19, 0xAA,
                     0x68, 0xE2, 0x20, 0xC2, 0x10, 0xBF, 0x13, 0xB0, 0x07, 0x28, 0xFA, 0x60});
  // $A808: $1948 := 0, D := $1A72 (kept), the slot at [$1939] gets owner id
  // [$193B] (byte 25), [$1935] in byte 9 and state 2; the word $193B :=
  // 4 x Y; X = the slot offset, A = 2, P as at entry.
  set_rom(0x01A808, {0x08, 0x9C, 0x48, 0x19, 0xF4, 0x72, 0x1A, 0x2B, 0xAE, 0x39, 0x19, 0xAD, 0x3B,
                     0x19, 0x95, 0x19, 0xAD, 0x35, 0x19, 0x95, 0x09, 0xC2, 0x20, 0x98, 0x29, 0xFF,
                     0x00, 0x0A, 0x0A, 0x8D, 0x3B, 0x19, 0xE2, 0x20, 0xA9, 0x02, 0x95, 0x00, 0x28,
                     0x60});
  // $CF9E: the owner-id search for [$19EE] AND $0F.
  set_rom(0x01CF9E, {0xAD, 0xEE, 0x19, 0x29, 0x0F, 0x20, 0xEB, 0xB1, 0x60});
  // $CACF: pose A of the slot at X: its sprite word 0 := the pose word at
  // $00:FDCA + 2 x pose (in place of the frame rebuild), then $B119 for slot
  // [$19E7]; X, Y and P given back.
  set_rom(0x01CACF, {0x08, 0xC2, 0x30, 0x5A, 0xDA, 0x29, 0xFF, 0x00, 0x0A, 0xAA, 0xBF, 0xCA, 0xFD,
                     0x00, 0xFA, 0xDA, 0x9D, 0x73, 0x1A, 0xAD, 0xE7, 0x19, 0x20, 0x19, 0xB1, 0xFA,
                     0x7A, 0x28, 0x60});
}

// The slot sprite table, row k: the first OAM-buffer entry at 16k, the
// high-table byte at $0200 + k; in ROM ($01:A63A) and in the work RAM that
// DB = $7E reads ($7E:A63A).
inline void sprite_table() {
  for (int k = 0; k < 32; k++) {
    const uint16_t w0 = (uint16_t)(16 * k), w1 = (uint16_t)(0x0200 + k);
    const uint32_t row = 0xA63A + 4 * (uint32_t)k;
    harness::set_rom(0x010000 | row, {(uint8_t)w0, (uint8_t)(w0 >> 8), (uint8_t)w1, (uint8_t)(w1 >> 8)});
    set_word(row, w0);
    set_word(row + 2, w1);
  }
  // Pose $3E's word.
  harness::set_rom(0x00FDCA + 2 * 0x3E, {0x3C, 0x5A});
}

// Every slot in use (state 2) with owner id $70 + k and recognisable bytes.
inline void full_table() {
  for (int k = 0; k < 29; k++)
    for (uint32_t i = 0; i < kSlot; i++) g_ram[slot(k) + i] = (uint8_t)(k * 16 + i + 1);
  for (int k = 0; k < 29; k++) {
    g_ram[slot(k)] = 0x02;
    g_ram[slot(k) + 25] = (uint8_t)(0x70 + k);
  }
  for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = (uint8_t)(0x11 + i % 7);
}

// A slot as the release leaves it (owner id 0, which a search for id 0
// finds) ...
inline void release(int k) {
  g_ram[slot(k)] = 0xFF;
  for (uint32_t i = 1; i < kSlot; i++) g_ram[slot(k) + i] = 0;
}
// ... and a free slot that no owner id of a map list matches.
inline void free_slot(int k) {
  release(k);
  g_ram[slot(k) + 25] = 0x6F;
}

// One map object entry: its game flag, second flag number and kind.
struct MapEntry {
  uint8_t flag;
  uint8_t second = 0;
  uint8_t kind = 0x00;
};

// The map's object list at $07:B013 + [$19B5]: an 8-byte header, 7-byte
// entries, then $FF.
inline void map_list(const std::vector<MapEntry>& entries) {
  set_word(0x19B5, kMapBase);
  std::vector<uint8_t> block(8, 0x00);
  for (const MapEntry& e : entries) {
    const uint8_t bytes[7] = {e.flag, e.second, 0x00, 0x00, 0x00, (uint8_t)(e.kind | 0x04), 0x00};
    block.insert(block.end(), bytes, bytes + 7);
  }
  block.push_back(0xFF);
  for (size_t i = 0; i < block.size() && i < 256; i++)
    harness::set_rom(0x07B013 + kMapBase + (uint32_t)i, {block[i]});
}

// A whole flag byte, so the test does not depend on the bit order of the
// mask table.
inline void flag(uint32_t array, uint8_t n, bool on) { g_ram[array + (n >> 3)] = on ? 0xFF : 0x00; }
constexpr uint32_t kGameFlags = 0x0EA8, kSecondFlags = 0x0EC8;

// The per-map flag table: map $21's row with flag f set or clear.
inline void per_map(uint8_t f, bool on, bool row = true) {
  g_ram[0x0E91] = 0x21;
  g_ram[0x0EE8] = 0x09;  // another map's row first
  g_ram[0x0EEC] = row ? 0x21 : 0x0A;
  g_ram[0x0EED + (f >> 3)] = on ? 0xFF : 0x00;
  g_ram[0x0EF0] = 0x00;
}

}  // namespace b000
