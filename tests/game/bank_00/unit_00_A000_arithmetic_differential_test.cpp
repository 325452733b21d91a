// Differential runs of the accumulator add and divide $00:B094, $00:B11B
// through the harness (tests/game/harness.h), as for the stores. Then the
// guest results in both ways: without an owner the add goes on natively
// after its callee's hand-over, under one the hand-over yields and the rest
// is interpreted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/game/script_scenarios.h"

namespace {

using namespace scripttable;

// ---------------------------------------------------------------- arithmetic

void accumulator(uint32_t v) {
  word(0x9E, (uint16_t)v);
  word(0xA0, (uint16_t)(v >> 16));
}

void arithmetic(Table& t) {
  struct Case {
    uint32_t acc;
    uint8_t n;
  } cases[] = {{0x0000FF01, 0xFF}, {0xFFFFFFFF, 0x01}, {100, 7}, {0x12345678, 0x00}, {0x12345678, 0x01}, {5, 9}};
  for (const Case& c : cases)
    for (uint32_t e : {0x00B094u, 0x00B11Bu}) {
      Scenario& k = t.add(hex(e) + " " + hex(c.acc) + " " + hex(c.n), e, [c] {
        put_script(0x038000, {c.n, 0xEE, 0xDD, 0xCC});
        accumulator(c.acc);
        fill(0x98, 6, 0x31), fill(0xA2, 6, 0x52);
        set_regs(0x1111, 0x2222, 0x3333);
      });
      k.tier = e == 0x00B094 ? 0xAF57 : -1;
      k.p = 0x01;
      if (c.acc == 100) k.cuts_per_pc = kEveryPass;  // each pass of the division
    }
  // The add in decimal mode, as the add instruction defines it.
  Scenario& bcd = t.add("B094 decimal", 0x00B094, [] {
    put_script(0x038000, {0x19, 0xEE});
    accumulator(0x00009981);
  });
  bcd.p = 0x08;
  Scenario& dk = t.add("B11B d 1", 0x00B11B, [] {
    put_script(0x038000, {0x03, 0xEE});
    fill(0x98, 0x10, 0x77);
  });
  dk.d = 0x0001;
  pointer_guards(t, "B094", 0x00B094, {0x42, 0xEE, 0xDD, 0xCC}, 0xAF2B);
  pointer_guards(t, "B11B", 0x00B11B, {0x07, 0xEE});
  stack(t, "B094", 0x00B094, [] { put_script(0x038000, {0x42, 0xEE, 0xDD, 0xCC}); }, 4);
  stack(t, "B11B", 0x00B11B, [] {
    put_script(0x038000, {0x07, 0xEE});
    accumulator(1000);
  }, 14);
}

TEST(UnitB094Differential, AccumulatorArithmetic) { check_group(arithmetic, 1000); }

// ---------------------------------------------------------------- results

// The add goes on natively after $AF2A's hand-over without an owner; under
// one that hand-over yields and the add's rest is interpreted.
TEST(UnitB094Results, AddAByteOperand) {
  struct Case {
    uint32_t acc;
    uint8_t n;
    uint32_t sum;
    uint8_t c;
  } cases[] = {{0x0000FF01, 0xFF, 0x00010000, 0}, {0xFFFFFFFF, 0x01, 0x00000000, 1}, {0x12345678, 0x00, 0x12345678, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.acc << " + " << int(c.n));
    both(command(0x00B094, [c] {
           put_script(0x038000, {c.n, 0xEE, 0xDD, 0xCC});
           accumulator(c.acc);
         }),
         [c] {
           EXPECT_EQ(ram_long(0x9E), c.sum);
           EXPECT_EQ(ram_long(0x98), c.n);
           EXPECT_EQ(g_cpu.flag_c, c.c);
           EXPECT_EQ(g_cpu.a, (uint16_t)(c.sum >> 16));
           EXPECT_EQ(script_pointer(), 0x038001u);
           EXPECT_EQ(g_cpu.s, 0x01F0);
           EXPECT_EQ(g_cpu.flag_m, 0);
         });
  }
}

TEST(UnitB094Results, DivideByAByteOperand) {
  struct Case {
    uint32_t acc;
    uint8_t n;
    uint32_t quotient;
    uint16_t remainder;
  } cases[] = {{100, 7, 14, 2}, {0x12345678, 1, 0x12345678, 0}, {0x12345678, 0, 0xFFFFFFFF, 0x5678}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.acc << " / " << int(c.n));
    both(command(0x00B11B, [c] {
           put_script(0x038000, {c.n, 0xEE});
           accumulator(c.acc);
         }),
         [c] {
           EXPECT_EQ(ram_long(0x9E), c.quotient);
           EXPECT_EQ(ram_word(0xA2), c.remainder);
           EXPECT_EQ(ram_long(0x98), c.acc);
           EXPECT_EQ(ram_word(0x9C), c.n);
           EXPECT_EQ(script_pointer(), 0x038001u);
           EXPECT_EQ(g_cpu.s, 0x01F0);
         });
  }
}

}  // namespace
