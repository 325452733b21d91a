// The world of the field-scene routine tests of $0B:8000-$8658 on the
// console core: the synthetic tables and work RAM each routine reads, and
// the two ways a value test runs a scenario. All tables are synthetic and
// written by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"

namespace field0b {

using namespace harness;

inline constexpr uint8_t kM1X0 = 0x20;
inline constexpr uint32_t kStub = 0x0BF000;  // a JSR caller outside the listing
inline constexpr uint32_t kMap = 0x18000, kProps = 0x1D174;

inline uint16_t word(uint32_t off) { return ram_word(off); }
inline void set_word(uint32_t off, uint16_t v) { set_ram_word(off, v); }
inline void rom_word(uint32_t a24, uint16_t v) { set_rom(a24, {(uint8_t)v, (uint8_t)(v >> 8)}); }
inline void rom_fill(uint32_t a24, uint32_t n, uint8_t seed) {
  for (uint32_t i = 0; i < n; i++) set_rom(a24 + i, {(uint8_t)(seed + 29 * i + (i * i >> 2))});
}

// ---- the scene header load's world ----

// Scene `scene`'s header at header offset $0100 + 8 * scene, byte 1 = record,
// byte 2 = word index, bytes 5 and 6 the packed code's sources.
inline void header(uint8_t scene, uint8_t record, uint8_t word_index, uint8_t b5, uint8_t b6) {
  uint16_t off = (uint16_t)(0x0100 + 8 * scene);
  rom_word(0x07AF3B + 2 * scene, off);
  set_rom(0x07B013 + off, {(uint8_t)(0x80 | scene), record, word_index, 0x33, 0x44, b5, b6});
}
inline void flags_world() {
  // Flag n uses the mask 1 << (n AND 7).
  for (int j = 0; j < 8; j++) set_rom(0x0097FB + 2 * j, {(uint8_t)(0x80 >> j), 0x00});
  rom_fill(0x07F7C3, 32, 0x61);
  rom_fill(0x0B8CD9, 0x400, 0x17);
  rom_fill(0x0C87D9, 16, 0xA3);
  rom_fill(0x0B8892, 0x200, 0x4D);
  fill(0x0EC8, 0x80, 0x5A);
  g_ram[0x0E88] = 3;
  set_word(0x19F1, 0x2468);
  g_ram[0x1A5B] = 0x77;
  g_ram[0x0E8B] = 0x09;
  set_regs(0x1234, 0x5678, 0x9ABC);
}
inline void header_world(uint8_t pending, bool f3, uint8_t record, uint8_t word_index, uint8_t b5, uint8_t b6) {
  flags_world();
  g_ram[0x19F0] = pending;
  g_ram[0x0EC6] = (uint8_t)(0x04 | (f3 ? 0x08 : 0x00));  // flags $F2 set, $F3 as given
  header(pending, record, word_index, b5, b6);
}

// ---- the display parameter load's world ----
inline void display_world(uint8_t k, uint8_t byte0, uint8_t o) {
  rom_fill(0x0B8296, 20, 0x21);
  rom_fill(0x0B844F, 0xAC, 0x90);
  uint32_t e = 0x0B844F + (uint8_t)(4 * (k - 1));
  set_rom(e, {byte0, 0xB1, 0xB2, 0xB3});
  set_rom(0x0B84DF + 4 * ((byte0 >> 4) & 7), {0xC0, 0xC1, o, 0xC3});
  fill(0x1A4A, 16, 0x3C);
  g_ram[0x1A55] = k;
  set_word(0x190C, 0xAAAA);
  set_word(0x190E, 0xBBBB);
  set_regs(0x5A5A, 0x1111, 0x2222);
}

// ---- the cell look-up's world ----
// The property word of code n is `prop(n)`; the position is `pos`, the row
// length `w`.
inline void cell_world(uint16_t pos, uint8_t w, uint8_t cell, uint16_t word0, uint8_t e8d) {
  for (int n = 0; n < 128; n++) set_word(kProps + 2 * n, (uint16_t)(0x0100 * n + (n & 0x0F)));
  uint16_t i = (uint16_t)((pos & 0x3F) + (pos >> 8) * w);
  // Index $A000 and up is $80:2000 on: nothing of work RAM.
  if (kMap + i < 0x20000) g_ram[kMap + i] = cell;
  set_word(kProps + 2 * (cell & 0x7F), word0);
  set_word(0x0E89, pos);
  g_ram[0x1924] = w;
  g_ram[0x0E8D] = e8d;
  g_ram[0x19B4] = 0xA7;
  g_ram[0x1910] = 0x00;
  rom_fill(0x0B8324, 20, 0x71);
  set_regs(0x4321, 0x8765, pos);
}

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;

  Scenario& add(std::string name, uint32_t target, Call call, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, call, kM1X0, std::move(setup)});
    Scenario& k = s.back();
    if (call.kind != Entry::Jsl) k.stub = kStub;
    return k;
  }
};


inline Scenario one(const char* name, uint32_t target, Call call, uint8_t db, std::function<void()> setup) {
  Scenario k{name, target, call, kM1X0, std::move(setup)};
  if (call.kind != Entry::Jsl) k.stub = kStub;
  k.db = db;
  return k;
}
template <typename F>
void both(const Scenario& k, F check) {
  run_both_ways(GAME_LISTING_IMAGE, k, check);
}

}  // namespace field0b
