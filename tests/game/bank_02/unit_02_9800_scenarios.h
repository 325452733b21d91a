// Shared pieces of the tests of the unit $02:9800: the record table, the
// random state, the scenarios on the caller's page $0400 and the inputs that
// take every entry down its paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "tests/game/bank_02/unit_02_scenarios.h"

namespace unit02_9800 {

using namespace unit02;

// Slot k's record at $0800 + $80 k, its base word in the table at $02:8F4A
// (ROM for DB $02, the same words in the work RAM that DB $7E reads).
inline uint16_t base_of(uint32_t k) { return (uint16_t)(0x0800 + 0x80 * k); }
inline void record_table() {
  for (uint32_t k = 0; k < 8; k++) {
    const uint32_t at = 0x8F4A + 2 * k;
    set_rom(0x020000 | at, {(uint8_t)base_of(k), (uint8_t)(base_of(k) >> 8)});
    set_word(at, base_of(k));
  }
}

// The random state of $00:9783 and the word it mixes in.
inline void random_state(uint16_t state) {
  g_sram[0x1FFE] = (uint8_t)state;
  g_sram[0x1FFF] = (uint8_t)(state >> 8);
  set_word(0x0E96, 0x0102);
}
inline uint16_t state_now() { return (uint16_t)(g_sram[0x1FFE] | g_sram[0x1FFF] << 8); }

// Scenarios on the caller's page $0400, with the record table, save RAM for
// the random state and the divider's "results" that DB $7E reads as memory.
inline Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k = jsr_scenario(name, target, p, db, [setup] {
    record_table();
    random_state(0x1234);
    set_word(0x4214, 0x0011);
    set_word(0x4216, 0x0022);
    if (setup) setup();
  }, 0x0400);
  k.sram = Sram::LoRom;
  return k;
}

inline uint8_t dp(uint8_t at) { return g_ram[0x0400 + at]; }
inline void set_dp(uint8_t at, uint8_t v) { g_ram[0x0400 + at] = v; }

// The record of $048D (the slot given); $048B names slot 5, whose fields
// would give other results.
inline void records(uint8_t slot, uint8_t f10, uint8_t f2f, uint8_t f3f, uint8_t f41) {
  g_ram[0x048D] = slot;
  g_ram[0x048B] = 5;
  const uint16_t r = base_of(slot), other = base_of(5);
  g_ram[r + 0x10] = f10;
  g_ram[r + 0x2F] = f2f;
  g_ram[r + 0x3F] = f3f;
  g_ram[r + 0x41] = f41;
  g_ram[other + 0x10] = 0xFF;
  g_ram[other + 0x2F] = 0x00;
  g_ram[other + 0x3F] = 0x01;
  g_ram[other + 0x41] = 0x02;
}

// Inputs that take every entry down its paths: the record of slot 1 with
// bit 7 of field $2F clear and field $10 above dp $00, and bits 5 and 4 of
// field $20 set (with D = $0400, dp $8D is the selector $048D, 1).
inline void inputs(uint8_t count, uint8_t de, uint8_t flags) {
  records(1, 0x40, 0x00, 0x10, 0x90);
  set_dp(0x12, 0x9C);
  set_dp(0x14, 0xE3);
  set_dp(0x15, 0x47);
  set_dp(0x28, 0xB2);
  set_dp(0xE1, 0x6A);
  set_dp(0xB7, 0x70);
  set_dp(0x8B, count);
  set_dp(0x00, 0x20);
  set_dp(0xDE, de);
  set_dp(0x11, flags);
  set_dp(0x4E, 0x41);
  g_ram[base_of(1) + 0x20] = 0x30;
  g_ram[base_of(1) + 0x23] = 0x5C;
  g_ram[base_of(1) + 0x25] = 0x13;
  g_ram[base_of(1) + 0x3E] = 0x24;
  g_ram[base_of(1) + 0x50] = 1;
  set_regs(0x6600, 0x1111, 0x2222);
}

// Every entry this window's tests run, the handler entries of $02:9000
// that go on here among them.
inline const uint32_t kEntries[] = {0x029812, 0x029820, 0x02982E, 0x029836, 0x029844, 0x029854, 0x029864,
                                    0x029868, 0x02987E, 0x029886, 0x02988E, 0x029895, 0x029904, 0x029964,
                                    0x02999D, 0x0299C4, 0x0297D9, 0x0297F6, 0x0297FF};

// An entry called with S given before the call's push: the whole routine is
// the interpreter's when the entry S lies in $1FFB-$6004. Above $6000 the
// stack is the save RAM of the HiROM window.
inline Scenario stack_case(uint32_t e, uint16_t s) {
  Scenario k = one(hex(e) + " s " + hex(s), e, kM1X0, 0x7E, [] { inputs(0, 0, 0); });
  k.s = s;
  if (s > 0x6000) k.sram = Sram::HiRom;
  k.tier = s == 0x1FFD || s == 0x6006 ? (long)e : -2;
  return k;
}

// ---- $9A4A-$9E78: the value formulas, the record word fetch, the tenth step,
// the scaled sums, the record byte accessors and the product / 100.

constexpr uint8_t kM0X0 = 0x00;

// Points slot k of the record table at base (ROM and the copy DB $7E reads).
inline void slot_base(uint32_t k, uint16_t base) {
  const uint32_t at = 0x8F4A + 2 * k;
  set_rom(0x020000 | at, {(uint8_t)base, (uint8_t)(base >> 8)});
  set_word(at, base);
}

// The cells these routines read: the caller's page $0400 (dp $3B the tenth
// step's switch, dp $39 the mode of $9727), the record of $048B (slot 5,
// word $16 and byte $25), the record of $048D (slot 1, word $16 and bytes
// $21, $3C, $3D), $04DD and the product that $9E5A divides.
inline void formula_inputs(uint8_t c3b, uint8_t mode39) {
  records(1, 0x40, 0x00, 0x10, 0x90);
  set_dp(0x12, 0x9C);
  set_dp(0x14, 0xE3);
  set_dp(0x15, 0x47);
  set_dp(0xDD, 0xB5);
  set_dp(0xDE, 0x6E);
  set_dp(0x3B, c3b);
  set_dp(0x39, mode39);
  set_dp(0xB3, 0x07);
  set_word(base_of(5) + 0x16, 0x1234);
  g_ram[base_of(5) + 0x25] = 0xC8;
  set_word(base_of(1) + 0x16, 0x03E8);
  g_ram[base_of(1) + 0x21] = 0x81;
  g_ram[base_of(1) + 0x3C] = 0x5A;
  g_ram[base_of(1) + 0x3D] = 0xA5;
  g_ram[0x04DD] = 0x10;
  set_word(0x009E, 0x614E);
  set_word(0x00A0, 0x00BC);
  set_regs(0x6605, 0x1111, 0x2222);
}

// The 15 entries with the widths of their functions.
struct FormulaEntry {
  uint32_t entry;
  uint8_t p;
};
inline const FormulaEntry kFormulaEntries[] = {
    {0x029A4A, kM1X0}, {0x029A69, kM1X0}, {0x029A7B, kM1X0}, {0x029A8B, kM1X0}, {0x029AA5, kM1X0},
    {0x029AAE, kM1X0}, {0x029AD2, kM0X0}, {0x029ADA, kM1X0}, {0x029B02, kM0X0}, {0x029B34, kM1X0},
    {0x029DF8, kM1X0}, {0x029E0A, kM1X0}, {0x029E12, kM1X0}, {0x029E36, kM1X0}, {0x029E5A, kM1X0}};

// As stack_case, for these entries.
inline Scenario formula_stack_case(const FormulaEntry& e, uint16_t s) {
  Scenario k = one(hex(e.entry) + " s " + hex(s), e.entry, e.p, 0x7E, [] { formula_inputs(0x44, 0x00); });
  k.s = s;
  if (s > 0x6000) k.sram = Sram::HiRom;
  k.tier = s == 0x1FFD || s == 0x6006 ? (long)e.entry : -2;
  return k;
}

}  // namespace unit02_9800
