// The routines of $01:8528-$880B on the execution core's fake machine: the
// window wipe start and frame update, the display update, the BG1 scroll
// step, the BG2 scroll handlers and the field position step. A hand-over
// returns at once (as if the interpreter had finished the routine) and an
// interpreted call only pulls its return address, so what the native part
// did and where it stopped can be read directly. With DB $7E the register
// stores land in work RAM at $7E:21xx and $7E:43xx.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Processor status with M set and X clear: an 8-bit accumulator and 16-bit index registers. Tests
// OR further flag bits into it to check that they come back.
constexpr uint8_t kM1X0 = 0x20;

// Starts from a reset machine, so memory and registers a test needs must be set after this call.
// The hook drops from S the extra bytes recorded for an interpreted call, standing in for the
// callee's return.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// Searches the marks left by native functions, so it tells whether a routine was reached even when
// its work then ended in a hand-over.
bool entered(const char* name) {
  for (const Mark& m : g_marks)
    if (m.func == name) return true;
  return false;
}

// S as the hand-over sees it.
uint16_t g_tier_s = 0;
// Install this after enter() and before the call under test. The S value is captured at the moment
// of the hand-over, before the test helper's own clean-up can change it.
void note_tier_s() {
  g_fake->on_tier_down = [](CpuState* c) { g_tier_s = c->s; };
}

// ----------------------------------------------------------------

void wipe_block(uint8_t seed) {
  // Each byte gets its own value, seed plus offset, so a changed or misplaced byte shows up. With
  // seed $40, $080E holds $4E.
  for (uint32_t i = 0; i < 0x12; i++) g_ram[0x0800 + i] = (uint8_t)(seed + i);
}

// Bit 7 of $0110 decides the early return. The call still clears $1A45, so a waiting caller sees
// the wipe as finished, but the wipe block is left alone. The bank here is $01 and yet nothing is
// handed over, because this path stores to no hardware register.
TEST(Unit01_8528Display, TheClosingStartReturnsAtOnceOnABlankScreen) {
  for (uint8_t blank : {0x80, 0x8F, 0xFF}) {
    SCOPED_TRACE((int)blank);
    enter(kM1X0, 0x01);
    wipe_block(0x40);
    g_ram[0x0110] = blank;
    g_ram[0x1A45] = 3;
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(bank_01_855F_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x1A45], 0);
    for (uint32_t i = 0; i < 0x12; i++) EXPECT_EQ(g_ram[0x0800 + i], (uint8_t)(0x40 + i));
    EXPECT_EQ(g_cpu.a & 0xFF, blank);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The five start bytes are little-endian: position word, velocity word, then the final brightness.
// For $857B, C8 7A A8 F9 0F means position $7AC8, velocity $F9A8 and brightness $0F. CGWSEL gets a
// new upper nibble of 5 over the low bits of $1A50, so $A3 gives $53 and $02 gives $52.
TEST(Unit01_8528Display, BothStartsSetTheirValuesAndTheWindowRegisters) {
  struct Case {
    RecompFn fn;
    uint8_t cgw, want_cgw;
    uint8_t start[5];
  } cases[] = {{bank_01_855F_M1X0, 0xA3, 0x53, {0x00, 0x01, 0x00, 0x04, 0x80}},
               {bank_01_857B_M1X0, 0x02, 0x52, {0xC8, 0x7A, 0xA8, 0xF9, 0x0F}}};
  for (const Case& k : cases) {
    // Carry is set on entry and expected unchanged at the end, so the start must not disturb it.
    enter(kM1X0 | 0x01, 0x7E);
    wipe_block(0x40);
    g_ram[0x0110] = 0x0F;
    g_ram[0x1A50] = k.cgw;
    // The filler $99 tells a register written with 0 from one never written. $212C and $212D must
    // still hold it afterwards.
    for (uint32_t a = 0x2123; a <= 0x2130; a++) g_ram[a] = 0x99;
    g_cpu.y = 0x4444;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_TRUE(tier_targets().empty());
    for (int i = 0; i < 5; i++) EXPECT_EQ(g_ram[0x080D + i], k.start[i]) << i;
    const uint8_t fixed[] = {0xFE, 0xFF, 0x00};
    for (int i = 0; i < 3; i++) EXPECT_EQ(g_ram[0x0800 + i], fixed[i]) << i;
    // These six bytes are the two rectangle entries of the table. The frame update fills them, so
    // the start leaves them as they were.
    for (uint32_t i = 3; i <= 8; i++) EXPECT_EQ(g_ram[0x0800 + i], (uint8_t)(0x40 + i)) << "unchanged " << i;
    EXPECT_EQ(g_ram[0x0809], 0x81);
    EXPECT_EQ(g_ram[0x080A], 0xFF);
    EXPECT_EQ(g_ram[0x080B], 0x00);
    EXPECT_EQ(g_ram[0x080C], 0x00);
    EXPECT_EQ(g_ram[0x1A45], 3);
    // W12SEL .. CGWSEL as the registers would receive them.
    const uint8_t regs[] = {0x22, 0x22, 0x22, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x99, 0x99, 0x00, 0x00};
    for (uint32_t i = 0; i < std::size(regs); i++) EXPECT_EQ(g_ram[0x2123 + i], regs[i]) << std::hex << 0x2123 + i;
    EXPECT_EQ(g_ram[0x2130], k.want_cgw);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x03);
    EXPECT_EQ(g_cpu.x, 0x0000);
    EXPECT_EQ(g_cpu.y, 0x4444);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
  }
}

// Both starts stop at the same address, since they share the code that follows their own five
// start values. Those values are already stored by then and must not be repeated, while the fixed
// table entries come after the register stores.
TEST(Unit01_8528Display, WithAnIoBankTheStartsHandOverAtTheFirstRegister) {
  for (RecompFn fn : {bank_01_855F_M1X0, bank_01_857B_M1X0}) {
    enter(kM1X0, 0x01);
    g_ram[0x0110] = 0x0F;
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01858F});
    EXPECT_EQ(g_cpu.x, 0x0000);
    EXPECT_EQ(g_ram[0x0811], fn == bank_01_855F_M1X0 ? 0x80 : 0x0F);
    EXPECT_EQ(g_ram[0x0800], 0x00) << "the fixed entries are the interpreter's";
    EXPECT_TRUE(g_fake->regs.empty());
  }
}

// ----------------------------------------------------------------

void start(uint16_t position, uint16_t velocity) {
  set_ram_word(0x080D, position);
  set_ram_word(0x080F, velocity);
}

// For an edge column v, the high byte of the position, the rectangle runs from v to $FF - v and
// each half is $80 - v lines high: v = $7A gives $85 and 6. The velocity grows by $18 plus the
// carry of the position addition. $7AC8 + $F9A8 carries, so $F9A8 becomes $F9C1, while $0100 +
// $0400 does not, so $0400 becomes $0418.
TEST(Unit01_8528Display, TheFirstFrameOfEachWipe) {
  struct Case {
    uint16_t pos, vel;
    uint8_t band, half, left, right, mosaic;
    uint16_t pos_after, vel_after;
  } cases[] = {{0x0100, 0x0400, 0x01, 0x7F, 0x01, 0xFE, 0x00, 0x0500, 0x0418},
               {0x7AC8, 0xF9A8, 0x5C, 0x06, 0x7A, 0x85, 0xF7, 0x7470, 0xF9C1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pos);
    enter(kM1X0, 0x7E);
    start(k.pos, k.vel);
    // Another bit is already set in $0111, to show that the update adds bit 1 without losing its
    // neighbours.
    g_ram[0x0111] = 0x01;
    g_ram[0x2106] = 0x99;
    EXPECT_EQ(call_jsr(bank_01_85DB_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x0110], 0x0F);
    EXPECT_EQ(g_ram[0x0800], k.band);
    EXPECT_EQ(g_ram[0x0803], k.half);
    EXPECT_EQ(g_ram[0x0806], k.half);
    EXPECT_EQ(g_ram[0x0804], k.left);
    EXPECT_EQ(g_ram[0x0807], k.left);
    EXPECT_EQ(g_ram[0x0805], k.right);
    EXPECT_EQ(g_ram[0x0808], k.right);
    EXPECT_EQ(g_ram[0x2106], k.mosaic);
    EXPECT_EQ(ram_word(0x080D), k.pos_after);
    EXPECT_EQ(ram_word(0x080F), k.vel_after);
    // Channel 1: direct table at $00:0800 for WH0 and WH1.
    EXPECT_EQ(g_ram[0x4310], 0x01);
    EXPECT_EQ(g_ram[0x4311], 0x26);
    EXPECT_EQ(ram_word(0x4312), 0x0800);
    EXPECT_EQ(g_ram[0x4314], 0x00);
    EXPECT_EQ(g_ram[0x0111], 0x03);
    EXPECT_EQ(g_cpu.flag_z, 1) << "bit 1 of $0111 was clear";
    EXPECT_EQ(g_cpu.a & 0xFF, 0x02);
    EXPECT_EQ(g_cpu.x, 0x0800);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Runs the update as a frame loop would, until it clears $1A45. The closing wipe takes 25 moving
// calls and the opening one 24, each followed by one ending call. Closing never carries, so its
// velocity ends at $0400 + 25 * $18 = $0658. Opening carries on 23 calls and not on the last,
// which passes below zero: $F9A8 + 23 * $19 + $18 = $FBFF.
TEST(Unit01_8528Display, EachWipeRunsItsCallsToTheEnd) {
  struct Case {
    uint16_t pos, vel;
    std::vector<uint8_t> v;
    uint16_t pos_end, vel_end;
    uint8_t brightness;
  } cases[] = {
      {0x0100, 0x0400, {0x01, 0x05, 0x09, 0x0D, 0x11, 0x15, 0x1A, 0x1E, 0x23, 0x28, 0x2D, 0x32, 0x37,
                        0x3C, 0x41, 0x46, 0x4C, 0x51, 0x57, 0x5D, 0x62, 0x68, 0x6E, 0x74, 0x7A},
       0x8120, 0x0658, 0x80},
      {0x7AC8, 0xF9A8, {0x7A, 0x74, 0x6E, 0x68, 0x61, 0x5C, 0x56, 0x50, 0x4A, 0x45, 0x3F, 0x3A,
                        0x35, 0x2F, 0x2A, 0x25, 0x21, 0x1C, 0x17, 0x12, 0x0E, 0x0A, 0x05, 0x01},
       0xFD7C, 0xFBFF, 0x0F},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pos);
    enter(kM1X0, 0x7E);
    start(k.pos, k.vel);
    g_ram[0x0811] = k.brightness;
    g_ram[0x1A45] = 3;
    g_ram[0x1A50] = 0x31;
    std::vector<uint8_t> seen;
    // The limit of 40 calls keeps a wipe that never ends from hanging the test. The list
    // comparison below then reports it.
    for (int call = 0; call < 40 && g_ram[0x1A45] == 3; call++) {
      // Bit 7 of the edge column means this call will end the wipe, so it draws no rectangle and
      // its column is not recorded.
      if (!(g_ram[0x080E] & 0x80)) {
        seen.push_back(g_ram[0x080E]);
      } else {
        EXPECT_EQ(ram_word(0x080D), k.pos_end);
      }
      // S is put back before each call, so that every frame starts from the same stack.
      g_cpu.s = 0x01F0;
      ASSERT_EQ(call_jsr(bank_01_85DB_M1X0), 0);
    }
    EXPECT_EQ(seen, k.v);
    EXPECT_EQ(ram_word(0x080D), k.pos_end) << "the ending call leaves the motion";
    EXPECT_EQ(ram_word(0x080F), k.vel_end);
    EXPECT_EQ(g_ram[0x1A45], 0);
    EXPECT_EQ(g_ram[0x0110], k.brightness);
    EXPECT_EQ(g_ram[0x0111] & 0x02, 0);
    EXPECT_EQ(g_ram[0x2130], 0x31);
    EXPECT_EQ(g_ram[0x2106], 0x00);
    EXPECT_EQ(g_cpu.a & 0xFF, k.brightness);
    EXPECT_EQ(g_cpu.flag_n, k.brightness >> 7);
  }
}

// The band is v - $1E lines but at least 1, because a count of 0 would end the HDMA table: $1E and
// $05 both give 1, $20 gives 2. From $1F up, band plus half height is $62, which keeps the centre
// on one line. Mosaic starts at v = $2A, where 2 * v = $54 keeps its upper nibble and gets 7
// below, giving $57.
TEST(Unit01_8528Display, TheBandAboveTheRectangleAndTheMosaicThreshold) {
  struct Case {
    uint8_t v, band, mosaic;
  } cases[] = {{0x1E, 0x01, 0x00}, {0x1F, 0x01, 0x00}, {0x20, 0x02, 0x00},
               {0x05, 0x01, 0x00}, {0x29, 0x0B, 0x00}, {0x2A, 0x0C, 0x57}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.v);
    enter(kM1X0, 0x7E);
    start((uint16_t)(k.v << 8), 0x0100);
    g_ram[0x2106] = 0x99;
    EXPECT_EQ(call_jsr(bank_01_85DB_M1X0), 0);
    EXPECT_EQ(g_ram[0x0800], k.band);
    EXPECT_EQ(g_ram[0x2106], k.mosaic);
    EXPECT_EQ(g_ram[0x0803], (uint8_t)(0x80 - k.v));
  }
}

// The comparison is by bit 7, so it catches both ends of the motion: $80 after closing past the
// middle and $FD after opening below zero. The ending call copies $0811 to $0110, clears bit 1 of
// $0111 and leaves table and motion untouched.
TEST(Unit01_8528Display, AnEdgeColumnOfEightyOrMoreEndsTheWipe) {
  for (uint8_t v : {0x80, 0xFD}) {
    SCOPED_TRACE((int)v);
    enter(kM1X0, 0x7E);
    wipe_block(0x10);
    g_ram[0x080E] = v;
    g_ram[0x0811] = 0x8F;
    g_ram[0x0111] = 0xFF;
    g_ram[0x1A45] = 3;
    g_ram[0x1A50] = 0x02;
    g_cpu.x = 0x7777;
    EXPECT_EQ(call_jsr(bank_01_85DB_M1X0), 0);
    for (uint32_t i = 0; i < 0x11; i++) {
      // $080E is skipped because the test overwrote it with v. The loop stops before $0811 for the
      // same reason.
      if (i == 0x0E) continue;
      EXPECT_EQ(g_ram[0x0800 + i], (uint8_t)(0x10 + i)) << i;
    }
    EXPECT_EQ(g_ram[0x0110], 0x8F);
    EXPECT_EQ(g_ram[0x0111], 0xFD);
    EXPECT_EQ(g_ram[0x1A45], 0);
    for (uint32_t a : {0x2123u, 0x2124u, 0x2125u, 0x2106u}) EXPECT_EQ(g_ram[a], 0) << std::hex << a;
    EXPECT_EQ(g_ram[0x2130], 0x02);
    EXPECT_EQ(g_cpu.x, 0x7777);
    EXPECT_EQ(g_cpu.flag_n, 1);
  }
}

// The three columns reach three different first stores: mosaic off, mosaic on and the ending path.
// Work RAM changes made before the store must already be in place and later ones must not, or the
// interpreter would apply the motion twice.
TEST(Unit01_8528Display, WithAnIoBankTheFrameHandsOverAtItsFirstRegister) {
  struct Case {
    uint8_t v;
    uint32_t tier;
  } cases[] = {{0x01, 0x018617}, {0x40, 0x018624}, {0x80, 0x018657}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.v);
    enter(kM1X0, 0x01);
    start((uint16_t)(k.v << 8), 0x0100);
    g_ram[0x0111] = 0x02;
    EXPECT_EQ(call_jsr(bank_01_85DB_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{k.tier});
    EXPECT_EQ(g_ram[0x0110], 0x0F);
    EXPECT_EQ(g_ram[0x0111], k.v & 0x80 ? 0x00 : 0x02) << "the ending path clears bit 1 first";
    EXPECT_EQ(ram_word(0x080D), (uint16_t)(k.v << 8)) << "the motion is the interpreter's";
    EXPECT_TRUE(g_fake->regs.empty());
  }
}

// ----------------------------------------------------------------

TEST(Unit01_8528Display, ModeFFOnlyCountsAndClearsTheWaitFlag) {
  // Sets N, V, Z and C beside the usual mode, so the final comparison shows that the caller's
  // whole P comes back. The counter starts at $FFFF to show that it wraps to 0.
  enter(kM1X0 | 0xC3, 0x7E);
  g_ram[0x19A5] = 0xFF;
  set_ram_word(0x19A6, 0xFFFF);
  g_ram[0x19F7] = 0x01;
  g_cpu.x = 0x2222;
  EXPECT_EQ(call_jsl(bank_01_8528_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  EXPECT_TRUE(calls_of("interp_call").empty());
  EXPECT_FALSE(entered("bank_01_8673_M1X0"));
  EXPECT_EQ(ram_word(0x19A6), 0x0000);
  EXPECT_EQ(g_ram[0x19F7], 0x00);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x00);
  EXPECT_EQ(g_cpu.x, 0x2222);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0xC3);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// The routine sets DB to $01 itself, so its register stores are handed over even though the test
// enters with DB $7E. Modes $7F, $80 and $FE skip the scroll step. The table index is the low two
// bits of $1A45 doubled: state 7 gives 6 and state 4 gives 0.
TEST(Unit01_8528Display, TheModeByteChoosesTheScrollStepAndTheTableIndex) {
  struct Case {
    uint8_t mode, state;
    bool scroll;
    uint16_t x;
  } cases[] = {{0x7F, 0x03, false, 0x0006}, {0x80, 0x01, false, 0x0002}, {0xFE, 0x07, false, 0x0006},
               {0x7F, 0x04, false, 0x0000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.mode << " " << (int)k.state);
    enter(kM1X0, 0x7E);
    g_ram[0x19A5] = k.mode;
    g_ram[0x1A45] = k.state;
    set_ram_word(0x19A6, 0x0041);
    EXPECT_EQ(call_jsl(bank_01_8528_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018551});
    EXPECT_FALSE(entered("bank_01_8673_M1X0"));
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.db, 0x01);
    EXPECT_EQ(ram_word(0x19A6), 0x0042);
  }
  // $7E: the scroll step (handing over at its first BG1HOFS store), the
  // OAM address word loaded, then its store handed over.
  enter(kM1X0, 0x7E);
  g_ram[0x19A5] = 0x7E;
  set_ram_word(0x1A48, 0x0123);
  EXPECT_EQ(call_jsl(bank_01_8528_M1X0), 0);
  EXPECT_TRUE(entered("bank_01_8673_M1X0"));
  EXPECT_EQ(tier_targets(), (std::vector<uint32_t>{0x018686, 0x018544}));
  EXPECT_EQ(g_cpu.x, 0x0123);
  EXPECT_EQ(g_ram[0x01EB], 0x85) << "the JSR's return address $8540";
  EXPECT_EQ(g_ram[0x01EA], 0x40);
}

// A nonzero result means the callee did not return normally, so the routine must leave at once and
// pass it on one lower: 3 from the step comes out as 2. The empty recompiler stack shows that no
// entry is left behind.
TEST(Unit01_8528Display, ANonLocalResultOfTheScrollStepEndsTheDisplayRoutine) {
  enter(kM1X0, 0x7E);
  g_ram[0x19A5] = 0x00;
  set_ram_word(0x1A48, 0x0123);
  g_cpu.x = 0x5555;
  g_fake->tier_down_result = 3;
  EXPECT_EQ(call_jsl(bank_01_8528_M1X0), 2);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018686});
  EXPECT_EQ(g_cpu.x, 0x5555) << "$1A48 is not read";
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// Near the I/O window the guard stops as soon as S is down to $6004, and each byte of room above
// that allows one more push. Entering at $6007 makes three pushes before stopping at $01852B, and
// the interpreter must find exactly those bytes already on the stack.
TEST(Unit01_8528Display, TheStackGuardsOfTheDisplayRoutine) {
  struct Case {
    uint16_t entry_s;
    uint32_t tier;
    uint16_t s_at;
  } cases[] = {{0x1FFB, 0x018528, 0x1FFB}, {0x6004, 0x018528, 0x6004}, {0x6005, 0x018529, 0x6004},
               {0x6006, 0x01852A, 0x6004}, {0x6007, 0x01852B, 0x6004}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry_s);
    enter(kM1X0, 0x7E);
    note_tier_s();
    // Mode $FF has no hand-over of its own, so one seen here comes from a stack guard.
    g_ram[0x19A5] = 0xFF;
    // The JSL pushes three bytes, so adding 3 makes S equal to entry_s when the routine begins.
    call_jsl(bank_01_8528_M1X0, (uint16_t)(k.entry_s + 3));
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{k.tier});
    EXPECT_EQ(g_tier_s, k.s_at) << "bytes pushed before the hand-over";
  }
}

// ----------------------------------------------------------------

struct Scroll {
  uint16_t x, y, dx, dy;
};
// Sets the BG1 position at $1900 and $1902 and its speed at $1908 and $190A. The BG2 handlers read
// these words too.
void scroll(const Scroll& s) {
  set_ram_word(0x1900, s.x);
  set_ram_word(0x1902, s.y);
  set_ram_word(0x1908, s.dx);
  set_ram_word(0x190A, s.dy);
}

// X is kept to nine bits and Y to eight: $0123 + $0200 = $0323 gives $0123, and $0000 + $FFFF
// gives $00FF. The stop at $0186AA is the handler dispatch, with X holding the low two bits of
// $1A4C doubled, so $83 gives 6.
TEST(Unit01_8528Display, TheBG1StepWrapsBothAxes) {
  struct Case {
    Scroll s;
    uint16_t x, y;
  } cases[] = {{{0x01FF, 0x0010, 0x0001, 0x0000}, 0x0000, 0x0010},
               {{0x0000, 0x0010, 0xFFFF, 0x0000}, 0x01FF, 0x0010},
               {{0x0010, 0x00FF, 0x0000, 0x0001}, 0x0010, 0x0000},
               {{0x0123, 0x0000, 0x0200, 0xFFFF}, 0x0123, 0x00FF}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s.x << " " << k.s.dx);
    enter(kM1X0, 0x7E);
    scroll(k.s);
    g_ram[0x1A4C] = 0x83;
    g_cpu.d = 0x4321;
    EXPECT_EQ(call_jsr(bank_01_8673_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0186AA});
    EXPECT_EQ(ram_word(0x1900), k.x);
    EXPECT_EQ(ram_word(0x1902), k.y);
    EXPECT_EQ(g_ram[0x210D], k.x >> 8) << "the second write: the high byte";
    EXPECT_EQ(g_ram[0x210E], 0x00);
    EXPECT_EQ(g_cpu.x, 0x0006);
    EXPECT_EQ(g_cpu.d, 0x1900);
    EXPECT_EQ(ram_word(0x01ED), 0x4321) << "the caller's D saved";
  }
}

// The order matters here: the new X position is stored before its register write, while Y is still
// the old $0020. Resuming at $018686 therefore adds the Y speed once and the X speed not again.
TEST(Unit01_8528Display, WithAnIoBankTheBG1StepStopsAtItsFirstRegister) {
  enter(kM1X0, 0x01);
  scroll({0x0100, 0x0020, 0x0005, 0x0003});
  g_cpu.x = 0x3333;
  EXPECT_EQ(call_jsr(bank_01_8673_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018686});
  EXPECT_EQ(ram_word(0x1900), 0x0105);
  EXPECT_EQ(ram_word(0x1902), 0x0020);
  EXPECT_EQ(g_cpu.x, 0x3333);
  EXPECT_TRUE(g_fake->regs.empty());
}

// The step pushes D and then the word $1900, two bytes each, and pulls that word into D. Each push
// lowers S by 2 before the next guard, so entry at $6006 gets past the first push only, and $6008
// past both but not to the pull.
TEST(Unit01_8528Display, TheStackGuardsOfTheBG1Step) {
  struct Case {
    uint16_t entry_s;
    long tier;
  } cases[] = {{0x6004, 0x018673}, {0x6006, 0x018674}, {0x6007, 0x018677}, {0x6008, 0x018677},
               {0x6009, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry_s);
    enter(kM1X0, 0x7E);
    call_jsr(bank_01_8673_M1X0, (uint16_t)(k.entry_s + 2));
    auto t = tier_targets();
    ASSERT_EQ(t.size(), 1u);
    // From $6009 the PLD runs (D then holds what bank $00 answers at $6006).
    if (k.tier < 0) EXPECT_GT(t[0], 0x018677u);
    else EXPECT_EQ(t[0], (uint32_t)k.tier);
  }
}

// ----------------------------------------------------------------

void bg2(uint16_t x2, uint16_t y2, uint16_t aux_x, uint16_t aux_y) {
  set_ram_word(0x1904, x2);
  set_ram_word(0x1906, y2);
  set_ram_word(0x190C, aux_x);
  set_ram_word(0x190E, aux_y);
}

// Calls a BG2 handler directly with D at $1900, as the BG1 step would leave it. RAM is kept, so
// repeated calls act as successive frames, while S and the call record start afresh and tier_pc()
// reports on the latest call alone.
int32_t handler(RecompFn fn, uint8_t db = 0x7E) {
  g_cpu.db = db;
  g_cpu.d = 0x1900;
  g_cpu.s = 0x01F0;
  g_fake->calls.clear();
  return call_jsr(fn);
}

// The speed is added to the remainder, and half of the sum moves the position only when the sum is
// even. With speed 3 the first sum 3 is kept and nothing moves; the second is 6, so the position
// advances by 3 and the remainder returns to 0.
TEST(Unit01_8528Display, HalfSpeedKeepsTheOddRemainder) {
  enter(kM1X0, 0x7E);
  scroll({0, 0, 3, 0});
  bg2(0x0010, 0x0020, 0, 0);
  g_ram[0x210F] = 0x99;
  EXPECT_EQ(handler(bank_01_86DD_M1X0), 0);
  EXPECT_EQ(ram_word(0x190C), 3);
  EXPECT_EQ(ram_word(0x1904), 0x0010);
  EXPECT_EQ(g_ram[0x210F], 0x99) << "no BG2HOFS write";
  EXPECT_EQ(handler(bank_01_86DD_M1X0), 0);
  EXPECT_EQ(ram_word(0x190C), 0);
  EXPECT_EQ(ram_word(0x1904), 0x0013);
  EXPECT_EQ(g_ram[0x210F], 0x00);

  // Speed $FFFE: one back on every call; $FFFF: a remainder every other call.
  enter(kM1X0, 0x7E);
  scroll({0, 0, 0xFFFE, 0});
  bg2(0x0005, 0, 0x0001, 0);
  for (uint16_t want : {0x0004, 0x0003, 0x0002}) {
    EXPECT_EQ(handler(bank_01_86DD_M1X0), 0);
    EXPECT_EQ(ram_word(0x1904), want);
    EXPECT_EQ(ram_word(0x190C), 0);
  }
  // Speed -1 gives the sum -1, which is kept, then -2, which moves back by 1. The halving must
  // therefore keep the sign, or the position would jump.
  enter(kM1X0, 0x7E);
  scroll({0, 0, 0xFFFF, 0});
  bg2(0x0005, 0, 0, 0);
  for (int round = 0; round < 2; round++) {
    EXPECT_EQ(handler(bank_01_86DD_M1X0), 0);
    EXPECT_EQ(ram_word(0x190C), 0xFFFF);
    EXPECT_EQ(ram_word(0x1904), 0x0005 - round);
    EXPECT_EQ(handler(bank_01_86DD_M1X0), 0);
    EXPECT_EQ(ram_word(0x190C), 0);
    EXPECT_EQ(ram_word(0x1904), 0x0004 - round);
  }

  // The vertical position wraps at $0200 in this mode.
  enter(kM1X0, 0x7E);
  scroll({0, 0, 0, 2});
  bg2(0, 0x01FF, 0, 0);
  EXPECT_EQ(handler(bank_01_86DD_M1X0), 0);
  EXPECT_EQ(ram_word(0x1906), 0x0000);
  EXPECT_EQ(g_ram[0x2110], 0x00);
}

// An odd sum writes no register, so its axis cannot cause a hand-over. Speeds 2, 2 stop at the X
// store, 1, 2 pass X and stop at the Y store, and 1, 1 finish natively.
TEST(Unit01_8528Display, HalfSpeedWithAnIoBankHandsOverAtTheFirstEvenSum) {
  struct Case {
    uint16_t dx, dy;
    long tier;
  } cases[] = {{2, 2, 0x018701}, {1, 2, 0x01872C}, {1, 1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << " " << k.dy);
    enter(kM1X0, 0x01);
    scroll({0, 0, k.dx, k.dy});
    bg2(0x0010, 0x0010, 0, 0);
    EXPECT_EQ(handler(bank_01_86DD_M1X0, 0x01), 0);
    EXPECT_EQ(tier_pc(), k.tier == -1 ? -1 : k.tier & 0xFFFF);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// $1A59 counts down and is reloaded from $1A58 on reaching 0. The first call goes from 2 to 1 and
// moves nothing; the second reaches 0, reloads 5 and adds the steps, $0120 + $0010 and $00F8 - 1.
// The registers receive the offset plus the BG1 position, while the stored offset stays free of
// it.
TEST(Unit01_8528Display, TheDriftingOffsetStepsOncePerPeriod) {
  enter(kM1X0, 0x7E);
  scroll({0x0100, 0x0010, 0, 0});
  bg2(0x0120, 0x00F8, 0x0010, 0xFFFF);
  g_ram[0x1A58] = 0x05;
  g_ram[0x1A59] = 0x02;
  EXPECT_EQ(handler(bank_01_8736_M1X0), 0);
  EXPECT_EQ(g_ram[0x1A59], 0x01);
  EXPECT_EQ(ram_word(0x1904), 0x0120);
  EXPECT_EQ(g_ram[0x210F], 0x00) << "(($0120 + $0100) AND $01FF) >> 8";
  EXPECT_EQ(g_ram[0x2110], 0x00);
  EXPECT_EQ(handler(bank_01_8736_M1X0), 0);
  EXPECT_EQ(g_ram[0x1A59], 0x05);
  EXPECT_EQ(ram_word(0x1904), 0x0130);
  EXPECT_EQ(ram_word(0x1906), 0x00F7);
  EXPECT_EQ(g_cpu.a, 0x0700) << "A's bytes swapped after ($00F7 + $0010) AND $FF";
  EXPECT_EQ(g_ram[0x210F], 0x00);
}

// The fixed handler masks the stored position itself, so $0345 becomes $0145 and $0123 becomes
// $0023. The auto scroll decrements before testing for 0 and touches the registers only on a step.
TEST(Unit01_8528Display, TheFixedPositionAndTheAutoScroll) {
  enter(kM1X0, 0x7E);
  bg2(0x0345, 0x0123, 0, 0);
  EXPECT_EQ(handler(bank_01_877A_M1X0), 0);
  EXPECT_EQ(ram_word(0x1904), 0x0145);
  EXPECT_EQ(ram_word(0x1906), 0x0023);
  EXPECT_EQ(g_ram[0x2110], 0x00);
  EXPECT_EQ(g_cpu.a, 0x2300);

  // A countdown of 0 becomes $FF; with an I/O bank nothing is handed over.
  enter(kM1X0, 0x01);
  bg2(0x0010, 0x0020, 1, 1);
  g_ram[0x1A58] = 0x04;
  g_ram[0x1A59] = 0x00;
  EXPECT_EQ(handler(bank_01_879F_M1X0, 0x01), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x1A59], 0xFF);
  EXPECT_EQ(ram_word(0x1904), 0x0010);

  // The step wraps both axes: $01FF + 2 gives 1 and $00FF + 3 gives 2. A period of 0 reloads 0,
  // which the next call turns into $FF, so the following step is 256 calls away.
  enter(kM1X0, 0x7E);
  bg2(0x01FF, 0x00FF, 2, 3);
  g_ram[0x1A58] = 0x00;
  g_ram[0x1A59] = 0x01;
  EXPECT_EQ(handler(bank_01_879F_M1X0), 0);
  EXPECT_EQ(ram_word(0x1904), 0x0001);
  EXPECT_EQ(ram_word(0x1906), 0x0002);
  EXPECT_EQ(g_ram[0x1A59], 0x00);

  // The new X position is stored before its register write, so it is already $0001 when the
  // interpreter takes over.
  enter(kM1X0, 0x01);
  bg2(0x01FF, 0x00FF, 2, 3);
  g_ram[0x1A59] = 0x01;
  EXPECT_EQ(handler(bank_01_879F_M1X0, 0x01), 0);
  EXPECT_EQ(tier_pc(), 0x87B2);
  EXPECT_EQ(ram_word(0x1904), 0x0001);
}

// The BG1 position is loaded a byte at a time, so the high byte of A must survive: $7700 becomes
// $77AB at the first store. The two lone returns cost 6 cycles, the price of an RTS, and leave P
// as it was.
TEST(Unit01_8528Display, TheFollowingHandlerStopsAtItsFirstStoreAndTheLoneReturns) {
  enter(kM1X0, 0x01);
  scroll({0x01AB, 0x00CD, 0, 0});
  g_cpu.a = 0x7700;
  EXPECT_EQ(handler(bank_01_86C8_M1X0, 0x01), 0);
  EXPECT_EQ(tier_pc(), 0x86CA);
  EXPECT_EQ(g_cpu.a, 0x77AB);

  enter(kM1X0, 0x7E);
  scroll({0x01AB, 0x00CD, 0, 0});
  g_cpu.a = 0x7700;
  EXPECT_EQ(handler(bank_01_86C8_M1X0), 0);
  EXPECT_EQ(g_ram[0x210F], 0x01);
  EXPECT_EQ(g_ram[0x2110], 0x00);
  EXPECT_EQ(g_cpu.a, 0x7700);

  for (RecompFn fn : {bank_01_86B5_M1X0, bank_01_86DC_M1X0}) {
    enter(kM1X0 | 0x83, 0x01);
    EXPECT_EQ(handler(fn, 0x01), 0);
    EXPECT_EQ(g_cpu.cycles, 6u);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x83);
  }
}

// ----------------------------------------------------------------

void steps(std::initializer_list<uint8_t> deltas) {
  uint32_t a = 0x0190D5;
  for (uint8_t d : deltas) rom(a++) = d;
}

// The order in which the functions were entered (each once).
std::vector<std::string> entered_order() {
  std::vector<std::string> out;
  for (const Mark& m : g_marks)
    if (out.empty() || out.back() != m.func) out.push_back(m.func);
  return out;
}

// The direction is doubled to index the delta pairs, and bit 7 drops out: $81 selects the same
// pair as $01. Carry is set on entry and yet $10 + $01 gives $11, so it must be cleared before
// each addition. P is restored at the end, which hides the flags of the sums from the caller.
TEST(Unit01_8528Display, TheStepAddsTheDirectionsDeltasAndCallsBothWraps) {
  struct Case {
    uint8_t dir, x0, y0;
    uint8_t x, y;
    uint16_t index;
  } cases[] = {{0x00, 0x10, 0x20, 0x11, 0x21, 0x0000}, {0x01, 0x10, 0x20, 0x0F, 0x20, 0x0002},
               {0x81, 0x10, 0x20, 0x0F, 0x20, 0x0002}, {0x03, 0x10, 0x20, 0x10, 0x20, 0x0006},
               // The wraps: $00 - 1 and $1F + 1 against the extent $20 (and $30).
               {0x01, 0x00, 0x2F, 0x1F, 0x2F, 0x0002}, {0x00, 0x1F, 0x2F, 0x00, 0x00, 0x0000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.dir << " " << (int)k.x0);
    enter(kM1X0 | 0xC3, 0x7E);
    steps({0x01, 0x01, 0xFF, 0x00, 0x55, 0x55, 0x00, 0x00});
    g_ram[0x19D7] = k.dir;
    g_ram[0x192D] = k.x0;
    g_ram[0x192E] = k.y0;
    g_ram[0x1924] = 0x20;
    g_ram[0x1925] = 0x30;
    g_cpu.y = 0x6666;
    EXPECT_EQ(call_jsr(bank_01_87E1_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_EQ(g_ram[0x192D], k.x);
    EXPECT_EQ(g_ram[0x192E], k.y);
    // Both wraps, natively, also for the deltas (0, 0).
    EXPECT_EQ(entered_order(), (std::vector<std::string>{"bank_01_87E1_M1X0", "bank_01_8C1F_M1X0",
                                                         "bank_01_87E1_M1X0", "bank_01_8C3D_M1X0",
                                                         "bank_01_87E1_M1X0"}));
    EXPECT_EQ(g_ram[0x01ED], 0x88) << "the second call's return address $8809";
    EXPECT_EQ(g_ram[0x01EC], 0x09);
    EXPECT_EQ(g_cpu.x, k.index);
    EXPECT_EQ(g_cpu.a, k.y) << "A's high byte 0";
    EXPECT_EQ(g_cpu.y, 0x6666);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0xC3) << "the caller's P, restored by PLP";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// With D set the sums are decimal: $09 + $01 = $10 and $28 + $19 = $47, where binary addition
// would give $0A and $41. The extents of $50 lie above both results, so no wrap interferes.
TEST(Unit01_8528Display, TheStepAddsDecimallyWithTheDecimalFlag) {
  enter(kM1X0 | 0x08, 0x7E);
  steps({0x01, 0x19});
  g_ram[0x19D7] = 0;
  g_ram[0x192D] = 0x09;
  g_ram[0x192E] = 0x28;
  g_ram[0x1924] = 0x50;
  g_ram[0x1925] = 0x50;
  EXPECT_EQ(call_jsr(bank_01_87E1_M1X0), 0);
  EXPECT_EQ(g_ram[0x192D], 0x10);
  EXPECT_EQ(g_ram[0x192E], 0x47);
  EXPECT_EQ(g_cpu.flag_d, 1);
}

// The JSR brings S from $1FFD to $1FFB, where the entry guard refuses before any cycle is counted.
TEST(Unit01_8528Display, TheStepHandsOverOnlyAtItsStackGuards) {
  enter(kM1X0, 0x7E);
  call_jsr(bank_01_87E1_M1X0, 0x1FFD);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0187E1});
  EXPECT_EQ(g_cpu.cycles, 0u);
  // A yield in the first wrap unwinds the step without the second.
  enter(kM1X0, 0x7E);
  call_jsr(bank_01_87E1_M1X0);
  long at = -1;
  for (size_t i = 0; i < g_marks.size() && at < 0; i++)
    if (g_marks[i].func == "bank_01_8C1F_M1X0") at = (long)i;
  ASSERT_GE(at, 0);
  int32_t r = 0;
  // Moves the deadline on mark by mark until the yield falls at the wrap's entry. The limit of 16
  // tries ends the search if it never does.
  for (long n = at; n < at + 16 && yield_pc() != 0x018C1F; n++) {
    enter(kM1X0, 0x7E);
    g_fake->deadline_at = n;
    r = call_jsr(bank_01_87E1_M1X0);
  }
  EXPECT_EQ(yield_pc(), 0x018C1F);
  // The yield leaves the step one lower than RECOMP_YIELD, the same lowering as for any non-local
  // result that passes through one native caller.
  EXPECT_EQ(r, RECOMP_YIELD - 1);
  for (const Mark& m : g_marks) EXPECT_NE(m.func, "bank_01_8C3D_M1X0");
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// Every new entry refuses E = 1 and a stack in the I/O window at its entry.
TEST(Unit01_8528Display, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
  } fns[] = {{bank_01_855F_M1X0, 0x855F}, {bank_01_857B_M1X0, 0x857B}, {bank_01_85DB_M1X0, 0x85DB},
             {bank_01_8673_M1X0, 0x8673}, {bank_01_86B5_M1X0, 0x86B5}, {bank_01_86C8_M1X0, 0x86C8},
             {bank_01_86DC_M1X0, 0x86DC}, {bank_01_86DD_M1X0, 0x86DD}, {bank_01_8736_M1X0, 0x8736},
             {bank_01_877A_M1X0, 0x877A}, {bank_01_879F_M1X0, 0x879F}, {bank_01_87E1_M1X0, 0x87E1}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [] {
      // Sets what enter() sets apart from the reset, plus D at $1900 for the BG2 handlers, so that
      // one setup suits every entry in the table.
      g_cpu.pb = 0x01;
      g_cpu.db = 0x01;
      g_cpu.d = 0x1900;
      rh_unpack_p(&g_cpu, kM1X0);
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    });
}

}  // namespace
