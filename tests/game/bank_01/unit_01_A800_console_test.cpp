// The record-table services of $01:A800-$AFFF on the console core
// (tests/game/harness.h over SnesInit), with their interpreted remainders:
// the selected block copy over the copy step and its block move, the cell
// index with the real multiplier, values asserted on the machine the runs
// leave, and every routine's native runs compared with interpreted ones at
// every boundary, with DB $00, $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/harness.h"

namespace {

using namespace harness;

// As values of P, $20 sets M (8-bit accumulator) and leaves X clear (16-bit index registers),
// while $00 makes both 16 bits wide. Scenarios OR further flag bits into them, such as $40 for V
// or $01 for C.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
constexpr uint32_t kTable = 0x1A72;   // record 0's state byte
constexpr uint32_t kRecord = 26;
constexpr uint32_t kBank7F = 0x10000;  // work-RAM offset of $7F:0000

// Record n starts at $1A72 + 26 n. Record 22 therefore starts at $1CAE, the last byte that the
// table clear zeroes.
uint32_t rec(int n) { return kTable + kRecord * (uint32_t)n; }
uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// The game image's tables these routines read: the copy destinations at
// $01:A5E0 (slot k: $0400 + $0200 k), the step table at $01:90D5, a few
// pictures at $00:F13C; the map and its attribute words in bank $7F; the
// record table with every record on a cell of its own.
void world() {
  // The destinations repeat every eight slots, so slot $83 expects the same $0A00 as slot 3, and
  // the tests can compute them with slot & 7.
  for (uint32_t k = 0; k < 128; k++) {
    const uint16_t w = (uint16_t)(0x0400 + 0x0200 * (k & 7));
    set_rom(0x01A5E0 + 2 * k, {(uint8_t)w, (uint8_t)(w >> 8)});
  }
  // Four pairs of signed steps, the first byte for $197F and the second for $1980. Direction 1
  // takes the pair $01, $01, which moves cell (6, 2) to (7, 3).
  set_rom(0x0190D5, {0xFF, 0x00, 0x01, 0x01, 0x00, 0xFF, 0x01, 0x00});
  for (uint32_t p = 0; p < 4; p++)
    set_rom(0x00F13C + 8 * p, {(uint8_t)(0x10 * p), 0x00, (uint8_t)(0x10 * p + 2), 0x40, (uint8_t)(0xF0 + p), 0x80,
                               0x7F, 0xC1});
  for (uint32_t i = 0; i < 0x4000; i++) g_ram[kBank7F + 0x8000 + i] = (uint8_t)(i * 7 + (i >> 5));
  for (uint32_t v = 0; v < 128; v++) set_word(kBank7F + 0xD174 + 2 * v, (uint16_t)(v * 0x0123 ^ 0x8421));
  // 24 records are filled, two more than the clear test's range holds, because a search scenario
  // looks for record 22.
  for (int n = 0; n < 24; n++) {
    // The fill has to come before the fixed fields below, which overwrite parts of it. Its bytes
    // differ from record to record, so a write to the wrong record shows.
    for (uint32_t i = 0; i < kRecord; i++) g_ram[rec(n) + i] = (uint8_t)(n * 13 + i);
    g_ram[rec(n)] = 0x00;
    // Bytes 11 and 12 put record n on cell (n, $40), the coordinates the searches load into $197F
    // and $1980.
    g_ram[rec(n) + 11] = (uint8_t)n;
    g_ram[rec(n) + 12] = 0x40;
    set_word(rec(n) + 0x11, (uint16_t)(0x00F8 + 0x20 * n));
  }
  g_ram[0x1924] = 40;  // the map width
  // Marker values: the tile-word test expects both words unchanged afterwards.
  set_word(0x1987, 0x1357);
  set_word(0x1989, 0x2468);
}

// The copy sources: distinct bytes all over bank $7F's upper half and its
// first page.
void sources() {
  // Starting at $5000 covers the lowest source, $58A0. This overwrites the map and attribute words
  // of world(), so it must run after world() and only in scenarios that need neither.
  for (uint32_t i = 0x5000; i < 0x10000; i++) g_ram[kBank7F + i] = (uint8_t)(i ^ (i >> 8));
  // Two of the copies run past $FFFF and go on in this page. Its different pattern tells a wrapped
  // read from one in the upper pages.
  for (uint32_t i = 0; i < 0x100; i++) g_ram[kBank7F + i] = (uint8_t)(0xA5 ^ i);
}

// A deque keeps its elements in place when it grows at the end. Scenario holds only the c_str()
// pointer, which a vector could leave dangling when it moves short strings.
std::deque<std::string> g_names;  // scenario names outlive the tables
// Builds a scenario whose setup lays out world() first and then applies the case's own changes, so
// these win. An empty setup is allowed and leaves the plain world.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, p, [setup] {
               world();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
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

// ---------------------------------------------------------------- $A865

struct Copy {
  // The selector goes into the low byte of A and the slot into $1937. The rows with selector bit 7
  // clear fit first = $9A20 + $180 * selector modulo $10000: $43 gives $FEA0, and $7F wraps round
  // to $58A0. Rows with bit 7 set have 8 pieces instead of 16.
  uint8_t selector, slot;
  uint16_t first;  // source offset of piece 0
  int pieces;
};
const Copy kCopies[] = {
    {0x00, 3, 0x9A20, 16}, {0x80, 3, 0xD7A0, 8},  {0x7F, 2, 0x58A0, 16},
    {0x43, 1, 0xFEA0, 16}, {0xEA, 5, 0xFF60, 8},  {0x01, 0x83, 0x9BA0, 16},
};

Scenario copy(const Copy& c, uint8_t db) {
  Scenario k = one("A865 " + hex(c.selector) + " slot " + hex(c.slot), 0x01A865, kM1X0, db, [c] {
    sources();
    g_ram[0x1937] = c.slot;
    g_ram[0x192C] = 0xC7;
    // The high byte $5A is noise: the test expects just the low byte in $192B. Y = $2222 is there
    // to be found again after the copy.
    set_regs((uint16_t)(0x5A00 | c.selector), 0x1111, 0x2222);
  });
  k.d = 0x0345;
  // The address of the copy step's block move, the part of the routine that is left to the
  // interpreter.
  k.tier = 0x01A913;
  return k;
}

TEST(Unit01_A800Console, TheSelectedBlockCopyRunsOneStepPerPiece) {
  for (const Copy& c : kCopies) {
    SCOPED_TRACE(hex(c.selector));
    const uint16_t dest = (uint16_t)(0x0400 + 0x0200 * (c.slot & 7));
    both(copy(c, 0x7E), [&c, dest] {
      // Piece k: 16 bytes (the stand-in's block move) from S + 24 k to
      // T + 32 k, the offsets wrapping at $10000.
      for (int p = 0; p < c.pieces; p++)
        for (uint32_t i = 0; i < 16; i++) {
          // The cast makes the source wrap inside the bank. For first = $FF60, piece 7 begins at
          // $FF60 + 168 = $10008, so it reads from $0008, where sources() stored $A5 ^ $08 = $AD.
          const uint16_t from = (uint16_t)(c.first + 24 * p + i);
          const uint8_t want = from < 0x100 ? (uint8_t)(0xA5 ^ from) : (uint8_t)(from ^ (from >> 8));
          ASSERT_EQ(g_ram[kBank7F + (uint16_t)(dest + 32 * p + i)], want) << "piece " << p << " byte " << i;
        }
      // One step too many would make these two bytes equal. The source byte is nonzero in all six
      // rows; for selector 0 it lies at $9BA0 and is $A0 ^ $9B = $3B.
      EXPECT_NE(g_ram[kBank7F + dest + 32 * c.pieces], g_ram[kBank7F + (uint16_t)(c.first + 24 * c.pieces)])
          << "no piece after the last";
      EXPECT_EQ(g_ram[0x192B], c.selector);
      EXPECT_EQ(g_ram[0x192C], 0xC7);
      // Both pointers stay on the last piece and not one past it. For selector 0 in slot 3 they
      // end at $9A20 + 360 = $9B88 and $0A00 + 480 = $0BE0.
      EXPECT_EQ(word(0x192D), (uint16_t)(c.first + 24 * (c.pieces - 1)));
      EXPECT_EQ(word(0x192F), (uint16_t)(dest + 32 * (c.pieces - 1)));
      EXPECT_EQ(g_ram[0x1931], 0x04);
      EXPECT_EQ(g_ram[0x1932], 0x7F);
      EXPECT_EQ(g_ram[0x1933], 0x00);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x00);
      EXPECT_EQ(g_cpu.d, 0x0345);
      EXPECT_EQ(g_cpu.db, 0x7E);
      // This holds because the copy is called with DB $7E, which is nonzero and has bit 7 clear.
      // Pulling DB $00 would set Z.
      EXPECT_EQ(g_cpu.flag_n, 0) << "N and Z of the pulled DB";
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.y, 0x2222) << "the step gives Y back";
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// A deadline at the copy step's block move yields there, with the step's
// registers loaded.
TEST(Unit01_A800Console, ACopyDeadlineAtTheBlockMoveYieldsThere) {
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, copy(kCopies[1], 0x7E), 0x01A913, &at), 0x01A913u);
  // A block move takes its length less one in A, so $000F means 16 bytes. X still holds the first
  // source of the row, so the cut falls in piece 0, and D points at the step's own variables.
  EXPECT_EQ(at.a, 0x000F);
  EXPECT_EQ(at.x, 0xD7A0);
  EXPECT_EQ(at.d, 0x192B);
}

TEST(Unit01_A800Console, TheTableClearZeroesEveryRecordAndTheByteAfter) {
  for (uint8_t db : {0x00, 0x7E}) {
    // P enters with C set and the check expects it set at the end. The $99 goes in after world()
    // and marks the first byte that the clear must leave alone.
    Scenario k = one("AF56", 0x01AF56, kM1X0 | 0x01, db, [] { g_ram[0x1CAF] = 0x99; });
    both(k, [] {
      for (uint32_t a = kTable; a <= 0x1CAE; a++) ASSERT_EQ(g_ram[a], 0) << std::hex << a;
      EXPECT_EQ(g_ram[0x1CAF], 0x99);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
    CpuState at{};
    EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x01AF69, &at), 0x01AF69u);
    // $023B is 571, one less than 572 = 22 records of 26 bytes. The range checked above, $1A72 to
    // $1CAE, is one byte longer.
    EXPECT_EQ(at.a, 0x023B);
  }
}

// ---------------------------------------------------------------- $AF1A, $AEE7, $AE8A

// In the system banks the interpreter runs the multiplier.
TEST(Unit01_A800Console, TheCellIndexMultipliesInTheSystemBanks) {
  for (uint8_t p : {kM1X0, kM0X0}) {
    // The largest inputs: 255 * 255 + 255 = $FF00 still fits in 16 bits, which is why carry is
    // expected clear. The result comes back with M clear whichever width the caller had.
    Scenario k = one("AF1A 255 " + hex(p), 0x01AF1A, p, 0x00, [] {
      g_ram[0x197F] = 255;
      g_ram[0x1980] = 255;
      g_ram[0x1924] = 255;
    });
    k.tier = 0x01AF28;
    both(k, [] {
      EXPECT_EQ(g_cpu.x, 0xFF00);
      EXPECT_EQ(g_cpu.a, 0xFF00);
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_cpu.flag_m, 0);
    });
  }
}

TEST(Unit01_A800Console, TheProbeStepsIndexesAndReadsTheCell) {
  for (uint8_t db : {0x00, 0x01}) {
    Scenario k = one("AEE7 dir 1", 0x01AEE7, kM1X0 | 0x40, db, [] {
      g_ram[0x1981] = 1;
      g_ram[0x197F] = 6;
      g_ram[0x1980] = 2;
      set_regs(0, 26 * 4, 0x0001);
    });
    both(k, [] {
      // After the step the cell is 7 + 3 * 40 = 127, which holds the low byte of 127 * 7 + 3, $7C.
      // Attribute word $7C is $8CF4 ^ $8421 = $08D5; bit 7 of a cell plays no part in that index.
      const uint32_t cell = 7 + 3 * 40;
      const uint8_t b = g_ram[kBank7F + 0x8000 + cell];
      EXPECT_EQ(g_ram[0x197F], 7);
      EXPECT_EQ(g_ram[0x1980], 3);
      EXPECT_EQ(g_ram[0x1982], b);
      EXPECT_EQ(word(0x1983), word(kBank7F + 0xD174 + 2 * (b & 0x7F)));
      EXPECT_EQ(g_cpu.a, word(0x1983));
      EXPECT_EQ(g_cpu.x, 26 * 4);
      EXPECT_EQ(g_cpu.y, 1);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
    });
  }
}

TEST(Unit01_A800Console, TileWordsThroughTheCallersDataBank) {
  for (uint8_t db : {0x00, 0x01, 0x7E})
    for (uint8_t p : {kM1X0, kM0X0}) {
      Scenario k = one("AE8A " + hex(p), 0x01AE8A, p, db, [] { set_regs(0xFFFF, 26 * 2, 8 * 3); });
      // The first word is $0138 + $30 = $0168 with bits 1 to 5 of the old high byte $1C kept,
      // giving $1D68.
      both(k, [] {
        // Record 2: base $0138, picture 3: offsets $30, $32, $F3, $7F.
        EXPECT_EQ(word(rec(2) + 1), (uint16_t)((((2 * 13 + 2) & 0x3E) | 0x01) << 8 | 0x68));
        // Here the offset carries into the high byte: $0138 + $F3 = $022B. Old bits $20, the
        // picture's $80 and the carried $02 make $A2, so the word is $A22B.
        EXPECT_EQ(word(rec(2) + 5), (uint16_t)((((2 * 13 + 6) & 0x3E) | 0x82) << 8 | 0x2B));
        EXPECT_EQ(word(0x1987), 0x1357);
        EXPECT_EQ(word(0x1989), 0x2468);
        EXPECT_EQ(g_cpu.x, 26 * 2);
        EXPECT_EQ(g_cpu.y, 24);
      });
    }
}

// ---------------------------------------------------------------- differential tables

std::vector<Scenario> services(uint8_t db) {
  std::vector<Scenario> t;
  for (uint8_t p : {kM1X0, kM0X0}) {
    Scenario k = one("A901 " + hex(p), 0x01A901, p, db, [] {
      sources();
      set_word(0x192D, 0x9A38);
      set_word(0x192F, 0x0640);
      set_regs(0x1234, 0x5678, 0x0042);
    });
    k.d = 0x0345;
    k.tier = 0x01A913;
    t.push_back(k);
    // $F13C + $0EC3 = $FFFF, so this picture's first word straddles the end of the bank. That case
    // alone expects a hand-over, at $AEB2; the picture at offset 8 expects none.
    for (uint16_t y : {0x0008, 0x0EC3}) {
      k = one("AE8A y " + hex(y) + " " + hex(p), 0x01AE8A, p | 0x01, db, [y] { set_regs(0, 26 * 5, y); });
      k.tier = y == 0x0EC3 ? 0x01AEB2 : -1;
      t.push_back(k);
    }
    k = one("AF1A " + hex(p), 0x01AF1A, p, db, [] {
      g_ram[0x197F] = 9;
      g_ram[0x1980] = 7;
    });
    // With DB $7E the multiplier's register addresses are plain work RAM, so no hand-over is
    // expected there.
    k.tier = db == 0x7E ? -1 : 0x01AF28;
    t.push_back(k);
    k = one("AFF0 class 7 " + hex(p), 0x01AFF0, p | 0x80, db, [] {
      // The class is in bits 4 to 6: $F5 gives 7 although bit 7 is set too. Classes 0 and 3
      // further down go to the interpreter at $B008, and class 7 does not.
      g_ram[0x1983] = 0xF5;
      set_regs(0, 26, 0x0777);
    });
    k.tier = -1;
    t.push_back(k);
  }
  for (uint8_t dir : {0x00, 0x83}) {
    Scenario k = one("AEE7 dir " + hex(dir), 0x01AEE7, kM1X0 | 0x03, db, [dir] {
      g_ram[0x1981] = dir;
      // Direction 0 adds $FF to this zero, so the coordinate goes below the map's edge to $FF.
      g_ram[0x197F] = 0;
      g_ram[0x1980] = 0xFF;
      set_regs(0, 26 * 3, 0x8000);
    });
    k.tier = db == 0x7E ? -1 : 0x01AF28;
    t.push_back(k);
    k = one("AEF7 dir " + hex(dir), 0x01AEF7, kM1X0, db, [dir] {
      g_ram[0x1981] = dir;
      g_ram[0x197F] = 0x10;
      g_ram[0x1980] = 0xFF;
    });
    k.tier = -1;
    t.push_back(k);
  }
  for (uint16_t x : {0x0123, 0x9000, 0xA000}) {
    Scenario k = one("AF3A x " + hex(x), 0x01AF3A, kM0X0, db, [x] {
      // The map read at $7F:8000 + X can leave the bank. X = $9000 reaches $80:1000, a mirror of
      // this work-RAM byte, while X = $A000 reaches $80:2000, beyond the mirror, and is expected
      // to go to the interpreter.
      g_ram[0x1000] = 0x93;
      set_regs(0, x, 0);
    });
    k.tier = x == 0xA000 ? 0x01AF3F : -1;
    t.push_back(k);
  }
  for (int cls : {0, 3}) {
    Scenario k = one("AFF0 class " + hex(cls), 0x01AFF0, kM0X0, db, [cls] {
      g_ram[0x1983] = (uint8_t)(cls << 4);
      set_regs(0, 26 * 2, 0x0100);
    });
    k.tier = 0x01B008;
    t.push_back(k);
  }
  Scenario k = one("AF56", 0x01AF56, kM1X0, db, nullptr);
  k.tier = 0x01AF69;
  k.cuts_per_pc = 2;
  t.push_back(k);
  return t;
}

std::vector<Scenario> searches(uint8_t db) {
  std::vector<Scenario> t;
  struct Case {
    const char* what;
    // x is the byte offset of the record that asks, and at names the cell (at, $40), where world()
    // put record at. In "none" record 6 asks about its own cell; in "odd" the offset 27 is no
    // multiple of 26.
    uint16_t x;
    int at;
    int skipped;  // -1: none
  } cases[] = {{"found", 26 * 6, 9, -1}, {"none", 26 * 6, 6, -1}, {"extended", 0, 22, 4}, {"odd", 27, 0, -1}};
  for (const Case& c : cases) {
    Scenario k = one(std::string("AFB7 ") + c.what, 0x01AFB7, kM1X0 | 0x40, db, [c] {
      // Runs after world() has zeroed the state bytes, so just this one record carries $80.
      if (c.skipped >= 0) g_ram[rec(c.skipped)] = 0x80;
      g_ram[0x197F] = (uint8_t)c.at;
      g_ram[0x1980] = 0x40;
      set_regs(0, c.x, 0x0005);
    });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_A800Console, TheServicesAgreeAtEveryBoundaryWithDb00) {
  check_all(GAME_LISTING_IMAGE, services(0x00), 300);
}

TEST(Unit01_A800Console, TheServicesAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, services(0x01), 300);
}

TEST(Unit01_A800Console, TheServicesAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, services(0x7E), 300);
}

TEST(Unit01_A800Console, TheSearchesAgreeAtEveryBoundary) {
  for (uint8_t db : {0x00, 0x01, 0x7E}) {
    SCOPED_TRACE(int(db));
    check_all(GAME_LISTING_IMAGE, searches(db), 300);
  }
}

TEST(Unit01_A800Console, TheBlockCopiesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x00, 0x01, 0x7E})
    for (int i : {1, 4}) {
      // Rows 1 and 4 are the two 8-piece copies, and row 4 is also one whose source wraps past
      // $FFFF.
      Scenario k = copy(kCopies[i], db);
      k.cuts_per_pc = 2;
      t.push_back(k);
    }
  check_all(GAME_LISTING_IMAGE, t, 300);
}

}  // namespace
