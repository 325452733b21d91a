// The reset of sprites 64-127 and the tile build of $01:E741-$E810 on the
// console core (tests/game/harness.h over SnesInit), entered from a JSR
// caller in bank $01: every scenario's native runs are compared with
// interpreted ones at every boundary. The tile build's WRAM-port and
// multiplier work runs in the interpreter; the value test puts known
// expansions in place of $E811-$E95E; what they write into bank $7F is
// compared with the rest of work RAM.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

// The source tiles: the block at $04:F5A0 (tiles 0-31) and the 144 tiles
// from $07:DDC4.
void sources() {
  for (uint32_t i = 0; i < 32 * 24; i++) set_rom(0x04F5A0 + i, {(uint8_t)(i * 13 + 1)});
  for (uint32_t i = 0; i < 144 * 24; i++) set_rom(0x07DDC4 + i, {(uint8_t)(i * 7 + 5)});
}

Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k = scenario(name, target, false, p, db, sources, std::move(setup));
  k.tier = -2;
  return k;
}

// Known expansions in place of $E811-$E95E, so that the tiles the build
// writes show which expansion made them: $E811 only sets 16-bit registers;
// $E846, $E899, $E8CD and $E90D each write the 24 bytes at DB:Y through the
// port (EOR #$FF, ORA #$0F, AND #$F0, unchanged) and then 8 zeros, leave Y on
// the next tile and keep X; the command list asks for tile 5 by each of them.
void expansion_stand_ins() {
  set_rom(0x01E811, {0xC2, 0x30, 0x60});  // rep #$30; rts
  struct {
    uint32_t at;
    std::initializer_list<uint8_t> op;
  } const ops[] = {{0x01E846, {0x49, 0xFF}}, {0x01E899, {0x09, 0x0F}}, {0x01E8CD, {0x29, 0xF0}}, {0x01E90D, {0xEA}}};
  for (const auto& e : ops) {
    std::vector<uint8_t> code = {0xE2, 0x20, 0xC2, 0x10, 0xDA, 0xA2, 0x18, 0x00, 0xB9, 0x00, 0x00};
    code.insert(code.end(), e.op.begin(), e.op.end());
    code.insert(code.end(), {0x8D, 0x80, 0x21, 0xC8, 0xCA, 0xD0, (uint8_t)(-(int)(10 + e.op.size())), 0xA2, 0x08,
                             0x00, 0x9C, 0x80, 0x21, 0xCA, 0xD0, 0xFA, 0xFA, 0x60});
    for (size_t i = 0; i < code.size(); i++) set_rom(e.at + (uint32_t)i, {code[i]});
  }
  set_rom(0x01E95E, {0x05, 0x45, 0x85, 0xC5, 0xFF});
}

TEST(Unit01_E000TilesConsole, TheBuildFillsTheFourAreasThroughThePort) {
  Scenario k = one("E76B values", 0x01E76B, kM1X0 | 0x41, 0x01, expansion_stand_ins);
  k.tier = 0x01E77E;
  both(k, [] {
    // Tile 5 by the stand-in of $E90D (list byte $05) at $7F:0E00, the
    // first of the 136 at $7F:1A00, the 16 of $E7F5 at $7F:4200.
    for (uint32_t b = 0; b < 24; b++) {
      ASSERT_EQ(g_ram[0x10E00 + b], (uint8_t)((5 * 24 + b) * 13 + 1)) << b;
      ASSERT_EQ(g_ram[0x11A00 + b], (uint8_t)(b * 7 + 5)) << b;
      ASSERT_EQ(g_ram[0x14200 + b], (uint8_t)((16 * 24 + b) * 13 + 1)) << b;
    }
    // Tile 5 again by the other three: $45 by $E8CD, $85 by $E899, $C5 by $E846.
    const uint8_t first = (uint8_t)(5 * 24 * 13 + 1);
    EXPECT_EQ(g_ram[0x10E20], first & 0xF0);
    EXPECT_EQ(g_ram[0x10E40], first | 0x0F);
    EXPECT_EQ(g_ram[0x10E60], first ^ 0xFF);
    EXPECT_EQ(g_ram[0x10E18], 0x00) << "the stand-ins' last 8 bytes";
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
    EXPECT_EQ(g_cpu.db, 0x01);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// The exits, the reset and the second build (16 tiles) at every boundary.
void short_runs(std::vector<Scenario>& t, uint8_t db) {
  const std::string b = " db " + hex(db);
  Scenario k = one("E76B map 2" + b, 0x01E76B, kM1X0 | 0x81, db, [] {
    g_ram[0x0E91] = 0x02;
    set_regs(0x1234, 0x5678, 0x9ABC);
  });
  k.tier = -1;
  t.push_back(k);
  k = one("E7F5" + b, 0x01E7F5, kM0X0, db, nullptr);
  k.tier = 0x01E7FB;
  t.push_back(k);
  for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0xC3)}) {
    k = one("E741 " + hex(p) + b, 0x01E741, p, db, [] { fill(0x0D00, 0x130, 9); });
    k.tier = -1;
    t.push_back(k);
  }
}

TEST(Unit01_E000TilesConsole, TheExitsTheResetAndTheSecondBuildAgreeAtEveryBoundaryWithDb01) {
  std::vector<Scenario> t;
  short_runs(t, 0x01);
  check_all(GAME_LISTING_IMAGE, t, 30);
}

TEST(Unit01_E000TilesConsole, TheExitsTheResetAndTheSecondBuildAgreeAtEveryBoundaryWithDb7E) {
  std::vector<Scenario> t;
  short_runs(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 30);
}

}  // namespace
