// What the routines of $00:9000-$97FF give back, in every M/X state: a state
// with a function runs natively, the others run in the interpreter, and both
// must give the same results. Each routine is called through its void alias
// as a native caller calls it (return address pushed, no bounce owner), on
// the bridge tests' machine with the synthetic image. The routines that reach
// the multiplier and divider are checked on the console core
// (unit_9000_console_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game_functions.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

uint8_t g_save[0x8000];  // save RAM, LoROM banks $70-$7D

uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
uint16_t save_word(uint16_t off) { return (uint16_t)(g_save[off] | g_save[off + 1] << 8); }
void set_save_word(uint16_t off, uint16_t v) {
  g_save[off] = (uint8_t)v;
  g_save[off + 1] = (uint8_t)(v >> 8);
}

// The stand-in mask word of bit b (the listing's table at $00:97FB).
uint16_t mask_of(unsigned b) { return (uint16_t)(1u << b | (0x80u >> b) << 8); }

struct Regs {
  uint16_t a, x, y, d;
  uint8_t db, p;
};

class Results : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { main_ = program_module_lookup("main"); }

  // A fresh machine in state v (M * 2 + X) with the other flags from `flags`.
  void reset(int v, uint8_t flags = 0) {
    tm_reset(GAME_LISTING_IMAGE);
    ASSERT_NE(main_, nullptr);
    program_module_activate(main_);
    interp_bridge_recover();
    interp_set_deadline(0);
    g_tm->cart.kind = EXEC_CART_LOROM;
    std::memset(g_save, 0, sizeof g_save);
    bus_set_sram(g_save, sizeof g_save);
    g_cpu.flag_e = 0;
    rh_unpack_p(&g_cpu, (uint8_t)((flags & 0xCF) | (v >> 1) << 5 | (v & 1) << 4));
    g_cpu.s = 0x01F0;
    g_cpu.d = 0;
    g_cpu.db = 0x7E;
    g_cpu.pb = 0;
    state_ = v;
  }
  void TearDown() override {
    bus_set_sram(nullptr, 0);
  }

  // Registers that fit the state (X = 1 keeps only the index low bytes).
  void set_regs(uint16_t a, uint16_t x, uint16_t y) {
    uint16_t m = g_cpu.flag_x ? 0xFF : 0xFFFF;
    g_cpu.a = a, g_cpu.x = x & m, g_cpu.y = y & m;
  }
  Regs snap() const { return {g_cpu.a, g_cpu.x, g_cpu.y, g_cpu.d, g_cpu.db, g_cpu.p}; }

  // Calls the alias as a JSL (or JSR) from $00:8000 would and checks that
  // it returned there, with S back.
  void call(RecompAliasFn alias, bool jsl = true) {
    const uint16_t s = g_cpu.s;
    if (jsl) bus_write8(&g_cpu, 0, g_cpu.s--, 0x00);
    bus_write8(&g_cpu, 0, g_cpu.s--, 0x80);
    bus_write8(&g_cpu, 0, g_cpu.s--, jsl ? 0x03 : 0x02);
    g_cpu.entry_kind = jsl ? ENTRY_JSL : ENTRY_JSR;
    EXPECT_EQ(alias(&g_cpu), 0);
    EXPECT_EQ(g_cpu.s, s) << "S after the return";
    EXPECT_EQ(g_cpu.pb, 0);
    EXPECT_EQ(g_cpu.flag_e, 0);
  }

  void expect_regs(const Regs& r, bool a = true) const {
    if (a) {
      EXPECT_EQ(g_cpu.a, r.a) << "A";
    }
    EXPECT_EQ(g_cpu.x, r.x) << "X";
    EXPECT_EQ(g_cpu.y, r.y) << "Y";
    EXPECT_EQ(g_cpu.d, r.d) << "D";
    EXPECT_EQ(g_cpu.db, r.db) << "DB";
    EXPECT_EQ(g_cpu.p, r.p) << "P";
  }

  static inline const ProgramModule* main_ = nullptr;
  int state_ = 0;
};

const int kAll[] = {0, 1, 2, 3};

// ---------------------------------------------------------------- arithmetic

TEST_F(Results, SoftwareMultiplyInEveryState) {
  struct Case {
    uint16_t f1, f2, high;
    uint32_t product;
  } cases[] = {{0xFFFF, 0xFFFF, 0x0000, 0xFFFE0001}, {0xFFFF, 0xFFFF, 0x9999, 0xFFFE0001},
               {0, 0xBEEF, 0x1234, 0},              {0xBEEF, 0, 0xFFFF, 0}};
  for (int v : kAll)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << k.f1 << " x " << k.f2 << " state " << v);
      reset(v, 0xC3);
      set_regs(0x1357, 0x2468, 0x9ABC);
      g_cpu.d = 0x0400;
      g_cpu.db = 0x00;
      set_word(0x98, k.f1), set_word(0x9C, k.f2), set_word(0xA0, k.high), set_word(0xA4, 0x5555);
      Regs r = snap();
      call(bank_00_96B3);
      EXPECT_EQ(word(0x9E), (uint16_t)k.product);
      EXPECT_EQ(word(0xA0), (uint16_t)(k.product >> 16));
      EXPECT_EQ(word(0xA4), 0);
      EXPECT_EQ(word(0x98), k.f1);
      EXPECT_EQ(word(0x9C), k.f2);
      expect_regs(r);
    }
}

TEST_F(Results, SoftwareDivideInEveryState) {
  struct Case {
    uint32_t dividend;
    uint16_t divisor;
    uint32_t quotient;
    uint16_t remainder;
  } cases[] = {{0x00010000, 3, 0x5555, 1}, {0xFFFFFFFF, 0xFFFF, 0x00010001, 0}, {0x12345678, 0, 0xFFFFFFFF, 0x5678}};
  for (int v : kAll)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << k.dividend << " / " << k.divisor << " state " << v);
      reset(v, 0x42);
      set_regs(0xFEDC, 0x0123, 0x4567);
      g_cpu.d = 0x1234;
      set_word(0x98, (uint16_t)k.dividend), set_word(0x9A, (uint16_t)(k.dividend >> 16));
      set_word(0x9C, k.divisor), set_word(0xA6, 0x7777);
      Regs r = snap();
      call(bank_00_96E4);
      EXPECT_EQ(word(0x9E), (uint16_t)k.quotient);
      EXPECT_EQ(word(0xA0), (uint16_t)(k.quotient >> 16));
      EXPECT_EQ(word(0xA2), k.remainder);
      EXPECT_EQ(word(0xA4), 0);
      EXPECT_EQ(word(0xA6), 0);
      EXPECT_EQ(word(0x98), (uint16_t)k.dividend);
      EXPECT_EQ(word(0x9A), (uint16_t)(k.dividend >> 16));
      EXPECT_EQ(word(0x9C), k.divisor);
      expect_regs(r);
    }
}

TEST_F(Results, LowestSetBitInEveryState) {
  struct Case {
    uint16_t a, result;
  } cases[] = {{0x0001, 0}, {0x8000, 15}, {0x0050, 4}, {0x0020, 5}, {0x3400, 10}};
  for (int v : kAll)
    for (uint8_t flags : {0x00, 0x82, 0x03})
      for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "a=" << k.a << " state " << v << " flags " << (int)flags);
        reset(v, flags);
        set_regs(k.a, 0x0042, 0x0017);
        Regs r = snap();
        call(bank_00_9730);
        EXPECT_EQ(g_cpu.a, k.result);  // a 16-bit value, whatever M
        expect_regs(r, false);         // N and Z as at the call
      }
}

// ---------------------------------------------------------------- random

TEST_F(Results, SecondGenerator) {
  struct Case {
    uint16_t state, next;
  } cases[] = {{0x0000, 0x3711}, {0xFFFF, 0x370E}, {0x4000, 0x7712}};
  for (int v : {0, 1})  // it runs with 16-bit A
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << "state " << k.state << " in " << v);
      reset(v);
      set_regs(0x1111, 0x0022, 0x0033);
      g_cpu.d = 0x0500;
      set_save_word(0x1FFB, k.state);
      g_save[0x1FFD] = 0xA6;
      call(bank_00_963D, false);
      EXPECT_EQ(save_word(0x1FFB), k.next);
      uint16_t a = (uint16_t)(k.next >> 8 | 0xA6 << 8);
      EXPECT_EQ(g_cpu.a, a);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.x, 0x0022);
      EXPECT_EQ(g_cpu.y, 0x0033);
      EXPECT_EQ(g_cpu.d, 0x0500);
    }
}

TEST_F(Results, EmptyLongRoutine) {
  for (int v : kAll) {
    reset(v, 0xC3);
    set_regs(0x1234, 0x0056, 0x0078);
    Regs r = snap();
    call(bank_00_969F);
    expect_regs(r);
  }
}

// ---------------------------------------------------------------- bit flags

// Bit n of the array at base, as the routines see it: the byte (M = 1) or
// word (M = 0) at base + (n >> 3) and the mask of bit n AND 7.
struct Bit {
  uint16_t at, mask;
  int w;
};
Bit bit_of(uint16_t base, uint16_t a, int v) {
  uint8_t n = (uint8_t)a;
  int w = v < 2 ? 2 : 1;
  uint16_t mask = mask_of(n & 7);
  return {(uint16_t)(base + (n >> 3)), w == 2 ? mask : (uint16_t)(mask & 0xFF), w};
}
uint16_t value_at(const Bit& b) { return b.w == 2 ? word(b.at) : g_ram[b.at]; }

enum Op { kSet, kClear, kTest };

TEST_F(Results, SetClearAndTestAtD) {
  struct Entry {
    RecompAliasFn alias;
    Op op;
  } entries[] = {{bank_00_974E, kSet}, {bank_00_9754, kClear}, {bank_00_975A, kTest}};
  for (const Entry& e : entries)
    for (int v : kAll)
      for (uint16_t a : {0x0000, 0x0007, 0x0008, 0x00FF, 0x1203, 0x0041})
        for (uint8_t fill : {0x00, 0xFF, 0x5A}) {
          SCOPED_TRACE(testing::Message() << std::hex << "op " << e.op << " a " << a << " state " << v << " fill "
                                          << (int)fill);
          reset(v, 0x03);  // Z and C set at the call
          set_regs(a, 0x00C5, 0x0011);
          const uint16_t base = 0x1040;
          g_cpu.d = base;
          std::memset(g_ram + base, fill, 0x28);
          Bit b = bit_of(base, a, v);
          uint16_t old = value_at(b);
          Regs r = snap();
          call(e.alias);
          uint16_t now = value_at(b);
          uint16_t want = e.op == kSet ? (uint16_t)(old | b.mask) : e.op == kClear ? (uint16_t)(old & ~b.mask) : old;
          EXPECT_EQ(now, want);
          EXPECT_EQ(g_cpu.d, b.at) << "D moved to the bit's byte";
          if (e.op == kTest) {
            uint16_t res = (uint16_t)(old & b.mask);
            EXPECT_EQ(g_cpu.a, res);
            EXPECT_EQ(g_cpu.flag_z, res == 0);
            EXPECT_EQ(g_cpu.flag_n, (res >> (8 * b.w - 1)) & 1);
          } else {
            EXPECT_EQ(g_cpu.a, b.mask);
            EXPECT_EQ(g_cpu.flag_z, (old & b.mask) == 0);
            EXPECT_EQ(g_cpu.flag_n, (g_cpu.x >> (g_cpu.flag_x ? 7 : 15)) & 1) << "N describes X";
          }
          EXPECT_EQ(g_cpu.flag_c, 0);
          EXPECT_EQ(g_cpu.x, r.x);
          EXPECT_EQ(g_cpu.y, r.y);
          EXPECT_EQ(g_cpu.db, r.db);
          EXPECT_EQ(g_cpu.flag_m, r.p >> 5 & 1);
          EXPECT_EQ(g_cpu.flag_x, r.p >> 4 & 1);
          for (uint16_t i = 0; i < 0x28; i++)
            if (base + i != b.at && !(b.w == 2 && base + i == b.at + 1)) {
              EXPECT_EQ(g_ram[base + i], fill) << "byte " << i;
            }
        }
}

TEST_F(Results, GameFlags) {
  struct Entry {
    RecompAliasFn alias;
    Op op;
  } entries[] = {{bank_00_9760, kSet}, {bank_00_976B, kClear}, {bank_00_9776, kTest}};
  for (const Entry& e : entries)
    for (int v : kAll)
      for (uint16_t a : {0x0000, 0x0007, 0x0008, 0x00FF, 0x1203, 0x0092})
        for (uint8_t fill : {0x00, 0xFF, 0xA5}) {
          SCOPED_TRACE(testing::Message() << std::hex << "op " << e.op << " a " << a << " state " << v << " fill "
                                          << (int)fill);
          reset(v, 0x01);
          set_regs(a, 0x0099, 0x0088);
          g_cpu.d = 0x8123;  // negative: N after the set and clear comes from it
          std::memset(g_ram + 0x0EA8, fill, 0x21);  // the flags and $0EC8
          Bit b = bit_of(0x0EA8, a, v);
          uint16_t old = value_at(b);
          Regs r = snap();
          call(e.alias);
          uint16_t want = e.op == kSet ? (uint16_t)(old | b.mask) : e.op == kClear ? (uint16_t)(old & ~b.mask) : old;
          EXPECT_EQ(value_at(b), want);
          EXPECT_EQ(g_cpu.d, r.d) << "D as at the call";
          if (e.op == kTest) {
            uint16_t res = (uint16_t)(old & b.mask);
            EXPECT_EQ(g_cpu.a, res);
            EXPECT_EQ(g_cpu.flag_z, res == 0);
            EXPECT_EQ(g_cpu.flag_n, (res >> (8 * b.w - 1)) & 1);
          } else {
            EXPECT_EQ(g_cpu.a, b.mask);
            EXPECT_EQ(g_cpu.flag_z, 0) << "Z of the restored D";
            EXPECT_EQ(g_cpu.flag_n, 1) << "N of the restored D";
          }
          EXPECT_EQ(g_cpu.flag_c, 0);
          EXPECT_EQ(g_cpu.x, r.x);
          EXPECT_EQ(g_cpu.y, r.y);
          EXPECT_EQ(g_cpu.db, r.db);
          if (b.w == 2 && (uint8_t)a == 0xFF && e.op != kTest) {
            EXPECT_EQ(b.at, 0x0EC7);
            EXPECT_EQ(g_ram[0x0EC8], (uint8_t)(want >> 8)) << "flag 255 with M = 0 writes $0EC8 too";
          }
        }
}

// A set bit set again: memory stays, Z = 0.
TEST_F(Results, SettingASetBitKeepsMemory) {
  for (int v : kAll) {
    reset(v);
    set_regs(0x0003, 0, 0);
    g_cpu.d = 0x1100;
    g_ram[0x1100] = 0xFF, g_ram[0x1101] = 0xFF;
    call(bank_00_974E);
    EXPECT_EQ(g_ram[0x1100], 0xFF);
    EXPECT_EQ(g_ram[0x1101], 0xFF);
    EXPECT_EQ(g_cpu.flag_z, 0);
  }
}

TEST_F(Results, BitAddressAndMaskLookup) {
  for (int v : kAll)
    for (uint16_t a : {0x0000, 0x0007, 0x0008, 0x00FF, 0x1203}) {
      SCOPED_TRACE(testing::Message() << std::hex << "a " << a << " state " << v);
      reset(v, 0x41);
      set_regs(a, 0x00B0, 0x0007);
      g_cpu.d = 0x0200;
      Regs r = snap();
      call(bank_00_97DA, false);
      Bit b = bit_of(0x0200, a, v);
      EXPECT_EQ(g_cpu.d, b.at);
      EXPECT_EQ(g_cpu.a, b.mask);
      EXPECT_EQ(g_cpu.flag_n, (g_cpu.x >> (g_cpu.flag_x ? 7 : 15)) & 1) << "N describes X";
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.x, r.x);
      EXPECT_EQ(g_cpu.y, r.y);
    }
  for (uint16_t i = 0; i < 8; i++) {
    reset(0);
    set_regs(i, 0x0000, 0x0000);
    call(bank_00_97F2, false);
    EXPECT_EQ(g_cpu.a, mask_of(7 - i)) << i;
    EXPECT_EQ(g_cpu.flag_z, 1) << "Z describes X";
  }
}

// The bit step aimed at a hardware-register page runs in the interpreter;
// called without a bounce owner, the caller then goes on natively.
TEST_F(Results, BitStepOnARegisterPage) {
  for (int v : kAll) {
    SCOPED_TRACE(v);
    reset(v);
    set_regs(0x0003, 0x0012, 0x0034);
    g_cpu.d = 0x4300;
    g_tm->regs[0x4300 - 0x2000] = 0x40;
    call(bank_00_974E);
    uint16_t mask = v < 2 ? mask_of(3) : (uint16_t)(mask_of(3) & 0xFF);
    EXPECT_EQ(g_tm->regs[0x4300 - 0x2000], 0x48);
    EXPECT_EQ(g_cpu.a, mask);
    EXPECT_EQ(g_cpu.d, 0x4300);
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.x, 0x0012);
  }
}

// ---------------------------------------------------------------- record pair

// The record-pair routines with 16-bit A: natively with 16-bit X, in the
// interpreter with 8-bit X, the same answers.
TEST_F(Results, RecordPairWithEitherIndexWidth) {
  struct Case {
    RecompAliasFn alias;
    std::vector<std::pair<uint16_t, uint16_t>> words;
    uint16_t a;
    bool z;
  } cases[] = {
      {bank_00_951C, {{0x10A0, 0xC000}}, 0x0017, false}, {bank_00_951C, {{0x10AF, 0x0001}}, 0x0000, true},
      {bank_00_951C, {{0x102F, 0x0002}, {0x108F, 0x8000}}, 0x0015, false},
      {bank_00_95FB, {{0x10AF, 0x0003}, {0x1021, 0x0040}}, 0x0043, false},
      {bank_00_9613, {{0x1021, 0xFF00}}, 0x0000, true},
      {bank_00_961D, {{0x102F, 1}, {0x1014, 500}, {0x1016, 500}, {0x1094, 3}, {0x1096, 7}}, 0x0003, false},
      {bank_00_960E, {{0x102F, 2}, {0x1014, 5}, {0x1016, 5}, {0x1094, 7}, {0x1096, 7}, {0x10A1, 0x10}}, 0x0010, false},
      {bank_00_960E, {{0x102F, 2}, {0x1014, 5}, {0x1016, 5}, {0x1094, 7}, {0x1096, 7}}, 0x0000, true},
  };
  for (int v : {0, 1})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&k - cases) << " state " << v);
      reset(v, 0x81);
      for (auto [off, w] : k.words) set_word(off, w);
      set_regs(0x5A5A, 0x0012, 0x0034);
      g_cpu.d = 0x0100;
      Regs r = snap();
      call(k.alias, false);
      EXPECT_EQ(g_cpu.a, k.a);
      EXPECT_EQ(g_cpu.flag_z, k.z);
      EXPECT_EQ(g_cpu.x, r.x);
      EXPECT_EQ(g_cpu.y, r.y);
      EXPECT_EQ(g_cpu.d, r.d);
      EXPECT_EQ(g_cpu.db, r.db);
    }
}

// ---------------------------------------------------------------- indexed call

// Called as a native caller calls it, without a bounce owner: the routine
// hands over at $97D9 and the call comes back once the chosen routine's RTS
// has returned behind the JSL, two bytes above the S of the call.
TEST_F(Results, IndexedCallWithoutAnOwner) {
  auto rom = [](uint16_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) g_tm->cart.rom[addr++ - 0x8000] = b;
  };
  for (uint16_t n : {0x0000, 0x0102}) {
    SCOPED_TRACE(n);
    reset(3, 0x01);
    rom(0xC100, {0x40, 0xC1, 0x00, 0x00, 0x50, 0xC1});
    rom(0xC140, {0xEE, 0x20, 0x07, 0x60});        // INC $0720, RTS
    rom(0xC150, {0xC8, 0x4B, 0xAB, 0x60});        // INY, PHK, PLB, RTS
    set_regs(n, 0x0011, 0x0022);
    const uint16_t s = g_cpu.s;
    bus_write8(&g_cpu, 0, g_cpu.s--, 0xC1);  // the table address
    bus_write8(&g_cpu, 0, g_cpu.s--, 0x00);
    bus_write8(&g_cpu, 0, g_cpu.s--, 0x00);  // JSL from $00:8000
    bus_write8(&g_cpu, 0, g_cpu.s--, 0x80);
    bus_write8(&g_cpu, 0, g_cpu.s--, 0x03);
    g_cpu.entry_kind = ENTRY_JSL;
    EXPECT_EQ(bank_00_97BE(&g_cpu), 0);
    EXPECT_EQ(g_cpu.s, s) << "S0 + 5";
    EXPECT_EQ(g_cpu.pb, 0);
    EXPECT_EQ(g_ram[0x0720], n == 0 ? 1 : 0);
    EXPECT_EQ(g_cpu.y, n == 0 ? 0x0022 : 0x0023);
    EXPECT_EQ(g_cpu.db, n == 0 ? 0x7E : 0x00);
    EXPECT_EQ(g_cpu.x, 0x0011);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 1);
    EXPECT_EQ(g_cpu.flag_c, 1);
  }
}

// A game-flag wrapper whose stack reaches $6004 hands over at that push or
// pull (before its inner call could meet the window): the interpreter ends
// it with the same results.
TEST_F(Results, GameFlagWithItsStackAtTheWindow) {
  static uint8_t stack[0x2000];
  for (uint16_t s : {0x6009, 0x600A, 0x600B}) {
    SCOPED_TRACE(s);
    reset(0);
    g_tm->cart.kind = EXEC_CART_HIROM;
    std::memset(stack, 0, sizeof stack);
    bus_set_sram(stack, sizeof stack);
    g_cpu.s = s;
    set_regs(0x0021, 0x0005, 0x0006);
    g_cpu.d = 0x0123;
    g_ram[0x0EAC] = 0x10;
    call(bank_00_9760);
    EXPECT_EQ(g_ram[0x0EAC], (uint8_t)(0x10 | mask_of(1)));
    EXPECT_EQ(g_ram[0x0EAD], mask_of(1) >> 8);
    EXPECT_EQ(g_cpu.a, mask_of(1));
    EXPECT_EQ(g_cpu.d, 0x0123);
    EXPECT_EQ(g_cpu.flag_c, 0);
  }
}

}  // namespace
