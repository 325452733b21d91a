// Differential runs of the block totals $00:91D4 (both names) and the row
// values $00:90A3 through the harness (tests/game/harness.h): interpreted only
// against native, under the bridge's bounce owner with a deadline at every
// native boundary, and called directly without an owner; the state without a
// function of the totals (the interpreter runs it and calls the native
// column routines), decimal mode, the direct-page guard of the row values on
// both sides, and the stack on both sides of $1FFB and $6004. The look-up
// $02:8AE0 that the row fill calls is the fixture of unit_9000_scenarios.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/game/bank_00/unit_00_9000_scenarios.h"

namespace {

using namespace unit9000;

void pattern_rows() { fill(0x3669, 0xE0, 0x3B); }

void totals(Table& t) {
  for (uint8_t p : kStates)
    for (uint16_t a : {0x0000, 0x0001, 0x00FE})
      for (bool decimal : {false, true}) {
        if (decimal && a != 0x0001) continue;
        Scenario& k = t.add("totals a " + hex(a) + " p " + hex(p) + (decimal ? " decimal" : ""), 0x0091D4, false,
                            (uint8_t)(p | (decimal ? 0x08 : 0) | 0x01), [a] {
                              pattern_rows();
                              fill(0x1000, 0x100, 0x62);
                              regs(a, 0x4321, 0x8765);
                            });
        k.d = 0x0220;
        k.db = 0x7F;
        k.tier = native(0x91D4, p) ? -1 : 0x91D4;
      }
  stack_sweep(t, "totals", 0x0091D4, false, kM0X0, [] { pattern_rows(); }, 8);
  stack_sweep(t, "totals M1X0", 0x0091D4, false, kM1X0, [] { regs(1, 0, 0); }, 1);
}

void row_values(Table& t) {
  struct Case {
    uint8_t d31, d35, d36, d37;
  } cases[] = {{0x80, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00}, {0x80, 0xA1, 0x00, 0x00},
               {0x80, 0xA1, 0xFF, 0x80}, {0x80, 0x00, 0x03, 0x00}, {0x7F, 0x40, 0x80, 0x00}};
  for (const Case& c : cases)
    for (uint8_t y : {0x00, 0x50}) {
      Scenario& k = t.add("values " + hex(c.d31) + " " + hex(c.d35) + " " + hex(c.d36) + " " + hex(c.d37) + " y " +
                              hex(y),
                          0x0090A3, false, kM1X1, [c, y] {
                            lookup_routine(Lookup{});
                            pattern_rows();
                            g_ram[0x0931] = c.d31, g_ram[0x0935] = c.d35, g_ram[0x0936] = c.d36, g_ram[0x0937] = c.d37;
                            regs(0x00AA, 0xBB, y);
                          });
      k.d = 0x0900;
      k.tier = c.d31 == 0x80 && !c.d35 && !c.d36 && !c.d37 ? -1 : lookup_tier();
      k.cuts_per_pc = 2;
    }
  // D + $31 at $2000 hands over at once; at $1FFF the load of D + $35 does.
  for (uint16_t d : {0x1FCF, 0x1FCE}) {
    Scenario& k = t.add("values d " + hex(d), 0x0090A3, false, kM1X1, [] {
      lookup_routine(Lookup{});
      g_ram[0x1FFF] = 0x80;
    });
    k.d = d;
    k.tier = d == 0x1FCF ? 0x90A3 : 0x90AA;
  }
  stack_sweep(t, "values", 0x0090A3, false, kM1X1, [] {
    lookup_routine(Lookup{});
    g_ram[0x31] = 0x80, g_ram[0x35] = 0x40;
  }, 20);
  // The value runs above cut every boundary already.
  for (size_t i = t.s.size() - 25; i < t.s.size(); i++) t.s[i].cuts_per_pc = 1;
}

TEST(Unit9000ValuesDifferential, BlockTotals) { check(totals, 300); }
TEST(Unit9000ValuesDifferential, RowValues) { check(row_values, 100); }

}  // namespace
