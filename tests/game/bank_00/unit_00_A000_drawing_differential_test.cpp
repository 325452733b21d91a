// Differential runs of the tilemap drawing routines ($00:A342-$A3AA,
// $00:A83F-$A8EA, $00:B2F4-$B4C0) through the harness (tests/game/harness.h):
// interpreted only against native, under the bridge's bounce owner with a
// deadline at every native boundary (the copied code of $981B and $9DC9
// included), and called directly without an owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "tests/game/harness.h"
#include "tests/game/script_scenarios.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;
using scripttable::Table;
using scripttable::hex;
using scripttable::word;
using scripttable::stack;

// A direct-page word at D + off, as far as it lies in work RAM.
void dp(uint16_t d, uint16_t off, uint16_t v) {
  for (int i = 0; i < 2; i++) {
    uint16_t at = (uint16_t)(d + off + i);
    if (at < 0x2000) g_ram[at] = (uint8_t)(v >> (8 * i));
  }
}
void dp8(uint16_t d, uint16_t off, uint8_t v) {
  uint16_t at = (uint16_t)(d + off);
  if (at < 0x2000) g_ram[at] = v;
}
// The long pointer at D + off (script pointer $17, drawing pointer $1A).
void ptr(uint16_t d, uint16_t off, uint32_t p) {
  dp(d, off, (uint16_t)p);
  dp8(d, off + 2, (uint8_t)(p >> 16));
}

// ---------------------------------------------------------------- $A342

void range_requests(Table& t) {
  struct Range {
    const char* what;
    uint16_t base, lo, hi;
  } ranges[] = {
      {"empty", 0x8000, 0x8040, 0x0000},        {"range", 0x8000, 0x8040, 0x8080},
      {"odd", 0x8000, 0x8041, 0x8080},          {"below the base", 0x0002, 0x0000, 0x0040},
      {"no low bound", 0x8000, 0xFFFF, 0x0010},
  };
  for (const Range& r : ranges)
    for (uint16_t d : {0x0000, 0x0001, 0x1FB6, 0x1FB7})
      for (uint8_t p : {0x00, 0x20, 0xE3, 0x0B}) {  // M0 and M1 with other flags; decimal
        auto setup = [r, d] {
          dp(d, 0x3F, r.base), dp8(d, 0x41, 0x7F), dp(d, 0x42, 0x5000);
          dp(d, 0x44, r.lo), dp(d, 0x46, r.hi), dp(d, 0x48, 0x9999);
          word(0x00D2, 0x0101);
          set_regs(0xABCD, 0x1357, 0x2468);
        };
        Scenario& k = t.add(std::string("A342 ") + r.what + " d " + hex(d) + " p " + hex(p), 0x00A342, setup);
        k.d = d;
        k.p = p;
        k.db = p == 0xE3 ? 0x00 : 0x7E;
        k.s = 0x0FF0;  // away from the descriptor
      }
  stack(t, "A342", 0x00A342, [] { word(0x46, 0x8080), word(0x44, 0x8040); }, 10);
}

// ---------------------------------------------------------------- $A378, $A39C

void flag_word(Table& t) {
  for (uint16_t flags : {0x0000, 0x0040, 0x0080, 0x00C0, 0x0140})
    for (uint16_t d : {0x0000, 0x0001, 0x1FE1, 0x1FE3}) {
      for (uint32_t e : {0x00A378u, 0x00A39Cu}) {
        Scenario& k = t.add(hex(e) + " flags " + hex(flags) + " d " + hex(d), e, [flags, d] {
          word(0x00D0, flags);
          ptr(d, 0x1A, 0x7E4000);
          dp(d, 0x1D, 0x2000);
          set_regs(0x5555, 0x1357, 0x2468);
        });
        k.d = d;
        k.p = 0x41;
      }
    }
  // The store through the drawing pointer: the bank end, I/O space, the
  // second byte in I/O space.
  for (uint32_t p : {0x7EFFFEu, 0x7EFFFFu, 0x002100u, 0x001FFFu, 0x001FFEu, 0x7F1234u})
    t.add("A39C pointer " + hex(p), 0x00A39C, [p] {
      ptr(0, 0x1A, p);
      dp(0, 0x1D, 0x2000);
    });
  for (uint32_t e : {0x00A378u, 0x00A39Cu}) stack(t, hex(e), e, [] {}, 2);
}

// ---------------------------------------------------------------- $A83F

// Far routines: at $0C:8000 in ROM (Y and A stored, RTL), at $0C:0000 in the
// work-RAM mirror (RTL). They return to $A85C.
void far_routine() {
  set_rom(0x0C8000, {0x8C, 0x00, 0x03, 0x8D, 0x02, 0x03, 0x6B});
  g_ram[0x0000] = 0x6B;
}

// Nothing native calls $A83F: it is entered by dispatch, under the owner.
// Without one its return tree's interpreted goto ends at the far routine's
// return, before the code at $A85C, so the direct runs are left out.
void far_calls(Table& t) {
  for (uint16_t address : {0x8000, 0x0000})
    for (uint16_t d : {0x0000, 0x0001, 0x1FE6}) {
      Scenario& k = t.add("A83F " + hex(address) + " d " + hex(d), 0x00A83F, [address, d] {
        far_routine();
        ptr(d, 0x17, 0x038000);
        set_rom(0x038000, {(uint8_t)address, (uint8_t)(address >> 8), 0x0C, 0x77});
        set_regs(0x1111, 0x2222, 0x3333);
      });
      k.d = d;
    }
  for (uint16_t low : {0xFFFD, 0xFFFE, 0xFFFF})
    t.add("A83F at " + hex(low), 0x00A83F, [low] {
      far_routine();
      ptr(0, 0x17, 0x030000 | low);
      // The operand $0C:8000, its bytes after the wrap in the work-RAM mirror.
      const uint8_t operand[] = {0x00, 0x80, 0x0C};
      for (int i = 0; i < 3; i++) {
        uint16_t a = (uint16_t)(low + i);
        if (a >= 0x8000)
          set_rom(0x030000 | a, {operand[i]});
        else
          g_ram[a] = operand[i];
      }
    });
  stack(t, "A83F", 0x00A83F, [] {
    far_routine();
    ptr(0, 0x17, 0x038000);
    set_rom(0x038000, {0x00, 0x80, 0x0C});
  }, 10);
}

// ---------------------------------------------------------------- drawing pointer

void drawing_pointer(Table& t) {
  struct Pos {
    uint32_t p;
    uint16_t pos;
    uint32_t base;
  } positions[] = {
      {0x7E40CA, 0x0305, 0x7E4000}, {0x7E40CA, 0x0025, 0x7E4000}, {0x7EFFC0, 0x0000, 0x7F1000},
      {0x7E0000, 0xFFFF, 0x7EF000}, {0x7E07FE, 0x1F1F, 0x7E0100},
  };
  for (uint32_t e : {0x00A8BDu, 0x00A8C0u, 0x00A8D1u})
    for (const Pos& q : positions)
      for (uint8_t p : {0x00, 0x09, 0xC3}) {
        Scenario& k = t.add(hex(e) + " " + hex(q.p) + " " + hex(q.pos) + " p " + hex(p), e, [q] {
          ptr(0, 0x1A, q.p);
          dp(0, 0x25, q.pos);
          ptr(0, 0x3F, q.base);
          set_regs(0x4444, 0x1357, 0x2468);
        });
        k.p = p;
      }
  // Direct-page words at D + $1A, $25 and $3F on both sides of $1FFF.
  for (uint32_t e : {0x00A8BDu, 0x00A8C0u, 0x00A8D1u})
    for (uint16_t d : {0x0001, 0x1FC0, 0x1FC1, 0x1FD9, 0x1FDA, 0x1FE4, 0x1FE5}) {
      Scenario& k = t.add(hex(e) + " d " + hex(d), e, [d] {
        ptr(d, 0x1A, 0x7E40CA);
        dp(d, 0x25, 0x0305);
        ptr(d, 0x3F, 0x7E4000);
      });
      k.d = d;
    }
  for (uint32_t e : {0x00A8BDu, 0x00A8C0u, 0x00A8D1u}) stack(t, hex(e), e, [] {}, 4);
}

// ---------------------------------------------------------------- text output

void text_output(Table& t) {
  const uint32_t fns[] = {0x00B2F4, 0x00B2F9, 0x00B49E, 0x00B4A7, 0x00B4B0};
  struct Out {
    uint32_t p;
    uint16_t mode, lo, hi;
  } outs[] = {
      {0x7E4000, 0x0000, 0xFFFF, 0x0000}, {0x7E40CA, 0x0020, 0x4000, 0x4100}, {0x7FFFFE, 0x0000, 0xFFFE, 0xFFFE},
      {0x7E0840, 0x0000, 0x0840, 0x0840}, {0x7EFFFF, 0x0000, 0, 0},           {0x002100, 0x0000, 0, 0},
      {0x001FFF, 0x0000, 0, 0},           {0x001FFE, 0xFFDF, 0, 0},
  };
  for (uint32_t e : fns)
    for (const Out& o : outs) {
      t.add(hex(e) + " " + hex(o.p) + " mode " + hex(o.mode), e, [o] {
        ptr(0, 0x17, 0x038000);
        set_rom(0x038000, {0x34, 0x12});
        ptr(0, 0x1A, o.p);
        dp(0, 0x1D, 0x2400), dp(0, 0x25, 0x0005);
        dp(0, 0x44, o.lo), dp(0, 0x46, o.hi);
        word(0x00DA, o.mode);
      });
    }
  // D + $1A at $1FFD and $1FFE (the long pointer), $1FFF (its word); D + $17
  // and D + $44, $46 likewise.
  for (uint32_t e : fns)
    for (uint16_t d : {0x0001, 0x1FB8, 0x1FB9, 0x1FBA, 0x1FE3, 0x1FE4, 0x1FE5, 0x1FE6, 0x1FE7}) {
      Scenario& k = t.add(hex(e) + " d " + hex(d), e, [d] {
        ptr(d, 0x17, 0x038000);
        set_rom(0x038000, {0x34, 0x12});
        ptr(d, 0x1A, 0x7E4000);
        dp(d, 0x1D, 0x2400);
        dp(d, 0x44, 0x5000), dp(d, 0x46, 0x3000);
      });
      k.d = d;
    }
  for (uint32_t e : fns) stack(t, hex(e), e, [] { ptr(0, 0x17, 0x038000), ptr(0, 0x1A, 0x7E4000); }, 2);
  // The mode word in the data bank.
  for (uint8_t db : {0x00, 0x7F}) {
    Scenario& k = t.add("B4B0 db " + hex(db), 0x00B4B0, [] {
      ptr(0, 0x1A, 0x7E4000);
      g_ram[0x100DA] = 0x20;
    });
    k.db = db;
  }
}

// ---------------------------------------------------------------- boxes

// A box of width w and height h at the pointer p (in DB) with the attribute.
void box_setup(uint16_t d, uint16_t p, uint8_t w, uint8_t h, uint16_t attr) {
  dp(d, 0x1A, p);
  dp(d, 0x1D, attr);
  dp8(d, 0x2A, w), dp8(d, 0x2B, h), dp8(d, 0x2C, 0xEE);
  set_regs(0x1111, 0x2222, 0x3333);
}

const uint32_t kBoxes[] = {0x00AB07, 0x00AB88, 0x00ABCE, 0x00ABE5};

void boxes(Table& t) {
  struct Box {
    uint16_t p;
    uint8_t w, h;
    uint16_t attr;
    uint8_t db;
  } cases[] = {
      {0x4000, 3, 3, 0x0000, 0x7E}, {0x4000, 5, 4, 0x2400, 0x7E}, {0x4010, 4, 5, 0x4000, 0x7F},
      {0x4000, 6, 3, 0x8000, 0x7E}, {0xFFF8, 5, 3, 0x0000, 0x7E},  // the right column in the next bank
      {0xFFB8, 3, 3, 0x0000, 0x7E},                                  // the rows wrap in the bank
      {0x1F40, 5, 3, 0x0000, 0x00}, {0x1FF8, 5, 3, 0x0000, 0x00},  // the right column in I/O space
      {0x1FFF, 3, 3, 0x0000, 0x00}, {0x1FFE, 3, 3, 0x0000, 0x00},  // the left column's word at $2000
  };
  for (uint32_t e : kBoxes)
    for (const Box& b : cases) {
      Scenario& k = t.add(hex(e) + " " + hex(b.p) + " " + std::to_string(b.w) + "x" + std::to_string(b.h) + " attr " +
                              hex(b.attr) + " db " + hex(b.db),
                          e, [b] { box_setup(0, b.p, b.w, b.h, b.attr); });
      k.db = b.db;
    }
  // The highest direct-page word, $64, at $1FFE and $1FFF (a direct page
  // that puts $62 or $64 in I/O space leaves the interpreted row fill no
  // count to run by).
  for (uint32_t e : kBoxes)
    for (uint16_t d : {0x0001, 0x1F9A, 0x1F9B}) {
      Scenario& k = t.add(hex(e) + " d " + hex(d), e, [d] { box_setup(d, 0x4000, 4, 3, 0x2000); });
      k.d = d;
    }
  // The other two boxes are the same code with other constants.
  for (uint32_t e : {0x00AB07u, 0x00AB88u}) stack(t, hex(e), e, [] { box_setup(0, 0x4000, 3, 3, 0); }, 12);
}

void pieces(Table& t) {
  for (uint32_t e : {0x00AD2Du, 0x00AD44u, 0x00AD52u, 0x00AD64u, 0x00AD85u})
    for (uint16_t d : {0x0000, 0x0001, 0x1F9A, 0x1F9B}) {
      Scenario& k = t.add(hex(e) + " d " + hex(d), e, [d] {
        box_setup(d, 0x4000, 5, 4, 0x2400);
        dp(d, 0x62, 2);
        set_regs(0x00FB, 0x0006, 0x4042);
      });
      k.d = d;
    }
  for (uint32_t e : {0x00AD2Du, 0x00AD44u, 0x00AD85u}) stack(t, hex(e), e, [] {
    box_setup(0, 0x4000, 5, 4, 0x2400);
    dp(0, 0x62, 1);
    set_regs(0x00FB, 0x0004, 0x4042);
  }, 10);
  stack(t, "AD64", 0x00AD64, [] {
    box_setup(0, 0x4000, 5, 4, 0x2400);
    dp(0, 0x62, 2);
    set_regs(0x00FB, 0, 8);
  }, 2);
}

void computed_address(Table& t) {
  for (uint16_t x : {0x0000, 0x0001, 0x0003, 0x0040, 0x8000, 0xFFFF})
    for (uint16_t total : {0x1000, 0xFFFF})
      for (uint16_t d : {0x0000, 0x0001, 0x1F9A, 0x1F9B}) {
        Scenario& k = t.add("ABFC x " + hex(x) + " total " + hex(total) + " d " + hex(d), 0x00ABFC, [x, total] {
          word(0x015F, total);
          set_regs(0x5A5A, x, 0x2468);
        });
        k.d = d;
        k.db = 0x12;
      }
  stack(t, "ABFC", 0x00ABFC, [] { set_regs(1, 3, 0); }, 2);
}

void check(void (*group)(Table&), size_t min_native, bool direct = true) {
  Table t;
  group(t);
  for (Scenario& k : t.s) k.direct = direct;
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(UnitA000DrawingDifferential, DrawnRangeRequest) { check(range_requests, 2000); }
TEST(UnitA000DrawingDifferential, FlagWord) { check(flag_word, 200); }
TEST(UnitA000DrawingDifferential, FarCall) { check(far_calls, 100, false); }
TEST(UnitA000DrawingDifferential, DrawingPointer) { check(drawing_pointer, 500); }
TEST(UnitA000DrawingDifferential, ScriptTextOutput) { check(text_output, 300); }
TEST(UnitA000DrawingDifferential, FramedBoxesAndRectangles) { check(boxes, 3000); }
TEST(UnitA000DrawingDifferential, BoxPieces) { check(pieces, 200); }
TEST(UnitA000DrawingDifferential, ComputedAddress) { check(computed_address, 200); }

// ---------------------------------------------------------------- results

Scenario routine(uint32_t target, std::function<void()> setup) {
  return {"result", target, false, 0x00, std::move(setup)};
}

// The far routine runs and its return at $A85C goes back to the command's
// caller (under the owner, see far_calls).
TEST(UnitA000DrawingResults, FarRoutineRunsAndReturns) {
  {
    Scenario k = routine(0x00A83F, [] {
      far_routine();
      ptr(0, 0x17, 0x038000);
      set_rom(0x038000, {0x00, 0x80, 0x0C, 0x77});
    });
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x300] | g_ram[0x301] << 8, 0x7FFF);  // Y at the far entry
    EXPECT_EQ(g_ram[0x302] | g_ram[0x303] << 8, 0x000C);  // A: the bank
    EXPECT_EQ(g_ram[0x17] | g_ram[0x18] << 8 | g_ram[0x19] << 16, 0x038003);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The request as the vertical-blank update finds it.
TEST(UnitA000DrawingResults, DrawnRangeRequest) {
  for (bool owner : {true, false}) {
    SCOPED_TRACE(owner ? "under the owner" : "called");
    Scenario k = routine(0x00A342, [] {
      word(0x3F, 0x8000), g_ram[0x41] = 0x7F, word(0x42, 0x5000), word(0x44, 0x8040), word(0x46, 0x8080);
      set_regs(0xABCD, 0x1357, 0x2468);
    });
    k.p = 0x20;
    k.s = 0x0FF0;
    if (owner)
      run_native(GAME_LISTING_IMAGE, k);
    else
      run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x1EB] | g_ram[0x1EC] << 8, 0x0040);
    EXPECT_EQ(g_ram[0x1ED] | g_ram[0x1EE] << 8, 0x8040);
    EXPECT_EQ(g_ram[0x1EF], 0x7F);
    EXPECT_EQ(g_ram[0x48] | g_ram[0x49] << 8, 0x5020);
    EXPECT_EQ(g_ram[0xD2] & 0xE0, 0xE0);
    EXPECT_EQ(g_cpu.a, 0xABCD);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.s, 0x0FF0);
  }
}

// The picture of a framed box or a rectangle w x h at p: tile constants
// XOR the attribute; the right side is the left one with bit 14 toggled.
struct Tiles {
  uint16_t top, interior, bottom, tl, tr, left, bl, br;
};
const Tiles kSets[] = {
    {0x00FE, 0x00FE, 0x00FE, 0x00FE, 0x00FE, 0x00FE, 0x00FE, 0x00FE},  // $AB07: one tile
    {0x00FC, 0x00FF, 0x80FC, 0x00F7, 0x00F9, 0x00FB, 0x00F8, 0x00FA},
    {0x0045, 0x00FF, 0x8045, 0x0040, 0x0042, 0x0044, 0x0041, 0x0043},
    {0x0075, 0x00FF, 0x8075, 0x0070, 0x0072, 0x0074, 0x0071, 0x0073},
};
uint16_t expected(const Tiles& t, bool rect, int w, int h, int col, int row, uint16_t attr) {
  if (rect) return t.interior ^ attr;
  bool first = row == 0, last = row == h - 1, l = col == 0, r = col == w - 1;
  uint16_t v = first ? (l ? t.tl : r ? t.tr : t.top)
               : last ? (l ? t.bl : r ? t.br : t.bottom)
                      : (l ? t.left : r ? (uint16_t)(t.left ^ 0x4000) : t.interior);
  return v ^ attr;
}

// The rectangle and the three framed boxes, under the owner (the row fill's
// hand-over yields and the caller's rest is interpreted) and called directly
// (the caller goes on natively after the interpreted fill).
TEST(UnitA000DrawingResults, BoxesAsDrawn) {
  struct Case {
    uint8_t w, h;
    uint16_t attr;
  } cases[] = {{3, 3, 0x0000}, {5, 4, 0x4000}, {6, 5, 0x8000}, {4, 3, 0x2C00}};
  for (int set = 0; set < 4; set++)
    for (const Case& c : cases)
      for (bool owner : {true, false}) {
        SCOPED_TRACE(testing::Message() << std::hex << kBoxes[set] << " " << int(c.w) << "x" << int(c.h) << " attr "
                                        << c.attr << (owner ? " under the owner" : " called"));
        Scenario k = routine(kBoxes[set], [c] { box_setup(0, 0x4042, c.w, c.h, c.attr); });
        if (owner)
          run_native(GAME_LISTING_IMAGE, k);
        else
          run_called(GAME_LISTING_IMAGE, k);
        const bool rect = set == 0;
        // One entry around the box on every side stays untouched.
        for (int row = -1; row <= c.h; row++)
          for (int col = -1; col <= c.w; col++) {
            uint32_t at = 0x4042 + 0x40 * row + 2 * col;
            bool inside = row >= 0 && row < c.h && col >= 0 && col < c.w;
            uint16_t want = inside ? expected(kSets[set], rect, c.w, c.h, col, row, c.attr) : 0;
            ASSERT_EQ(g_ram[at] | g_ram[at + 1] << 8, want) << "row " << row << " col " << col;
          }
        EXPECT_EQ(g_ram[0x1A] | g_ram[0x1B] << 8, 0x4042 + 0x40 * c.h);
        EXPECT_EQ(g_ram[0x62] | g_ram[0x63] << 8, rect ? 0 : c.h - 2);
        EXPECT_EQ(g_cpu.s, 0x01F0);
        if (!rect) {
          EXPECT_EQ(g_cpu.x, 0);
          EXPECT_EQ(g_cpu.y, 2 * (c.w - 1));
        }
      }
}

// A right column past the bank's end: its corner lands at the start of the
// next bank, the left one stays in DB.
TEST(UnitA000DrawingResults, RightColumnCarriesIntoTheNextBank) {
  for (bool owner : {true, false}) {
    SCOPED_TRACE(owner ? "under the owner" : "called");
    Scenario k = routine(0x00AB88, [] { box_setup(0, 0xFFF8, 5, 3, 0); });
    if (owner)
      run_native(GAME_LISTING_IMAGE, k);
    else
      run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0xFFF8] | g_ram[0xFFF9] << 8, 0x00F7);    // $7E:FFF8
    EXPECT_EQ(g_ram[0x10000] | g_ram[0x10001] << 8, 0x00F9);  // $7F:0000
    // Row 1 wraps to $7E:0038 in 16 bits (its right column in DB again), and
    // the carry out of that addition puts row 2 at $0079.
    EXPECT_EQ(g_ram[0x0038] | g_ram[0x0039] << 8, 0x00FB);
    EXPECT_EQ(g_ram[0x0040] | g_ram[0x0041] << 8, 0x40FB);
    EXPECT_EQ(g_ram[0x0079] | g_ram[0x007A] << 8, 0x00F8);
    EXPECT_EQ(g_ram[0x0081] | g_ram[0x0082] << 8, 0x00FA);
  }
}

}  // namespace
