// Small helpers of the harness's value tests: work-RAM words, hexadecimal
// names, scenario names that outlive their tables, and one scenario run both
// ways (without a bounce owner and under one) with the same check after each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "tests/game/harness.h"

namespace harness {

inline uint16_t ram_word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
inline void set_ram_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// Scenario names are C strings: this keeps each one for the whole test run.
inline const char* kept_name(std::string_view name) {
  static std::deque<std::string> names;
  names.emplace_back(name);
  return names.back().c_str();
}

// Runs k as a native caller calls it (a callee's hand-over interpreted to its
// return) and under the bounce owner, checking the machine after each.
template <typename F>
void run_both_ways(const char* image, const Scenario& k, F check) {
  {
    SCOPED_TRACE("called");
    run_called(image, k);
    check();
  }
  {
    SCOPED_TRACE("owner");
    run_native(image, k);
    check();
  }
}

}  // namespace harness
