// The object record set-up routines and passes of $01:A800-$AFFF on the
// console core (tests/game/harness.h over SnesInit) with their callees: the
// random routine with its state in save RAM, the multiplier and divider in
// the interpreter when DB is a system bank, the class handlers of the
// $B000 listing's stand-ins, and $A6FC played by a stand-in in the harness
// ROM. Values asserted on the machine the runs leave, and every routine's
// native runs compared with interpreted ones at every boundary, with DB $00,
// $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
constexpr uint32_t kTable = 0x1A72;
constexpr uint32_t kRecord = 26;
constexpr uint32_t kMap = 0x18000;   // $7F:8000 in work RAM
constexpr uint32_t kAttr = 0x1D174;  // $7F:D174
constexpr uint8_t kWidth = 32;

uint32_t rec(int n) { return kTable + kRecord * (uint32_t)n; }
uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// The kinds of records 0-22: the random ones (4, 6-9) among them.
const uint8_t kKinds[23] = {4, 5, 6, 1, 7, 8, 9, 0, 3, 2, 4, 10, 5, 6, 7, 1, 9, 8, 4, 0, 2, 3, 6};

// $A6FC as its callers rely on it: the record at [$1939] gets state 0 and
// its entry number from $193B; the list cursor moves on by 7; carry clear.
void stand_in_A6FC() {
  set_rom(0x01A6FC, {0xAE, 0x39, 0x19, 0x74, 0x00, 0xAD, 0x3B, 0x19, 0x95, 0x19, 0xAD, 0x35, 0x19, 0x18,
                     0x69, 0x07, 0x8D, 0x35, 0x19, 0x18, 0x60});
}

// The game image's tables and the field: slot k's sprites at 16 k with its
// high-bit byte at $0200 + k, picture bases $40 x kind, pictures of the
// tile table, a 32-wide map whose cells of classes 0-3 and 7 have the layer
// bit now and then, and 23 records on cells of their own.
void world() {
  stand_in_A6FC();
  for (uint32_t k = 0; k < 22; k++) {
    const uint16_t w0 = (uint16_t)(16 * k), w1 = (uint16_t)(0x0200 + k);
    set_rom(0x01A63A + 4 * k, {(uint8_t)w0, (uint8_t)(w0 >> 8), (uint8_t)w1, (uint8_t)(w1 >> 8)});
  }
  for (uint32_t kind = 0; kind < 16; kind++) set_rom(0x00FDCA + 2 * kind, {(uint8_t)(0x40 * kind), 0x00});
  for (uint32_t i = 0; i < 0x400; i++) set_rom(0x00F13C + i, {(uint8_t)(i * 5 + 3)});
  for (uint32_t i = 0; i < 0x800; i++) g_ram[kMap + i] = (uint8_t)((i * 37) ^ (i >> 3));
  for (uint32_t v = 0; v < 128; v++) {
    const uint8_t cls = v % 3 == 0 ? 7 : v & 3;
    set_word(kAttr + 2 * v, (uint16_t)(v << 8 | cls << 4 | (v & 7)));
  }
  g_ram[0x1924] = kWidth;
  g_ram[0x0E89] = 3;
  g_ram[0x0E8A] = 2;
  for (int n = 0; n < 23; n++) {
    for (uint32_t i = 0; i < kRecord; i++) g_ram[rec(n) + i] = (uint8_t)(n * 11 + i * 3);
    g_ram[rec(n)] = (uint8_t)(n % 4);
    g_ram[rec(n) + 0x0B] = (uint8_t)(1 + n);
    g_ram[rec(n) + 0x0C] = (uint8_t)(2 + n % 5);
    g_ram[rec(n) + 0x0E] = (uint8_t)(0x30 & (n << 4));
    g_ram[rec(n) + 0x10] = kKinds[n];
    g_ram[rec(n) + 0x18] = (uint8_t)(n * 0x35);
    set_word(rec(n) + 0x11, (uint16_t)(0x20 * n));
  }
  g_ram[rec(5)] = 0xFF;
  g_ram[rec(13)] = 0xFF;
  set_word(0x4216, 5);  // what DB $7E's multiplier and divider words hold
  set_word(0x0E96, 0x1357);
  g_sram[0x1FFE] = 0x34;
  g_sram[0x1FFF] = 0x12;
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, p, [setup] {
               world();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  k.d = 0x1A72;
  k.sram = Sram::LoRom;
  return k;
}

template <typename F>
void both(const Scenario& k, F check) {
  {
    SCOPED_TRACE("called");
    run_called(GAME_LISTING_IMAGE, k);
    check();
  }
  {
    SCOPED_TRACE("owner");
    run_native(GAME_LISTING_IMAGE, k);
    check();
  }
}

bool random_kind(uint8_t kind) { return kind == 4 || (kind >= 6 && kind <= 9); }

// ---------------------------------------------------------------- values

// The whole cell pass with the real multiplier and divider (DB $01): each
// record not $FF is set up on its cell with its slot's sprites.
TEST(Unit01_A800SetupConsole, TheCellPassSetsEveryRecordUpOnItsCell) {
  for (uint8_t p : {kM1X0, kM0X0}) {
    Scenario k = one("A9EE " + hex(p), 0x01A9EE, p, 0x01, nullptr);
    k.d = 0x0345;
    both(k, [] {
      int draws = 0;
      for (int n = 0; n < 22; n++) {
        SCOPED_TRACE(n);
        if (n == 5 || n == 13) {
          EXPECT_EQ(g_ram[rec(n)], 0xFF);
          continue;
        }
        draws += random_kind(kKinds[n]);
        const uint8_t counter = g_ram[rec(n) + 0x17];
        if (random_kind(kKinds[n])) {
          EXPECT_EQ(counter & 1, 0);
          EXPECT_LE(counter, 14);
        } else {
          EXPECT_EQ(counter, 0);
        }
        EXPECT_NE(g_ram[rec(n)], 1) << "a step ends";
        const int col = 1 + n, row = 2 + n % 5;
        const uint8_t f = (uint8_t)(n * 0x35);
        EXPECT_EQ(word(rec(n) + 0x13), (uint16_t)(((col - 3) * 16 + 0 + (f & 0x20 ? 8 : 0)) & 0x3FF));
        EXPECT_EQ(word(rec(n) + 0x15), (uint16_t)(((row - 2) * 16 + 1 + (f & 0x10 ? 8 : 0)) & 0x3FF));
        for (uint32_t e = 0; e < 4; e++)
          EXPECT_EQ(word(0x0C00 + 16 * (uint32_t)n + 4 * e + 2), word(rec(n) + 1 + 2 * e));
        EXPECT_EQ(g_ram[0x0E00 + n], 0);
        const uint8_t cell = g_ram[kMap + (uint32_t)(col + row * kWidth)];
        if (cell & 0x80) {
          EXPECT_EQ(g_ram[rec(n) + 0x0E] & 0x08, 0x08);
        }
      }
      EXPECT_GT(draws, 0);
      EXPECT_EQ(g_ram[0x00A8], 8);
      EXPECT_EQ(g_ram[0x1938], 22);
      EXPECT_EQ(word(0x1939), 546);
      EXPECT_EQ(word(0x193B), 84);
      EXPECT_EQ(g_cpu.d, 0x0345);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// Kind 5 draws nothing: the random word stays; kind 4 advances it once.
TEST(Unit01_A800SetupConsole, OnlyTheRandomKindsAdvanceTheRandomWord) {
  for (uint8_t kind : {5, 4}) {
    Scenario k = one("AA3B kind " + hex(kind), 0x01AA3B, kM1X0, 0x01, [kind] {
      g_ram[rec(3) + 0x10] = kind;
      set_word(0x1939, kRecord * 3);
      set_word(0x193B, 4 * 3);
    });
    both(k, [kind] {
      const uint16_t w = (uint16_t)(g_sram[0x1FFE] | g_sram[0x1FFF] << 8);
      if (kind == 5)
        EXPECT_EQ(w, 0x1234);
      else
        EXPECT_NE(w, 0x1234);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.x, kRecord * 3);
      EXPECT_EQ(g_cpu.y, 48);
      EXPECT_EQ(word(0x193D), 48);
      EXPECT_EQ(word(0x193F), 0x0203);
    });
  }
}

TEST(Unit01_A800SetupConsole, TheRecordPassAndTheSingleSetUp) {
  for (uint8_t db : {0x00, 0x7E}) {
    Scenario k = one("A947", 0x01A947, kM1X0, db, nullptr);
    k.d = 0x0000;
    both(k, [] {
      for (int n = 0; n < 23; n++) {
        if (n == 5 || n == 13) continue;
        EXPECT_EQ(g_ram[rec(n)], (uint8_t)(n * 0x35) >> 6) << n;
      }
      EXPECT_EQ(g_ram[0x1938], 23);
      EXPECT_EQ(word(0x1939), 0x023C);
      EXPECT_EQ(g_cpu.d, 0);
      EXPECT_EQ(g_cpu.flag_z, 1);
    });
    k = one("A808", 0x01A808, kM1X0 | 0x81, db, [] {
      set_word(0x1939, kRecord * 4);
      g_ram[0x1948] = 0x33;
      g_ram[0x1935] = 0x10;
      set_word(0x193B, 0x0009);
      g_cpu.y = 4;
    });
    k.d = 0x0123;
    both(k, [] {
      EXPECT_EQ(g_ram[rec(4)], 2);
      EXPECT_EQ(g_ram[rec(4) + 0x19], 0x09) << "the stand-in of $A6FC ran";
      EXPECT_EQ(g_ram[0x1935], 0x17);
      EXPECT_EQ(g_ram[0x1948], 0);
      EXPECT_EQ(word(0x193B), 16);
      EXPECT_EQ(word(0x0C00 + 16 * 4 + 2), word(rec(4) + 1)) << "slot 4's sprites";
      EXPECT_EQ(g_cpu.d, 0x1A72);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.x, kRecord * 4);
    });
  }
}

// ---------------------------------------------------------------- differential tables

std::vector<Scenario> records(uint8_t db) {
  std::vector<Scenario> t;
  // Record 0: kind 4 (a draw), state 0; record 1: kind 5, state 1;
  // record 4: kind 7, state 0.
  for (int n : {0, 1, 4}) {
    for (uint8_t p : {kM1X0, kM0X0}) {
      if (n != 0 && p == kM0X0) continue;
      Scenario k = one("AA3B record " + hex(n) + " " + hex(p), 0x01AA3B, p, db, [n] {
        set_word(0x1939, (uint16_t)(kRecord * n));
        set_word(0x193B, (uint16_t)(4 * n));
      });
      k.tier = -2;
      t.push_back(k);
    }
    if (n == 1) continue;
    Scenario k = one("A988 record " + hex(n), 0x01A988, kM1X0, db, [n] { set_word(0x1939, (uint16_t)(kRecord * n)); });
    k.tier = -2;
    t.push_back(k);
    k = one("A9CD record " + hex(n), 0x01A9CD, kM0X0 | 0xC0, db, [n] {
      g_cpu.x = (uint16_t)(kRecord * n);
      g_cpu.y = 0x0777;
    });
    k.tier = -2;
    t.push_back(k);
  }
  Scenario k = one("A808 slot 6", 0x01A808, kM1X0, db, [] {
    set_word(0x1939, kRecord * 6);
    g_cpu.y = 6;
  });
  k.tier = 0x01A6FC;
  t.push_back(k);
  return t;
}

std::vector<Scenario> passes(uint8_t db) {
  std::vector<Scenario> t;
  for (uint8_t p : {kM1X0, kM0X0}) {
    Scenario k = one("A9EE " + hex(p), 0x01A9EE, p, db, nullptr);
    k.tier = -2;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  Scenario k = one("A947", 0x01A947, kM1X0, db, nullptr);
  k.tier = -2;
  k.cuts_per_pc = 2;
  t.push_back(k);
  return t;
}

TEST(Unit01_A800SetupConsole, TheRecordRoutinesAgreeAtEveryBoundaryWithDb00) {
  check_all(GAME_LISTING_IMAGE, records(0x00), 300);
}

TEST(Unit01_A800SetupConsole, TheRecordRoutinesAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, records(0x01), 300);
}

TEST(Unit01_A800SetupConsole, TheRecordRoutinesAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, records(0x7E), 300);
}

TEST(Unit01_A800SetupConsole, ThePassesAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, passes(0x01), 300);
}

TEST(Unit01_A800SetupConsole, ThePassesAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, passes(0x7E), 300);
}

}  // namespace
