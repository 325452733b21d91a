// The field sprite update $01:A081-$A226 on the execution core's fake
// machine (a hand-over returns at once, as if the interpreter had finished
// the routine; an interpreted call only pulls its return address): the entry
// guards, the tail transfer from $A081 into $A08B, the record loop's calls
// of $A0D7, and the copy of $01:E634-$E73B inside $A08B, whose loop stays in
// the function although $E6B2 is an entry of the program's table.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20;

void enter(uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, kM1X0);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

size_t count_pc(uint16_t pc) { return (size_t)std::count(g_fake->insn_pcs.begin(), g_fake->insn_pcs.end(), pc); }

std::vector<std::string> functions_seen() {
  std::vector<std::string> out;
  for (const Mark& m : g_marks)
    if (std::find(out.begin(), out.end(), m.func) == out.end()) out.push_back(m.func);
  return out;
}

TEST(Unit01_A000Sprites, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
  } fns[] = {{bank_01_A081_M1X0, 0xA081}, {bank_01_A08B_M1X0, 0xA08B}, {bank_01_A0D7_M1X0, 0xA0D7}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, kM1X0);
      g_ram[0x19A5] = 0x80;
      g_ram[0x0E91] = 0x02;
      g_ram[0x0010] = 0xFF;
      for (uint32_t i = 0; i < 0x300; i++) g_ram[0x1A72 + i] = 0xFF;
    });
}

// The gate's taken BCC continues in $A08B's function, which returns to the
// gate's caller; the loop calls $A0D7 natively 22 times.
TEST(Unit01_A000Sprites, TheGateTailTransfersIntoTheModeChoice) {
  enter();
  g_ram[0x19A5] = 0x01;
  g_ram[0x0E91] = 0x02;
  for (uint32_t i = 0; i < 0x300; i++) g_ram[0x1A72 + i] = 0xFF;  // every record returns at once
  g_cpu.d = 0x0123;
  EXPECT_EQ(call_jsr(bank_01_A081_M1X0), 0);
  EXPECT_EQ(functions_seen(), (std::vector<std::string>{"bank_01_A081_M1X0", "bank_01_A08B_M1X0", "bank_01_A0D7_M1X0"}));
  EXPECT_TRUE(calls_of("tier_down").empty());
  EXPECT_TRUE(calls_of("interp_call").empty());
  EXPECT_EQ(count_pc(0xA0D7), 22u);
  EXPECT_EQ(count_pc(0xA0D6), 23u);  // each early return and the loop's own RTS
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.d, 0x0123);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// The map-object objects: a skipped row, a row without a flag and one whose
// flag is tested; $E741 runs in the interpreter (no function yet) or natively.
void objects() {
  g_ram[0x0E91] = 0x00;
  set_ram_word(0x0E89, 0x1005);
  set_ram_word(0x1CAE, 0x1005);
  g_ram[0x1CC0] = 0x01;
  const uint8_t table[] = {0x09, 0x03, 0x00, 0x11, 0x11,   // above the window
                           0x10, 0x00, 0x00, 0x21, 0x31,   // placed without a flag
                           0x0A, 0x0E, 0x06, 0x22, 0x32,   // flag 6 tested
                           0x80};
  for (size_t i = 0; i < sizeof table; i++) rom(0x07EB44 + (uint32_t)i) = table[i];
  // The flag test's mask words ($00:97FB + 2 * (7 - b)): bit b in the low byte.
  for (int b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), (uint16_t)(1 << b | (0x80 >> b) << 8));
}

TEST(Unit01_A000Sprites, TheCopiedLoopStaysInsideTheFunction) {
  ASSERT_NE(dispatch_row(0x01E6B2), nullptr) << "$E6B2 is in the entry table";
  for (uint8_t flags : {0x00, 0x40}) {
    SCOPED_TRACE(flags);
    enter();
    objects();
    g_ram[0x0EA8] = flags;
    EXPECT_EQ(call_jsr(bank_01_A08B_M1X0), 0);
    EXPECT_TRUE(calls_of("tier_down").empty());
    EXPECT_EQ(count_pc(0xE6B2), 4u);
    EXPECT_EQ(count_pc(0xE6DE), 3u);
    EXPECT_EQ(count_pc(0xE70A), flags ? 2u : 1u);
    // One frame of its own: $E6B2 gets none, and only the flag test's JSL
    // and the reset's call leave the function.
    for (const Mark& m : g_marks) EXPECT_EQ(m.func.find("bank_01_E6B2"), std::string::npos) << m.func;
    auto seen = functions_seen();
    EXPECT_EQ(seen[0], "bank_01_A08B_M1X0");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "bank_00_9776_M1X0"), seen.end());
    auto ic = calls_of("interp_call");
    if (dispatch_has_native(&g_cpu, 0x01E741)) {
      EXPECT_TRUE(ic.empty());
    } else {
      ASSERT_EQ(ic.size(), 1u);
      EXPECT_EQ(ic[0].target, 0x01E741u);
      EXPECT_EQ(ic[0].site, 0xE6A7u);
      EXPECT_EQ(ic[0].extra, 2u);
    }
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

// Flag number 0 makes no JSL.
TEST(Unit01_A000Sprites, AnObjectWithoutAFlagIsPlacedWithoutTheTest) {
  enter();
  objects();
  rom(0x07EB44 + 10) = 0x80;  // the flagged row becomes the end
  EXPECT_EQ(call_jsr(bank_01_A08B_M1X0), 0);
  auto seen = functions_seen();
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "bank_00_9776_M1X0"), seen.end());
  EXPECT_EQ(count_pc(0xE70A), 1u);
}

// A deadline inside the copy yields at the copied instruction's own PC.
TEST(Unit01_A000Sprites, AYieldInsideTheCopyNamesItsGuestAddress) {
  enter();
  objects();
  g_ram[0x0EA8] = 0x40;
  g_fake->deadline_at = 12;
  EXPECT_EQ(call_jsr(bank_01_A08B_M1X0), RECOMP_YIELD);
  const long pc = yield_pc();
  EXPECT_GE(pc, 0x01E634);
  EXPECT_LE(pc, 0x01E73B);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

}  // namespace
