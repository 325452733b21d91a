// Shared pieces of the bank $02 units' console tests: scenarios entered by a
// JSR from a caller stub in bank $02 outside the listings, with the names
// kept alive beside the tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "tests/game/harness.h"

namespace unit02 {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;
constexpr uint32_t kStub = 0x02F000;

inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

inline void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
inline uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }

// The record-base table at $8F4A, in ROM and in the work RAM that DB $7E
// reads: slot k at base + stride x k.
inline void record_table(uint16_t base, uint16_t stride = 0x20) {
  for (uint32_t k = 0; k < 0x80; k++) {
    const uint16_t r = (uint16_t)(base + stride * k);
    set_rom(0x028F4A + 2 * k, {(uint8_t)r, (uint8_t)(r >> 8)});
    set_word(0x8F4A + 2 * k, r);
  }
}

inline std::deque<std::string> g_names;  // scenario names outlive the tables
inline Scenario jsr_scenario(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup,
                             uint16_t d = 0) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, p, std::move(setup)};
  k.stub = kStub;
  k.db = db;
  k.d = d;
  return k;
}

}  // namespace unit02
