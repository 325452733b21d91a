// Value cases of the bank $01 console tests: a scenario with its own value
// checks, run directly and under the bounce owner before the whole group is
// compared with interpreted runs.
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

namespace valuecases {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;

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

// A case named with its DB; its hand-over is not checked unless set.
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

}  // namespace valuecases
