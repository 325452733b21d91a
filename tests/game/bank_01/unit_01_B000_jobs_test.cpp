// The remaining entries of $01:B000-$BFFF on the console core with their
// callees' stand-ins: the high-table byte of the event object ($BF01,
// $BF1D), the four attribute-bit entries ($B017, $B024, $B034, $B044), the
// tile block copy in sixteen passes ($B575), the job-3 drivers ($B612,
// $B738), the parameter, block-copy and job-1 routines ($B79F, $B829,
// $B8B4), the byte stores ($BABF, $BACA) and the lone RTS $B51B. The waits
// on the frame job byte end through writes at the k-th yield, the same in
// every run.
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

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
// A caller whose return address has the low byte $80: an unbalanced return
// that pulls P and $80 lands in ROM at $01:80xx.
constexpr uint32_t kHighStub = 0x01EF7E;
// Work RAM offset of the job byte. The routines post a job number here and wait for 0, and the
// yield writes supply that 0, so a run without them stays in its wait.
constexpr uint32_t kJob = 0x1A46;
constexpr uint64_t kYieldEvery = 20000;  // master clocks between yields

// Builds the scenario that the tests here start from. The caller's setup runs last, so its bytes
// replace those of the tables, and a null setup is skipped. The returned value is a copy whose
// stub, D, yields and end time a test may still change before the run.
Scenario one(const std::string& name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k{kept_name(name + " db " + hex(db)), target, false, p, [setup] {
               stand_ins();
               job_stand_ins();
               sprite_table();
               full_table();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  return k;
}

// Job byte writes of 0 at the first n yields.
std::vector<YieldWrite> served(int n, uint32_t wram = kJob) {
  // Yields are counted from 1: served(3) clears the byte at yields 1, 2 and 3. A write beyond the
  // last wait finds the byte already 0, so tests may ask for more than the routine needs.
  std::vector<YieldWrite> w;
  for (int k = 1; k <= n; k++) w.push_back({k, wram, 0x00});
  return w;
}

// Every byte but those listed (and the stack below the stub) as the set-up
// left them.
void expect_only_written(const Scenario& k, const std::vector<uint32_t>& written) {
  // The set-up is done by hand here because the snapshot must be taken before the routine runs.
  // The run starts from the same scenario, so a byte that differs afterwards was written by the
  // code under test.
  machine_reset(GAME_LISTING_IMAGE);
  k.setup();
  std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
  run_native(GAME_LISTING_IMAGE, k);
  // 0x20000 bytes are the whole of banks $7E and $7F, so a stray write through the wrong data bank
  // is caught too.
  for (uint32_t a = 0; a < 0x20000; a++) {
    // The stack pointer is back at $01F0 after a balanced return, so return addresses and saved
    // registers lie at and below it and may differ.
    if (a >= 0x01D0 && a <= 0x01F0) continue;
    bool listed = false;
    for (uint32_t w : written) listed |= w == a;
    // ASSERT_EQ leaves this function at the first differing byte, but the calling test goes on
    // with its own checks.
    if (!listed) { ASSERT_EQ(g_ram[a], before[a]) << std::hex << a; }
  }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Jobs, TheHighTableEntriesRewriteOnlyTheSlotsByte) {
  struct Case {
    uint32_t target;
    int k;
    uint8_t value;
  } cases[] = {{0x01BF01, 0, 0x00}, {0x01BF1D, 0, 0x55}, {0x01BF01, 12, 0x00}, {0x01BF1D, 12, 0x55}};
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(hex(c.target) + " slot " + hex(c.k));
      // The status byte 0x41 sets V and C with M and X clear, so the V check below can tell a
      // restored P from a changed one.
      Scenario k = one("high table", c.target, kM0X0 | 0x41, db, [c] {
        // The slot below holds 0x06, so the upper digit of 0x36 takes no part in the match.
        g_ram[0x19EE] = 0x36;  // owner id 6
        g_ram[slot(c.k) + 25] = 0x06;
        // 0xA5 differs from both results, 0x00 and 0x55, so a byte that was not written fails the
        // check.
        g_ram[0x0E00 + c.k] = 0xA5;
        g_cpu.y = 0x7777;
      });
      expect_only_written(k, {0x1A62, 0x1A63, (uint32_t)(0x0E00 + c.k)});
      EXPECT_EQ(g_ram[0x0E00 + c.k], c.value);
      EXPECT_EQ(g_cpu.y, 4 * c.k) << "the slot number without the search's high byte";
      // For slot 12 X is 0x020C, and 0x0C00 + 0x020C = 0x0E0C is the byte checked above.
      EXPECT_EQ(g_cpu.x, 0x0200 + c.k) << "row word 1";
      // The entry that stores 0x55 leaves that value in A. The one that stores 0x00 leaves 4 times
      // the slot number, 0x30 for slot 12.
      EXPECT_EQ(g_cpu.a, c.value ? 0x0055 : 4 * c.k);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.flag_v, 1) << "the caller's P pulled back";
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// Scenario for an owner id that no slot has. The JSR at $01:EF7E pushes $EF80, and P is still on
// the stack at the return: with P = 0x03 the RTS pulls $8003 and goes on at $01:8004, while the
// byte $EF stays behind. The expected end address is built from p, so p has to be the status the
// routine is entered with.
Scenario high_missing(uint32_t target, uint8_t p, uint8_t db) {
  Scenario k = one("high table missing " + hex(p), target, p, db, [] {
    g_ram[0x19EE] = 0x0C;  // no slot has owner id 12
  });
  k.stub = kHighStub;
  // The RTS pulls P and $80: $01:80PP + 1, one byte left on the stack.
  k.end_pc = 0x018000u + p + 1;
  k.end_s = 0x01EF;
  k.direct = false;
  return k;
}

TEST(Unit01_B000Jobs, WithoutASlotTheHighTableEntriesReturnUnbalanced) {
  for (uint32_t target : {0x01BF01u, 0x01BF1Du})
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(hex(target));
      // No byte from $0E00 up is listed, so a failed search must leave the high table as it was.
      expect_only_written(high_missing(target, 0x03, db), {0x1A62, 0x1A63});
      EXPECT_EQ(g_cpu.s, 0x01EF);
    }
}

// ----------------------------------------------------------------

struct Attr {
  uint32_t target;
  // val goes to $1A54; the other two are the bytes expected at $1989 and $198A. $B017 keeps val in
  // both, $B024 lowers the second by 0x10, $B034 the first and $B044 both.
  uint8_t val, b1989, b198A;
  // The subtraction sets these. 0x30 - 0x10 gives C = 1 and V = 0; 0x00 - 0x10 borrows, giving
  // 0xF0 and C = 0; 0x80 - 0x10 = 0x70 crosses the signed range, so V = 1.
  uint8_t c, v;  // afterwards
};

TEST(Unit01_B000Jobs, TheAttributeEntriesSetBits4And5OfFourBytes) {
  const Attr cases[] = {
      {0x01B017, 0x30, 0x30, 0x30, 1, 1},  // C and V the caller's
      {0x01B024, 0x30, 0x30, 0x20, 1, 0},
      {0x01B034, 0x30, 0x20, 0x30, 1, 0},
      {0x01B044, 0x30, 0x20, 0x20, 1, 0},
      {0x01B044, 0x00, 0xF0, 0xF0, 0, 0},
      {0x01B024, 0x80, 0x80, 0x70, 1, 1},
  };
  // Between them these have bits 4 and 5 set and clear, so both the clearing and the setting are
  // seen: 0x35 & 0xCF = 0x05, and 0x05 | 0x20 = 0x25.
  const uint8_t old[4] = {0xC5, 0x0A, 0xFF, 0x35};
  for (const Attr& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(hex(c.target) + " val " + hex(c.val));
      Scenario k = one("attributes", c.target, kM1X0 | 0x41, db, [c, old] {
        g_ram[0x1A54] = c.val;
        for (int i = 0; i < 4; i++) g_ram[slot(3) + 2 + 2 * i] = old[i];
        set_regs(0xAB00, 0x1111, 0x004E);
      });
      // D is the start of the slot table and Y = 0x4E is 3 x 26, so D + Y = $1AC0 is slot 3. The
      // attribute bytes follow at $1AC2, $1AC4, $1AC6 and $1AC8.
      k.d = 0x1A72;
      run_both_ways(GAME_LISTING_IMAGE, k, [&c, old] {
        EXPECT_EQ(g_ram[0x1989], c.b1989);
        EXPECT_EQ(g_ram[0x198A], c.b198A);
        for (int i = 0; i < 4; i++) {
          const uint8_t v = i < 2 ? c.b1989 : c.b198A;
          // Bits 4 and 5 alone are cleared, but the value is ORed in whole: with 0xF0 the byte
          // 0x0A becomes 0xFA, so bits 6 and 7 are set as well.
          EXPECT_EQ(g_ram[0x1AC2 + 2 * i], (old[i] & 0xCF) | v) << i;
          EXPECT_EQ(g_ram[0x1AC3 + 2 * i], (uint8_t)(3 * 16 + 4 + 2 * i)) << "the tile bytes kept";
        }
        // A ends with the lowered value even where $198A has the full one: $B034 with 0x30 leaves
        // A's low byte 0x20 and $198A = 0x30.
        const uint8_t last = c.target == 0x01B017 ? c.val : (uint8_t)(c.val - 0x10);
        EXPECT_EQ(g_cpu.a, 0xAB00 | last);
        EXPECT_EQ(g_cpu.flag_n, last >> 7);
        EXPECT_EQ(g_cpu.flag_z, last == 0);
        EXPECT_EQ(g_cpu.flag_c, c.c);
        EXPECT_EQ(g_cpu.flag_v, c.v);
        EXPECT_EQ(g_cpu.x, 0x004E);
        EXPECT_EQ(g_cpu.y, 0x004E);
        EXPECT_EQ(g_cpu.d, 0x1A72);
      });
    }
}

// ----------------------------------------------------------------

Scenario tiles(uint8_t db, uint8_t busy = 0) {
  // Scenario of the tile copy. With busy = 0 the wait passes at once and no yields are needed; any
  // other value holds the routine until the write at yield 1 clears the byte in bank $7F.
  Scenario k = one("B575", 0x01B575, kM0X0 | 0x01, db, [busy] {
    g_ram[0x11A46] = busy;  // $7F:1A46, which the wait reads
    // 0x09 is neither 0 nor the job number 4, so a test can tell whether a job was posted, and a
    // wait on this byte instead would not end.
    g_ram[kJob] = 0x09;
  });
  if (busy) {
    k.yield_every = kYieldEvery;
    k.yield_writes = {{1, 0x11A46, 0x00}};
  }
  return k;
}

void expect_tiles_copied() {
  // The source $7F:1E00-$2E0E ends below the destination $7F:3000, so it is still intact for the
  // comparison after the run. The length agrees with X below: a word at 0x400D = 0x3000 + 0x100D
  // ends at byte 0x100E.
  for (uint32_t i = 0; i < 0x100F; i++) ASSERT_EQ(g_ram[0x13000 + i], g_ram[0x11E00 + i]) << std::hex << i;
  EXPECT_EQ(word(0x1935), 0x7800);
  EXPECT_EQ(g_ram[0x1937], 0x7F);
  // With the bank byte 0x7F at $1937 this gives $7F:3000, the place the tiles were copied to.
  EXPECT_EQ(word(0x1938), 0x3000);
  EXPECT_EQ(word(0x193A), 0x1000);
  EXPECT_EQ(word(0x192B), 0);
  EXPECT_EQ(word(0x192D), 0);
  EXPECT_EQ(word(0x192F), 0);
  EXPECT_EQ(g_ram[kJob], 0x04) << "job 4, not waited for";
  EXPECT_EQ(g_cpu.a, 0);
  EXPECT_EQ(g_cpu.x, 0x400D);
  EXPECT_EQ(g_cpu.y, 0x2E0D);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
}

TEST(Unit01_B000Jobs, TheTileBlockIsCopiedInSixteenPasses) {
  for (uint8_t db : {0x01, 0x7E}) {
    run_both_ways(GAME_LISTING_IMAGE, tiles(db), [db] {
      expect_tiles_copied();
      EXPECT_EQ(g_cpu.db, db);
      EXPECT_EQ(g_cpu.flag_z, 0);
    });
  }
}

// The wait reads $7F:1A46: while it is busy nothing is posted, whatever
// $00:1A46 holds.
TEST(Unit01_B000Jobs, TheTileCopyWaitsOnTheJobByteOfBank7F) {
  Scenario k = tiles(0x7E, 0x01);
  // Without the write the wait cannot end, so the run is stopped after the time of four yields.
  // The second run below has the write and finishes, which shows that this byte alone held the
  // first one.
  k.yield_writes.clear();
  k.end_after = 4 * kYieldEvery;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[kJob], 0x09);
  EXPECT_EQ(g_ram[0x11A46], 0x01);
  run_native(GAME_LISTING_IMAGE, tiles(0x7E, 0x01));
  expect_tiles_copied();
}

// With DB $7F the descriptor and the first counts go to bank $7F, while the
// loops count in $00:192B-$192F (left by $A5AA).
TEST(Unit01_B000Jobs, ACallerDataBankOf7FGetsTheDescriptor) {
  Scenario k = tiles(0x7F);
  k.end_after = 2000000;  // past $A5AA and into the first pass
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(word(0x11935), 0x7800);
  EXPECT_EQ(g_ram[0x11937], 0x7F);
  EXPECT_EQ(word(0x11938), 0x3000);
  EXPECT_EQ(word(0x1193A), 0x1000);
  // Still the full count of sixteen, because the loops count down the copy in bank $00 and not
  // this one.
  EXPECT_EQ(word(0x1192D), 0x0010);
  EXPECT_EQ(word(0x1935), 0x0000) << "bank $00's bytes not written";
}

// ----------------------------------------------------------------

TEST(Unit01_B000Jobs, TheJob3PassesMarkTheQualifyingSlots) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("B612", 0x01B612, kM0X0, db, [] {
      // The bytes around the limits are chosen so that a scan one slot too short or too long gives
      // a different state byte.
      g_ram[slot(4) + 13] = 0x05;  // qualifies
      g_ram[slot(2)] = 0x85;       // bit 7 set: skipped
      g_ram[slot(2) + 13] = 0x01;
      g_ram[slot(21) + 13] = 0xFD;  // the last slot examined
      g_ram[slot(22) + 13] = 0x01;  // never examined
      g_ram[slot(28) + 13] = 0x01;
      set_word(0x192B, 0xFFFF);
    });
    k.yield_every = kYieldEvery;
    k.yield_writes = served(20);
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[slot(4)], 0xFF);
    EXPECT_EQ(g_ram[slot(4) + 13], 0x05) << "only the state byte written";
    EXPECT_EQ(g_ram[slot(4) + 25], 0x74);
    EXPECT_EQ(g_ram[slot(2)], 0x85);
    EXPECT_EQ(g_ram[slot(21)], 0xFF);
    EXPECT_EQ(g_ram[slot(22)], 0x02);
    EXPECT_EQ(g_ram[slot(28)], 0x02);
    // 0x02 is the state byte the fill leaves, so these slots were passed over without a write.
    for (int s : {0, 1, 3, 5, 20}) EXPECT_EQ(g_ram[slot(s)], 0x02) << s;
    EXPECT_EQ(word(0x192B), 0x0000) << "the phase back at 0, its high byte cleared first";
    EXPECT_EQ(word(0x192D), 0x7800);
    EXPECT_EQ(word(0x192F), 0x0080);
    EXPECT_EQ(g_ram[kJob], 0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    // 0x023C is 22 x 26, the offset of slot 22, and Y is 22: the scan stops there before looking
    // at it. C and Z are both 1, as a compare of equal values leaves them.
    EXPECT_EQ(g_cpu.x, 0x023C);
    EXPECT_EQ(g_cpu.a, 0x023C);
    EXPECT_EQ(g_cpu.y, 0x0016);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_z, 1);
  }
}

// Each pass waits for its job: after n yields n passes are done.
TEST(Unit01_B000Jobs, EachPassPostsItsJobAfterThePreviousOneIsServed) {
  Scenario k = one("B612 two passes", 0x01B612, kM0X0, 0x7E, nullptr);
  k.yield_every = kYieldEvery;
  k.yield_writes = served(20);
  // 2.5 yield intervals are 50000 clocks: the yields at 20000 and 40000 have cleared two jobs, and
  // the one at 60000 is not reached.
  k.end_after = 2 * kYieldEvery + kYieldEvery / 2;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[kJob], 3) << "the third job pending";
  EXPECT_EQ(g_ram[0x192B], 6) << "the phase after two passes";
}

TEST(Unit01_B000Jobs, TheMap6BPassesMoveTheWord1900AndPutItBack) {
  for (uint8_t map : {0x6B, 0x21}) {
    Scenario k = one("B738 map " + hex(map), 0x01B738, kM0X0 | 0x80, 0x7E, [map] {
      g_ram[0x0E91] = map;
      set_word(0x1900, 0x1234);
      g_cpu.d = 0x0345;
    });
    k.yield_every = kYieldEvery;
    k.yield_writes = served(20);
    k.end_after = kYieldEvery + kYieldEvery / 2;
    run_native(GAME_LISTING_IMAGE, k);
    // On map 0x6B the word is 4 higher during the passes, 0x1234 + 4 = 0x1238; on another map it
    // stays.
    EXPECT_EQ(word(0x1900), map == 0x6B ? 0x1238 : 0x1234) << "after the first pass";
    // An end time of 0 lifts the limit, so the same scenario now runs to its return.
    k.end_after = 0;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(word(0x1900), 0x1234);
    // The same for map 0x21, so the 0x6B in this word does not come from the map byte.
    EXPECT_EQ(word(0x192D), 0x6B00);
    EXPECT_EQ(g_ram[0x192B], 0);
    EXPECT_EQ(g_cpu.y, 0);
    EXPECT_EQ(g_cpu.p, kM0X0 | 0x80) << "P as at entry";
  }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Jobs, TheParameterByte1919TakesTheArgumentsLowByte) {
  Scenario k = one("B79F", 0x01B79F, kM0X0, 0x7E, [] {
    // The low byte is 0 and the high byte is not, so Z = 1 shows that the flags come from the byte
    // alone.
    set_word(0x19EE, 0x1200);
    g_ram[0x1919] = 0x77;
  });
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(g_ram[0x1919], 0x00);
    EXPECT_EQ(g_cpu.a, 0x0000);
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
}

void block_rom() {
  // Sixteen different bytes, wrapping at 256: byte 15 is 0xC1 + 105 = 0x12A, stored as 0x2A. The
  // 0xEE pairs on either side would show a copy that starts early or runs on.
  for (uint32_t i = 0; i < 16; i++) set_rom(0x07DB14 + i, {(uint8_t)(0xC1 + 7 * i)});
  set_rom(0x07DB12, {0xEE, 0xEE});
  set_rom(0x07DB24, {0xEE, 0xEE});
}

TEST(Unit01_B000Jobs, TheBlockCopyTakesTheSameSixteenBytes) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("B829", 0x01B829, kM0X0, db, [] {
      block_rom();
      set_regs(0x5555, 0x1234, 0x4321);
    });
    run_both_ways(GAME_LISTING_IMAGE, k, [db] {
      for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g_ram[0x1C508 + i], (uint8_t)(0xC1 + 7 * i)) << i;
      EXPECT_EQ(g_ram[0x1C506], 0x00);
      EXPECT_EQ(g_ram[0x1C518], 0x00);
      EXPECT_EQ(g_cpu.a, 0);
      EXPECT_EQ(g_cpu.x, 0x0300);
      // 0xC508 + 16, the address after the last byte written.
      EXPECT_EQ(g_cpu.y, 0xC518);
      EXPECT_EQ(g_cpu.db, db);
      EXPECT_EQ(g_cpu.flag_m, 0);
    });
  }
}

Scenario job1(uint8_t db, uint8_t pending) {
  Scenario k = one("B8B4 pending " + hex(pending), 0x01B8B4, kM0X0 | 0xC3, db, [pending] {
    g_ram[kJob] = pending;
    set_regs(0xABCD, 0x1111, 0x2222);
  });
  k.yield_every = kYieldEvery;
  // With job 5 pending, yield 1 clears it, job 1 is posted and yield 2 clears that. With nothing
  // pending yield 1 already serves job 1. The remaining writes change nothing.
  k.yield_writes = served(3);
  return k;
}

TEST(Unit01_B000Jobs, Job1WaitsForAPendingJobAndForItsOwn) {
  for (uint8_t pending : {0x00, 0x05}) {
    Scenario k = job1(0x7E, pending);
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[kJob], 0x00);
    // The wait loads the job byte into A's low half, which ends at 0; the high half 0xAB is kept.
    EXPECT_EQ(g_cpu.a, 0xAB00);
    EXPECT_EQ(g_cpu.x, 0x1111);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.p, kM0X0 | 0xC3);
    // Before the first yield: the pending job stands, job 1 is not posted
    // over it.
    k.end_after = kYieldEvery / 2;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[kJob], pending ? pending : 0x01);
  }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Jobs, TheByteStoresCopyTheArgumentsLowByte) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    SCOPED_TRACE(hex(p));
    Scenario k = one("BABF", 0x01BABF, p, 0x7E, [] {
      set_word(0x19EE, 0x1234);
      g_cpu.a = 0x9900;
    });
    run_both_ways(GAME_LISTING_IMAGE, k, [] {
      EXPECT_EQ(g_ram[0x1915], 0x34);
      EXPECT_EQ(g_cpu.a, 0x9934);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_m, 1);
    });
    // Z is set at entry although the stored 0x80 would give N = 1 and Z = 0, so the flags below
    // tell a restored P from those of the load.
    k = one("BACA", 0x01BACA, (uint8_t)(p | 0x02), 0x7E, [] {
      set_word(0x19EE, 0x0080);
      g_cpu.a = 0x9900;
    });
    run_both_ways(GAME_LISTING_IMAGE, k, [p] {
      EXPECT_EQ(g_ram[0x0E88], 0x80);
      EXPECT_EQ(g_cpu.a, 0x9980);
      EXPECT_EQ(g_cpu.flag_z, 1) << "P pulled back";
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_m, p >> 5);
    });
  }
}

TEST(Unit01_B000Jobs, TheLoneReturnContinuesAfterTheCall) {
  Scenario k = one("B51B", 0x01B51B, kM0X0 | 0xC3, 0x7E, [] { set_regs(0x1234, 0x5678, 0x9ABC); });
  k.d = 0x0345;
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(g_cpu.a, 0x1234);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.y, 0x9ABC);
    EXPECT_EQ(g_cpu.d, 0x0345);
    EXPECT_EQ(g_cpu.p, kM0X0 | 0xC3);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// ---------------------------------------------------------------- tables

std::vector<Scenario> short_table(uint8_t db) {
  // A run of each short entry for the boundary comparison; the values are asserted in the tests
  // above.
  std::vector<Scenario> t;
  for (uint32_t target : {0x01BF01u, 0x01BF1Du}) {
    Scenario k = one("high table", target, kM0X0, db, [] {
      g_ram[0x19EE] = 0x36;
      g_ram[slot(12) + 25] = 0x06;
    });
    k.tier = -1;  // the lookup runs natively
    t.push_back(k);
    t.push_back(high_missing(target, 0x00, db));
  }
  for (uint32_t target : {0x01B017u, 0x01B024u, 0x01B034u, 0x01B044u}) {
    Scenario k = one("attributes", target, kM1X0, db, [] {
      g_ram[0x1A54] = 0x30;
      g_cpu.y = 0x004E;
    });
    k.d = 0x1A72;
    k.tier = -1;
    t.push_back(k);
  }
  // The last byte at $1FFF native; one further and byte +8 lies at $2000.
  for (uint16_t y : {0x1FF7, 0x1FF8}) {
    // The fourth attribute byte is at Y + 8: 0x1FF7 + 8 = 0x1FFF is the end of the work RAM seen
    // in bank $00, and 0x1FF8 + 8 = 0x2000 is outside it.
    Scenario k = one("attributes at " + hex(y), 0x01B044, kM1X0, db, [y] {
      g_ram[0x1A54] = 0x30;
      g_cpu.y = y;
    });
    k.tier = y == 0x1FF7 ? -1 : 0x01B06D;
    t.push_back(k);
  }
  Scenario k = one("B79F", 0x01B79F, kM0X0, db, [] { set_word(0x19EE, 0x1200); });
  k.tier = -1;
  t.push_back(k);
  k = one("B829", 0x01B829, kM0X0, db, block_rom);
  k.tier = -1;
  t.push_back(k);
  k = one("BABF", 0x01BABF, kM0X0, db, [] { set_word(0x19EE, 0x1234); });
  k.tier = -1;
  t.push_back(k);
  k = one("BACA", 0x01BACA, kM0X0 | 0x02, db, [] { set_word(0x19EE, 0x0080); });
  k.tier = -1;
  t.push_back(k);
  k = one("B51B", 0x01B51B, kM0X0 | 0xC3, db, nullptr);
  k.tier = -1;
  t.push_back(k);
  return t;
}

TEST(Unit01_B000Jobs, TheShortEntriesAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, short_table(0x01), 100);
}

TEST(Unit01_B000Jobs, TheShortEntriesAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, short_table(0x7E), 100);
}

std::vector<Scenario> wait_table(uint8_t db) {
  std::vector<Scenario> t;
  Scenario k = one("B612", 0x01B612, kM0X0, db, [] { g_ram[slot(4) + 13] = 0x05; });
  k.yield_every = kYieldEvery;
  // Without these writes the waits would not end and the run would never reach the later
  // boundaries.
  k.yield_writes = served(20);
  k.cuts_per_pc = 1;
  t.push_back(k);
  k = one("B738 map 6B", 0x01B738, kM0X0, db, [] {
    g_ram[0x0E91] = 0x6B;
    set_word(0x1900, 0x1234);
  });
  k.yield_every = kYieldEvery;
  k.yield_writes = served(20);
  k.cuts_per_pc = 1;
  t.push_back(k);
  for (uint8_t pending : {0x00, 0x05}) {
    k = job1(db, pending);
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_B000Jobs, TheJobWaitsAgreeAtEveryBoundaryWithDb01) { check_all(GAME_LISTING_IMAGE, wait_table(0x01), 100); }

TEST(Unit01_B000Jobs, TheJobWaitsAgreeAtEveryBoundaryWithDb7E) { check_all(GAME_LISTING_IMAGE, wait_table(0x7E), 100); }

// The first pass's copy runs natively before the first yield serves the
// wait that follows it.
std::vector<Scenario> tile_table(uint8_t db) {
  Scenario k = tiles(db, 0x01);
  // Has to come after tiles(), which sets the shorter interval for a busy byte. The longer one
  // leaves time for the first pass before the byte is cleared.
  k.yield_every = 2000000;
  k.cuts_per_pc = 1;
  return {k};
}

TEST(Unit01_B000Jobs, TheTileCopyAgreesAtEveryBoundaryWithDb01) { check_all(GAME_LISTING_IMAGE, tile_table(0x01), 1000); }

TEST(Unit01_B000Jobs, TheTileCopyAgreesAtEveryBoundaryWithDb7E) { check_all(GAME_LISTING_IMAGE, tile_table(0x7E), 1000); }

}  // namespace
