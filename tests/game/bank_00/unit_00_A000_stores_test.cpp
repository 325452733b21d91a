// The memory stores, operand fetches, flag commands, accumulator arithmetic,
// variable reads, the word list and the no-op of $00:A958-$00:B38B as
// generated, on the fake machine: what they leave, their cycle totals, the
// guards on both sides of their thresholds and the hand-overs (the fake
// machine's tier_down and interp_call return as if the interpreter had
// finished).
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class ScriptStores : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// Work-RAM offset of bank:address for the banks the cases use (WRAM, and the
// low-RAM mirror of the banks below $40).
uint32_t wram_of(uint32_t a24) {
  const uint32_t bank = a24 >> 16;
  if (bank == 0x7F) return 0x10000 + (a24 & 0xFFFF);
  if (bank == 0x7E) return a24 & 0xFFFF;
  EXPECT_LT(a24 & 0xFFFF, 0x2000u) << std::hex << a24;
  return a24 & 0x1FFF;
}

uint16_t mask_of(unsigned b) { return (uint16_t)(1u << b | (0x80u >> b) << 8); }
// The mask table of the bit routines at $00:97FB: bit b's word at entry 7 - b.
void mask_table() {
  for (unsigned b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), mask_of(b));
}

// ---------------------------------------------------------------- memory stores

struct StoreFn {
  RecompFn fn;
  uint32_t entry;
  int bytes;  // stored
};
const StoreFn kByte = {bank_00_A958_M0X0, 0xA958, 1};
const StoreFn kWord = {bank_00_A96C_M0X0, 0xA96C, 2};
const StoreFn kThree = {bank_00_A97D_M0X0, 0xA97D, 3};

// The operands: the address, then the value's bytes (low first).
std::vector<uint8_t> store_stream(const StoreFn& f, uint16_t address, uint32_t value) {
  std::vector<uint8_t> s = {(uint8_t)address, (uint8_t)(address >> 8)};
  for (int i = 0; i < f.bytes; i++) s.push_back((uint8_t)(value >> (8 * i)));
  s.push_back(0xEE);  // read with a byte operand, not consumed
  return s;
}

TEST_F(ScriptStores, StoresWriteTheValueAtTheAddressInTheDataBank) {
  struct Case {
    const char* what;
    StoreFn f;
    uint8_t db;
    uint16_t address;
    uint32_t value;
  } cases[] = {
      {"byte", kByte, 0x7E, 0x1234, 0x5A},
      {"byte 0", kByte, 0x7E, 0x1234, 0x00},
      {"byte at 00:1FFF", kByte, 0x00, 0x1FFF, 0x80},
      {"byte at 7E:2000", kByte, 0x7E, 0x2000, 0x11},
      {"byte at 7F:FFFF", kByte, 0x7F, 0xFFFF, 0x22},
      {"word", kWord, 0x7E, 0x1234, 0xBEEF},
      {"word at 00:1FFE", kWord, 0x00, 0x1FFE, 0x8001},
      {"word at 7E:FFFE", kWord, 0x7E, 0xFFFE, 0x0000},
      {"word at 7E:1FFF", kWord, 0x7E, 0x1FFF, 0x1234},
      {"three", kThree, 0x7E, 0x1234, 0x563412},
      {"three byte 0", kThree, 0x7E, 0x1234, 0x00FFFF},
      {"three into 7F", kThree, 0x7E, 0xFFFE, 0x9A7856},
      {"three at 00:1FFD", kThree, 0x00, 0x1FFD, 0x010203},
      {"three at 7E:2000", kThree, 0x7E, 0x2000, 0x445566},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << k.what << " d " << d);
      reset_machine();
      g_cpu.d = d;
      g_cpu.db = k.db;
      put_script(0x038000, store_stream(k.f, k.address, k.value));
      std::vector<uint32_t> at;
      for (int i = 0; i < k.f.bytes; i++) {
        // The word's second byte stays in the bank; the third byte is the
        // 24-bit sum.
        uint32_t a24 = i < 2 ? (uint32_t)k.db << 16 | (uint16_t)(k.address + i) : ((uint32_t)k.db << 16 | k.address) + i;
        at.push_back(wram_of(a24));
        g_ram[at.back()] = 0xC5;
      }
      // The byte after the value, where it lies in work RAM, is kept.
      const uint32_t next = ((uint32_t)k.db << 16 | k.address) + k.f.bytes;
      const bool next_in_wram = (next >> 16) >= 0x7E || (next & 0xFFFF) < 0x2000;
      const uint32_t after = next_in_wram ? wram_of(next) : 0x1F00;
      g_ram[after] = 0x3C;
      g_cpu.y = 0x2468;
      g_cpu.flag_c = 1;
      ASSERT_EQ(call_jsr(k.f.fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      for (int i = 0; i < k.f.bytes; i++) EXPECT_EQ(g_ram[at[i]], (uint8_t)(k.value >> (8 * i))) << i;
      EXPECT_EQ(g_ram[after], 0x3C);
      EXPECT_EQ(script_pointer(), 0x038002u + (uint32_t)k.f.bytes);
      EXPECT_EQ(g_cpu.x, k.address);
      EXPECT_EQ(g_cpu.y, 0x2468);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(g_cpu.db, k.db);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      if (k.f.bytes == 2) {
        // The word store leaves N and Z of the pointer's last increment (the
        // store itself sets no flag).
        EXPECT_EQ(g_cpu.flag_m, 0);
        EXPECT_EQ(g_cpu.a, (uint16_t)k.value);
        EXPECT_EQ(g_cpu.flag_n, 1);
        EXPECT_EQ(g_cpu.flag_z, 0);
      } else {
        // The byte stores end with an 8-bit accumulator holding the last byte.
        const uint8_t last = (uint8_t)(k.value >> (8 * (k.f.bytes - 1)));
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.a, last);
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_cpu.flag_z, last == 0);
      }
      const uint64_t cycles[] = {0, 54, 56, 93}, dp[] = {0, 5, 6, 8};
      EXPECT_EQ(g_cpu.cycles, cycles[k.f.bytes] + (d ? dp[k.f.bytes] : 0));
    }
}

// The word read at the pointer's low word $FFFE: the address from $FFFE-$FFFF,
// the value from $0000-$0001 of the same bank.
TEST_F(ScriptStores, WordStoreWithTheOperandsAcrossTheBanksEnd) {
  put_script(0x03FFFE, {0x00, 0x13});
  g_ram[0x0000] = 0xCD, g_ram[0x0001] = 0xAB;
  ASSERT_EQ(call_jsr(bank_00_A96C_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(ram_word(0x1300), 0xABCD);
  EXPECT_EQ(script_pointer(), 0x030002u);
}

// Where each store hands over: the first tier-down's PC, and the state the
// interpreter starts with there.
TEST_F(ScriptStores, StoresHandOverForIoTargetsAndTheBanksEnd) {
  struct Case {
    const char* what;
    StoreFn f;
    uint8_t db;
    uint16_t address;
    uint32_t p;
    long tier;  // -1: native to the return
  } cases[] = {
      {"byte 00:2100", kByte, 0x00, 0x2100, 0x038000, 0xA968},
      {"byte 00:2000", kByte, 0x00, 0x2000, 0x038000, 0xA968},
      {"byte 00:5FFF", kByte, 0x00, 0x5FFF, 0x038000, 0xA968},
      {"byte 00:6000", kByte, 0x00, 0x6000, 0x038000, -1},
      {"byte 80:2000", kByte, 0x80, 0x2000, 0x038000, 0xA968},
      {"byte 40:2000", kByte, 0x40, 0x2000, 0x038000, -1},
      {"word 00:1FFF", kWord, 0x00, 0x1FFF, 0x038000, 0xA979},
      {"word 00:2000", kWord, 0x00, 0x2000, 0x038000, 0xA979},
      {"word 00:5FFF", kWord, 0x00, 0x5FFF, 0x038000, 0xA979},
      {"word 7E:FFFF", kWord, 0x7E, 0xFFFF, 0x038000, 0xA979},
      {"three 00:2000", kThree, 0x00, 0x2000, 0x038000, 0xA979},
      {"three 00:1FFE", kThree, 0x00, 0x1FFE, 0x038000, 0xA989},
      {"three 7E:FFFF", kThree, 0x7E, 0xFFFF, 0x038000, 0xA979},
      {"three 3F:FFFE", kThree, 0x3F, 0xFFFE, 0x038000, -1},
      {"byte pointer FFFF", kByte, 0x7E, 0x1000, 0x03FFFF, 0xA958},
      {"word pointer FFFF", kWord, 0x7E, 0x1000, 0x03FFFF, 0xA96C},
      {"three pointer FFFF", kThree, 0x7E, 0x1000, 0x03FFFF, 0xA96C},
      {"word pointer FFFD", kWord, 0x7E, 0x1000, 0x03FFFD, 0xA973},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    g_cpu.db = k.db;
    put_script(k.p, store_stream(k.f, k.address, 0x7A7B7C));
    EXPECT_EQ(call_jsr(k.f.fn), 0);
    auto t = calls_of("tier_down");
    if (k.tier == -1) {
      EXPECT_TRUE(t.empty());
      continue;
    }
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].site, (uint32_t)k.tier);
  }
  // $A958 on a register: both operands read natively, the accumulator
  // switched to 8 bits, the store left to the interpreter.
  reset_machine();
  g_cpu.db = 0x00;
  put_script(0x038000, {0x00, 0x21, 0x8F, 0xEE});
  EXPECT_EQ(call_jsr(bank_00_A958_M0X0), 0);
  ASSERT_EQ(tier_pc(), 0xA968);
  EXPECT_EQ(calls_of("tier_down")[0].extra, 0x01EEu);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.a, 0x008F);
  EXPECT_EQ(g_cpu.x, 0x2100);
  EXPECT_EQ(script_pointer(), 0x038003u);
  EXPECT_EQ(g_cpu.cycles, 54u - 5 - 6);  // all but the store and the return
}

// ---------------------------------------------------------------- operand fetches

TEST_F(ScriptStores, AddressFetchReadsTheWordAtTheWorkingValue) {
  for (uint16_t d : {0x0000, 0x0001}) {
    SCOPED_TRACE(d);
    reset_machine();
    g_cpu.d = d;
    put_script(0x038000, {0x78, 0x56, 0xEE});
    set_ram_word((uint16_t)(d + 0x9E), 0x1234);
    set_ram_word((uint16_t)(d + 0xA0), 0x997E);
    set_ram_word(0x1234, 0xF00D);
    g_cpu.y = 0x2468;
    ASSERT_EQ(call_jsr(bank_00_A9B3_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, 0xF00D);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(ram_word((uint16_t)(d + 0x9E)), 0x1234);
    EXPECT_EQ(ram_word((uint16_t)(d + 0xA0)), 0x997E);
    EXPECT_EQ(script_pointer(), 0x038002u);
    EXPECT_EQ(g_cpu.cycles, d ? 40u : 36u);
  }
  // The read through $9E carries the pointer guard: its three bytes below
  // $2000, its target out of I/O space and not at a bank's last byte.
  struct Guard {
    uint16_t d;
    uint32_t at;  // the long address in $9E-$A0
    long tier;
  } guards[] = {{0, 0x002000, 0xA9BA}, {0, 0x001FFF, 0xA9BA}, {0, 0x001FFE, -1}, {0, 0x7EFFFF, 0xA9BA},
                {0, 0x7EFFFE, -1},     {0x1F60, 0x7E1000, 0xA9BA}, {0x1F5F, 0x7E1000, -1}, {0, 0x405000, -1}};
  for (const Guard& g : guards) {
    SCOPED_TRACE(testing::Message() << std::hex << "d " << g.d << " at " << g.at);
    reset_machine();
    g_cpu.d = g.d;
    put_script(0x038000, {0x00, 0x10});
    set_ram_word((uint16_t)(g.d + 0x9E), (uint16_t)g.at);
    g_ram[(uint16_t)(g.d + 0xA0)] = (uint8_t)(g.at >> 16);
    EXPECT_EQ(call_jsr(bank_00_A9B3_M0X0), 0);
    EXPECT_EQ(tier_pc(), g.tier);
  }
}

TEST_F(ScriptStores, AddressAndByteFetch) {
  for (uint8_t v : {0x80, 0x00, 0x7F})
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << int(v) << " d " << d);
      reset_machine();
      g_cpu.d = d;
      put_script(0x038000, {0x34, 0x12, v, 0xEE});
      g_cpu.flag_c = 1, g_cpu.flag_v = 1;
      ASSERT_EQ(call_jsr(bank_00_AA22_M0X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.a, v);
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, v == 0);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(script_pointer(), 0x038003u);
      EXPECT_EQ(g_cpu.cycles, d ? 51u : 46u);
    }
}

// The empty routine and the no-op leave every register, flag and the
// pointer; only S goes down by the call and back up by the return.
TEST_F(ScriptStores, EmptyRoutinesChangeNothing) {
  for (RecompFn fn : {(RecompFn)bank_00_AAF6_M0X0, (RecompFn)bank_00_B354_M0X0}) {
    reset_machine();
    g_cpu.a = 0x1234, g_cpu.x = 0x5678, g_cpu.y = 0x9ABC, g_cpu.d = 0x0100, g_cpu.db = 0x12;
    g_cpu.flag_c = 1, g_cpu.flag_v = 1, g_cpu.flag_n = 1, g_cpu.flag_i = 1;
    put_script(0x03A000, {0x01, 0x02});
    g_cpu.p = rh_pack_p(&g_cpu);
    const CpuState before = g_cpu;
    ASSERT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, before.a);
    EXPECT_EQ(g_cpu.x, before.x);
    EXPECT_EQ(g_cpu.y, before.y);
    EXPECT_EQ(g_cpu.d, before.d);
    EXPECT_EQ(g_cpu.db, before.db);
    EXPECT_EQ(g_cpu.s, before.s);
    EXPECT_EQ(rh_pack_p(&g_cpu), rh_pack_p(&before));
    EXPECT_EQ(g_cpu.p, before.p);
    EXPECT_EQ(script_pointer(), 0x03A000u);
    EXPECT_EQ(g_cpu.cycles, 6u);
  }
}

// ---------------------------------------------------------------- flag commands

struct FlagFn {
  const char* what;
  RecompFn fn, lib;
  bool set;
  uint16_t base;  // the array
  bool own_d;     // the handler calls the bit routine with D = the array
  uint64_t cycles;
};
const FlagFn kFlags[] = {
    {"AEA2 set", bank_00_AEA2_M0X0, bank_00_9760_M0X0, true, 0x0EA8, false, 31},
    {"AEC7 clear", bank_00_AEC7_M0X0, bank_00_976B_M0X0, false, 0x0EA8, false, 31},
    {"AEB5 set", bank_00_AEB5_M0X0, bank_00_974E_M0X0, true, 0x00D0, true, 50},
    {"AEDA clear", bank_00_AEDA_M0X0, bank_00_9754_M0X0, false, 0x00D0, true, 50},
};

TEST_F(ScriptStores, FlagCommandsSetAndClearTheFlagsWord) {
  for (const FlagFn& f : kFlags)
    for (unsigned n : {0x00u, 0x01u, 0x07u, 0x08u, 0x7Cu, 0xFFu})
      for (uint16_t d : {0x0000, 0x0100, 0x0001}) {
        SCOPED_TRACE(testing::Message() << f.what << " n " << n << " d " << d);
        reset_machine();
        mask_table();
        g_cpu.d = d;
        for (uint32_t i = 0; i < 0x22; i++) g_ram[f.base + i] = (uint8_t)(0x5A ^ (i * 37));
        std::vector<uint8_t> want(g_ram + f.base, g_ram + f.base + 0x22);
        const uint16_t mask = mask_of(n & 7);
        uint16_t w = (uint16_t)(want[n >> 3] | want[(n >> 3) + 1] << 8);
        w = f.set ? (uint16_t)(w | mask) : (uint16_t)(w & ~mask);
        want[n >> 3] = (uint8_t)w, want[(n >> 3) + 1] = (uint8_t)(w >> 8);
        put_script(0x038000, {(uint8_t)n, 0xEE});
        g_cpu.x = 0x1357, g_cpu.y = 0x2468, g_cpu.db = 0x7E;
        g_cpu.flag_c = 1, g_cpu.flag_v = 1;
        ASSERT_EQ(call_jsr(f.fn), 0);
        EXPECT_EQ(tier_pc(), -1);
        for (uint32_t i = 0; i < 0x22; i++) EXPECT_EQ(g_ram[f.base + i], want[i]) << i;
        EXPECT_EQ(script_pointer(), 0x038001u);
        EXPECT_EQ(g_cpu.a, mask);
        EXPECT_EQ(g_cpu.x, 0x1357);
        EXPECT_EQ(g_cpu.y, 0x2468);
        EXPECT_EQ(g_cpu.d, d);
        EXPECT_EQ(g_cpu.db, 0x7E);
        EXPECT_EQ(g_cpu.s, 0x01F0);
        EXPECT_EQ(g_cpu.flag_m, 0);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.flag_c, 0);
        EXPECT_EQ(g_cpu.flag_v, 1);
        EXPECT_EQ(g_cpu.flag_z, d == 0);
        EXPECT_EQ(g_cpu.flag_n, 0);
        const uint64_t total = g_cpu.cycles;

        // The same command again rewrites the same values.
        put_script(0x038000, {(uint8_t)n, 0xEE});
        ASSERT_EQ(call_jsr(f.fn), 0);
        for (uint32_t i = 0; i < 0x22; i++) EXPECT_EQ(g_ram[f.base + i], want[i]) << i;

        // The handler's own cycles besides the bit routine's, called alone
        // with the same A and D.
        reset_machine();
        mask_table();
        g_cpu.d = f.own_d ? 0x00D0 : d;
        g_cpu.a = (uint16_t)n;
        ASSERT_EQ(call_jsl(f.lib), 0);
        EXPECT_EQ(total, f.cycles + (d & 0xFF ? 2 : 0) + g_cpu.cycles);
      }
}

TEST_F(ScriptStores, FlagCommandsAtTheBanksEnd) {
  for (const FlagFn& f : kFlags) {
    SCOPED_TRACE(f.what);
    reset_machine();
    mask_table();
    put_script(0x03FFFE, {0x10, 0xEE});
    const uint8_t before = f.set ? 0x00 : 0xFF;
    g_ram[f.base + 2] = before;
    ASSERT_EQ(call_jsr(f.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(script_pointer(), 0x03FFFFu);
    EXPECT_EQ(g_ram[f.base + 2], (uint8_t)(f.set ? 0x01 : 0xFE));  // flag $10
    // At $FFFF the read hands over at the entry, nothing done.
    reset_machine();
    put_script(0x03FFFF, {0x10});
    g_ram[f.base + 2] = before;
    ASSERT_EQ(call_jsr(f.fn), 0);
    EXPECT_EQ(tier_pc(), (long)(f.fn == bank_00_AEA2_M0X0   ? 0xAEA2
                                : f.fn == bank_00_AEC7_M0X0 ? 0xAEC7
                                : f.fn == bank_00_AEB5_M0X0 ? 0xAEB5
                                                            : 0xAEDA));
    EXPECT_EQ(g_cpu.cycles, 0u);
    EXPECT_EQ(g_ram[f.base + 2], before);
  }
}

// ---------------------------------------------------------------- arithmetic

uint32_t accumulator() { return ram_word(0x9E) | (uint32_t)ram_word(0xA0) << 16; }
void set_accumulator(uint32_t v) {
  set_ram_word(0x9E, (uint16_t)v);
  set_ram_word(0xA0, (uint16_t)(v >> 16));
}

// The fake interpreter leaves the operand value as $AF2A cleared it, so the
// add goes on natively with 0; the sums themselves are checked through the
// harness, where the interpreter copies the operand.
TEST_F(ScriptStores, AddGoesOnNativelyAfterTheOperandCopy) {
  set_accumulator(0xFFFFFFFF);
  put_script(0x038000, {0x01, 0x02, 0x03, 0x04});
  g_cpu.flag_c = 1;
  ASSERT_EQ(call_jsr(bank_00_B094_M0X0), 0);
  auto t = calls_of("tier_down");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].site, 0xAF57u);
  EXPECT_EQ(t[0].extra, 0x01ECu);     // $AF2A's entry S, below the add's
  EXPECT_EQ(ram_word(0x01ED), 0xB080);  // its return address
  EXPECT_EQ(accumulator(), 0xFFFFFFFFu);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(script_pointer(), 0x038001u);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.cycles, 47u + 83u);
}

TEST_F(ScriptStores, DivideByAByteOperand) {
  struct Case {
    uint32_t acc;
    uint8_t n;
    uint32_t quotient;
    uint16_t remainder;
  } cases[] = {
      {100, 7, 14, 2},
      {0x12345678, 1, 0x12345678, 0},
      {0x12345678, 0, 0xFFFFFFFF, 0x5678},
      {0xFFFFFFFF, 0xFF, 0x01010101, 0},
      {5, 9, 0, 5},
  };
  // D = 0: the division works on $0098-$00A7 whatever D is, the command on
  // its direct page.
  for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << k.acc << " / " << int(k.n));
      reset_machine();
      set_accumulator(k.acc);
      put_script(0x038000, {k.n, 0xEE});
      g_cpu.x = 0x1357, g_cpu.y = 0x2468;
      ASSERT_EQ(call_jsr(bank_00_B11B_M0X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(accumulator(), k.quotient);
      EXPECT_EQ(ram_word(0xA2), k.remainder);
      EXPECT_EQ(ram_word(0x98) | (uint32_t)ram_word(0x9A) << 16, k.acc);
      EXPECT_EQ(ram_word(0x9C), k.n);
      EXPECT_EQ(g_cpu.a, (uint16_t)(k.acc >> 16));  // the division keeps A
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
      EXPECT_EQ(g_cpu.d, 0);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(script_pointer(), 0x038001u);
      const uint64_t total = g_cpu.cycles;
      // 54 of its own besides the division, called alone on the same cells.
      reset_machine();
      set_accumulator(k.acc);
      set_ram_word(0x98, (uint16_t)k.acc), set_ram_word(0x9A, (uint16_t)(k.acc >> 16));
      set_ram_word(0x9C, k.n);
      g_cpu.a = (uint16_t)(k.acc >> 16);
      ASSERT_EQ(call_jsl(bank_00_96E4_M0X0), 0);
      EXPECT_EQ(total, 54u + g_cpu.cycles);
    }
}

TEST_F(ScriptStores, VariableReads) {
  struct Case {
    RecompFn fn;
    bool byte;
    uint8_t db;
    uint16_t address;
    long tier;
  } cases[] = {
      {bank_00_B188_M0X0, true, 0x7E, 0x1234, -1},  {bank_00_B196_M0X0, false, 0x7E, 0x1234, -1},
      {bank_00_B188_M0X0, true, 0x00, 0x1FFE, -1},  {bank_00_B196_M0X0, false, 0x00, 0x1FFE, -1},
      {bank_00_B188_M0X0, true, 0x00, 0x1FFF, 0xB18F}, {bank_00_B196_M0X0, false, 0x00, 0x1FFF, 0xB19D},
      {bank_00_B188_M0X0, true, 0x80, 0x1FFF, 0xB18F}, {bank_00_B196_M0X0, false, 0x00, 0x5FFF, 0xB19D},
      {bank_00_B188_M0X0, true, 0x7E, 0x1FFF, -1},  {bank_00_B196_M0X0, false, 0x7F, 0x1FFF, -1},
      {bank_00_B188_M0X0, true, 0x7E, 0xFFFF, 0xB18F}, {bank_00_B196_M0X0, false, 0x7E, 0xFFFF, 0xB19D},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << std::hex << (k.byte ? "byte " : "word ") << int(k.db) << ":" << k.address
                                      << " d " << d);
      reset_machine();
      g_cpu.d = d;
      g_cpu.db = k.db;
      put_script(0x038000, {(uint8_t)k.address, (uint8_t)(k.address >> 8), 0xEE});
      if (k.tier == -1) {
        g_ram[wram_of((uint32_t)k.db << 16 | k.address)] = 0x80;
        g_ram[wram_of((uint32_t)k.db << 16 | (uint16_t)(k.address + 1))] = 0x9C;
      }
      ASSERT_EQ(call_jsr(k.fn), 0);
      EXPECT_EQ(tier_pc(), k.tier);
      EXPECT_EQ(g_cpu.x, k.address);
      if (k.tier != -1) continue;
      EXPECT_EQ(g_cpu.a, k.byte ? 0x0080 : 0x9C80);
      EXPECT_EQ(g_cpu.flag_n, k.byte ? 0 : 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(script_pointer(), 0x038002u);
      EXPECT_EQ(g_cpu.cycles, (k.byte ? 38u : 35u) + (d ? 3 : 0));
    }
  // A byte variable of 0 leaves Z set.
  reset_machine();
  put_script(0x038000, {0x00, 0x05});
  set_ram_word(0x0500, 0xFF00);
  ASSERT_EQ(call_jsr(bank_00_B188_M0X0), 0);
  EXPECT_EQ(g_cpu.a, 0);
  EXPECT_EQ(g_cpu.flag_z, 1);
}

// ---------------------------------------------------------------- word list

std::vector<uint16_t> g_items;
// The interpreted $B35B as far as the loop sees it: it takes A and returns,
// with 8-bit widths when asked.
bool g_narrow = false;
void item(CpuState* c) {
  g_items.push_back(c->a);
  c->s = (uint16_t)(c->s + 2);
  if (g_narrow) rh_unpack_p(c, (uint8_t)(rh_pack_p(c) | 0x30));
}

std::vector<uint8_t> words(std::vector<uint16_t> list) {
  std::vector<uint8_t> out;
  for (uint16_t w : list) out.push_back((uint8_t)w), out.push_back((uint8_t)(w >> 8));
  return out;
}

TEST_F(ScriptStores, WordListCallsTheItemRoutineForEachWord) {
  struct Case {
    const char* what;
    std::vector<uint16_t> list;  // the terminator included
    bool narrow;
    std::vector<uint16_t> calls;
  } cases[] = {
      {"empty", {0xFFFF, 0x1234}, false, {}},
      {"two words", {0x0005, 0x0102, 0xFFFF}, false, {0x0005, 0x0102}},
      {"8-bit widths after the call", {0x0005, 0x12FF, 0x00FF, 0xFFFF}, true, {0x0005, 0x12FF, 0x00FF}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    g_items.clear();
    g_narrow = k.narrow;
    g_fake->on_interp_call = item;
    put_script(0x038000, words(k.list));
    ASSERT_EQ(call_jsr(bank_00_B379_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_items, k.calls);
    auto c = calls_of("interp_call");
    ASSERT_EQ(c.size(), k.calls.size());
    for (const BridgeCall& b : c) {
      EXPECT_EQ(b.target, 0x00B35Bu);
      EXPECT_EQ(b.site, 0xB384u);
      EXPECT_EQ(b.extra, 2u);
    }
    if (!k.calls.empty()) {
      EXPECT_EQ(ram_word(0x01ED), 0xB386);
    }
    EXPECT_EQ(script_pointer(), 0x038000u + 2 * (uint32_t)(k.calls.size() + 1));
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.a, 0xFFFF);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.cycles, 38 * k.calls.size() + 33);
  }
}

// A deadline at any boundary of the loop: every yield that resumes at the
// entry has the pointer on the first word not yet handed to $B35B.
TEST_F(ScriptStores, WordListYieldsBetweenPasses) {
  const std::vector<uint16_t> list = {0x0001, 0x0002, 0x0003, 0xFFFF};
  int at_entry = 0;
  for (long at = 0; at < 40; at++) {
    reset_machine();
    g_items.clear();
    g_narrow = false;
    g_fake->on_interp_call = item;
    put_script(0x038000, words(list));
    g_fake->deadline_at = at;
    const int32_t r = call_jsr(bank_00_B379_M0X0);
    if (r == 0) {
      EXPECT_EQ(g_items.size(), 3u);
      continue;
    }
    EXPECT_EQ(r, RECOMP_YIELD) << at;
    if (yield_pc() == 0xB379) {
      at_entry++;
      EXPECT_EQ(script_pointer(), 0x038000u + 2 * (uint32_t)g_items.size()) << at;
    }
  }
  EXPECT_EQ(at_entry, 5);  // the prologue's two tests and one per later pass
}

TEST_F(ScriptStores, WordListPointerGuards) {
  struct Case {
    uint16_t d;
    uint32_t p;
    long tier;
  } cases[] = {{0x1FE6, 0x038000, -1}, {0x1FE7, 0x038000, 0xB379}, {0x0000, 0x03FFFF, 0xB379},
               {0x0000, 0x03FFFE, -1}, {0x0000, 0x032000, 0xB379}, {0x0000, 0x031FFE, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.d << " " << k.p);
    reset_machine();
    g_fake->on_interp_call = item;
    g_cpu.d = k.d;
    put_script(k.p, {0xFF, 0xFF});
    set_ram_word(0x0000, 0xFFFF);
    EXPECT_EQ(call_jsr(bank_00_B379_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- entry checks

// E = 1 or S in $1FFB-$6004 at entry: the whole routine runs in the
// interpreter; S = $1FFA after the call's push runs natively.
TEST_F(ScriptStores, EmulationModeAndStackWindowHandOverAtEntry) {
  const struct {
    RecompFn fn;
    uint32_t entry;
  } fns[] = {
      {bank_00_A958_M0X0, 0xA958}, {bank_00_A96C_M0X0, 0xA96C}, {bank_00_A97D_M0X0, 0xA97D},
      {bank_00_A9B3_M0X0, 0xA9B3}, {bank_00_AA22_M0X0, 0xAA22}, {bank_00_AAF6_M0X0, 0xAAF6},
      {bank_00_AEA2_M0X0, 0xAEA2}, {bank_00_AEB5_M0X0, 0xAEB5}, {bank_00_AEC7_M0X0, 0xAEC7},
      {bank_00_AEDA_M0X0, 0xAEDA}, {bank_00_B094_M0X0, 0xB094}, {bank_00_B11B_M0X0, 0xB11B},
      {bank_00_B188_M0X0, 0xB188}, {bank_00_B196_M0X0, 0xB196}, {bank_00_B354_M0X0, 0xB354},
      {bank_00_B379_M0X0, 0xB379},
  };
  for (const auto& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [] {
      mask_table();
      put_script(0x038000, {0xFF, 0xFF});
    });
}

}  // namespace
