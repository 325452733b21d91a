// The word cap ($02:95C7), the negation ($02:95DE) and the mode-selected
// divide ($02:9727 with $974D) on the execution core's fake machine. With
// DB $7E the divider's addresses are work RAM: what the routine writes there
// is checked, and the quotient it reads back is the word the test leaves at
// $7E:4214.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20;

void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_cpu.d = 0x0400;
}

bool ran(const char* fn) {
  for (const Mark& m : g_marks)
    if (m.func == fn) return true;
  return false;
}

// ----------------------------------------------------------------

TEST(Unit02_9000Routines, TheCapStoresTheLimitLessTheAddendOnceTheSumReachesIt) {
  struct Case {
    uint16_t word, addend, limit, after, a;
  } cases[] = {
      {0x0010, 0x0005, 0x0015, 0x0010, 0x0010},  // the sum equals the limit: the old value again
      {0x000F, 0x0005, 0x0015, 0x000F, 0x0014},  // one below: nothing stored
      {0x0000, 0x000A, 0x0005, 0xFFFB, 0xFFFB},  // an addend above the limit wraps
      {0xFFFF, 0x0002, 0x0001, 0xFFFF, 0xFFFF},  // the wrapped sum $0001 reaches $0001
      {0xFFFF, 0x0002, 0x0002, 0xFFFF, 0x0001},  // and stays below $0002
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.word << " " << k.addend << " " << k.limit);
    for (uint8_t p : {(uint8_t)(kM1X0 | 0xC3), (uint8_t)(kM1X0 | 0x04)}) {
      enter(p, 0x7E);
      set_ram_word(0x0477, k.word);
      set_ram_word(0x0414, k.addend);
      set_ram_word(0x0416, k.limit);
      g_cpu.a = 0x5555;
      g_cpu.x = 0x1234;
      g_cpu.y = 0x4321;
      EXPECT_EQ(call_jsr(bank_02_95C7_M1X0), 0);
      EXPECT_TRUE(tier_targets().empty());
      EXPECT_EQ(ram_word(0x0477), k.after);
      EXPECT_EQ(g_cpu.a, k.a) << "all 16 bits of the last value, M = 1 again";
      EXPECT_EQ(rh_pack_p(&g_cpu), p) << "every flag as at entry";
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.d, 0x0400);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

TEST(Unit02_9000Routines, TheNegationGivesTheTwosComplement) {
  struct Case {
    uint16_t in, out;
    uint8_t n, z;
  } cases[] = {{0x0000, 0x0000, 0, 1},
               {0x8000, 0x8000, 1, 0},
               {0x0001, 0xFFFF, 1, 0},
               {0x7FFF, 0x8001, 1, 0},
               {0xFFFF, 0x0001, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.in);
    enter(kM1X0 | 0x41, 0x7E);
    set_ram_word(0x0477, k.in);
    EXPECT_EQ(call_jsr(bank_02_95DE_M1X0), 0);
    EXPECT_EQ(ram_word(0x0477), k.out);
    EXPECT_EQ(g_cpu.a, k.out);
    EXPECT_EQ(g_cpu.flag_n, k.n);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

TEST(Unit02_9000Routines, TheDivisorIsOneWhenEitherStatusByteHasBit7Or6) {
  struct Case {
    uint8_t first, second, divisor;
  } cases[] = {{0x80, 0x00, 1}, {0x40, 0x00, 1}, {0x00, 0xC0, 1}, {0x3F, 0x40, 1}, {0x3F, 0x3F, 2}, {0x00, 0x00, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.first << " " << (int)k.second);
    enter(kM1X0 | 0x43, 0x7E);
    g_ram[0x1021] = k.first;
    g_ram[0x10A1] = k.second;
    g_cpu.a = 0xAB00;
    EXPECT_EQ(call_jsr(bank_02_974D_M1X0), 0);
    EXPECT_EQ(g_cpu.a, 0xAB00 | k.divisor) << "the high byte kept";
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
  }
}

// DB $7E: the dividend's bytes go to $4204-$4206 (dp $79 last), the divisor
// to $4206 through $00:9726, and the word at $4214 back to dp $77.
TEST(Unit02_9000Routines, TheModeChoosesTheDivisor) {
  struct Case {
    uint8_t mode, count, status;
    bool divides;
    uint8_t divisor;
  } cases[] = {{0x80, 0x00, 0x40, true, 1}, {0x80, 0x00, 0x3F, true, 2},  {0x81, 0x00, 0x00, true, 0},
               {0x81, 0x07, 0xC0, true, 7}, {0x00, 0x07, 0x00, false, 0}, {0x7F, 0x07, 0x00, false, 0},
               {0x82, 0x07, 0x00, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.mode << " " << (int)k.status);
    enter(kM1X0, 0x7E);
    set_ram_word(0x0477, 0x1234);
    g_ram[0x0479] = 0x56;
    g_ram[0x0439] = k.mode;
    g_ram[0x04B3] = k.count;
    g_ram[0x1021] = k.status;
    g_ram[0x10A1] = 0x3F;
    set_ram_word(0x4214, 0x0F0F);
    g_cpu.y = 0x7777;
    EXPECT_EQ(call_jsr(bank_02_9727_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty()) << "DB $7E: native throughout";
    EXPECT_EQ(g_ram[0x4204], 0x34);
    EXPECT_EQ(g_ram[0x4205], 0x12);
    EXPECT_EQ(g_ram[0x4206], k.divides ? k.divisor : 0x56);
    EXPECT_EQ(ran("bank_02_974D_M1X0"), k.mode == 0x80);
    EXPECT_EQ(ran("bank_00_9726_M1X0"), k.divides);
    EXPECT_EQ(ram_word(0x0477), k.divides ? 0x0F0F : 0x1234);
    EXPECT_EQ(g_cpu.x, k.divides ? 0x0F0F : 0x5612);
    EXPECT_EQ(g_cpu.flag_c, k.divides || k.mode == 0x82);
    EXPECT_EQ(g_cpu.y, 0x7777);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// A data bank with bit 6 clear maps the divider: the first load runs, the
// store to $4204 hands over.
TEST(Unit02_9000Routines, TheDivideHandsOverAtTheDividerWithAnIoBank) {
  for (uint8_t db : {0x02, 0x3F, 0x80}) {
    enter(kM1X0, db);
    set_ram_word(0x0477, 0x1234);
    EXPECT_EQ(call_jsr(bank_02_9727_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x029729});
    EXPECT_EQ(g_cpu.x, 0x1234);
  }
}

TEST(Unit02_9000Routines, TheUnitsFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
  } fns[] = {{bank_02_95C7_M1X0, 0x95C7},
             {bank_02_95DE_M1X0, 0x95DE},
             {bank_02_9727_M1X0, 0x9727},
             {bank_02_974D_M1X0, 0x974D}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, kM1X0);
    });
}

// The direct page's 16-bit operands: a byte in $2000-$5FFF, or a first byte
// at $FFFF, hands over.
TEST(Unit02_9000Routines, DirectPageOperandsInTheIoWindowHandOver) {
  struct Case {
    RecompFn fn;
    uint16_t d;
    long tier;
  } cases[] = {{bank_02_95C7_M1X0, 0x1FE9, 0x95D0}, {bank_02_95C7_M1X0, 0x1FEA, 0x95D0},
               {bank_02_95C7_M1X0, 0x1FEB, 0x95CA}, {bank_02_95C7_M1X0, 0x5FEC, -1},
               {bank_02_95DE_M1X0, 0xFF87, -1},     {bank_02_95DE_M1X0, 0xFF88, 0x95E0},
               {bank_02_95DE_M1X0, 0x1F88, 0x95E0}, {bank_02_95DE_M1X0, 0x1F87, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    enter(kM1X0, 0x7E);
    g_cpu.d = k.d;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

}  // namespace
