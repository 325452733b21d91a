// The movement handlers $01:ECD5 (forward tile scan), $EE42 (far target
// along the movement line) and $EF24 (two-tile move) on the console core
// (tests/game/harness.h over SnesInit). The field is 20 x 16 cells with the
// walker at (4, 3) looking east; the cells of row 3 get their own map bytes
// and property words, so the look-ups of $F232 walk along them. With DB $7E
// the multipliers are plain work RAM (every search reads record 0, every
// look-up finds row 3) and everything runs natively; with DB $01 the
// callees hand over at their multiplier accesses. Each case is run as a
// native caller calls it and under the bounce owner, its values asserted,
// then its group is compared with interpreted runs at every boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_E800_cases.h"

namespace {

using namespace harness;
using namespace e800;

// Positions of row 3.
constexpr uint16_t at(int col) { return (uint16_t)(0x0300 | col); }
// The map byte of a cell: its own property index, bit 7 the layer.
uint8_t cell(int col, bool layer = false) { return (uint8_t)((layer ? 0x80 : 0) | (0x10 + col)); }

void tile(int col, uint16_t property, bool layer = false) {
  g_ram[0x18000 + 60 + col] = cell(col, layer);
  set_word(0x1D174 + 2 * (0x10 + col), property);
}

// An object record i standing at col with flag byte +$0D and level +$0E.
void object(uint32_t i, int col, uint8_t flags, uint8_t level) {
  const uint32_t r = 0x1A72 + 26 * i;
  g_ram[r] = 0x00;
  set_word(r + 0x0B, at(col));
  g_ram[r + 0x0D] = flags;
  g_ram[r + 0x0E] = level;
  g_ram[r + 0x0F] = (uint8_t)(0x60 + i);
}

// The field with every cell of level 0, the walker's own cell (4, 3) and
// the player's level; no object, no gate, the results marked.
void world(uint8_t db, uint8_t level, uint8_t facing = 0) {
  g_ram[0x1924] = 20;
  g_ram[0x1925] = 16;
  for (uint32_t i = 0; i < 0x400; i++) g_ram[0x18000 + i] = 0;
  for (uint32_t k = 0; k < 128; k++) set_word(0x1D174 + 2 * k, 0);
  set_word(0x0E89, at(4));
  g_ram[0x0E8B] = facing;
  g_ram[0x19D7] = facing;
  put(db, 0x90D5, {0x01, 0x00, 0x01, 0x00});  // directions 0 and 1: one column east
  if (db == 0x7E) {
    set_word(0x4216, 3 * 20);  // the row's offset as the multiplier gives it
    set_word(0x2134, 0);       // every search pass reads record 0
  }
  for (uint32_t i = 0; i < 22; i++) {
    g_ram[0x1A72 + 26 * i] = 0x80;
    set_word(0x1A72 + 26 * i + 0x0B, 0);
  }
  g_ram[0x19B4] = (uint8_t)(0x40 | level);
  tile(4, (uint16_t)level);
  set_word(0x19CB, (uint16_t)level);
  g_ram[0x19D3] = cell(4);
  for (uint32_t a : {0x0E8D, 0x194B, 0x19AF, 0x1A60, 0x1A61}) g_ram[a] = 0;
  for (uint32_t a : {0x1929, 0x1993, 0x19F9, 0x1928}) g_ram[a] = 0x55;
  g_ram[0x19B0] = 0x10;
  g_ram[0x19EE] = 0x77;
  g_ram[0x19EF] = 0x77;
  g_ram[0x194C] = 0x20;
}

// The one-ahead record of the cell (5, 3) as a step left it.
void one_ahead(bool layer = false) {
  set_word(0x19F1, at(5));
  set_word(0x19CF, (uint16_t)(g_ram[0x1D174 + 2 * 0x15] | g_ram[0x1D175 + 2 * 0x15] << 8));
  g_ram[0x19D5] = cell(5, layer);
}

// ---------------------------------------------------------------- $ECD5

struct Scan {
  const char* name;
  uint8_t level;  // the player's
  std::vector<uint16_t> properties;  // of columns 5, 6, ...
  int layer_col;   // the column whose map byte has bit 7 (-1: none)
  int object_col;  // the column of the object (-1: none)
  uint8_t flags, object_level;
  uint8_t count, flag;  // $1926, $1927
  int back_col;     // the tile written back on an object stop (-1: none)
  uint8_t reference;  // $1933
};

const Scan kScans[] = {
    {"first tile changes layer", 2, {0x0002}, 5, -1, 0, 0, 0, 0xFF, -1, 2},
    {"first tile blocked by high bit 2", 2, {0x0402}, -1, -1, 0, 0, 0, 0xFF, -1, 2},
    {"kind 30 blocks", 2, {0x0032}, -1, -1, 0, 0, 0, 0xFF, -1, 2},
    {"high bit 7 lets bit 2 pass", 2, {0x8402, 0x0007}, -1, -1, 0, 0, 1, 0xFF, -1, 2},
    {"six tiles", 2, {2, 2, 2, 2, 2, 2, 2, 2}, -1, -1, 0, 0, 6, 0xFF, -1, 2},
    {"two after three, four blocks", 3, {3, 2, 4}, -1, -1, 0, 0, 2, 0xFF, -1, 3},
    {"player level 0 takes the first", 0, {2, 3}, -1, -1, 0, 0, 1, 0xFF, -1, 2},
    {"object of kind 10 on the third", 2, {2, 2, 2, 2}, -1, 7, 0x10, 0, 3, 0x00, 6, 2},
    {"object of kind 10 on the first", 2, {2, 2}, -1, 5, 0x10, 0, 1, 0x00, 4, 2},
    {"kind 18 lends level 0", 2, {2, 2}, -1, 5, 0x18, 0x00, 0, 0xFF, -1, 2},
    {"kind 18 lends the player's level", 2, {3, 2}, -1, 5, 0x18, 0x02, 2, 0xFF, -1, 2},
    {"kind 08 blocks", 2, {2, 2}, -1, 5, 0x08, 0x00, 0, 0xFF, -1, 2},
    {"layer change on the second", 2, {2, 2}, 6, -1, 0, 0, 1, 0xFF, -1, 2},
};

Case scan_case(const Scan& t, uint8_t db) {
  Case c = make(std::string("ECD5 ") + t.name, 0x01ECD5, db, [t, db] {
    world(db, t.level);
    for (size_t i = 0; i < t.properties.size(); i++) tile(5 + (int)i, t.properties[i], 5 + (int)i == t.layer_col);
    one_ahead(t.layer_col == 5);
    if (t.object_col >= 0) object(0, t.object_col, t.flags, t.object_level);
  }, [t] {
    EXPECT_EQ(g_cpu.a & 0xFF, 0x0D);
    EXPECT_EQ(g_ram[0x19AF], 1);
    EXPECT_EQ(g_ram[0x1926], t.count);
    EXPECT_EQ(g_ram[0x1927], t.flag);
    EXPECT_EQ(g_ram[0x1929], 0);
    EXPECT_EQ(g_ram[0x1993], 0x10);
    EXPECT_EQ(g_ram[0x1933], t.reference);
    const int back = t.back_col < 0 ? -1 : t.back_col;
    EXPECT_EQ(word(0x19F1), back < 0 ? at(5) : at(back));
    const uint16_t own = back < 0 ? t.level : back == 4 ? t.level : t.properties[back - 5];
    EXPECT_EQ(word(0x19CB), own);
    EXPECT_EQ(g_ram[0x19D3], back < 0 ? cell(4) : cell(back));
  });
  return c;
}

// Cases [from, to) of a table in one group. With DB $7E the callees' loops
// run natively (a search reads record 0 for all 22 passes): each boundary
// is cut twice at most. With DB $01 the callees hand over at their
// multipliers (where no record 0 stands on the tile), each boundary is cut
// once, and the hand-over is pinned only where the case pins it.
template <typename T, typename F>
void group(const std::vector<T>& table, size_t from, size_t to, uint8_t db, F make_case, size_t min_native) {
  std::vector<Case> cases;
  for (size_t i = from; i < to && i < table.size(); i++) {
    Case c = make_case(table[i], db);
    c.k.cuts_per_pc = db == 0x7E ? 2 : 1;
    if (db != 0x7E && c.k.tier == -1) c.k.tier = -2;
    cases.push_back(c);
  }
  run_group(cases, min_native);
}

const std::vector<Scan> kScanTable(std::begin(kScans), std::end(kScans));

TEST(Unit01_E800MovesConsole, TheScanCountsTheTilesAheadDb7E) { group(kScanTable, 0, 7, 0x7E, scan_case, 100); }
TEST(Unit01_E800MovesConsole, TheScanStopsAtObjectsDb7E) { group(kScanTable, 7, 99, 0x7E, scan_case, 100); }
TEST(Unit01_E800MovesConsole, TheScanCountsTheTilesAheadDb01) { group(kScanTable, 0, 99, 0x01, scan_case, 30); }

// The scan's six tiles call the look-up five times: the sixth tile is the
// last one scanned.
TEST(Unit01_E800MovesConsole, TheSixthTileIsTheLastLookedUp) {
  Case c = scan_case(kScans[4], 0x7E);
  unit01::both(c.k, [] {
    EXPECT_EQ(word(0x1943), at(10));
    EXPECT_EQ(word(0x193B), at(9));
  });
}

// The gate: a counted call goes on as $ECB5 (its count one higher, $FF to
// 0), the step mode, kind $30 or a movement code with bit 3 take the
// one-shot step from $ECB8 with the count 1; there the request selection's
// table jump is reached unless the code is $0B.
TEST(Unit01_E800MovesConsole, TheGateTakesTheOneShotStep) {
  struct Gate {
    const char* name;
    uint8_t counted, e8d, b4b, cb;
    uint8_t after;  // $19AF
  } const gates[] = {
      {"counted FF", 0xFF, 0, 0, 0x02, 0x00}, {"counted 01", 0x01, 0, 0, 0x02, 0x02},
      {"step mode", 0, 1, 0, 0x02, 0x01},     {"kind 30", 0, 0, 0, 0x32, 0x01},
      {"code 08", 0, 0, 0x08, 0x02, 0x01},
  };
  std::vector<Case> cases;
  for (const Gate& g : gates) {
    Case c = make(std::string("ECD5 ") + g.name, 0x01ECD5, 0x7E, [g] {
      handlers();
      world(0x7E, 2);
      tile(5, 2);
      one_ahead();
      g_ram[0x19AF] = g.counted;
      g_ram[0x0E8D] = g.e8d;
      g_ram[0x194B] = g.b4b;
      g_ram[0x19CB] = g.cb;
      g_ram[0x1A60] = 0xFF;
      g_ram[0x1A61] = 0xF1;
      g_ram[0x1926] = 0x77;
    }, [g] {
      EXPECT_EQ(g_ram[0x19AF], g.after);
      EXPECT_EQ(g_ram[0x1A60], 0x00);
      EXPECT_EQ(g_ram[0x1A61], 0x01);
      EXPECT_EQ(g_ram[0x194C], 0x21);
      EXPECT_EQ(g_ram[0x1926], 0x77) << "nothing scanned";
      expect_handler(2);
    });
    c.k.tier = 0x01ECD2;
    cases.push_back(c);
  }
  // Code $04 scans; code $0B takes the one-shot step, whose own return goes
  // to the scan's caller, also after the tail jump into $ECB5.
  Case c = make("ECD5 code 04 scans", 0x01ECD5, 0x7E, [] {
    world(0x7E, 2);
    tile(5, 2);
    one_ahead();
    g_ram[0x194B] = 0x04;
  }, [] {
    EXPECT_EQ(g_ram[0x1926], 1);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x0D);
  });
  cases.push_back(c);
  for (uint8_t counted : {0x00, 0x05}) {
    c = make("ECD5 code 0B counted " + std::to_string(counted), 0x01ECD5, 0x7E, [counted] {
      world(0x7E, 2);
      tile(5, 2);
      one_ahead();
      g_ram[0x19AF] = counted;
      g_ram[0x0E8D] = 1;
      g_ram[0x194B] = 0x0B;
      put(0x7E, 0xF400, {0, 0, 0, 0, 0, 0, 0x00, 0});
      put(0x7E, 0xF407, {1, 1, 1, 1, 1, 1, 0x01, 1});
    }, [counted] { EXPECT_EQ(g_ram[0x19AF], (uint8_t)(counted + 1)); });
    cases.push_back(c);
  }
  run_group(cases, 100);
}

// ---------------------------------------------------------------- $EE42

struct Walk {
  const char* name;
  uint8_t level;
  std::vector<uint16_t> properties;  // columns 5, 6, ...
  int layer_col, object_col;
  uint8_t flags;
  uint8_t a, count;  // result, $1926
  int target_col;    // -1: none
  uint8_t reference;
};

const Walk kWalks[] = {
    {"object without both bits", 0, {0x1802}, -1, 5, 0x08, 0x00, 0, -1, 0},
    {"layer change first", 2, {0x1802}, 5, -1, 0, 0x00, 0, -1, 2},
    {"level above the player's", 2, {0x1803}, -1, -1, 0, 0x00, 0, -1, 2},
    {"level 7 with high bit 7", 2, {0x9807}, -1, -1, 0, 0x00, 0, -1, 2},
    {"level 7 without bit 3", 2, {0x3007}, -1, -1, 0, 0x00, 0, -1, 2},
    {"first of level 0, no bits 4 and 5", 2, {0x0800}, -1, -1, 0, 0x0F, 1, -1, 2},
    {"first of level 0, the target", 2, {0x3800}, -1, -1, 0, 0x0F, 1, 5, 2},
    {"player 0 takes the first, higher stops", 0, {0x1802, 0x0003}, -1, -1, 0, 0x0F, 1, 5, 2},
    {"four tiles, the fourth lower", 3, {3, 2, 2, 0x1801, 3}, -1, -1, 0, 0x0F, 4, -1, 3},
    {"four tiles, the fourth the target", 3, {3, 2, 2, 0x1803, 3}, -1, -1, 0, 0x0F, 4, 8, 3},
    {"level 7 becomes the target", 3, {3, 0x2807}, -1, -1, 0, 0x0F, 2, 6, 3},
    {"object with both bits stays", 2, {2, 2, 0x3800}, -1, 5, 0x18, 0x0F, 3, 7, 2},
    {"high bit 7 of the last: no target", 2, {0x9802, 0x0003}, -1, -1, 0, 0x0F, 1, -1, 2},
};

Case walk_case(const Walk& t, uint8_t db) {
  Case c = make(std::string("EE42 ") + t.name, 0x01EE42, db, [t, db] {
    world(db, t.level);
    for (size_t i = 0; i < t.properties.size(); i++) tile(5 + (int)i, t.properties[i], 5 + (int)i == t.layer_col);
    one_ahead(t.layer_col == 5);
    if (t.object_col >= 0) object(0, t.object_col, t.flags, 0);
  }, [t] {
    EXPECT_EQ(g_cpu.a & 0xFF, t.a);
    EXPECT_EQ(g_cpu.flag_z, t.a == 0);
    EXPECT_EQ(g_ram[0x1926], t.count);
    const bool any = t.a != 0;
    EXPECT_EQ(g_ram[0x1929], any ? 0x00 : 0x55);
    EXPECT_EQ(g_ram[0x1993], any ? 0x10 : 0x55);
    EXPECT_EQ(word(0x19F1), t.target_col < 0 ? at(5) : at(t.target_col));
    EXPECT_EQ(g_ram[0x19EF], t.target_col < 0 ? 0x77 : 0x0D);
    EXPECT_EQ(g_ram[0x19B0], t.target_col < 0 ? 0x10 : 0x11);
    EXPECT_EQ(g_ram[0x19D5], cell(5, t.layer_col == 5)) << "the one-ahead record stays";
    EXPECT_EQ(word(0x19CF), t.properties[0]);
    if (any) {
      EXPECT_EQ(g_ram[0x1943], t.reference);
      for (uint8_t i = 0; i < t.count; i++) {
        EXPECT_EQ(word(0x192B + 4 * i), at(5 + i)) << "entry " << +i;
        EXPECT_EQ(word(0x192D + 4 * i), t.properties[i]) << "entry " << +i;
      }
    }
  });
  return c;
}

const std::vector<Walk> kWalkTable(std::begin(kWalks), std::end(kWalks));

TEST(Unit01_E800MovesConsole, TheWalkRejectsItsFirstTileDb7E) { group(kWalkTable, 0, 5, 0x7E, walk_case, 50); }
TEST(Unit01_E800MovesConsole, TheWalkFindsTheFarTargetDb7E) { group(kWalkTable, 5, 9, 0x7E, walk_case, 100); }
TEST(Unit01_E800MovesConsole, TheWalkEndsOnItsTargetDb7E) { group(kWalkTable, 9, 99, 0x7E, walk_case, 100); }
TEST(Unit01_E800MovesConsole, TheWalkFindsTheFarTargetDb01) { group(kWalkTable, 0, 99, 0x01, walk_case, 30); }

// The fourth accepted tile ends the walk: three look-ups, the fourth tile
// the last one under test.
TEST(Unit01_E800MovesConsole, TheWalkLooksUpThreeTilesAtMost) {
  Case c = walk_case(kWalks[8], 0x7E);
  unit01::both(c.k, [] { EXPECT_EQ(word(0x193B), at(8)); });
}

// The gate of $EC3D gives up for the walk's caller: nothing of the walk.
TEST(Unit01_E800MovesConsole, TheWalksGateGivesUp) {
  Case c = make("EE42 gate gives up", 0x01EE42, 0x7E, [] {
    handlers();
    world(0x7E, 2);
    tile(5, 2);
    one_ahead();
    g_ram[0x0E8D] = 1;
    g_ram[0x1A61] = 0x01;
    g_ram[0x1926] = 0x99;
  }, [] {
    EXPECT_EQ(g_ram[0x1926], 0x99);
    EXPECT_EQ(g_ram[0x1929], 0x55);
    expect_handler(2);
  });
  c.k.tier = 0x01E9EF;
  run_group({c}, 10);
}

// ---------------------------------------------------------------- $EF24

struct Move {
  const char* name;
  uint8_t level;
  uint16_t one, two;  // property words of columns 5 and 6
  bool layer_one;
  int object_col;
  uint8_t flags, object_level;
  uint8_t h1, h2, r1, r2;  // $193C, $193D, $193F, $1940
  uint8_t d, p;            // $1926, $1927
  bool posted;             // the landing tile's request ($96: kind $16)
  bool found;              // a closing test found an object
};

const Move kMoves[] = {
    {"all equal", 2, 0x0002, 0x9602, false, -1, 0, 0, 2, 2, 0, 0, 2, 0x00, true, false},
    {"over a lower tile", 3, 0x0001, 0x9603, false, -1, 0, 0, 1, 3, 0, 0, 2, 0xFF, true, false},
    {"over a lower tile to a lower one", 3, 0x0001, 0x9601, false, -1, 0, 0, 1, 1, 0, 0, 0, 0x00, false, false},
    {"a higher tile ahead", 1, 0x9603, 0x9603, false, -1, 0, 0, 3, 3, 0, 0, 0, 0x00, false, false},
    {"one tile to a closed one", 2, 0x9602, 0x0007, false, -1, 0, 0, 2, 7, 0, 0, 1, 0x00, true, false},
    {"counting object, h2 0", 2, 0x0002, 0x9600, false, 5, 0x00, 0, 2, 0, 1, 0, 2, 0x00, true, false},
    {"counting object, h2 7", 2, 0x0002, 0x0007, false, 5, 0x00, 0, 2, 7, 1, 0, 0, 0x00, false, false},
    {"layer change ahead", 2, 0x0002, 0x0002, true, -1, 0, 0, 7, 2, 0, 0, 0, 0x00, false, false},
    {"d0 84 closes", 2, 0x8402, 0x0002, false, -1, 0, 0, 7, 2, 0, 0, 0, 0x00, false, false},
    {"d0 04 closes", 2, 0x0402, 0x0002, false, -1, 0, 0, 7, 2, 0, 0, 0, 0x00, false, false},
    {"d0 86 stays open", 2, 0x8602, 0x0002, false, -1, 0, 0, 2, 2, 0, 0, 2, 0x00, false, false},
    {"kind 20 ahead closes", 2, 0x0022, 0x0002, false, -1, 0, 0, 7, 2, 0, 0, 0, 0x00, false, false},
    {"object lends its level", 2, 0x0005, 0x0002, false, 5, 0x18, 0x02, 2, 2, 0, 0, 2, 0x00, false, true},
    {"object two ahead lends", 2, 0x0002, 0x9605, false, 6, 0x18, 0x02, 2, 2, 0, 0, 2, 0x00, true, true},
    {"object two ahead counts", 2, 0x0002, 0x0002, false, 6, 0x00, 0, 2, 2, 0, 1, 1, 0x00, false, false},
};

Case move_case(const Move& t, uint8_t db, uint8_t facing) {
  Case c = make(std::string("EF24 ") + t.name, 0x01EF24, db, [t, db, facing] {
    world(db, t.level, facing);
    tile(5, t.one, t.layer_one);
    tile(6, t.two);
    set_word(0x19CB, 0x0010 | t.level);  // kind $10 keeps the move road
    if (t.object_col >= 0) object(0, t.object_col, t.flags, t.object_level);
  }, [t, facing] {
    EXPECT_EQ(g_ram[0x19F9], 1);
    EXPECT_EQ(g_ram[0x1928], 1);
    EXPECT_EQ(g_ram[0x1993], 0x10);
    EXPECT_EQ(g_ram[0x1929], 0);
    EXPECT_EQ(g_ram[0x19D7], facing);
    EXPECT_EQ(word(0x19F1), at(5));
    EXPECT_EQ(word(0x19F3), at(6));
    EXPECT_EQ(g_ram[0x193B], t.level);
    EXPECT_EQ(g_ram[0x193C], t.h1);
    EXPECT_EQ(g_ram[0x193D], t.h2);
    EXPECT_EQ(g_ram[0x193F], t.r1);
    EXPECT_EQ(g_ram[0x1940], t.r2);
    EXPECT_EQ(g_ram[0x1926], t.d);
    EXPECT_EQ(g_ram[0x1927], t.p);
    EXPECT_EQ(g_ram[0x19B0], t.posted ? 0x11 : 0x10);
    EXPECT_EQ(g_ram[0x19EF], t.posted ? 0x16 : 0x77);
    EXPECT_EQ(g_cpu.a & 0xFF, 6);
    EXPECT_EQ(g_cpu.flag_c, t.found);
    EXPECT_EQ(g_ram[0x19B4], (uint8_t)(0x40 | t.level | (t.found ? 0 : 3)));
  });
  return c;
}

const std::vector<Move> kMoveTable(std::begin(kMoves), std::end(kMoves));
// With DB $01 the first look-up hands over at its multiplier.
Case move_east(const Move& t, uint8_t db) {
  Case c = move_case(t, db, 0);
  if (db == 0x01) c.k.tier = 0x01F26D;
  return c;
}

TEST(Unit01_E800MovesConsole, TheMoveDecidesItsDistanceDb7E) { group(kMoveTable, 0, 5, 0x7E, move_east, 100); }
TEST(Unit01_E800MovesConsole, TheMoveCountsTheObjectsAheadDb7E) { group(kMoveTable, 5, 8, 0x7E, move_east, 100); }
TEST(Unit01_E800MovesConsole, TheMoveClosesTilesDb7E) { group(kMoveTable, 8, 12, 0x7E, move_east, 100); }
TEST(Unit01_E800MovesConsole, TheMovesObjectsLendTheirLevelsDb7E) { group(kMoveTable, 12, 99, 0x7E, move_east, 100); }
TEST(Unit01_E800MovesConsole, TheMoveDecidesItsDistanceDb01) { group(kMoveTable, 0, 8, 0x01, move_east, 30); }
TEST(Unit01_E800MovesConsole, TheMoveClosesTilesDb01) { group(kMoveTable, 8, 99, 0x01, move_east, 30); }

TEST(Unit01_E800MovesConsole, TheKindUnderThePlayerChoosesTheRoad) {
  std::vector<Case> cases;
  // Kinds $00, $10 and $40-$70 under the player take the move road; $20
  // and $30 select again: $1A61 $E3 keeps $03, the table jump with A = X = 4.
  for (uint8_t kind : {0x00, 0x10, 0x40, 0x70}) {
    Case c = make("EF24 kind " + std::to_string(kind), 0x01EF24, 0x7E, [kind] {
      world(0x7E, 2);
      tile(5, 2);
      tile(6, 2);
      set_word(0x19CB, (uint16_t)(kind | 2));
    }, [] { EXPECT_EQ(g_ram[0x1926], 2); });
    cases.push_back(c);
  }
  for (uint8_t kind : {0x20, 0x30}) {
    Case c = make("EF24 kind " + std::to_string(kind), 0x01EF24, 0x7E, [kind] {
      handlers();
      world(0x7E, 2);
      set_word(0x19CB, (uint16_t)(kind | 2));
      g_ram[0x19AF] = 0x05;
      g_ram[0x1A61] = 0xE3;
    }, [] {
      EXPECT_EQ(g_ram[0x19AF], 0);
      EXPECT_EQ(g_ram[0x1A61], 0x03);
      EXPECT_EQ(g_ram[0x19F9], 0x55) << "nothing of the move";
      expect_handler(4);
    });
    c.k.tier = 0x01E9EF;
    cases.push_back(c);
  }
  for (Case& c : cases) c.k.cuts_per_pc = 2;
  run_group(cases, 100);
}

TEST(Unit01_E800MovesConsole, TheMovesObjectExits) {
  std::vector<Case> cases;
  // An object of type 1 one ahead: 7 before any closed-tile test.
  Case c = make("EF24 type 1 ahead", 0x01EF24, 0x7E, [] {
    world(0x7E, 2);
    tile(5, 0x0402);
    tile(6, 2);
    set_word(0x19CB, 0x0012);
    object(0, 5, 0x01, 0);
  }, [] {
    EXPECT_EQ(g_cpu.a & 0xFF, 7);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.x, 0);
    EXPECT_EQ(g_cpu.y, at(5));
    EXPECT_EQ(g_ram[0x193C], 2) << "the closed tile not tested yet";
    EXPECT_EQ(g_ram[0x193F], 0);
    EXPECT_EQ(g_ram[0x1940], 0);
    EXPECT_EQ(word(0x19CF), 0x0402);
  });
  cases.push_back(c);
  // An object with flag bits 3 and 4 on the landing tile: X is twice the
  // facing (1 here), $19B4 stays.
  c = make("EF24 object on the landing tile", 0x01EF24, 0x7E, [] {
    world(0x7E, 2, 1);
    tile(5, 2);
    tile(6, 2);
    set_word(0x19CB, 0x0012);
    object(0, 6, 0x18, 0x02);
  }, [] {
    EXPECT_EQ(g_cpu.a & 0xFF, 6);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.x, 2);
    EXPECT_EQ(g_ram[0x19B4], 0x42);
    EXPECT_EQ(g_ram[0x1926], 2);
  });
  cases.push_back(c);
  // Bit 3 with bit 4 clear: the step past the tile ahead has an object with
  // both bits, so the tile ahead is closed (h1 = 7) and the counting object
  // stops a short move.
  c = make("EF24 object past the tile ahead", 0x01EF24, 0x01, [] {
    world(0x01, 2);
    tile(5, 2);
    tile(6, 2);
    set_word(0x19CB, 0x0012);
    object(0, 5, 0x08, 0);
    object(1, 6, 0x18, 0);
  }, [] {
    EXPECT_EQ(g_ram[0x193C], 7);
    EXPECT_EQ(g_ram[0x193F], 1);
    EXPECT_EQ(g_ram[0x1926], 0);
  });
  c.k.tier = -2;
  cases.push_back(c);
  for (Case& k : cases) k.k.cuts_per_pc = 2;
  run_group(cases, 100);
}

// ---------------------------------------------------------------- stack guards

TEST(Unit01_E800MovesConsole, TheStackGuardsStandAtTheWindowsEdge) {
  std::vector<Case> cases;
  const auto ahead_blocked = [] {
    world(0x01, 2);
    tile(5, 2, true);
    one_ahead(true);
  };
  entry_stacks(cases, 0x01ECD5, ahead_blocked, -1);
  entry_stacks(cases, 0x01EE42, ahead_blocked, -2);
  entry_stacks(cases, 0x01EF24, [] {
    world(0x01, 2);
    tile(5, 2);
    tile(6, 2);
  }, 0x01F26D);
  for (Case& c : cases)
    if (c.k.tier == -2) c.k.tier = 0x01F302;  // the walk's first search, record 0 free
  run_group(cases, 30);
}

}  // namespace
