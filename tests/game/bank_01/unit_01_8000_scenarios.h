// What the console tests of the unit $01:8000-$87FF share: scenarios for the
// differential harness (tests/game/harness.h) that keep their names, are
// entered from a JSR stub outside the listings (or the harness's JSL stub)
// and start in forced blank, and the check of one scenario's end state after
// both native runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace unit01 {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01F000;  // a JSR caller outside the listings

inline uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
inline void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// Scenario names must outlive the tables.
inline std::deque<std::string> g_names;

// `stand_ins` writes the callees of units not generated yet into the ROM;
// forced blank lets VRAM, CGRAM and OAM take every write.
inline Scenario scenario(std::string_view name, uint32_t target, Call call, uint8_t p, uint8_t db,
                         void (*stand_ins)(), std::function<void()> setup) {
  g_names.emplace_back(name);
  Scenario k{g_names.back().c_str(), target, call, p, [stand_ins, setup] {
               if (stand_ins) stand_ins();
               snes_write(g_snes, 0x2100, 0x80);
               if (setup) setup();
             }};
  if (call.kind != Entry::Jsl) k.stub = kStub;
  k.db = db;
  return k;
}

// The machine as each native run leaves it: called as a native caller calls
// it, then under the bounce owner.
template <typename F>
void both(const Scenario& k, F check) {
  {
    SCOPED_TRACE("called");
    run_called(GAME_LISTING_IMAGE, k);
    check();
  }
  {
    SCOPED_TRACE("owner");
    run_native(GAME_LISTING_IMAGE, k);
    check();
  }
}

}  // namespace unit01
