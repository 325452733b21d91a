// The stepping commands of $01:B000-$BFFF on the console core with their
// callees' stand-ins: one object walked step by step ($BB96, $BF56, $BFA6),
// two objects stepped together ($B9FE, $BA3B, $B9EB) and the two fixed
// walks ($B9C1, $BA71), the handlers of the argument byte $19EE ($BC1B,
// $BE93, $BB54, $BAA7) and the coordinate step of two slots ($B6FA, $B70B).
// Values are asserted on the machine the runs leave; every scenario's native
// runs are compared with interpreted ones, cut by a deadline at native
// boundaries (inside the waits too) and finished in the interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/harness_values.h"
#include "tests/game/bank_01/unit_01_B000_world.h"

namespace {

using namespace harness;
using namespace b000;

// Bit 5 of P is M and bit 4 is X, so $20 enters with an 8-bit accumulator and 16-bit index
// registers, and $00 with all three 16 bits wide.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings

// Object k with owner id, state byte, slot byte 14 and pose; its grid
// position at ($40, $40) and its coordinate words cleared.
void object(int k, uint8_t id, uint8_t state, uint8_t b14, uint8_t pose = 1) {
  g_ram[slot(k)] = state;
  g_ram[slot(k) + 25] = id;
  g_ram[slot(k) + 14] = b14;
  g_ram[slot(k) + 16] = pose;
  // Both coordinates start at $40, well away from 0, so up to 64 steps in a negative direction do
  // not wrap the byte.
  g_ram[slot(k) + 11] = 0x40;
  g_ram[slot(k) + 12] = 0x40;
}
// The byte widens to int before the subtraction, so a step back reads as a negative number: $3F
// gives -1, not 255.
int dx(int k) { return g_ram[slot(k) + 11] - 0x40; }
int dy(int k) { return g_ram[slot(k) + 12] - 0x40; }

Scenario one(const std::string& name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k{kept_name(name + " db " + hex(db)), target, false, p, [setup] {
               stand_ins();
               step_stand_ins();
               sprite_table();
               full_table();
               // The two-object stepping adds one to this byte per step, so the tests expect $40
               // plus the step count.
               g_ram[0x19F7] = 0x40;
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  return k;
}

// Everything but the stack below the stub and the search's two bytes is as
// the set-up left it.
void expect_only_search_bytes_written(const Scenario& k) {
  // run_native does its own set-up, so this reset and set-up serve only to take the snapshot. The
  // set-up has to write the same bytes each time it is called, or the comparison below fails for
  // no reason of the routine's.
  machine_reset(GAME_LISTING_IMAGE);
  k.setup();
  std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
  run_native(GAME_LISTING_IMAGE, k);
  for (uint32_t a = 0; a < 0x20000; a++) {
    // The exempt stack window is 33 bytes, $01F0 down to $01D0, and includes the stub's return
    // address. A routine that pushes deeper than that fails here. $1A62 and $1A63 are the search's
    // countdown and the last slot it examined.
    if ((a >= 0x01D0 && a <= 0x01F0) || a == 0x1A62 || a == 0x1A63) continue;
    // An assertion, so the first differing address ends the test instead of reporting one line for
    // each byte of 128 KiB.
    ASSERT_EQ(g_ram[a], before[a]) << std::hex << a;
  }
  // Carry clear is the search's answer for no match, and it has to survive up to the routine's
  // return.
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ----------------------------------------------------------------

constexpr int kObj = 3;  // the walked object: slot 3, owner id 5
// 26 x 3 = 78, the byte offset into the slot table that the routines keep in X.
constexpr uint16_t kObjOffset = 26 * kObj;

// One row of input and expected result. arg goes to $19EE, with the owner id in its low four bits
// and the step count in its high four: $35 is three steps of owner 5. dir_arg goes to $19EF. dx,
// dy, dir and b14_after are what the run must leave.
struct Walk {
  const char* what;
  uint32_t target;
  uint8_t arg, dir_arg, b14, state;
  int dx, dy;
  uint8_t dir, b14_after;
};

// Directions run 0 for y - 1, 1 for x + 1, 2 for y + 1 and 3 for x - 1. $BB96 takes bits 0-1 of
// dir_arg ($FD gives 1) and puts them in bits 4-5 of byte 14: $CF with direction 2 becomes $EF. In
// the rows for $BF56 and $BFA6 the direction is one more than dir_arg, modulo 4, and byte 14
// stays. step_clocks and walk_table pick rows by index, so add new rows at the end.
const Walk kWalks[] = {
    {"BB96 one step, direction 0", 0x01BB96, 0x15, 0x00, 0xC5, 0x02, 0, -1, 0, 0xC5},
    {"BB96 three steps, direction 2", 0x01BB96, 0x35, 0x06, 0xCF, 0x02, 0, 3, 2, 0xEF},
    {"BB96 bits 0-1 as they are", 0x01BB96, 0x25, 0xFD, 0x0A, 0x02, 2, 0, 1, 0x1A},
    {"BF56 [$19EF] 3 is direction 0", 0x01BF56, 0x15, 0x03, 0xC5, 0x02, 0, -1, 0, 0xC5},
    {"BF56 [$19EF] 0 is direction 1", 0x01BF56, 0x25, 0x00, 0x0A, 0x02, 2, 0, 1, 0x0A},
    {"BF56 a saved state 0", 0x01BF56, 0x15, 0x01, 0xC0, 0x00, 0, 1, 2, 0xC0},
    {"BFA6 [$19EF] 3 is direction 0", 0x01BFA6, 0x15, 0x03, 0xC5, 0x02, 0, -1, 0, 0xC5},
    {"BFA6 [$19EF] 0 is direction 1", 0x01BFA6, 0x25, 0x00, 0xC5, 0x03, 2, 0, 1, 0xC5},
};

// The set-up captures the row by value because the scenario can outlive the row it came from, as
// in the tables returned below. Pose 2 is set so that the pose $3E which $BFA6 shows during a step
// must be seen to go away again.
Scenario walk(const Walk& w, uint8_t db) {
  return one(w.what, w.target, kM0X0, db, [w] {
    object(kObj, 0x05, w.state, w.b14, 2);
    g_ram[0x19EE] = w.arg;
    g_ram[0x19EF] = w.dir_arg;
  });
}

// Every row runs under a system bank and under work RAM's own bank with the same expectations, so
// the results must not depend on DB.
TEST(Unit01_B000Steps, TheStepRoutinesTakeTheCountedStepsAndRestoreTheSlot) {
  for (const Walk& w : kWalks)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(w.what);
      run_both_ways(GAME_LISTING_IMAGE, walk(w, db), [&w] {
        EXPECT_EQ(dx(kObj), w.dx);
        EXPECT_EQ(dy(kObj), w.dy);
        EXPECT_EQ(g_ram[0x192B], w.dir);
        EXPECT_EQ(g_ram[slot(kObj)], w.state) << "the saved state byte";
        EXPECT_EQ(g_ram[slot(kObj) + 14], w.b14_after);
        EXPECT_EQ(g_ram[slot(kObj) + 16], 2) << "the pose as before";
        // A's low byte ends as the state byte that was saved before the walk and written back to
        // the slot.
        EXPECT_EQ(g_cpu.a & 0xFF, w.state);
        EXPECT_EQ(g_cpu.x, kObjOffset);
        EXPECT_EQ(g_cpu.y, 0);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
    }
}

// A missing owner must end the routine before it touches a slot or $192B, so the whole of work RAM
// is compared and not just the slot.
TEST(Unit01_B000Steps, WithoutASlotTheStepRoutinesWriteOnlyTheSearchBytes) {
  for (uint32_t target : {0x01BB96u, 0x01BF56u, 0x01BFA6u})
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(hex(target));
      expect_only_search_bytes_written(one("no slot", target, kM0X0, db, [] {
        g_ram[0x19EE] = 0x3C;  // owner id 12: no slot has it
        g_ram[0x19EF] = 0x02;
      }));
    }
}

// The master clocks of one step of the walked object (16 passes), less what
// the call costs around it.
uint64_t step_clocks() {
  // Runs the one-step row of $BB96 and then the lone return at $BF55 from the same set-up, and
  // subtracts the second from the first. The result still holds $BB96's lookup and restore, so it
  // is a little more than the bare step. The callers use it only in fractions that land well
  // inside a step.
  const Walk one_step = kWalks[0];
  Scenario k = walk(one_step, 0x7E);
  run_native(GAME_LISTING_IMAGE, k);
  // Read before the second run, which starts the clock count again.
  const uint64_t with_step = g_cpu.master;
  k.target = 0x01BF55;
  run_native(GAME_LISTING_IMAGE, k);
  return with_step - g_cpu.master;
}

// A count of 0 is decremented as a word after the first step: $FFFF steps
// remain, pushed where the count is kept (S = $01EB after the two bytes of
// the stub's call, the saved state byte and the count).
Scenario count_zero(uint8_t db, uint64_t clocks) {
  // $05 in $19EE is owner 5 with a count of 0. Byte 14 is $C0 so that bits 6-7, the speed class,
  // match the $C5 of the measured row; with another class the step length from step_clocks would
  // not fit.
  Scenario k = one("BB96 count 0", 0x01BB96, kM0X0, db, [] {
    object(kObj, 0x05, 0x02, 0xC0);
    g_ram[0x19EE] = 0x05;
    g_ram[0x19EF] = 0x00;
  });
  // The walk would go on for 65536 steps, so the deadline is what ends this run.
  k.end_after = clocks;
  return k;
}

TEST(Unit01_B000Steps, ACountOfZeroWrapsToFFFFAfterTheFirstStep) {
  const uint64_t step = step_clocks();
  // With a length of 0 the deadline below would be 0 as well and would say nothing about the
  // second step.
  ASSERT_GT(step, 0u);
  for (uint8_t db : {0x01, 0x7E}) {
    // One and a half steps end the run in the middle of the second step, after the count has gone
    // from 0 to $FFFF once.
    run_native(GAME_LISTING_IMAGE, count_zero(db, step * 3 / 2));
    EXPECT_EQ(ram_word(0x01EC), 0xFFFF) << "the count after the first decrement";
    // The position changes when a step starts and the wait follows, so two moves show here
    // although only one step has finished.
    EXPECT_EQ(dy(kObj), -2) << "the second step has begun";
    EXPECT_EQ(g_ram[0x01EE], 0x02) << "the saved state byte";
  }
}

// While a step runs: $BB96's state byte is $10, $BF56's and $BFA6's $90 OR d
// (bit 7 set), $BFA6 shows pose $3E; byte 14 is written by $BB96 only.
TEST(Unit01_B000Steps, DuringAStepTheSlotCarriesTheStepState) {
  // $01 for $BB96 and $00 for the other two both mean direction 1, so one check of dx serves all
  // three. For $BB96 that direction turns byte 14 from $C5 into $D5; for the others it shows in
  // the state byte, $90 OR 1 = $91.
  struct Case {
    uint32_t target;
    uint8_t dir_arg, state, pose, b14;
  } cases[] = {
      {0x01BB96, 0x01, 0x10, 0x02, 0xD5},
      {0x01BF56, 0x00, 0x91, 0x02, 0xC5},
      {0x01BFA6, 0x00, 0x91, 0x3E, 0xC5},
  };
  const uint64_t step = step_clocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.target));
    Scenario k = one("during", c.target, kM0X0, 0x7E, [c] {
      object(kObj, 0x05, 0x02, 0xC5, 2);
      g_ram[0x19EE] = 0x25;
      g_ram[0x19EF] = c.dir_arg;
    });
    // Half a step stops the run inside the first wait, while the temporary state byte and pose are
    // still in the slot.
    k.end_after = step / 2;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[slot(kObj)], c.state);
    EXPECT_EQ(g_ram[slot(kObj) + 16], c.pose);
    EXPECT_EQ(g_ram[slot(kObj) + 14], c.b14);
    EXPECT_EQ(dx(kObj), 1) << "the first step has begun";
  }
}

// Each step takes the direction that $192B holds when it starts: a write
// during the first wait turns the second step.
Scenario redirected(uint32_t target, uint8_t db, uint64_t step) {
  Scenario k = one("redirected", target, kM0X0, db, [] {
    object(kObj, 0x05, 0x02, 0xC5, 2);
    g_ram[0x19EE] = 0x25;
    g_ram[0x19EF] = 0x03;  // direction 0
  });
  // With a yield at each quarter of a step, the first two yields both fall inside the first wait.
  // The write of 1 to $192B therefore comes after the first step has used direction 0 and before
  // the second step reads it.
  k.yield_every = step / 4;
  k.yield_writes = {{1, 0x192B, 0x01}};
  return k;
}

TEST(Unit01_B000Steps, ANewDirectionDuringAWaitTurnsTheNextStep) {
  const uint64_t step = step_clocks();
  for (uint32_t target : {0x01BF56u, 0x01BFA6u}) {
    SCOPED_TRACE(hex(target));
    run_native(GAME_LISTING_IMAGE, redirected(target, 0x7E, step));
    EXPECT_EQ(dy(kObj), -1) << "the first step in direction 0";
    EXPECT_EQ(dx(kObj), 1) << "the second in direction 1";
    EXPECT_EQ(g_ram[0x192B], 1);
    EXPECT_EQ(g_ram[slot(kObj)], 0x02);
  }
}

TEST(Unit01_B000Steps, TheLoneReturnChangesNothing) {
  // $C3 sets N, V, Z and C and leaves M and X clear, so a change to any of these flags would show
  // in the check of P.
  Scenario k = one("BF55", 0x01BF55, kM0X0 | 0xC3, 0x7E, [] { set_regs(0x1234, 0x5678, 0x9ABC); });
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(g_cpu.a, 0x1234);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.y, 0x9ABC);
    EXPECT_EQ(g_cpu.p, 0xC3);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// ----------------------------------------------------------------

constexpr int kFirst = 2, kSecond = 6;
constexpr uint16_t kFirstOffset = 26 * kFirst, kSecondOffset = 26 * kSecond;

// The parameter bytes as $D120 leaves them, the direction and the count.
void pair(uint8_t b14_first, uint8_t b14_second, uint8_t dir, uint16_t count) {
  // The stepping finds the two objects through the slot offsets in $1935 and $1939, 52 and 156,
  // and not through their owner ids. The count is passed in Y; A and X get values that the routine
  // must not depend on.
  object(kFirst, 0x72, 0x02, b14_first);
  object(kSecond, 0x76, 0x03, b14_second);
  set_word(0x1935, kFirstOffset);
  set_word(0x1939, kSecondOffset);
  g_ram[0x192B] = dir;
  set_regs(0xABCD, 0x1111, count);
}

TEST(Unit01_B000Steps, TwoObjectsStepTogether) {
  struct Case {
    // state_first and x tell which object the last wait watched. In the last row the first object
    // has speed class 0 and the second class 3, so the run ends on the second one while the first
    // still carries its step state $10.
    const char* what;
    uint8_t b14_first, b14_second, dir;
    uint16_t count;
    uint8_t b14_after, state_first;
    uint16_t x;
  } cases[] = {
      {"one step, direction 1", 0xC5, 0xC0, 1, 1, 0xD5, 0x00, kFirstOffset},
      {"one step, direction 2", 0xC5, 0xC0, 2, 1, 0xE5, 0x00, kFirstOffset},
      // The slow first object is watched only in the first wait; later
      // steps restart it before its own step has run out.
      {"twelve steps, the second watched", 0x05, 0xC0, 3, 12, 0x35, 0x10, kSecondOffset},
  };
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(c.what);
      Scenario k = one(c.what, 0x01B9FE, kM1X0, db, [c] { pair(c.b14_first, c.b14_second, c.dir, c.count); });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c] {
        // Twelve steps in direction 3 give dx = -12 and dy = 0 for both objects.
        const int n = c.count;
        const int want_dx = c.dir == 1 ? n : c.dir == 3 ? -n : 0;
        const int want_dy = c.dir == 0 ? -n : c.dir == 2 ? n : 0;
        for (int obj : {kFirst, kSecond}) {
          EXPECT_EQ(dx(obj), want_dx) << obj;
          EXPECT_EQ(dy(obj), want_dy) << obj;
        }
        // Counted once per step and not once per object: twelve steps of two objects leave $4C.
        EXPECT_EQ(g_ram[0x19F7], 0x40 + n);
        EXPECT_EQ(g_ram[slot(kFirst) + 14], c.b14_after);
        EXPECT_EQ(g_ram[slot(kSecond) + 14], c.b14_second) << "never written";
        // $193D and $193E hold the state bytes given to the first and second object at each step.
        // Only the second carries the direction, $90 OR d; the first has its direction in byte 14.
        EXPECT_EQ(g_ram[0x193D], 0x10);
        EXPECT_EQ(g_ram[0x193E], 0x90 | c.dir);
        EXPECT_EQ(g_ram[slot(kFirst)], c.state_first);
        EXPECT_EQ(g_ram[slot(kSecond)], 0x00);
        EXPECT_EQ(g_cpu.x, c.x);
        EXPECT_EQ(g_cpu.y, 0);
        EXPECT_EQ(g_cpu.a & 0xFF, 0);
        EXPECT_EQ(g_cpu.flag_z, 1);
        EXPECT_EQ(g_cpu.flag_m, 1);
      });
    }
}

TEST(Unit01_B000Steps, TheSecondObjectStepsWithItsOwnStateDirection) {
  Scenario k = one("B9FE direction 3", 0x01B9FE, kM1X0, 0x7E, [] { pair(0xC5, 0xC0, 3, 2); });
  // Cut inside the first wait, because the state bytes are back to 0 once a step has run out.
  k.end_after = step_clocks() / 2;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[slot(kSecond)], 0x93);
  EXPECT_EQ(g_ram[slot(kFirst)], 0x10);
}

TEST(Unit01_B000Steps, TheWriteBackGivesTheSavedStateBytes) {
  // The second object's byte is loaded last, so it decides Z; the two values cover both outcomes.
  for (uint8_t second : {0x55, 0x00}) {
    Scenario k = one("B9EB", 0x01B9EB, kM1X0, 0x7E, [second] {
      pair(0xC5, 0xC0, 0, 1);
      g_ram[0x1938] = 0x44;
      g_ram[0x193C] = second;
      g_cpu.y = 0x4321;
    });
    run_both_ways(GAME_LISTING_IMAGE, k, [second] {
      EXPECT_EQ(g_ram[slot(kFirst)], 0x44);
      EXPECT_EQ(g_ram[slot(kSecond)], second);
      EXPECT_EQ(g_cpu.x, kSecondOffset);
      EXPECT_EQ(g_cpu.a & 0xFF, second);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.flag_z, second == 0);
      EXPECT_EQ(g_cpu.flag_n, 0);
    });
  }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Steps, TheTurnHandlerTurnsTheObjectOfTheOwnerId) {
  // The low four bits of arg name the owner and the high four are the turn value passed in $192C.
  // Its low two bits become bits 4-5 of byte 14: $E3 is owner 3 with turn $0E, and $01 becomes
  // $21. With pose 5 the parameters are still posted but byte 14 stays.
  struct Case {
    uint8_t arg;
    int k;
    uint8_t pose, b14, b14_after, turn;
  } cases[] = {
      {0x20, 4, 1, 0xC3, 0xE3, 0x02},
      {0xE3, 7, 4, 0x01, 0x21, 0x0E},
      {0x10, 4, 5, 0xC3, 0xC3, 0x01},  // pose 5: not turned
  };
  for (const Case& c : cases)
    for (uint8_t p : {kM0X0, kM1X0}) {
      SCOPED_TRACE(hex(c.arg) + " p " + hex(p));
      Scenario k = one("BC1B " + hex(c.arg), 0x01BC1B, p, 0x7E, [c] {
        object(c.k, c.arg & 0x0F, 0x02, c.b14, c.pose);
        g_ram[0x19EE] = c.arg;
        set_regs(0x1234, 0x1111, 0x4321);
      });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c] {
        EXPECT_EQ(g_ram[0x192B], c.k);
        EXPECT_EQ(g_ram[0x192C], c.turn);
        EXPECT_EQ(g_ram[slot(c.k) + 14], c.b14_after);
        EXPECT_EQ(ram_word(0x192D), 26 * c.k);
        // $8AE5 gives X and Y back exchanged.
        EXPECT_EQ(g_cpu.x, 0x4321);
        EXPECT_EQ(g_cpu.y, 26 * c.k);
        // This compares all 16 bits, so B has to be 0. That holds for slots 4 and 7, whose offsets
        // 104 and 182 fit in a byte; a case with slot 10 or above would need another expectation.
        EXPECT_EQ(g_cpu.a, c.arg >> 4) << "B from the search's offset arithmetic";
        // Moving the high four bits down takes four right shifts, and the last one leaves bit 3 of
        // the argument in carry.
        EXPECT_EQ(g_cpu.flag_c, (c.arg >> 3) & 1);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
      });
    }
}

// Entered with M=0, the first instruction sets M and keeps A's high byte.
TEST(Unit01_B000Steps, TheTurnHandlersFirstInstructionKeepsB) {
  Scenario k = one("BC1B M0", 0x01BC1B, kM0X0, 0x7E, [] {
    object(4, 0x00, 0x02, 0xC3);
    g_ram[0x19EE] = 0x20;
    set_regs(0x1234, 0x1111, 0x4321);
  });
  CpuState at{};
  // The first instruction is two bytes long, so the run is cut at $BC1D, before anything has
  // loaded A, and the registers are read from the copy in at.
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x01BC1D, &at), 0x01BC1Du);
  EXPECT_EQ(at.a, 0x1234);
  EXPECT_EQ(at.flag_m, 1);
}

TEST(Unit01_B000Steps, TheSpeedHandlerCopiesBits4And5IntoBits6And7) {
  struct Case {
    // Bits 4-5 of the argument replace bits 6-7 of byte 14 and the other six bits stay. $E3 has
    // %10 there, so $21 becomes $A1; $05 has %00, so $E1 becomes $21.
    uint8_t arg, b14, after;
  } cases[] = {{0xE3, 0x21, 0xA1}, {0x35, 0xE1, 0xE1}, {0x05, 0xE1, 0x21}};
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      Scenario k = one("BE93 " + hex(c.arg), 0x01BE93, kM0X0, db, [c] {
        object(9, c.arg & 0x0F, 0x02, c.b14);
        g_ram[0x19EE] = c.arg;
        g_cpu.y = 0x4321;
      });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c] {
        EXPECT_EQ(g_ram[slot(9) + 14], c.after);
        EXPECT_EQ(g_cpu.a & 0xFF, c.after);
        EXPECT_EQ(g_cpu.x, 26 * 9);
        EXPECT_EQ(g_cpu.y, 0x4321);
        EXPECT_EQ(g_cpu.flag_m, 1);
      });
    }
}

TEST(Unit01_B000Steps, TheHandlersWithoutASlotWriteOnlyTheSearchBytes) {
  for (uint32_t target : {0x01BC1Bu, 0x01BE93u}) {
    SCOPED_TRACE(hex(target));
    expect_only_search_bytes_written(one("no slot", target, kM0X0, 0x7E, [] { g_ram[0x19EE] = 0x2C; }));
  }
}

TEST(Unit01_B000Steps, TheFieldByteKeepsTheLowFiveBitsOfTheArgument) {
  Scenario k = one("BB54", 0x01BB54, kM0X0, 0x01, [] {
    // Starting from $FF shows that the whole byte is replaced: $A7 AND $1F is $07, with nothing
    // left of the old value.
    g_ram[0x1916] = 0xFF;
    g_ram[0x19EE] = 0xA7;
  });
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(g_ram[0x1916], 0x07);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x07);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
}

// The request parameters first, then the effect; the pulled P gives every
// flag back, and the pull of X then sets N and Z.
TEST(Unit01_B000Steps, TheSoundEffectHandlerPostsTheArgumentByte) {
  for (uint16_t x : {0x8000, 0x0000}) {
    Scenario k = one("BAA7 x " + hex(x), 0x01BAA7, kM0X0 | 0x41, 0x7E, [x] {
      g_ram[0x19EE] = 0x34;
      // The neighbouring byte must not get into the result. The accumulator is 16 bits wide on
      // entry and starts at $FFFF, yet it has to end as $0034 and not $1234.
      g_ram[0x19EF] = 0x12;
      set_regs(0xFFFF, x, 0x4321);
    });
    run_both_ways(GAME_LISTING_IMAGE, k, [x] {
      EXPECT_EQ(g_ram[0x0505], 0x34);
      EXPECT_EQ(g_ram[0x0506], 0x0F);
      EXPECT_EQ(g_ram[0x0507], 0x88);
      EXPECT_EQ(g_cpu.a, 0x0034);
      EXPECT_EQ(g_cpu.x, x);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.flag_n, x == 0x8000);
      EXPECT_EQ(g_cpu.flag_z, x == 0);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_x, 0);
    });
  }
}

// ----------------------------------------------------------------

constexpr int kId0 = 3, kId1 = 8;

// The walks look up owner ids 0 and 1 themselves, so the two objects sit in slots 3 and 8, where
// neither the slot number nor the order in the table can stand in for the id.
void walkers(bool with_id1, uint8_t pose = 1) {
  object(kId0, 0x00, 0x02, 0x05, pose);
  if (with_id1) object(kId1, 0x01, 0x03, 0x31);
  // A marker value: the walks end by copying $193C into the second object's state byte, so finding
  // $66 there shows that nothing on the way overwrote it.
  g_ram[0x193C] = 0x66;
}

TEST(Unit01_B000Steps, TheTwoLegWalksNeedBothObjects) {
  for (uint32_t target : {0x01B9C1u, 0x01BA71u}) {
    SCOPED_TRACE(hex(target));
    // Without a set-up the table has no owner 0, so the first lookup already fails and nothing is
    // written.
    expect_only_search_bytes_written(one("no id 0", target, kM0X0, 0x7E, nullptr));
    Scenario k = one("id 0 alone", target, kM0X0, 0x7E, [] { walkers(false); });
    run_both_ways(GAME_LISTING_IMAGE, k, [] {
      EXPECT_EQ(g_cpu.flag_c, 0);
      // The speed class of the first object is set before the second object is looked up, so $05
      // has become $85 although the walk does not take place.
      EXPECT_EQ(g_ram[slot(kId0) + 14], 0x85) << "speed class %10";
      EXPECT_EQ(dx(kId0), 0);
      EXPECT_EQ(dy(kId0), 0);
      EXPECT_EQ(g_ram[slot(kId0)], 0x02);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
    });
  }
}

TEST(Unit01_B000Steps, TheTwoLegWalksMoveBothObjects) {
  // The step count is the sum of the two legs: 3 + 2 = 5 and 4 + 12 = 16. Byte 14 starts at $05
  // and gets speed class %10, then the last leg's direction. $BA71 ends in direction 0, so $85
  // stays. $B9C1 ends in direction 1, giving $95, and its final turn of 2 makes that $A5 unless
  // pose 5 prevents it.
  struct Case {
    uint32_t target;
    uint8_t pose;
    int steps, dx, dy;
    uint8_t b14_after;
  } cases[] = {
      {0x01BA71, 1, 5, 3, -2, 0x85},
      {0x01B9C1, 1, 16, 4, -12, 0xA5},
      {0x01B9C1, 5, 16, 4, -12, 0x95},  // pose 5: the final turn does not take
  };
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(hex(c.target) + " pose " + hex(c.pose));
      Scenario k = one("walk", c.target, kM0X0, db, [c] { walkers(true, c.pose); });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c] {
        for (int obj : {kId0, kId1}) {
          EXPECT_EQ(dx(obj), c.dx) << obj;
          EXPECT_EQ(dy(obj), c.dy) << obj;
        }
        EXPECT_EQ(g_ram[0x19F7], 0x40 + c.steps);
        EXPECT_EQ(g_ram[slot(kId0) + 14], c.b14_after);
        EXPECT_EQ(g_ram[slot(kId1) + 14], 0xB1);
        EXPECT_EQ(g_ram[slot(kId0)], 0x03) << "the second object's earlier state byte";
        EXPECT_EQ(g_ram[slot(kId1)], 0x66) << "[$193C]";
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
        // $B9C1 goes on into the turn handler $BC1B with argument $20, owner 0 and turn 2, so its
        // final registers are that handler's. $BA71 ends with the write-back of the state bytes
        // and leaves the second slot's offset in X.
        if (c.target == 0x01B9C1) {
          EXPECT_EQ(g_ram[0x19EE], 0x20);
          EXPECT_EQ(g_ram[0x19EF], 0x44);
          EXPECT_EQ(g_cpu.x, 0) << "$BC1B's entry Y";
          EXPECT_EQ(g_cpu.y, 26 * kId0);
        } else {
          EXPECT_EQ(g_cpu.x, 26 * kId1);
          EXPECT_EQ(g_cpu.a & 0xFF, 0x66);
          EXPECT_EQ(g_cpu.y, 0);
        }
      });
    }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Steps, TheCoordinateStepWrapsAt512) {
  // Each slot's word 19 gets [$1939] = 1 added and word 21 gets [$193B] = $FFFF, which is -1, and
  // both are cut to nine bits. $01FF + 1 gives 0, 0 - 1 gives $01FF, and $FE10 + 1 = $FE11 gives
  // $0011. When both offsets name the same slot it is stepped twice: $01FF, 0, 1.
  struct Case {
    const char* what;
    uint16_t second;  // [$1937]
    uint16_t w19, w21, w19_second, w21_second;
    uint16_t after19, after21, after19_second, after21_second;
  } cases[] = {
      {"two slots", 26 * 5, 0x01FF, 0x0000, 0xFE10, 0x7E05, 0x0000, 0x01FF, 0x0011, 0x0004},
      {"one slot twice", 26 * 3, 0x01FF, 0x0000, 0, 0, 0x0001, 0x01FE, 0x0001, 0x01FE},
  };
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(c.what);
      Scenario k = one(c.what, 0x01B6FA, kM1X0 | 0x01, db, [c] {
        set_word(0x1935, 26 * 3);
        set_word(0x1937, c.second);
        set_word(0x1939, 0x0001);
        set_word(0x193B, 0xFFFF);
        set_word(slot(3) + 19, c.w19);
        set_word(slot(3) + 21, c.w21);
        // Only slot 5 is filled here, so a new case with a different second slot needs its start
        // words written too.
        if (c.second != 26 * 3) {
          set_word(slot(5) + 19, c.w19_second);
          set_word(slot(5) + 21, c.w21_second);
        }
        g_cpu.y = 0x4321;
      });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c] {
        EXPECT_EQ(word(slot(3) + 19), c.after19);
        EXPECT_EQ(word(slot(3) + 21), c.after21);
        const int second = c.second / 26;
        EXPECT_EQ(word(slot(second) + 19), c.after19_second);
        EXPECT_EQ(word(slot(second) + 21), c.after21_second);
        EXPECT_EQ(g_cpu.a, c.after21_second);
        EXPECT_EQ(g_cpu.x, c.second);
        EXPECT_EQ(g_cpu.y, 0x4321);
        EXPECT_EQ(g_cpu.p, kM1X0 | 0x01) << "P pulled back";
      });
    }
}

TEST(Unit01_B000Steps, OneSlotsStepSetsZeroFromTheSecondWord) {
  // The first sum, $FF00 + $0100, comes to 0 and carries out. The second must not take that carry
  // in: $0001 + $FFFF has to give 0, where a carry would make it 1.
  Scenario k = one("B70B", 0x01B70B, kM0X0, 0x7E, [] {
    set_word(0x1939, 0x0100);
    set_word(0x193B, 0xFFFF);
    set_word(slot(3) + 19, 0xFF00);
    set_word(slot(3) + 21, 0x0001);
    set_regs(0, 26 * 3, 0x4321);
  });
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(word(slot(3) + 19), 0x0000);
    EXPECT_EQ(word(slot(3) + 21), 0x0000);
    EXPECT_EQ(g_cpu.a, 0);
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_c, 1) << "from $0001 + $FFFF";
    EXPECT_EQ(g_cpu.x, 26 * 3);
    EXPECT_EQ(g_cpu.y, 0x4321);
  });
}

// ---------------------------------------------------------------- tables

// One object walked, with DB $01 and $7E: one and two steps of each routine,
// the count of 0 up to its second step, and a direction written during a
// wait.
std::vector<Scenario> walk_table(uint8_t db, bool first_half) {
  std::vector<Scenario> t;
  const uint64_t step = step_clocks();
  if (first_half) {
    // Rows chosen by their place in kWalks: two of $BB96, two of $BF56 including the saved state
    // 0, and one of $BFA6.
    for (const Walk& w : {kWalks[0], kWalks[2], kWalks[4], kWalks[5], kWalks[7]}) {
      Scenario k = walk(w, db);
      // The lookup, the pass and the cell step run natively: the probe of the
      // cell ahead hands over at its multiplier store ($AF28) with DB $01,
      // the cell's handler jump ($B008) with DB $7E.
      k.tier = db == 0x01 ? 0x01AF28 : 0x01B008;
      k.cuts_per_pc = 1;
      t.push_back(k);
    }
  } else {
    Scenario k = count_zero(db, step * 3 / 2);
    k.cuts_per_pc = 1;
    t.push_back(k);
    // Assigning a new scenario replaces every field, so settings such as tier and cuts_per_pc do
    // not carry over and have to be given again for each entry.
    k = redirected(0x01BFA6, db, step);
    k.cuts_per_pc = 1;
    t.push_back(k);
    k = one("no slot", 0x01BF56, kM0X0, db, [] { g_ram[0x19EE] = 0x3C; });
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_B000Steps, TheStepRoutinesAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, walk_table(0x01, true), 400);
}

TEST(Unit01_B000Steps, TheStepRoutinesAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, walk_table(0x7E, true), 400);
}

TEST(Unit01_B000Steps, TheLongAndRedirectedWalksAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, walk_table(0x01, false), 100);
}

TEST(Unit01_B000Steps, TheLongAndRedirectedWalksAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, walk_table(0x7E, false), 100);
}

// The pieces of the two-object stepping, or the two walks built from them.
std::vector<Scenario> pair_table(uint8_t db, uint32_t walk_target) {
  std::vector<Scenario> t;
  // A target of 0 selects the pieces $B9FE, $BA3B and $B9EB; any other value is the address of the
  // walk to run.
  if (!walk_target) {
    Scenario k = one("B9FE", 0x01B9FE, kM1X0, db, [] { pair(0x05, 0xC0, 3, 3); });
    k.cuts_per_pc = 1;
    t.push_back(k);
    // Entered on its own: the first steps already started.
    k = one("BA3B", 0x01BA3B, kM1X0, db, [] {
      // $BA3B relies on what $B9FE has set up before it: the two step states in $193D and $193E,
      // the same bytes in the slots, and byte 23 of each slot. $91 is $90 OR the direction 1 given
      // to pair.
      pair(0xC5, 0xC0, 1, 2);
      g_ram[0x193D] = 0x10;
      g_ram[0x193E] = 0x91;
      g_ram[slot(kFirst)] = 0x10;
      g_ram[slot(kSecond)] = 0x91;
      g_ram[slot(kFirst) + 23] = 0x03;
      g_ram[slot(kSecond) + 23] = 0x05;
      // This has to come after pair, which loads X with $1111; X must hold the offset of the
      // object to watch first.
      g_cpu.x = kFirstOffset;
    });
    k.cuts_per_pc = 1;
    t.push_back(k);
    k = one("B9EB", 0x01B9EB, kM1X0, db, [] {
      pair(0xC5, 0xC0, 0, 1);
      g_ram[0x1938] = 0x44;
    });
    // A tier of -1 means that the run stays native to its end; an address names the place where
    // native code hands over.
    k.tier = -1;
    t.push_back(k);
  } else {
    Scenario k = one("walk", walk_target, kM0X0, db, [] { walkers(true, 1); });
    k.tier = 0x01D120;
    k.cuts_per_pc = 1;
    t.push_back(k);
    k = one("id 0 alone", walk_target, kM0X0, db, [] { walkers(false); });
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_B000Steps, TheTwoObjectStepsAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, pair_table(0x01, 0), 200);
}

TEST(Unit01_B000Steps, TheTwoObjectStepsAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, pair_table(0x7E, 0), 200);
}

TEST(Unit01_B000Steps, TheShortTwoLegWalkAgreesAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, pair_table(0x01, 0x01BA71), 200);
}

TEST(Unit01_B000Steps, TheShortTwoLegWalkAgreesAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, pair_table(0x7E, 0x01BA71), 200);
}

TEST(Unit01_B000Steps, TheLongTwoLegWalkAgreesAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, pair_table(0x01, 0x01B9C1), 200);
}

TEST(Unit01_B000Steps, TheLongTwoLegWalkAgreesAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, pair_table(0x7E, 0x01B9C1), 200);
}

std::vector<Scenario> handler_table() {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    // The handler sets M itself, so it is entered with both widths of the accumulator.
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one("BC1B " + hex(p), 0x01BC1B, p, db, [] {
        object(7, 0x03, 0x02, 0x01, 4);
        g_ram[0x19EE] = 0xE3;
        set_regs(0x1234, 0x1111, 0x4321);
      });
      k.tier = 0x018AE5;  // the lookup runs natively; the turn's stand-in does not
      t.push_back(k);
    }
    Scenario k = one("BE93", 0x01BE93, kM0X0, db, [] {
      object(9, 0x05, 0x02, 0xE1);
      g_ram[0x19EE] = 0x05;
    });
    k.tier = -1;  // the lookup runs natively
    t.push_back(k);
    k = one("BB54", 0x01BB54, kM0X0, db, [] {
      g_ram[0x1916] = 0xFF;
      g_ram[0x19EE] = 0xA7;
    });
    k.tier = -1;
    t.push_back(k);
    k = one("BAA7", 0x01BAA7, kM0X0 | 0x41, db, [] {
      g_ram[0x19EE] = 0x34;
      g_ram[0x19EF] = 0x12;
      set_regs(0xFFFF, 0x8000, 0x4321);
    });
    k.tier = -1;
    t.push_back(k);
    k = one("BF55", 0x01BF55, kM0X0, db, nullptr);
    k.tier = -1;
    t.push_back(k);
    // Unlike $B6FA, which takes its two slots from $1935 and $1937, $B70B below steps the one slot
    // whose offset is in X.
    k = one("B6FA", 0x01B6FA, kM1X0, db, [] {
      set_word(0x1935, 26 * 3);
      set_word(0x1937, 26 * 5);
      set_word(0x1939, 0x0001);
      set_word(0x193B, 0xFFFF);
    });
    k.tier = -1;
    t.push_back(k);
    k = one("B70B", 0x01B70B, kM0X0, db, [] {
      set_word(0x1939, 0x0123);
      set_word(0x193B, 0x8765);
      // 26 x 4 = 104, the offset of slot 4.
      g_cpu.x = 26 * 4;
    });
    k.tier = -1;
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_B000Steps, TheHandlersAndTheCoordinateStepAgreeAtEveryBoundary) {
  check_all(GAME_LISTING_IMAGE, handler_table(), 200);
}

}  // namespace
