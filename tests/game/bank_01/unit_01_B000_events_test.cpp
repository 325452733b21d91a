// The map-changing field events of $01:B000-$BFFF ($B37B, $B3CF, $B418,
// $BAD7) on the console core (tests/game/harness.h over SnesInit), with the
// cell lookups, the flag routines, the sound-effect request and the object
// slot pass as generated, and stand-ins of $C589 (the patch marked on the
// map), $C6A1 and $DF92 (each noting its call in a log, so the redraw's waits
// are left out): values asserted on the machine the runs leave, then native
// runs compared with interpreted ones at every boundary, with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_B000_world.h"

namespace {

using namespace harness;
using b000::set_word;
using b000::word;

constexpr uint8_t kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
constexpr uint32_t kMap = 0x10000 + 0x8000;
constexpr uint32_t kLog = 0x1FBF;  // count, then (tag, [$19EE]) per call
constexpr uint8_t kRedraw = 'R', kSprites = 'D';
constexpr uint8_t kMapNumber = 0x21;
constexpr uint16_t kCell = 0x0C07;

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// A routine that appends (tag, [$00:19EE]) to the log and returns with
// everything as it was.
void put_logger(uint32_t a24, uint8_t tag) {
  const uint8_t code[] = {0x08, 0xC2, 0x30, 0xDA, 0x48, 0xAF, 0xBF, 0x1F, 0x00, 0x29, 0xFF, 0x00, 0xAA, 0xE2,
                          0x20, 0xA9, tag,  0x9F, 0xC0, 0x1F, 0x00, 0xAF, 0xEE, 0x19, 0x00, 0x9F, 0xC1, 0x1F,
                          0x00, 0xE8, 0xE8, 0x8A, 0x8F, 0xBF, 0x1F, 0x00, 0xC2, 0x20, 0x68, 0xFA, 0x28, 0x60};
  for (uint32_t i = 0; i < sizeof code; i++) set_rom(a24 + i, {code[i]});
}

// The calls the log holds, as (tag, patch number).
std::vector<std::pair<uint8_t, uint8_t>> calls() {
  std::vector<std::pair<uint8_t, uint8_t>> v;
  for (uint32_t i = 0; i < g_ram[kLog]; i += 2) v.emplace_back(g_ram[kLog + 1 + i], g_ram[kLog + 2 + i]);
  return v;
}
using Calls = std::vector<std::pair<uint8_t, uint8_t>>;

// Patch p's record offset (the word at $06:B93A + 2p): 8p + 3, where the
// stand-in of $C589 marks p on the map.
uint32_t mark(uint8_t p) { return kMap + 8u * p + 3; }

// The game image's tables: the two cell lookups ($06:B800, $06:B8CD), the
// patch lists of $F0 and $F1, the entries of $B3CF at $06:B8C1 + 3n.
void world() {
  b000::request_stand_ins();
  put_logger(0x01C6A1, kRedraw);
  put_logger(0x01DF92, kSprites);
  for (uint32_t p = 0; p < 256; p++) {
    const uint16_t r = (uint16_t)(8 * p + 3);
    set_rom(0x06B93A + 2 * p, {(uint8_t)r, (uint8_t)(r >> 8)});
  }
  for (uint32_t i = 0; i < 0x800; i++) g_ram[kMap + i] = 0xEE;
  // $06:B800: another map, then this map's cells $0C07 (patch $15), $0D07
  // ($F0) and $0E07 ($F1); end.
  set_rom(0x06B800, {0x09, 0x07, 0x0C, 0x44, kMapNumber, 0x07, 0x0C, 0x15, kMapNumber, 0x07, 0x0D, 0xF0,
                     kMapNumber, 0x07, 0x0E, 0xF1, 0xFF});
  set_rom(0x06B8AD, {0x31, 0x32, 0x33, 0xFF});
  set_rom(0x06B8B9, {0xFF});
  // $06:B8C1 + 3n for n = 1-3: (flag, first, second); $06:B8CD: map $21's
  // cell $0C07 gives patch $27. n = 4 reads the first entry of $06:B8CD.
  set_rom(0x06B8C4, {0x12, 0x41, 0x42, 0x13, 0x43, 0x44, 0x14, 0x45, 0x46});
  set_rom(0x06B8CD, {kMapNumber, 0x07, 0x0C, 0x27, 0xFF});
  g_ram[0x0E91] = kMapNumber;
  set_word(0x19F1, kCell);
  set_word(0x19EE, 0x0000);
  for (int k = 0; k < 23; k++) g_ram[b000::slot(k)] = 0xFF;
  for (uint32_t i = 0; i < 32; i++) g_ram[b000::kGameFlags + i] = 0x00;
  g_ram[0x0505] = 0x00;
  g_ram[0x0E06] = g_ram[0x0E07] = 0x00;
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, (uint8_t)(kM0X0 | 0x40), [setup] {
               world();
               set_regs(0x1111, 0x2222, 0x3333);
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  k.d = 0x0345;
  return k;
}

template <typename F>
void both(const Scenario& k, F check) {
  {
    SCOPED_TRACE("called");
    run_called(GAME_LISTING_IMAGE, k);
    check();
  }
  {
    SCOPED_TRACE("owner");
    run_native(GAME_LISTING_IMAGE, k);
    check();
  }
}

// ---------------------------------------------------------------- $B37B, $B418

TEST(Unit01_B000Events, AnUnlistedCellChangesNothing) {
  for (uint32_t target : {0x01B37Bu, 0x01B418u}) {
    SCOPED_TRACE(hex(target));
    Scenario k = one("unlisted " + hex(target), target, 0x7E, [] { set_word(0x19F1, 0x0C08); });
    both(k, [] {
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_ram[kLog], 0) << "no redraw";
      EXPECT_EQ(g_ram[0x0505], 0) << "no sound";
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_B000Events, ASinglePatchEndsInTheRedraw) {
  Scenario k = one("B37B single", 0x01B37B, 0x7E, nullptr);
  both(k, [] {
    EXPECT_EQ(g_ram[mark(0x15)], 0x15);
    EXPECT_EQ(word(0x19EE), 0x2215);
    EXPECT_EQ(calls(), (Calls{{kRedraw, 0x15}}));
    EXPECT_EQ(g_cpu.db, 0x7E) << "the single path keeps DB";
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// Each element: its patch, its sprites, sound effect 8, a redraw, $E028.
TEST(Unit01_B000Events, APatchListAppliesEveryElementAndLeavesDb06) {
  Scenario k = one("B37B list", 0x01B37B, 0x01, [] { set_word(0x19F1, 0x0D07); });
  both(k, [] {
    for (uint8_t p : {0x31, 0x32, 0x33}) EXPECT_EQ(g_ram[mark(p)], p);
    EXPECT_EQ(calls(), (Calls{{kSprites, 0x31},
                              {kRedraw, 0x31},
                              {kSprites, 0x32},
                              {kRedraw, 0x32},
                              {kSprites, 0x33},
                              {kRedraw, 0x33}}));
    EXPECT_EQ(word(0x19EE), 0x2233);
    EXPECT_EQ(g_ram[0x0505], 0x08);
    EXPECT_EQ(g_ram[0x0E06], 0x55);
    EXPECT_EQ(g_ram[0x0E07], 0x55);
    EXPECT_EQ(g_cpu.db, 0x06);
    EXPECT_EQ(g_cpu.a & 0xFF, 0xFF);
    EXPECT_EQ(g_cpu.x, 0xB8B0) << "the list's end byte";
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
  k = one("B37B empty list", 0x01B37B, 0x7E, [] { set_word(0x19F1, 0x0E07); });
  both(k, [] {
    EXPECT_EQ(g_ram[kLog], 0);
    EXPECT_EQ(g_cpu.db, 0x06) << "DB = $06 even without an element";
    EXPECT_EQ(g_cpu.x, 0xB8B9);
    EXPECT_EQ(word(0x19EE), 0x22F1);
  });
}

TEST(Unit01_B000Events, TheSecondLookupPostsSoundRunsThePassAndRedraws) {
  Scenario k = one("B418", 0x01B418, 0x7E, nullptr);
  both(k, [] {
    EXPECT_EQ(g_ram[0x0505], 0x33);
    EXPECT_EQ(g_ram[mark(0x27)], 0x27);
    EXPECT_EQ(calls(), (Calls{{kRedraw, 0x27}}));
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.db, 0x7E);
  });
}

// ---------------------------------------------------------------- $B3CF, $BAD7

TEST(Unit01_B000Events, TheOneTimePairPatchesTwiceRedrawsOnceAndSetsTheFlag) {
  struct Case {
    const char* what;
    uint16_t arg;
    uint8_t flag;  // the entry's flag number
    uint8_t first, second;
  } cases[] = {{"entry 1", 0x0001, 0x12, 0x41, 0x42},
               {"entry 3, high nibble and $19EF ignored", 0x77F3, 0x14, 0x45, 0x46},
               {"entry 4 from the lookup's area", 0x0004, kMapNumber, 0x07, 0x0C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario k = one(std::string("B3CF ") + c.what, 0x01B3CF, 0x01, [c] { set_word(0x19EE, c.arg); });
    both(k, [&c] {
      EXPECT_EQ(g_ram[mark(c.first)], c.first);
      EXPECT_EQ(g_ram[mark(c.second)], c.second);
      EXPECT_EQ(calls(), (Calls{{kRedraw, c.second}})) << "no redraw after the first patch";
      EXPECT_NE(g_ram[b000::kGameFlags + (c.flag >> 3)], 0) << "the flag is set";
      EXPECT_EQ(g_ram[0x19EF], 0x22);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.db, 0x01);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_B000Events, TheOneTimePairDoesNothingOnceItsFlagIsSet) {
  Scenario k = one("B3CF flag set", 0x01B3CF, 0x7E, [] {
    set_word(0x19EE, 0x1232);
    b000::flag(b000::kGameFlags, 0x13, true);
  });
  both(k, [] {
    EXPECT_EQ(g_ram[mark(0x43)], 0xEE);
    EXPECT_EQ(g_ram[mark(0x44)], 0xEE);
    EXPECT_EQ(g_ram[kLog], 0);
    EXPECT_EQ(word(0x19EE), 0x2200) << "written before the test";
    EXPECT_EQ(g_cpu.x, 6);
    EXPECT_EQ(g_cpu.flag_m, 1);
  });
  k = one("B3CF entry 0", 0x01B3CF, 0x7E, [] { set_word(0x19EE, 0x5670); });
  both(k, [] {
    EXPECT_EQ(word(0x19EE), 0x5670) << "nothing written";
    EXPECT_EQ(g_ram[kLog], 0);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.a, 0);
    EXPECT_EQ(word(0x192B), 0x0000);
  });
}

TEST(Unit01_B000Events, ThePatchEventWritesOnlyTheKindByte) {
  Scenario k = one("BAD7", 0x01BAD7, 0x7E, [] { set_word(0x19EE, 0x0952); });
  both(k, [] {
    EXPECT_EQ(word(0x19EE), 0x2252);
    EXPECT_EQ(g_ram[mark(0x52)], 0x52);
    EXPECT_EQ(calls(), (Calls{{kRedraw, 0x52}}));
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
}

// ---------------------------------------------------------------- differential tables

std::vector<Scenario> all(uint8_t db) {
  std::vector<Scenario> t;
  for (uint16_t cell : {0x0C07, 0x0D07, 0x0E07, 0x0C08})
    t.push_back(one("B37B " + hex(cell), 0x01B37B, db, [cell] { set_word(0x19F1, cell); }));
  for (uint16_t cell : {0x0C07, 0x0C08})
    t.push_back(one("B418 " + hex(cell), 0x01B418, db, [cell] { set_word(0x19F1, cell); }));
  for (uint16_t arg : {0x0001, 0x0000, 0x0003})
    t.push_back(one("B3CF " + hex(arg), 0x01B3CF, db, [arg] {
      set_word(0x19EE, arg);
      b000::flag(b000::kGameFlags, 0x14, true);
    }));
  t.push_back(one("BAD7", 0x01BAD7, db, [] { set_word(0x19EE, 0x0061); }));
  for (Scenario& k : t) k.cuts_per_pc = 2;
  return t;
}

TEST(Unit01_B000Events, EveryEventAgreesAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, all(0x01), 300);
}

TEST(Unit01_B000Events, EveryEventAgreesAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, all(0x7E), 300);
}

}  // namespace
