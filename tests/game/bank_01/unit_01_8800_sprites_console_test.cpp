// The object sprite words ($01:8AE5, $8B30) and the four-sprite figure
// ($01:8CB0) on the console core (tests/game/harness.h over SnesInit),
// entered from a JSR caller in bank $01: values asserted on the machine the
// runs leave, and every scenario's native runs compared with interpreted
// ones at every boundary, with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/exec/contract/dispatch.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

constexpr uint16_t kRecords = 0x1A72;

bool native_sprite_words() { return program_has(0x01AE8A, 0); }

// The game's tables that these routines read: the slot table at $01:A63A
// (entry n: the buffer offset 16n), the pattern offsets at $00:FDCA (v: 8v),
// the pattern and frame table at $00:F13C; and, while its unit is not
// generated, $01:AE8A as its caller relies on it (sprite k: t = pattern byte
// p + the record's base word at +$11, +$01 + 2k := t's low byte, +$02 + 2k :=
// (that byte AND $3E) | t's high byte | the byte q after p; X, Y, D, DB and P
// kept).
void tables() {
  for (uint32_t n = 0; n < 64; n++) {
    const uint16_t t = (uint16_t)(16 * n);
    set_rom(0x01A63A + 4 * n, {(uint8_t)t, (uint8_t)(t >> 8), 0xAD, 0x0B});
  }
  for (uint32_t v = 0; v < 8; v++) set_rom(0x00FDCA + 2 * v, {(uint8_t)(8 * v), 0x00});
  for (uint32_t i = 0; i < 0x800; i++)
    set_rom(0x00F13C + i, {(uint8_t)(i & 1 ? (i * 0x25) & 0xC1 : i * 7 + 3)});
  if (!native_sprite_words())
    set_rom(0x01AE8A, {0x08, 0x8B, 0x0B, 0xC2, 0x30, 0xDA, 0x5A, 0xF4, 0x00, 0x00, 0xAB, 0xAB, 0x8A, 0x18,
                       0x69, 0x72, 0x1A, 0x5B, 0xA5, 0x11, 0x48, 0xA2, 0x04, 0x00, 0xB9, 0x3C, 0xF1, 0x29,
                       0xFF, 0x00, 0x18, 0x63, 0x01, 0xE2, 0x20, 0x85, 0x01, 0xEB, 0x19, 0x3D, 0xF1, 0x48,
                       0xA5, 0x02, 0x29, 0x3E, 0x03, 0x01, 0x85, 0x02, 0x68, 0xC2, 0x20, 0x7B, 0x1A, 0x1A,
                       0x5B, 0xC8, 0xC8, 0xCA, 0xD0, 0xDA, 0x68, 0x7A, 0xFA, 0x2B, 0xAB, 0x28, 0x60});
}

Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return scenario(name, target, false, p, db, tables, std::move(setup));
}

// The first interpreted instruction of a run that reaches the call of $AE8A.
long after_sprite_words() { return native_sprite_words() ? -2 : 0x01AE8A; }

uint8_t pattern(uint32_t i) { return (uint8_t)(i & 1 ? (i * 0x25) & 0xC1 : i * 7 + 3); }

// Object n with pattern selector v and sprite selector s; the records, the
// sprite buffer and the work words filled.
void object(uint8_t n, uint8_t v, uint8_t s) {
  fill(kRecords, 26 * 64, 0x31);
  fill(0x0C00, 0x220, 0x07);
  const uint16_t record = (uint16_t)(kRecords + 26 * n);
  g_ram[record + 0x10] = v;
  set_word(record + 0x11, 0x00E8);
  g_ram[0x192B] = n;
  g_ram[0x192C] = s;
  set_word(0x192D, 0x5555);
  set_word(0x192F, 0x6666);
}

// ---------------------------------------------------------------- values

TEST(Unit01_8800SpritesConsole, TheObjectsWordsReachItsBufferEntries) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("8AE5 n3 v4", 0x018AE5, kM1X0 | 0x40, db, [] {
      object(3, 4, 0xFE);
      set_regs(0xBEEF, 0x1234, 0x5678);
    });
    both(k, [] {
      const uint16_t record = kRecords + 78;
      const uint16_t base = 32 + 8 * 4;  // 16s + the word at $00:FDCA + 2v
      for (uint32_t k = 0; k < 4; k++) {
        const uint16_t t = (uint16_t)(pattern(base + 2 * k) + 0x00E8);
        EXPECT_EQ(g_ram[record + 1 + 2 * k], (uint8_t)t) << k;
        const uint8_t attr = g_ram[record + 2 + 2 * k];
        EXPECT_EQ(attr & 0xC1, (t >> 8 | pattern(base + 2 * k + 1)) & 0xC1) << k;
        EXPECT_EQ(word(0x0C00 + 48 + 2 + 4 * k), word(record + 1 + 2 * k)) << k;
      }
      EXPECT_EQ(g_ram[record + 0x0E] & 0x30, 0x20);
      EXPECT_EQ(word(0x192D), 78);
      EXPECT_EQ(word(0x192F), 0x0020);
      EXPECT_EQ(g_cpu.a, 0xBEEF);
      EXPECT_EQ(g_cpu.x, 0x5678);
      EXPECT_EQ(g_cpu.y, 0x1234);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x40);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// The figure's inputs: frame 5, slot entry 0 of the layout ($19B4 = 2),
// attribute pair 1 ($19CB = $10).
void figure(uint8_t control, uint8_t db) {
  if (db == 0x7E)
    for (uint32_t i = 0; i < 26; i++) g_ram[0x8DD9 + i] = (uint8_t)(0x21 * i + 0x40);
  g_ram[0x19B4] = control;
  g_ram[0x0E8D] = 0x00;
  g_ram[0x19CB] = 0x10;
  g_ram[0x1A54] = 0xFE;
  g_ram[0x1993] = 0x40;
  g_ram[0x1999] = 0x70;
  g_ram[0x199A] = 0xF8;
  g_ram[0x19B2] = 0x02;
  g_ram[0x19B3] = 0x04;
  fill(0x199D, 8, 0x05);
  g_ram[0x1994] = 0x30;
  set_word(0x1995, 0x0210);
  set_word(0x1997, 0x0211);
  fill(0x0C00, 0x220, 0x07);
  g_ram[0x0EC6] = 0x00;  // flag $F5 clear
  set_regs(0x1205, 0x0101, 0x0202);
}

TEST(Unit01_8800SpritesConsole, TheFigureFillsFourEntriesFromItsLayoutSlot) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = one("8CB0", 0x018CB0, p, 0x01, [] { figure(0x02, 0x01); });
    both(k, [p] {
      // The listing's layout entry 0: slot $C0, high-table bytes $020C/$0204.
      EXPECT_EQ(g_ram[0x1994], 0xC0);
      EXPECT_EQ(g_ram[0x0E0C], 0x00);
      EXPECT_EQ(g_ram[0x0E04], 0x55);
      const uint8_t sub[2] = {(uint8_t)(0xFE - 0x11), (uint8_t)(0xFE - 0x12)};  // pair 1 of the listing
      for (uint32_t i = 0; i < 4; i++) {
        const uint32_t e = 0x0CC0 + 4 * i, f = 8 * 5 + 2 * i;
        EXPECT_EQ(g_ram[e], (uint8_t)(g_ram[0x199D + 2 * i] + 0xF8)) << i;
        EXPECT_EQ(g_ram[e + 1], (uint8_t)(g_ram[0x199E + 2 * i] + 0x70)) << i;
        EXPECT_EQ(g_ram[e + 2], (uint8_t)(pattern(f) + 0x40)) << i;
        const uint8_t a = pattern(f + 1);
        const uint8_t attr = i < 2 ? (uint8_t)(a | 0x02) : a & 1 ? (uint8_t)((a - 1) | 0x02) : (uint8_t)(a | 0x04);
        EXPECT_EQ(g_ram[e + 3], (uint8_t)(attr | sub[i / 2])) << i;
      }
      EXPECT_EQ(word(0x198D), 8);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x55);
      EXPECT_EQ(g_cpu.x, 0x0101);
      EXPECT_EQ(g_cpu.y, 0x0202);
      EXPECT_EQ(g_cpu.flag_m, p == kM1X0);
    });
  }
}

TEST(Unit01_8800SpritesConsole, FlagF5HidesTheFigure) {
  Scenario k = one("8CB0 hidden", 0x018CB0, kM1X0, 0x01, [] {
    figure(0x02, 0x01);
    g_ram[0x0EC6] = 0xFF;
  });
  both(k, [] {
    for (uint32_t i = 0; i < 0x220; i++) {
      const uint32_t a = 0x0C00 + i;
      if (a == 0x0E10 || a == 0x0E11)
        EXPECT_EQ(g_ram[a], 0x55);
      else
        ASSERT_EQ(g_ram[a], (uint8_t)(0x07 + 13 * i)) << std::hex << a;
    }
    EXPECT_EQ(g_ram[0x1994], 0x30);
  });
}

// ---------------------------------------------------------------- differential

void objects(std::vector<Scenario>& t) {
  struct Case {
    uint8_t n, v, s, p;
    long tier;  // -3: the call of $AE8A
  } cases[] = {{3, 4, 0xFE, kM1X0, -3},      {0, 0, 0x01, kM1X0 | 0xC3, -3}, {9, 5, 0x02, kM1X0, -1},
               {54, 2, 0x03, kM1X0, -3},     {55, 2, 0x03, kM1X0, 0x018B0C}, {2, 1, 0x00, kM1X0 | 0x08, -3},
               {12, 0xFF, 0x01, kM1X0 | 0x08, -1}};
  for (uint8_t db : {0x01, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("8AE5 n" + hex(c.n) + " v" + hex(c.v) + " p" + hex(c.p) + " db " + hex(db), 0x018AE5, c.p,
                       db, [c] {
                         object(c.n, c.v, c.s);
                         set_regs(0x1357, 0x2468, 0x369C);
                       });
      k.tier = c.tier == -3 ? after_sprite_words() : c.tier;
      t.push_back(k);
    }
}

// $8B30 takes over the stack and registers of $8AE5's steps 1-4: above the
// stub's return address (pulled as A) the caller's X, Y, D, DB and P and a
// second copy of the return address, which the RTS takes back to the stub.
void second_entries(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t n : {3, 0}) {
      Scenario k = one("8B30 n" + hex(n) + " db " + hex(db), 0x018B30, kM0X0, db, [n, db] {
        object(n, 2, 0x01);
        set_word(0x192D, 0x0010);
        set_word(0x192F, 0x0010);
        g_cpu.d = kRecords;
        g_cpu.x = (uint16_t)(26 * n);
        const uint8_t saved[10] = {0x11, 0x22, 0x33, 0x44, 0x00, 0x03, db, kM1X0 | 0x81, 0x02, 0xF0};
        for (uint32_t i = 0; i < 10; i++) g_ram[0x01F1 + i] = saved[i];
      });
      k.d = kRecords;
      k.end_pc = 0x01F003;
      k.end_s = 0x01FA;
      k.tier = after_sprite_words();
      t.push_back(k);
    }
}

void figures(std::vector<Scenario>& t, uint8_t db) {
  struct Case {
    uint8_t control, flags, e8d;
    uint16_t clear;
    bool io;  // the hide path's store reaches $2000 with DB $01
  } cases[] = {{0x02, 0x00, 0x00, 0x0210, false}, {0x01, 0x00, 0x01, 0x0210, false},
               {0x00, 0x00, 0x00, 0x0210, false}, {0x80, 0x00, 0x00, 0x0210, false},
               {0x02, 0xFF, 0x00, 0x0210, false}, {0x80, 0x00, 0x00, 0x1400, true}};
  for (uint8_t p : {kM0X0, kM1X0})
    for (const Case& c : cases) {
      Scenario k = one("8CB0 " + hex(c.control) + " " + hex(c.flags) + " " + hex(c.e8d) + " " + hex(c.clear) +
                           " p" + hex(p) + " db " + hex(db),
                       0x018CB0, (uint8_t)(p | 0x01), db, [c, db] {
                         figure(c.control, db);
                         g_ram[0x0EC6] = c.flags;
                         g_ram[0x0E8D] = c.e8d;
                         set_word(0x1995, c.clear);
                       });
      k.tier = c.io && db == 0x01 ? 0x018CCD : -1;
      t.push_back(k);
    }
}

TEST(Unit01_8800SpritesConsole, TheObjectSpriteWordsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  objects(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_8800SpritesConsole, TheSecondEntryAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  second_entries(t);
  check_all(GAME_LISTING_IMAGE, t, 60);
}

TEST(Unit01_8800SpritesConsole, TheFigureAgreesAtEveryBoundaryInBankOne) {
  std::vector<Scenario> t;
  figures(t, 0x01);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit01_8800SpritesConsole, TheFigureAgreesAtEveryBoundaryInWorkRam) {
  std::vector<Scenario> t;
  figures(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

}  // namespace
