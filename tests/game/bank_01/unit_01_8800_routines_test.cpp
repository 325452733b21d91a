// The routines of $01:880C-$8F4F on the execution core's fake machine: a
// hand-over returns at once (as if the interpreter had finished the
// routine) and an interpreted call only pulls its return address, so what
// the native part did and where it stopped can be read directly. With DB
// $7E the multiplier, PPU and DMA registers are work RAM at $7E:21xx-$43xx.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Bit 5 of P is M and bit 4 is X: the first value means an 8-bit A with 16-bit index registers,
// the second 16 bits for both.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

// Resets the machine, so a test has to call it before it writes RAM, registers or callbacks of its
// own.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  // A real callee would pull its return address on the way out. The fake call does not run one, so
  // the hook moves S up by the bytes that call pushed; without it S would end too low.
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// Tells whether a native function reached an instruction boundary, which an interpreted call does
// not show here. This is how the tests distinguish a native callee from an interpreted one.
bool entered(const std::string& name) {
  for (const Mark& m : g_marks)
    if (m.func == name) return true;
  return false;
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    // P has to match the M and X widths in the function's name, since each variant is built for
    // one pair of widths.
    uint8_t p;
  } fns[] = {{bank_01_880C_M1X0, 0x880C, kM1X0}, {bank_01_8860_M1X0, 0x8860, kM1X0},
             {bank_01_88CD_M0X0, 0x88CD, kM0X0}, {bank_01_88CD_M1X0, 0x88CD, kM1X0},
             {bank_01_8A2D_M1X0, 0x8A2D, kM1X0}, {bank_01_8B76_M0X0, 0x8B76, kM0X0},
             {bank_01_8B76_M1X0, 0x8B76, kM1X0}, {bank_01_8B83_M0X0, 0x8B83, kM0X0},
             {bank_01_8B83_M1X0, 0x8B83, kM1X0}, {bank_01_8B90_M1X0, 0x8B90, kM1X0},
             {bank_01_8C1F_M1X0, 0x8C1F, kM1X0}, {bank_01_8C3D_M1X0, 0x8C3D, kM1X0},
             {bank_01_8C5B_M1X0, 0x8C5B, kM1X0}, {bank_01_8C84_M1X0, 0x8C84, kM1X0},
             {bank_01_8DF3_M1X0, 0x8DF3, kM1X0}, {bank_01_8F0E_M1X0, 0x8F0E, kM1X0},
             {bank_01_8F2E_M1X0, 0x8F2E, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, f.p);
      // Phase 1 gives the phase step nothing to do, so $8A2D makes no list call while its entry is
      // checked.
      g_ram[0x19AC] = 0x01;
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    });
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, ThePositionIndexThroughTheMultiplier) {
  enter(kM1X0 | 0x81, 0x00);
  g_ram[0x192D] = 0x05;
  g_ram[0x192E] = 0x03;
  g_ram[0x1924] = 0x20;
  EXPECT_EQ(call_jsr(bank_01_880C_M1X0), 0);
  // With DB $00 the routine stops before its first register store. X then holds the x coordinate
  // and A the y coordinate that the interpreter is about to store, and no register has been
  // written natively.
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01881B});
  EXPECT_EQ(g_cpu.x, 0x0005);
  EXPECT_EQ(g_cpu.a, 0x0003);
  EXPECT_TRUE(g_fake->regs.empty());

  // In work RAM the "product" is the word at $7E:4216.
  struct Case {
    uint8_t x, y, w;
    // The test supplies the product that the chip would give, and the routine adds x to it: 0x0060
    // + 0x05 = 0x0065.
    uint16_t product, index;
  } cases[] = {{0x05, 0x03, 0x20, 0x0060, 0x0065}, {0xFF, 0xFF, 0xFF, 0xFE01, 0xFF00}};
  for (const Case& k : cases) {
    enter(kM1X0 | 0x81, 0x7E);
    g_ram[0x192D] = k.x;
    g_ram[0x192E] = k.y;
    g_ram[0x1924] = k.w;
    set_ram_word(0x4216, k.product);
    g_cpu.y = 0x4321;
    EXPECT_EQ(call_jsr(bank_01_880C_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    // The factors stay readable in RAM, so their order can be checked too: y goes to the first
    // register and w to the second.
    EXPECT_EQ(g_ram[0x4202], k.y);
    EXPECT_EQ(g_ram[0x4203], k.w);
    EXPECT_EQ(g_cpu.x, k.index);
    EXPECT_EQ(g_cpu.a, k.index);
    EXPECT_EQ(g_cpu.y, 0x4321);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x81);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheSlotChoice) {
  struct Case {
    uint8_t a, control, want_control;
    bool written;
    uint8_t slot;
    // The low three bits of A replace those of the control byte: 0x09 turns 0x80 into 0x81, and
    // 0xFE turns 0xC1 into 0xC6. Bits 3 and 4 of A move up to bits 6 and 7 for the slot, so 0x09
    // gives 0x40 and 0xFE gives 0xC0. The two written rows expect the word pair in opposite order.
    uint16_t clear, set;
  } cases[] = {{0x09, 0x80, 0x81, true, 0x40, 0x0204, 0x020C},
               {0x00, 0x87, 0x80, false, 0, 0, 0},
               {0xFE, 0xC1, 0xC6, true, 0xC0, 0x020C, 0x0204}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.a);
    enter(kM1X0, 0x7E);
    g_ram[0x19B4] = k.control;
    // No expected byte is 0x99, so an unwanted store is seen in the row that must write nothing.
    for (uint32_t i = 0; i < 5; i++) g_ram[0x1994 + i] = 0x99;
    g_cpu.a = (uint16_t)(0x5500 | k.a);
    g_cpu.x = 0x1111;
    EXPECT_EQ(call_jsr(bank_01_8860_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x19B4], k.want_control);
    if (k.written) {
      EXPECT_EQ(g_ram[0x1994], k.slot);
      EXPECT_EQ(ram_word(0x1995), k.clear);
      EXPECT_EQ(ram_word(0x1997), k.set);
      // X ends as the last word stored; in the row without a store it keeps the caller's value.
      EXPECT_EQ(g_cpu.x, k.set);
    } else {
      for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(g_ram[0x1994 + i], 0x99);
      EXPECT_EQ(g_cpu.x, 0x1111);
    }
    // The caller gets its A back, B included, with N and Z set from the low byte and carry set.
    EXPECT_EQ(g_cpu.a, 0x5500 | k.a);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_z, k.a == 0);
    EXPECT_EQ(g_cpu.flag_n, k.a >> 7);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheBlockAddress) {
  struct Case {
    uint8_t column, row;
    uint16_t product, want, base;
  } cases[] = {{0x13, 0x05, 0x0140, 0x4546, 0x4400}, {0x0F, 0x00, 0x0000, 0x401E, 0x4000}};
  for (RecompFn fn : {bank_01_88CD_M0X0, bank_01_88CD_M1X0})
    for (const Case& k : cases) {
      // The two variants must leave the same result and differ only in the M bit that they
      // restore.
      const uint8_t p = fn == bank_01_88CD_M0X0 ? kM0X0 : kM1X0;
      enter(p | 0x01, 0x7E);
      g_ram[0x19BD] = k.column;
      g_ram[0x19BF] = k.row;
      set_ram_word(0x4216, k.product);
      EXPECT_EQ(call_jsr(fn), 0);
      EXPECT_TRUE(tier_targets().empty());
      EXPECT_EQ(g_ram[0x4202], k.row);
      EXPECT_EQ(g_ram[0x4203], 0x40);
      EXPECT_EQ(ram_word(0x192B), k.want);
      EXPECT_EQ(g_cpu.a, k.want);
      EXPECT_EQ(g_cpu.x, k.base);
      EXPECT_EQ(g_cpu.p, p | 0x01);
    }
  enter(kM0X0, 0x00);
  EXPECT_EQ(call_jsr(bank_01_88CD_M0X0), 0);
  // $88D5 is the first register store, so no factor has gone out when the interpreter takes over.
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0188D5});
  EXPECT_TRUE(entered("bank_01_88CD_M0X0"));
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, ThePhaseStepWithNothingToDo) {
  // Only the low two bits choose the phase: 0x81 acts like 1. An odd phase leaves $19AC as it is,
  // so these phases do not advance by themselves here.
  for (uint8_t phase : {0x01, 0x03, 0x81}) {
    SCOPED_TRACE((int)phase);
    enter(kM1X0, 0x7E);
    g_ram[0x19AC] = phase;
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(bank_01_8A2D_M1X0), 0);
    EXPECT_EQ(g_ram[0x19AC], phase);
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_FALSE(entered("bank_07_9030_M1X0"));
    // DB changes from $7E to $01 even when the step does nothing, and it is not put back.
    EXPECT_EQ(g_cpu.db, 0x01);
    EXPECT_EQ(g_cpu.a & 0xFF, phase);
    EXPECT_EQ(g_cpu.x, 0x1234);
  }
}

// The stack and PB as $07:9030 finds them at its entry.
uint8_t g_pb_in = 0;
// Holds three stack bytes from S + 1 up: return address low, high, then bank. Being empty also
// tells note_entry that it has not recorded an entry yet, so it must be cleared before each run.
std::vector<uint8_t> g_stack_in;
void note_entry(CpuState* c) {
  // The mark has to be made first, because the next line reads the newest mark to learn which
  // function is running.
  mark_boundary(c);
  if (g_stack_in.empty() && g_marks.back().func == "bank_07_9030_M1X0") {
    g_pb_in = c->pb;
    for (int i = 1; i <= 3; i++) g_stack_in.push_back(g_ram[(uint16_t)(c->s + i)]);
  }
}

TEST(Unit01_8800Routines, ThePhaseStepCallsTheListsOfItsPhase) {
  // Phase 4 has the same low two bits as phase 0, and both store 1: the result is the next phase,
  // not 4 + 1.
  for (uint8_t phase : {0x00, 0x04}) {
    SCOPED_TRACE((int)phase);
    enter(kM1X0, 0x7E);
    g_ram[0x19AC] = phase;
    g_ram[0x19AB] = 0xFF;  // $9030's list: nothing to do
    g_stack_in.clear();
    // Replaces the boundary callback for this run, which is why note_entry makes the marks itself.
    cpu_insn_callback = note_entry;
    EXPECT_EQ(call_jsr(bank_01_8A2D_M1X0), 0);
    EXPECT_EQ(g_ram[0x19AC], 0x01);
    EXPECT_EQ(g_pb_in, 0x07);
    // A long call pushes the address of its own last byte, so $8A49 means that the step goes on at
    // $8A4A.
    EXPECT_EQ(g_stack_in, (std::vector<uint8_t>{0x49, 0x8A, 0x01})) << "return $01:8A49";
    EXPECT_EQ(g_cpu.pb, 0x01);
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  // The two colour lists run natively once their unit has functions for
  // them, else in the interpreter.
  const DispatchEntry* lists = dispatch_row(0x01A2A6);
  // Index 2 is the variant with 8-bit A and 16-bit index registers, the widths the step calls
  // with. The row itself may be null, so that is tested first.
  const bool native = lists && lists->variants[2];
  enter(kM1X0, 0x7E);
  g_ram[0x19AC] = 0x02;
  EXPECT_EQ(call_jsr(bank_01_8A2D_M1X0), 0);
  EXPECT_EQ(g_ram[0x19AC], 0x03);
  auto j = calls_of("interp_call");
  if (native) {
    EXPECT_TRUE(j.empty());
    EXPECT_TRUE(entered("bank_01_A2A6_M1X0"));
    EXPECT_TRUE(entered("bank_01_A34B_M1X0"));
  } else {
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].target, 0x01A2A6u);
    // These calls stay in bank $01 and push a two-byte return address, which the hook in enter()
    // pulls again.
    EXPECT_EQ(j[0].extra, 2u);
    EXPECT_EQ(j[1].target, 0x01A34Bu);
  }
  EXPECT_FALSE(entered("bank_07_9030_M1X0"));

  // A non-zero result of the first list call ends the step (natively: its
  // record read at $0D:2094 hands over).
  enter(kM1X0, 0x7E);
  g_ram[0x19AC] = 0x02;
  // Both branches cause the same event, a first list call that comes back with 3: natively through
  // a hand-over inside the list, otherwise straight from the fake interpreter.
  if (native) {
    set_ram_word(0x19DE, 0x4A00);
    g_fake->tier_down_result = 3;
  } else {
    g_fake->interp_result = 3;
  }
  // The step takes one off the result it passes up, so 3 becomes 2, and it does not call the
  // second list.
  EXPECT_EQ(call_jsr(bank_01_8A2D_M1X0), 2);
  if (native) {
    EXPECT_EQ(tier_pc(), 0xA2D3);
    EXPECT_FALSE(entered("bank_01_A34B_M1X0"));
  } else {
    EXPECT_EQ(calls_of("interp_call").size(), 1u);
  }
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST(Unit01_8800Routines, ANonLocalResultOfTheLongCallRestoresTheBank) {
  // $9030 with a slot whose timer has passed hands over at its command
  // table in bank $07; that hand-over's result 3 unwinds the step.
  enter(kM1X0, 0x7E);
  g_ram[0x19AC] = 0x00;
  g_ram[0x19AB] = 0x00;
  set_ram_word(0x19D8, 0x0000);
  rom(0x0CD500) = 0x01;  // the list's header
  rom(0x0CD502) = 0x05;  // slot 0's threshold, below its timer
  // This index is $7F:CEC8, as g_ram runs from $7E:0000 through bank $7F. The timer 0x10 is past
  // the threshold 0x05, so the slot is due.
  g_ram[0x1CEC8] = 0x10;
  g_fake->tier_down_result = 3;
  const int32_t r = call_jsr(bank_01_8A2D_M1X0);
  auto t = tier_targets();
  ASSERT_EQ(t.size(), 1u);
  // Only the bank is checked: the hand-over must come from inside the long call, not from the step
  // itself.
  EXPECT_EQ(t[0] >> 16, 0x07u);
  EXPECT_EQ(r, 2);
  // The long call set PB to $07. A result that unwinds skips the callee's normal return, so the
  // step has to put its own bank back.
  EXPECT_EQ(g_cpu.pb, 0x01);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST(Unit01_8800Routines, AYieldInTheLongCallLeavesItsBank) {
  enter(kM1X0, 0x7E);
  g_ram[0x19AB] = 0xFF;
  call_jsr(bank_01_8A2D_M1X0);
  long at = -1;
  // The first run has no deadline and only finds which mark belongs to the first boundary of
  // $9030.
  for (size_t i = 0; i < g_marks.size() && at < 0; i++)
    if (g_marks[i].func == "bank_07_9030_M1X0") at = (long)i;
  ASSERT_GE(at, 0);
  int32_t r = 0;
  // Starts at that mark and tries up to sixteen deadlines until the yield falls exactly on the
  // entry. Each try needs a fresh machine, because a stopped run leaves RAM and registers half
  // way.
  for (long n = at; n < at + 16 && yield_pc() != 0x079030; n++) {
    enter(kM1X0, 0x7E);
    g_ram[0x19AB] = 0xFF;
    g_fake->deadline_at = n;
    r = call_jsr(bank_01_8A2D_M1X0);
  }
  EXPECT_EQ(yield_pc(), 0x079030);
  // The yield passes through one calling level, the step, which takes one off as for other
  // results.
  EXPECT_EQ(r, RECOMP_YIELD - 1);
  // PB stays at $07, unlike after an unwinding result: the run is to go on at $07:9030, so the CPU
  // state must still point there.
  EXPECT_EQ(g_cpu.pb, 0x07);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheBitsOfTheWordAt008E) {
  struct Case {
    RecompFn fn;
    uint16_t before, after;
  } cases[] = {{bank_01_8B76_M0X0, 0xFFFF, 0xBFCF}, {bank_01_8B76_M1X0, 0x0000, 0x0000},
               {bank_01_8B83_M0X0, 0x0000, 0x4030}, {bank_01_8B83_M1X0, 0x4030, 0x4030},
               {bank_01_8B83_M1X0, 0x8001, 0xC031}, {bank_01_8B76_M1X0, 0x7FFF, 0x3FCF}};
  for (const Case& k : cases)
    for (uint8_t db : {0x00, 0x7E}) {
      SCOPED_TRACE(testing::Message() << k.before << " db " << (int)db);
      const uint8_t p = (uint8_t)((k.fn == bank_01_8B76_M0X0 || k.fn == bank_01_8B83_M0X0 ? kM0X0 : kM1X0) | 0xC3);
      enter(p, db);
      set_ram_word(0x008E, k.before);
      g_cpu.x = 0x1357;
      g_cpu.y = 0x2468;
      // A direct page access would now reach $018E, so the change at $008E shows that the address
      // does not depend on D.
      g_cpu.d = 0x0100;
      EXPECT_EQ(call_jsr(k.fn), 0);
      EXPECT_TRUE(tier_targets().empty());
      EXPECT_EQ(ram_word(0x008E), k.after);
      // A keeps the 16-bit mask, also for a caller with an 8-bit A: B is not preserved.
      EXPECT_EQ(g_cpu.a, 0x4030);
      EXPECT_EQ(g_cpu.p, p);
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
    }
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheValueBelowTwentyFollowsTheRecordBit) {
  struct Case {
    uint8_t source, bit;
    uint8_t want;
  } cases[] = {{0x05, 0x20, 0x06}, {0x05, 0xDF, 0x05}, {0x13, 0x20, 0x14}, {0xE5, 0x20, 0x06}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.source << " " << (int)k.bit);
    enter(kM1X0, 0x7E);
    g_ram[0x1914] = k.source;
    set_ram_word(0x19E8, 0x0034);
    g_ram[0x1A7F + 0x34] = k.bit;
    g_cpu.a = 0x7700;
    EXPECT_EQ(call_jsr(bank_01_8B90_M1X0), 0);
    // The masked source is also left in $192B, before the record bit is added.
    EXPECT_EQ(g_ram[0x192B], k.source & 0x1F);
    EXPECT_EQ(g_ram[0x0A9C], k.want);
    EXPECT_EQ(g_cpu.a, k.want) << "B cleared";
    EXPECT_EQ(g_cpu.x, 0x0034);
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_FALSE(entered("bank_00_9776_M1X0"));
  }
}

TEST(Unit01_8800Routines, TheRecordByteLoadHandsOverInTheIoWindow) {
  struct Case {
    uint16_t index;
    uint8_t db;
    bool io;
  } cases[] = {{0x0580, 0x00, false}, {0x0581, 0x00, true}, {0x4580, 0x00, true}, {0x4581, 0x00, false},
               {0x0581, 0x80, true},  {0x0581, 0x7E, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.index << " db " << (int)k.db);
    enter(kM1X0, k.db);
    g_ram[0x1914] = 0x05;
    set_ram_word(0x19E8, k.index);
    EXPECT_EQ(call_jsr(bank_01_8B90_M1X0), 0);
    EXPECT_EQ(tier_targets(), k.io ? std::vector<uint32_t>{0x018BC4} : std::vector<uint32_t>{});
    EXPECT_EQ(g_cpu.x, k.index);
  }
}

TEST(Unit01_8800Routines, TheFlagPathCallsTheFlagTestWithItsNumber) {
  // Read where $00:9776 is entered: A's low byte holds the flag number.
  static uint8_t flag_in;
  // Static, so that the callback below can use them without a capture.
  static bool seen;
  for (uint8_t top : {0x00, 0x3F, 0x40, 0xC0}) {
    SCOPED_TRACE((int)top);
    enter(kM1X0, 0x7E);
    // 0x14 is the lowest source that takes the flag path; 0x13 still uses the record bit.
    g_ram[0x1914] = 0x14;
    g_ram[0x1917] = top;
    seen = false;
    cpu_insn_callback = [](CpuState* c) {
      mark_boundary(c);
      if (!seen && g_marks.back().func == "bank_00_9776_M1X0") {
        seen = true;
        flag_in = (uint8_t)c->a;
      }
    };
    EXPECT_EQ(call_jsr(bank_01_8B90_M1X0), 0);
    ASSERT_TRUE(seen);
    // The two top bits select flags 1 to 4: 0x00 and 0x3F give 1, 0x40 gives 2 and 0xC0 gives 4.
    EXPECT_EQ(flag_in, (top >> 6) + 1);
    EXPECT_EQ(g_cpu.pb, 0x01);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheCoordinateWraps) {
  struct Case {
    uint8_t c, e, want;
    bool written;
  } cases[] = {{0xFF, 0x20, 0x1F, true}, {0x20, 0x20, 0x00, true}, {0x1F, 0x20, 0x1F, false},
               {0x45, 0x20, 0x25, true}, {0xF0, 0x08, 0xF8, true}, {0x85, 0x90, 0x15, true},
               {0x10, 0x00, 0x10, true}, {0x90, 0x00, 0x90, true}};
  struct Fn {
    RecompFn fn;
    uint32_t coord, extent;
  } fns[] = {{bank_01_8C1F_M1X0, 0x192D, 0x1924}, {bank_01_8C3D_M1X0, 0x192E, 0x1925}};
  for (const Fn& f : fns)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << f.coord << " " << (int)k.c << " " << (int)k.e);
      enter(kM1X0 | 0xC3, 0x7E);
      g_ram[f.coord] = k.c;
      g_ram[f.extent] = k.e;
      // The XOR of both addresses with the one in use leaves the other one.
      g_ram[0x192D ^ 0x192E ^ f.coord] = 0x77;  // the other coordinate
      g_cpu.a = 0x5500;
      EXPECT_EQ(call_jsr(f.fn), 0);
      EXPECT_EQ(g_ram[f.coord], k.want);
      EXPECT_EQ(g_ram[0x192D ^ 0x192E ^ f.coord], 0x77);
      EXPECT_EQ(g_cpu.a, 0x5500 | k.want);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0xC3);
      size_t stores = 0;
      // Counts how often the store instruction ran. With an extent of 0 the value written equals
      // the old one, so RAM alone could not tell a store from none.
      for (uint16_t pc : g_fake->insn_pcs) stores += pc == (f.coord == 0x192D ? 0x8C38 : 0x8C56);
      EXPECT_EQ(stores, k.written ? 1u : 0u);
    }
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheStepVelocity) {
  struct Case {
    uint8_t speed, dir;
    uint16_t product;
    uint32_t word;
    uint16_t x;
  } cases[] = {{1, 2, 0xFFFF, 0x190A, 2}, {2, 1, 0x0002, 0x1908, 0}, {0, 3, 0x0000, 0x1908, 0},
               {7, 4, 0x1234, 0x190A, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.dir);
    enter(kM1X0 | 0x41, 0x7E);
    g_ram[0x1928] = k.speed;
    g_ram[0x19D7] = k.dir;
    // The factor table is read through DB, so with DB $7E it has to be placed in work RAM. Eight
    // distinct bytes show which entry was used.
    for (uint32_t i = 0; i < 8; i++) g_ram[0x8CAC + i] = (uint8_t)(0xF0 + i);
    set_ram_word(0x2134, k.product);
    set_ram_word(0x1908, 0xAAAA);
    set_ram_word(0x190A, 0xBBBB);
    EXPECT_EQ(call_jsr(bank_01_8C84_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x211B], 0x00) << "the speed, then 0";
    EXPECT_EQ(g_ram[0x211C], 0xF0 + k.dir) << "the factor at $8CAC + d, past the table for d >= 4";
    EXPECT_EQ(ram_word(k.word), k.product);
    EXPECT_EQ(ram_word(k.word ^ 0x1908 ^ 0x190A), k.word == 0x1908 ? 0xBBBB : 0xAAAA);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.a, k.product);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
  }
  // With real registers the routine stops before the first store: A already holds the speed, while
  // X has not been loaded yet.
  enter(kM1X0, 0x01);
  g_ram[0x1928] = 0x05;
  g_cpu.x = 0x7777;
  EXPECT_EQ(call_jsr(bank_01_8C84_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018C88});
  EXPECT_EQ(g_cpu.a & 0xFF, 0x05);
  EXPECT_EQ(g_cpu.x, 0x7777);
  // S starts at $01F0 and the call pushes two bytes at $01F0 and $01EF, so the saved P lies at
  // $01EE.
  EXPECT_EQ(g_ram[0x01EE], kM1X0) << "P pushed";
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheOffsetTableCopy) {
  enter(kM1X0 | 0x83, 0x7E);
  for (uint32_t i = 0; i < 8; i++) rom(0x01832F + i) = (uint8_t)(0x10 + 3 * i);
  g_cpu.x = 0x1111;
  g_cpu.y = 0x2222;
  // The second round starts with the DB of $01 that the first one left, and the copy must come out
  // the same.
  for (int round = 0; round < 2; round++) {
    EXPECT_EQ(call_jsr(bank_01_8C5B_M1X0), 0);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(g_ram[0x199D + i], 0x10 + 3 * i) << i;
    EXPECT_EQ(g_cpu.db, 0x01);
    EXPECT_EQ(g_cpu.x, 0x1111);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x83);
    // The bytes step by 3 from 0x10, so the last two are 0x22 and 0x25 and form the word 0x2522.
    EXPECT_EQ(g_cpu.a, 0x2522) << "the last word copied";
  }
  EXPECT_TRUE(tier_targets().empty());
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheWaitReturnsAtOnceWithoutARequest) {
  enter(kM1X0 | 0xC1, 0x7E);
  g_cpu.a = 0x3399;
  EXPECT_EQ(call_jsr(bank_01_8DF3_M1X0), 0);
  EXPECT_TRUE(calls_of("recomp_yield").empty());
  // Only the low byte is loaded with the zero request; B keeps 0x33.
  EXPECT_EQ(g_cpu.a, 0x3300);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0xC1);
}

TEST(Unit01_8800Routines, TheWaitYieldsInItsLoop) {
  // Each pass costs 7 cycles: the load (4) and the taken branch (3).
  enter(kM1X0, 0x7E);
  g_ram[0x1A46] = 3;
  g_fake->deadline_at = 200;
  EXPECT_EQ(call_jsr(bank_01_8DF3_M1X0), RECOMP_YIELD);
  const long pc = yield_pc();
  // The loop has two instructions, the load at $8DF8 and the branch at $8DFB, and the deadline may
  // fall on either.
  EXPECT_TRUE(pc == 0x018DF8 || pc == 0x018DFB) << std::hex << pc;
  EXPECT_EQ(recomp_stack_depth(), 0);
  size_t loads = 0;
  for (uint16_t p : g_fake->insn_pcs) loads += p == 0x8DF8;
  ASSERT_GE(loads, 10u);
  uint64_t first = 0, later = 0;
  size_t seen = 0;
  // The program counters and the marks are recorded per boundary, so one index serves both lists.
  // The third and eighth loads are compared, which leaves out the way into the loop and spans five
  // passes: 5 * 7 = 35 cycles.
  for (size_t i = 0; i < g_fake->insn_pcs.size(); i++)
    if (g_fake->insn_pcs[i] == 0x8DF8) {
      if (seen == 2) first = g_marks[i].cycles;
      if (seen == 7) later = g_marks[i].cycles;
      seen++;
    }
  EXPECT_EQ(later - first, 5u * 7u);
}

// ----------------------------------------------------------------

TEST(Unit01_8800Routines, TheOamSetUps) {
  struct Case {
    RecompFn fn;
    uint32_t io_tier;
    uint8_t first, addl, addh;
    uint16_t source, count;
  } cases[] = {{bank_01_8F0E_M1X0, 0x018F10, 0x20, 0x20, 0x00, 0x0C40, 0x01C0},
               {bank_01_8F2E_M1X0, 0x018F30, 0x02, 0x02, 0x01, 0x0E04, 0x001C}};
  for (const Case& k : cases) {
    enter(kM1X0 | 0x41, 0x01);
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{k.io_tier});
    // The value for the first register is already in A at the hand-over, but nothing has been
    // written.
    EXPECT_EQ(g_cpu.a & 0xFF, k.first);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_TRUE(g_fake->regs.empty());

    enter(kM1X0 | 0x41 | 0x82, 0x7E);
    // Several expected values are 0x00, so the registers first get 0x99 to show that the zeros are
    // really stored.
    for (uint32_t a : {0x2102u, 0x2103u, 0x4300u, 0x4301u, 0x4302u, 0x4303u, 0x4304u, 0x4305u, 0x4306u})
      g_ram[a] = 0x99;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x2102], k.addl);
    EXPECT_EQ(g_ram[0x2103], k.addh);
    EXPECT_EQ(g_ram[0x4300], 0x00);
    EXPECT_EQ(g_ram[0x4301], 0x04);
    EXPECT_EQ(ram_word(0x4302), k.source);
    EXPECT_EQ(g_ram[0x4304], 0x00);
    EXPECT_EQ(ram_word(0x4305), k.count);
    EXPECT_EQ(g_ram[0x420B], 0x00) << "the caller starts the transfer";
    EXPECT_EQ(g_cpu.a & 0xFF, 0x04);
    // X is not preserved here: it ends as the byte count.
    EXPECT_EQ(g_cpu.x, k.count);
    // These routines do not restore P. N and Z come in set and are cleared by the loads, while C
    // and V pass through unchanged.
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

}  // namespace
