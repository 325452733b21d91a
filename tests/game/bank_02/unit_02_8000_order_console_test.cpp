// The record order list by random keys ($02:82F9) on the console core,
// entered from a JSR caller in bank $02 with save RAM for the random state:
// the lists on the machine the runs leave (DB $02: the random routine's
// divider step runs on the real divider), and every scenario's native runs
// compared with interpreted ones at every boundary, with DB $02 and $7E, the
// record bases and the entry S on both sides of their guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/random_step.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint16_t kMix = 0x2468;  // the word at $0E96 that the random step adds

// The records' status bytes (+$21) and key bases (+$24), slot k at $1000 + $20 k.
struct Records {
  uint8_t mode;
  uint8_t status[5], base[5];
  uint16_t state = 0x1234;
};

void records_setup(const Records& c) {
  record_table(0x1000);
  for (unsigned k = 0; k < 5; k++) {
    g_ram[0x1000 + 0x20 * k + 0x21] = c.status[k];
    g_ram[0x1000 + 0x20 * k + 0x24] = c.base[k];
  }
  g_ram[0x0476] = c.mode;
  for (uint32_t i = 0; i < 0x0F; i++) g_ram[0x047C + i] = 0x99;  // the lists and counters start as marks
  g_ram[0x048A] = 0x77;
  set_word(0x0E96, kMix);
  g_sram[0x1FFE] = (uint8_t)c.state;
  g_sram[0x1FFF] = (uint8_t)(c.state >> 8);
  set_regs(0x1111, 0x2222, 0x3333);
}

Scenario order_scenario(const Records& c, uint8_t db, uint16_t d = 0x1234) {
  Scenario k = jsr_scenario("82F9 " + hex(c.mode) + " " + hex(c.status[0]) + hex(c.base[0]) + " " + hex(c.base[1]) +
                                " " + hex(c.state),
                            0x0282F9, kM1X0, db, [c] { records_setup(c); }, d);
  k.sram = Sram::LoRom;
  // The key loop and the sort's passes repeat their PCs: each is cut three
  // times.
  k.cuts_per_pc = 3;
  return k;
}

// The range, its keys as the routine forms them (from the same random
// steps), and the list sorted by key, largest first, equal keys in order.
struct Expected {
  uint8_t first = 0, count = 5, clear = 0;
  std::vector<uint8_t> order, keys;
  uint16_t state;
};

Expected predict(const Records& c) {
  Expected e;
  if (c.mode == 1) e.first = 2, e.count = 3;
  if (c.mode == 2) e.count = 2;
  uint16_t s = c.state;
  std::vector<std::pair<uint8_t, uint8_t>> entries;  // key, slot
  for (uint8_t i = 0; i < e.count; i++) {
    const uint8_t slot = (uint8_t)(e.first + i);
    const bool set = c.status[slot] & 0xC0;
    e.clear += !set;
    const uint8_t v = set ? 2 : c.base[slot];
    s = random_step(s, kMix);
    const uint8_t h = (uint8_t)(s >> 8), bound = v >> 1;
    entries.push_back({(uint8_t)(v + (bound ? h % bound : h)), slot});
  }
  e.state = s;
  std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [key, slot] : entries) e.keys.push_back(key), e.order.push_back(slot);
  return e;
}

void expect_lists(const Records& c) {
  const Expected e = predict(c);
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x047C, g_ram + 0x047C + e.count), e.order);
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0481, g_ram + 0x0481 + e.count), e.keys);
  EXPECT_EQ(g_ram[0x047C + e.count], e.count == 5 ? e.keys[0] : 0x99) << "nothing past the list";
  EXPECT_EQ(g_ram[0x0487], e.first);
  EXPECT_EQ(g_ram[0x0488], e.count);
  EXPECT_EQ(g_ram[0x048A], e.clear);
  EXPECT_EQ(g_ram[0x048B], e.first + e.count - 1);
  EXPECT_EQ(g_ram[0x0486], 0);
  EXPECT_EQ(g_ram[0x0476], 0);
  EXPECT_EQ(g_sram[0x1FFE] | g_sram[0x1FFF] << 8, e.state) << "one random step per entry";
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.x, 0x0000);
  EXPECT_EQ(g_cpu.a & 0xFF, 0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

constexpr uint8_t kSet[5] = {0x80, 0x40, 0xC0, 0xFF, 0x80};

// ---------------------------------------------------------------- values

TEST(Unit02_8000Order, TheModePicksTheRangeAndStatusBitsGiveKey2) {
  for (uint8_t mode : {0x00, 0x01, 0x02, 0x03, 0x80, 0xFF}) {
    SCOPED_TRACE((int)mode);
    Records c{mode, {}, {0x50, 0x60, 0x70, 0x80, 0x90}};
    for (int k = 0; k < 5; k++) c.status[k] = kSet[k];
    run_native(GAME_LISTING_IMAGE, order_scenario(c, 0x02));
    expect_lists(c);
    const Expected e = predict(c);
    for (uint8_t i = 0; i < e.count; i++) {
      EXPECT_EQ(g_ram[0x047C + i], e.first + i) << "equal keys keep their order";
      EXPECT_EQ(g_ram[0x0481 + i], 2);
    }
  }
}

// Bases 2 and 3 halve to the bound 1: the draws add 0 and the keys are fixed.
TEST(Unit02_8000Order, FixedKeysSortLargestFirstAndStable) {
  const Records c{0, {0x80, 0x00, 0x3F, 0x00, 0x40}, {0x99, 3, 2, 3, 0x99}};
  run_native(GAME_LISTING_IMAGE, order_scenario(c, 0x02));
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x047C, g_ram + 0x0481), (std::vector<uint8_t>{1, 3, 0, 2, 4}));
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0481, g_ram + 0x0486), (std::vector<uint8_t>{3, 3, 2, 2, 2}));
  EXPECT_EQ(g_ram[0x048A], 3);
  EXPECT_EQ(g_ram[0x00A8], 1) << "the last entry's bound";
  expect_lists(c);
}

// The random state for which record 1's key (base $F0 or 1, the draw
// reduced by the bound $78 or taken whole) is `want` or lies in it.
uint16_t state_for(uint8_t base, bool (*want)(uint8_t key)) {
  for (uint32_t s = 0; s < 0x10000; s++) {
    const uint16_t second = random_step(random_step((uint16_t)s, kMix), kMix);
    const uint8_t h = (uint8_t)(second >> 8), bound = base >> 1;
    if (want((uint8_t)(base + (bound ? h % bound : h)))) return (uint16_t)s;
  }
  ADD_FAILURE() << "no state";
  return 0;
}

TEST(Unit02_8000Order, BigBasesWrapAndSmallOnesTakeTheWholeDraw) {
  struct Case {
    uint8_t base;
    bool (*want)(uint8_t);
    std::vector<uint8_t> order;
  } cases[] = {
      {0xF0, [](uint8_t k) { return k < 2; }, {0, 1}},      // $F0 + $10 or more wraps behind key 2
      {0xF0, [](uint8_t k) { return k >= 0xF0; }, {1, 0}},  // no wrap
      {0x01, [](uint8_t k) { return k < 2; }, {0, 1}},      // 1 + $FF or 1 + 0: the whole byte
      {0x01, [](uint8_t k) { return k > 0x80; }, {1, 0}},
      {0x00, [](uint8_t k) { return k == 2; }, {0, 1}},  // equal keys: record 0 stays first
  };
  for (const Case& k : cases) {
    const Records c{2, {0x80, 0x00}, {0x00, k.base}, state_for(k.base, k.want)};
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.base << " state " << c.state);
    run_native(GAME_LISTING_IMAGE, order_scenario(c, 0x02));
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x047C, g_ram + 0x047E), k.order);
    EXPECT_EQ(g_ram[0x00A8], k.base >> 1);
    expect_lists(c);
  }
}

// ---------------------------------------------------------------- differential

void orders(std::vector<Scenario>& t, uint8_t db) {
  const Records cases[] = {
      {0x00, {0x80, 0x40, 0xC0, 0xFF, 0x80}, {0x50, 0x60, 0x70, 0x80, 0x90}},
      {0x01, {0x00, 0x00, 0x00, 0x00, 0x00}, {0x10, 0x20, 0xF0, 0x01, 0x40}, 0xBEEF},
      {0x02, {0x00, 0x00}, {0x00, 0x01}, 0x0000},
      {0x00, {0x80, 0x00, 0x3F, 0x00, 0x40}, {0x99, 3, 2, 3, 0x99}},
      {0x07, {0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0x80, 0x30, 0x08, 0x00}, 0x5A5A},
  };
  for (const Records& c : cases) {
    Scenario k = order_scenario(c, db);
    // The random routine's dividend write is the interpreter's while DB has I/O.
    k.tier = db == 0x02 ? 0x0097A5 : -1;
    t.push_back(k);
  }
}

// Record bases that put byte $21 or $24 at $2000, and the entry S.
void order_guards(std::vector<Scenario>& t) {
  struct Case {
    uint16_t base, s;
    uint8_t status;
    long tier;
  } cases[] = {{0x1FDE, 0x01F0, 0x80, -1},       {0x1FDF, 0x01F0, 0x00, 0x028335}, {0x1FDC, 0x01F0, 0x00, 0x028342},
               {0x1FDC, 0x01F0, 0x80, -1},       {0x1FDB, 0x01F0, 0x00, -1},       {0x1000, 0x1FFC, 0x00, -1},
               {0x1000, 0x1FFD, 0x00, 0x0282F9}};
  for (const Case& c : cases) {
    const Records r{0x00, {c.status, c.status, c.status, c.status, c.status}, {0x00, 0x01, 0x00, 0x01, 0x00}};
    Scenario k = jsr_scenario("82F9 base " + hex(c.base) + " s " + hex(c.s) + " " + hex(c.status), 0x0282F9, kM1X0,
                              0x7E, [r, c] {
                                records_setup(r);
                                record_table(c.base, 0);
                                g_ram[c.base + 0x21] = c.status;
                                g_ram[c.base + 0x24] = 0x01;
                              });
    k.sram = Sram::LoRom;
    k.cuts_per_pc = 3;
    k.s = c.s;
    k.tier = c.tier;
    t.push_back(k);
  }
}

TEST(Unit02_8000Order, TheOrderListAgreesAtEveryBoundaryWithDB02) {
  std::vector<Scenario> t;
  orders(t, 0x02);
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit02_8000Order, TheOrderListAgreesAtEveryBoundaryWithDB7E) {
  std::vector<Scenario> t;
  orders(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit02_8000Order, TheOrderListsGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  order_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

}  // namespace
