// Where the functions of $01:9800-$9FFF and the block-move entry $01:A00F
// hand over to the interpreter, on the execution core's fake machine (a
// hand-over returns at once, as if the interpreter had finished the routine;
// an interpreted call only pulls its return address): the entry guards, the
// unconditional hand-overs at $98BC and $A00F with the state the routines leave there
// there, and the script reads that reach a register of bank $01.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

TEST(Unit01_9800Guards, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
    bool always;
  } fns[] = {{bank_01_9829_M1X0, 0x9829, kM1X0, false}, {bank_01_98B3_M1X0, 0x98B3, kM1X0, false},
             {bank_01_98C0_M1X0, 0x98C0, kM1X0, false}, {bank_01_98E2_M1X0, 0x98E2, kM1X0, false},
             {bank_01_9904_M1X0, 0x9904, kM1X0, false}, {bank_01_9926_M1X0, 0x9926, kM1X0, false},
             {bank_01_996C_M1X0, 0x996C, kM1X0, false}, {bank_01_997C_M1X0, 0x997C, kM1X0, false},
             {bank_01_9A7D_M1X0, 0x9A7D, kM1X0, false}, {bank_01_9C97_M1X0, 0x9C97, kM1X0, false},
             {bank_01_9E94_M1X0, 0x9E94, kM1X0, false}, {bank_01_9EDD_M1X0, 0x9EDD, kM1X0, false},
             {bank_01_9F27_M0X0, 0x9F27, kM0X0, false}, {bank_01_9F63_M1X0, 0x9F63, kM1X0, false},
             {bank_01_9FAF_M1X0, 0x9FAF, kM1X0, false}, {bank_01_A00F_M0X0, 0xA00F, kM0X0, true}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, f.p);
      rom(0x00F420) = 0xFF;
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    }, f.always);
}

// $A00F runs no guest instruction: the interpreter starts there with the
// registers as they were; a deadline due at entry yields there.
TEST(Unit01_9800Guards, TheBlockMoveEntryHandsOverAtOnce) {
  enter(kM0X0 | 0x41, 0x7E);
  g_cpu.a = 0x007F;
  g_cpu.x = 0xD314;
  g_cpu.y = 0xCDC8;
  EXPECT_EQ(call_jsr(bank_01_A00F_M0X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01A00F});
  EXPECT_EQ(calls_of("tier_down")[0].site, 0xA00Fu);  // sites are 16-bit PCs
  EXPECT_EQ(g_cpu.cycles, 0u);
  EXPECT_TRUE(g_fake->insn_pcs.empty());
  EXPECT_EQ(g_cpu.a, 0x007F);
  EXPECT_EQ(g_cpu.x, 0xD314);
  EXPECT_EQ(g_cpu.y, 0xCDC8);

  enter(kM0X0, 0x7E);
  g_fake->deadline_at = 0;
  EXPECT_EQ(call_jsr(bank_01_A00F_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x01A00F);
  EXPECT_TRUE(tier_targets().empty());
  EXPECT_EQ(g_cpu.cycles, 0u);
}

TEST(Unit01_9800Guards, TheSelectorHandsOverAt98BC) {
  struct Case {
    uint8_t selector;
    uint16_t x;
    uint8_t c;
  } cases[] = {{0x81, 0x0002, 1}, {0x00, 0x0000, 0}, {0x7F, 0x00FE, 0}};
  for (const Case& k : cases) {
    enter(kM1X0 | 0x83, 0x7E);
    g_cpu.a = (uint16_t)(0x5500 | k.selector);
    uint32_t at = 0;
    CpuState seen{};
    g_fake->on_tier_down = [&](CpuState* c) { seen = *c; at = 1; };
    EXPECT_EQ(call_jsr(bank_01_98B3_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0198BC});
    ASSERT_EQ(at, 1u);
    EXPECT_EQ(seen.x, k.x);
    EXPECT_EQ(seen.y, 0x0050);
    EXPECT_EQ(seen.a, k.x);  // B = 0
    EXPECT_EQ(seen.flag_c, k.c);
    EXPECT_EQ(seen.flag_n, 0);
    EXPECT_EQ(seen.flag_z, 0);
  }
}

// The list set-up: no list, an empty list, and the hand-over at the move of
// the first block with the stack the code after the move expects.
TEST(Unit01_9800Guards, TheListSetUpEndsNativelyOrAtTheBlockMove) {
  enter(kM1X0 | 0x49, 0x7E);  // V, D and C set
  g_cpu.d = 0x0345;
  g_ram[0x1913] = 0x0F;
  set_ram_word(0x19D8, 0x1111);
  set_ram_word(0x19DA, 0x2222);
  for (uint32_t i = 0; i < 16; i++) g_ram[0x1CEC8 + i] = 0x55;
  g_cpu.x = 0x4444;
  g_cpu.y = 0x6666;
  EXPECT_EQ(call_jsr(bank_01_9FAF_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  EXPECT_EQ(g_ram[0x19AB], 0xFF);
  EXPECT_EQ(g_ram[0x1973], 0x00);
  for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g_ram[0x1CEC8 + i], 0x00);
  EXPECT_EQ(ram_word(0x19D8), 0x1111);
  EXPECT_EQ(ram_word(0x19DA), 0x2222);
  EXPECT_EQ(g_cpu.a, 0x0000);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.flag_v, 1);
  EXPECT_EQ(g_cpu.flag_d, 1);
  EXPECT_EQ(g_cpu.d, 0x0345);
  EXPECT_EQ(g_cpu.x, 0x4444);
  EXPECT_EQ(g_cpu.y, 0x6666);
  EXPECT_EQ(g_cpu.s, 0x01F0);

  // [$1913] = $3C: list 3, its offset at $0C:D4EA; its first byte $05.
  enter(kM1X0, 0x7E);
  g_cpu.d = 0x0345;
  g_ram[0x1913] = 0x3C;
  rom_word(0x0CD4EA, 0x0020);
  rom(0x0CD520) = 0x05;
  CpuState seen{};
  std::vector<uint8_t> stack;
  g_fake->on_tier_down = [&](CpuState* c) {
    seen = *c;
    for (int i = 1; i <= 5; i++) stack.push_back(g_ram[(uint16_t)(c->s + i)]);
  };
  EXPECT_EQ(call_jsr(bank_01_9FAF_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01A00F});
  EXPECT_EQ(seen.a, 0x007F);
  EXPECT_EQ(seen.x, 0xD314);
  EXPECT_EQ(seen.y, 0xCDC8);
  EXPECT_EQ(seen.d, 0x1973);
  EXPECT_EQ(seen.flag_m, 0);
  EXPECT_EQ(stack, (std::vector<uint8_t>{0x7E, 0x02, 0x00, 0x45, 0x03}));
  EXPECT_EQ(g_ram[0x19AB], 0x00);
  EXPECT_EQ(ram_word(0x19D8), 0x0020);
  EXPECT_EQ(ram_word(0x1973), 0xCDC8);
  EXPECT_EQ(ram_word(0x1975), 0x0021);
}

// $00:F420 + X reaches bank $01 from X = $0BE0 on; its registers lie at X
// $2BE0-$6BDF.
TEST(Unit01_9800Guards, TheSlotBaseFrameReadsHandOverOnlyOnARegister) {
  struct Case {
    uint16_t cursor;
    bool hands_over;
  } cases[] = {{0x2BDF, false}, {0x2BE0, true}, {0x6BDF, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    enter(kM1X0);
    set_ram_word(0x194D, c.cursor);
    g_ram[0x1FFF] = 0xFF;
    EXPECT_EQ(call_jsr(bank_01_9E94_M1X0), 0);
    EXPECT_EQ(tier_targets(), c.hands_over ? std::vector<uint32_t>{0x019E9C} : std::vector<uint32_t>{});
  }
}

}  // namespace
