// Differential runs of the script commands of $00:A06E-$A1AB and
// $00:AF2A-$AFFE through the harness (tests/game/harness.h): interpreted only
// against native, under the bridge's bounce owner with a deadline at every
// native boundary, and called directly without an owner. Then what the
// commands that reach the interpreter leave, in both ways.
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

const std::vector<uint8_t> kBytes = {0x34, 0x12, 0x7E, 0x56, 0x9A};

// The operand loads and the pointer's guards: D + $17 at $1FFD and $1FFE,
// the pointer's low word at $FFFE and $FFFF, a D with a non-zero low byte.
void operand_loads(Table& t) {
  for (uint32_t e : {0xA074u, 0xA07Du, 0xA089u, 0xA09Du, 0xA0A9u, 0xA0B7u, 0xA11Du}) {
    for (uint16_t d : {0x0000, 0x0001, 0x1FE6, 0x1FE7}) {
      Scenario& k = t.add("load " + hex(e) + " d " + hex(d), e, [] {
        put_script(0x038000, kBytes);
        set_regs(0xAAAA, 0x1357, 0x2468);
      });
      k.d = d;
      if (d == 0x1FE7) k.tier = e;
    }
    for (uint16_t low : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF})
      t.add("load " + hex(e) + " at " + hex(low), e, [low] {
        put_script(0x030000 | low, kBytes);
        g_ram[0x0000] = 0x44, g_ram[0x0001] = 0x55;  // $03:0000 on the next read
      });
  }
  t.add("load A06E d 1FD1", 0x00A06E, [] {}).d = 0x1FD1;
  // The byte read at the pointer's last byte of the bank: handed over there.
  t.add("load A07D at FFFF", 0x00A07D, [] { put_script(0x03FFFF, {0x80}); }).tier = 0xA07D;
}

void whole_handovers(Table& t) {
  for (uint32_t e : {0xA0C0u, 0xA0DFu, 0xA0FEu}) {
    t.add("whole " + hex(e), e, [] {
       put_script(0x038000, kBytes);
       set_regs(0x1234, 0x5678, 0x9ABC);
     }).tier = e;
    Scenario& k = t.add("whole " + hex(e) + " d", e, [] { set_regs(0x4321, 0x0001, 0x0002); });
    k.d = 0x0101;
    k.db = 0x12;
    k.p = 0xC3;
  }
}

void fixed_jumps(Table& t) {
  for (uint32_t e : {0xA150u, 0xA15Cu})
    for (uint16_t d : {0x0000, 0x0001, 0xFFE8, 0xFFE9, 0x1FE6, 0x1FE7}) {
      Scenario& k = t.add("jump " + hex(e) + " d " + hex(d), e, [] {
        put_script(0x12ABCD, {});
        set_regs(0x1234, 0x1111, 0x2222);
      });
      k.d = d;
      k.p = 0x41;
      if (d == 0xFFE8) k.tier = e + 9;  // the low word's store at $FFFF-$0000
      if (d == 0x1FE7) k.tier = e + 4;  // the bank byte's store at $2000
    }
}

// The pointer-table fetch: the long pointer at DB:W, the word at P + B.
void table_fetch(Table& t) {
  struct Case {
    const char* what;
    uint8_t db;
    uint16_t w;
    uint32_t p;  // the long pointer
    uint8_t b;
  } cases[] = {
      {"first word", 0x7E, 0x1000, 0x7E2000, 0x00},
      {"carry", 0x7E, 0x1000, 0x7EFFF0, 0x20},
      {"db 7F", 0x7F, 0x0800, 0x7E4000, 0x04},
      {"bank end", 0x7E, 0x1000, 0x7EFFFC, 0x02},
      {"next bank", 0x7E, 0xFFFE, 0x7E3000, 0x01},
      {"pointer at FFFF", 0x7E, 0xFFFF, 0x7E3000, 0x01},
      {"bank word at FFFF", 0x7E, 0xFFFD, 0x7E3000, 0x01},
      {"pointer in io", 0x00, 0x2100, 0x7E3000, 0x01},
      {"pointer ends at 1FFF", 0x00, 0x1FFD, 0x7E3000, 0x01},
      {"pointer at 1FFE", 0x00, 0x1FFE, 0x7E3000, 0x01},
      {"table in io", 0x00, 0x1000, 0x002100, 0x01},
      {"table word at FFFF", 0x7E, 0x1000, 0x7EFFFF, 0x00},
      {"table next at FFFF", 0x7E, 0x1000, 0x7EFFFD, 0x00},
      {"table in rom", 0x7E, 0x1000, 0x03C000, 0x10},
  };
  for (const Case& c : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      Scenario& k = t.add(std::string("table ") + c.what + " d " + hex(d), 0x00A1AB, [c] {
        uint32_t at = (c.db == 0x7F ? 0x10000 : 0) + c.w;
        word(at, (uint16_t)c.p);
        g_ram[(at + 2) & 0x1FFFF] = (uint8_t)(c.p >> 16);
        fill(0x2000, 0x20, 0x11);
        fill(0xFFF0, 0x20, 0x22);
        fill(0x3000, 0x20, 0x33);
        fill(0x14000, 0x20, 0x44);
        fill(0x0000, 0x10, 0x55);
        word(0xA0, 0x5A5A);
        put_script(0x038000, {(uint8_t)c.w, (uint8_t)(c.w >> 8), c.b, 0xFF});
      });
      k.db = c.db;
      k.d = d;
    }
  stack(t, "table", 0x00A1AB, [] {
    word(0x1000, 0x2000), g_ram[0x1002] = 0x7E;
    put_script(0x038000, {0x00, 0x10, 0x02, 0});
  }, 4);
}

void operand_values(Table& t) {
  for (uint16_t a : {0, 1, 3, 9}) {
    t.add("AF2A a " + hex(a), 0x00AF2A, [a] {
       put_script(0x038000, kBytes);
       fill(0x98, 0x10, 0x66);
       set_regs(a, 0x1111, 0x2222);
     }).tier = 0xAF57;
    t.add("AF47 a " + hex(a), 0x00AF47, [a] {
       put_script(0x038000, {0x00, 0x03});
       fill(0x98, 0x10, 0x66);
       fill(0x300, 0x10, 0x77);
       set_regs(a, 0x1111, 0x2222);
     }).tier = 0xAF57;
  }
  for (uint16_t low : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF})
    for (uint32_t e : {0xAF2Au, 0xAF47u})
      t.add(hex(e) + " at " + hex(low), e, [low] {
        put_script(0x030000 | low, kBytes);
        g_ram[0] = 0x03, g_ram[1] = 0x01;
        set_regs(1, 0, 0);
      });
  for (uint16_t d : {0x0001, 0x1F79, 0x1FE6, 0x1FE7})
    for (uint32_t e : {0xAF2Au, 0xAF47u})
      t.add(hex(e) + " d " + hex(d), e, [] { put_script(0x038000, kBytes); }).d = d;
}

void working_values(Table& t) {
  for (uint32_t e : {0xAF6Bu, 0xAF70u, 0xAF9Au, 0xAFD6u, 0xAFFEu}) {
    // The copies at $AF57 (of the callee of $AF9A and $AFFE) and $AF67 are
    // the first interpreted instructions; $AFD6 runs natively to its return.
    t.add(hex(e), e, [] {
       put_script(0x038000, {0x40, 0x03, 0x7E});
       word(0x340, 0xF00F), word(0x342, 0x1234);
       word(0x9E, 0x5678), word(0xA0, 0x1234);
       set_regs(0x9999, 0x8888, 0x7777);
     }).tier = e == 0xAFD6 ? -1 : e < 0xAF9A ? 0xAF67 : 0xAF57;
    for (uint16_t low : {0xFFFE, 0xFFFF})
      t.add(hex(e) + " at " + hex(low), e, [low] {
        put_script(0x030000 | low, {0x40, 0x03});
        g_ram[0] = 0x41, g_ram[1] = 0x03;
      });
    for (uint16_t d : {0x0001, 0x1FE6, 0x1FE7})
      t.add(hex(e) + " d " + hex(d), e, [] { put_script(0x038000, {0x40, 0x03}); }).d = d;
  }
  struct Long {
    uint32_t address;
    uint8_t db;
  } longs[] = {{0x7E1234, 0x00}, {0x7F0200, 0x7E}, {0x7EFFFE, 0x12}, {0x7EFFFF, 0x12}, {0x7EFFFD, 0x12},
               {0x002000, 0x7E}, {0x001FFF, 0x7E}, {0x001FFE, 0x7E}, {0x001FFC, 0x7E}, {0x03C000, 0x00}};
  for (const Long& l : longs) {
    Scenario& k = t.add("AFBB " + hex(l.address), 0x00AFBB, [l] {
      put_script(0x038000, {(uint8_t)l.address, (uint8_t)(l.address >> 8), (uint8_t)(l.address >> 16), 0xEE});
      fill(0x1234, 8, 0x10), fill(0x10200, 8, 0x20), fill(0xFFF8, 0x10, 0x30), fill(0x1FF8, 8, 0x40);
    });
    k.db = l.db;
  }
  for (uint16_t a : {0x2000, 0x1FFF, 0x5FFF, 0x6000}) {
    Scenario& k = t.add("AFD6 db 0 " + hex(a), 0x00AFD6, [a] { put_script(0x038000, {(uint8_t)a, (uint8_t)(a >> 8)}); });
    k.db = 0x00;
  }
  stack(t, "AFBB", 0x00AFBB, [] { put_script(0x038000, {0x00, 0x10, 0x7E, 0}); }, 4);
  for (uint32_t e : {0xAF9Au, 0xAFFEu}) stack(t, hex(e), e, [] { put_script(0x038000, {0x40, 0x03}); }, 6);
}

void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(UnitA000Differential, OperandLoads) { check(operand_loads, 250); }
TEST(UnitA000Differential, CommandsRunByTheInterpreter) { check(whole_handovers, 0); }
TEST(UnitA000Differential, FixedScriptJumps) { check(fixed_jumps, 40); }
TEST(UnitA000Differential, PointerTableFetch) { check(table_fetch, 300); }
TEST(UnitA000Differential, OperandValueFetches) { check(operand_values, 220); }
TEST(UnitA000Differential, WorkingValueCommands) { check(working_values, 300); }

// ---------------------------------------------------------------- results

Scenario command(uint32_t target, std::function<void()> setup) {
  return {"result", target, false, 0x00, std::move(setup)};
}

// The commands that call a fetch go on natively after its interpreted copy
// without an owner; under one the copy yields and the rest is interpreted.
// Both ways leave the same working value.
TEST(UnitA000Results, WorkingValueAfterTheOperandCopy) {
  struct Case {
    const char* what;
    uint32_t target;
    std::vector<uint8_t> stream;
    uint32_t before, after;
    uint32_t p_after;
  } cases[] = {
      {"AND with the immediate", 0x00AFFE, {0x0F, 0xEE}, 0x12345678, 0x00000008, 0x038001},
      {"AND with zero", 0x00AFFE, {0x00, 0xEE}, 0xFFFFFFFF, 0x00000000, 0x038001},
      {"load the word", 0x00AF9A, {0x40, 0x03}, 0x12345678, 0x0000BEEF, 0x038002},
  };
  for (const Case& c : cases)
    for (bool owner : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (owner ? " under the owner" : " called"));
      Scenario k = command(c.target, [c] {
        put_script(0x038000, c.stream);
        word(0x9E, (uint16_t)c.before), word(0xA0, (uint16_t)(c.before >> 16));
        word(0x98, 0xAAAA), word(0x9A, 0xBBBB);
        word(0x340, 0xBEEF), word(0x342, 0xDEAD);
      });
      if (owner)
        run_native(GAME_LISTING_IMAGE, k);
      else
        run_called(GAME_LISTING_IMAGE, k);
      uint32_t wv = (uint32_t)(g_ram[0x9E] | g_ram[0x9F] << 8 | g_ram[0xA0] << 16 | g_ram[0xA1] << 24);
      EXPECT_EQ(wv, c.after);
      uint32_t ov = (uint32_t)(g_ram[0x98] | g_ram[0x99] << 8 | g_ram[0x9A] << 16 | g_ram[0x9B] << 24);
      EXPECT_EQ(ov, c.target == 0x00AF9A ? c.after : (uint32_t)c.stream[0]);
      EXPECT_EQ(script_pointer(), c.p_after);
      EXPECT_EQ(g_cpu.a, (uint16_t)(c.after >> 16));
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// A byte or word operand at $03:FFFF: the interpreter reads it and goes on,
// the pointer ends in the same bank.
TEST(UnitA000Results, OperandAtTheBanksLastByte) {
  struct Case {
    uint32_t target;
    uint32_t p_after;
  } cases[] = {{0x00A07D, 0x030000}, {0x00A09D, 0x030000}, {0x00A074, 0x030001}, {0x00A0B7, 0x030001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.target);
    run_native(GAME_LISTING_IMAGE, command(c.target, [] { put_script(0x03FFFF, {0x42}); }));
    EXPECT_EQ(script_pointer(), c.p_after);
  }
}

// The interpreter starts the commands without a native body with the state
// of their entry.
CpuState g_seen;
uint32_t g_seen_pc = 0;
void see(uint32_t pc, uint8_t, uint8_t) {
  if (pc == g_seen_pc) g_seen = g_cpu;
}

TEST(UnitA000Results, InterpretedCommandsStartWithTheEntryState) {
  for (uint32_t e : {0x00A0C0u, 0x00A0DFu, 0x00A0FEu}) {
    SCOPED_TRACE(testing::Message() << std::hex << e);
    g_seen = {};
    g_seen.s = 0;
    g_seen_pc = e;
    g_bridge.pc_hook = see;
    Scenario k = command(e, [] {
      put_script(0x03ABCD, {});
      set_regs(0x1234, 0x5678, 0x9ABC);
    });
    k.d = 0x0000;
    k.db = 0x7F;
    k.p = 0xC3;
    run_native(GAME_LISTING_IMAGE, k);
    g_bridge.pc_hook = nullptr;
    EXPECT_EQ(g_seen.a, 0x1234);
    EXPECT_EQ(g_seen.x, 0x5678);
    EXPECT_EQ(g_seen.y, 0x9ABC);
    EXPECT_EQ(g_seen.s, 0x01EE);
    EXPECT_EQ(g_seen.d, 0x0000);
    EXPECT_EQ(g_seen.db, 0x7F);
    EXPECT_EQ(rh_pack_p(&g_seen), 0xC3);
    EXPECT_EQ(script_pointer(), 0x03ABCDu);
  }
}

}  // namespace
