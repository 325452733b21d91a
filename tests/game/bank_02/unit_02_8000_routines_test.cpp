// The slot amount loop ($02:8600) and the record status readers ($02:8532,
// $8725) on the execution core's fake machine; the loop's calls of the amount
// application $8611 are recorded with the slot index they see.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// M set and X clear: an 8-bit accumulator with 16-bit index registers.
constexpr uint8_t kM1X0 = 0x20;

// The reset comes first, so a test writes its memory, D and index registers after this call.
void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
}

// ----------------------------------------------------------------

// The record of slot k at $1000 + $20 k (the table at $02:8F4A).
TEST(Unit02_8000Routines, TheStatusWordOfTheSelectedRecord) {
  // Slot $80 selects record 0 because bit 7 is dropped. Slot $7E gives $1000 + $20 * $7E = $1FC0,
  // whose status byte at $1FE1 is still below the I/O window.
  struct Case {
    uint8_t slot;
    uint16_t d, record;
  } cases[] = {{0x00, 0x0400, 0x1000}, {0x80, 0x0400, 0x1000}, {0x03, 0x0000, 0x1060}, {0x7E, 0x1234, 0x1FC0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.slot << " " << k.d);
    // C and V start set to show that the routine keeps them.
    enter(kM1X0 | 0x41, 0x02);
    for (uint32_t s = 0; s < 0x80; s++) rom_word(0x028F4A + 2 * s, (uint16_t)(0x1000 + 0x20 * s));
    g_ram[0x048D] = k.slot;
    g_ram[k.record + 0x21] = 0xC5;
    g_ram[k.record + 0x10] = 0x3A;
    g_cpu.d = k.d;
    g_cpu.x = 0x1111;
    g_cpu.y = 0x2222;
    EXPECT_EQ(call_jsr(bank_02_8532_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, 0xC53A);
    EXPECT_EQ(g_cpu.d, k.d);
    EXPECT_EQ(g_cpu.flag_z, k.d == 0) << "Z from the pulled D";
    EXPECT_EQ(g_cpu.flag_n, k.d >> 15);
    EXPECT_EQ(g_cpu.x, 0x1111);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The status read comes first: $1FEF hands over for $1FEF + $21 = $2010 although its field $10 is
// at $1FFF, and $5FE0 only at its second read, $5FF0.
TEST(Unit02_8000Routines, TheRecordBytesInTheIoWindowHandOver) {
  struct Case {
    uint16_t base;
    long tier;
  } cases[] = {{0x1FDE, -1}, {0x1FDF, 0x8536}, {0x1FEF, 0x8536}, {0x5FE0, 0x8539}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.base);
    enter(kM1X0, 0x7E);
    // With DB $7E the table is read from work RAM. The entries all hold the same base, so the slot
    // index does not matter.
    for (uint32_t s = 0; s < 0x80; s++) set_ram_word(0x8F4A + 2 * s, k.base);
    EXPECT_EQ(call_jsr(bank_02_8532_M1X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// The slot index at each entry into the amount application from the loop.
std::vector<uint8_t> g_applied;
std::string g_last_func;
// Records the slot when the running function changes from the loop to the application, so further
// boundaries inside one application add nothing. A null name counts as empty.
void record_applications(CpuState* c) {
  mark_boundary(c);
  const std::string now = recomp_current_func ? recomp_current_func : "";
  if (now == "bank_02_8611_M1X0" && g_last_func == "bank_02_8600_M1X0") g_applied.push_back(g_ram[0x048D]);
  g_last_func = now;
}

// Every record has status bit 6, so each application returns at its skip test.
TEST(Unit02_8000Routines, TheLoopAppliesTheSlots0To4InOrder) {
  enter(kM1X0, 0x02);
  for (uint32_t s = 0; s < 0x80; s++) rom_word(0x028F4A + 2 * s, (uint16_t)(0x1000 + 0x20 * s));
  for (uint32_t s = 0; s < 5; s++) g_ram[0x1000 + 0x20 * s + 0x21] = 0x40;
  g_cpu.d = 0x0400;
  g_cpu.y = 0x3333;
  // Marks that differ from the final values: the loop has to set both bytes itself.
  g_ram[0x048D] = 0x77;
  g_ram[0x048E] = 0x77;
  g_applied.clear();
  g_last_func.clear();
  cpu_insn_callback = record_applications;
  EXPECT_EQ(call_jsr(bank_02_8600_M1X0), 0);
  EXPECT_EQ(g_applied, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(calls_of("interp_call").empty()) << "the JSR at $8605 calls the native function";
  // The index ends one past the last slot applied.
  EXPECT_EQ(g_ram[0x048D], 5);
  EXPECT_EQ(g_ram[0x048E], 4);
  EXPECT_EQ(g_cpu.a & 0xFF, 4);
  EXPECT_EQ(g_cpu.y, 0x3333);
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// dp95 is $80 when blocks 2-4 all have bit 7, else 0. dp94 is 0 when block 0 has neither bit 7 nor
// 6; otherwise it is $FF if $1090 holds $FF, else bits 7 and 6 of block 1, so $FE with $C0 gives
// $C0.
TEST(Unit02_8000Routines, TheStatusFlagsOfTheFiveBlocks) {
  struct Case {
    uint8_t b0, b1_10, b1, b2, b3, b4;
    uint8_t dp95, dp94;
  } cases[] = {
      {0x00, 0x00, 0xC0, 0x80, 0x80, 0x80, 0x80, 0x00},  // block 0 without bit 7 or 6: the short path
      {0x3F, 0xFF, 0xC0, 0x80, 0x80, 0x00, 0x00, 0x00},  // two of blocks 2-4
      {0x40, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x80, 0x80},  // bit 6 alone acts as bit 7
      {0x80, 0xFF, 0x00, 0x7F, 0x7F, 0x7F, 0x00, 0xFF},  // $FF at $1090 whatever block 1 holds
      {0x80, 0xFE, 0xC0, 0x00, 0x00, 0x00, 0x00, 0xC0}, {0xC0, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x40},
      {0x80, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00},  // block 1 without bit 7 or 6
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.b0 << " " << (int)k.b1_10 << " " << (int)k.b1);
    enter(0x00, 0x7E);
    g_ram[0x1021] = k.b0, g_ram[0x1090] = k.b1_10, g_ram[0x10A1] = k.b1;
    g_ram[0x1121] = k.b2, g_ram[0x11A1] = k.b3, g_ram[0x1221] = k.b4;
    // With D = $0300 these are the two result bytes; the marks show that a zero result is really
    // stored.
    g_ram[0x0394] = g_ram[0x0395] = 0xAA;
    g_cpu.d = 0x0300;
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(bank_02_8725_M1X0), 0);
    EXPECT_EQ(g_ram[0x0395], k.dp95);
    EXPECT_EQ(g_ram[0x0394], k.dp94);
    EXPECT_EQ(g_cpu.a & 0xFF, k.dp94);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.d, 0x0300);
  }
}

TEST(Unit02_8000Routines, TheFlagBytesInTheIoWindowHandOver) {
  struct Case {
    uint16_t d;
    uint8_t b0;
    long tier;
  } cases[] = {{0x1F6A, 0x00, -1}, {0x1F6B, 0x00, 0x8734}, {0x5F6B, 0x00, 0x873D}, {0x5F6B, 0x80, 0x874E}};
  // $5F6B puts the first store at $6000 and the second at $5FFF, so block 0 decides which path's
  // store of D + $94 hands over.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    enter(kM1X0, 0x7E);
    g_ram[0x1021] = k.b0;
    g_ram[0x10A1] = 0x40;
    g_cpu.d = k.d;
    EXPECT_EQ(call_jsr(bank_02_8725_M1X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

TEST(Unit02_8000Routines, TheUnitsFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
  } fns[] = {{bank_02_82F9_M1X0, 0x82F9}, {bank_02_8532_M1X0, 0x8532}, {bank_02_8600_M1X0, 0x8600},
             {bank_02_8611_M1X0, 0x8611}, {bank_02_8725_M1X0, 0x8725}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, kM1X0);
      // Stands in for an interpreted callee that returns at once: S goes up by the extra bytes
      // recorded for the call.
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    });
}

}  // namespace
