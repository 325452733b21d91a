// The row-table routines of $00:9000-$9263 as generated, called directly on
// the fake machine: where each one hands over to the interpreter (the block
// moves, the guards on both sides) and with which operands. What the
// interpreter then does is the bridge tests' business
// (unit_9000_rows_test.cpp).
#include <cstdint>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class Rows : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
  }
};

constexpr uint16_t kRow0 = 0x3669;

// The flag columns go to the row at DB:$3669 + X natively with DB = $7E; with
// an I/O bank the first row store hands over.
TEST_F(Rows, FlagColumnsNeedTheWorkRamBank) {
  for (uint8_t db : {0x7E, 0x00}) {
    SCOPED_TRACE(db);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.db = db;
    g_cpu.d = 0x0400;
    g_cpu.x = 0x20;
    g_ram[0x04E4] = 0x05;
    EXPECT_EQ(call_jsr(bank_00_91A9_M1X1), 0);
    if (db == 0x7E) {
      EXPECT_EQ(tier_pc(), -1);
      for (int c = 0; c < 4; c++) EXPECT_EQ(g_ram[kRow0 + 0x20 + c], c % 2 ? 5 : 0) << "column " << c;
      EXPECT_EQ(g_cpu.y, 0x05);
      EXPECT_EQ(g_cpu.a, 0x05);
    } else {
      EXPECT_EQ(tier_pc(), 0x91B2);
    }
  }
}

// The flag byte at D + $E4: $1FFF is read natively, $2000 hands over.
TEST_F(Rows, FlagByteOnBothSidesOfTheRegisterWindow) {
  for (uint16_t d : {0x1F1B, 0x1F1C}) {
    SCOPED_TRACE(d);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.d = d;
    g_ram[0x1FFF] = 0x0F;
    EXPECT_EQ(call_jsr(bank_00_91A9_M1X1), 0);
    EXPECT_EQ(tier_pc(), d == 0x1F1B ? -1 : 0x91A9);
    if (d == 0x1F1B) {
      EXPECT_EQ(g_ram[kRow0 + 3], 5);
    }
  }
}

// The row values read D + $31 first: D = $1FCF puts it at $2000 (hand-over
// at once); D = $1FCE reads $1FFF natively and hands over at D + $35.
TEST_F(Rows, RowValuesOnBothSidesOfTheRegisterWindow) {
  for (uint16_t d : {0x1FCF, 0x1FCE}) {
    SCOPED_TRACE(d);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.d = d;
    g_ram[0x1FFF] = 0x80;  // no value of its own
    EXPECT_EQ(call_jsr(bank_00_90A3_M1X1), 0);
    EXPECT_EQ(tier_pc(), d == 0x1FCF ? 0x90A3 : 0x90AA);
    EXPECT_TRUE(calls_of("interp_call").empty());
  }
}

// The column routines read the rows DB-relative.
TEST_F(Rows, ColumnRoutinesNeedTheWorkRamBank) {
  struct Case {
    RecompFn fn;
    uint16_t entry;
  } cases[] = {{bank_00_9253_M1X1, 0x9253}, {bank_00_9245_M1X1, 0x9245}};
  for (const Case& k : cases)
    for (uint8_t db : {0x7E, 0x3F, 0x40}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.entry << " db " << (int)db);
      reset_machine();
      rh_unpack_p(&g_cpu, 0x31);  // carry in
      g_cpu.db = db;
      g_cpu.x = 0x02;
      for (int r = 0; r < 5; r++) g_ram[kRow0 + 16 * r + 2] = (uint8_t)(0x11 << (r % 4));
      EXPECT_EQ(call_jsr(k.fn), 0);
      if (db == 0x3F) {
        EXPECT_EQ(tier_pc(), k.entry);
        continue;
      }
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.x, 0x03);
      if (db == 0x7E) {
        // Rows 0-4: $11, $22, $44, $88, $11; the sum's carry out of the
        // fourth addition goes into the fifth.
        EXPECT_EQ(g_cpu.a & 0xFF, k.entry == 0x9253 ? 0x12 : 0xFF);
      }
    }
}

// The clear stores the zero word and hands over at the block move with its
// operands: $DE bytes from $7E:3669 to $7E:366B.
TEST_F(Rows, ClearHandsOverAtTheBlockMove) {
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.d = 0x1234;
  g_ram[kRow0] = 0xAA, g_ram[kRow0 + 1] = 0xBB, g_ram[kRow0 + 2] = 0xCC;
  EXPECT_EQ(call_jsr(bank_00_9014_M1X0), 0);
  EXPECT_EQ(tier_pc(), 0x9028);
  EXPECT_EQ(g_ram[kRow0], 0);
  EXPECT_EQ(g_ram[kRow0 + 1], 0);
  EXPECT_EQ(g_ram[kRow0 + 2], 0xCC) << "the move's part";
  EXPECT_EQ(g_cpu.a, 0x00DD);
  EXPECT_EQ(g_cpu.x, 0x3669);
  EXPECT_EQ(g_cpu.y, 0x366B);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
  // P and D pushed below the return address.
  EXPECT_EQ(g_ram[0x01EE], 0x20);
  EXPECT_EQ(ram_word(0x01EC), 0x1234);
}

// The row fill's copy path hands over at the move of row 0 to one of rows
// 10-13, with the operands chosen by the value the look-up left.
TEST_F(Rows, RowFillHandsOverAtTheRowCopy) {
  struct Case {
    uint8_t value;
    uint16_t to;
  } cases[] = {{0x22, 0x3709}, {0x23, 0x3719}, {0x25, 0x3719}, {0x26, 0x3729}, {0x28, 0x3729},
               {0x29, 0x3739}, {0x2E, 0x3739}, {0x00, 0x3709}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.a = 0x77;  // the look-up replaces it
    g_cpu.y = 0x00;
    // The look-up runs natively up to its multiplier, which DB $02 gives to
    // the interpreter; its first threshold stops the search at once.
    rom(0x028B06) = 0xFF;
    g_fake->on_tier_down = [k](CpuState*) {
      if (g_fake->calls.back().target == 0x028B24) g_ram[0x043A] = k.value;
    };
    EXPECT_EQ(call_jsr(bank_00_9111_M1X1), 0);
    EXPECT_TRUE(calls_of("interp_call").empty());
    auto tiers = calls_of("tier_down");
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0].target, 0x028B24u);
    EXPECT_EQ(tiers[1].target, 0x00919Fu);
    EXPECT_EQ(g_cpu.x, 0x3669);
    EXPECT_EQ(g_cpu.y, k.to);
    EXPECT_EQ(g_cpu.a, 0x000F);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.d, 0x0400);
  }
}

}  // namespace
