// The script's jumps, compare-and-jumps and condition routines as generated,
// on the fake machine: decisions, what they leave, cycle totals and the
// hand-overs (the fake machine's tier_down and interp_call return as if the
// interpreter had finished).
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class ScriptJumps : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

void working(uint32_t v) {
  set_ram_word((uint16_t)(g_cpu.d + 0x9E), (uint16_t)v);
  set_ram_word((uint16_t)(g_cpu.d + 0xA0), (uint16_t)(v >> 16));
}

// ---------------------------------------------------------------- compare and jump

struct Compare {
  RecompFn fn;
  const char* name;
};
const Compare kCompares[] = {{bank_00_A3D5_M0X0, ">"},  {bank_00_A3DE_M0X0, ">="}, {bank_00_A3E5_M0X0, "<"},
                             {bank_00_A3EC_M0X0, "<="}, {bank_00_A3F5_M0X0, "="},  {bank_00_A3FC_M0X0, "!="}};

bool holds(int op, uint64_t v, uint64_t n) {
  switch (op) {
    case 0: return v > n;
    case 1: return v >= n;
    case 2: return v < n;
    case 3: return v <= n;
    case 4: return v == n;
    default: return v != n;
  }
}

TEST_F(ScriptJumps, CompareAndJumpDecides) {
  struct Case {
    uint32_t value;
    uint8_t n, target_low;
  } cases[] = {
      {0x00000042, 0x42, 0x00}, {0x00010000, 0xFF, 0x00}, {0x00000100, 0xFF, 0x00}, {0x00000041, 0x42, 0x00},
      {0x00000000, 0x00, 0x00}, {0x0000FFFF, 0xFF, 0x00}, {0x00000042, 0x42, 0xFF}, {0xFFFF0000, 0x00, 0x80},
  };
  for (int op = 0; op < 6; op++)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << kCompares[op].name << std::hex << " value " << k.value << " n " << int(k.n)
                                      << " target low " << int(k.target_low));
      reset_machine();
      put_script(0x038000, {k.n, k.target_low, 0x90});
      working(k.value);
      set_ram_word(0x64, 0xEEEE);
      g_cpu.x = 0x1111, g_cpu.y = 0x2222;
      g_cpu.flag_v = 1;
      ASSERT_EQ(call_jsr(kCompares[op].fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      const bool jump = holds(op, k.value, k.n);
      const uint16_t target = (uint16_t)(0x9000 | k.target_low);
      if (jump) {
        EXPECT_EQ(script_pointer(), 0x030000u | target);
        EXPECT_EQ(g_cpu.a, target);
        EXPECT_EQ(g_cpu.flag_n, 1);
        EXPECT_EQ(g_cpu.flag_z, 0);
      } else {
        EXPECT_EQ(script_pointer(), 0x038003u);
        EXPECT_EQ(g_cpu.a, (k.value >> 16) ? (uint16_t)(k.value >> 16) : (uint16_t)k.value);
        EXPECT_EQ(g_cpu.flag_n, 1);  // from the pointer's low word $8003
        EXPECT_EQ(g_cpu.flag_z, 0);
      }
      EXPECT_EQ(g_cpu.flag_c, k.value >= k.n);
      EXPECT_EQ(ram_word(0x64), k.n);
      EXPECT_EQ(g_cpu.x, 0x1111);
      EXPECT_EQ(g_cpu.y, 0x2222);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// Whole-handler cycles: the call 6, $B1C3 36 or 43, the branches, the jump
// 17 or the skip 20; each direct-page instruction one more with a non-zero
// low byte of D.
TEST_F(ScriptJumps, CompareAndJumpCycles) {
  struct Case {
    RecompFn fn;
    uint32_t value;
    uint16_t d;
    uint64_t cycles;
  } cases[] = {
      {bank_00_A3F5_M0X0, 0x42, 0x0000, 71},     {bank_00_A3FC_M0X0, 0x42, 0x0000, 71},
      {bank_00_A3F5_M0X0, 0x42, 0x0001, 71 + 8}, {bank_00_A3FC_M0X0, 0x42, 0x0001, 71 + 8},
      {bank_00_A3D5_M0X0, 0x10000, 0x0000, 6 + 36 + 2 + 2 + 3 + 17},
      {bank_00_A3FC_M0X0, 0x10000, 0x0001, 6 + 36 + 4 + 3 + 17 + 2},
  };
  for (const Case& k : cases) {
    reset_machine();
    g_cpu.d = k.d;
    put_script(0x038000, {0x42, 0x00, 0x90});
    working(k.value);
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
  }
}

TEST_F(ScriptJumps, CompareAndJumpAtTheBanksEnd) {
  // A skip from $03:FFFE ends at $03:0001; a jump reads its target at
  // $03:FFFF, which the interpreter does.
  reset_machine();
  put_script(0x03FFFE, {0x42, 0x00});
  working(0x42);
  ASSERT_EQ(call_jsr(bank_00_A3FC_M0X0), 0);
  EXPECT_EQ(script_pointer(), 0x030001u);
  EXPECT_EQ(tier_pc(), -1);
  reset_machine();
  put_script(0x03FFFE, {0x42, 0x00});
  working(0x42);
  ASSERT_EQ(call_jsr(bank_00_A3F5_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0xA406);
  EXPECT_EQ(script_pointer(), 0x03FFFFu);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  // With $1FE6 the pointer is read natively and the store to DP $64 ($204A)
  // hands over; with $1FE7 the first read does.
  for (auto [d, tier] : {std::pair{0x1FE6, 0xB1CAL}, std::pair{0x1FE7, 0xB1C3L}}) {
    reset_machine();
    g_cpu.d = (uint16_t)d;
    put_script(0x038000, {0x00, 0x00, 0x90});
    ASSERT_EQ(call_jsr(bank_00_A3DE_M0X0), 0);
    EXPECT_EQ(tier_pc(), tier);
  }
}

// ---------------------------------------------------------------- comparisons

TEST_F(ScriptJumps, ComparisonRoutines) {
  struct Case {
    const char* what;
    RecompFn fn;
    std::vector<uint8_t> stream;
    uint32_t value;
    uint8_t c, z;
    uint32_t advance;
  } cases[] = {
      {"byte above", bank_00_B1C3_M0X0, {0xFF, 0x12}, 0x00010000, 1, 0, 1},
      {"byte equal", bank_00_B1C3_M0X0, {0x42, 0x12}, 0x00000042, 1, 1, 1},
      {"byte below", bank_00_B1C3_M0X0, {0x43, 0x12}, 0x00000042, 0, 0, 1},
      {"word equal", bank_00_B1D6_M0X0, {0x34, 0x12}, 0x00001234, 1, 1, 2},
      {"word below", bank_00_B1D6_M0X0, {0x35, 0x12}, 0x00001234, 0, 0, 2},
      {"word above", bank_00_B1D6_M0X0, {0xFF, 0xFF}, 0x00010000, 1, 0, 2},
      {"three equal", bank_00_B1E8_M0X0, {0x45, 0x23, 0x01}, 0x00012345, 1, 1, 3},
      {"three high part", bank_00_B1E8_M0X0, {0x45, 0x23, 0x01}, 0x00020000, 1, 0, 3},
      {"three high below", bank_00_B1E8_M0X0, {0x45, 0x23, 0x01}, 0x0000FFFF, 0, 0, 3},
      {"three low below", bank_00_B1E8_M0X0, {0x45, 0x23, 0x01}, 0x00012344, 0, 0, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    put_script(0x038000, k.stream);
    working(k.value);
    g_cpu.x = 0x1357, g_cpu.y = 0x2468;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(script_pointer(), 0x038000 + k.advance);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    if (k.fn == bank_00_B1C3_M0X0) {
      EXPECT_EQ(ram_word(0x64), k.stream[0]);
      EXPECT_EQ(g_cpu.cycles, k.value >> 16 ? 36u : 43u);
    }
    if (k.fn == bank_00_B1E8_M0X0) {
      EXPECT_EQ(ram_word(0x62), 0x0001);
      EXPECT_EQ(ram_word(0x64), 0x2345);
    }
  }
  // The advance wraps in the pointer's bank.
  reset_machine();
  put_script(0x12FFFE, {0x00, 0x00});
  ASSERT_EQ(call_jsr(bank_00_B1D6_M0X0), 0);
  EXPECT_EQ(script_pointer(), 0x120000u);
}

TEST_F(ScriptJumps, ComparisonsWithAVariable) {
  // $B204 compares with the byte at the address, $B21D with the word.
  struct Case {
    RecompFn fn;
    uint32_t value;
    uint8_t c, z;
  } cases[] = {{bank_00_B204_M0X0, 0x0034, 1, 1}, {bank_00_B204_M0X0, 0x1234, 1, 0},
               {bank_00_B21D_M0X0, 0x1234, 1, 1}, {bank_00_B21D_M0X0, 0x0034, 0, 0}};
  for (const Case& k : cases) {
    reset_machine();
    put_script(0x038000, {0x00, 0x03});
    set_ram_word(0x0300, 0x1234);
    working(k.value);
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.x, 0x0300);
    if (k.fn == bank_00_B204_M0X0) {
      EXPECT_EQ(ram_word(0x64), 0x0034);
    }
  }
  // In an I/O data bank the variable's read hands over for $1FFF and $5FFF
  // and runs natively for $1FFE and $6000.
  struct Guard {
    RecompFn fn;
    uint16_t address;
    long tier;
  } guards[] = {{bank_00_B204_M0X0, 0x1FFE, -1},     {bank_00_B204_M0X0, 0x1FFF, 0xB20B},
                {bank_00_B204_M0X0, 0x5FFF, 0xB20B}, {bank_00_B204_M0X0, 0x6000, -1},
                {bank_00_B21D_M0X0, 0x1FFE, -1},     {bank_00_B21D_M0X0, 0x1FFF, 0xB22B},
                {bank_00_B21D_M0X0, 0x5FFF, 0xB22B}, {bank_00_B21D_M0X0, 0x6000, -1}};
  for (const Guard& g : guards) {
    SCOPED_TRACE(testing::Message() << std::hex << g.address);
    reset_machine();
    g_cpu.db = 0x80;
    put_script(0x038000, {(uint8_t)g.address, (uint8_t)(g.address >> 8)});
    working(0x55);
    ASSERT_EQ(call_jsr(g.fn), 0);
    EXPECT_EQ(tier_pc(), g.tier);
  }
}

TEST_F(ScriptJumps, FlagTestRoutineHandsOverAfterItsOperand) {
  for (uint16_t d : {0x0000, 0x0001}) {
    reset_machine();
    g_cpu.d = d;
    put_script(0x038000, {0x2A, 0x99, 0x90});
    ASSERT_EQ(call_jsr(bank_00_B1A1_M0X0), 0);
    EXPECT_EQ(tier_pc(), 0xB1A9);
    EXPECT_EQ(g_cpu.a, 0x002A);
    EXPECT_EQ(script_pointer(), 0x038001u);
    EXPECT_EQ(ram_word(0x01ED), d);  // the pushed D, below the return address
    EXPECT_EQ(g_cpu.s, 0x01F0);      // the fake interpreter's return
    EXPECT_EQ(g_cpu.cycles, d ? 23u : 21u);
  }
}

// ---------------------------------------------------------------- jumps

TEST_F(ScriptJumps, Jumps) {
  struct Case {
    const char* what;
    RecompFn fn;
    std::vector<uint8_t> stream;
    uint32_t p_after;
    uint8_t m;
    uint64_t cycles;
  } cases[] = {
      {"A519", bank_00_A519_M0X0, {0x00, 0x90}, 0x039000, 0, 17},
      {"A51E", bank_00_A51E_M0X0, {0x00, 0x90, 0x05}, 0x059000, 1, 45},
      {"A52E", bank_00_A52E_M0X0, {}, 0x031234, 1, 23},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    put_script(0x038000, k.stream);
    g_ram[0x9E] = 0x34, g_ram[0x9F] = 0x12, g_ram[0xA0] = 0x03, g_ram[0xA1] = 0xFF;
    g_cpu.a = 0xABCD, g_cpu.x = 0x1111, g_cpu.y = 0x2222;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(script_pointer(), k.p_after);
    EXPECT_EQ(g_cpu.flag_m, k.m);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    if (k.fn == bank_00_A51E_M0X0) {
      EXPECT_EQ(g_cpu.a & 0xFF, 0x05);
      EXPECT_EQ(g_cpu.x, 0x9000);
    }
    if (k.fn == bank_00_A52E_M0X0) {
      EXPECT_EQ(g_cpu.a, 0x1203);
    }
    if (k.fn == bank_00_A519_M0X0) {
      EXPECT_EQ(g_cpu.a, 0x9000);
    }
  }
  // A pointer low word $FFFF: the whole jump runs in the interpreter.
  reset_machine();
  put_script(0x03FFFF, {});
  ASSERT_EQ(call_jsr(bank_00_A519_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0xA519);
  // $A51E's bank byte read is 8-bit: at $FFFF it runs natively.
  reset_machine();
  put_script(0x03FFFD, {0x00, 0x90, 0x07});
  ASSERT_EQ(call_jsr(bank_00_A51E_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(script_pointer(), 0x079000u);
}

// The test jumps tail-jump into $A519 on their decision; the fake
// interpreter's remainder of $B1A1 leaves Z as the caller set it.
TEST_F(ScriptJumps, TestJumpsGoOnInTheJumpsCode) {
  struct Case {
    RecompFn fn;
    uint8_t z;
    bool jump;
  } cases[] = {{bank_00_A581_M0X0, 0, true}, {bank_00_A581_M0X0, 1, false},
               {bank_00_A586_M0X0, 1, true}, {bank_00_A586_M0X0, 0, false}};
  for (const Case& k : cases) {
    reset_machine();
    put_script(0x038000, {0x05, 0x00, 0x90});
    // $B1A1's AND leaves Z from the flag number: 5 gives Z = 0, 0 gives Z = 1.
    if (k.z) rom(0x038000) = 0x00;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), 0xB1A9);
    EXPECT_EQ(script_pointer(), k.jump ? 0x039000u : 0x038003u);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    auto names = std::vector<std::string>{};
    for (const Mark& m : g_marks) names.push_back(m.func);
    bool in_a519 = std::find(names.begin(), names.end(), "bank_00_A519_M0X0") != names.end();
    EXPECT_EQ(in_a519, k.jump);
    EXPECT_EQ(g_cpu.cycles, 21u + (k.jump ? 29u : 34u));
  }
}

}  // namespace
