// The scenario tables of the unit $00:9000-$97FF for the differential
// harness (tests/game/harness.h): a table that keeps its scenarios' names,
// the states with a native function, and the stack sweep at the window
// $1FFB-$6004, shared by the unit's differential test files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/dispatch.h"
#include "tests/game/harness.h"

namespace unit9000 {

using namespace harness;

constexpr uint8_t kM0X0 = 0x00, kM0X1 = 0x10, kM1X0 = 0x20, kM1X1 = 0x30;
constexpr uint8_t kStates[] = {kM0X0, kM0X1, kM1X0, kM1X1};

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  Scenario& add(std::string name, uint32_t target, bool jsl, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, jsl, p, std::move(setup)});
    return s.back();
  }
};

// The program has a native function for the entry in this M/X state (the
// scenarios are about native code: a state without one is interpreted on
// both sides).
inline bool native(uint32_t entry, uint8_t p) {
  const DispatchEntry* r = dispatch_row(entry);
  return r && r->variants[(p >> 5 & 1) * 2 + (p >> 4 & 1)];
}

// A, X and Y at the call; with X = 1 only the index registers' low bytes.
inline void regs(uint16_t a, uint16_t x, uint16_t y) {
  uint16_t m = g_cpu.flag_x ? 0xFF : 0xFFFF;
  set_regs(a, x & m, y & m);
}
inline void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
inline void sram_word(uint16_t off, uint16_t v) {
  g_sram[off] = (uint8_t)v;
  g_sram[off + 1] = (uint8_t)(v >> 8);
}
inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
// Below the window only the entry S counts (the routine's own pushes move
// away from it and its pulls never go above it); above it every push, pull
// and call meets $6005 and $6004 for some S at the stub (the stack then lies
// in the HiROM save-RAM window).
inline void stack_sweep(Table& t, const std::string& what, uint32_t target, bool jsl, uint8_t p,
                 std::function<void()> setup, uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, jsl, p, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, jsl, p, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}
// One table per group of routines.
inline void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

}  // namespace unit9000
