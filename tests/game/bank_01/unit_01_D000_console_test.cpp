// The routines of $01:D041-$01:E027 on the console core (tests/game/harness.h
// over SnesInit), entered from a JSR caller in bank $01 with DB $01 and DB
// $7E: every scenario's native runs are compared with interpreted ones at
// every boundary. The waits on $1A46 end through a write at the yields, as
// the request routine's clear would; the callees of units not generated yet
// ($BAAD, $E28B, $E372) run as their listings' stand-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

// The status byte p goes in as the M/X width constant with extra flag bits OR-ed on, for example
// kM1X0 | 0x08 to enter with the decimal flag set. A null setup is allowed, for routines that need
// no prepared memory.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k = scenario(name, target, false, p, db, nullptr, std::move(setup));
  k.tier = -2;
  return k;
}

// A request posted by the routine is served at the next yield.
void served_at_yields(Scenario& k) {
  k.direct = false;
  k.yield_every = 400;
  // One zero write to $1A46 is queued for each yield number from 1 to 600, so it does not matter
  // at which of them a request is posted. A routine that waited beyond yield 600 would get no more
  // clears.
  for (int i = 1; i <= 600; i++) k.yield_writes.push_back({i, 0x1A46, 0});
}

// Fills a table of 29 records, 26 bytes apart, from $1A72; the last starts at $1D4A. Each gets
// bytes at offsets 0, 14 and 25. Offset 25 is 0x40 throughout, so a case that wants a different
// value there must overwrite it after calling this.
void records() {
  for (int r = 0; r < 29; r++) {
    g_ram[0x1A72 + 26 * r] = (uint8_t)(0x10 + r);
    // The cast keeps the low byte: record 7 gives 259, stored as 3. As 37 is odd, the 29 values
    // still all differ.
    g_ram[0x1A80 + 26 * r] = (uint8_t)(r * 37);
    g_ram[0x1A8B + 26 * r] = 0x40;
  }
}

void marker(std::vector<Scenario>& t, uint8_t db) {
  const std::string b = " db " + hex(db);
  t.push_back(one("D041" + b, 0x01D041, kM1X0 | 0x08, db, [] { set_regs(0x0015, 1, 2); }));
  t.push_back(one("D041 F8" + b, 0x01D041, kM1X0, db, [] { set_regs(0x00F8, 1, 2); }));
  t.push_back(one("D051" + b, 0x01D051, kM1X0, db, [] { set_regs(0x0000, 1, 2); }));
  // 0xC3 enters with N, V, Z and C set, which the other cases here do not.
  t.push_back(one("D069" + b, 0x01D069, kM1X0 | 0xC3, db, [] {
    fill(0x0C50, 16, 9);
    g_ram[0x1A54] = 0x30;
  }));
}

void colour(std::vector<Scenario>& t, uint8_t db) {
  // Seen as three 5-bit fields, these are all zero, all full, one in each field (0x0421), only the
  // spare top bit (0x8000) and only the middle field full (0x03E0).
  for (uint16_t c : {0x0000, 0x7FFF, 0x0421, 0x8000, 0x03E0}) {
    t.push_back(one("D226 " + hex(c) + " db " + hex(db), 0x01D226, kM0X0 | 0x01, db,
                    [c] { set_word(0x192B, c); }));
  }
  for (uint32_t e : {0x01D2AC, 0x01D2B9, 0x01D2CC})
    t.push_back(one(hex(e) + " db " + hex(db), e, kM0X0 | 0x08, db, [] { set_word(0x192B, 0x7C1F); }));
}

void lookups(std::vector<Scenario>& t, uint8_t db) {
  const std::string b = " db " + hex(db);
  t.push_back(one("D120 none" + b, 0x01D120, kM1X0, db, records));
  t.push_back(one("D120 key 0" + b, 0x01D120, kM1X0, db, [] {
    records();
    g_ram[0x1A8B + 26 * 3] = 0;
  }));
  // Both special values are present at once, with the 1 in an earlier record than the 0, so the
  // order of the search matters.
  t.push_back(one("D120 both" + b, 0x01D120, kM1X0, db, [] {
    records();
    g_ram[0x1A8B + 26 * 5] = 0;
    g_ram[0x1A8B + 26 * 2] = 1;
  }));
  t.push_back(one("D14E" + b, 0x01D14E, kM1X0, db, [] {
    records();
    // Records are passed as byte offsets, not indexes: record 4 is 104.
    set_regs(0, 26 * 4, 0);
  }));
}

void figure(std::vector<Scenario>& t, uint8_t db) {
  struct Cell {
    uint8_t col, row, ox, oy;
  } cells[] = {{0x20, 0x10, 0x70, 0x60}, {0x1F, 0x0F, 0xF8, 0xF8}, {0xA0, 0x90, 0x10, 0x20}};
  // Against the fixed pair 0x20, 0x10 set below, the cells are equal, one less on both axes, and
  // 0x80 more on both axes.
  for (const Cell& c : cells) {
    auto setup = [c] {
      g_ram[0x0E89] = 0x20;
      g_ram[0x0E8A] = 0x10;
      g_ram[0x199D] = c.ox;
      g_ram[0x199E] = c.oy;
      g_ram[0x1935] = c.col;
      g_ram[0x1936] = c.row;
      g_ram[0x1A54] = 0x20;
    };
    const std::string n = hex(c.col) + " " + hex(c.row) + " db " + hex(db);
    t.push_back(one("DF92 " + n, 0x01DF92, kM1X0, db, setup));
    t.push_back(one("DFCC " + n, 0x01DFCC, kM1X0, db, setup));
  }
}

void cell_steps(std::vector<Scenario>& t, uint8_t db) {
  const std::string b = " db " + hex(db);
  t.push_back(one("D96D" + b, 0x01D96D, kM1X0, db, [] {
    records();
    // These words are record offsets: 52 is record 2, given twice, 78 is record 3 and 104 is
    // record 4.
    set_word(0x1935, 52);
    set_word(0x1939, 52);
    set_word(0x193D, 78);
    set_word(0x1941, 104);
  }));
  t.push_back(one("D987" + b, 0x01D987, kM1X0, db, [] {
    records();
    set_regs(0, 26 * 6, 0);
  }));
  // Added to the table base $1A72, 0x058D reaches $1FFF and 0x058E reaches $2000. In bank $01 the
  // work RAM mirror ends between them; in bank $7E RAM simply continues, so the pair is run for DB
  // $01 alone.
  if (db == 0x01) {
    t.push_back(one("D987 058D", 0x01D987, kM1X0, db, [] { set_regs(0, 0x058D, 0); }));
    t.push_back(one("D987 058E", 0x01D987, kM1X0, db, [] { set_regs(0, 0x058E, 0); }));
  }
}

void requests(std::vector<Scenario>& t, uint8_t db) {
  const std::string b = " db " + hex(db);
  for (uint32_t e : {0x01DF65, 0x01DF72}) {
    Scenario k = one(hex(e) + b, e, kM1X0 | 0x81, db, nullptr);
    served_at_yields(k);
    t.push_back(k);
  }
  Scenario k = one("D386" + b, 0x01D386, kM1X0 | 0x40, db, [] {
    set_word(0x192B, 0x6000);
    g_ram[0x192D] = 0x7F;
    set_word(0x192E, 0xA000);
    set_word(0x1930, 0x0400);
    // A request is already pending on entry, so a wait for $1A46 to clear depends on the writes
    // added by served_at_yields.
    g_ram[0x1A46] = 2;
  });
  served_at_yields(k);
  t.push_back(k);
  t.push_back(one("D346" + b, 0x01D346, kM1X0, db, [] { fill(0x1000, 0x20, 3); }));
  t.push_back(one("D5B3" + b, 0x01D5B3, kM1X0, db, [] {
    set_word(0x192B, 0x1000);
    g_ram[0x192D] = 0x7E;
    set_word(0x192E, 0x0400);
    set_word(0x1930, 0x0010);
  }));
  Scenario m = one("D98F" + b, 0x01D98F, kM1X0 | 0x83, db, nullptr);
  t.push_back(m);
}

void dissolves(std::vector<Scenario>& t, uint8_t db) {
  for (uint8_t map : {0x6A, 0x6B}) {
    Scenario k = one("D0BB " + hex(map) + " db " + hex(db), 0x01D0BB, kM0X0 | 0x01, db, [map] {
      g_ram[0x0E91] = map;
      set_word(0x1900, 0x01FE);
      g_ram[0x1A46] = 1;
    });
    served_at_yields(k);
    if (map == 0x6A) k.cuts_per_pc = 2;  // the other map cuts every pass
    t.push_back(k);
  }
}

// Checks fixed results of a native run, since comparing two runs shows only that they agree. The
// word at $1900 must end at its starting value and the status byte must be the one passed in.
TEST(Unit01_D000Console, TheDissolveRestoresTheScrollAfterSixteenRequests) {
  Scenario k = one("D0BB values", 0x01D0BB, kM0X0 | 0x01, 0x01, [] {
    g_ram[0x0E91] = 0x6B;
    set_word(0x1900, 0x01FE);
  });
  served_at_yields(k);
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(word(0x1900), 0x01FE);
  EXPECT_EQ(word(0x192B), 0);
  EXPECT_EQ(word(0x1931), 4);
  EXPECT_EQ(g_ram[0x1A46], 0);
  EXPECT_EQ(g_cpu.p, kM0X0 | 0x01);
  EXPECT_EQ(g_cpu.y, 0);
}

TEST(Unit01_D000Console, TheStagingFillClearsTheBufferThroughTheInterpreter) {
  Scenario k = one("D346 values", 0x01D346, kM1X0, 0x01, [] {
    // Index 0x12000 is $7F:2000. The pattern covers 0x300 bytes, more than the fill clears, so its
    // end can be seen.
    for (uint32_t i = 0; i < 0x300; i++) g_ram[0x12000 + i] = 0xAA;
  });
  both(k, [] {
    // The cleared range is 0x202 bytes, and the byte just after it must keep 0xAA. A failed
    // ASSERT_EQ leaves only this lambda, so one wrong byte does not produce hundreds of reports.
    for (uint32_t i = 0; i <= 0x201; i++) ASSERT_EQ(g_ram[0x12000 + i], 0) << i;
    EXPECT_EQ(g_ram[0x12202], 0xAA);
    EXPECT_EQ(g_cpu.db, 0x01);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

TEST(Unit01_D000Console, TheMarkerColourAndLookupsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  // Addresses below $2000 reach the same work RAM through either bank, so one setup serves both DB
  // values.
  for (uint8_t db : {0x01, 0x7E}) {
    marker(t, db);
    colour(t, db);
    lookups(t, db);
  }
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_D000Console, TheFigureCellStepsAndRequestsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    figure(t, db);
    cell_steps(t, db);
    requests(t, db);
  }
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_D000Console, TheDissolveAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) dissolves(t, db);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

}  // namespace
