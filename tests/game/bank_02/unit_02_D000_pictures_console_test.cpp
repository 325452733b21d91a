// The picture slot update ($02:D389), the cell picture builder ($02:D4F7),
// its tilemap fill ($02:D5BB) and its tile copy ($02:D66F) on the console
// core, entered from a JSR caller in bank $02 with the listing's stand-in
// records, slot offsets and tile words: a whole picture asserted as the
// natively run builder leaves it (the callees' hand-overs finished by the
// interpreter), and every scenario compared with interpreted runs at every
// boundary, with and without a bounce owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x02F000;  // a JSR caller outside the listings

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, uint16_t d, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db) + " d " + hex(d));
  Scenario k{g_names.back().c_str(), target, false, p, setup};
  k.stub = kStub;
  k.db = db;
  k.d = d;
  return k;
}

// Slot 0's sub-picture entries (source pointer in bank $0B, mask index),
// the mask bytes of planes A and B there, 48 source bytes, a patterned tile
// buffer and an empty tilemap.
void picture_data(uint16_t d, uint8_t sub, uint8_t plane_a, uint8_t plane_b) {
  set_word((uint16_t)(d + 0x39 + 2 * sub), 0x8000);
  set_word((uint16_t)(d + 0x51 + 2 * sub), 0x0100);
  set_rom(0x0A8100, {plane_a, 0x5A});
  set_rom(0x0A840C, {plane_b, 0x0F});
  for (uint16_t i = 0; i < 48; i++) set_rom(0x0B8000 + i, {(uint8_t)(0x90 + i)});
  for (uint32_t i = 0; i < 0x100; i++) g_ram[0x3800 + i] = (uint8_t)(0xC0 ^ i);
  for (uint32_t i = 0; i < 0x200; i++) g_ram[0xAB00 + i] = 0;
}

// ---------------------------------------------------------------- values

// Kind 3 (the stand-in record: 2 x 2 cells, source bank $0B) in slot 0:
// cells 0 and 2 written from the source, cell 1 cleared, cell 3 kept;
// cell 2 has plane B too, so its entry gets palette 1.
TEST(Unit02_D000PicturesConsole, TheBuilderLeavesTheWholePicture) {
  Scenario k = one("D4F7 picture", 0x02D4F7, kM1X1, 0x7E, 0x0A00, [] {
    g_ram[0x0A00] = 1;
    g_ram[0x0A83] = 0;
    g_ram[0x0A20] = 0x03;
    g_ram[0x0A21] = 0;
    picture_data(0x0A00, 0, 0xA0, 0x60);
    set_regs(0x1234, 0x0056, 0x0078);
  });
  run_called(GAME_LISTING_IMAGE, k);
  // Row $0E - 2, column $04 less half the width: entries from $7E:AB06.
  const uint32_t entries[4] = {0xAB06, 0xAB08, 0xAB46, 0xAB48};
  const uint8_t high[4] = {0x21, 0x21, 0x25, 0x21};
  for (int c = 0; c < 4; c++) {
    EXPECT_EQ(g_ram[entries[c]], c) << "tile number, cell " << c;
    EXPECT_EQ(g_ram[entries[c] + 1], high[c]) << "cell " << c;
  }
  auto tile = [](int c) { return std::vector<uint8_t>(g_ram + 0x3800 + 32 * c, g_ram + 0x3820 + 32 * c); };
  auto written = [](int first) {
    std::vector<uint8_t> t;
    for (int i = 0; i < 16; i++) t.push_back((uint8_t)(0x90 + first + i));
    for (int i = 16; i < 24; i++) {
      t.push_back((uint8_t)(0x90 + first + i));
      t.push_back(0);
    }
    return t;
  };
  std::vector<uint8_t> kept;
  for (int i = 0; i < 32; i++) kept.push_back((uint8_t)(0xC0 ^ (0x60 + i)));
  EXPECT_EQ(tile(0), written(0));
  EXPECT_EQ(tile(1), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(tile(2), written(24));
  EXPECT_EQ(tile(3), kept);
  EXPECT_EQ(word(0x0A69), 0x8030) << "two tiles of source";
  EXPECT_EQ(word(0x0A70), 0x3880);
  EXPECT_EQ(word(0x0A72), 0xAB86);
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A2D, g_ram + 0x0A31), (std::vector<uint8_t>{0x03, 0x0C, 0x02, 0x02}))
      << "the slot's placement record";
  EXPECT_EQ(g_cpu.a & 0xFF, 0x34);
  EXPECT_EQ(g_cpu.x, 0x0056);
  EXPECT_EQ(g_cpu.p, kM1X1);
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// A changed kind builds from sub-picture 0 and records the kind; kind $FF
// with a previous kind 4 brings it back with its record's last sub-picture
// (the stand-in record of key $05: last 2).
TEST(Unit02_D000PicturesConsole, TheSlotUpdateKeepsItsBookkeeping) {
  for (uint8_t p : {kM0X0, kM1X1}) {
    SCOPED_TRACE((int)p);
    Scenario changed = one("D389 changed " + hex(p), 0x02D389, p, 0x7E, 0x0A00, [] {
      g_ram[0x0A00] = 1;
      g_ram[0x0A01] = 1;
      g_ram[0x0A02] = 0x03;
      g_ram[0x0A0D] = 0x05;
      g_ram[0x0A07] = 0;
      g_ram[0x0A10] = 0;
      g_ram[0x0AEA] = 0x10;
      g_ram[0x04B3] = 0x77;
      picture_data(0x0A00, 0, 0x80, 0x00);
    });
    run_called(GAME_LISTING_IMAGE, changed);
    EXPECT_EQ(g_ram[0x0A0D], 0x03);
    EXPECT_EQ(g_ram[0x0A10], 0x00);
    EXPECT_EQ(g_ram[0x0A7B], 1);
    EXPECT_EQ(g_ram[0x0A83], 1);
    EXPECT_EQ(g_ram[0x0AEA], 0x11);
    EXPECT_EQ(g_ram[0x0A13], 0x77);
    EXPECT_EQ(g_ram[0xAB07], 0x21) << "the picture's first entry";
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.s, 0x01F0);

    Scenario restore = one("D389 restore " + hex(p), 0x02D389, p, 0x7E, 0x0A00, [] {
      g_ram[0x0A00] = 1;
      g_ram[0x0A02] = 0xFF;
      g_ram[0x0A0D] = 0x04;
      g_ram[0x0A07] = 0x09;
      g_ram[0x0A10] = 0x02;
      picture_data(0x0A00, 2, 0x00, 0x00);
    });
    run_called(GAME_LISTING_IMAGE, restore);
    EXPECT_EQ(g_ram[0x0A02], 0x04);
    EXPECT_EQ(g_ram[0x0A07], 0x02);
    EXPECT_EQ(g_ram[0x0A1D], 1);
    EXPECT_EQ(g_ram[0x0A7B], 0);
    // The record's data bytes; the placement then rewrites DP $16 and $17.
    EXPECT_EQ(g_ram[0x0A15], 0x0B);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A18, g_ram + 0x0A1D), (std::vector<uint8_t>{0x03, 0x03, 0x09, 0x00, 0x02}));
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Kind $FF everywhere: the builder returns at once, so the slot update's
// loop runs natively; a deadline after the builder's first return yields at
// $D3CC and the interpreter goes on with the loop to the same end.
TEST(Unit02_D000PicturesConsole, TheSlotUpdateResumesItsLoopAfterADeadline) {
  Scenario k = one("D389 cut", 0x02D389, kM1X1, 0x7E, 0x0A00, [] {
    g_ram[0x0A00] = 2;
    g_ram[0x0A02] = 0xFF;
    g_ram[0x0A03] = 0xFF;
    g_ram[0x0A0D] = 0xFF;
    g_ram[0x0A0E] = 0xFF;
    g_ram[0x0A07] = 3;
    g_ram[0x0A10] = 5;  // builds 0 to 3
    g_ram[0x0A08] = 1;
    g_ram[0x0A11] = 1;
  });
  run_native(GAME_LISTING_IMAGE, k);
  const std::vector<uint8_t> whole(g_ram, g_ram + 0x20000);
  const CpuState end = g_cpu;
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x02D3CC, &at), 0x02D3CCu);
  EXPECT_EQ(at.a & 0xFF, 0) << "the first sub-picture";
  EXPECT_EQ(at.x, 0);
  EXPECT_TRUE(std::vector<uint8_t>(g_ram, g_ram + 0x20000) == whole);
  EXPECT_EQ(g_cpu.a, end.a);
  EXPECT_EQ(g_cpu.x, end.x);
  EXPECT_EQ(g_cpu.s, end.s);
  EXPECT_EQ(g_ram[0x0A83], 2);
  EXPECT_EQ(g_ram[0x0A7B], 1);
}

// ---------------------------------------------------------------- differential

struct SlotCase {
  const char* name;
  uint8_t kind, previous, last, previous_last;
  long tier;
};
const SlotCase kChanged = {"changed", 0x03, 0x05, 0, 0, 0x02D7B4}, kRestore = {"restore", 0xFF, 0x04, 9, 2, 0x02D7B4},
               kMore = {"more", 0x03, 0x03, 1, 0, 0x02D7B4}, kNone = {"none", 0xFF, 0xFF, 2, 4, -1};

void slot_updates(std::vector<Scenario>& t, const SlotCase& c) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint8_t p : {kM0X0, kM1X1}) {
        // Off the group's direct page the records land where the
        // builder does not read them: only the cheap case there.
        if (d != 0x0A00 && c.tier != -1) continue;
        Scenario k = one(std::string("D389 ") + c.name + " " + hex(p), 0x02D389, p, db, d, [c, d] {
          g_ram[(uint16_t)(d + 0x00)] = 1;
          g_ram[(uint16_t)(d + 0x01)] = 1;
          g_ram[(uint16_t)(d + 0x02)] = c.kind;
          g_ram[(uint16_t)(d + 0x0D)] = c.previous;
          g_ram[(uint16_t)(d + 0x07)] = c.last;
          g_ram[(uint16_t)(d + 0x10)] = c.previous_last;
          g_ram[0x04B3] = 0x3C;
          for (uint8_t sub = 0; sub < 4; sub++) picture_data(d, sub, 0xA5, 0x3C);
          set_regs(0x4455, 0x0066, 0x0077);
        });
        k.tier = c.tier;
        // The callees' loops repeat their boundaries; two cuts per PC.
        if (c.tier != -1) k.cuts_per_pc = 2;
        t.push_back(k);
    }
}

struct BuildCase {
  uint8_t kind, slot, sub;
  long tier;
};

void builds(std::vector<Scenario>& t, const BuildCase& c) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01}) {
      // With D $0A01 the cell count is read one byte on (the record's last
      // byte as its high half): kind 1 gives 256 cells, the others more.
      if (d != 0x0A00 && c.kind == 0x03) continue;
      Scenario k = one("D4F7 " + hex(c.kind) + " " + hex(c.slot), 0x02D4F7, kM1X1, db, d, [c, d] {
        g_ram[(uint16_t)(d + 0x00)] = 1;
        g_ram[(uint16_t)(d + 0x83)] = c.slot;
        g_ram[(uint16_t)(d + 0x20)] = c.kind;
        g_ram[(uint16_t)(d + 0x21)] = c.sub;
        for (uint8_t sub = 0; sub < 8; sub++) picture_data(d, sub, 0xA5, 0x3C);
        set_regs(0x1234, 0x0056, 0x0078);
      });
      k.tier = c.tier;
      k.cuts_per_pc = d != 0x0A00 ? 1 : 2;
      t.push_back(k);
    }
}

void fills(std::vector<Scenario>& t) {
  struct Case {
    uint8_t slot, width;
    uint16_t cells;
  } cases[] = {{0, 2, 4}, {1, 3, 7}, {0x81, 1, 2}};
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (const Case& c : cases) {
        Scenario k = one("D5BB " + hex(c.slot) + " " + hex(c.width), 0x02D5BB, kM1X0, db, d, [c, d] {
          g_ram[(uint16_t)(d + 0x00)] = 1;
          g_ram[(uint16_t)(d + 0x83)] = c.slot;
          g_ram[(uint16_t)(d + 0x18)] = c.width;
          g_ram[(uint16_t)(d + 0x19)] = 2;
          set_word((uint16_t)(d + 0x1A), c.cells);
          fill(0xA800, 0x800, 0x11);
          set_regs(0x1234, 0x0056, 0x0078);
        });
        k.tier = 0x02D5C8;
        t.push_back(k);
    }
}

void copies(std::vector<Scenario>& t) {
  struct Case {
    const char* name;
    uint8_t db, bank;
    uint16_t source;
    long tier;
  } cases[] = {{"rom", 0x02, 0x0B, 0x8000, 0x02D678},  {"wram", 0x7E, 0x7E, 0x1000, -1},
               {"carry", 0x7E, 0x7E, 0x00F0, -1},      {"word at FFFF", 0x7E, 0x7E, 0xFFFE, 0x02D689},
               {"second loop", 0x7E, 0x7E, 0xFFEF, 0x02D69C}, {"io source", 0x7E, 0x0B, 0x8000, 0x02D68F}};
  for (uint16_t d : {0x0A00, 0x0A01})
    for (const Case& c : cases) {
      Scenario k = one(std::string("D66F ") + c.name, 0x02D66F, kM1X0, c.db, d, [c, d] {
        g_ram[(uint16_t)(d + 0x15)] = c.bank;
        set_word((uint16_t)(d + 0x69), c.source);
        set_word((uint16_t)(d + 0x70), 0x3860);
        for (uint16_t i = 0; i < 25; i++) g_ram[(uint16_t)(c.source + i)] = (uint8_t)(0x40 + i);
        for (uint16_t i = 0; i < 48; i++) set_rom(0x0B8000 + i, {(uint8_t)(0x90 + i)});
        fill(0x3860, 0x20, 0x66);
        set_regs(0x9900, 0x0056, 0x4321);
      });
      k.tier = c.tier;
      t.push_back(k);
    }
  // The pointer at D + $69 on both sides of low work RAM's end: the
  // direct-page load of the tile address at D + $70 hands over first.
  for (uint16_t d : {0x1F95, 0x1F96}) {
    Scenario k = one("D66F pointer " + hex(d + 0x69), 0x02D66F, kM1X0, 0x7E, d, [d] {
      g_ram[(uint16_t)(d + 0x15)] = 0x7E;
      set_word((uint16_t)(d + 0x69), 0x1000);
    });
    k.tier = 0x02D67B;
    t.push_back(k);
  }
}

void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    long ends;
  } fns[] = {{0x02D389, kM0X0, -1}, {0x02D389, kM1X1, -1}, {0x02D4F7, kM1X1, -1}, {0x02D5BB, kM1X0, 0x02D5C8},
             {0x02D66F, kM1X0, 0x02D678}};
  for (const Fn& f : fns)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = one(hex(f.entry) + " " + hex(f.p) + " s " + hex(s), f.entry, f.p, 0x02, 0x0A00, [] {
        g_ram[0x0A00] = 1;
        g_ram[0x0A02] = 0xFF;
        g_ram[0x0A0D] = 0xFF;
        g_ram[0x0A20] = 0xFF;
        set_word(0x0A1A, 3);
        g_ram[0x0A18] = 2;
      });
      k.s = s;
      k.tier = s == 0x1FFD ? (long)f.entry : f.ends;
      t.push_back(k);
    }
}

TEST(Unit02_D000PicturesConsole, TheSlotUpdateOfAChangedKindAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_updates(t, kChanged);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D000PicturesConsole, TheSlotUpdateOfARestoreAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_updates(t, kRestore);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D000PicturesConsole, TheSlotUpdateOfNewSubPicturesAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_updates(t, kMore);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D000PicturesConsole, TheSlotUpdateWithoutPicturesAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_updates(t, kNone);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_D000PicturesConsole, TheBuilderOfAFourCellPictureAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  builds(t, {0x03, 0, 0, 0x02D7B4});
  check_all(GAME_LISTING_IMAGE, t, 50);
}

TEST(Unit02_D000PicturesConsole, TheBuilderOfASixteenCellPictureAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  builds(t, {0x01, 1, 1, 0x02D7B4});
  check_all(GAME_LISTING_IMAGE, t, 50);
}

TEST(Unit02_D000PicturesConsole, TheBuilderWithoutAPictureAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  builds(t, {0xFF, 0, 0, -1});
  check_all(GAME_LISTING_IMAGE, t, 50);
}

TEST(Unit02_D000PicturesConsole, TheTilemapFillAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  fills(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D000PicturesConsole, TheTileCopyAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  copies(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_D000PicturesConsole, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 40);
}

}  // namespace
