// The states the routines of bank $0C leave at their hand-overs and yields,
// on the execution core's fake machine: a hand-over returns at once (as if
// the interpreter had finished the routine), so what the native part did and
// where it stopped can be read directly.
#include <cstdio>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class Unit0CRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    g_cpu.pb = 0x0C;
  }
};

// S and the registers at the last boundary (the hand-over's own step).
CpuState g_last;
void keep_state(CpuState* c) {
  mark_boundary(c);
  g_last = *c;
}

// A deadline after the store yields at the load with the word written; one
// after the load yields at the instruction that is not translated.
TEST_F(Unit0CRoutines, TheStoreOf849EIsDoneBeforeItsYield) {
  for (auto [at, pc] : {std::pair<long, long>{2, 0x0C84A1}, {3, 0x0C84A4}}) {
    SCOPED_TRACE(pc);
    reset_machine();
    g_cpu.pb = 0x0C;
    rh_unpack_p(&g_cpu, 0x20);
    g_cpu.y = 0x1234;
    g_fake->deadline_at = at;
    EXPECT_EQ(call_jsr(bank_0C_849E_M1X0), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), pc);
    EXPECT_EQ(ram_word(0x0210), 0x1234);
    EXPECT_EQ(g_cpu.y, pc == 0x0C84A4 ? 0x85B3 : 0x1234);
  }
}

// At the hand-over at $8803 the fill is done and the divider ramp is not
// begun: DB is $0C again, so the store to $4204 is the hardware's.
TEST_F(Unit0CRoutines, TheWordTableHandsOverAfterItsFill) {
  g_cpu.pb = 0x0C;
  rh_unpack_p(&g_cpu, 0x20);
  for (uint32_t i = 0x1001C; i < 0x10200; i++) g_ram[i] = 0xA5;
  EXPECT_EQ(call_jsl(bank_0C_87ED_M1X0), 0);
  auto t = calls_of("tier_down");
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back().target, 0x0C8803u);
  EXPECT_EQ(g_cpu.db, 0x0C);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(ram_word(0x1001C), 0xA5A5);
  for (uint32_t a = 0x1001E; a < 0x100DE; a += 2) ASSERT_EQ(ram_word(a), 0x4000) << std::hex << a;
  for (uint32_t a = 0x100DE; a < 0x10200; a++) ASSERT_EQ(g_ram[a], 0xA5) << std::hex << a;
}

// The OAM upload with an I/O data bank stops at its first register store
// after only the SEP and the load of X; DB = $40 and $7E run to the RTS.
TEST_F(Unit0CRoutines, TheOamUploadStopsAtItsFirstRegisterStore) {
  for (uint8_t db : {0x00, 0x0C, 0x3F}) {
    SCOPED_TRACE((int)db);
    reset_machine();
    g_cpu.pb = 0x0C;
    g_cpu.db = db;
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(bank_0C_8948_M0X0), 0);
    EXPECT_EQ(tier_pc(), 0x894D);
    EXPECT_EQ(g_cpu.x, 0x0000);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.db, db);
  }
  for (uint8_t db : {0x40, 0x7E}) {
    SCOPED_TRACE((int)db);
    reset_machine();
    g_cpu.pb = 0x0C;
    g_cpu.db = db;
    g_cpu.a = 0x7700;
    EXPECT_EQ(call_jsr(bank_0C_8948_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.db, 0x0C);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.a, 0x7720);
    EXPECT_EQ(g_cpu.x, 0x0220);
    if (db == 0x7E) {
      const uint8_t regs[] = {0x00, 0x04, 0x00, 0x0C, 0x00, 0x20, 0x02};
      EXPECT_EQ(ram_word(0x2102), 0x0000);
      for (int i = 0; i < 7; i++) EXPECT_EQ(g_ram[0x4350 + i], regs[i]) << i;
      EXPECT_EQ(g_ram[0x420B], 0x20);
    }
  }
}

// The five-row upload: with a register DB nothing runs after $8B3E; with
// DB = $7E the direct page $4300 stops it at the count store.
TEST_F(Unit0CRoutines, TheFiveRowUploadStopsBeforeItsFirstRow) {
  for (auto [db, pc] : {std::pair<uint8_t, long>{0x00, 0x8B40}, {0x7E, 0x8B44}}) {
    SCOPED_TRACE((int)db);
    reset_machine();
    g_cpu.pb = 0x0C;
    rh_unpack_p(&g_cpu, 0x20);
    g_cpu.db = db;
    g_cpu.d = 0x4300;
    g_cpu.a = 0x0010;
    EXPECT_EQ(call_jsr(bank_0C_8B3C_M1X0), 0);
    EXPECT_EQ(tier_pc(), pc);
    EXPECT_EQ(g_cpu.a, db == 0x00 ? 0x1005 : 0x0510) << "counter and n";
  }
}

// Whatever A, X and Y hold, $8D7B reaches $8DAD with its registers loaded and
// P and D pushed (DB = $7E: the register stores are work RAM; each upload
// stops at the channel's direct page).
TEST_F(Unit0CRoutines, ThePaletteSetUpHandsOverWithItsRegistersLoaded) {
  for (uint16_t v : {0x0000, 0xFFFF, 0x8421}) {
    SCOPED_TRACE(v);
    reset_machine();
    g_cpu.pb = 0x0C;
    rh_unpack_p(&g_cpu, 0x20);
    g_cpu.a = v;
    g_cpu.x = v;
    g_cpu.y = v;
    cpu_insn_callback = keep_state;
    EXPECT_EQ(call_jsr(bank_0C_8D7B_M1X0), 0);
    auto t = calls_of("tier_down");
    ASSERT_EQ(t.size(), 4u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(t[i].site, 0x8F9E) << "the channel's mode store";
    EXPECT_EQ(t[3].site, 0x8DAD);
    EXPECT_EQ(g_last.a, 0x021D);
    EXPECT_EQ(g_last.x, 0x0C00);
    EXPECT_EQ(g_last.y, 0x0C02);
    EXPECT_EQ(g_last.d, 0x4300);
    EXPECT_EQ(g_last.flag_m, 0);
    EXPECT_EQ(g_last.flag_x, 0);
    EXPECT_EQ(g_last.s, 0x01F0 - 2 - 3) << "P and D pushed";
    EXPECT_EQ(g_ram[0x01F0 - 2], 0x20) << "P first";
    EXPECT_EQ(ram_word(0x0C00), 0x5555);
    EXPECT_EQ(g_ram[0x2115], 0x80);
  }
}

// $8FB4: the first pixel natively, then the hand-over with the row counter
// pushed.
TEST_F(Unit0CRoutines, ThePlanarTwinHandsOverAfterItsFirstPixel) {
  rh_unpack_p(&g_cpu, 0x00);
  g_cpu.x = 0x1000;
  // Pixel 0 of row 0: planes 0 and 3 set, colour 9.
  g_ram[0x1000] = 0x80;
  g_ram[0x1011] = 0x80;
  cpu_insn_callback = keep_state;
  EXPECT_EQ(call_jsr(bank_0C_8FB4_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x8FD4);
  EXPECT_EQ(g_last.s, 0x01F0 - 2 - 1);
  EXPECT_EQ(g_ram[0x01F0 - 2], 0x08);
  EXPECT_EQ(g_last.y, 8);
  EXPECT_EQ(g_last.flag_m, 1);
  EXPECT_EQ(g_last.a & 0xFF, 0x09);
  EXPECT_EQ(g_last.flag_c, 0);
  EXPECT_EQ(g_last.flag_z, 0);
  EXPECT_EQ(ram_word(0x0062), 0x0000) << "both bytes shifted";
  EXPECT_EQ(ram_word(0x0064), 0x0000);
}

// The VRAM fill with an I/O data bank does nothing natively.
TEST_F(Unit0CRoutines, TheVramFillHandsOverAtItsEntry) {
  for (uint8_t db : {0x0C, 0x00, 0x80}) {
    SCOPED_TRACE((int)db);
    reset_machine();
    g_cpu.pb = 0x0C;
    rh_unpack_p(&g_cpu, 0x20);
    g_cpu.db = db;
    g_cpu.a = 0x1234;
    g_cpu.x = 0x5678;
    EXPECT_EQ(call_jsr(bank_0C_90F9_M1X0), 0);
    EXPECT_EQ(tier_pc(), 0x90F9);
    EXPECT_EQ(g_cpu.a, 0x1234);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.p, 0x20);
  }
  reset_machine();
  g_cpu.pb = 0x0C;
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.a = 0x1200;
  EXPECT_EQ(call_jsr(bank_0C_90F9_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x2115], 0x80);
  EXPECT_EQ(ram_word(0x2116), 0x6000);
  EXPECT_EQ(g_ram[0x4300], 0x08);
  EXPECT_EQ(g_ram[0x4301], 0x19);
  EXPECT_EQ(ram_word(0x4302), 0x9141);
  EXPECT_EQ(g_ram[0x4304], 0x0C);
  EXPECT_EQ(ram_word(0x4305), 0x1000);
  EXPECT_EQ(g_ram[0x420B], 0x01);
  EXPECT_EQ(g_cpu.a, 0x1201);
  EXPECT_EQ(g_cpu.x, 0x1000);
}

// The three runs hand over at $9339 with their slot sources and counts; the
// third runs on into $9334's code inside $9318.
TEST_F(Unit0CRoutines, TheFillRunsHandOverThreeTimes) {
  struct Seen {
    uint16_t a, x, y, count;
    uint8_t c;
  };
  std::vector<Seen> seen;
  g_fake->on_tier_down = [&](CpuState* c) {
    seen.push_back({c->a, c->x, c->y, ram_word(0x0062), c->flag_c});
  };
  rh_unpack_p(&g_cpu, 0x01);
  g_cpu.y = 0x7777;
  EXPECT_EQ(call_jsr(bank_0C_9318_M0X0), 0);
  auto t = calls_of("tier_down");
  ASSERT_EQ(t.size(), 3u);
  ASSERT_EQ(seen.size(), 3u);
  const uint16_t xs[] = {0xE220, 0xE490, 0xFCC0}, counts[] = {4, 6, 20};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i].target, 0x0C9339u);
    EXPECT_EQ(seen[i].x, xs[i]);
    EXPECT_EQ(seen[i].count, counts[i]);
    EXPECT_EQ(seen[i].a, 0x0017);
  }
  EXPECT_EQ(seen[0].y, 0x0000);
  EXPECT_EQ(seen[0].c, 0);
  EXPECT_EQ(t[2].extra, 0x01F0 - 2) << "run 3 leaves with $9318's own entry S";
}

// A non-local return from run 1 ends $9318 before run 2 is set up.
TEST_F(Unit0CRoutines, ANonLocalReturnFromRunOneEndsTheRuns) {
  g_fake->tier_down_result = 3;
  EXPECT_EQ(call_jsr(bank_0C_9318_M0X0), 2);
  EXPECT_EQ(calls_of("tier_down").size(), 1u);
}

// After run 3 the tile set preparation goes on at $914D.
TEST_F(Unit0CRoutines, TheThirdRunReturnsIntoTheTileSetPreparation) {
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.db = 0x7F;
  EXPECT_EQ(call_jsr(bank_0C_9142_M1X0), 0);
  ASSERT_EQ(calls_of("tier_down").size(), 4u) << "three runs and the fill's remainder";
  // The hand-over of run 3 is the third; the native code goes on at $914D.
  auto t = calls_of("tier_down");
  EXPECT_EQ(t[2].target, 0x0C9339u);
  ASSERT_GT(g_fake->insn_pcs.size(), 0u);
  bool found = false;
  for (size_t i = 0; i + 1 < g_fake->insn_pcs.size(); i++)
    if (g_fake->insn_pcs[i] == 0x9336 && g_fake->insn_pcs[i + 1] == 0x914D) found = true;
  EXPECT_TRUE(found);
}

}  // namespace
