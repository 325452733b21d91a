// The cases of the $01:E800 unit's console tests: a scenario with its own
// value checks, run directly and under the bounce owner before the whole
// group is compared with interpreted runs; and the handler that the table
// jumps' stand-in tables lead to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"
#include "tests/game/bank_01/unit_01_value_cases.h"

namespace e800 {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;

using unit01::set_word;
using unit01::word;

using valuecases::Case;
using valuecases::put;
using valuecases::run_group;

// This unit's cases return natively unless they say otherwise.
inline Case make(const std::string& name, uint32_t target, uint8_t db, std::function<void()> setup,
                 std::function<void()> check) {
  Case c = valuecases::make(name, target, db, std::move(setup), std::move(check));
  c.k.tier = -1;
  return c;
}

// The entry's stack guard: S = $1FFA at the entry runs natively (up to
// `low`, the first interpreted instruction), $1FFB hands the routine over
// at its entry.
inline void entry_stacks(std::vector<Case>& cases, uint32_t target, const std::function<void()>& setup, long low) {
  for (uint16_t s : {0x1FFC, 0x1FFD}) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "%04X s %04X", target & 0xFFFF, s);
    Case c = make(tag, target, 0x01, setup, nullptr);
    c.k.s = s;
    c.k.tier = s == 0x1FFC ? low : (long)target;
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
}

// The four table jumps' stand-in tables stand at $01:E800; every handler
// is one at $01:8010 that notes A, X and Y at $0100-$0105 and returns.
inline void handlers() {
  for (int i = 0; i < 12; i++) set_rom(0x01E800 + 2 * i, {0x10, 0x80});
  set_rom(0x018010, {0x8D, 0x00, 0x01, 0x8E, 0x02, 0x01, 0x8C, 0x04, 0x01, 0x60});
  g_ram[0x0100] = 0xEE;
  set_word(0x0102, 0xEEEE);
  set_word(0x0104, 0xEEEE);
}
// X as the handler saw it: twice the table index.
// A is X's low byte after the doubling, unless `a` says otherwise.
inline void expect_handler(uint16_t x, int a = -1) {
  EXPECT_EQ(word(0x0102), x);
  EXPECT_EQ(g_ram[0x0100], a < 0 ? (uint8_t)x : (uint8_t)a);
}

}  // namespace e800
