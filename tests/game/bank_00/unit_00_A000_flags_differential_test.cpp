// Differential runs of the flag commands $00:AEA2-$00:AEDA through the
// harness (tests/game/harness.h), as for the stores, and their results in
// both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/game/script_scenarios.h"

namespace {

using namespace scripttable;

// ---------------------------------------------------------------- flag commands

void flag_commands(Table& t) {
  for (uint32_t e : {0x00AEA2u, 0x00AEB5u, 0x00AEC7u, 0x00AEDAu}) {
    const std::string name = "flag " + hex(e);
    for (uint8_t n : {0x00, 0x07, 0x08, 0x55, 0xFF})
      for (uint16_t d : {0x0000, 0x0100, 0x0001}) {
        if (d && n != 0x00 && n != 0xFF) continue;
        Scenario& k = t.add(name + " n " + hex(n) + " d " + hex(d), e, [n] {
          put_script(0x038000, {n, 0xEE});
          fill(0x0EA8, 0x22, 0x5B), fill(0x00D0, 0x22, 0xA7);
          set_regs(0x4444, 0x1357, 0x2468);
        });
        k.d = d;
        k.p = 0x41;
        k.tier = -1;
      }
    // Setting a set flag, clearing a clear one.
    t.add(name + " same", e, [] {
      put_script(0x038000, {0x10, 0xEE});
      g_ram[0x0EAA] = g_ram[0x00D2] = 0x01;
      g_ram[0x0EAB] = g_ram[0x00D3] = 0x00;
    });
    pointer_guards(t, name, e, {0x2C, 0xEE});
    // The set and the clear of one array push and pull alike: the stack
    // window once per pair, over the whole depth of the bit routines.
    if (e == 0x00AEA2 || e == 0x00AEB5) stack(t, name, e, [] { put_script(0x038000, {0x2C, 0xEE}); }, 20);
  }
}

TEST(UnitAEA2Differential, FlagCommands) { check_group(flag_commands, 1500); }

// ---------------------------------------------------------------- results

// Flag n's bits in its array, D as at entry.
TEST(UnitAEA2Results, FlagCommands) {
  struct Case {
    uint32_t entry;
    uint16_t base;
    bool set;
  } cases[] = {{0x00AEA2, 0x0EA8, true}, {0x00AEC7, 0x0EA8, false}, {0x00AEB5, 0x00D0, true}, {0x00AEDA, 0x00D0, false}};
  for (const Case& c : cases)
    for (uint8_t n : {0x00, 0xFF}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.entry << " n " << int(n));
      Scenario k = command(c.entry, [c, n] {
        put_script(0x038000, {n, 0xEE});
        for (int i = 0; i < 0x21; i++) g_ram[c.base + i] = c.set ? 0x00 : 0xFF;
      });
      k.d = 0x0100;
      both(k, [c, n] {
        // The stand-in table's mask of bit b: bit b, and bit 7 - b above it.
        const uint16_t mask = (uint16_t)(1u << (n & 7) | (0x80u >> (n & 7)) << 8);
        const uint16_t before = c.set ? 0x0000 : 0xFFFF;
        const uint16_t want = c.set ? (uint16_t)(before | mask) : (uint16_t)(before & ~mask);
        EXPECT_EQ(ram_word(c.base + (n >> 3)), want);
        EXPECT_EQ(g_cpu.a, mask);
        EXPECT_EQ(g_cpu.d, 0x0100);
        EXPECT_EQ(ram_word(0x0117) | (uint32_t)g_ram[0x0119] << 16, 0x038001u);  // the pointer at D + $17
      });
    }
}

}  // namespace
