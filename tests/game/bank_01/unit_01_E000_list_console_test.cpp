// The sprite list's loop $01:E6B2 on the console core (tests/game/harness.h
// over SnesInit), entered through its dispatch row as the routine at $E634
// goes on into it: the stub calls a caller routine that pushes D and DB and
// jumps to $E6B2, whose PLB, PLD and RTS at $E649 return past them to the
// stub. Every scenario's native runs are compared with interpreted ones, cut
// at every boundary and finished in the interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

constexpr uint16_t kD = 0x1CAE;
constexpr uint32_t kCaller = 0x01F700;  // the stub and the caller routine, outside the listings

struct Object {
  uint8_t row, col, flag, tile, attr;
};

// Records at $07:EB44 (row, column, flag, tile, attributes), then the end.
void list(const std::vector<Object>& objects) {
  uint32_t at = 0x07EB44;
  for (const Object& o : objects)
    for (uint8_t b : {o.row, o.col, o.flag, o.tile, o.attr}) set_rom(at++, {b});
  set_rom(at, {0x80});
}

// The window as $E634 leaves it at D: offsets $0010/$0008, columns 1-5 and
// rows 0-4 from the origin (2, 1); no entries made yet; the flag array at
// $0EA8 with flag $0B set.
void window(uint16_t d) {
  set_word(d + 0x02, 0x0010);
  set_word(d + 0x04, 0x0008);
  const uint8_t bytes[] = {0x01, 0x06, 0x00, 0x05, 0x02, 0x01};
  for (uint32_t i = 0; i < sizeof bytes; i++) g_ram[d + 0x06 + i] = bytes[i];
  for (uint32_t o = 0x0E; o < 0x12; o++) g_ram[d + o] = 0;
  g_ram[0x0EA8 + 1] = 0x08;
  fill(0x0D00, 0x120, 3);
}

// Eleven records: shown, left out by the window's edges, by a clear flag and
// by a set one, X past 255 and left of the origin, Y above it; more than four
// entries, so the high-table byte moves on.
const std::vector<Object> kRecords = {
    {0x01, 0x02, 0x00, 0x11, 0x21}, {0x00, 0x01, 0x00, 0x12, 0x22}, {0x05, 0x03, 0x00, 0x13, 0x23},
    {0x02, 0x06, 0x00, 0x14, 0x24}, {0x03, 0x05, 0x0B, 0x15, 0x25}, {0x03, 0x04, 0x0C, 0x16, 0x26},
    {0x04, 0x01, 0x00, 0x17, 0x27}, {0x7F, 0x02, 0x00, 0x18, 0x28}, {0x00, 0x05, 0x00, 0x19, 0x29},
    {0x02, 0x02, 0x00, 0x1A, 0x2A}, {0x01, 0x01, 0x00, 0x1B, 0x2B},
};

Scenario loop(const std::string& name, uint16_t d, uint16_t s, const std::vector<Object>& records) {
  Scenario k = scenario(name, 0x01E6B2, Entry::Dispatch, kM1X0, 0x07, nullptr, [d, records] {
    window(d);
    list(records);
    set_regs(0x0000, 0x0000, 0x0000);
  });
  k.caller_pushes = {0x0B, 0x8B};  // PHD, PHB
  k.stub = kCaller;
  k.d = d;
  k.s = s;
  // Called without an owner, the return past the caller's bytes takes the
  // dispatch road to a target without a row, which leaves S as a balanced
  // return would: only the owner's runs are compared.
  k.direct = false;
  return k;
}

TEST(Unit01_E000ListConsole, TheLoopEnteredAsE634LeavesItAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  Scenario k = loop("E6B2 list", kD, 0x01F0, kRecords);
  k.tier = -1;  // the return past the caller's bytes hands the stub back
  t.push_back(k);
  k = loop("E6B2 end first", kD, 0x01F0, {});
  k.tier = -1;
  t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

// The loop's every pass is cut by the test above: the guard runs cut each
// boundary twice at most.
TEST(Unit01_E000ListConsole, TheDirectPageGuardStandsAtTheWindowsEdge) {
  std::vector<Scenario> t;
  // D = $1FEE runs natively; $1FEF reads dp $10 as $1FFF and $2000 at $E71D.
  Scenario k = loop("E6B2 d 1FEE", 0x1FEE, 0x01F0, kRecords);
  k.tier = -1;
  k.cuts_per_pc = 2;
  t.push_back(k);
  k = loop("E6B2 d 1FEF", 0x1FEF, 0x01F0, kRecords);
  k.tier = 0x01E71D;
  k.cuts_per_pc = 2;
  t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_E000ListConsole, TheStackGuardsStandAtTheWindowsEdge) {
  std::vector<Scenario> t;
  // S = $1FFA at the entry (the stub starts at $1FFF): PHX, PLX and the JSL
  // run natively, and PLB; PLD finds S = $1FFB and hands over. From $1FF9
  // the pulls run natively and the RTS hands over.
  Scenario k = loop("E6B2 s 1FFA", kD, 0x1FFF, kRecords);
  k.tier = 0x01E64A;
  k.cuts_per_pc = 2;
  t.push_back(k);
  k = loop("E6B2 s 1FF9", kD, 0x1FFE, kRecords);
  k.tier = 0x01E64B;
  k.cuts_per_pc = 2;
  t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

// The values the loop leaves under the owner: the shown records'
// entries, the counters and the caller's D and DB pulled again.
TEST(Unit01_E000ListConsole, TheShownRecordsBecomeEntries) {
  Scenario k = loop("E6B2 values", kD, 0x01F0, kRecords);
  run_native(GAME_LISTING_IMAGE, k);
  {
    // Record 0: row 1, column 2 -> x = (2 - 2) x 16 + $10, y = (1 - 1) x 16 + $08.
    EXPECT_EQ(g_ram[0x0D00], 0x10);
    EXPECT_EQ(g_ram[0x0D01], 0x08);
    EXPECT_EQ(g_ram[0x0D02], 0x11);
    EXPECT_EQ(g_ram[0x0D03], 0x21);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.d, kD);
    EXPECT_EQ(g_cpu.db, 0x07);
  }
}

}  // namespace
