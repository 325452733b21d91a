// The walking step of $01:93C7 with its position, map-step and pose routines
// and the base graphic, on the console core (tests/game/harness.h over
// SnesInit), entered from a JSR caller in bank $01. The callees that no
// listing holds yet are the stand-ins of tests/game/bank_01/unit_01_9000_world.h and
// the tail of the map cursor set-up in bank_01_F800.s (which logs the cursor
// it was given). Values are
// asserted on the machine both native runs leave; the differential tables
// compare native and interpreted runs at every boundary with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_9000_world.h"

namespace {

using namespace u9000;

constexpr Walk kWalk = {0x0135, 0x00D0, 0x03, 0x20, 0x01, 0x01};

Scenario walk(const Walk& w, uint8_t db, bool change_db = false) {
  Scenario k = one("93C7 speed " + hex(w.speed) + " dir " + hex(w.dir) + " db " + hex(db) + (change_db ? " moved" : ""),
                   0x0193C7, kM1X0, db, [w, change_db] { walk_field(w, change_db); });
  k.tier = -2;  // $82D9 always runs in the interpreter
  return k;
}

// ----------------------------------------------------------------

TEST(Unit01_9000WalkConsole, ThePassesRowsAndCountersOfEachSpeed) {
  struct Case {
    uint8_t speed;
    int passes, rows;
    uint8_t countdown;
    uint16_t counter;
  } cases[] = {{1, 16, 11, 0xFF, 0xFFFF}, {2, 8, 8, 0xFF, 0x0002}, {3, 6, 6, 0xFD, 0x0004}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.speed);
    Walk w = kWalk;
    w.speed = c.speed;
    both(walk(w, 0x7E), [&c] {
      EXPECT_EQ(g_ram[0x1F08], c.passes);
      // The tail of the map cursor set-up ($F9C2) logs the wrapped cursor
      // and $19BF: first for $907B's cell ahead through $F986 (the player's
      // cell, its row 14 saved), then for each row drawn through $F978.
      EXPECT_EQ(word(0x1F0E), 3 * (c.rows + 1));
      EXPECT_EQ(g_ram[0x1F10], 0x03);
      EXPECT_EQ(g_ram[0x1F11], 0x20);
      EXPECT_EQ(g_ram[0x1F12], 14);
      for (int k = 0; k < c.rows; k++) {
        SCOPED_TRACE(k);
        const uint8_t t = (uint8_t)(10 - k);  // the row offset of counter 10 - k
        EXPECT_EQ(g_ram[0x1F13 + 3 * k], 0x3B);  // column 3 - 8, wrapped at W = $40
        EXPECT_EQ(g_ram[0x1F14 + 3 * k], (uint8_t)(0x20 - 5 + t));
        EXPECT_EQ(g_ram[0x1F15 + 3 * k], (14 + t) & 15);  // a saved row 14 with t = 5 gives 3
      }
      for (int p = 0; p < c.passes; p++) {
        SCOPED_TRACE(p);
        EXPECT_EQ(g_ram[0x1F40 + p], (uint8_t)(15 - p * c.speed));
        EXPECT_EQ(g_ram[0x1F60 + p], p <= 10 ? 10 - p : 0xFF);
      }
      EXPECT_EQ(g_ram[0x1926], c.countdown);
      EXPECT_EQ(word(0x1991), c.counter);
      // The drawing passes put the saved column and row back.
      EXPECT_EQ(word(0x19C1), 19);
      EXPECT_EQ(word(0x19C3), 14);
      EXPECT_EQ(word(0x19BD), 19);
      // Only $90BD moves the cell, one to the right.
      EXPECT_EQ(g_ram[0x0E89], 0x04);
      EXPECT_EQ(g_ram[0x0E8A], 0x20);
      EXPECT_EQ(word(0x008E), 0x4031);
      EXPECT_EQ(g_ram[0x1A46], 2);
      EXPECT_EQ(g_cpu.a, 0x4030);
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_9000WalkConsole, TheCallersDataBankComesBackAfterACalleeChangedIt) {
  both(walk(kWalk, 0x7E, true), [] {
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_ram[0x1F08], 16);
    EXPECT_EQ(word(0x008E), 0x4031);
  });
}

// The dash option's check: between the set-up and the first subtraction
// the counters hold 10 and 15 (the first pass's log); a yield there,
// resumed in the interpreter, ends the step as the native run does.
TEST(Unit01_9000WalkConsole, TheCountersBeforeTheFirstSubtractionAndAYieldThere) {
  Walk w = kWalk;
  w.speed = 2;
  Scenario k = walk(w, 0x7E);
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x01945A, &at), 0x01945Au);
  EXPECT_EQ(g_ram[0x1F40], 15);
  EXPECT_EQ(g_ram[0x1F60], 10);
  EXPECT_EQ(g_ram[0x1926], 0xFF);  // the interpreter finished the step
  EXPECT_EQ(word(0x1991), 0x0002);
  EXPECT_EQ(g_ram[0x1F08], 8);
  EXPECT_EQ(g_ram[0x0E89], 0x04);
  EXPECT_EQ(word(0x008E), 0x4031);
  EXPECT_EQ(g_cpu.db, 0x7E);
}

// ----------------------------------------------------------------

TEST(Unit01_9000WalkConsole, TheTileColumnAndRowOfThePosition) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = one("9058 " + hex(p), 0x019058, (uint8_t)(p | 0xC3), 0x7E, [] {
      set_word(0x1900, 0xFFFF);  // bits above 8 ignored
      set_word(0x1902, 0xFFF0);
    });
    both(k, [p] {
      EXPECT_EQ(word(0x19BD), 0x001F);
      EXPECT_EQ(word(0x19BF), 0x0000);  // (15 + 1) AND 15
      EXPECT_EQ(g_cpu.a, 0x0000);
      EXPECT_EQ(g_cpu.p, p | 0xC3);
    });
  }
}

TEST(Unit01_9000WalkConsole, TheTileAheadWrapsTheColumnAndTheRow) {
  struct Case {
    uint8_t dir;
    uint16_t column, row, want_column, want_row;
  } cases[] = {{1, 31, 5, 0, 5}, {3, 0, 5, 31, 5}, {0, 7, 0, 7, 15}, {2, 7, 15, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.dir);
    Scenario k = one("907B " + hex(c.dir), 0x01907B, kM1X0, 0x7E, [c] {
      g_ram[0x19D7] = c.dir;
      set_word(0x19BD, c.column);
      set_word(0x19BF, c.row);
      set_regs(0x12AB, 0x3456, 0x789A);
    });
    both(k, [c] {
      EXPECT_EQ(word(0x19BD), c.want_column);
      EXPECT_EQ(word(0x19BF), c.want_row);
      EXPECT_EQ(g_cpu.a, 0x00AB);  // A's low byte kept, B = 0
      EXPECT_EQ(g_cpu.x, 0x3456);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_m, 1);
    });
  }
}

TEST(Unit01_9000WalkConsole, TheMapStepWrapsAtTheMapEdge) {
  struct Case {
    uint8_t dir, column, row, want_column, want_row;
  } cases[] = {{1, 0x3F, 0x05, 0x00, 0x05}, {3, 0x00, 0x05, 0x3F, 0x05}, {0, 0x10, 0x00, 0x10, 0x2F}};
  for (const Case& c : cases) {
    Scenario k = one("90BD " + hex(c.dir), 0x0190BD, kM1X0, 0x7E, [c] {
      g_ram[0x19D7] = c.dir;
      g_ram[0x0E89] = c.column;
      g_ram[0x0E8A] = c.row;
      g_ram[0x1924] = 0x40;
      g_ram[0x1925] = 0x30;
      set_regs(0, 0x8001, 0);
    });
    both(k, [c] {
      EXPECT_EQ(g_ram[0x0E89], c.want_column);
      EXPECT_EQ(g_ram[0x0E8A], c.want_row);
      EXPECT_EQ(g_ram[0x192D], c.want_column);
      EXPECT_EQ(g_cpu.x, 0x8001);
      EXPECT_EQ(g_cpu.flag_n, 1);  // from the pulled X
    });
  }
}

struct Pose {
  uint8_t state, graphic, countdown;
  int pose;  // -1: $8CB0 not called
  uint8_t state_after;
};

const Pose kPoses[] = {
    {0x90, 0x03, 0x08, -1, 0x90},   {0x80, 0x03, 0x08, 0x06, 0x90}, {0x04, 0x7F, 0x00, 0x10, 0x04},
    {0x00, 0x03, 0x08, 0x07, 0x00}, {0x03, 0x44, 0x08, 0x11, 0x03}, {0x05, 0x85, 0x00, 0x11, 0x05},
    {0x84, 0x7F, 0x08, 0x10, 0x94},
};

Scenario pose(const Pose& c, uint8_t db) {
  Scenario k = one("946C " + hex(c.state) + " " + hex(c.graphic) + " db " + hex(db), 0x01946C, kM1X0 | 0x01, db, [c] {
    g_ram[0x1929] = c.state;
    g_ram[0x0E8B] = c.graphic;
    g_ram[0x1926] = c.countdown;
    g_ram[0x192B] = 0xEE;
    g_ram[0x198F] = 0xEE;
    g_ram[0x1928] = 0x01;
    g_ram[0x19D7] = 0x01;
  });
  return k;
}

TEST(Unit01_9000WalkConsole, ThePoseAndTheVelocityTail) {
  for (const Pose& c : kPoses) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.state << " " << (int)c.graphic);
    both(pose(c, 0x01), [c] {
      EXPECT_EQ(g_ram[0x1929], c.state_after);
      if (c.pose < 0) {
        EXPECT_EQ(g_ram[0x192B], 0xEE);
        EXPECT_EQ(g_ram[0x198F], 0xEE);
      } else {
        EXPECT_EQ(g_ram[0x198F], c.pose);
      }
      // $8C84 ran to its end: speed 1 times the factor of direction 1.
      EXPECT_EQ(word(0x1908), 0x0001);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// ----------------------------------------------------------------

TEST(Unit01_9000WalkConsole, TheBaseGraphic) {
  struct Case {
    uint8_t state, graphic, want;
    uint8_t carry;
  } cases[] = {{0x83, 0x99, 0x10, 1}, {0x05, 0x07, 0x0E, 0}, {0x05, 0x85, 0x0A, 1}};  // C: the CMP, or bit 7 of $0E8B
  for (const Case& c : cases) {
    Scenario k = one("94CD " + hex(c.state) + " " + hex(c.graphic), 0x0194CD, kM1X0, 0x7E, [c] {
      g_ram[0x1929] = c.state;
      g_ram[0x0E8B] = c.graphic;
    });
    both(k, [c] {
      EXPECT_EQ(g_ram[0x198F], c.want);
      EXPECT_EQ(g_cpu.flag_c, c.carry);
    });
  }
}

// ---------------------------------------------------------------- differential

TEST(Unit01_9000WalkConsole, TheWalkingStepAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Walk w = kWalk;
    w.speed = db == 0x01 ? 2 : 3;
    w.dir = db == 0x01 ? 3 : 0;
    Scenario k = walk(w, db, db == 0x7E);
    k.cuts_per_pc = 3;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_9000WalkConsole, ThePositionPoseAndGraphicRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one("9058 " + hex(p) + " db " + hex(db), 0x019058, p, db, [] {
        set_word(0x1900, 0x01FF);
        set_word(0x1902, 0x00F0);
      });
      k.tier = -1;
      t.push_back(k);
    }
    for (uint8_t dir : {0, 1, 2, 3}) {
      Scenario k = one("907B " + hex(dir) + " db " + hex(db), 0x01907B, kM1X0 | 0x08, db, [dir] {
        g_ram[0x19D7] = dir;
        set_word(0x19BD, 31);
        set_word(0x19BF, 0);
      });
      k.tier = -1;
      t.push_back(k);
      k = one("90BD " + hex(dir) + " db " + hex(db), 0x0190BD, kM1X0, db, [dir] {
        g_ram[0x19D7] = dir;
        g_ram[0x0E89] = 0x3F;
        g_ram[0x0E8A] = 0x00;
        g_ram[0x1924] = 0x40;
        g_ram[0x1925] = 0x30;
      });
      k.tier = -1;
      t.push_back(k);
    }
    for (const Pose& c : kPoses) {
      Scenario k = pose(c, db);
      // $8C84 hands over at its first multiplier store with DB $01; the
      // stand-in figure runs in the interpreter.
      const bool figure = !dispatch_row(0x018CB0)->variants[2];
      k.tier = db == 0x01 ? (c.pose >= 0 && figure ? 0x018CB0 : 0x018C88) : (c.pose >= 0 && figure ? 0x018CB0 : -1);
      t.push_back(k);
    }
    for (uint8_t state : {0x83, 0x05}) {
      Scenario k = one("94CD " + hex(state) + " db " + hex(db), 0x0194CD, kM1X0, db, [state] {
        g_ram[0x1929] = state;
        g_ram[0x0E8B] = 0x85;
      });
      t.push_back(k);
    }
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

}  // namespace
