// The routines of $00:9000-$97FF as generated, called directly on the fake
// machine: results, the registers and flags given back, the work cells,
// cycle totals, the hand-over points and yields. The interpreter's side of a
// hand-over is the differential test's business.
#include <utility>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class Library : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// Save RAM at $70:0000-$1FFF for the random generators.
void with_save_ram() {
  g_fake->cart.sram.assign(0x2000, 0);
  bus_set_sram(g_fake->cart.sram.data(), 0x2000);
}
uint16_t sram_word(uint16_t off) {
  return (uint16_t)(g_fake->cart.sram[off] | g_fake->cart.sram[off + 1] << 8);
}
void set_sram_word(uint16_t off, uint16_t v) {
  g_fake->cart.sram[off] = (uint8_t)v;
  g_fake->cart.sram[off + 1] = (uint8_t)(v >> 8);
}

// The caller's registers, to be found again after the call.
struct Regs {
  uint16_t a, x, y, d;
  uint8_t db, p;
};
Regs snap() { return {g_cpu.a, g_cpu.x, g_cpu.y, g_cpu.d, g_cpu.db, g_cpu.p}; }
void expect_regs(const Regs& r, bool a = true) {
  if (a) {
    EXPECT_EQ(g_cpu.a, r.a) << "A";
  }
  EXPECT_EQ(g_cpu.x, r.x) << "X";
  EXPECT_EQ(g_cpu.y, r.y) << "Y";
  EXPECT_EQ(g_cpu.d, r.d) << "D";
  EXPECT_EQ(g_cpu.db, r.db) << "DB";
  EXPECT_EQ(g_cpu.p, r.p) << "P";
  EXPECT_EQ(rh_pack_p(&g_cpu), r.p) << "flag bytes";
}

// ---------------------------------------------------------------- multiply

TEST_F(Library, SoftwareMultiply) {
  struct Case {
    uint16_t f1, f2, old_high;
    uint32_t product;
  } cases[] = {
      {0xFFFF, 0xFFFF, 0x0000, 0xFFFE0001}, {0xFFFF, 0xFFFF, 0xA5C3, 0xFFFE0001},
      {0x0000, 0x1234, 0xFFFF, 0},          {0x1234, 0x0000, 0x5555, 0},
      {0x0003, 0x0005, 0x8000, 15},         {0x8001, 0x0002, 0x0000, 0x10002},
  };
  for (RecompFn fn : {bank_00_96B3_M0X0, bank_00_96B3_M1X0}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << k.f1 << " x " << k.f2 << " m=" << (fn == bank_00_96B3_M1X0));
      reset_machine();
      rh_unpack_p(&g_cpu, fn == bank_00_96B3_M1X0 ? 0xE3 : 0xC3);  // N, V, Z, C set
      g_cpu.a = 0x1357;
      g_cpu.x = 0x2468;
      g_cpu.y = 0x9ABC;
      g_cpu.d = 0x0200;  // the cells are reached with D = 0 whatever the caller's D
      g_cpu.db = 0x7E;
      set_ram_word(0x98, k.f1);
      set_ram_word(0x9C, k.f2);
      set_ram_word(0xA0, k.old_high);
      set_ram_word(0xA4, 0x7777);
      Regs before = snap();
      ASSERT_EQ(call_jsl(fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(ram_word(0x9E), (uint16_t)k.product);
      EXPECT_EQ(ram_word(0xA0), (uint16_t)(k.product >> 16));
      EXPECT_EQ(ram_word(0xA4), 0);
      EXPECT_EQ(ram_word(0x98), k.f1);
      EXPECT_EQ(ram_word(0x9C), k.f2);
      expect_regs(before);
      EXPECT_EQ(ram_word(0x0298), 0) << "nothing written through the caller's D";
    }
  }
}

TEST_F(Library, SoftwareDivide) {
  struct Case {
    uint32_t dividend;
    uint16_t divisor;
    uint32_t quotient;
    uint16_t remainder;
  } cases[] = {
      {0x00010000, 3, 0x5555, 1},
      {0xFFFFFFFF, 0xFFFF, 0x00010001, 0},
      {0x12345678, 0, 0xFFFFFFFF, 0x5678},
      {0xFFFFFFFF, 0x8000, 0x0001FFFF, 0x7FFF},  // partial remainders of 17 bits
      {100, 7, 14, 2},
  };
  for (RecompFn fn : {bank_00_96E4_M0X0, bank_00_96E4_M1X0}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << k.dividend << " / " << k.divisor);
      reset_machine();
      rh_unpack_p(&g_cpu, fn == bank_00_96E4_M1X0 ? 0x21 : 0x82);
      g_cpu.a = 0xFEDC;
      g_cpu.x = 0x0123;
      g_cpu.y = 0x4567;
      g_cpu.d = 0x1F00;
      set_ram_word(0x98, (uint16_t)k.dividend);
      set_ram_word(0x9A, (uint16_t)(k.dividend >> 16));
      set_ram_word(0x9C, k.divisor);
      set_ram_word(0x9E, 0xAAAA);
      set_ram_word(0xA0, 0xBBBB);
      set_ram_word(0xA2, 0xCCCC);
      Regs before = snap();
      ASSERT_EQ(call_jsl(fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(ram_word(0x9E), (uint16_t)k.quotient);
      EXPECT_EQ(ram_word(0xA0), (uint16_t)(k.quotient >> 16));
      EXPECT_EQ(ram_word(0xA2), k.remainder);
      EXPECT_EQ(ram_word(0xA4), 0);
      EXPECT_EQ(ram_word(0xA6), 0);
      EXPECT_EQ(ram_word(0x98), (uint16_t)k.dividend);
      EXPECT_EQ(ram_word(0x9A), (uint16_t)(k.dividend >> 16));
      EXPECT_EQ(ram_word(0x9C), k.divisor);
      expect_regs(before);
    }
  }
}

// The pushes are guarded one by one: the first push made with S in
// $1FFB-$6004 hands over (an entry S there hands over at once).
TEST_F(Library, SoftwareMultiplyHandsOverAtTheStackWindow) {
  struct Case {
    uint16_t s;  // S before the caller's JSL
    long tier;
  } cases[] = {{0x2003, 0x96B3}, {0x2000, 0x96B3}, {0x600A, 0x96B7}, {0x600B, 0x96B8},
               {0x600E, 0x96B9}, {0x6010, 0x96BA}, {0x1FFE, 0x96B3}, {0x1FFD, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "s=" << k.s);
    reset_machine();
    EXPECT_EQ(call_jsl(bank_00_96B3_M0X0, k.s), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- bit scan

TEST_F(Library, LowestSetBit) {
  struct Case {
    RecompFn fn;
    uint8_t p;
    uint16_t a, result;
  } cases[] = {
      {bank_00_9730_M0X0, 0x00, 0x0001, 0},  {bank_00_9730_M0X0, 0x82, 0x8000, 15},
      {bank_00_9730_M0X0, 0x02, 0x0050, 4},  {bank_00_9730_M1X1, 0x30, 0x0020, 5},
      {bank_00_9730_M1X1, 0xB2, 0x1200, 9},  // M = 1: the hidden byte counts
      {bank_00_9730_M1X1, 0xF3, 0xFF80, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "a=" << k.a << " p=" << (int)k.p);
    reset_machine();
    rh_unpack_p(&g_cpu, k.p);
    g_cpu.a = k.a;
    g_cpu.x = 0x0042;
    g_cpu.y = 0x0017;
    Regs before = snap();
    ASSERT_EQ(call_jsl(k.fn), 0);
    EXPECT_EQ(g_cpu.a, k.result);
    expect_regs(before, false);
  }
}

// With A = 0 the scan never ends; it still yields inside its loop.
TEST_F(Library, LowestSetBitOfZeroYieldsAtTheDeadline) {
  for (long at : {20L, 301L, 1002L}) {
    reset_machine();
    g_cpu.a = 0;
    g_fake->deadline_at = at;
    EXPECT_EQ(call_jsl(bank_00_9730_M0X0), RECOMP_YIELD);
    long pc = yield_pc();
    EXPECT_TRUE(pc == 0x9737 || pc == 0x9738 || pc == 0x9739) << std::hex << pc;
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

// ---------------------------------------------------------------- hardware

// A non-I/O DB makes the register writes plain memory writes, done natively;
// an I/O DB hands over at the write.
TEST_F(Library, HardwareMultiplyAndDivideEntries) {
  struct Case {
    RecompFn fn;
    uint8_t db;
    uint32_t reg;
    long tier;
    uint64_t cycles, after_write;
  } cases[] = {
      {bank_00_971E_M1X0, 0x7E, 0x4203, -1, 20, 10}, {bank_00_971E_M1X0, 0x40, 0x4203, -1, 20, 10},
      {bank_00_971E_M1X0, 0xC0, 0x4203, -1, 20, 10}, {bank_00_971E_M1X0, 0x3F, 0x4203, 0x9721, 0, 0},
      {bank_00_971E_M1X0, 0x80, 0x4203, 0x9721, 0, 0}, {bank_00_971E_M1X0, 0xBF, 0x4203, 0x9721, 0, 0},
      {bank_00_9726_M1X0, 0x7F, 0x4206, -1, 26, 16}, {bank_00_9726_M1X0, 0x40, 0x4206, -1, 26, 16},
      {bank_00_9726_M1X0, 0x00, 0x4206, 0x9729, 0, 0}, {bank_00_9726_M1X0, 0xBF, 0x4206, 0x9729, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.reg << " db=" << (int)k.db);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x23);
    g_cpu.a = 0x5A07;
    g_cpu.db = k.db;
    Regs before = snap();
    ASSERT_EQ(call_jsl(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    if (k.tier != -1) {
      EXPECT_EQ(g_cpu.flag_m, 1);  // handed over with 8-bit A, after the SEP
      continue;
    }
    uint32_t off = k.db == 0x7F ? 0x10000 + k.reg : k.db == 0x7E ? k.reg : 0;
    if (off) {
      EXPECT_EQ(g_ram[off], 0x07);
    }
    expect_regs(before);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    // From the write's end (the next boundary) to the caller's next instruction.
    ASSERT_GE(g_marks.size(), 4u);
    EXPECT_EQ(g_cpu.cycles - g_marks[3].cycles, k.after_write);
  }
}

// ---------------------------------------------------------------- random

TEST_F(Library, RandomByteStepsTheStateAndHandsOverAtTheDividend) {
  struct Case {
    uint16_t state, mix, next;
  } cases[] = {{0x0000, 0x0000, 0x3711}, {0x1234, 0x0102, 0x9317}, {0x0000, 0xFFFF, 0x3710},
               {0x4000, 0x0000, 0x7712}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "state=" << k.state << " mix=" << k.mix);
    reset_machine();
    with_save_ram();
    rh_unpack_p(&g_cpu, 0x61);
    g_cpu.a = 0xBEEF;
    g_cpu.d = 0x0300;
    g_cpu.db = 0x00;
    set_sram_word(0x1FFE, k.state);
    set_ram_word(0x0E96, k.mix);
    g_ram[0xA8] = 10;
    ASSERT_EQ(call_jsl(bank_00_9783_M1X0), 0);
    EXPECT_EQ(tier_pc(), 0x97A5);
    EXPECT_EQ(sram_word(0x1FFE), k.next);
    EXPECT_EQ(g_ram[0xA9], k.next >> 8) << "h stored before the division";
    EXPECT_EQ(g_cpu.d, 0x005E);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_ram[0xA8], 10);
  }
}

// With bound 0 and a non-I/O DB the routine runs to its return natively.
TEST_F(Library, RandomByteWithoutABoundReturnsTheHighByte) {
  with_save_ram();
  rh_unpack_p(&g_cpu, 0xE3);
  g_cpu.a = 0xBEEF;
  g_cpu.x = 0x1111;
  g_cpu.y = 0x2222;
  g_cpu.d = 0x0300;
  g_cpu.db = 0x7E;
  g_ram[0xA8] = 0;
  Regs before = snap();
  ASSERT_EQ(call_jsl(bank_00_9783_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(sram_word(0x1FFE), 0x3711);
  EXPECT_EQ(g_ram[0xA9], 0x37);
  EXPECT_EQ(g_ram[0x4204], 0x37);  // the dividend went to $7E:4204-$4205
  EXPECT_EQ(g_ram[0x4205], 0x00);
  expect_regs(before);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// A non-I/O DB with a bound: $9726 runs natively too and the remainder is
// whatever DB:$4216 holds.
TEST_F(Library, RandomByteReadsTheRemainderThroughDB) {
  with_save_ram();
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.db = 0x7F;
  g_ram[0xA8] = 9;
  g_ram[0x14216] = 0x66;
  ASSERT_EQ(call_jsl(bank_00_9783_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0xA9], 0x66);
  EXPECT_EQ(g_ram[0x14206], 9);  // the divisor written by $9726
  EXPECT_EQ(g_ram[0x14204], 0x37);
}

TEST_F(Library, SecondGenerator) {
  struct Case {
    uint16_t state, next;
    uint8_t after;  // the byte at $70:1FFD
    uint8_t c, v;
  } cases[] = {{0x0000, 0x3711, 0x42, 0, 0}, {0xFFFF, 0x370E, 0x00, 1, 0}, {0x4000, 0x7712, 0x9C, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "state=" << k.state);
    reset_machine();
    with_save_ram();
    g_cpu.x = 0x1234;
    g_cpu.y = 0x5678;
    g_cpu.d = 0x0100;
    set_sram_word(0x1FFB, k.state);
    g_fake->cart.sram[0x1FFD] = k.after;
    ASSERT_EQ(call_jsr(bank_00_963D_M0X0), 0);
    EXPECT_EQ(sram_word(0x1FFB), k.next);
    uint16_t a = (uint16_t)(k.next >> 8 | k.after << 8);
    EXPECT_EQ(g_cpu.a, a);
    EXPECT_EQ(g_cpu.flag_n, a >> 15);
    EXPECT_EQ(g_cpu.flag_z, a == 0);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    EXPECT_EQ(g_cpu.flag_v, k.v);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, 0x5678);
    EXPECT_EQ(g_cpu.d, 0x0100);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST_F(Library, EmptyLongRoutine) {
  for (RecompFn fn : {bank_00_969F_M0X0, bank_00_969F_M1X0}) {
    reset_machine();
    rh_unpack_p(&g_cpu, fn == bank_00_969F_M1X0 ? 0xA1 : 0x43);
    Regs before = snap();
    ASSERT_EQ(call_jsl(fn), 0);
    expect_regs(before);
    EXPECT_EQ(g_cpu.cycles, 6u);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- record pair

// The condition code of the record pair: the first test that matches decides.
TEST_F(Library, ConditionCodeOfTheRecordPair) {
  struct Case {
    std::vector<std::pair<uint16_t, uint8_t>> bytes;
    uint16_t code;
  } cases[] = {
      {{}, 0x0000},
      {{{0x102F, 0x01}, {0x1090, 0x80}}, 0x0015},
      {{{0x1090, 0x80}, {0x10A1, 0x80}}, 0x0000},
      {{{0x10A1, 0xC0}}, 0x0017},
      {{{0x10A1, 0x40}}, 0x0016},
      {{{0x10A1, 0x08}}, 0x0016},
      {{{0x10A1, 0x07}}, 0x0000},
      {{{0x10A0, 0x80}}, 0x0000},
      {{{0x10AF, 0x02}}, 0x0015},
      {{{0x10AF, 0x01}}, 0x0000},
      {{{0x102F, 0x02}, {0x10A1, 0xFF}}, 0x0015},
  };
  for (const Case& k : cases) {
    reset_machine();
    rh_unpack_p(&g_cpu, 0x83);  // N and Z set, C set
    for (auto [off, v] : k.bytes) g_ram[off] = v;
    SCOPED_TRACE(testing::Message() << std::hex << "code " << k.code << " first byte "
                                    << (k.bytes.empty() ? 0 : k.bytes[0].first));
    g_cpu.x = 0x1111, g_cpu.y = 0x2222, g_cpu.d = 0x0300;
    ASSERT_EQ(call_jsr(bank_00_951C_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.a, k.code);
    EXPECT_EQ(g_cpu.flag_z, k.code == 0);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.x, 0x1111);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.d, 0x0300);
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
}

// The four yes/no tests: A and the flags they give back. C = 2 leaves the
// flag unchecked (and set at the call).
TEST_F(Library, TestsOnTheRecordPair) {
  struct Case {
    const char* what;
    RecompFn fn;
    std::vector<std::pair<uint16_t, uint16_t>> words;
    uint16_t a;  // 0xFFFF: not checked
    bool z;
    int c;
  } cases[] = {
      {"95FB zero", bank_00_95FB_M0X0, {}, 0, true, 2},
      {"9613 zero", bank_00_9613_M0X0, {}, 0, true, 2},
      {"961D zero", bank_00_961D_M0X0, {}, 0, true, 2},
      {"960E zero", bank_00_960E_M0X0, {}, 0, true, 2},
      {"95FB bit 2", bank_00_95FB_M0X0, {{0x102F, 4}, {0x10AF, 4}}, 0, true, 2},
      {"961D bit 2", bank_00_961D_M0X0, {{0x102F, 4}, {0x10AF, 4}, {0x1014, 1}}, 0, true, 2},
      {"95FB offset 22", bank_00_95FB_M0X0, {{0x1021, 0xFF00}}, 0, true, 2},
      {"9613 offset 22", bank_00_9613_M0X0, {{0x1021, 0xFF00}}, 0, true, 2},
      {"95FB 43", bank_00_95FB_M0X0, {{0x10AF, 3}, {0x1021, 0x0040}}, 0x0043, false, 2},
      {"9613 both", bank_00_9613_M0X0, {{0x1021, 0x0102}, {0x10A1, 0x0380}}, 0x0082, false, 2},
      {"961D first differ", bank_00_961D_M0X0,
       {{0x102F, 1}, {0x1014, 500}, {0x1016, 500}, {0x1094, 3}, {0x1096, 7}}, 3, false, 0},
      {"961D first larger", bank_00_961D_M0X0, {{0x10AF, 2}, {0x1014, 9}, {0x1016, 4}}, 9, false, 1},
      {"961D second equal", bank_00_961D_M0X0,
       {{0x102F, 1}, {0x1014, 6}, {0x1016, 6}, {0x1094, 8}, {0x1096, 8}}, 8, true, 1},
      {"960E second 21", bank_00_960E_M0X0,
       {{0x102F, 2}, {0x1014, 5}, {0x1016, 5}, {0x1094, 7}, {0x1096, 7}, {0x10A1, 0x10}}, 0x0010, false, 2},
      {"960E clear", bank_00_960E_M0X0, {{0x102F, 2}, {0x1014, 5}, {0x1016, 5}, {0x1094, 7}, {0x1096, 7}}, 0,
       true, 2},
      {"960E differ", bank_00_960E_M0X0, {{0x102F, 1}, {0x1014, 2}, {0x1016, 3}, {0x10A1, 0x10}}, 2, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x81);
    for (auto [off, v] : k.words) set_ram_word(off, v);
    g_cpu.a = 0x5A5A, g_cpu.x = 0x1234, g_cpu.y = 0x4321, g_cpu.d = 0x0100;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    if (k.a != 0xFFFF) {
      EXPECT_EQ(g_cpu.a, k.a);
    }
    EXPECT_EQ(g_cpu.flag_z, k.z);
    if (k.c != 2) {
      EXPECT_EQ(g_cpu.flag_c, k.c);
    }
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, 0x4321);
    EXPECT_EQ(g_cpu.d, 0x0100);
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
  // $960E's call of $961D is native in M0X0 and pushes $9610.
  reset_machine();
  set_ram_word(0x102F, 1);
  ASSERT_EQ(call_jsr(bank_00_960E_M0X0), 0);
  EXPECT_EQ(ram_word(0x01ED), 0x9610);
  EXPECT_TRUE(calls_of("interp_call").empty());
}

// ---------------------------------------------------------------- indexed call

// Up to the return-from-interrupt at $97D9: the stack rewritten, the table
// read in the caller's bank, Y and DB back. The table read hands over where
// it would touch an I/O register or cross the bank's end.
TEST_F(Library, IndexedCallRewritesTheStack) {
  struct Case {
    uint16_t table, a;
    long tier;
  } cases[] = {
      {0x8010, 0x0000, 0x97D9}, {0x8010, 0x0003, 0x97D9}, {0x8010, 0x0102, 0x97D9},
      {0x1FFE, 0x0000, 0x97D9}, {0x1FFF, 0x0000, 0x97CD}, {0x1FFA, 0x0002, 0x97D9},
      {0x1FFB, 0x0002, 0x97CD}, {0x6000, 0x0000, 0x97D9}, {0x5FFF, 0x0000, 0x97CD},
      {0xFFFE, 0x0000, 0x97D9}, {0xFFFF, 0x0000, 0x97CD}, {0xFFF0, 0x0007, 0x97D9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "table " << k.table << " a " << k.a);
    reset_machine();
    g_fake->tier_down_returns = false;
    rh_unpack_p(&g_cpu, 0x31);  // M1X1, C set
    const uint16_t entry = (uint16_t)(k.table + 2 * (k.a & 0xFF));
    for (int i = 0; i < 2; i++) {
      uint16_t at = (uint16_t)(entry + i);
      uint8_t v = i ? 0x91 : (uint8_t)(0x20 + k.a);
      if (at < 0x2000) g_ram[at] = v;
      else rom(0x0C0000 | at) = v;
    }
    g_ram[0x01F0] = (uint8_t)(k.table >> 8), g_ram[0x01EF] = (uint8_t)k.table;
    g_cpu.a = k.a, g_cpu.x = 0x0044, g_cpu.y = 0x0055, g_cpu.db = 0x7E;
    ASSERT_EQ(call_jsl(bank_00_97BE_M1X1, 0x01EE), 0);
    ASSERT_EQ(tier_pc(), k.tier);
    if (k.tier != 0x97D9) continue;
    EXPECT_EQ(g_cpu.s, 0x01EA);
    EXPECT_EQ(g_ram[0x01EB], 0x31) << "the caller's status byte";
    if (entry < 0x2000 || entry >= 0x8000) {  // $6000 of bank $0C is no ROM
      EXPECT_EQ(ram_word(0x01EC), 0x9120 + (k.a & 0xFF)) << "the chosen routine";
    }
    EXPECT_EQ(g_ram[0x01EE], 0x0C) << "the caller's bank";
    EXPECT_EQ(ram_word(0x01EF), 0x8003) << "the return address over the table address";
    EXPECT_EQ(g_cpu.y, 0x0055);
    EXPECT_EQ(g_cpu.x, 0x0044);
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
  // The stack guard at the entry: S at the JSL on both sides of $1FFB.
  for (uint16_t s0 : {0x1FFA, 0x1FFB}) {
    reset_machine();
    g_fake->tier_down_returns = false;
    rh_unpack_p(&g_cpu, 0x30);
    g_ram[s0 + 4] = 0x80, g_ram[s0 + 5] = 0x10;
    ASSERT_EQ(call_jsl(bank_00_97BE_M1X1, (uint16_t)(s0 + 3)), 0);
    EXPECT_EQ(tier_pc(), s0 == 0x1FFA ? 0x97D9 : 0x97BE) << std::hex << s0;
  }
}

// In emulation mode every function hands the routine to the interpreter at
// its entry, before any instruction.
TEST_F(Library, EmulationModeHandsOverAtTheEntry) {
  for (uint32_t i = 0; i < bank_00_9000_row_count; i++) {
    const DispatchEntry& r = bank_00_9000_rows[i];
    for (int v = 0; v < 4; v++) {
      if (!r.variants[v]) continue;
      SCOPED_TRACE(testing::Message() << std::hex << r.address << " state " << v);
      reset_machine();
      rh_unpack_p(&g_cpu, 0x30);
      g_cpu.flag_e = 1;
      EXPECT_EQ(call_jsl(r.variants[v]), 0);
      EXPECT_EQ(tier_pc(), (long)(r.address & 0xFFFF));
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
  }
}

}  // namespace
