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

#include "runtime/exec/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/unit_01_8000_scenarios.h"

namespace f000 {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;

using unit01::set_word;
using unit01::word;

// DB-relative bytes at or above $8000: ROM of the data bank, or work RAM
// for DB $7E/$7F.
inline void put(uint8_t db, uint16_t addr, std::initializer_list<uint8_t> bytes) {
  if (db == 0x7E || db == 0x7F) {
    uint16_t a = addr;
    for (uint8_t b : bytes) g_ram[(uint32_t)(db & 1) << 16 | a++] = b;
  } else {
    set_rom((uint32_t)db << 16 | addr, bytes);
  }
}

struct Case {
  Scenario k;
  std::function<void()> check;
};

inline std::deque<std::string> g_names;
inline Case make(const std::string& name, uint32_t target, uint8_t db, std::function<void()> setup,
                 std::function<void()> check) {
  char tag[16];
  std::snprintf(tag, sizeof tag, " db %02X", db);
  g_names.push_back(name + tag);
  Case c{Scenario{g_names.back().c_str(), target, false, kM1X0, std::move(setup)}, std::move(check)};
  c.k.db = db;
  return c;
}

// Values first (called directly and under the owner), then the comparison
// with the interpreter.
inline void run_group(const std::vector<Case>& cases, size_t min_native) {
  std::vector<Scenario> all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k.name);
    if (c.check) {
      if (c.k.direct) {
        SCOPED_TRACE("called");
        run_called(GAME_LISTING_IMAGE, c.k);
        c.check();
      }
      if (c.k.call.kind != Entry::Dispatch) {
        SCOPED_TRACE("owner");
        run_native(GAME_LISTING_IMAGE, c.k);
        c.check();
      }
    }
    all.push_back(c.k);
  }
  if (::testing::Test::HasFailure()) return;
  check_all(GAME_LISTING_IMAGE, all, min_native);
}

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
