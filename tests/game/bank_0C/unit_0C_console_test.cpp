// The routines of $0C:8013-$8B0A on the console core (tests/game/harness.h
// over SnesInit): the record load with its flag states, the byte-pair step,
// the two short entries, the bank $7F word table with the console's divider,
// the byte runs through the direct page (into VRAM with D = $2100) and the
// signed scaling through the multiplier and divider. Values are asserted on
// the machine the runs leave, with and without a bounce owner, and every
// scenario's native runs are compared with interpreted ones at every
// boundary. The record table, the flag array and the masks are synthetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x0CF000;  // a JSR caller outside the listings

uint16_t word(uint32_t off) { return ram_word(off); }
void set_word(uint32_t off, uint16_t v) { set_ram_word(off, v); }
void set_reg(uint16_t a, uint8_t v) { snes_write(g_snes, a, v); }


Scenario one(std::string_view name, uint32_t target, Call call, uint8_t p, uint8_t db,
             std::function<void()> setup) {
  Scenario k{kept_name(name), target, call, p, std::move(setup)};
  if (call.kind != Entry::Jsl) k.stub = kStub;
  k.db = db;
  return k;
}

// Runs without an owner (a callee's hand-over interpreted to its return)
// and with one, checking the same outcome after each.
template <typename F>
void both(const Scenario& k, F check) {
  run_both_ways(GAME_LISTING_IMAGE, k, check);
}

// ---- the record load's world ----

// Flag n is bit n AND 7 of $0EA8 + n / 8; the masks of $00:97FB say so.
void flag_masks() {
  for (int j = 0; j < 8; j++) set_rom(0x0097FB + 2 * j, {(uint8_t)(0x80 >> j), 0x00});
}
void set_flag(uint8_t n) { g_ram[0x0EA8 + (n >> 3)] |= (uint8_t)(1 << (n & 7)); }

constexpr uint8_t kClear = 0x2D, kSet = 0x5B;  // two flag numbers
void record(uint8_t n, std::initializer_list<uint8_t> bytes) { set_rom(0x07EE84 + 5u * n, bytes); }
void record_world(uint8_t n, std::initializer_list<uint8_t> bytes, uint16_t a_high) {
  flag_masks();
  set_flag(kSet);
  record(n, bytes);
  set_word(0x0015, 0x6D2B);  // what the stand-in of $00:9D6B leaves
  set_regs((uint16_t)(a_high | n), 0x5678, 0x9ABC);
}

uint8_t state_of(uint8_t b) { return b == 0 ? 0 : b == kSet ? 2 : 1; }

// ---- the byte-pair step's world ----
void pair_world(uint32_t at, uint16_t code, uint8_t step, uint8_t first, uint8_t second) {
  set_word(0x0161, code);
  g_ram[0x0200] = step;
  g_ram[at & 0x1FFFF] = first;
  g_ram[(at + 1) & 0x1FFFF] = second;
  set_regs((uint16_t)at, 0x4321, 0x1111);
}

// ---- the scaling's world: v at DB:X, f in WRMPYA, b at DB:$0064 ----
void scale_world(uint16_t v, uint8_t f, uint8_t b) {
  set_reg(0x4202, f);
  set_word(0x0300, v);
  g_ram[0x0064] = b;
  set_regs(0x5A00, 0x0300, 0x7777);
}

// ---------------------------------------------------------------- values

TEST(Unit0CConsole, TheRecordLoadStoresTheFirstByteAndFourFlagStates) {
  struct Case {
    uint8_t n;
    uint8_t bytes[5];
  } cases[] = {{0, {0x11, 0x00, kClear, kSet, 0x00}},
               {255, {0xE2, kSet, 0x00, kClear, kSet}},
               {7, {0x00, kClear, kClear, kSet, 0x00}}};
  for (const Case& c : cases)
    for (uint16_t high : {0x0000, 0xAB00}) {
      SCOPED_TRACE(testing::Message() << "n " << (int)c.n << " A high " << std::hex << high);
      Scenario k = one("8013", 0x0C8013, true, (uint8_t)(kM1X0 | 0x41), 0x7E, [c, high] {
        record_world(c.n, {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], c.bytes[4]}, high);
      });
      k.d = 0x1234;
      both(k, [&] {
        EXPECT_EQ(g_ram[0x00EF], c.n);
        EXPECT_EQ(word(0x0064), c.n) << "the scratch word";
        EXPECT_EQ(g_ram[0x015F], c.bytes[0]);
        EXPECT_EQ(g_ram[0x00B5], state_of(c.bytes[1]));
        EXPECT_EQ(g_ram[0x00B2], state_of(c.bytes[2]));
        EXPECT_EQ(g_ram[0x00B4], state_of(c.bytes[3]));
        EXPECT_EQ(g_ram[0x00B3], state_of(c.bytes[4]));
        EXPECT_EQ(g_ram[0x0017], 0x33);
        EXPECT_EQ(g_ram[0x0018], 0xA4);
        EXPECT_EQ(g_ram[0x0019], 0x03);
        EXPECT_EQ(g_cpu.a, 0x6D2B) << "the word at $0015";
        EXPECT_EQ(g_cpu.x, 0x5678);
        EXPECT_EQ(g_cpu.d, 0x1234);
        EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
    }
}

TEST(Unit0CConsole, TheClassificationKeepsAForNoFlag) {
  struct Case {
    uint8_t b, p, want;
  } cases[] = {{0, kM1X0 | 0x02, 0x00}, {kClear, kM1X0, 0x01}, {kSet, kM1X0, 0x02}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.b);
    both(one("8071", 0x0C8071, false, c.p, 0x7E,
             [c] {
               flag_masks();
               set_flag(kSet);
               set_regs((uint16_t)(0x5500 | c.b), 0x1111, 0x2222);
             }),
         [c] {
           EXPECT_EQ(g_cpu.a & 0xFF, c.want);
           if (c.b == 0) {
             EXPECT_EQ(g_cpu.a, 0x5500) << "the high byte stays";
             EXPECT_EQ(g_cpu.p, kM1X0 | 0x02) << "the caller's N and Z";
           } else {
             EXPECT_EQ(g_cpu.a >> 8, 0x00);
             EXPECT_EQ(g_cpu.flag_c, 0);
             EXPECT_EQ(g_cpu.flag_z, 0);
           }
           EXPECT_EQ(g_cpu.x, 0x1111);
           EXPECT_EQ(g_cpu.y, 0x2222);
         });
  }
}

TEST(Unit0CConsole, TheBytePairFollowsTheCode) {
  struct Case {
    uint16_t code;
    uint8_t step, first, second, want_first, want_second;
  } cases[] = {
      {0x0088, 0x01, 0x10, 0x20, 0x11, 0x1F}, {0x00B8, 0x03, 0x02, 0x01, 0xFF, 0xFE},
      {0x0100, 0x05, 0x40, 0x40, 0x3B, 0x40}, {0x0090, 0x01, 0xFF, 0x40, 0x00, 0x40},
      {0x0000, 0x02, 0x40, 0x40, 0x40, 0x3E}, {0x0098, 0x02, 0x40, 0x40, 0x42, 0x42},
      {0x00A0, 0x02, 0x40, 0x40, 0x40, 0x42}, {0x00A8, 0x02, 0x40, 0x40, 0x3E, 0x42},
      {0x00B0, 0x02, 0x40, 0x40, 0x3E, 0x40}, {0x0089, 0x02, 0x40, 0x40, 0x42, 0x40},
      {0x0099, 0x02, 0x40, 0x40, 0x40, 0x42}, {0x00A9, 0x02, 0x40, 0x40, 0x3E, 0x40},
      {0x0087, 0x02, 0x40, 0x40, 0x40, 0x3E}, {0x00B9, 0x02, 0x40, 0x40, 0x3E, 0x40},
      {0x0088, 0x00, 0x40, 0x40, 0x40, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "code " << c.code);
    both(one("83CB", 0x0C83CB, false, kM0X0, 0x7E,
             [c] { pair_world(0x0400, c.code, c.step, c.first, c.second); }),
         [c] {
           EXPECT_EQ(g_ram[0x0400], c.want_first);
           EXPECT_EQ(g_ram[0x0401], c.want_second);
           EXPECT_EQ(g_cpu.y, 0x0400);
           EXPECT_EQ(g_cpu.x, 0x4321);
           EXPECT_EQ(g_cpu.flag_m, 1) << "the accumulator is left 8-bit";
           EXPECT_EQ(g_cpu.flag_x, 0);
           EXPECT_EQ(g_cpu.a >> 8, 0x04);
         });
  }
  // The pointer $FFFF: the second byte is $0000 of the next bank.
  both(one("83CB FFFF", 0x0C83CB, false, kM0X0, 0x7E,
           [] { pair_world(0xFFFF, 0x00B8, 0x01, 0x10, 0x20); }),
       [] {
         EXPECT_EQ(g_ram[0x0FFFF], 0x0F);
         EXPECT_EQ(g_ram[0x10000], 0x1F);
       });
  // Decimal: $19 + 1 = $20 and $20 - 1 = $19.
  both(one("83CB BCD", 0x0C83CB, false, 0x08, 0x7E, [] { pair_world(0x0400, 0x0088, 0x01, 0x19, 0x20); }),
       [] {
         EXPECT_EQ(g_ram[0x0400], 0x20);
         EXPECT_EQ(g_ram[0x0401], 0x19);
       });
}

TEST(Unit0CConsole, TheShortEntriesStoreThroughTheDataBank) {
  for (uint8_t db : {0x7E, 0x00}) {
    SCOPED_TRACE((int)db);
    both(one("849E", 0x0C849E, false, kM1X0, db, [] { set_regs(0x0000, 0x0000, 0x1234); }), [] {
      EXPECT_EQ(word(0x0210), 0x1234);
      EXPECT_EQ(g_cpu.y, 0x85B3);
    });
    both(one("87E9", 0x0C87E9, false, kM1X0, db, [] { g_ram[0x0111] = 0x99; }),
         [] { EXPECT_EQ(g_ram[0x0111], 0x00); });
  }
}

TEST(Unit0CConsole, TheWordTableHoldsTheFillAndTheDividerRamp) {
  both(one("87ED", 0x0C87ED, true, kM1X0, 0x7E, [] {}), [] {
    for (uint32_t a = 0x1001E; a < 0x100DE; a += 2) ASSERT_EQ(word(a), 0x4000) << std::hex << a;
    for (uint32_t k = 0; k < 102; k++) ASSERT_EQ(word(0x100DE + 2 * k), 0x0020 + 0x10 * k) << k;
    EXPECT_EQ(word(0x101AA), 0x0000) << "nothing past the last word";
    EXPECT_EQ(g_cpu.x, 0x886B);
    EXPECT_EQ(g_cpu.y, 0x0000);
    EXPECT_EQ(g_cpu.a, 0x0009);
    EXPECT_EQ(g_cpu.db, 0x0C);
  });
}

TEST(Unit0CConsole, TheByteRunsReachVramThroughTheDirectPage) {
  auto vram_setup = [] {
    set_reg(0x2100, 0x80);  // forced blank: VRAM takes every write
    set_reg(0x2115, 0x00);  // one word after each low-byte write
    set_regs(0x0000, 0x0000, 0x3333);
  };
  Scenario k = one("88EB VRAM", 0x0C88EB, false, kM1X0, 0x7E, vram_setup);
  k.d = 0x2100;
  both(k, [] {
    const uint16_t* vram = g_snes->ppu->vram;
    for (int row = 0; row < 4; row++)
      for (int i = 0; i < 3; i++)
        EXPECT_EQ(vram[0x0F8F + 0x80 * row + i] & 0xFF, 0x10 * row + i) << row << " " << i;
    EXPECT_EQ(g_cpu.a & 0xFF, 0x40);
    EXPECT_EQ(g_cpu.x, 0x118F);
    EXPECT_EQ(g_cpu.y, 0x3333);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
  // In work RAM only the last word and byte stay.
  both(one("88EB RAM", 0x0C88EB, false, kM1X0, 0x7E, [] { set_regs(0x0000, 0x0000, 0x3333); }), [] {
    EXPECT_EQ(word(0x0016), 0x110F);
    EXPECT_EQ(g_ram[0x0018], 0x32);
    EXPECT_EQ(g_cpu.a, 0x1140);
  });
  // Single passes: the carries between the byte and the word.
  struct Case {
    uint8_t a, p;
    uint16_t x;
    uint8_t last, a_out;
    uint16_t x_out;
    uint8_t c_out;
  } cases[] = {{0xFE, kM1X0, 0x1000, 0x00, 0x0E, 0x1080, 0},
               {0xF2, kM1X0, 0x1000, 0xF4, 0x02, 0x1081, 0},
               {0x10, kM1X0, 0xFF80, 0x12, 0x20, 0x0000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.a);
    both(one("88F8", 0x0C88F8, false, c.p, 0x7E, [c] { set_regs(c.a, c.x, 0x3333); }), [c] {
      EXPECT_EQ(word(0x0016), c.x);
      EXPECT_EQ(g_ram[0x0018], c.last);
      EXPECT_EQ(g_cpu.a & 0xFF, c.a_out);
      EXPECT_EQ(g_cpu.x, c.x_out);
      EXPECT_EQ(g_cpu.flag_c, c.c_out);
    });
  }
}

TEST(Unit0CConsole, TheScalingKeepsTheSignOfTheValue) {
  struct Case {
    uint16_t v;
    uint8_t f, b;
    uint16_t want;
  } cases[] = {
      {0x0000, 0xFF, 0x30, 0x0000}, {0x00FF, 0xFF, 0x30, 0x054A}, {0x0100, 0x11, 0x30, 0x0100},
      {0x7FFF, 0x11, 0x30, 0x0100}, {0xFF00, 0x11, 0x30, 0xFF00}, {0xFF01, 0xFF, 0x30, 0xFAB6},
      {0xFE80, 0xFF, 0x30, 0xFD58}, {0xFF80, 0xFF, 0x30, 0xFD58}, {0xFF01, 0x00, 0x30, 0x0000},
      {0x0001, 0x30, 0x00, 0x0001}, {0x1234, 0x00, 0xFF, 0x0550},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "v " << c.v << " f " << (int)c.f);
    both(one("8AC8", 0x0C8AC8, false, kM1X0, 0x00, [c] { scale_world(c.v, c.f, c.b); }), [c] {
      EXPECT_EQ(g_cpu.y, c.want);
      EXPECT_EQ(g_cpu.flag_z, c.want == 0 ? 1 : 0);
      EXPECT_EQ(g_cpu.flag_n, c.want >> 15);
      EXPECT_EQ(g_cpu.p & 0x30, 0x20) << "M = 1, X = 0 after every path";
      EXPECT_EQ(g_cpu.x, 0x0300);
      if (c.v < 0x8000) EXPECT_EQ(g_cpu.a, 0x5A30) << "A low $30, its high byte kept";
      else EXPECT_EQ(g_cpu.a, c.want) << "A = Y on the negative path";
    });
  }
  both(one("8AD2 zero", 0x0C8AD2, false, kM1X0, 0x00, [] { scale_world(0, 0xFF, 0x30); }),
       [] { EXPECT_EQ(g_cpu.y, 0x0000); });
  // DB = $7E: every path native, the arithmetic registers plain work RAM.
  // X = $FFFF reads l at $7E:FFFF and h at $7F:0000.
  Scenario k = one("8AC8 7E", 0x0C8AC8, false, kM1X0, 0x7E, [] {
    g_ram[0x0FFFF] = 0x05;
    g_ram[0x10000] = 0x00;
    set_word(0x4216, 0x1234);
    set_word(0x4214, 0x0042);
    set_regs(0x5A00, 0xFFFF, 0x7777);
  });
  k.tier = -1;
  check_all(GAME_LISTING_IMAGE, {k}, 5);
  both(k, [] {
    EXPECT_EQ(g_ram[0x4203], 0x05) << "the magnitude's store";
    EXPECT_EQ(word(0x4204), 0x1234) << "the product word as the dividend";
    EXPECT_EQ(g_ram[0x4206], 0x30);
    EXPECT_EQ(g_cpu.y, 0x0042);
  });
}

// ---------------------------------------------------------------- differential

void records(std::vector<Scenario>& t) {
  Scenario k = one("8013 n 9", 0x0C8013, true, kM1X0, 0x7E,
                   [] { record_world(9, {0x44, kSet, kClear, 0x00, kSet}, 0x7700); });
  k.tier = 0x009D6B;  // the interpreted routine it calls
  t.push_back(k);
  // S in the stack window at entry: the whole routine is interpreted.
  k = one("8013 window", 0x0C8013, true, kM1X0, 0x7E, [] { record_world(9, {1, 2, 3, 4, 5}, 0); });
  k.s = 0x1FFE;
  k.tier = 0x0C8013;
  t.push_back(k);
  for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0x02)}) {
    k = one("8071", 0x0C8071, false, p, 0x7E, [p] {
      flag_masks();
      set_flag(kSet);
      set_regs(p & 0x02 ? 0x0000 : kSet, 0, 0);
    });
    k.tier = -1;
    t.push_back(k);
  }
}

void pairs(std::vector<Scenario>& t) {
  for (uint16_t code : {0x0080, 0x0088, 0x0098, 0x00A8, 0x00B8, 0x00B0})
    for (uint8_t p : {kM0X0, (uint8_t)0x08, (uint8_t)0x01}) {
      Scenario k = one("83CB " + hex(code) + " p " + hex(p), 0x0C83CB, false, p, 0x7E,
                       [code] { pair_world(0x0480, code, 0x27, 0x99, 0x05); });
      k.tier = -1;
      t.push_back(k);
    }
  // Both sides of the I/O region, for the second byte: P = $1FFE native,
  // $1FFF hands over at its load.
  for (auto [at, tier] : {std::pair<uint16_t, long>{0x1FFE, -1}, {0x1FFF, 0x0C83DD}}) {
    Scenario k = one("83CB guard " + hex(at), 0x0C83CB, false, kM0X0, 0x00,
                     [at] { pair_world(at, 0x0080, 0x01, 0x10, 0x20); });
    k.tier = tier;
    t.push_back(k);
  }
  // The first byte in I/O space: $8405 for an addition, $8415 for a subtraction.
  for (auto [code, tier] : {std::pair<uint16_t, long>{0x0090, 0x0C8405}, {0x00B0, 0x0C8415}}) {
    Scenario k = one("83CB first " + hex(code), 0x0C83CB, false, kM0X0, 0x00,
                     [code] { pair_world(0x2000, code, 0x01, 0x10, 0x20); });
    k.tier = tier;
    t.push_back(k);
  }
  // The second byte in I/O space when added: $83F2.
  Scenario k = one("83CB second up", 0x0C83CB, false, kM0X0, 0x00,
                   [] { pair_world(0x1FFF, 0x00A0, 0x01, 0x10, 0x20); });
  k.tier = 0x0C83F2;
  t.push_back(k);
}

void shorts(std::vector<Scenario>& t) {
  for (uint8_t db : {0x7E, 0x00}) {
    Scenario k = one("849E db " + hex(db), 0x0C849E, false, kM1X0, db, [] { set_regs(0, 0, 0xBEEF); });
    k.tier = 0x0C84A4;
    t.push_back(k);
    k = one("87E9 db " + hex(db), 0x0C87E9, false, kM1X0, db, [] { g_ram[0x0111] = 0x42; });
    k.tier = -1;
    t.push_back(k);
  }
}

void runs(std::vector<Scenario>& t) {
  for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0x08)}) {
    Scenario k = one("88EB p " + hex(p), 0x0C88EB, false, p, 0x7E, [] { set_regs(0x00C7, 0, 0); });
    k.tier = -1;
    t.push_back(k);
  }
  // The direct-page guards on both sides.
  struct Case {
    uint16_t d;
    long tier;
  } cases[] = {{0x1FE7, -1}, {0x1FE8, 0x0C88FA}, {0x1FE9, 0x0C88F8}, {0xFFE9, 0x0C88F8}, {0x2100, 0x0C88F8}};
  for (const Case& c : cases) {
    Scenario k = one("88F8 d " + hex(c.d), 0x0C88F8, false, kM1X0, 0x7E, [] {
      set_reg(0x2100, 0x80);
      set_regs(0x0031, 0x0C00, 0);
    });
    k.d = c.d;
    k.tier = c.tier;
    t.push_back(k);
  }
  // $88EB with D = $2100 hands over inside its first JSR.
  Scenario k = one("88EB d 2100", 0x0C88EB, false, kM1X0, 0x7E, [] { set_reg(0x2100, 0x80); });
  k.d = 0x2100;
  k.tier = 0x0C88F8;
  t.push_back(k);
}

void table(std::vector<Scenario>& t) {
  Scenario k = one("87ED", 0x0C87ED, true, kM1X0, 0x7E, [] {});
  // Under the owner the fill's own hand-over at $00:99BA comes first (the
  // one at $8803 without an owner is in the structure test).
  k.tier = 0x0099BA;
  k.cuts_per_pc = 1;  // every pass of the interpreted ramp follows each cut
  t.push_back(k);
}

void scaling(std::vector<Scenario>& t) {
  for (uint16_t v : {0x0000, 0x00FF, 0x0100, 0xFF00, 0xFF01, 0xFE80}) {
    Scenario k = one("8AC8 " + hex(v), 0x0C8AC8, false, kM1X0, 0x00, [v] { scale_world(v, 0xC3, 0x30); });
    // $0100-$7FFF ends in $8AE6, which hands over at its first store.
    if (v == 0x0100) k.tier = 0x0C8AE6;
    t.push_back(k);
  }
  // DB = $7E: every path native to its RTS.
  for (uint16_t v : {0x0042, 0x0100, 0xFF00, 0xFF01}) {
    Scenario k = one("8AC8 7E " + hex(v), 0x0C8AC8, false, kM1X0, 0x7E, [v] {
      scale_world(v, 0xC3, 0x30);
      set_word(0x4216, 0x0ABC);
      set_word(0x4214, 0x0123);
    });
    k.tier = -1;
    t.push_back(k);
  }
  Scenario k = one("8AD2", 0x0C8AD2, false, kM1X0, 0x00, [] {
    scale_world(0, 0x9A, 0x30);
    set_regs(0x77, 0, 0);
  });
  k.tier = 0x009721;  // inside the multiply routine, under the owner
  t.push_back(k);
  for (auto [db, tier] : {std::pair<uint8_t, long>{0x00, 0x0C8AE6}, {0x7E, -1}}) {
    k = one("8AE6 db " + hex(db), 0x0C8AE6, false, kM1X0, db, [] { scale_world(0, 0, 0x61); });
    k.tier = tier;
    t.push_back(k);
  }
}

TEST(Unit0CConsole, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  records(t);
  pairs(t);
  shorts(t);
  runs(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit0CConsole, TheTableAndTheScalingAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  table(t);
  scaling(t);
  check_all(GAME_LISTING_IMAGE, t, 50);
}

}  // namespace
