// The hardware multiply and divide entries and the random byte of
// $00:9000-$97FF on the console core (tests/game/harness.h over SnesInit):
// with an I/O bank in DB the native code hands over at its register write and
// the interpreter reaches the console's multiplier and divider. The results
// are asserted in every M/X state (a state without a function runs in the
// interpreter), and the native runs are compared with interpreted ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

const uint8_t kStates[] = {0x00, 0x10, 0x20, 0x30};
const uint8_t kIoBanks[] = {0x00, 0x3F, 0x80, 0xBF};

uint8_t reg(uint16_t a) { return snes_read(g_snes, a); }
uint16_t reg16(uint16_t a) { return (uint16_t)(reg(a) | reg((uint16_t)(a + 1)) << 8); }
void set_reg(uint16_t a, uint8_t v) { snes_write(g_snes, a, v); }

// A, X and Y at the call; with X = 1 only the index registers' low bytes.
void regs(uint16_t a, uint16_t x, uint16_t y) {
  uint16_t m = g_cpu.flag_x ? 0xFF : 0xFFFF;
  set_regs(a, x & m, y & m);
}

// The registers the caller finds again: A, X and Y as regs() set them, D,
// DB and P as the scenario gives them.
void expect_caller_state(const Scenario& k, uint16_t a, uint16_t x, uint16_t y) {
  uint16_t m = k.p & 0x10 ? 0xFF : 0xFFFF;
  EXPECT_EQ(g_cpu.a, a) << "A";
  EXPECT_EQ(g_cpu.x, x & m) << "X";
  EXPECT_EQ(g_cpu.y, y & m) << "Y";
  EXPECT_EQ(g_cpu.d, k.d) << "D";
  EXPECT_EQ(g_cpu.db, k.db) << "DB";
  EXPECT_EQ(g_cpu.p, k.p) << "P";
  EXPECT_EQ(g_cpu.s, k.s) << "S";
}

TEST(Unit9000Console, HardwareDivideAndMultiplyInEveryState) {
  struct Case {
    uint16_t dividend;
    uint8_t divisor;
    uint16_t quotient, remainder;
  } cases[] = {{100, 7, 14, 2}, {100, 0, 0xFFFF, 100}, {0xFFFF, 0xFF, 0x0101, 0}};
  for (uint8_t p : kStates)
    for (uint8_t db : kIoBanks)
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dividend << " / " << (int)c.divisor << " p " << (int)p
                                        << " db " << (int)db);
        Scenario k{"divide", 0x009726, true, (uint8_t)(p | 0x81), [c] {
                     set_reg(0x4204, (uint8_t)c.dividend);
                     set_reg(0x4205, (uint8_t)(c.dividend >> 8));
                     regs((uint16_t)(0x3400 | c.divisor), 0x0111, 0x0222);
                   }};
        k.db = db;
        k.d = 0x0340;
        run_native(GAME_LISTING_IMAGE, k);
        EXPECT_EQ(reg16(0x4214), c.quotient);
        EXPECT_EQ(reg16(0x4216), c.remainder);
        expect_caller_state(k, (uint16_t)(0x3400 | c.divisor), 0x0111, 0x0222);
      }
  for (uint8_t p : kStates)
    for (uint8_t db : kIoBanks) {
      SCOPED_TRACE(testing::Message() << std::hex << "multiply p " << (int)p << " db " << (int)db);
      Scenario k{"multiply", 0x00971E, true, (uint8_t)(p | 0x42), [] {
                   set_reg(0x4202, 12);
                   regs(0x5A07, 0x0333, 0x0444);
                 }};
      k.db = db;
      run_native(GAME_LISTING_IMAGE, k);
      EXPECT_EQ(reg16(0x4216), 84);
      expect_caller_state(k, 0x5A07, 0x0333, 0x0444);
    }
}

TEST(Unit9000Console, RandomByteBelowABoundInEveryState) {
  struct Case {
    uint16_t state, mix;
    uint8_t bound;
    uint16_t next;
    uint8_t result;
  } cases[] = {
      {0x0000, 0x0000, 10, 0x3711, 5},   {0x0000, 0x0000, 0, 0x3711, 55},  {0x1234, 0x0102, 6, 0x9317, 3},
      {0x0000, 0xFFFF, 0, 0x3710, 0x37}, {0x1234, 0x0102, 1, 0x9317, 0},   {0x1234, 0x0102, 255, 0x9317, 147},
      {0x1234, 0x0102, 147, 0x9317, 0},  {0x27FD, 0x0000, 255, 0xFF02, 0}, {0x27FD, 0x0000, 0, 0xFF02, 0xFF},
  };
  for (uint8_t p : kStates)
    for (uint8_t db : {0x00, 0xBF})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "state " << c.state << " n " << (int)c.bound << " p "
                                        << (int)p << " db " << (int)db);
        Scenario k{"random", 0x009783, true, (uint8_t)(p | 0xC3), [c] {
                     g_sram[0x1FFE] = (uint8_t)c.state, g_sram[0x1FFF] = (uint8_t)(c.state >> 8);
                     g_ram[0x0E96] = (uint8_t)c.mix, g_ram[0x0E97] = (uint8_t)(c.mix >> 8);
                     g_ram[0xA8] = c.bound;
                     regs(0xBEEF, 0x0555, 0x0666);
                   }};
        k.sram = Sram::LoRom;
        k.db = db;
        k.d = 0x0120;
        run_native(GAME_LISTING_IMAGE, k);
        EXPECT_EQ(g_sram[0x1FFE] | g_sram[0x1FFF] << 8, c.next) << "state";
        EXPECT_EQ(g_ram[0xA9], c.result);
        EXPECT_EQ(g_ram[0xA8], c.bound) << "the bound stays";
        expect_caller_state(k, 0xBEEF, 0x0555, 0x0666);
      }
}

// The same routines compared with interpreted runs on the console: DB on
// both sides of each I/O window at the register writes.
TEST(Unit9000Console, NativeAndInterpretedRunsAgree) {
  std::deque<std::string> names;
  std::vector<Scenario> s;
  auto add = [&](std::string name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) -> Scenario& {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, true, p, std::move(setup)});
    s.back().db = db;
    return s.back();
  };
  for (uint8_t db : {0x3F, 0x40, 0x7F, 0x80, 0xBF, 0xC0}) {
    bool io = !(db & 0x40);
    char n[32];
    std::snprintf(n, sizeof n, "db %02X", db);
    add(std::string("multiply ") + n, 0x00971E, 0x20, db, [] {
      set_reg(0x4202, 0x35);
      regs(0x1290, 1, 2);
    }).tier = io ? 0x9721 : -1;
    add(std::string("divide ") + n, 0x009726, 0x21, db, [] {
      set_reg(0x4204, 0x34), set_reg(0x4205, 0x12);
      regs(0x0009, 1, 2);
    }).tier = io ? 0x9729 : -1;
    for (uint8_t bound : {0, 10}) {
      Scenario& k = add(std::string("random n ") + std::to_string(bound) + " " + n, 0x009783, 0xE1, db, [bound] {
        g_sram[0x1FFE] = 0x34, g_sram[0x1FFF] = 0x12;
        g_ram[0x0E96] = 0x02, g_ram[0x0E97] = 0x01;
        g_ram[0xA8] = bound;
        regs(0xBEEF, 0x0555, 0x0666);
      });
      k.sram = Sram::LoRom;
      k.tier = io ? 0x97A5 : -1;
    }
  }
  check_all(GAME_LISTING_IMAGE, s, 100);
}

}  // namespace
