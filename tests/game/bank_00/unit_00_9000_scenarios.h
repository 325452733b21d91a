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

#include "runtime/exec/contract/dispatch.h"
#include "tests/game/harness.h"

namespace unit9000 {

using namespace harness;

constexpr uint8_t kM0X0 = 0x00, kM0X1 = 0x10, kM1X0 = 0x20, kM1X1 = 0x30;
constexpr uint8_t kStates[] = {kM0X0, kM0X1, kM1X0, kM1X1};

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  Scenario& add(std::string name, uint32_t target, Call call, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, call, p, std::move(setup)});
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
// The look-up routine at $02:8AE0 as its callers know it: P, DB and D saved,
// DB = $02 and D = $0400, the chosen bytes at $0438, $04DB-$04DC and
// $04E3-$04E9 and, when asked, a replacement of the value at $043A;
// everything given back by RTL. With the routine in the program the
// listing's code runs: every value below $FF falls in the first range,
// whose code $30 goes straight on at $8B63, where this fixture's rest of the
// record copy stores the bytes. Without it the whole routine is written here.
struct Lookup {
  uint8_t b438 = 0x38, db = 0xD1, dc = 0xD2;
  uint8_t e3_e9[7] = {0xE3, 0x0F, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};  // $04E4: the flag byte
  int value = -1;  // the new $043A (-1: kept)
};
inline void lookup_routine(const Lookup& l) {
  const bool listed = program_has(0x028AE0, 2) && program_has(0x028AE0, 3);
  std::vector<uint8_t> code;
  if (listed)
    code = {0xE2, 0x20};  // SEP #$20 (D = $0400 from $8B0F, DB pushed)
  else
    code = {0x08, 0x8B, 0x0B, 0xE2, 0x30,  // PHP PHB PHD SEP #$30
            0xA9, 0x02, 0x48, 0xAB,        // LDA #$02 PHA PLB
            0xF4, 0x00, 0x04, 0x2B};       // PEA $0400 PLD
  auto store = [&](uint8_t v, uint8_t dp) { code.insert(code.end(), {0xA9, v, 0x85, dp}); };  // LDA #v STA dp
  store(l.b438, 0x38);
  store(l.db, 0xDB);
  store(l.dc, 0xDC);
  for (int i = 0; i < 7; i++) store(l.e3_e9[i], (uint8_t)(0xE3 + i));
  if (l.value >= 0) store((uint8_t)l.value, 0x3A);
  if (listed) {
    code.insert(code.end(), {0xAB, 0x60});  // PLB RTS
    set_rom(0x028B06, {0xFF});
    set_rom(0x028B0A, {0x30});
  } else {
    code.insert(code.end(), {0x2B, 0xAB, 0x28, 0x6B});  // PLD PLB PLP RTL
  }
  uint32_t a = listed ? 0x028B63 : 0x028AE0;
  for (uint8_t b : code) set_rom(a++, {b});
}
// Where a native caller's look-up goes to the interpreter: at the store to
// the multiplier in $8B0F (DB $02), or at the routine without it.
inline long lookup_tier() { return program_has(0x028AE0, 2) ? 0x028B24 : 0x028AE0; }

// One table per group of routines.
inline void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

}  // namespace unit9000
