// Differential runs of the row-table routines of $00:9000-$9263 through the
// harness (tests/game/harness.h): interpreted only against native, under the
// bridge's bounce owner with a deadline at every native boundary, and called
// directly without an owner: the flag columns, the column routines, the row
// fill and the clear (the block totals and the row values are in
// unit_9000_values_differential_test.cpp), the guards on both sides, the
// stack on both sides of $1FFB and $6004, and the two interpreter rows $92FC
// and $9342. The look-up $02:8AE0 is the fixture of unit_9000_scenarios.h,
// run by the interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/bank_00/unit_00_9000_scenarios.h"

namespace {

using namespace unit9000;

constexpr uint32_t kRow0 = 0x3669;

void pattern_rows() { fill(kRow0, 0xE0, 0x3B); }

void flag_columns(Table& t) {
  for (uint8_t flags : {0x0F, 0xF0, 0x05})
    for (uint8_t x : {0x00, 0x30})
      for (uint8_t db : {0x7E, 0x00}) {
        Scenario& k = t.add("flags " + hex(flags) + " x " + hex(x) + " db " + hex(db), 0x0091A9, false, kM1X1,
                            [flags, x] {
                              pattern_rows();
                              g_ram[0x04E4] = flags;
                              regs(0x1234, x, 0x99);
                            });
        k.d = 0x0400;
        k.db = db;
        k.tier = db == 0x7E ? -1 : 0x91B2;
      }
  // The flag byte at $1FFF (native) and $2000 (hands over).
  for (uint16_t d : {0x1F1B, 0x1F1C}) {
    Scenario& k = t.add("flags d " + hex(d), 0x0091A9, false, kM1X1, [] {
      g_ram[0x1FFF] = 0x0A;
      regs(0, 0x10, 0);
    });
    k.d = d;
    k.tier = d == 0x1F1B ? -1 : 0x91A9;
  }
  // Entered by dispatch: the row store hands over with DB = $00.
  for (uint8_t db : {0x7E, 0x00}) {
    Scenario& k = t.add("flags dispatched db " + hex(db), 0x0091A9, Entry::Dispatch, kM1X1, [] {
      g_ram[0x04E4] = 0x09;
      regs(0, 0x20, 0);
    });
    k.d = 0x0400;
    k.db = db;
  }
  stack_sweep(t, "flags", 0x0091A9, false, kM1X1, [] { regs(0, 0x10, 0); }, 2);
}

void column_routines(Table& t) {
  for (uint32_t e : {0x009253u, 0x009245u})
    for (uint8_t p : {kM1X1, (uint8_t)(kM1X1 | 0x01), (uint8_t)(kM1X1 | 0x09)})
      for (uint8_t db : {0x7E, 0x3F}) {
        Scenario& k = t.add("column " + hex(e) + " p " + hex(p) + " db " + hex(db), e, false, p, [] {
          pattern_rows();
          regs(0xEE, 0x05, 0x44);
        });
        k.db = db;
        k.tier = db == 0x7E ? -1 : (long)(e & 0xFFFF);
      }
  for (uint32_t e : {0x009253u, 0x009245u}) {
    // X at the end of the offsets: the rows lie above the table, in work RAM.
    t.add("column " + hex(e) + " x FF", e, false, kM1X1, [] { regs(0, 0xFF, 0); }).tier = -1;
    stack_sweep(t, "column " + hex(e), e, false, kM1X1, [] { pattern_rows(); }, 2);
  }
}

void row_fill(Table& t) {
  struct Case {
    uint8_t a, y, db;
    int replaced;
  } cases[] = {{0x2E, 0x00, 0x7E, -1}, {0x22, 0x00, 0x00, -1}, {0x27, 0x00, 0x7E, -1}, {0x2E, 0x50, 0x7E, -1},
               {0x2F, 0x00, 0x7E, -1}, {0x38, 0x50, 0x00, -1}, {0x3C, 0x00, 0x7E, -1}, {0xFE, 0x50, 0x7E, -1},
               {0x05, 0x00, 0x7E, 0x3D}, {0x3D, 0x00, 0x7E, 0x05}, {0x3D, 0xC0, 0x7E, -1}};
  for (const Case& c : cases) {
    Scenario& k = t.add("fill " + hex(c.a) + " y " + hex(c.y) + " db " + hex(c.db) + " to " + hex(c.replaced & 0xFF),
                        0x009111, false, kM1X1 | 0x41, [c] {
                          Lookup l;
                          l.value = c.replaced;
                          l.e3_e9[1] = 0x06;
                          lookup_routine(l);
                          pattern_rows();
                          regs(c.a, 0x12, c.y);
                        });
    k.d = 0x0330;
    k.db = c.db;
    k.tier = lookup_tier();  // the look-up, then (on the copy path) the move
  }
  for (uint8_t p : kStates)
    if (!native(0x9111, p))
      t.add("fill p " + hex(p), 0x009111, false, p, [] {
         lookup_routine(Lookup{});
         regs(0x30, 0, 0);
       }).tier = 0x9111;
  stack_sweep(t, "fill", 0x009111, false, kM1X1, [] {
    lookup_routine(Lookup{});
    regs(0x3A, 0, 0x50);
  }, 13);
  for (size_t i = t.s.size() - 18; i < t.s.size(); i++) t.s[i].cuts_per_pc = 1;
}

// (In the other states the interpreter alone runs the clear, which calls
// nothing: nothing native to compare.)
void clear(Table& t) {
  for (uint8_t flags : {0x00, 0x83}) {
    Scenario& k = t.add("clear flags " + hex(flags), 0x009014, false, (uint8_t)(kM1X0 | flags), [] {
      fill(kRow0 - 4, 0xE8, 0x71);
      regs(0x1111, 0x2222, 0x3333);
    });
    k.d = 0x0123;
    k.tier = 0x9028;
  }
  stack_sweep(t, "clear", 0x009014, false, kM1X0, [] {}, 5);
  for (size_t i = t.s.size() - 10; i < t.s.size(); i++) t.s[i].cuts_per_pc = 1;
}

// The rows without functions: the interpreter runs their (stand-in) code and
// calls the bit scan and the column sum natively.
void interpreter_rows(Table& t) {
  t.add("row 92FC", 0x0092FC, false, kM1X1, [] { regs(0x0040, 1, 2); }).tier = 0x92FC;
  t.add("row 9342", 0x009342, false, kM1X1, [] {
     pattern_rows();
     regs(0, 0x03, 0);
   }).tier = 0x9342;
}

TEST(Unit9000RowsDifferential, FlagColumns) { check(flag_columns, 100); }
TEST(Unit9000RowsDifferential, ColumnRoutines) { check(column_routines, 50); }
TEST(Unit9000RowsDifferential, RowFill) { check(row_fill, 300); }
TEST(Unit9000RowsDifferential, Clear) { check(clear, 10); }
TEST(Unit9000RowsDifferential, InterpreterRows) { check(interpreter_rows, 5); }

}  // namespace
