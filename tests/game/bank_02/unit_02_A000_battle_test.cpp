// The main battle routine $02:A28C on the execution core's fake machine, with
// DB $7E so that every operand is work RAM: the random byte of $00:9783 is
// the remainder it reads at $7E:4216 and the threshold table lies at
// $7E:A36B. The records of the battle work area sit at $1000 + $80 k, as in
// the game (so $1098, $10A0, $10A5, $10B8 and $10D0-$10D2 are bytes of record
// 1, $1020 and $102F bytes of record 0). A boundary callback traces every
// instruction and can change work RAM after a given one, as interrupt code
// or the hardware would.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20;

struct Step {
  uint16_t pc;  // the instruction just run
  uint8_t m, x;
  uint16_t a, xr;
};
std::vector<Step> g_trace;
std::map<uint16_t, std::function<void()>> g_after;  // after the instruction at pc

void on_boundary(CpuState* c) {
  mark_boundary(c);
  if (g_fake->insn_pcs.empty()) return;
  const uint16_t pc = g_fake->insn_pcs.back();
  g_trace.push_back({pc, c->flag_m, c->flag_x, c->a, c->x});
  auto it = g_after.find(pc);
  if (it != g_after.end()) it->second();
}

bool ran(uint16_t pc) {
  for (const Step& s : g_trace)
    if (s.pc == pc) return true;
  return false;
}
bool ran_between(uint16_t first, uint16_t last) {
  for (const Step& s : g_trace)
    if (s.pc >= first && s.pc <= last) return true;
  return false;
}
const Step* first_at(uint16_t pc) {
  for (const Step& s : g_trace)
    if (s.pc == pc) return &s;
  return nullptr;
}
uint16_t last_pc() { return g_fake->insn_pcs.empty() ? 0 : g_fake->insn_pcs.back(); }

std::array<uint16_t, 8> g_base;

// Flag bytes of record k that A40C packs into the word w (bit 4 only with
// bits 7 and 8 clear; bit 8 only for records 0 and 1).
void give_word(uint32_t k, uint16_t w) {
  const uint16_t r = g_base[k];
  g_ram[r + 0x10] = 0;
  g_ram[r + 0x21] = (uint8_t)((w & 0x0F) | ((w >> 5) & 7) << 4 | ((w >> 8) & 1) << 7);
  g_ram[r + 0x2E] = 0;
  g_ram[r + 0x2F] = (w & 0x10) ? 0x02 : 0x00;
}

// A fresh machine: the routine entered by a JSR from bank $02 with M = 1,
// X = 0, DB $7E and another D than its own; the record table as g_base says.
void enter(uint8_t acting) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = 0x7E;
  g_cpu.d = 0x1234;
  rh_unpack_p(&g_cpu, kM1X0);
  g_cpu.x = 0x4321;
  g_cpu.y = 0x5678;
  cpu_insn_callback = on_boundary;
  g_trace.clear();
  g_after.clear();
  for (uint32_t k = 0; k < 8; k++) g_base[k] = (uint16_t)(0x1000 + 0x80 * k);
  g_ram[0x048B] = acting;
  g_ram[0x04CF] = 0x77;
  g_ram[0x0439] = 0xEE;
  for (uint32_t at = 0x10D0; at <= 0x10D2; at++) g_ram[at] = 0xEE;
}
// Writes the table after the test has placed its records.
void install_table() {
  for (uint32_t k = 0; k < 0x80; k++) {
    set_ram_word(0x8F4A + 2 * k, g_base[k & 7]);
    rom_word(0x028F4A + 2 * k, g_base[k & 7]);
  }
}
int32_t run() {
  install_table();
  return call_jsr(bank_02_A28C_M1X0);
}
// One key of $00:DA65's table at DB:$0E9E.
void lookup_key(uint8_t key, uint8_t value) {
  g_ram[0x0E9E] = key;
  g_ram[0x0E9F] = value;
}
void draw(uint8_t v) { g_ram[0x4216] = v; }

void expect_routine_exit(uint16_t pc, uint8_t m = 1) {
  EXPECT_EQ(last_pc(), pc);
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.flag_m, m);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(tier_pc(), -1);
}

// ---------------------------------------------------------------- 25.101

TEST(Unit02_A000Battle, BitSevenOfTheMarkReturnsAfterThePreambleWritingOnlyThePushedPage) {
  enter(1);
  g_ram[0x0417] = 0x80;
  install_table();
  // The caller's return address in place and the two bytes below it marked,
  // so that the snapshot sees only what the routine writes.
  g_ram[0x01F0] = 0x80;
  g_ram[0x01EF] = 0x02;
  g_ram[0x01EE] = g_ram[0x01ED] = 0xAA;
  std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
  EXPECT_EQ(call_jsr(bank_02_A28C_M1X0), 0);
  expect_routine_exit(0xA29A);
  std::vector<uint32_t> changed;
  for (uint32_t i = 0; i < 0x20000; i++)
    if (g_ram[i] != before[i]) changed.push_back(i);
  EXPECT_EQ(changed, (std::vector<uint32_t>{0x01ED, 0x01EE}));
  EXPECT_EQ(ram_word(0x01ED), 0x0400);
}

TEST(Unit02_A000Battle, TheActingIndexChoosesThePathAndTheGateEndsPathB) {
  struct Case {
    uint8_t acting, draw;
    uint16_t exit;
    bool path_b, words_b;
  } cases[] = {
      {1, 0, 0xA2C5, false, false},  // path A, both words zero
      {0, 60, 0xA383, true, false},  {0, 50, 0xA383, true, false}, {2, 49, 0xA3A8, true, true},
      {0xFF, 0, 0xA3A8, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.acting) << " draw " << int(c.draw));
    enter(c.acting);
    for (uint32_t k = 0; k < 5; k++) give_word(k, 0);
    set_ram_word(0x04C8, 0x5555);
    g_ram[0x04D0] = 0x33;
    draw(c.draw);
    EXPECT_EQ(run(), 0);
    expect_routine_exit(c.exit);
    EXPECT_EQ(ran(0xA373), c.path_b);
    EXPECT_EQ(ran(0xA2A6), !c.path_b);
    EXPECT_EQ(ram_word(0x04C8), c.words_b ? 0 : 0x5555);
    EXPECT_EQ(g_ram[0x04D0], 0) << "no case ran";
    if (c.path_b) { EXPECT_EQ(g_ram[0x048B], c.acting); }
  }
}

// ---------------------------------------------------------------- 25.102

// Path A's choice of case and record: the handler, the widths at the jump,
// the record index at $04CE (and $04CF) and the outcome the handler stores.
// Record 1 holds $1098 = 5 and $10B8 = $50 (bit 4 for $A501, bit 6 for
// $A5AA) and $00:DA65 finds key $11 (for $A528).
TEST(Unit02_A000Battle, PathAPicksTheCaseAndTheRecordFromTheTwoWords) {
  struct Case {
    uint16_t w0, w1, w10a5;
    uint16_t jump, handler;
    uint8_t m_at_jump, ce, cf;
    uint16_t exit;
    uint8_t d0, d2, d1, p39;
  } cases[] = {
      {0x0100, 0x0000, 0, 0xA2DD, 0xA501, 0, 0, 0x77, 0xA527, 0x20, 0x17, 0, 0},
      {0x0100, 0x01EF, 0, 0xA2DD, 0xA501, 0, 0, 0x77, 0xA527, 0x20, 0x17, 0, 0},
      {0x0020, 0x0010, 0, 0xA2E5, 0xA528, 0, 0, 0x77, 0xA56B, 0x30, 0x11, 0, 0},
      {0x0000, 0x0020, 0, 0xA32B, 0xA528, 1, 1, 0x77, 0xA56B, 0x30, 0x11, 1, 1},
      {0x0010, 0x0010, 0x0032, 0xA315, 0xA5AA, 0, 0x80, 0x00, 0xA5FD, 0x20, 0x15, 0x80, 0x80},
      {0x0010, 0x0010, 0x0031, 0xA315, 0xA5AA, 1, 1, 0x77, 0xA5F5, 0x20, 0x15, 1, 0xEE},
      {0x0013, 0x0010, 0x0000, 0xA315, 0xA5AA, 0, 0, 0x77, 0xA5F5, 0x20, 0x15, 0, 0xEE},
      {0x0008, 0x0000, 0, 0xA32B, 0xA528, 0, 0, 0x77, 0xA56B, 0x30, 0x11, 0, 0},
      {0x0010, 0x0020, 0x0100, 0xA315, 0xA5AA, 1, 1, 0x77, 0xA5F5, 0x20, 0x15, 1, 0xEE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.w0 << " " << c.w1 << " " << c.w10a5);
    enter(1);
    give_word(0, c.w0);
    give_word(1, c.w1);
    set_ram_word(0x10A5, c.w10a5);
    g_ram[0x1098] = 5;
    g_ram[0x10B8] = 0x50;
    lookup_key(0x11, 0x01);
    EXPECT_EQ(run(), 0);
    expect_routine_exit(c.exit);
    EXPECT_EQ(ram_word(0x04C4), c.w0);
    EXPECT_EQ(ram_word(0x04C6), c.w1);
    const Step* j = first_at(c.jump);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->m, c.m_at_jump);
    EXPECT_EQ(j->x, 0);
    EXPECT_TRUE(ran(c.handler));
    EXPECT_EQ(g_ram[0x04CE], c.ce);
    EXPECT_EQ(g_ram[0x04CF], c.cf);
    EXPECT_EQ(g_ram[0x04D0], 0xFF);
    EXPECT_EQ(g_ram[0x048B], 1);
    EXPECT_EQ(g_ram[0x10D0], c.d0);
    EXPECT_EQ(g_ram[0x10D2], c.d2);
    EXPECT_EQ(g_ram[0x10D1], c.d1);
    EXPECT_EQ(g_ram[0x0439], c.p39);
  }
}

// The threshold step needs $04D0 = 1, which the routine never stores: it is
// written here right after the preamble cleared it. $102F can change between
// its two reads.
TEST(Unit02_A000Battle, TheThresholdStepComparesTheTableByteOfTheNibbleWithTheDraw) {
  struct Case {
    uint8_t b10a0;
    uint16_t table_at;
    uint8_t table, draw, b102f;
    bool flip;  // bit 1 of $102F set after its first read
    uint16_t exit;
    uint8_t d0, b1020;
  } cases[] = {
      {0x00, 0xA46A, 10, 10, 0x02, false, 0xA34A, 0xEE, 0x41},
      {0xF0, 0xA46A, 9, 200, 0x02, false, 0xA35C, 0x11, 0x71},
      {0xF3, 0xA36D, 5, 6, 0x02, false, 0xA35C, 0x11, 0x71},
      {0x01, 0xA36B, 0, 1, 0x00, false, 0xA364, 0xEE, 0x41},
      {0x08, 0xA372, 0x7F, 0x80, 0x00, true, 0xA36A, 0x01, 0x41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.b10a0) << " " << int(c.table) << " " << int(c.draw));
    enter(1);
    give_word(1, 0);
    g_ram[g_base[0] + 0x10] = 0xFF;  // record 0's word is 0 whatever $102F holds
    g_ram[0x102F] = c.b102f;
    g_ram[0x1020] = 0x41;
    g_ram[0x10A0] = c.b10a0;
    for (uint32_t at = 0xA36B; at <= 0xA46A; at++) g_ram[at] = 0xFE;
    g_ram[c.table_at] = c.table;
    draw(c.draw);
    g_after[0xA29B] = [] { g_ram[0x04D0] = 1; };
    if (c.flip) g_after[0xA34B] = [] { g_ram[0x102F] |= 0x02; };
    EXPECT_EQ(run(), 0);
    expect_routine_exit(c.exit);
    const Step* read = first_at(0xA342);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->xr, c.table_at - 0xA36B);
    EXPECT_EQ(g_ram[0x00A8], 0x65);
    EXPECT_EQ(g_ram[0x10D0], c.d0);
    EXPECT_EQ(g_ram[0x1020], c.b1020);
    EXPECT_EQ(g_ram[0x04D0], 1);
  }
}

// Path B: bits 5 and 6 of the OR of the three words, then bit 4, then bits
// 0-2; the acting index kept across the call.
TEST(Unit02_A000Battle, PathBPicksTheCaseFromTheOrOfTheThreeWords) {
  struct Case {
    uint16_t w2, w3, w4;
    uint8_t acting;
    bool largest;
    uint16_t handler, exit;
    uint8_t m_exit, ce;
  } cases[] = {
      // bit 4 wins over bit 0; $A5AA ends in the record choice for record 3.
      {0x0011, 0x0000, 0x0000, 3, false, 0xA5AA, 0xA500, 1, 0x66},
      // bits 3 and 7 only: no case.
      {0x0088, 0x0000, 0x0000, 3, false, 0, 0xA3DD, 0, 0x66},
      // bit 5: the largest word's index, then $A528 (rec+$5E = $4A ends it).
      {0x0001, 0x0020, 0x0041, 2, true, 0xA528, 0xA54F, 1, 4},
      {0x0002, 0x0000, 0x0001, 4, true, 0xA528, 0xA54F, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.w2 << " " << c.w3 << " " << c.w4);
    enter(c.acting);
    give_word(2, c.w2);
    give_word(3, c.w3);
    give_word(4, c.w4);
    g_ram[0x04CE] = 0x66;
    g_ram[g_base[c.acting] + 0x5F] = 0x49;
    g_ram[g_base[c.acting] + 0x5E] = 0x4A;
    draw(3);
    uint8_t at_head = 0;
    g_after[0xA398] = [&at_head] { at_head = g_ram[0x048B]; };
    EXPECT_EQ(run(), 0);
    expect_routine_exit(c.exit, c.m_exit);
    EXPECT_EQ(at_head, c.acting);
    EXPECT_EQ(g_ram[0x048B], c.acting);
    EXPECT_EQ(g_ram[0x04D0], 0xFF);
    EXPECT_EQ(ran_between(0xA3E4, 0xA40B), c.largest);
    if (c.handler) { EXPECT_TRUE(ran(c.handler)); }
    EXPECT_EQ(g_ram[0x04CE], c.ce);
  }
}

// Path B with an acting index below 2 masks the single entry [$04CE] as path
// A does and goes on in path A's loop.
TEST(Unit02_A000Battle, PathBWithActingIndexZeroGoesOnInPathAsLoop) {
  enter(0);
  give_word(2, 0x0010);
  g_ram[0x04CE] = 1;  // left from an earlier call: the bit-4 case keeps it
  set_ram_word(0x04C6, 0x0030);
  draw(0);
  int masked = -1;
  g_after[0xA631] = [&masked] {
    if (masked < 0) masked = g_ram[0x04C6];
  };
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ran(0xA633));
  EXPECT_TRUE(ran(0xA2B4));
  EXPECT_EQ(masked, 0x20) << "bit 4 of entry [$04CE] cleared";
  EXPECT_EQ(g_ram[0x04C8], 0x10) << "the three-entry update did not run";
  EXPECT_EQ(g_cpu.d, 0x0400);
}

// ---------------------------------------------------------------- 25.105

TEST(Unit02_A000Battle, TheRecordChoiceTakesTheSmallestWordAmongRecordsTwoToFour) {
  struct Rec {
    bool out;  // bit 7 of rec+$21
    uint16_t w14;
  };
  struct Case {
    Rec r2, r3, r4;
    bool random;  // bit 3 of the acting record (2)
    uint8_t chosen;
    uint16_t a0, a2;
  } cases[] = {
      {{false, 300}, {false, 100}, {false, 100}, false, 3, 3, 100},
      {{true, 1}, {true, 2}, {false, 900}, false, 4, 4, 900},
      {{true, 1}, {false, 7}, {false, 9}, false, 3, 3, 7},
      {{false, 0x8000}, {false, 0x7FFF}, {false, 0x8000}, false, 3, 3, 0x7FFF},
      {{false, 300}, {false, 200}, {false, 100}, true, 3, 4, 100},  // the draw (3)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r2.w14 << " " << c.r3.w14 << " " << c.r4.w14 << " " << c.random);
    enter(2);
    const Rec recs[3] = {c.r2, c.r3, c.r4};
    for (uint32_t k = 2; k <= 4; k++) {
      const Rec& r = recs[k - 2];
      // bit 4 in a record taking part (the case $A5AA), bit 7 in the others
      give_word(k, r.out ? 0x0100 : 0x0010);
      if (k == 2 && c.random) g_ram[g_base[2] + 0x21] |= 0x08;
      set_ram_word(g_base[k] + 0x14, r.w14);
    }
    g_ram[g_base[2] + 0x5F] = 0x49;
    draw(3);
    EXPECT_EQ(run(), 0);
    expect_routine_exit(0xA500);
    EXPECT_TRUE(ran(0xA5CC));
    EXPECT_EQ(g_ram[g_base[2] + 0x50], 0x10);
    EXPECT_EQ(g_ram[g_base[2] + 0x52], 0x49);
    EXPECT_EQ(g_ram[g_base[2] + 0x51], c.chosen);
    EXPECT_EQ(ram_word(0x04A0), c.a0);
    EXPECT_EQ(ram_word(0x04A2), c.a2);
    EXPECT_EQ(ram_word(0x048D), 5);
    EXPECT_EQ(g_cpu.a, (g_base[2] & 0xFF00) | c.chosen) << "B: the acting record's page";
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_ram[0x00A8], c.random ? 5 : 0x65);
  }
}

// ---------------------------------------------------------------- 25.106

TEST(Unit02_A000Battle, TheCaseOfBitEightClearsItUnlessTheConditionHolds) {
  struct Case {
    uint8_t b10b8, b1098;
    bool outcome;
  } cases[] = {{0x10, 1, true}, {0x10, 0, false}, {0xEF, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.b10b8) << " " << int(c.b1098));
    enter(1);
    give_word(0, 0x0100);
    g_ram[0x10B8] = c.b10b8;
    g_ram[0x1098] = c.b1098;
    EXPECT_EQ(run(), 0);
    expect_routine_exit(c.outcome ? 0xA527 : 0xA2C5);
    EXPECT_EQ(g_ram[0x04C5], c.outcome ? 1 : 0);
    EXPECT_EQ(g_ram[0x10D0], c.outcome ? 0x20 : 0xEE);
  }
}

// $00:DA65's answer counts by its zero test (an increment and a decrement).
TEST(Unit02_A000Battle, TheLookupAnswerFFCountsAsNonZero) {
  for (uint8_t value : {0xFF, 0x01, 0x00}) {
    SCOPED_TRACE(int(value));
    enter(1);
    give_word(1, 0x0020);
    lookup_key(0x11, value);
    EXPECT_EQ(run(), 0);
    // A zero answer falls to the record read (rec+$38 bit 5 clear) and the
    // update keeps only bit 4, which ends the words.
    expect_routine_exit(value ? 0xA56B : 0xA2C5);
    EXPECT_EQ(g_ram[0x10D0], value ? 0x30 : 0xEE);
    EXPECT_EQ(g_ram[0x04C6], value ? 0x20 : 0x00);
  }
}

// The record index $80 (both words with bit 4 and $10A5 >= 50).
TEST(Unit02_A000Battle, RecordIndexEightyMasksWordZeroAndStoresOneOrEighty) {
  struct Case {
    uint8_t b38, key;
    uint16_t exit;
    uint8_t d1, p39;
  } cases[] = {
      {0x00, 0x00, 0xA2C5, 0xEE, 0xEE},  // single-entry updates, X = 0 first
      {0x00, 0x10, 0xA61F, 0x01, 0x01},
      {0x40, 0x00, 0xA5FD, 0x80, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.b38) << " " << int(c.key));
    enter(1);
    give_word(0, 0x0010);
    give_word(1, 0x0010);
    set_ram_word(0x10A5, 50);
    g_ram[0x10B8] = c.b38;
    g_ram[0x1098] = 5;
    lookup_key(c.key, 0x07);
    std::vector<uint16_t> xs;
    g_after[0xA62F] = [&xs] { xs.push_back(g_cpu.x); };
    EXPECT_EQ(run(), 0);
    expect_routine_exit(c.exit);
    EXPECT_EQ(g_ram[0x10D1], c.d1);
    EXPECT_EQ(g_ram[0x0439], c.p39);
    if (c.exit == 0xA2C5) {
      EXPECT_EQ(xs, (std::vector<uint16_t>{0, 2}));
      EXPECT_EQ(ram_word(0x04C4), 0);
      EXPECT_EQ(ram_word(0x04C6), 0);
    }
  }
}

// The three-entry update masks each byte by the running value; the words are
// set right before it, as only another writer could make them.
TEST(Unit02_A000Battle, TheThreeEntryUpdateMasksByTheRunningValue) {
  struct Case {
    uint16_t w2;  // the word that picks the case
    uint16_t before;
    uint8_t in[3], out[3];
  } cases[] = {
      {0x0010, 0xA636, {0x02, 0x13, 0xFF}, {0x02, 0x02, 0x02}},  // mask $EF
      {0x0001, 0xA5A7, {0x10, 0x00, 0x10}, {0x10, 0x00, 0x00}},  // mask $10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before);
    enter(2);
    give_word(2, c.w2);
    draw(0);
    bool once = false;
    g_after[c.before] = [&c, &once] {
      if (once) return;
      once = true;
      for (int i = 0; i < 3; i++) g_ram[0x04C8 + 2 * i] = c.in[i];
    };
    std::array<uint8_t, 3> seen{};
    bool seen_once = false;
    g_after[0xA642] = [&seen, &seen_once] {
      if (seen_once) return;
      seen_once = true;
      for (int i = 0; i < 3; i++) seen[i] = g_ram[0x04C8 + 2 * i];
    };
    EXPECT_EQ(run(), 0);
    expect_routine_exit(0xA3A8);
    EXPECT_EQ(seen, (std::array<uint8_t, 3>{c.out[0], c.out[1], c.out[2]}));
    // The jump back goes to path B's loop head.
    for (size_t i = 0; i + 1 < g_trace.size(); i++)
      if (g_trace[i].pc == 0xA644) { EXPECT_EQ(g_trace[i + 1].pc, 0xA39A); }
  }
}

// ---------------------------------------------------------------- guards

TEST(Unit02_A000Battle, TheEntryStackGuardHandsTheRoutineOver) {
  expect_entry_hand_overs(bank_02_A28C_M1X0, 0xA28C, [] {
    g_cpu.pb = 0x02;
    g_cpu.db = 0x7E;
    rh_unpack_p(&g_cpu, kM1X0);
    g_ram[0x0417] = 0x80;
  });
  // S = $6005 at the entry: the push runs, the pull hands over.
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = 0x7E;
  rh_unpack_p(&g_cpu, kM1X0);
  call_jsr(bank_02_A28C_M1X0, 0x6007);
  EXPECT_EQ(tier_pc(), 0xA28F);
}

// A record whose bytes run into the I/O window hands over at the read.
TEST(Unit02_A000Battle, ARecordReadAcrossTheWindowHandsOver) {
  struct Case {
    uint8_t acting;
    uint16_t base;
    uint16_t w;  // the acting record's word (path A: record 1)
    long tier;
  } cases[] = {
      {2, 0x1FA1, 0x0001, -1},      {2, 0x1FA2, 0x0001, 0xA536},  // rec+$5E
      {2, 0x1FA0, 0x0010, -1},      {2, 0x1FA1, 0x0010, 0xA5B8},  // rec+$5F
      {1, 0x1FC7, 0x0020, -1},      {1, 0x1FC8, 0x0020, 0xA573},  // rec+$38
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.base);
    enter(c.acting);
    g_base[c.acting] = c.base;
    give_word(c.acting, c.w);
    draw(0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(tier_pc(), c.tier);
    if (c.tier < 0) { EXPECT_EQ(g_cpu.d, 0x0400); }
  }
}

}  // namespace
