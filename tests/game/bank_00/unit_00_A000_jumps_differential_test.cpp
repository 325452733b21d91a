// Differential runs of the script's jumps, compare-and-jumps, nested-script
// commands and condition routines through the harness (tests/game/harness.h):
// interpreted only against native, under the bridge's bounce owner with a
// deadline at every native boundary, and called directly without an owner.
// Then what they leave where the interpreter takes part (the flag test's
// remainder, the script runner $9D75), in both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/game/harness.h"
#include "tests/game/script_scenarios.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;
using scripttable::Table;
using scripttable::hex;
using scripttable::word;
using scripttable::stack;

void working(uint32_t v) {
  word((uint16_t)(g_cpu.d + 0x9E), (uint16_t)v);
  word((uint16_t)(g_cpu.d + 0xA0), (uint16_t)(v >> 16));
}
// Flag n of the bit array at base, as the listing's mask words select it:
// bit n & 7 of byte n >> 3 and bit 7 - (n & 7) of the byte after it.
void flag_at(uint32_t base, unsigned n, bool set) {
  const unsigned b = n & 7;
  uint8_t& lo = g_ram[base + (n >> 3)];
  uint8_t& hi = g_ram[base + (n >> 3) + 1];
  lo = set ? (uint8_t)(lo | 1 << b) : (uint8_t)(lo & ~(1 << b));
  hi = set ? (uint8_t)(hi | 0x80 >> b) : (uint8_t)(hi & ~(0x80 >> b));
}
void game_flag(unsigned n, bool set) { flag_at(0x0EA8, n, set); }

// The pointer's guards at a command: D + $17 at $1FFD and $1FFE, a D with a
// non-zero low byte, the low word at $FFFC-$FFFF.
void pointer_guards(Table& t, const std::string& what, uint32_t e, std::function<void()> more) {
  for (uint16_t d : {0x0001, 0x1FE6, 0x1FE7})
    t.add(what + " d " + hex(d), e, [more] {
       put_script(0x038000, {0x2A, 0x00, 0x90, 0x05});
       more();
     }).d = d;
  for (uint16_t low : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF})
    t.add(what + " at " + hex(low), e, [low, more] {
      put_script(0x030000 | low, {0x2A, 0x00, 0x90, 0x05});
      g_ram[0] = 0x01, g_ram[1] = 0x90, g_ram[2] = 0x03;
      more();
    });
}

void compare_jumps(Table& t) {
  struct Case {
    uint32_t value;
    uint8_t n;
  } cases[] = {{0x42, 0x42}, {0x00010000, 0xFF}, {0x100, 0xFF}, {0x41, 0x42}, {0xFFFFFFFF, 0x00}};
  for (uint32_t e : {0xA3D5u, 0xA3DEu, 0xA3E5u, 0xA3ECu, 0xA3F5u, 0xA3FCu}) {
    for (const Case& c : cases)
      t.add("compare " + hex(e) + " " + hex(c.value) + " n " + hex(c.n), e, [c] {
         put_script(0x038000, {c.n, 0x34, 0x92});
         working(c.value);
         set_regs(0x1111, 0x2222, 0x3333);
       }).tier = -1;
    pointer_guards(t, "compare " + hex(e), e, [] { working(0x2A); });
    stack(t, "compare " + hex(e), e, [] { put_script(0x038000, {0x2A, 0x00, 0x90}); }, 4);
  }
}

void conditions(Table& t) {
  for (uint32_t e : {0xB1C3u, 0xB1D6u, 0xB1E8u, 0xB204u, 0xB21Du}) {
    for (uint32_t v : {0x00000000u, 0x0000002Au, 0x0001902Au, 0x00020000u, 0x0000FFFFu})
      t.add("condition " + hex(e) + " " + hex(v), e, [v] {
        put_script(0x038000, {0x2A, 0x90, 0x01, 0x05});
        word(0x902A, 0x002A);  // the variable at $7E:902A
        working(v);
      });
    pointer_guards(t, "condition " + hex(e), e, [] { working(0x2A); });
    stack(t, "condition " + hex(e), e, [] { put_script(0x038000, {0x2A, 0x00, 0x90}); }, 2);
  }
  for (uint32_t e : {0xB204u, 0xB21Du})
    for (uint16_t a : {0x1FFE, 0x1FFF, 0x5FFF, 0x6000}) {
      Scenario& k = t.add("variable " + hex(e) + " " + hex(a), e, [a] {
        put_script(0x038000, {(uint8_t)a, (uint8_t)(a >> 8)});
        word(0x1FFE, 0x1234);
      });
      k.db = 0x80;
      if (a == 0x1FFF || a == 0x5FFF) k.tier = e == 0xB204 ? 0xB20B : 0xB22B;
    }
  // The flag tests: $B1B4 through $975A on the array at DP $2E, $B1A1 up to
  // its hand-over.
  for (uint16_t n : {0x0105, 0x0006, 0x00FF})
    for (bool set : {false, true}) {
      Scenario& k = t.add("flag at 2E " + hex(n) + (set ? " set" : " clear"), 0x00B1B4, [n, set] {
        word(0x0300 + 0x2E, 0x1000);
        word(0x009E, n);  // DB:$009E, the working value's low word with D = $0300 elsewhere
        fill(0x1000, 0x40, 0x5A);
        flag_at(0x1000, n & 0xFF, set);
      });
      k.d = 0x0300;
      Scenario& f = t.add("flag operand " + hex(n & 0xFF) + (set ? " set" : " clear"), 0x00B1A1, [n, set] {
        put_script(0x038000, {(uint8_t)n, 0x00, 0x90});
        game_flag(n & 0xFF, set);
      });
      f.tier = 0xB1A9;
    }
  pointer_guards(t, "flag operand", 0x00B1A1, [] {});
  stack(t, "flag at 2E", 0x00B1B4, [] { word(0x2E, 0x1000); }, 8);
  stack(t, "flag operand", 0x00B1A1, [] { put_script(0x038000, {0x2A, 0x00, 0x90}); }, 4);
}

void jumps(Table& t) {
  t.add("jump", 0x00A519, [] { put_script(0x038000, {0x00, 0x90}); }).tier = -1;
  t.add("long jump", 0x00A51E, [] { put_script(0x038000, {0x00, 0x90, 0x05}); }).tier = -1;
  t.add("working value jump", 0x00A52E, [] { g_ram[0x9E] = 0x34, g_ram[0x9F] = 0x12, g_ram[0xA0] = 0x03, g_ram[0xA1] = 0xFF; })
      .tier = -1;
  t.add("working value jump d", 0x00A52E, [] { working(0x7E1234); }).d = 0x1F62;  // DP $A0 at $2002
  for (uint32_t e : {0xA519u, 0xA51Eu}) pointer_guards(t, "jump " + hex(e), e, [] {});
  for (uint32_t e : {0xA563u, 0xA572u})
    for (bool set : {false, true}) {
      t.add("flag jump " + hex(e) + (set ? " set" : " clear"), e, [set] {
         put_script(0x038000, {0x2A, 0x34, 0x92});
         game_flag(0x2A, set);
       }).tier = -1;
      t.add("flag jump " + hex(e) + " at FFFE" + (set ? " set" : " clear"), e, [set] {
        put_script(0x03FFFE, {0x2A, 0x34});
        g_ram[0] = 0x92;
        game_flag(0x2A, set);
      });
      pointer_guards(t, "flag jump " + hex(e) + (set ? " set" : " clear"), e, [set] { game_flag(0x2A, set); });
    }
  for (uint32_t e : {0xA581u, 0xA586u})
    for (bool set : {false, true}) {
      t.add("test jump " + hex(e) + (set ? " set" : " clear"), e, [set] {
         put_script(0x038000, {0x2A, 0x34, 0x92});
         game_flag(0x2A, set);
       }).tier = 0xB1A9;
      pointer_guards(t, "test jump " + hex(e) + (set ? " set" : " clear"), e, [set] { game_flag(0x2A, set); });
    }
  for (uint32_t e : {0xA563u, 0xA572u, 0xA581u, 0xA586u})
    stack(t, "cond jump " + hex(e), e, [] { put_script(0x038000, {0x2A, 0x34, 0x92}); }, 12);
}

void nested(Table& t) {
  struct Head {
    uint32_t e;
    std::vector<uint8_t> operands;
  } heads[] = {{0xA13C, {0x2A}},
               {0xA168, {0x2A}},
               {0xA17E, {0x2A}},
               {0xA708, {0x00, 0x90, 0x05}},
               {0xA755, {0x00, 0x90}}};
  for (const Head& h : heads) {
    for (uint8_t db_byte : {0x00, 0x08, 0xF7, 0xFF}) {
      Scenario& k = t.add("nested " + hex(h.e) + " db " + hex(db_byte), h.e, [h, db_byte] {
        put_script(0x038000, h.operands);
        g_ram[0x00DB] = db_byte;
        g_ram[0x1A] = 0x77;
        set_regs(0x1234, 0x5678, 0x9ABC);
      });
      k.tier = 0x9D75;
    }
    pointer_guards(t, "nested " + hex(h.e), h.e, [] { g_ram[0xDB] = 0x08; });
  }
  for (uint8_t db : {0x00, 0x7F, 0x80}) {
    Scenario& k = t.add("nested A71C db " + hex(db), 0x00A71C, [] {
      put_script(0x038000, {});
      g_ram[0x00DB] = 0x08, g_ram[0x100DB] = 0x08;
      set_regs(0x1203, 0x9000, 0x1111);
    });
    k.db = db;
    k.p = 0xC3;
  }
  Scenario& d = t.add("nested A71C d 1FE6", 0x00A71C, [] { set_regs(0x0005, 0x9000, 0); });
  d.d = 0x1FE6;  // DP $19 at $1FFF, $17 at $1FFD
  t.add("nested A71C d 1FE7", 0x00A71C, [] { set_regs(0x0005, 0x9000, 0); }).d = 0x1FE7;
  t.add("nested A71C d 0001", 0x00A71C, [] { set_regs(0x0005, 0x9000, 0); }).d = 0x0001;
  stack(t, "nested A71C", 0x00A71C, [] { set_regs(0x0005, 0x9000, 0); g_ram[0xDB] = 0x08; }, 6);
  stack(t, "nested A13C", 0x00A13C, [] { put_script(0x038000, {0x2A}); }, 6);
}

void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(UnitA000JumpsDifferential, CompareAndJump) { check(compare_jumps, 1000); }
TEST(UnitA000JumpsDifferential, ConditionRoutines) { check(conditions, 800); }
TEST(UnitA000JumpsDifferential, Jumps) { check(jumps, 400); }
TEST(UnitA000JumpsDifferential, NestedScripts) { check(nested, 400); }

// ---------------------------------------------------------------- results

Scenario command(uint32_t target, std::function<void()> setup) {
  return {"result", target, false, 0x00, std::move(setup)};
}

// The test jumps branch natively on the Z that $B1A1's interpreted remainder
// leaves when called without an owner; under one its hand-over yields and
// the rest is interpreted. Both end the same.
TEST(UnitA000JumpsResults, TestJumpsAfterTheInterpretedFlagTest) {
  struct Case {
    uint32_t target;
    bool set, jump;
  } cases[] = {{0x00A581, true, true}, {0x00A581, false, false}, {0x00A586, false, true}, {0x00A586, true, false}};
  for (const Case& c : cases)
    for (bool owner : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.target << (c.set ? " set" : " clear")
                                      << (owner ? " under the owner" : " called"));
      Scenario k = command(c.target, [c] {
        put_script(0x038000, {0x2A, 0x34, 0x92});
        game_flag(0x2A, c.set);
      });
      if (owner)
        run_native(GAME_LISTING_IMAGE, k);
      else
        run_called(GAME_LISTING_IMAGE, k);
      EXPECT_EQ(script_pointer(), c.jump ? 0x039234u : 0x038003u);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(g_cpu.d, 0x0000);
    }
}

TEST(UnitA000JumpsResults, FlagJumps) {
  struct Case {
    uint32_t target;
    uint32_t p;
    bool set;
    uint32_t p_after;
  } cases[] = {
      {0x00A563, 0x03FFFE, false, 0x030001},  // the step over the target wraps in the bank
      {0x00A563, 0x038000, true, 0x039234},
      {0x00A572, 0x038000, true, 0x038003},
      {0x00A572, 0x038000, false, 0x039234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.target << " p " << c.p << (c.set ? " set" : " clear"));
    run_native(GAME_LISTING_IMAGE, command(c.target, [c] {
                 put_script(c.p, {0x2A, 0x34, 0x92});
                 g_ram[0] = 0x92;
                 game_flag(0x2A, c.set);
                 game_flag(0x34, !c.set);  // the target's low byte names no flag
               }));
    EXPECT_EQ(script_pointer(), c.p_after);
    if (c.target == 0x00A572 && c.set) {
      EXPECT_NE(g_cpu.a, 0);
      EXPECT_EQ(g_cpu.flag_m, 0);
    }
  }
}

TEST(UnitA000JumpsResults, FlagTestAtDp2E) {
  for (uint16_t d : {0x0000, 0x0300}) {
    run_native(GAME_LISTING_IMAGE, [&] {
      Scenario k = command(0x00B1B4, [] {
        word(0x0300 + 0x2E, 0x1000);
        word(0x002E, 0x1000);
        word(0x009E, 0x0105);
        flag_at(0x1000, 5, true);
      });
      k.d = d;
      return k;
    }());
    EXPECT_EQ(g_cpu.d, d);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_NE(g_cpu.a, 0);
  }
}

// What the nested run sees when the interpreter reaches the runner $9D75,
// and what a nested script that changes bit 3 of $00DB leaves.
struct Seen {
  uint32_t pointer = 0, working = 0;
  uint8_t db_byte = 0;
  uint8_t write = 0xFF;  // what the "nested script" stores at $00DB (0xFF: nothing)
  int runs = 0;
};
Seen g_seen;
void at_runner(uint32_t pc, uint8_t, uint8_t) {
  if (pc != 0x009D75) return;
  g_seen.runs++;
  g_seen.pointer = script_pointer();
  g_seen.working = (uint32_t)(g_ram[0x9E] | g_ram[0x9F] << 8 | g_ram[0xA0] << 16 | g_ram[0xA1] << 24);
  g_seen.db_byte = g_ram[0xDB];
  if (g_seen.write != 0xFF) g_ram[0xDB] = g_seen.write;
}

TEST(UnitA000JumpsResults, NestedScriptRuns) {
  struct Case {
    const char* what;
    uint32_t target;
    std::vector<uint8_t> operands;
    uint8_t db_before, write;
    uint32_t nested;
    uint32_t p_after;
    uint8_t db_after;
  } cases[] = {
      {"A13C", 0x00A13C, {0x2A}, 0x08, 0xFF, 0x03A7F6, 0x038001, 0x08},
      {"A168", 0x00A168, {0x2A}, 0x0C, 0x00, 0x03A831, 0x038001, 0x08},  // cleared by the script, set again
      {"A17E", 0x00A17E, {0x2A}, 0x00, 0x08, 0x03A895, 0x038001, 0x08},  // set by the script, stays
      {"A708", 0x00A708, {0x00, 0x90, 0x05}, 0xF7, 0xFF, 0x059000, 0x038003, 0xF7},
      {"A755", 0x00A755, {0x00, 0x90}, 0xFF, 0xFF, 0x039000, 0x038002, 0xFF},
  };
  for (const Case& c : cases)
    for (bool owner : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (owner ? " under the owner" : " called"));
      g_seen = {};
      g_seen.write = c.write;
      g_bridge.pc_hook = at_runner;
      Scenario k = command(c.target, [c] {
        put_script(0x038000, c.operands);
        g_ram[0x00DB] = c.db_before;
        g_ram[0x1A] = 0x77;
        working(0x12345678);
      });
      if (owner)
        run_native(GAME_LISTING_IMAGE, k);
      else
        run_called(GAME_LISTING_IMAGE, k);
      g_bridge.pc_hook = nullptr;
      EXPECT_EQ(g_seen.runs, 1);
      EXPECT_EQ(g_seen.pointer, c.nested);
      EXPECT_EQ(g_seen.db_byte, c.db_before & ~0x08);
      EXPECT_EQ(g_seen.working, c.target == 0x00A13C ? 0x0000002Au : 0x12345678u);
      EXPECT_EQ(script_pointer(), c.p_after);
      EXPECT_EQ(g_ram[0xDB], c.db_after);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x03);
      EXPECT_EQ(g_cpu.y, 0x8000 + c.operands.size());
      if (c.target == 0x00A168 || c.target == 0x00A17E) {
        EXPECT_EQ(g_ram[0x4F], 0x2A);
      }
    }
}

}  // namespace
