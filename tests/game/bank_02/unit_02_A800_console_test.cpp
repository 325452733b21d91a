// The routines of $02:A800-$AFFF on the console core, entered from a JSR
// caller in bank $02 ($A910, which takes D and X from the stack above its
// return address, from a caller that pushed them and goes on into it): a
// few values asserted on the machine a run leaves, and the
// functions' native runs compared with interpreted ones at every boundary (the
// choice body's retry loops included), with DB $02
// (the divider and multiplier reached by the interpreter) and DB $7E, and
// with the guards on both sides: the entry S, the record word at the bank's
// end, the table word at the I/O window and the direct page at $1FFF/$2000.
// The records sit at $1000 + $80 k; the acting record (index 2) is $1100.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint8_t kM0X0 = 0x00;
constexpr uint16_t kR = 0x1100;

struct World {
  uint16_t base2 = kR;  // the acting record's base
  uint8_t w[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
  uint8_t c[8] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37};
  uint8_t b411 = 0, b4b5 = 1, b4e0 = 2, b417 = 0, b43b = 0, r50 = 0x10, r21 = 0;
  uint16_t w1114 = 0, r14 = 0, table[3] = {0, 0, 0};
  uint8_t c1161 = 0, r61 = 0;
  uint8_t draw = 0;  // what DB $7E reads as the divider's remainder
  uint16_t state = 0x2345;
};

void lay_out(const World& w) {
  for (uint32_t k = 0; k < 0x80; k++) {
    const uint16_t b = (k & 7) == 2 ? w.base2 : (uint16_t)(0x1000 + 0x80 * (k & 7));
    set_rom(0x028F4A + 2 * k, {(uint8_t)b, (uint8_t)(b >> 8)});
    set_word(0x8F4A + 2 * k, b);
  }
  g_ram[0x048B] = 2;
  for (int i = 0; i < 8; i++) {
    g_ram[(uint16_t)(w.base2 + 0x44 + i)] = w.w[i];
    g_ram[(uint16_t)(w.base2 + 0x58 + i)] = w.c[i];
  }
  g_ram[(uint16_t)(w.base2 + 0x50)] = w.r50;
  g_ram[(uint16_t)(w.base2 + 0x52)] = 0x09;
  g_ram[(uint16_t)(w.base2 + 0x21)] = w.r21;
  g_ram[(uint16_t)(w.base2 + 0x31)] = 0x3C;
  g_ram[(uint16_t)(w.base2 + 0x61)] = w.r61;
  set_word((uint16_t)(w.base2 + 0x14), w.r14);
  g_ram[0x0411] = w.b411;
  g_ram[0x04B5] = w.b4b5;
  g_ram[0x04E0] = w.b4e0;
  g_ram[0x0417] = w.b417;
  g_ram[0x043B] = w.b43b;
  set_word(0x1114, w.w1114);
  g_ram[0x1161] = w.c1161;
  for (int i = 0; i < 3; i++) set_word(0x0300 + 2 * i, w.table[i]);
  // What DB $7E reads for the bank-$02 data and the divider.
  set_word(0xD07F, 0x0100);
  g_ram[0xD083] = 0x20;
  for (int i = 0; i < 3; i++) set_word(0xD098 + 2 * i, (uint16_t)(0x10 * (i + 1)));
  g_ram[0x4216] = w.draw;
  g_sram[0x1FFE] = (uint8_t)w.state;
  g_sram[0x1FFF] = (uint8_t)(w.state >> 8);
  set_regs(0x7F33, 0x4321, 0x0300);
}

Scenario one(const std::string& name, uint32_t entry, uint8_t db, const World& w, long tier = -2, uint8_t p = kM1X0) {
  Scenario k = jsr_scenario(name, entry, p, db, [w] { lay_out(w); }, 0x0400);
  k.sram = Sram::LoRom;
  k.tier = tier;
  return k;
}

// ---------------------------------------------------------------- values

TEST(Unit02_A800Console, TheWeightedPickRecordsItsSlotWithTheRealDraw) {
  World w;
  w.w[0] = 0;
  w.w[1] = 40;
  w.w[2] = 0xFF;
  w.c[2] = 0x42;
  Scenario k = one("weighted", 0x02AB35, 0x7E, w);
  run_called(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x043A], 0x42);
  EXPECT_EQ(g_ram[kR + 0x52], 0x42);
  EXPECT_EQ(g_ram[0x0438], 0x10);
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit02_A800Console, TheFixedChoiceOfAAAAUsesTheImagesBoundAndChance) {
  World w;
  w.w1114 = 0x00FF;  // below the bound $0100 of the image
  w.state = 0;
  // A state whose draw below 101 is under the chance byte $20.
  for (uint32_t s = 0; s < 0x10000; s++) {
    uint32_t a = (uint32_t)s << 1 & 0xFFFF;
    uint32_t c = a >> 15 & 1;
    a = (a << 1 & 0xFFFF) + s + c;
    c = a >> 16;
    a = (a & 0xFFFF) + 0x3711 + c;
    c = a >> 16;
    a = (a & 0xFFFF) + c;
    if (((a >> 8) & 0xFF) % 101 < 0x20) {
      w.state = (uint16_t)s;
      break;
    }
  }
  Scenario k = one("fixed", 0x02AAAA, 0x02, w);
  run_called(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x1150], 0x10);
  EXPECT_EQ(g_ram[0x1151], 0x80);
  EXPECT_EQ(g_ram[0x1152], 0x8A);
  EXPECT_EQ(g_cpu.x, 0x00FF);
}

// ---------------------------------------------------------------- differential

std::vector<Scenario> body_entries(uint8_t db) {
  std::vector<Scenario> t;
  std::vector<std::pair<std::string, World>> worlds;
  {
    World w;  // weighted: slot 0 always qualifies on a first pass
    w.w[2] = 30;
    w.w[1] = 40;
    w.w[7] = 10;
    w.c[7] = 0xFF;
    w.draw = 50;
    worlds.push_back({"weighted", w});
  }
  {
    World w;  // priority: slot 6
    w.b4b5 = 0;
    w.w[3] = 0x81;
    w.w[6] = 0x85;
    w.b4e0 = 1;
    worlds.push_back({"priority", w});
  }
  {
    World w;  // no priority slot: the weighted pick after the walk
    w.b4b5 = 0;
    w.w[0] = 0x7F;
    w.b4e0 = 0;
    worlds.push_back({"walk", w});
  }
  {
    World w;  // uniform, one empty slot drawn again under DB $02
    w.b411 = 0x08;
    w.c[3] = 0xFF;
    w.draw = 4;
    worlds.push_back({"uniform", w});
  }
  for (const auto& [name, w] : worlds)
    for (uint32_t e : {0x02AB35u, 0x02ACB7u, 0x02AA95u, 0x02AAAAu}) {
      World v = w;
      if (e == 0x02AA95) v.b417 = 0x03;
      if (e == 0x02AAAA) v.w1114 = 0x0200;  // at or above the bound: the body
      t.push_back(one(name + " " + hex(e), e, db, v));
    }
  // $AB35 with other widths on arrival.
  World w;
  t.push_back(one("AB35 m0", 0x02AB35, db, w, -2, kM0X0));
  t.push_back(one("ACB7 x1", 0x02ACB7, db, w, -2, 0x30));
  return t;
}

std::vector<Scenario> tests_and_thresholds(uint8_t db) {
  std::vector<Scenario> t;
  struct Word {
    uint32_t e;
    uint16_t r14, w;
    int k;
  } words[] = {{0x02AAF7, 0x0200, 0x0200, 0}, {0x02AAF7, 0x01FF, 0x0200, 0}, {0x02AB28, 0x0000, 0x0000, 2},
               {0x02AB28, 0x0010, 0x0011, 2}, {0x02AB04, 0x0010, 0x0020, 1}, {0x02AB04, 0x0020, 0x0020, 1}};
  for (const Word& c : words) {
    World w;
    w.r14 = c.r14;
    w.table[c.k] = c.w;
    w.r61 = 0xFF;
    t.push_back(one(hex(c.e) + " " + hex(c.r14) + " " + hex(c.w), c.e, db, w));
  }
  struct Threshold {
    uint32_t e;
    uint16_t v;
  } thresholds[] = {{0x02AC71, 0x0010}, {0x02AC71, 0x000F}, {0x02AC8B, 0x0020}, {0x02AC8B, 0x001F},
                    {0x02ACA1, 0x0030}, {0x02ACA1, 0x002F}};
  for (const Threshold& c : thresholds) {
    World w;
    w.w1114 = c.v;
    w.c1161 = 0xFF;
    t.push_back(one(hex(c.e) + " " + hex(c.v), c.e, db, w));
  }
  return t;
}

std::vector<Scenario> small_routines(uint8_t db) {
  std::vector<Scenario> t;
  for (uint8_t b : {0x4B, 0x4C, 0x4D, 0x4E})
    for (uint8_t r61 : {0x00, 0x81})
      for (uint32_t e : {0x02AAD6u, 0x02AB5Cu}) {
        World w;
        w.b43b = b;
        w.r61 = r61;
        t.push_back(one(hex(e) + " " + hex(b) + " " + hex(r61), e, db, w));
      }
  for (uint8_t c : {0x03, 0x80}) {
    World w;
    w.c1161 = c;
    t.push_back(one("AC66 " + hex(c), 0x02AC66, db, w));
  }
  World w;
  w.r14 = 0x8001;
  w.r61 = 0xFF;
  t.push_back(one("AB44", 0x02AB44, db, w, -1));
  t.push_back(one("AB4E", 0x02AB4E, db, w, -1, kM0X0));
  for (uint8_t r50 : {0x10, 0x40})
    for (uint8_t e0 : {0x00, 0x01, 0x02, 0x03})
      for (uint8_t r21 : {0x00, 0x08}) {
        World v;
        v.r50 = r50;
        v.b4e0 = e0;
        v.r21 = r21;
        v.draw = 1;
        t.push_back(one("A950 " + hex(r50) + " " + hex(e0) + " " + hex(r21), 0x02A950, db, v));
      }
  return t;
}

std::vector<Scenario> guards() {
  std::vector<Scenario> t;
  for (uint32_t e : {0x02AB35u, 0x02AAF7u, 0x02AC71u, 0x02AAD6u, 0x02A950u, 0x02AB44u})
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      World w;
      Scenario k = one(hex(e) + " s " + hex(s), e, 0x7E, w, s == 0x1FFD ? (long)e : -2);
      k.s = s;
      t.push_back(k);
    }
  // The record word R+$14 at the bank's end.
  for (uint16_t base : {0xFFEA, 0xFFEB}) {
    World w;
    w.base2 = base;
    t.push_back(one("AB44 r " + hex(base), 0x02AB44, 0x7E, w, base == 0xFFEB ? 0x02AB4A : -1));
  }
  // The table word at $1FFE/$1FFF with DB $02: its second byte in the window.
  for (uint16_t y : {0x1FFE, 0x1FFF}) {
    World w;
    Scenario k = one("AAF7 y " + hex(y), 0x02AAF7, 0x02, w, y == 0x1FFF ? 0x02AAFA : -2);
    k.setup = [w, y] {
      lay_out(w);
      set_regs(0, 0, y);
    };
    t.push_back(k);
  }
  // DP+$3B at $1FFF and at $2000.
  for (uint16_t d : {0x1FC4, 0x1FC5}) {
    World w;
    Scenario k = one("AAD6 d " + hex(d), 0x02AAD6, 0x7E, w, d == 0x1FC5 ? 0x02AAD9 : -2);
    k.d = d;
    t.push_back(k);
  }
  return t;
}

// $A910 takes D and X from above its return address: its caller pushed X
// and D (PHX, PHD at M1X0) and goes on into it. The pulled X's bit 10
// chooses between the plain return and the choice routine; A and the byte
// at [$5A:222B] decide whether X is looked at; the store goes through the
// pointer at D + 0 plus Y.
std::vector<Scenario> stacked_entry() {
  std::vector<Scenario> t;
  struct Case {
    uint16_t a, x, y;
    uint8_t db;
  } cases[] = {{0x7F33, 0x4321, 0x0300, 0x7E}, {0x7F33, 0x4721, 0x0300, 0x7E}, {0x0000, 0x0000, 0x0010, 0x02},
               {0x7F00, 0x0400, 0x0004, 0x02}, {0x7F01, 0xFBFF, 0x0000, 0x7E}};
  for (const Case& c : cases) {
    World w;
    Scenario k = one("A910 a " + hex(c.a) + " x " + hex(c.x), 0x02A910, c.db, w);
    k.call = Entry::Dispatch;
    k.caller_pushes = {0xDA, 0x0B};  // PHX, PHD
    // Called without an owner, the return past the caller's bytes takes the
    // dispatch road to a target without a row, which leaves S as a balanced
    // return would: only the owner's runs are compared.
    k.direct = false;
    k.setup = [w, c] {
      lay_out(w);
      set_word(0x0400, 0x1200);  // the pointer at D + 0: $7E:1200
      g_ram[0x0402] = 0x7E;
      set_regs(c.a, c.x, c.y);
    };
    t.push_back(k);
  }
  // The pointer's target in the register window hands over at the store.
  World w;
  Scenario k = one("A910 store io", 0x02A910, 0x7E, w, 0x02A915);
  k.call = Entry::Dispatch;
  k.caller_pushes = {0xDA, 0x0B};
  k.direct = false;
  k.setup = [w] {
    lay_out(w);
    set_word(0x0400, 0x2100);
    g_ram[0x0402] = 0x00;
    set_regs(0x7F33, 0x4321, 0x0000);
  };
  t.push_back(k);
  return t;
}

// The groups of scenarios, each spread over a few tests (the runs cut at
// every boundary are many).
struct Group {
  const char* name;
  std::function<std::vector<Scenario>()> make;
  int parts;
  size_t min_native;
};
std::vector<Scenario> both(std::vector<Scenario> (*f)(uint8_t)) {
  std::vector<Scenario> t = f(0x02);
  for (const Scenario& k : f(0x7E)) t.push_back(k);
  return t;
}
const Group kGroups[] = {
    {"BodyDb02", [] { return body_entries(0x02); }, 3, 100},
    {"BodyDb7E", [] { return body_entries(0x7E); }, 3, 100},
    {"TestsAndThresholds", [] { return both(tests_and_thresholds); }, 3, 100},
    {"SmallRoutinesAndChoice", [] { return both(small_routines); }, 6, 100},
    {"Guards", guards, 2, 10},
    {"StackedEntry", stacked_entry, 1, 20},
};
struct Part {
  int group, part;
};
class Unit02_A800Flows : public ::testing::TestWithParam<Part> {};

TEST_P(Unit02_A800Flows, AgreeAtEveryBoundary) {
  const Group& g = kGroups[GetParam().group];
  std::vector<Scenario> t;
  int i = 0;
  for (const Scenario& k : g.make())
    if (i++ % g.parts == GetParam().part) t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, g.min_native);
}

std::vector<Part> all_parts() {
  std::vector<Part> out;
  for (int g = 0; g < (int)(sizeof kGroups / sizeof kGroups[0]); g++)
    for (int p = 0; p < kGroups[g].parts; p++) out.push_back({g, p});
  return out;
}
INSTANTIATE_TEST_SUITE_P(Groups, Unit02_A800Flows, ::testing::ValuesIn(all_parts()),
                         [](const ::testing::TestParamInfo<Part>& i) {
                           return std::string(kGroups[i.param.group].name) + "Part" + std::to_string(i.param.part);
                         });

}  // namespace
