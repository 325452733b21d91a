// The metatile copy lists ($01:B743 with its index doubling $B798, and $BAE7
// with the field redraw) and the object frame redraw $01:BAFA on the console
// core (tests/game/harness.h over SnesInit): values asserted on the machine
// the runs leave, then native runs compared with interpreted ones at every
// boundary, with DB $01 and $7E.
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
using b000::slot;
using b000::word;

constexpr uint8_t kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
constexpr uint32_t kBank7F = 0x10000;
constexpr uint32_t kTable1 = kBank7F + 0xCEF4, kTable2 = kBank7F + 0xD0F4, kTable3 = kBank7F + 0xD174;
constexpr uint32_t kMark = 0x1FE2;  // where the redraw's stand-in notes that it ran

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// A metatile's definition: 4 bytes of table 1, 1 of table 2, 2 of table 3.
struct Metatile {
  uint8_t t1[4], t2, t3[2];
  bool operator==(const Metatile&) const = default;
};
Metatile metatile(int n) {
  Metatile m{};
  for (int i = 0; i < 4; i++) m.t1[i] = g_ram[kTable1 + 4 * (uint32_t)n + (uint32_t)i];
  m.t2 = g_ram[kTable2 + (uint32_t)n];
  for (int i = 0; i < 2; i++) m.t3[i] = g_ram[kTable3 + 2 * (uint32_t)n + (uint32_t)i];
  return m;
}

// Distinct bytes in the three tables; the copy lists of the game image at
// $06:BD62 (offsets from $06:BD78) and their pairs.
void metatiles() {
  for (uint32_t i = 0; i < 0x200 + 0x80 + 0x100; i++) g_ram[kTable1 + i] = (uint8_t)(i * 7 + (i >> 8) + 1);
}
void lists(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& ls) {
  uint16_t at = 0x0010;
  for (const auto& [n, bytes] : ls) {
    set_rom(0x06BD62 + 2 * (uint32_t)n, {(uint8_t)at, (uint8_t)(at >> 8)});
    for (size_t i = 0; i < bytes.size(); i++) set_rom(0x06BD78 + at + (uint32_t)i, {bytes[i]});
    at = (uint16_t)(at + bytes.size() + 2);
  }
}

// In place of the field redraw: the byte of table 2 for metatile 7 at the
// time of the call noted at $00:1FE2, P given back.
void redraw_stand_in() {
  set_rom(0x01C6A1, {0x08, 0xE2, 0x20, 0xAF, 0xFB, 0xD0, 0x7F, 0x8F, 0xE2, 0x1F, 0x00, 0x28, 0x60});
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, (uint8_t)(kM0X0 | 0x41), [setup] {
               metatiles();
               lists({{4, {5, 3, 7, 5, 0xFF}}, {0x34, {9, 2, 0xFF}}, {1, {0xFF, 0x12}}, {2, {6, 6, 0xFF}}});
               redraw_stand_in();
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

// The tables before a run, for comparisons.
std::vector<Metatile> before() {
  std::vector<Metatile> v;
  machine_reset(GAME_LISTING_IMAGE);
  metatiles();
  for (int n = 0; n < 128; n++) v.push_back(metatile(n));
  return v;
}

// ---------------------------------------------------------------- $B743, $B798

TEST(Unit01_B000Metatiles, ChainedPairsCopyTheRedefinedMetatile) {
  const std::vector<Metatile> old = before();
  for (uint16_t arg : {0x0004, 0x2304}) {
    SCOPED_TRACE(hex(arg));
    Scenario k = one("B743 " + hex(arg), 0x01B743, 0x7E, [arg] { set_word(0x19EE, arg); });
    both(k, [&old] {
      for (int n = 0; n < 128; n++) {
        const int from = n == 5 || n == 7 ? 3 : n;
        EXPECT_EQ(metatile(n), old[(size_t)from]) << "metatile " << n;
      }
      EXPECT_EQ(g_cpu.a, 0x00FF);
      EXPECT_EQ(g_cpu.x, 0x0010 + 4) << "the offset of the ending pair";
      EXPECT_EQ(g_cpu.y, 4 * 7) << "4 x the last destination";
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_c, 0) << "as the doubling of the list number left it";
      EXPECT_EQ(g_cpu.flag_n, 0) << "N and Z from the pulled DB";
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.d, 0x0345);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_B000Metatiles, AnEmptyListOrAPairOfOneMetatileChangesNothing) {
  const std::vector<Metatile> old = before();
  struct Case {
    uint8_t list;
    uint16_t x, y;
  } cases[] = {{1, 0x001C, 0x3333}, {2, 0x0022, 4 * 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.list));
    Scenario k = one("B743 list " + hex(c.list), 0x01B743, 0x01, [c] { set_word(0x19EE, c.list); });
    both(k, [&old, &c] {
      for (int n = 0; n < 128; n++) EXPECT_EQ(metatile(n), old[(size_t)n]) << "metatile " << n;
      EXPECT_EQ(g_cpu.a, 0x00FF);
      EXPECT_EQ(g_cpu.x, c.x);
      EXPECT_EQ(g_cpu.y, c.y);
      EXPECT_EQ(g_cpu.db, 0x01);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_c, 0);
    });
  }
}

// DB is $7F from the pull of $7F00 to the pull of the caller's DB: a cut at
// the first pair's table-2 copy sees it.
TEST(Unit01_B000Metatiles, TheTablesAreReachedThroughDataBank7F) {
  Scenario k = one("B743 cut", 0x01B743, 0x01, [] { set_word(0x19EE, 4); });
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x01B76D, &at), 0x01B76Du);
  EXPECT_EQ(at.db, 0x7F);
  EXPECT_EQ(at.y, 5);
  EXPECT_EQ(at.x, 3);
  EXPECT_EQ(g_cpu.db, 0x01);
}

TEST(Unit01_B000Metatiles, TheDoublingShiftsBothIndexRegisters) {
  struct Case {
    uint16_t x, y;
  } cases[] = {{0x0003, 0x0005}, {0x8001, 0x4000}, {0x7FFF, 0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.x));
    Scenario k = one("B798 " + hex(c.x), 0x01B798, 0x7E, [c] { set_regs(0x5555, c.x, c.y); });
    both(k, [&c] {
      EXPECT_EQ(g_cpu.x, (uint16_t)(c.x << 1));
      EXPECT_EQ(g_cpu.y, (uint16_t)(c.y << 1));
      EXPECT_EQ(g_cpu.a, (uint16_t)(c.x << 1));
      EXPECT_EQ(g_cpu.flag_c, c.x >> 15);
      EXPECT_EQ(g_cpu.flag_n, (uint16_t)(c.x << 1) >> 15);
      EXPECT_EQ(g_cpu.flag_z, 0);
    });
  }
}

// ---------------------------------------------------------------- $BAE7

TEST(Unit01_B000Metatiles, TheListEntrySetsTheKindByteAndRedrawsAfterTheCopy) {
  const std::vector<Metatile> old = before();
  Scenario k = one("BAE7", 0x01BAE7, 0x7E, [] {
    set_word(0x19EE, 0x1234);
    g_ram[kTable2 + 7] = 0x77;
  });
  both(k, [&old] {
    EXPECT_EQ(word(0x19EE), 0x2334);
    EXPECT_EQ(metatile(9), old[2]);
    EXPECT_EQ(g_ram[kMark], 0x77) << "the redraw ran";
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
  k = one("BAE7 list 7 changed first", 0x01BAE7, 0x01, [] {
    set_word(0x19EE, 0x0004);
    g_ram[kTable2 + 3] = 0x33;
  });
  both(k, [] {
    EXPECT_EQ(word(0x19EE), 0x2304);
    EXPECT_EQ(g_ram[kMark], 0x33) << "the redraw sees metatile 7 already copied";
  });
}

// ---------------------------------------------------------------- $BAFA

constexpr uint16_t kPose = 0x0130;  // the pose word of pose 6

// Slot 3 owns id $12 and has pose 6; slot 9 owns $02; tile bytes at $00:F13C
// equal to the low byte of their offset, so that tile word 0 of a slot shows
// the frame it was built from (tile base 0).
void redraw_world() {
  b000::full_table();
  b000::sprite_table();
  for (uint32_t i = 0; i < 0x200; i++) set_rom(0x00F13C + i, {(uint8_t)i});
  set_rom(0x00FDCA + 2 * 6, {(uint8_t)kPose, (uint8_t)(kPose >> 8)});
  g_ram[slot(3) + 25] = 0x12;
  g_ram[slot(3) + 16] = 6;
  set_word(slot(3) + 17, 0);
  g_ram[slot(9) + 25] = 0x02;
  g_ram[0x19EE] = 0x12;
}

TEST(Unit01_B000Metatiles, TheRedrawTakesTheFirstSlotOfTheOwnerId) {
  struct Case {
    const char* what;
    uint8_t b14, b14_after;
    bool twin;  // slot 11 owns $12 too
  } cases[] = {{"byte 14 $FF", 0xFF, 0xDF, false}, {"byte 14 $00", 0x00, 0x10, false}, {"two slots", 0x25, 0x15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario k = one(std::string("BAFA ") + c.what, 0x01BAFA, 0x7E, [c] {
      redraw_world();
      g_ram[slot(3) + 14] = c.b14;
      if (c.twin) g_ram[slot(11) + 25] = 0x12;
    });
    both(k, [&c] {
      EXPECT_EQ(g_ram[slot(3) + 14], c.b14_after);
      EXPECT_EQ(g_ram[slot(3) + 1], (uint8_t)(kPose + 8)) << "frame 1 of the pose";
      for (int i = 0; i < 4; i++)
        EXPECT_EQ(word(0x0C02 + 16 * 3 + 4 * (uint32_t)i), word(slot(3) + 1 + 2 * (uint32_t)i))
            << "row 3 of the slot sprite table, entry " << i;
      EXPECT_EQ(g_ram[0x0C00 + 16 * 3], 0x11 + (16 * 3) % 7) << "positions untouched";
      EXPECT_EQ(g_ram[0x192D], 3);
      EXPECT_EQ(g_ram[slot(9) + 14], 9 * 16 + 14 + 1) << "the owner id is the whole byte";
      if (c.twin) { EXPECT_EQ(g_ram[slot(11) + 14], 11 * 16 + 14 + 1); }
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.x, 26 * 3);
      EXPECT_EQ(g_cpu.y, 16 * 3);
      EXPECT_EQ(g_cpu.a, word(slot(3) + 7));
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.d, 0x0345);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_B000Metatiles, WithoutTheOwnerIdNothingIsRedrawn) {
  Scenario k = one("BAFA none", 0x01BAFA, 0x01, [] {
    redraw_world();
    g_ram[0x19EE] = 0x13;
    g_ram[0x192D] = 0x99;
  });
  both(k, [] {
    EXPECT_EQ(g_ram[slot(3) + 14], 3 * 16 + 14 + 1);
    EXPECT_EQ(g_ram[slot(3) + 1], 3 * 16 + 1 + 1);
    EXPECT_EQ(g_ram[0x192D], 0x99);
    for (uint32_t i = 0; i < 0x220; i++) ASSERT_EQ(g_ram[0x0C00 + i], (uint8_t)(0x11 + i % 7)) << i;
    EXPECT_EQ(g_cpu.flag_m, 1) << "M=1 after a failed search";
    EXPECT_EQ(g_cpu.a & 0xFF, 0x13);
    EXPECT_EQ(g_cpu.x, 0x02D8);
    EXPECT_EQ(g_cpu.flag_c, 0);
  });
}

// ---------------------------------------------------------------- differential tables

std::vector<Scenario> all(uint8_t db) {
  std::vector<Scenario> t;
  for (uint16_t arg : {0x0004, 0x2301, 0x0002}) t.push_back(one("B743 " + hex(arg), 0x01B743, db, [arg] {
    set_word(0x19EE, arg);
  }));
  t.push_back(one("B798", 0x01B798, db, [] { set_regs(0, 0x9234, 0x0101); }));
  t.push_back(one("BAE7", 0x01BAE7, db, [] { set_word(0x19EE, 0x5534); }));
  t.push_back(one("BAFA", 0x01BAFA, db, redraw_world));
  t.push_back(one("BAFA none", 0x01BAFA, db, [] {
    redraw_world();
    g_ram[0x19EE] = 0x01;
  }));
  for (Scenario& k : t) {
    k.tier = k.target == 0x01BAE7 ? -2 : -1;
    k.cuts_per_pc = 2;
  }
  return t;
}

TEST(Unit01_B000Metatiles, EveryRoutineAgreesAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, all(0x01), 200);
}

TEST(Unit01_B000Metatiles, EveryRoutineAgreesAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, all(0x7E), 200);
}

}  // namespace
