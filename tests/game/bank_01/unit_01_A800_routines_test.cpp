// The record-table services of $01:A800-$AFFF on the execution core's fake
// machine: the tile words, the probe routines, the search and the class
// dispatch with their values, and the states in which the copy step, the
// table clear and the class dispatch hand over to the interpreter. The
// console tests run the same routines with their interpreted remainders.
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kTable = 0x1A72;  // record 0's state byte
constexpr uint32_t kRecord = 26;

uint32_t rec(int n) { return kTable + kRecord * (uint32_t)n; }

void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
}

// The site of the only hand-over so far (its 16-bit PC), or -1.
long tier_at() {
  const long pc = tier_pc();
  return pc < 0 ? -1 : (pc & 0xFFFF);
}

TEST(Unit01_A800Routines, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
  } fns[] = {{bank_01_A865_M1X0, 0xA865, kM1X0}, {bank_01_A901_M0X0, 0xA901, kM0X0},
             {bank_01_A901_M1X0, 0xA901, kM1X0}, {bank_01_AE8A_M0X0, 0xAE8A, kM0X0},
             {bank_01_AE8A_M1X0, 0xAE8A, kM1X0}, {bank_01_AEE7_M1X0, 0xAEE7, kM1X0},
             {bank_01_AEF7_M1X0, 0xAEF7, kM1X0}, {bank_01_AF1A_M0X0, 0xAF1A, kM0X0},
             {bank_01_AF1A_M1X0, 0xAF1A, kM1X0}, {bank_01_AF3A_M0X0, 0xAF3A, kM0X0},
             {bank_01_AF56_M1X0, 0xAF56, kM1X0}, {bank_01_AFB7_M1X0, 0xAFB7, kM1X0},
             {bank_01_AFF0_M0X0, 0xAFF0, kM0X0}, {bank_01_AFF0_M1X0, 0xAFF0, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, f.p);
      g_ram[0x1983] = 0x70;
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    });
}

// ---------------------------------------------------------------- $AE8A

// Picture of four sprites at $00:F13C + y: tile offsets and attribute bits.
void picture(uint16_t y, const uint8_t (&bytes)[8]) {
  for (int i = 0; i < 8; i++) rom(0x00F13Cu + y + (uint32_t)i) = bytes[i];
}

struct Tiles {
  uint16_t base;
  uint8_t old_attr;
  uint8_t pic[8];
  uint16_t words[4];
};

TEST(Unit01_A800Routines, TileWordsFromAPicture) {
  const Tiles cases[] = {
      // $00F8 + $10 = $0108: tile byte $08 and bit 0 of the attribute.
      {0x00F8, 0x00, {0x10, 0x00, 0x00, 0x40, 0x07, 0x80, 0x08, 0xC0}, {0x0108, 0x40F8, 0x80FF, 0xC100}},
      // A base of $0200 ORs bit 1 into every attribute byte.
      {0x0200, 0x00, {0x00, 0x00, 0x01, 0x00, 0xFF, 0x01, 0x80, 0x00}, {0x0200, 0x0201, 0x03FF, 0x0280}},
      // The sum wraps at 16 bits.
      {0xFFF0, 0x00, {0x20, 0x00, 0x0F, 0x00, 0x10, 0x00, 0x00, 0x00}, {0x0010, 0xFFFF, 0x0000, 0xFFF0}},
      // Bits 0, 6 and 7 of the old attribute go, bits 1-5 stay.
      {0x0000, 0xFF, {0x01, 0x00, 0x02, 0x01, 0x03, 0x40, 0x04, 0x80}, {0x3E01, 0x3F02, 0x7E03, 0xBE04}},
  };
  for (const Tiles& t : cases)
    for (uint8_t p : {kM1X0, kM0X0, (uint8_t)(kM0X0 | 0xCF), (uint8_t)(kM1X0 | 0xC3)}) {
      SCOPED_TRACE(testing::Message() << std::hex << "base " << t.base << " p " << int(p));
      enter(p & 0xF7);  // binary sums: the decimal flag is clear
      const uint32_t r = rec(3);
      set_ram_word(r + 0x11, t.base);
      for (int i = 0; i < 4; i++) set_ram_word(r + 1 + 2 * (uint32_t)i, (uint16_t)(t.old_attr << 8 | 0x55));
      picture(0x0120, t.pic);
      set_ram_word(0x1987, 0x1234);
      set_ram_word(0x1989, 0x5678);
      g_cpu.x = kRecord * 3;
      g_cpu.y = 0x0120;
      g_cpu.d = 0x0345;
      const uint8_t p_before = rh_pack_p(&g_cpu);
      EXPECT_EQ(call_jsr(p & 0x20 ? bank_01_AE8A_M1X0 : bank_01_AE8A_M0X0), 0);
      EXPECT_EQ(tier_at(), -1);
      for (int i = 0; i < 4; i++) EXPECT_EQ(ram_word(r + 1 + 2 * (uint32_t)i), t.words[i]) << "word " << i;
      EXPECT_EQ(rh_pack_p(&g_cpu), p_before);
      EXPECT_EQ(g_cpu.x, kRecord * 3);
      EXPECT_EQ(g_cpu.y, 0x0120);
      EXPECT_EQ(g_cpu.d, 0x0345);
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(ram_word(0x1987), 0x1234);
      EXPECT_EQ(ram_word(0x1989), 0x5678);
      EXPECT_EQ(g_cpu.a, (uint16_t)((t.old_attr & 0x3E) << 8 | t.words[3] >> 8));
    }
}

// Picture offsets near the end of bank $00: the word read at $00:FFFF and a
// byte in bank $01's I/O space hand over at the read; bank $01's low RAM is
// read natively.
TEST(Unit01_A800Routines, TileTableReadsAcrossTheBankEdge) {
  struct Case {
    uint16_t y;
    long tier;
  } cases[] = {{0x0EBC, -1}, {0x0EC2, -1}, {0x0EC3, 0xAEB2}, {0x0EC4, -1}, {0x2EC3, 0xAEB2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.y);
    enter(kM1X0);
    g_cpu.x = 0;
    g_cpu.y = k.y;
    g_fake->tier_down_returns = true;
    call_jsr(bank_01_AE8A_M1X0);
    EXPECT_EQ(tier_at(), k.tier);
  }
  // Y = $0EC4: the picture is work RAM $0000-$0007 through bank $01.
  enter(kM1X0);
  for (uint8_t i = 0; i < 8; i++) g_ram[i] = (uint8_t)(i + 1);
  set_ram_word(kTable + 0x11, 0x0100);
  g_cpu.x = 0;
  g_cpu.y = 0x0EC4;
  EXPECT_EQ(call_jsr(bank_01_AE8A_M1X0), 0);
  EXPECT_EQ(ram_word(kTable + 1), 0x0301);
  EXPECT_EQ(ram_word(kTable + 7), 0x0907);
}

// ---------------------------------------------------------------- $A901

TEST(Unit01_A800Routines, TheCopyStepHandsOverAtItsBlockMove) {
  for (uint8_t p : {kM1X0, kM0X0}) {
    SCOPED_TRACE(int(p));
    enter(p | 0x41, 0x7E);  // V and C set: they reach the hand-over
    set_ram_word(0x192D, 0x9A20);
    set_ram_word(0x192F, 0x1C40);
    g_cpu.y = 0x0123;
    g_cpu.d = 0x0345;
    CpuState at{};
    g_fake->on_tier_down = [&at](CpuState* c) { at = *c; };
    call_jsr(p ? bank_01_A901_M1X0 : bank_01_A901_M0X0);
    ASSERT_EQ(tier_at(), 0xA913);
    EXPECT_EQ(at.flag_m, 0);
    EXPECT_EQ(at.flag_x, 0);
    EXPECT_EQ(at.a, 0x000F);
    EXPECT_EQ(at.x, 0x9A20);
    EXPECT_EQ(at.y, 0x1C40);
    EXPECT_EQ(at.d, 0x192B);
    EXPECT_EQ(at.db, 0x7E);
    EXPECT_EQ(at.flag_n, 0);
    EXPECT_EQ(at.flag_z, 0);
    EXPECT_EQ(at.flag_v, 1);
    EXPECT_EQ(at.flag_c, 1);
    // Seven below the entry S ($01EE): DB, D, P, Y, DB from the top.
    ASSERT_EQ(at.s, 0x01E7);
    const uint8_t want[7] = {0x7E, 0x45, 0x03, (uint8_t)(p | 0x41), 0x23, 0x01, 0x7E};
    for (int i = 0; i < 7; i++) EXPECT_EQ(g_ram[0x01E8 + i], want[i]) << i;
    EXPECT_EQ((g_ram[0x01EB] & 0x20) != 0, p == kM1X0) << "the pushed P carries the entry M";
  }
}

// A deadline at the block move (after the load of A) yields there.
TEST(Unit01_A800Routines, ACopyStepDeadlineAfterTheLoadYieldsAtTheBlockMove) {
  enter(kM1X0);
  g_fake->deadline_at = 12;  // the entry, 11 instructions, then $A913
  EXPECT_EQ(call_jsr(bank_01_A901_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x01A913);
  EXPECT_EQ(g_cpu.a, 0x000F);
  EXPECT_EQ(tier_at(), -1);
}

// The selected block copy with the step's interpreted end played by the
// test (the caller's P back, S at the return): a deadline at the first
// instruction after the call yields there.
TEST(Unit01_A800Routines, ACopyDeadlineAfterTheCallYieldsAtTheNextInstruction) {
  enter(kM1X0);
  g_ram[0x1937] = 2;
  rom_word(0x01A5E0 + 4, 0x0C40);
  g_cpu.a = 0x0080;
  g_fake->tier_down_returns = true;
  g_fake->on_tier_down = [](CpuState* c) {
    rh_unpack_p(c, g_ram[(uint16_t)(c->s + 4)]);
    g_fake->deadline_at = g_fake->deadline_calls;
  };
  EXPECT_EQ(call_jsr(bank_01_A865_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x01A8DD);
  EXPECT_EQ(tier_at(), 0xA913);
  EXPECT_EQ(ram_word(0x192D), 0xD7A0);
  EXPECT_EQ(ram_word(0x192F), 0x0C40);
  EXPECT_EQ(g_ram[0x1933], 8);
  EXPECT_EQ(g_cpu.d, 0x192B);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ---------------------------------------------------------------- $AF56

TEST(Unit01_A800Routines, TheTableClearSetsUpItsBlockMove) {
  enter(kM1X0 | 0x80, 0x7E);
  g_ram[0x1A72] = 0x11;
  g_ram[0x1A73] = 0x22;
  CpuState at{};
  g_fake->on_tier_down = [&at](CpuState* c) { at = *c; };
  call_jsr(bank_01_AF56_M1X0);
  ASSERT_EQ(tier_at(), 0xAF69);
  EXPECT_EQ(ram_word(0x1A72), 0x0000);
  EXPECT_EQ(at.x, 0x1A72);
  EXPECT_EQ(at.y, 0x1A73);
  EXPECT_EQ(at.a, 0x023B);
  EXPECT_EQ(at.flag_m, 0);
  EXPECT_EQ(at.flag_x, 0);
  EXPECT_EQ(at.s, 0x01EC);
  EXPECT_EQ(g_ram[0x01ED], 0x7E) << "DB on top";
  EXPECT_EQ(g_ram[0x01EE], kM1X0 | 0x80) << "then the entry P, M set";
}

TEST(Unit01_A800Routines, TheTableClearYieldsAtItsBlockMoveOrHandsOverAtAPush) {
  enter(kM1X0);
  g_fake->deadline_at = 9;
  EXPECT_EQ(call_jsr(bank_01_AF56_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x01AF69);
  // The JSR leaves S = $6005, just past the guarded range; the push of P
  // brings it to $6004, so the push of DB hands over.
  enter(kM1X0);
  call_jsr(bank_01_AF56_M1X0, 0x6007);
  EXPECT_EQ(tier_at(), 0xAF5F);
}

// ---------------------------------------------------------------- $AEF7, $AF1A, $AF3A, $AEE7

void steps() {
  // Direction d: column step, row step.
  const uint8_t t[8] = {0xFF, 0x00, 0x01, 0x01, 0x00, 0xFF, 0x01, 0x00};
  for (uint32_t i = 0; i < 8; i++) rom(0x0190D5 + i) = t[i];
}

TEST(Unit01_A800Routines, TheStepAddsTheTableBytesWithoutCarry) {
  struct Case {
    uint8_t dir, col, row, col2, row2;
  } cases[] = {
      {0, 0x00, 0x10, 0xFF, 0x10}, {1, 0x20, 0xFF, 0x21, 0x00}, {2, 0x20, 0x00, 0x20, 0xFF},
      {3, 0xFF, 0x05, 0x00, 0x05}, {0x81, 0x20, 0xFF, 0x21, 0x00}, {0x80, 0x00, 0x10, 0xFF, 0x10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.dir));
    enter(kM1X0);
    steps();
    g_ram[0x1981] = k.dir;
    g_ram[0x197F] = k.col;
    g_ram[0x1980] = k.row;
    g_cpu.a = 0x7777;
    EXPECT_EQ(call_jsr(bank_01_AEF7_M1X0), 0);
    EXPECT_EQ(g_ram[0x197F], k.col2);
    EXPECT_EQ(g_ram[0x1980], k.row2);
    EXPECT_EQ(g_cpu.x, (2 * k.dir) & 0xFF);
    EXPECT_EQ(g_cpu.a, k.row2);
    EXPECT_EQ(g_cpu.flag_m, 1);
  }
}

TEST(Unit01_A800Routines, TheCellIndexAddsTheMultiplierWordOrHandsOver) {
  for (RecompFn fn : {bank_01_AF1A_M1X0, bank_01_AF1A_M0X0}) {
    enter(fn == bank_01_AF1A_M1X0 ? kM1X0 : kM0X0, 0x7E);
    g_ram[0x197F] = 255;
    g_ram[0x1980] = 255;
    g_ram[0x1924] = 255;
    set_ram_word(0x4216, 0xFE01);  // what the product would be
    EXPECT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(tier_at(), -1);
    EXPECT_EQ(g_cpu.x, 0xFF00);
    EXPECT_EQ(g_cpu.a, 0xFF00);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_m, 0) << "the caller's M is not restored";
    EXPECT_EQ(g_ram[0x4202], 255) << "DB $7E: plain work RAM";
  }
  for (uint8_t db : {0x00, 0x01, 0x80}) {
    SCOPED_TRACE(int(db));
    enter(kM1X0, db);
    g_fake->tier_down_returns = true;
    call_jsr(bank_01_AF1A_M1X0);
    EXPECT_EQ(tier_at(), 0xAF28);
  }
}

TEST(Unit01_A800Routines, TheCellReadTakesTheByteAndItsAttributeWord) {
  struct Case {
    uint16_t x;
    long tier;
    uint32_t wram;  // where the byte is read (work-RAM offset), or 0
  } cases[] = {{0x0123, -1, 0x18123}, {0x7FFF, -1, 0x1FFFF}, {0x9000, -1, 0x01000},
               {0x9FFF, -1, 0x01FFF}, {0xA000, 0xAF3F, 0}, {0xDFFF, 0xAF3F, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x);
    enter(kM0X0);
    if (k.wram) g_ram[k.wram] = 0x85;
    set_ram_word(0x1D174 + 2 * 5, 0xC345);
    g_cpu.x = k.x;
    g_fake->tier_down_returns = true;
    call_jsr(bank_01_AF3A_M0X0);
    EXPECT_EQ(tier_at(), k.tier);
    if (k.tier >= 0) continue;
    EXPECT_EQ(g_ram[0x1982], 0x85) << "the full byte";
    EXPECT_EQ(ram_word(0x1983), 0xC345) << "the attribute of $05";
    EXPECT_EQ(g_cpu.a, 0xC345);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.flag_z, k.x == 0);
    EXPECT_EQ(g_cpu.flag_n, k.x >> 15);
  }
  // $E000 reads bank $80 past the I/O space, natively.
  enter(kM0X0);
  g_cpu.x = 0xE000;
  call_jsr(bank_01_AF3A_M0X0);
  EXPECT_EQ(tier_at(), -1);
}

TEST(Unit01_A800Routines, TheProbeGivesBackXYAndPButNAndZOfY) {
  for (uint8_t p : {(uint8_t)(kM1X0 | 0x41), (uint8_t)(kM1X0 | 0x82)}) {
    SCOPED_TRACE(int(p));
    enter(p);
    steps();
    g_ram[0x1981] = 1;  // +1, +1
    g_ram[0x197F] = 4;
    g_ram[0x1980] = 2;
    g_ram[0x1924] = 32;
    set_ram_word(0x4216, 64);  // the product of row 3 and width 32 at DB $7E... as the bus has it
    g_ram[0x18000 + 64 + 5] = 0x87;
    set_ram_word(0x1D174 + 14, 0x0471);
    g_cpu.x = 0x0034;
    g_cpu.y = 0x8000;
    EXPECT_EQ(call_jsr(bank_01_AEE7_M1X0), 0);
    EXPECT_EQ(g_ram[0x197F], 5);
    EXPECT_EQ(g_ram[0x1980], 3);
    EXPECT_EQ(g_ram[0x1982], 0x87);
    EXPECT_EQ(ram_word(0x1983), 0x0471);
    EXPECT_EQ(g_cpu.a, 0x0471);
    EXPECT_EQ(g_cpu.x, 0x0034);
    EXPECT_EQ(g_cpu.y, 0x8000);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_v, (p >> 6) & 1);
    EXPECT_EQ(g_cpu.flag_c, p & 1);
    EXPECT_EQ(g_cpu.flag_n, 1) << "N of Y";
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $AFB7

// Every record at its own cell (column n, row $40) and state 0.
void spread() {
  for (int n = 0; n < 30; n++) {
    g_ram[rec(n)] = 0x00;
    g_ram[rec(n) + 11] = (uint8_t)n;
    g_ram[rec(n) + 12] = 0x40;
  }
}

TEST(Unit01_A800Routines, ThePositionSearch) {
  struct Case {
    const char* what;
    uint16_t x;                // the searcher's offset
    std::vector<int> skipped;  // records with bit 7 of the state set
    int at;                    // the probed cell is record at's
    bool found;
    uint16_t a;
  } cases[] = {
      {"record 4 of the table", 26 * 7, {}, 4, true, 18},
      {"record 21 is the last visited", 26 * 7, {}, 21, true, 1},
      {"record 22 lies past the 22 visits", 26 * 7, {}, 22, false, 0},
      {"a skipped record extends the scan", 26 * 7, {3}, 22, true, 1},
      {"two skipped records, two more", 26 * 7, {3, 22}, 23, true, 1},
      {"a skipped match is not found", 26 * 7, {4}, 4, false, 0},
      {"the searcher's own record is never compared", 26 * 7, {}, 7, false, 0},
      {"offset 0 is compared", 0, {}, 0, true, 22},
      {"an odd offset skips nothing", 27, {}, 1, true, 21},
      {"an odd offset counts 22 records", 27, {}, 22, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    enter(kM1X0 | 0xC2);
    spread();
    for (int n : k.skipped) g_ram[rec(n)] = 0x80;
    g_ram[0x197F] = (uint8_t)k.at;
    g_ram[0x1980] = 0x40;
    g_cpu.x = k.x;
    g_cpu.y = 0x4444;
    EXPECT_EQ(call_jsr(bank_01_AFB7_M1X0), 0);
    EXPECT_EQ(tier_at(), -1);
    EXPECT_EQ(g_cpu.flag_c, k.found);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x4444);
    EXPECT_EQ(ram_word(0x1987), k.x);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_n, 1) << "P as at entry but C";
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $AFF0

TEST(Unit01_A800Routines, ClassSevenReturnsAtOnce) {
  for (uint8_t cls : {0x70, 0xF0, 0x7F})
    for (uint8_t p : {(uint8_t)(kM1X0 | 0x03), (uint8_t)(kM0X0 | 0xC0)}) {
      SCOPED_TRACE(testing::Message() << std::hex << int(cls) << " " << int(p));
      enter(p);
      g_ram[0x1983] = cls;
      g_cpu.x = 26 * 5;
      g_cpu.y = 0x3333;
      g_cpu.a = 0xABCD;
      EXPECT_EQ(call_jsr(p & 0x20 ? bank_01_AFF0_M1X0 : bank_01_AFF0_M0X0), 0);
      EXPECT_EQ(tier_at(), -1);
      EXPECT_EQ(g_cpu.x, 26 * 5);
      EXPECT_EQ(g_cpu.y, 0x3333);
      EXPECT_EQ(rh_pack_p(&g_cpu), p);
      EXPECT_EQ(g_cpu.a, 0x0070);
    }
}

TEST(Unit01_A800Routines, OtherClassesHandOverAtTheHandlerCall) {
  for (int cls = 0; cls < 7; cls++) {
    SCOPED_TRACE(cls);
    enter(kM0X0);
    g_ram[0x1983] = (uint8_t)(cls << 4 | 0x8F);
    g_cpu.x = 26 * 5;
    CpuState at{};
    g_fake->on_tier_down = [&at](CpuState* c) { at = *c; };
    call_jsr(bank_01_AFF0_M0X0);
    ASSERT_EQ(tier_at(), 0xB008);
    EXPECT_EQ(at.x, 2 * cls);
    EXPECT_EQ(at.y, 26 * 5);
    EXPECT_EQ(at.flag_m, 1);
    EXPECT_EQ(at.flag_x, 0);
    EXPECT_EQ(at.s, 0x01E9) << "P, X and Y pushed";
  }
}

}  // namespace
