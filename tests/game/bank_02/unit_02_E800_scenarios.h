// Shared pieces of the $02:E800 unit's differential tests: the mask tables
// as DB $7E sees them, the OAM slot bitmap, and the entry-S cases of every
// function.
#pragma once

#include <cstdint>

#include "tests/game/bank_02/unit_02_scenarios.h"

namespace unit02_E800 {

using namespace unit02;

constexpr uint8_t kM1X1 = 0x30;

// The mask and claim tables in the work RAM that DB $7E reads (DB $02 reads
// the listing's).
inline void masks() {
  for (int i = 0; i < 4; i++) {
    g_ram[0xEB10 + i] = (uint8_t)(0x03 << (2 * i));
    g_ram[0xEB2C + i] = (uint8_t)(0x01 << (2 * i));
  }
  for (int i = 0; i < 8; i++) g_ram[0xE98A + i] = (uint8_t)(0xA0 + i);
}

// The bitmap at $0B00: bits 0 to set_below - 1 set, the rest of $0B00-$0B1F
// clear (bit n is bit n & 7 of its byte, the stand-in masks' order).
inline void bitmap(int set_below) {
  for (int i = 0; i < 0x20; i++) g_ram[0x0B00 + i] = 0;
  for (int n = 0; n < set_below; n++) g_ram[0x0B00 + (n >> 3)] |= (uint8_t)(1 << (n & 7));
}

struct Function {
  uint32_t entry;
  uint8_t p;
};
inline constexpr Function kFunctions[] = {
    {0x02E8CD, kM1X1}, {0x02E905, kM1X1}, {0x02E930, kM1X1}, {0x02E969, kM1X1},
    {0x02E992, kM1X1}, {0x02E9F7, kM1X1}, {0x02EA60, kM1X1}, {0x02EA7F, kM1X1},
    {0x02EA9F, kM1X1}, {0x02EACA, kM1X0}, {0x02EACA, kM1X1}, {0x02EB14, kM1X1}};

// A function entered with this entry S: $1FFB and $6004 hand the routine
// over at its entry, $1FFA and $6005 run it (save RAM backs $00:6000 when
// the machine maps it there).
inline Scenario stack_case(const Function& f, uint16_t entry_s) {
  Scenario k = jsr_scenario(hex(f.entry) + " " + hex(f.p) + " s " + hex(entry_s), f.entry, f.p, 0x7E, [] {
    masks();
    bitmap(5);
    set_regs(0x0003, 2, 1);
  }, 0x0300);
  k.s = (uint16_t)(entry_s + 2);
  if (entry_s > 0x6000) k.sram = Sram::HiRom;
  k.tier = entry_s == 0x1FFB || entry_s == 0x6004 ? (long)f.entry : -2;
  k.cuts_per_pc = 2;
  return k;
}

}  // namespace unit02_E800
