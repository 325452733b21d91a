// The routines of $02:D800-$DFFF on the execution core's fake machine: the
// record bytes and block registers ($02:D80A), the byte lookup ($02:D8AF)
// and the range-table lookup ($02:D910), the sub-picture tables ($02:D994),
// the routine-table call ($02:DF3E), the zero fill ($02:DFCD) and the
// record unpack ($02:DFE8), each up to where it hands over.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;

struct AtHandOver {
  uint16_t s, a, x, y;
  uint64_t cycles;
  bool seen;
};
AtHandOver g_at;

void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_at = {};
  g_fake->on_tier_down = [](CpuState* c) {
    if (g_at.seen) return;
    g_at = {c->s, c->a, c->x, c->y, c->cycles, true};
  };
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = 0x0A00;
  rh_unpack_p(&g_cpu, p);
}

std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("tier_down")) t.push_back(c.target);
  return t;
}

// ---------------------------------------------------------------- $D80A

// Element k of the arrays at DP $02 and DP $07, its record at $09:8460 + x
// (x the word the run finds at DB:$4216).
void element(uint8_t k, uint8_t n, uint8_t c, uint16_t x, std::vector<uint8_t> record) {
  g_ram[0x0A83] = k;
  g_ram[(uint16_t)(0x0A02 + k)] = n;
  g_ram[(uint16_t)(0x0A07 + k)] = c;
  set_ram_word(0x4216, x);
  for (size_t i = 0; i < record.size(); i++) rom(0x098460 + x + i) = record[i];
}

TEST(Unit02_D800Routines, TheRecordBytesHandOverAtTheMultiplierWithDbBit6Clear) {
  for (uint8_t db : {0x00, 0x3F, 0x80}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    element(1, 0x37, 0, 0, {});
    g_cpu.x = 0x1234;
    call_jsr(bank_02_D80A_M1X0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D819});
    EXPECT_EQ(g_ram[0x0A20], 0x37) << "DP $20 written first";
    EXPECT_EQ(g_at.s, 0x01EE - 4) << "X, DB and P pushed";
    EXPECT_EQ(ram_word(0x01ED), 0x1234);
    EXPECT_EQ(g_ram[0x01EC], db);
  }
}

TEST(Unit02_D800Routines, TheRecordBytesGiveTheBlockRegisters) {
  struct Case {
    uint8_t p, k, c;
    std::vector<uint8_t> record;
    uint16_t x;       // X at the hand-over
    uint8_t stacked;  // the byte left on top of the stack
  } cases[] = {{kM1X0, 2, 0, {0x11, 0x22, 0x33, 0x05, 0x44}, 0x8050, 0x44},
               {kM1X1, 2, 0, {0x11, 0x22, 0x33, 0x05, 0x44}, 0x8050, 0x44},
               {kM1X0, 1, 2, {0x11, 0x22, 0x33, 0x05, 0xFF}, 0x8280, 0x2B},
               {kM1X0, 1, 3, {0x11, 0x22, 0x33, 0x05, 0xFF}, 0x8280, 0x2B},
               {kM1X1, 1, 0, {0x11, 0x22, 0x33, 0x05, 0xFF}, 0x8280, 0x29},
               {kM1X0, 0xFE, 0, {0x01, 0x02, 0x03, 0xFF, 0x00}, 0x8FF0, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.p << " " << (int)c.k << " " << (int)c.c << " " << (int)c.record[4]);
    enter(c.p, 0x7E);
    element(c.k, 0x10, c.c, 0x0123, c.record);
    g_cpu.x = 0x0055;
    call_jsr(c.p == kM1X0 ? bank_02_D80A_M1X0 : bank_02_D80A_M1X1);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D86E});
    EXPECT_EQ(g_ram[0x4202], 0x10) << "the factor went to memory";
    EXPECT_EQ(g_ram[0x4203], 0x05);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A69, g_ram + 0x0A6C), std::vector<uint8_t>(c.record.begin(), c.record.begin() + 3));
    EXPECT_EQ(g_at.a, 0x000F);
    EXPECT_EQ(g_at.x, c.x);
    EXPECT_EQ(g_at.y, (uint16_t)(0xC040 + 64 * c.k));
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    const uint16_t depth = c.p == kM1X0 ? 6 : 5;  // X, DB, P, DB, the number
    EXPECT_EQ(g_at.s, (uint16_t)(0x01EE - depth));
    EXPECT_EQ(g_ram[(uint16_t)(g_at.s + 1)], c.stacked);
    EXPECT_EQ(g_ram[(uint16_t)(g_at.s + 2)], 0x7E);
  }
}

// The position of the first translated instruction at pc in a run.
long position(uint16_t pc) {
  const std::vector<uint16_t>& pcs = g_fake->insn_pcs;
  for (size_t i = 0; i < pcs.size(); i++)
    if (pcs[i] == pc) return (long)i;
  return (long)pcs.size();
}

// k = $FF: the ADC at $D854 carries out and Y becomes $0000.
TEST(Unit02_D800Routines, TheLastElementWrapsTheTileRowAddress) {
  enter(kM1X0, 0x7E);
  element(0xFF, 0x10, 0, 0x0040, {0, 0, 0, 1, 2});
  call_jsr(bank_02_D80A_M1X0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D86E});
  EXPECT_EQ(g_at.y, 0x0000);
  // Stopped right after the ADC (the prologue's test and the callee's
  // come before the one at $D857).
  const long at = position(0xD857);
  enter(kM1X0, 0x7E);
  element(0xFF, 0x10, 0, 0x0040, {0, 0, 0, 1, 2});
  g_fake->deadline_at = at + 2;
  EXPECT_EQ(call_jsr(bank_02_D80A_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x02D857);
  EXPECT_EQ(g_cpu.a, 0x0000);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.flag_z, 1);
}

// A deadline after the call, the taken branch, the BRA and the last load
// resumes at the next instruction.
TEST(Unit02_D800Routines, TheRecordBytesYieldAtTheirBoundaries) {
  struct Case {
    uint8_t byte4;
    uint16_t resume;
  } cases[] = {{0x44, 0xD822}, {0xFF, 0xD89B}, {0xFF, 0xD846}, {0x44, 0xD86E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.resume);
    // A whole run gives the instructions in order; the deadline test before
    // the resume PC is the one after the prologue's, the callee's prologue
    // and one per instruction before it.
    enter(kM1X0, 0x7E);
    element(1, 0x10, 2, 0x0123, {1, 2, 3, 4, c.byte4});
    call_jsr(bank_02_D80A_M1X0);
    const long at = position(c.resume);
    ASSERT_TRUE(at < (long)g_fake->insn_pcs.size() || c.resume == 0xD86E);
    enter(kM1X0, 0x7E);
    element(1, 0x10, 2, 0x0123, {1, 2, 3, 4, c.byte4});
    g_fake->deadline_at = at + 2;
    EXPECT_EQ(call_jsr(bank_02_D80A_M1X0), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), (long)(0x020000 | c.resume));
    EXPECT_TRUE(tier_sites().empty());
  }
}

// ---------------------------------------------------------------- $D8AF, $D910

TEST(Unit02_D800Routines, TheByteLookupRestoresAxAndPAndClearsYsHighByte) {
  uint64_t cycles[2];
  for (uint8_t index : {0x40, 0x41}) {
    enter(kM0X0 | 0x01, 0x02);
    g_ram[0x0A20] = index;
    rom(0x02D8BF + index) = 0x9C;
    g_cpu.a = 0x1234;
    g_cpu.x = 0x5678;
    g_cpu.y = 0xABCD;
    EXPECT_EQ(call_jsr(bank_02_D8AF_M0X0), 0);
    EXPECT_EQ(g_ram[0x0A78], 0x9C);
    EXPECT_EQ(g_cpu.a, 0x1234);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.y, 0x00CD);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    cycles[index - 0x40] = g_cpu.cycles;
  }
  EXPECT_EQ(cycles[1], cycles[0] + 1) << "the page crossing at $D8B6";
}

// The range records of the listing: limits $10, $40, $80, $100.
TEST(Unit02_D800Routines, TheRangeLookupStopsAtTheFirstLimitAboveV) {
  struct Case {
    uint8_t v;
    uint16_t x;  // 10 x the record
  } cases[] = {{0x00, 0}, {0x0F, 0}, {0x10, 10}, {0x3F, 10}, {0x40, 20}, {0x80, 30}, {0xFF, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.v);
    enter(kM0X0, 0x7E);
    // The listing's records: the fake cartridge holds the image's bytes
    // only where a test writes them.
    const uint16_t rec[4][3] = {{0x0000, 0x0010, 0x1000}, {0x0010, 0x0040, 0x2000}, {0x0040, 0x0080, 0x3000},
                                {0x0080, 0x0100, 0x4000}};
    for (int j = 0; j < 4; j++)
      for (int w = 0; w < 3; w++) rom_word(0x02D96C + 10 * j + 2 * w, rec[j][w]);
    g_ram[0x0A20] = 0x07;
    rom(0x02D8BF + 7) = c.v;
    g_cpu.a = 0x1111;
    call_jsr(bank_02_D910_M0X0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D938});
    EXPECT_EQ(g_ram[0x0A78], c.v);
    EXPECT_EQ(g_at.x, c.x);
    EXPECT_EQ(g_at.a & 0xFF, (uint8_t)(c.v - rec[c.x / 10][0])) << "the offset in the range";
    EXPECT_EQ(g_at.s, 0x01EE - 2) << "P and DB pushed";
    EXPECT_EQ(g_cpu.db, 0x02) << "the routine's own bank";
  }
}

// ---------------------------------------------------------------- $D994

TEST(Unit02_D800Routines, TheSubPictureTablesEndAtTheMultiplier) {
  struct Case {
    uint8_t slot;
    uint16_t step;   // DP $79
    uint16_t index;  // DP $6B
    uint16_t s;      // the slot address
    uint32_t site;
  } cases[] = {{0, 4, 0x0100, 0x0A39, 0x02D9F0},    {2, 4, 0x0100, 0x0A49, 0x02D9F0},
               {32, 4, 0x0100, 0x0A3A, 0x02D9F0},   {1, 0x0100, 0x0200, 0x0A41, 0x02D9F0},
               {0, 4, 0x9FFE, 0x0A39, 0x02D9D8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.slot << " " << c.step << " " << c.index);
    enter(kM0X0, 0x7E);
    g_ram[0x0A83] = c.slot;
    set_ram_word(0x0A69, 0x4567);
    set_ram_word(0x0A6B, c.index);
    set_ram_word(0x0A79, c.step);
    // Plane A: three set bits per byte.
    for (uint32_t i = 0; i < 0x200; i++) rom(0x0A8000 + c.index + i) = 0x07;
    call_jsr(bank_02_D994_M0X0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{c.site});
    EXPECT_EQ(ram_word(c.s), 0x4567);
    for (int k = 0; k < 4; k++) EXPECT_EQ(ram_word(c.s + 0x18 + 2 * k), (uint16_t)(c.index + k * c.step)) << k;
    if (c.site == 0x02D9F0) {
      const unsigned bytes = (c.step & 0xFF) ? (c.step & 0xFF) : 256;
      EXPECT_EQ(g_at.a & 0xFF, (uint8_t)(3 * bytes)) << "the bit count";
      EXPECT_EQ(g_at.x, (uint16_t)(c.index + bytes));
    } else {
      EXPECT_EQ(g_at.x, 0xA000);
    }
    EXPECT_EQ(g_cpu.db, 0x0A);
  }
}

// ---------------------------------------------------------------- $DF3E

TEST(Unit02_D800Routines, TheRoutineTableCallStoresTheEntryAndCallsTheDispatcher) {
  uint64_t cycles[2];
  for (uint8_t i : {0xA4, 0xA5}) {
    enter(kM1X1, 0x02);
    rom(0x02DF5B + i) = 0x02;
    g_cpu.a = i;
    g_cpu.x = 0x11;
    g_cpu.y = 0x22;
    call_jsr(bank_02_DF3E_M1X1);
    EXPECT_EQ(g_ram[0x0AEE], 0x02);
    ASSERT_FALSE(tier_sites().empty());
    EXPECT_EQ(tier_sites()[0], 0x0097D9u) << "the dispatcher ends in the interpreter";
    cycles[i - 0xA4] = g_at.cycles;
  }
  EXPECT_EQ(cycles[1], cycles[0] + 1) << "the page crossing at $DF42";
}

TEST(Unit02_D800Routines, TheRoutineTableCallHandsOverAtThePeaWithSAt6004) {
  enter(kM1X1, 0x7E);
  g_ram[0xDF5B + 1] = 0x03;
  g_cpu.a = 0x01;
  call_jsr(bank_02_DF3E_M1X1, 0x6009);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02DF48});
  EXPECT_EQ(g_ram[0x0AEE], 0x03);
  EXPECT_EQ(g_at.s, 0x6004);
}

// ---------------------------------------------------------------- $DFCD

TEST(Unit02_D800Routines, TheZeroFillLeavesTheMovesRegisters) {
  enter(kM1X0, 0x33);
  g_ram[0xC240] = 0x5A;
  g_cpu.a = 0x9977;
  EXPECT_EQ(call_jsr(bank_02_DFCD_M1X0), 0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02DFE2});
  EXPECT_EQ(g_ram[0xC240], 0);
  EXPECT_EQ(g_at.a, 0x001E) << "B cleared by the XBA";
  EXPECT_EQ(g_at.x, 0xC240);
  EXPECT_EQ(g_at.y, 0xC241);
  EXPECT_EQ(g_at.s, 0x01EE - 2);
  EXPECT_EQ(g_ram[0x01EE], kM1X0);
  EXPECT_EQ(g_ram[0x01ED], 0x33);
}

TEST(Unit02_D800Routines, TheZeroFillYieldsAfterTheLongStore) {
  enter(kM1X0, 0x7E);
  g_ram[0xC240] = 0x5A;
  // The prologue's test, then one before each of the six instructions up
  // to the long store and the one after it.
  g_fake->deadline_at = 7;
  EXPECT_EQ(call_jsr(bank_02_DFCD_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x02DFD9);
  EXPECT_EQ(g_ram[0xC240], 0);
  EXPECT_TRUE(tier_sites().empty());
}

// ---------------------------------------------------------------- $DFE8

TEST(Unit02_D800Routines, TheRecordUnpackHandsOverAtTheMultiplierWithDbBit6Clear) {
  for (uint8_t db : {0x00, 0x3F, 0x80}) {
    SCOPED_TRACE((int)db);
    enter(kM1X1, db);
    g_ram[0x0A9C] = 0x21;
    set_ram_word(0x0A9D, 0x7777);
    call_jsr(bank_02_DFE8_M1X1);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02DFF0});
    EXPECT_EQ(g_at.a & 0xFF, 0x21);
    EXPECT_EQ(g_at.s, 0x01EE - 1) << "only P pushed";
    EXPECT_EQ(ram_word(0x0A9D), 0x7777) << "nothing stored";
  }
}

TEST(Unit02_D800Routines, TheRecordUnpackRunsToItsReturnWithDb7E) {
  struct Case {
    uint8_t r;
    std::vector<uint8_t> record;
  } cases[] = {{0x00, {0x12, 0x34, 0x56}}, {0xFF, {0xFF, 0x01, 0x02}}, {0x40, {0x08, 0x00, 0x80}}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.r);
    enter(kM1X1, 0x7E);
    g_ram[0x0A9C] = c.r;
    set_ram_word(0x4216, (uint16_t)(3 * c.r));
    for (int i = 0; i < 3; i++) rom(0x0CF715 + 3 * c.r + i) = c.record[i];
    g_cpu.y = 0x44;
    EXPECT_EQ(call_jsr(bank_02_DFE8_M1X1), 0);
    EXPECT_TRUE(tier_sites().empty());
    EXPECT_EQ(g_ram[0x4202], c.r);
    EXPECT_EQ(g_ram[0x4203], 0x03);
    EXPECT_EQ(ram_word(0x0A9D), (uint16_t)(16 * c.record[0]));
    EXPECT_EQ(g_ram[0x0A9F], c.record[1]);
    EXPECT_EQ(g_ram[0x0AA0], c.record[2]);
    EXPECT_EQ(g_cpu.a, (uint16_t)(((16 * c.record[0]) & 0xFF00) | c.record[2]));
    EXPECT_EQ(g_cpu.x, (uint16_t)((3 * c.r) & 0xFF)) << "X's high byte cleared by the restored P";
    EXPECT_EQ(g_cpu.y, 0x44);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Every function hands its whole routine to the interpreter with E = 1 or
// the entry S in $1FFB-$6004.
TEST(Unit02_D800Routines, TheFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {{bank_02_D80A_M1X0, 0xD80A, kM1X0}, {bank_02_D80A_M1X1, 0xD80A, kM1X1},
             {bank_02_D8AF_M0X0, 0xD8AF, kM0X0}, {bank_02_D910_M0X0, 0xD910, kM0X0},
             {bank_02_D994_M0X0, 0xD994, kM0X0}, {bank_02_DF3E_M1X1, 0xDF3E, kM1X1},
             {bank_02_DFCD_M1X0, 0xDFCD, kM1X0}, {bank_02_DFE8_M1X1, 0xDFE8, kM1X1}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0A00;
      rh_unpack_p(&g_cpu, f.p);
    });
}

// Entry S $6005 is outside the window: each function runs on until the
// first push, pull or call that meets $6004.
TEST(Unit02_D800Routines, TheFunctionsRunPastTheEntryWithSAt6005) {
  struct Fn {
    RecompFn fn;
    uint8_t p;
    uint32_t site;
  } fns[] = {{bank_02_D80A_M1X0, kM1X0, 0x02D80B}, {bank_02_D80A_M1X1, kM1X1, 0x02D80B},
             {bank_02_D8AF_M0X0, kM0X0, 0x02D8B0}, {bank_02_D910_M0X0, kM0X0, 0x02D911},
             {bank_02_D994_M0X0, kM0X0, 0x02D995}, {bank_02_DF3E_M1X1, kM1X1, 0x02DF3F},
             {bank_02_DFCD_M1X0, kM1X0, 0x02DFCE}, {bank_02_DFE8_M1X1, kM1X1, 0x02DFF5}};
  for (const Fn& f : fns) {
    SCOPED_TRACE(testing::Message() << std::hex << f.site);
    enter(f.p, 0x7E);
    call_jsr(f.fn, 0x6007);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{f.site});
  }
}

}  // namespace
