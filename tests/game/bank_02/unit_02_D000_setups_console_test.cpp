// The presentation set-ups of $02:D000-$D7FF (the state reset $02:D0FE, the
// table loads $02:D302 and $02:D32D, the zero-fill set-up $02:D358, the
// buffer word masking $02:D489) on the console core: the interpreted rest
// of the zero fill asserted, and every scenario's native runs compared with
// interpreted ones at every boundary, with DB $02 and $7E, D $0A00 and
// $0A01, and the guards on both sides of their limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x02F000;  // a JSR caller outside the listings

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, uint16_t d, std::function<void()> setup,
             bool jsl = false) {
  g_names.emplace_back(std::string(name) + " db " + hex(db) + " d " + hex(d));
  Scenario k{g_names.back().c_str(), target, jsl, p, setup};
  if (!jsl) k.stub = kStub;
  k.db = db;
  k.d = d;
  return k;
}

// The interpreted rest of the zero fill spreads the zero word over
// $7E:A800-$B7FF and gives DB and P back.
TEST(Unit02_D000SetupsConsole, TheZeroFillClearsTheTilemapBuffer) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    Scenario k = one("D358 " + hex(p), 0x02D358, p, 0x7E, 0x0A00, [] { fill(0xA700, 0x1200, 0x35); });
    run_called(GAME_LISTING_IMAGE, k);
    for (uint32_t i = 0xA800; i < 0xB800; i++) ASSERT_EQ(g_ram[i], 0) << std::hex << i;
    EXPECT_NE(g_ram[0xB800] | g_ram[0xB801], 0) << "nothing beyond";
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

void resets(std::vector<Scenario>& t) {
  for (uint8_t db : {0x00, 0x02, 0x7E})
    for (uint16_t d : {0x0000, 0x0A00, 0x8001}) {
      Scenario k = one("D0FE", 0x02D0FE, (uint8_t)(kM0X0 | 0x41), db, d, [] {
        fill(0x0A00, 0x100, 0x29);
        set_regs(0xAB12, 0x3344, 0x5566);
      }, true);
      k.tier = -1;
      t.push_back(k);
    }
}

void table_loads(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint32_t entry : {0x02D302u, 0x02D32Du}) {
      Scenario k = one("table " + hex(entry), entry, kM1X0, db, 0x0A00, [] {
        fill(0x1140, 0x20, 0x61);
        fill(0xD09E, 0x1C, 0x17);
        set_regs(0x1111, 0x2222, 0x3333);
      });
      k.tier = -1;
      t.push_back(k);
    }
}

void zero_fills(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t p : {kM1X0, kM1X1}) {
      Scenario k = one("D358 " + hex(p), 0x02D358, p, db, 0x0A00, [] { fill(0xA800, 0x1000, 0x44); });
      k.tier = 0x02D36D;
      k.cuts_per_pc = 4;  // the interpreted move repeats at $D36D
      t.push_back(k);
    }
}

void maskings(std::vector<Scenario>& t) {
  struct Case {
    const char* name;
    uint8_t n, flags;
    uint16_t y, d;
    uint32_t pointer;
    long tier;
  } cases[] = {{"plain", 0x03, 0, 0x0001, 0x0A00, 0x7E2000, -1},
               {"n FF", 0xFF, 0, 0x0000, 0x0A00, 0x7E2000, -1},
               {"bank carry", 0x10, 0, 0x0004, 0x0A00, 0x7EFFF8, -1},
               {"decimal", 0x95, 0x08, 0x0005, 0x0A00, 0x7E2000, -1},
               {"wrapped index", 0x00, 0, 0x0011, 0x0A01, 0x7E2000, -1},
               {"io target", 0x03, 0, 0x0001, 0x0A00, 0x002100, 0x02D49A},
               {"target FFFF", 0x03, 0, 0x0001, 0x0A00, 0x7EFFFC, 0x02D49A},
               {"pointer at 1FFD", 0x03, 0, 0x0001, 0x1F78, 0x7E2000, -1},
               {"pointer at 1FFE", 0x03, 0, 0x0001, 0x1F79, 0x7E2000, 0x02D49A}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one(std::string("D489 ") + c.name, 0x02D489, (uint8_t)(kM1X0 | c.flags), db, c.d, [c] {
        for (int i = 0; i < 3; i++) g_ram[(uint16_t)(c.d + 0x85 + i)] = (uint8_t)(c.pointer >> (8 * i));
        if (c.pointer >= 0x7E0000) fill((c.pointer - 0x7E0000) & 0x1FFFF, 0x120, 0x9B);
        fill(0xD3ED, 0x11, 0x37);  // the masks through DB $7E
        set_regs((uint16_t)(0x7700 | c.n), 0x4444, c.y);
      });
      k.tier = c.tier;
      t.push_back(k);
    }
}

// Entry S $1FFA/$1FFB (the side at $6004/$6005 needs save RAM at
// $00:6000, which the harness maps only with the HiROM layout, where the
// listing's banks are not where its code runs; the fake machine's tests
// cover it), and the stacked Y of $D489 at S = $FFFC.
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    long ends;  // with entry S $1FFA
    bool jsl;
  } fns[] = {{0x02D0FE, kM0X0, -1, true},        {0x02D302, kM1X0, -1, false},
             {0x02D32D, kM1X0, -1, false},       {0x02D358, kM1X0, 0x02D36D, false},
             {0x02D358, kM1X1, 0x02D36D, false}, {0x02D489, kM1X0, -1, false}};
  for (const Fn& f : fns)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      // A JSL pushes one byte more: the same entry S needs S one higher.
      const uint16_t before = f.jsl ? (uint16_t)(s + 1) : s;
      Scenario k = one(hex(f.entry) + " " + hex(f.p) + " s " + hex(before), f.entry, f.p, 0x7E, 0x0A00, [] {
        g_ram[0x0A85] = 0x00;
        g_ram[0x0A86] = 0x20;
        g_ram[0x0A87] = 0x7E;
      }, f.jsl);
      k.s = before;
      k.tier = s == 0x1FFD ? (long)f.entry : f.ends;
      k.cuts_per_pc = 4;
      t.push_back(k);
    }
  // S = $FFFC at $D494: the stacked word would wrap past $FFFF. The pushes
  // went to ROM, so the interpreted rest pulls ROM bytes and goes astray:
  // the runs are compared shortly after the hand-over. (S = $FFFB runs the
  // PLP natively on a P from ROM, whose widths the native code does not
  // follow by design; the fake machine's tests cover that side.)
  Scenario k = one("D489 stacked y s 4", 0x02D489, kM1X0, 0x7E, 0x0A00, [] {
    g_ram[0x0A85] = 0x00;
    g_ram[0x0A86] = 0x20;
    g_ram[0x0A87] = 0x7E;
    set_regs(0x0003, 0x4444, 0x0001);
  });
  k.s = 0x0004;
  k.tier = 0x02D494;
  k.end_after = 2000;
  t.push_back(k);
}

TEST(Unit02_D000SetupsConsole, TheStateResetAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  resets(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D000SetupsConsole, TheTableLoadsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  table_loads(t);
  check_all(GAME_LISTING_IMAGE, t, 40);
}

TEST(Unit02_D000SetupsConsole, TheZeroFillSetUpAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  zero_fills(t);
  check_all(GAME_LISTING_IMAGE, t, 20);
}

TEST(Unit02_D000SetupsConsole, TheMaskingAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  maskings(t);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST(Unit02_D000SetupsConsole, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 60);
}

}  // namespace
