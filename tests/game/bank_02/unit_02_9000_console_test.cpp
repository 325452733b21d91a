// The word cap ($02:95C7), the negation ($02:95DE) and the mode-selected
// divide ($02:9727 with $974D) on the console core, entered from a JSR
// caller in bank $02: the divider's results with DB $02 (the interpreter
// divides from $9729 on), and every scenario's native runs compared with
// interpreted ones at every boundary, with DB $02, $3F, $40 and $7E, the
// direct page and the entry S on both sides of their guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return jsr_scenario(name, target, p, db, std::move(setup), 0x0400);
}

// The divide's inputs with D = $0400: dividend dp $77 (dp $79 after it),
// mode dp $39, count dp $B3, the status bytes of blocks 0 and 1.
std::function<void()> divide_setup(uint16_t dividend, uint8_t mode, uint8_t count, uint8_t first, uint8_t second) {
  return [=] {
    set_word(0x0477, dividend);
    g_ram[0x0479] = 0x5A;
    g_ram[0x0439] = mode;
    g_ram[0x04B3] = count;
    g_ram[0x1021] = first;
    g_ram[0x10A1] = second;
    set_word(0x4214, 0x2468);  // DB $7E: the "quotient" is this word of work RAM
    set_regs(0x1100, 0x2200, 0x3300);
  };
}

// ---------------------------------------------------------------- values

TEST(Unit02_9000Console, TheDividerDividesByTheChosenDivisor) {
  struct Case {
    uint8_t mode, count, first, second;
    uint16_t after;
  } cases[] = {{0x80, 0x00, 0x40, 0x00, 0x1235},                                    // by 1
               {0x80, 0x00, 0x3F, 0x3F, 0x091A},                                    // halved
               {0x81, 0x00, 0x00, 0x00, 0xFFFF},                                    // by 0
               {0x81, 0x05, 0x00, 0x00, 0x03A4}, {0x00, 0x05, 0x00, 0x00, 0x1235},  // no divide
               {0x7F, 0x05, 0x00, 0x00, 0x1235}, {0x82, 0x05, 0x00, 0x00, 0x1235}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.mode << " " << (int)c.first << " " << (int)c.second);
    Scenario k = one("9727", 0x029727, kM1X0, 0x02, divide_setup(0x1235, c.mode, c.count, c.first, c.second));
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(word(0x0477), c.after);
    EXPECT_EQ(g_cpu.y, 0x3300);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- differential

void caps(std::vector<Scenario>& t) {
  struct Case {
    uint16_t word, addend, limit, d;
    long tier;
  } cases[] = {{0x0010, 0x0005, 0x0015, 0x0400, -1},       {0x000F, 0x0005, 0x0015, 0x0400, -1},
               {0x0000, 0x000A, 0x0005, 0x0400, -1},       {0xFFFF, 0x0002, 0x0001, 0x0400, -1},
               {0xFFFF, 0x0002, 0x0002, 0x0400, -1},       {0x0001, 0x0001, 0x0001, 0x1FE9, 0x0295D0},
               {0x0001, 0x0001, 0x0001, 0x1FEA, 0x0295D0}, {0x0001, 0x0001, 0x0001, 0x1FEB, 0x0295CA}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("95C7 " + hex(c.word) + " " + hex(c.addend) + " " + hex(c.limit) + " d " + hex(c.d), 0x0295C7,
                       kM1X0 | 0xC1, db, [c] {
                         set_word(0x0477, c.word);
                         set_word((uint16_t)(c.d + 0x14), c.addend);
                         set_word((uint16_t)(c.d + 0x16), c.limit);
                         set_regs(0x9999, 0x1234, 0x4321);
                       });
      k.d = c.d;
      k.tier = c.tier;
      t.push_back(k);
    }
}

void negations(std::vector<Scenario>& t) {
  struct Case {
    uint16_t value, d;
    long tier;
  } cases[] = {{0x0000, 0x0400, -1}, {0x8000, 0x0400, -1},       {0x0001, 0x0400, -1},
               {0x1234, 0xFF87, -1}, {0x1234, 0xFF88, 0x0295E0}, {0x1234, 0x1F88, 0x0295E0}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("95DE " + hex(c.value) + " d " + hex(c.d), 0x0295DE, kM1X0 | 0x40, db, [c] {
        set_word((uint16_t)(c.d + 0x77), c.value);
        set_regs(0x0000, 0x1111, 0x2222);
      });
      k.d = c.d;
      k.tier = c.tier;
      t.push_back(k);
    }
}

// Bit 6 of DB decides: clear ($02, $3F), the divider is there and the store
// at $9729 hands over; set ($40, $7E), the addresses are memory.
void divides(std::vector<Scenario>& t) {
  struct Case {
    uint8_t mode, count, first, second;
  } cases[] = {{0x80, 0x00, 0x40, 0x00}, {0x80, 0x00, 0x3F, 0x3F}, {0x80, 0x00, 0x00, 0xC0}, {0x81, 0x00, 0x00, 0x00},
               {0x81, 0x09, 0x00, 0x00}, {0x00, 0x09, 0x00, 0x00}, {0x7F, 0x09, 0x00, 0x00}, {0x82, 0x09, 0x00, 0x00}};
  for (uint8_t db : {0x02, 0x3F, 0x40, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("9727 " + hex(c.mode) + " " + hex(c.count) + " " + hex(c.first) + " " + hex(c.second), 0x029727,
                       kM1X0 | 0x01, db, divide_setup(0xBEEF, c.mode, c.count, c.first, c.second));
      k.tier = db & 0x40 ? -1 : 0x029729;
      t.push_back(k);
    }
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t first : {0x80, 0x40, 0x00})
      for (uint8_t second : {0xC0, 0x3F}) {
        Scenario k = one("974D " + hex(first) + " " + hex(second), 0x02974D, kM1X0 | 0x41, db, [first, second] {
          g_ram[0x1021] = first;
          g_ram[0x10A1] = second;
          set_regs(0xAB00, 0x0000, 0x0000);
        });
        k.tier = -1;
        t.push_back(k);
      }
}

// The entry S on both sides of $1FFB.
void stack_guards(std::vector<Scenario>& t) {
  for (uint32_t entry : {0x0295C7u, 0x0295DEu, 0x029727u, 0x02974Du})
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = one(hex(entry) + " s " + hex(s), entry, kM1X0, 0x7E, divide_setup(0x0100, 0x80, 0, 0, 0));
      k.s = s;
      k.tier = s == 0x1FFD ? (long)entry : -1;
      t.push_back(k);
    }
}

TEST(Unit02_9000Console, TheCapAndTheNegationAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  caps(t);
  negations(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_9000Console, TheDividesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  divides(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_9000Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 20);
}

}  // namespace
