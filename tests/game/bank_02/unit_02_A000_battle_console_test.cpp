// The main battle routine $02:A28C on the console core, entered from a JSR
// caller in bank $02: values asserted on the machine a run leaves, and its
// native runs compared with interpreted ones at every boundary, with DB $02
// (the random byte through the hardware divider, which the interpreter
// reaches) and DB $7E, on both paths, through the three case handlers and the
// record choice, in a case that repeats without end, and on both sides of the
// stack guard and of the window for the acting record's bytes. The records sit
// at $1000 + $80 k as in the game; the random state is the save-RAM word
// $70:1FFE.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint32_t kEntry = 0x02A28C;
constexpr long kDivider = 0x0097A5;  // where $00:9783 meets the divider

uint16_t base_of(uint32_t k) { return (uint16_t)(0x1000 + 0x80 * (k & 7)); }

struct World {
  uint8_t acting = 1;
  uint16_t w[5] = {};       // packed words the records give
  uint16_t w14[5] = {};     // rec+$14
  uint8_t out = 0;          // records (bit k) with bit 7 of rec+$21 set
  uint16_t moved_base = 0;  // a base for the acting record other than its own
  uint8_t b1098 = 0, b10b8 = 0, b5e = 0, b5f = 0, bit3 = 0;
  uint16_t w10a5 = 0;
  uint8_t key = 0, value = 0;  // one key of $00:DA65's table
  uint16_t state = 0x1234;     // the random state
};

uint16_t base_in(const World& w, uint32_t k) {
  return (k == w.acting && w.moved_base) ? w.moved_base : base_of(k);
}

void lay_out(const World& w) {
  for (uint32_t k = 0; k < 0x80; k++) {
    const uint16_t b = base_in(w, k & 7);
    set_rom(0x028F4A + 2 * k, {(uint8_t)b, (uint8_t)(b >> 8)});
    set_word(0x8F4A + 2 * k, b);
  }
  for (uint32_t k = 0; k < 5; k++) {
    const uint16_t r = base_in(w, k);
    const uint16_t v = w.w[k];
    g_ram[r + 0x21] = (uint8_t)((v & 0x0F) | ((v >> 5) & 7) << 4 | ((v >> 8) & 1) << 7);
    if (w.out >> k & 1) g_ram[r + 0x21] |= 0x80;
    g_ram[r + 0x2F] = (v & 0x10) ? 0x02 : 0x00;
    set_word(r + 0x14, w.w14[k]);
  }
  const uint16_t a = base_in(w, w.acting);
  g_ram[a + 0x21] |= w.bit3;
  g_ram[a + 0x5E] = w.b5e;
  g_ram[a + 0x5F] = w.b5f;
  g_ram[0x048B] = w.acting;
  g_ram[0x1098] = w.b1098;
  g_ram[0x10B8] = w.b10b8;
  set_word(0x10A5, w.w10a5);
  g_ram[0x0E9E] = w.key;
  g_ram[0x0E9F] = w.value;
  g_ram[0x04CE] = 0x66;
  g_ram[0x04CF] = 0x77;
  g_sram[0x1FFE] = (uint8_t)w.state;
  g_sram[0x1FFF] = (uint8_t)(w.state >> 8);
  set_regs(0x9A00, 0x4321, 0x5678);
}

// The draw of $00:9783 below `bound` from state s ($0E96 holds 0): the state
// times 5 plus $3711 with the carries of the steps, its high byte modulo the
// bound.
uint8_t draw_of(uint16_t s, uint8_t bound) {
  uint32_t a = (uint32_t)s << 1 & 0xFFFF;
  uint32_t c = (uint32_t)(a >> 15) & 1;  // the second shift's carry
  a = a << 1 & 0xFFFF;
  a = a + s + c;
  c = a >> 16;
  a = (a & 0xFFFF) + 0x3711 + c;
  c = a >> 16;
  a = (a & 0xFFFF) + c;
  return (uint8_t)(((a >> 8) & 0xFF) % bound);
}
uint16_t state_for(const std::function<bool(uint8_t)>& want) {
  for (uint32_t s = 0; s < 0x10000; s++)
    if (want(draw_of((uint16_t)s, 101))) return (uint16_t)s;
  ADD_FAILURE() << "no state";
  return 0;
}

Scenario battle(const std::string& name, uint8_t db, const World& w, long tier) {
  Scenario k = jsr_scenario(name, kEntry, kM1X0, db, [w] { lay_out(w); }, 0x1234);
  k.sram = Sram::LoRom;
  k.tier = tier;
  return k;
}

// ---------------------------------------------------------------- values

TEST(Unit02_A000BattleConsole, ThePathBGateUsesTheStepOfTheSavedState) {
  for (uint8_t want : {49, 50}) {
    World w;
    w.acting = 0;
    w.state = state_for([want](uint8_t d) { return d == want; });
    Scenario k = battle("gate " + hex(want), 0x02, w, kDivider);
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x00A9], want);
    EXPECT_EQ(g_ram[0x04D0], 0);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    // The words are built only past the gate.
    EXPECT_EQ(g_ram[0x048C], want < 50 ? 4 : 0);
  }
}

TEST(Unit02_A000BattleConsole, ACaseEndsWithItsOutcomeUnderBothDataBanks) {
  for (uint8_t db : {0x02, 0x7E}) {
    World w;
    w.w[0] = 0x0010;
    w.w[1] = 0x0010;
    w.w10a5 = 50;
    w.b1098 = 5;
    w.b10b8 = 0x40;
    Scenario k = battle("outcome", db, w, -1);
    for (int owner = 0; owner < 2; owner++) {
      if (owner)
        run_native(GAME_LISTING_IMAGE, k);
      else
        run_called(GAME_LISTING_IMAGE, k);
      EXPECT_EQ(g_ram[0x04CE], 0x80);
      EXPECT_EQ(g_ram[0x04CF], 0);
      EXPECT_EQ(g_ram[0x10D0], 0x20);
      EXPECT_EQ(g_ram[0x10D1], 0x80);
      EXPECT_EQ(g_ram[0x10D2], 0x15);
      EXPECT_EQ(g_ram[0x0439], 0x80);
      EXPECT_EQ(g_cpu.d, 0x0400);
      EXPECT_EQ(g_cpu.flag_m, 1);
    }
  }
}

TEST(Unit02_A000BattleConsole, TheRecordChoiceStoresTheIndexOfTheSmallestWord) {
  World w;
  w.acting = 2;
  w.w[2] = w.w[3] = w.w[4] = 0x0010;
  w.w14[2] = 300;
  w.w14[3] = 100;
  w.w14[4] = 100;
  w.b5f = 0x49;
  w.state = state_for([](uint8_t d) { return d < 50; });
  Scenario k = battle("choice", 0x02, w, kDivider);
  run_called(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[base_of(2) + 0x51], 3);
  EXPECT_EQ(g_ram[base_of(2) + 0x50], 0x10);
  EXPECT_EQ(g_ram[base_of(2) + 0x52], 0x49);
  EXPECT_EQ(word(0x04A0), 3);
  EXPECT_EQ(word(0x04A2), 100);
  EXPECT_EQ(word(0x048D), 5);
  EXPECT_EQ(g_cpu.a & 0xFF, 3);
  EXPECT_EQ(g_cpu.d, 0x0400);
}

// ---------------------------------------------------------------- differential

// Path A's cases and handlers, path B's cases, the record choice and the
// three-entry updates.
std::vector<World> worlds() {
  std::vector<World> t;
  auto add = [&t](const std::function<void(World&)>& f) {
    World w;
    f(w);
    t.push_back(w);
  };
  struct A {
    uint16_t w0, w1, w10a5;
    uint8_t b38, key, value;
  } path_a[] = {
      {0x0100, 0x0000, 0, 0x10, 0, 0},     {0x0100, 0x00EF, 0, 0x00, 0, 0},  {0x0020, 0x0010, 0, 0, 0x11, 1},
      {0x0000, 0x0020, 0, 0, 0x11, 0xFF},  {0x0000, 0x0020, 0, 0x20, 0, 0},  {0x0010, 0x0010, 0x32, 0x40, 0, 0},
      {0x0010, 0x0010, 0x31, 0x40, 0, 0},  {0x0013, 0x0010, 0, 0, 0x10, 3},  {0x0008, 0x0000, 0, 0, 0, 0},
      {0x0010, 0x0010, 0x32, 0x00, 0x10, 3}, {0x00E7, 0x0007, 0, 0, 0, 0},   {0x0000, 0x0000, 0, 0, 0, 0},
  };
  for (const A& c : path_a)
    add([&c](World& w) {
      w.w[0] = c.w0;
      w.w[1] = c.w1;
      w.w10a5 = c.w10a5;
      w.b10b8 = c.b38;
      w.b1098 = 5;
      w.key = c.key;
      w.value = c.value;
    });
  const uint16_t through_gate = state_for([](uint8_t d) { return d < 50; });
  struct B {
    uint8_t acting;
    uint16_t w2, w3, w4;
    uint8_t b5e, b5f;
  } path_b[] = {
      {3, 0x0011, 0, 0, 0, 0x49}, {3, 0x0088, 0, 0, 0, 0},    {2, 0x0001, 0x0020, 0x0041, 0x4A, 0},
      {4, 0x0002, 0, 0x0001, 0, 0}, {2, 0x0010, 0, 0, 0, 0},   {2, 0x0001, 0, 0, 0, 0},
      {0, 0x0010, 0, 0, 0, 0},      {2, 0x00E7, 0x0010, 0x0005, 0, 0},
  };
  for (const B& c : path_b)
    add([&c, through_gate](World& w) {
      w.acting = c.acting;
      w.w[2] = c.w2;
      w.w[3] = c.w3;
      w.w[4] = c.w4;
      w.b5e = c.b5e;
      w.b5f = c.b5f;
      w.state = through_gate;
    });
  struct C {
    uint8_t out, bit3;
    uint16_t w14[3];
  } choices[] = {
      {0x00, 0, {300, 100, 100}}, {0x0C, 0, {1, 2, 900}},          {0x04, 0, {1, 7, 9}},
      {0x00, 0, {0x8000, 0x7FFF, 0x8000}}, {0x00, 0x08, {300, 200, 100}},
  };
  for (const C& c : choices)
    add([&c, through_gate](World& w) {
      w.acting = 2;
      for (uint32_t k = 2; k <= 4; k++) {
        w.w[k] = (c.out >> k & 1) ? 0 : 0x0010;
        w.w14[k] = c.w14[k - 2];
      }
      w.out = c.out;
      w.bit3 = c.bit3;
      w.b5f = 0x49;
      w.state = through_gate;
    });
  return t;
}

std::string name_of(const World& w) {
  std::string n = "i" + hex(w.acting);
  for (uint16_t v : w.w) n += " " + hex(v);
  return n + " o" + hex(w.out) + " k" + hex(w.key) + " b" + hex(w.b10b8) + " s" + hex(w.state);
}

// One part of the worlds of a path with one DB (the runs cut at every
// boundary are many, so each path's worlds are spread over a few tests).
struct Part {
  uint8_t db;
  bool path_b;
  int part;
};
constexpr int kParts = 4;

class Unit02_A000BattleFlows : public ::testing::TestWithParam<Part> {};

TEST_P(Unit02_A000BattleFlows, AgreeAtEveryBoundary) {
  const Part p = GetParam();
  std::vector<Scenario> t;
  int i = 0;
  for (const World& w : worlds()) {
    if ((w.acting != 1) != p.path_b) continue;
    if (i++ % kParts != p.part) continue;
    t.push_back(battle(name_of(w), p.db, w, p.db == 0x02 && p.path_b ? kDivider : -1));
  }
  check_all(GAME_LISTING_IMAGE, t, 100);
}

std::vector<Part> all_parts() {
  std::vector<Part> out;
  for (uint8_t db : {0x02, 0x7E})
    for (bool path_b : {false, true})
      for (int part = 0; part < kParts; part++) out.push_back({db, path_b, part});
  return out;
}
INSTANTIATE_TEST_SUITE_P(PathsAndDataBanks, Unit02_A000BattleFlows, ::testing::ValuesIn(all_parts()),
                         [](const ::testing::TestParamInfo<Part>& i) {
                           return std::string(i.param.path_b ? "PathB" : "PathA") + "Db" + hex(i.param.db) + "Part" +
                                  std::to_string(i.param.part);
                         });

// w0 = $0010, w1 = $0020: record 1's case $A5AA clears bit 4 of w1, which it
// lacks, so the loop never ends; the run is cut inside it and resumed in the
// interpreter.
TEST(Unit02_A000BattleConsole, ACaseThatRepeatsWithoutEndAgreesWhenCutInsideTheLoop) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x02, 0x7E}) {
    World w;
    w.w[0] = 0x0010;
    w.w[1] = 0x0020;
    Scenario k = battle("repeat", db, w, -2);
    k.end_after = 60000;
    k.direct = false;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 300);
}

// The entry S on both sides of $1FFB, and the acting record's bytes $5E, $5F
// (off path A) and $38 (path A) at $1FFF and at $2000.
std::vector<Scenario> guards() {
  std::vector<Scenario> t;
  for (uint16_t s : {0x1FFC, 0x1FFD}) {
    World w;
    w.w[1] = 0x0020;
    w.key = 0x11;
    w.value = 1;
    Scenario k = battle("s " + hex(s), 0x7E, w, s == 0x1FFD ? (long)kEntry : -1);
    k.s = s;
    t.push_back(k);
  }
  struct R {
    uint8_t acting;
    uint16_t base, word;
    long tier;
  } recs[] = {
      {2, 0x1FA1, 0x0001, -1}, {2, 0x1FA2, 0x0001, 0x02A536},  // rec+$5E
      {2, 0x1FA0, 0x0010, -1}, {2, 0x1FA1, 0x0010, 0x02A5B8},  // rec+$5F
      {1, 0x1FC7, 0x0020, -1}, {1, 0x1FC8, 0x0020, 0x02A573},  // rec+$38
  };
  for (const R& r : recs) {
    World w;
    w.acting = r.acting;
    w.moved_base = r.base;
    w.w[r.acting] = r.word;
    t.push_back(battle("record " + hex(r.base) + " " + hex(r.word), 0x7E, w, r.tier));
  }
  return t;
}

class Unit02_A000BattleGuards : public ::testing::TestWithParam<int> {};

TEST_P(Unit02_A000BattleGuards, AgreeOnBothSidesOfTheWindow) {
  std::vector<Scenario> t;
  int i = 0;
  for (const Scenario& k : guards())
    if (i++ % 3 == GetParam()) t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, 20);
}
INSTANTIATE_TEST_SUITE_P(Parts, Unit02_A000BattleGuards, ::testing::Values(0, 1, 2));

}  // namespace
