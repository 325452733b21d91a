// The shared world of the $01:F000-$F7FF console tests: cases built from a
// name, an entry and DB, the run of a group (values, then the comparison with
// the interpreter), and the field object table.
#pragma once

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

namespace f000 {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;

using unit01::set_word;
using unit01::word;

using valuecases::Case;
using valuecases::make;
using valuecases::put;
using valuecases::run_group;

constexpr uint16_t kKey = 0x0A0B;

// Every record free, one beyond the 22 that stands on the key, and the
// results marked so that a failed search shows it kept them.
inline void objects() {
  for (uint32_t i = 0; i < 23; i++) {
    const uint32_t r = 0x1A72 + 26 * i;
    g_ram[r] = 0x80;
    set_word(r + 0x0B, kKey);
    g_ram[r + 0x0D] = 0x18;
    g_ram[r + 0x0E] = 0x00;
    g_ram[r + 0x0F] = (uint8_t)(0xC0 + i);
  }
  g_ram[0x1A72 + 26 * 22] = 0x00;
  g_ram[0x19E6] = 0xAA;
  set_word(0x19E8, 0xBBBB);
  g_ram[0x19EC] = 0xCC;
}
inline void object(uint32_t i, uint8_t status, uint16_t pos, uint8_t flags, uint8_t level) {
  const uint32_t r = 0x1A72 + 26 * i;
  g_ram[r] = status;
  set_word(r + 0x0B, pos);
  g_ram[r + 0x0D] = flags;
  g_ram[r + 0x0E] = level;
}

}  // namespace f000
