// The value entries ($02:9812-$9886) with their body ($02:9895), the
// divide-by-three sum ($02:9904), the handler helpers ($02:988E, $9964), the
// record value copies ($02:999D, $99C4) and the handler entries that lead
// into them ($02:97D9, $97F6, $97FF) on the console core, entered from a JSR
// caller in bank $02: values asserted on the machine the runs leave (DB $02:
// the real divider, the interpreter dividing from the first divider access
// on), and every scenario's native runs compared with interpreted ones at
// every boundary, entered by JSR and by dispatch, with DB $02 and $7E (and
// $3F and $40 at the sum's divider), the direct page and the entry S on both
// sides of their guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_9800_scenarios.h"

namespace {

using namespace unit02;
using namespace unit02_9800;

// Two draws below 101 from a state, as $00:9783 makes them called on its own:
// the results and the state after them.
struct Draws {
  uint8_t first, second;
  uint16_t state;
};
Draws draws_from(uint16_t state) {
  Draws d{};
  for (int i = 0; i < 2; i++) {
    Scenario k{"draw", 0x009783, true, kM1X0, [state] {
                 random_state(state);
                 g_ram[0x00A8] = 0x65;
               }};
    k.sram = Sram::LoRom;
    k.db = 0x02;
    run_native(GAME_LISTING_IMAGE, k);
    (i ? d.second : d.first) = g_ram[0x00A9];
    state = state_now();
  }
  d.state = state;
  return d;
}

// ---------------------------------------------------------------- $9904

TEST(Unit02_9800Console, TheSumAddsTheThirdsOfBothBytes) {
  struct Case {
    uint8_t a, e1, c, b28, b7, n, v, z;
  } cases[] = {
      {0xFF, 0x02, 0, 0x09, 0x03, 0, 0, 0},  // the first sum wraps to 1 and gives 0
      {0x02, 0x00, 1, 0x00, 0x01, 0, 0, 0},  // the carry adds one
      {0xF0, 0x0F, 0, 0xFF, 0xAA, 1, 1, 0},  // both $55
      {0x01, 0x01, 0, 0x02, 0x00, 0, 0, 1},  // nothing left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.a << " " << (int)c.e1 << " " << (int)c.b28);
    Scenario k = one("9904", 0x029904, (uint8_t)(kM1X0 | c.c), 0x02, [c] {
      set_dp(0xE1, c.e1);
      set_dp(0x28, c.b28);
      set_regs((uint16_t)(0x5A00 | c.a), 0x1357, 0x2468);
    });
    k.tier = 0x029906;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp(0xB7), c.b7);
    EXPECT_EQ(g_cpu.a, 0x5A00 | c.b7) << "the high byte of A kept";
    EXPECT_EQ(g_cpu.flag_n, c.n);
    EXPECT_EQ(g_cpu.flag_v, c.v);
    EXPECT_EQ(g_cpu.flag_z, c.z);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- the body

// dp $B7 through $982E (the value of dp $E1, code 0), without a record.
TEST(Unit02_9800Console, TheBodyLimitsAndHalvesTheValueAndDrawsTwice) {
  struct Case {
    uint8_t value, flags, after;
  } cases[] = {{0x64, 0x00, 0x63}, {0xFF, 0x00, 0x63}, {0x63, 0x00, 0x63}, {0x00, 0x00, 0x00},
               {0xFF, 0x02, 0x31}, {0x63, 0x02, 0x31}, {0x01, 0x02, 0x00}, {0x40, 0xFD, 0x40}};
  const Draws want = draws_from(0x1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.value << " " << (int)c.flags);
    Scenario k = one("982E", 0x02982E, kM1X0, 0x02, [c] {
      set_dp(0xE1, c.value);
      set_dp(0x11, c.flags);
      set_dp(0x8B, 1);
      set_dp(0xBB, 0x77);
      set_regs(0x9A00, 0x1357, 0x2468);
    });
    k.tier = 0x0097A5;  // the draw's divider
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp(0xB7), c.after);
    EXPECT_EQ(dp(0xBB), 0x00) << "the entry's code";
    EXPECT_EQ(g_ram[0x00A8], 0x65);
    EXPECT_EQ(dp(0xB9), want.first);
    EXPECT_EQ(dp(0xB8), want.second);
    EXPECT_LE(want.first, 100);
    EXPECT_LE(want.second, 100);
    EXPECT_EQ(state_now(), want.state) << "the state advanced twice";
    EXPECT_EQ(g_cpu.a, 0x9A00 | want.second) << "B as at entry, A the second draw";
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

TEST(Unit02_9800Console, TheRecordReplacesTheValueByOneHundredLessAField) {
  struct Case {
    const char* what;
    uint8_t count, f10, dp00, f2f, de, f3f, f41, after;
    uint16_t b;  // the high byte of A at the end (0x100: as at entry)
  } cases[] = {
      {"no record below 2", 1, 0x50, 0x10, 0x00, 0x17, 0x10, 0x20, 0x40, 0x100},
      {"none for 0", 0, 0x50, 0x10, 0x00, 0x17, 0x10, 0x20, 0x40, 0x100},
      {"field $2F bit 7", 2, 0x50, 0x10, 0x80, 0x17, 0x10, 0x20, 0x40, 0x50},
      {"field $10 equal", 2, 0x10, 0x10, 0x7F, 0x17, 0x10, 0x20, 0x40, 0x00},
      {"field $10 lower", 4, 0x0F, 0x10, 0x00, 0x17, 0x10, 0x20, 0x40, 0x00},
      {"$17", 2, 0x11, 0x10, 0x7F, 0x17, 0x10, 0x20, 0x54, 0x09},
      {"$08", 2, 0x11, 0x10, 0x00, 0x08, 0x10, 0x20, 0x54, 0x09},
      {"$0E", 0xFF, 0x11, 0x10, 0x00, 0x0E, 0x10, 0x20, 0x54, 0x09},
      {"$07", 2, 0x11, 0x10, 0x00, 0x07, 0x10, 0x20, 0x44, 0x09},
      {"$0F", 2, 0x11, 0x10, 0x00, 0x0F, 0x10, 0x20, 0x44, 0x09},
      {"$16", 2, 0x11, 0x10, 0x00, 0x16, 0x10, 0x20, 0x44, 0x09},
      {"$18", 2, 0x11, 0x10, 0x00, 0x18, 0x10, 0x20, 0x44, 0x09},
      {"field 0", 2, 0x11, 0x10, 0x00, 0x17, 0x00, 0x20, 0x64, 0x09},
      {"field $64", 2, 0x11, 0x10, 0x00, 0x17, 0x64, 0x20, 0x00, 0x09},
      {"field $70", 2, 0x11, 0x10, 0x00, 0x00, 0x10, 0x70, 0xF4, 0x09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario k = one("982E", 0x02982E, kM1X0, 0x02, [c] {
      records(3, c.f10, c.f2f, c.f3f, c.f41);
      set_dp(0xE1, 0x40);
      set_dp(0x8B, c.count);
      set_dp(0x00, c.dp00);
      set_dp(0xDE, c.de);
      set_regs(0xC300, 0x1357, 0x2468);
    });
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp(0xB7), c.after);
    EXPECT_EQ(g_cpu.a >> 8, c.b == 0x100 ? 0xC3 : c.b);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Each entry's value and code, from the same cells (all below the limit).
TEST(Unit02_9800Console, EachEntryFormsItsValueAndCode) {
  struct Case {
    uint32_t entry;
    uint8_t value, code;
  } cases[] = {{0x029812, 0x33, 0x02}, {0x029820, 0x39, 0x10}, {0x02982E, 0x10, 0x00}, {0x029836, 0x39, 0x14},
               {0x029844, 0x31, 0x00}, {0x029854, 0x4D, 0x05}, {0x029864, 0x45, 0x05}, {0x029868, 0x51, 0x00},
               {0x02987E, 0x30, 0x00}, {0x029886, 0x5A, 0x00}, {0x0297F6, 0x30, 0x05}, {0x0297FF, 0x36, 0x08}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry);
    Scenario k = one(hex(c.entry), c.entry, kM1X0, 0x02, [] {
      set_dp(0x12, 0x40);
      set_dp(0x14, 0x80);
      set_dp(0x15, 0x20);
      set_dp(0x28, 0x30);
      set_dp(0xE1, 0x10);
    });
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp(0xB7), c.value);
    EXPECT_EQ(dp(0xBB), c.code);
    EXPECT_EQ(g_cpu.s, 0x01F0) << "the body returns to the entry's caller";
  }
}

// The carries that the shifts lose.
TEST(Unit02_9800Console, TheShiftsLoseTheCarries) {
  struct Case {
    uint32_t entry;
    uint8_t b12, b14, b15, b28, e1, value;
  } cases[] = {
      {0x029844, 0x00, 0x00, 0xFF, 0x00, 0xC0, 0x25},  // $3F + $4B + $C0 = $14A
      {0x029868, 0xF0, 0x20, 0x00, 0x00, 0x00, 0x26},  // $110 >> 3 gives $02
      {0x029868, 0x00, 0x00, 0x00, 0x10, 0xC0, 0x0E},  // the carry of dp $E1 goes into dp $28
      {0x029868, 0x00, 0x00, 0x00, 0xC0, 0x80, 0x45},  // the carry of dp $28 is lost
      {0x029854, 0x00, 0xFF, 0x00, 0xD0, 0x00, 0x2D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry << " " << (int)c.value);
    Scenario k = one(hex(c.entry), c.entry, kM1X0, 0x02, [c] {
      set_dp(0x12, c.b12);
      set_dp(0x14, c.b14);
      set_dp(0x15, c.b15);
      set_dp(0x28, c.b28);
      set_dp(0xE1, c.e1);
    });
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp(0xB7), c.value);
  }
}

// ---------------------------------------------------------------- handlers

TEST(Unit02_9800Console, TheSameSideTestAndTheFixedPair) {
  struct Case {
    uint8_t b8b, b8d, a, c;
  } cases[] = {{2, 2, 0xFF, 1}, {0, 1, 0xFF, 0}, {1, 2, 0x00, 1}, {2, 1, 0x00, 0}, {0xFF, 0x80, 0xFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.b8b << " " << (int)c.b8d);
    Scenario k = one("9964", 0x029964, (uint8_t)(kM1X0 | 0x40 | (1 - c.c)), 0x02, [c] {
      set_dp(0x8B, c.b8b);
      set_dp(0x8D, c.b8d);
      set_regs(0x7700, 0x1357, 0x2468);
    });
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_cpu.a, 0x7700 | c.a) << "B unchanged";
    EXPECT_EQ(g_cpu.flag_c, c.c);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_n, c.a >> 7);
    EXPECT_EQ(g_cpu.flag_z, c.a == 0);
  }
  Scenario k = one("988E", 0x02988E, kM1X0, 0x02, [] { set_dp(0xBB, 0x12); });
  k.tier = -1;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(dp(0xB7), 0x64);
  EXPECT_EQ(dp(0xBB), 0x00);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x64);
}

// $97D9: the fixed pair when dp $8B and dp $8D lie on the same side of 2 and
// bit 3 of dp $11 is clear, else the handler of dp $DE (each handler of the
// table returns).
TEST(Unit02_9800Console, TheChoiceEndsInThePairOrInTheHandler) {
  struct Case {
    uint8_t flags, b8b, b8d, de;
    bool pair;
    uint16_t x;
    uint8_t c;
  } cases[] = {{0x00, 2, 5, 0x03, true, 0, 0},      {0x00, 1, 0, 0x03, true, 0, 0},
               {0x08, 2, 5, 0x03, false, 0x06, 0},  {0x00, 1, 2, 0x05, false, 0x0A, 0},
               {0x00, 3, 0, 0x80, false, 0x00, 1},  {0xF7, 3, 0, 0x7F, false, 0xFE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.flags << " " << (int)c.b8b << " " << (int)c.b8d);
    Scenario k = one("97D9", 0x0297D9, kM1X0, 0x02, [c] {
      set_dp(0x11, c.flags);
      set_dp(0x8B, c.b8b);
      set_dp(0x8D, c.b8d);
      set_dp(0xDE, c.de);
      set_dp(0xB7, 0x21);
      set_dp(0xBB, 0x22);
      set_regs(0x5500, 0x9999, 0x2468);
    });
    k.tier = c.pair ? -1 : 0x0297F3;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp(0xB7), c.pair ? 0x64 : 0x21);
    EXPECT_EQ(dp(0xBB), c.pair ? 0x00 : 0x22);
    EXPECT_EQ(g_cpu.s, 0x01F0) << "back at the caller";
    if (!c.pair) {
      EXPECT_EQ(g_cpu.x, c.x);
      EXPECT_EQ(g_cpu.flag_c, c.c);
      EXPECT_EQ(g_cpu.a, c.de << 1 & 0xFF);
    }
  }
}

TEST(Unit02_9800Console, TheLastHandlerEntryCallsTheSumWithItsOwnValue) {
  Scenario k = one("97FF", 0x0297FF, kM1X0, 0x02, [] {
    set_dp(0x12, 0xF0);
    set_dp(0x14, 0x20);
  });
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x02980A, &at), 0x02980Au);
  EXPECT_EQ(at.a & 0xFF, 0x4D);
  EXPECT_EQ(at.flag_c, 0);
}

// ---------------------------------------------------------------- copies

TEST(Unit02_9800Console, TheFirstCopyDoublesDp4EByTheRecordsFlags) {
  struct Case {
    uint8_t f20, b8d, old, after;
  } cases[] = {
      {0x10, 1, 0x01, 0x01},  // bit 5 clear: only $044E
      {0x30, 1, 0x01, 0x02}, {0x20, 0, 0x40, 0x80}, {0x30, 0, 0x01, 0x01}, {0x20, 1, 0x01, 0x01},
      {0x30, 2, 0x01, 0x01}, {0x20, 2, 0x01, 0x01}, {0x20, 0, 0x7D, 0xFA}, {0x20, 0, 0x7E, 0xFC},
      {0x20, 0, 0x7F, 0xFE}, {0x20, 0, 0x80, 0xFA}, {0x20, 0, 0xFF, 0xFA}, {0x20, 0, 0x00, 0xFA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.f20 << " " << (int)c.b8d << " " << (int)c.old);
    Scenario k = one("999D", 0x02999D, kM1X0, 0x02, [c] {
      g_ram[0x048D] = 2;
      g_ram[base_of(2) + 0x20] = c.f20;
      g_ram[base_of(2) + 0x23] = 0x99;
      g_ram[0x0FB2 + 0x8D] = c.b8d;
      g_ram[0x0FB2 + 0x4E] = c.old;
      set_regs(0x1200, 0x1357, 0x2468);
    });
    k.d = 0x0FB2;
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x044E], 0x99);
    EXPECT_EQ(g_ram[0x0FB2 + 0x4E], c.after);
    EXPECT_EQ(g_cpu.d, 0x0FB2);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  // With D = $0400 the doubled byte is the copy itself.
  Scenario k = one("999D", 0x02999D, kM1X0, 0x02, [] {
    g_ram[0x048D] = 1;
    g_ram[base_of(1) + 0x20] = 0x30;
    g_ram[base_of(1) + 0x23] = 0x21;
  });
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x044E], 0x42);
}

TEST(Unit02_9800Console, TheSecondCopyStoresTheSumAndDoublesWithoutALimit) {
  struct Case {
    uint8_t f25, f3e, f50, old, copy, after;
  } cases[] = {{0xF0, 0x20, 0, 0x80, 0x10, 0x80}, {0x01, 0x02, 1, 0x80, 0x03, 0x00},
               {0x01, 0x02, 1, 0xC0, 0x03, 0x80}, {0x01, 0x02, 2, 0xC0, 0x03, 0xC0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.f25 << " " << (int)c.f50 << " " << (int)c.old);
    Scenario k = one("99C4", 0x0299C4, kM1X0, 0x02, [c] {
      g_ram[0x048D] = 6;
      g_ram[base_of(6) + 0x25] = c.f25;
      g_ram[base_of(6) + 0x3E] = c.f3e;
      g_ram[base_of(6) + 0x50] = c.f50;
      g_ram[0x0FB2 + 0x4E] = c.old;
    });
    k.d = 0x0FB2;
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x044E], c.copy);
    EXPECT_EQ(g_ram[0x0FB2 + 0x4E], c.after);
    EXPECT_EQ(g_cpu.a & 0xFF, c.f50);
  }
  Scenario k = one("99C4", 0x0299C4, kM1X0, 0x02, [] {
    g_ram[0x048D] = 0;
    g_ram[base_of(0) + 0x25] = 0x30;
    g_ram[base_of(0) + 0x3E] = 0x10;
    g_ram[base_of(0) + 0x50] = 1;
  });
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x044E], 0x80);
}

// ---------------------------------------------------------------- differential

bool calls_sum(uint32_t e) { return e == 0x029812 || e == 0x029820 || e == 0x029836 || e == 0x0297FF || e == 0x029904; }
bool ends_in_body(uint32_t e) { return (e >= 0x029812 && e <= 0x029886) || e == 0x029895 || e == 0x0297F6 || e == 0x0297FF; }

// Where the native run hands over: the first divider access (the sum's, or
// the draw's in bank $00) while DB has the I/O area, the handler jump.
long tier_of(uint32_t e, uint8_t db, bool pair) {
  if (e == 0x0297D9) return pair ? -1 : 0x0297F3;
  if (db & 0x40) return -1;
  if (calls_sum(e)) return 0x029906;
  return ends_in_body(e) ? 0x0097A5 : -1;
}

struct PathCase {
  uint8_t count, de, flags;
};
// The body's paths: no record; the handler bit with a count of 1; the
// replacement by field $3F with the halving flag, by field $3F and by field
// $41 with the handler bit.
const std::vector<PathCase> kAllPaths = {{0, 0x00, 0x00}, {1, 0x09, 0x08}, {3, 0x17, 0x02}, {2, 0x09, 0x00}, {2, 0x30, 0x08}};
const std::vector<PathCase> kTwoPaths = {{0, 0x00, 0x00}, {3, 0x17, 0x02}};
const std::vector<PathCase> kReplaced = {{3, 0x17, 0x02}};

void entries(std::vector<Scenario>& t, const std::vector<uint32_t>& which, const std::vector<PathCase>& cases) {
  for (uint32_t e : which)
    for (uint8_t db : {0x02, 0x7E})
      for (const PathCase& c : cases)
        for (Entry how : {Entry::Jsr, Entry::Dispatch}) {
          Scenario k = one(hex(e) + " " + hex(c.count) + " " + hex(c.de) + " " + hex(c.flags) +
                               (how == Entry::Dispatch ? " dispatched" : ""),
                           e, (uint8_t)(kM1X0 | (c.flags & 0x02 ? 0xC1 : 0x00)), db,
                           [c] { inputs(c.count, c.de, c.flags); });
          k.call = how;
          // $97D9: the pair for the counts below 2 (dp $8D is 1) without bit 3.
          const bool pair = !(c.flags & 0x08) && c.count < 2;
          k.tier = tier_of(e, db, pair);
          t.push_back(k);
        }
}

// The sum's divider on both sides of the I/O banks; the direct page on both
// sides of $2000 (D + $B7 at the fixed values' stores, D + $E1 at the sum's
// first add, D + $8D in the same-side test and the first copy, D + $11 and
// D + $DE in the choice, D + $14 in the last handler entry); the entry S on
// both sides of $1FFB (the side of $6004 is the bridge machine's test, whose
// save RAM backs the stack there).
void register_and_dp_guards(std::vector<Scenario>& t) {
  for (uint8_t db : {0x3F, 0x40}) {
    Scenario k = one("9904 db", 0x029904, kM1X0, db, [] { inputs(0, 0, 0); });
    k.tier = db == 0x3F ? 0x029906 : -1;
    t.push_back(k);
  }
  struct DpCase {
    uint32_t entry;
    uint16_t d;
    long tier;
  } dps[] = {{0x029886, 0x1F48, 0x029895}, {0x029886, 0x1F49, 0x029888}, {0x029904, 0x1F1E, -1},
             {0x029904, 0x1F1F, 0x029904},       {0x02988E, 0x1F48, 0x029892}, {0x02988E, 0x1F49, 0x029890},
             {0x029964, 0x1F72, -1},       {0x029964, 0x1F73, 0x029972}, {0x02999D, 0x1F72, -1},
             {0x02999D, 0x1F73, 0x0299B3}, {0x0297D9, 0x1FEE, 0x0297EF}, {0x0297D9, 0x1FEF, 0x0297DD},
             {0x0297D9, 0x1F21, 0x0297F3}, {0x0297D9, 0x1F22, 0x0297EF}, {0x0297F6, 0x1F48, 0x029895},
             {0x0297F6, 0x1F49, 0x0297F8}, {0x0297FF, 0x1FEB, 0x029904}, {0x0297FF, 0x1FEC, 0x029802}};
  for (const DpCase& c : dps) {
    Scenario k = one(hex(c.entry) + " d " + hex(c.d), c.entry, kM1X0, 0x7E, [c] {
      inputs(0, 0, 0);
      g_ram[(uint16_t)(c.d + 0x11)] = 0x08;  // $97D9 goes to the handler
    });
    k.d = c.d;
    k.tier = c.tier;
    t.push_back(k);
  }
}

// The entries from first to last (excluded).
void stack_guards(std::vector<Scenario>& t, size_t first, size_t last) {
  for (size_t i = first; i < last; i++)
    for (uint16_t s : {0x1FFC, 0x1FFD}) t.push_back(stack_case(kEntries[i], s));
}

// Each entry by JSR and by dispatch, in groups small enough for one shard;
// the entries that end in the body share it, whose paths the body's own
// scenarios take in full.
struct Group {
  const char* name;
  std::vector<uint32_t> entries;
  const std::vector<PathCase>* paths;
};
const Group kGroups[] = {
    {"ShiftedValueEntries", {0x029812, 0x029820, 0x029836}, &kReplaced},
    {"CopiedValueEntries", {0x02982E, 0x02987E, 0x029886}, &kReplaced},
    {"HalvedValueEntries", {0x029844, 0x029854}, &kReplaced},
    {"BranchingValueEntries", {0x029864, 0x029868}, &kReplaced},
    {"Body", {0x029895}, &kAllPaths},
    {"SumAndHelpers", {0x029904, 0x02988E, 0x029964}, &kTwoPaths},
    {"Copies", {0x02999D, 0x0299C4}, &kTwoPaths},
    {"Choice", {0x0297D9}, &kAllPaths},
    {"HandlerEntriesIntoTheBody", {0x0297F6, 0x0297FF}, &kReplaced},
};

class Unit02_9800Agree : public ::testing::TestWithParam<Group> {};

TEST_P(Unit02_9800Agree, AtEveryBoundary) {
  std::vector<Scenario> t;
  entries(t, GetParam().entries, *GetParam().paths);
  check_all(GAME_LISTING_IMAGE, t, 50);
}

INSTANTIATE_TEST_SUITE_P(Unit02_9800Console, Unit02_9800Agree, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<Group>& i) { return std::string(i.param.name); });

TEST(Unit02_9800Console, TheRegisterAndDirectPageGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  register_and_dp_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 50);
}

// The entry S of every entry, in four parts.
class Unit02_9800StackGuards : public ::testing::TestWithParam<size_t> {};

TEST_P(Unit02_9800StackGuards, AgreeAtEveryBoundary) {
  const size_t first = GetParam() * 5;
  std::vector<Scenario> t;
  stack_guards(t, first, std::min(first + 5, std::size(kEntries)));
  check_all(GAME_LISTING_IMAGE, t, 10);
}

INSTANTIATE_TEST_SUITE_P(Unit02_9800Console, Unit02_9800StackGuards, ::testing::Values(size_t{0}, size_t{1}, size_t{2}, size_t{3}));

}  // namespace
