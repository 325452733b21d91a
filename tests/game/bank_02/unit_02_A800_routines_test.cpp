// The routines of $02:A800-$AFFF on the execution core's fake machine, with
// DB $7E so that every operand is work RAM: the random byte of $00:9783 is
// the remainder it reads at $7E:4216, the bank-$02 data ($D07F, $D083, the
// thresholds at $D098) is written at $7E:D0xx, and the lookup $02:8B0F hands
// its table-driven rest to the (fake) interpreter, which returns as the game's
// code does, with M = 1, X = 0. The acting record R (index 2) sits at $1100.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Bit $20 of P is M and bit $10 is X, so $20 means 8-bit A with 16-bit index registers, and the
// $30 passed to enter() further down makes both 8-bit.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
// This is $1000 + $80 * 2, the base that enter() puts into the record table for index 2. Literals
// such as $1150 and $1161 below are the same record's R+$50 and R+$61, so they must move together
// with it.
constexpr uint16_t kR = 0x1100;

// The registers as they stand on arrival at pc, before its instruction runs. To see the effect of
// an instruction, look up the boundary after it.
struct Step {
  uint16_t pc;
  uint8_t m, x, c, n;
  uint16_t a, xr;
};
std::vector<Step> g_trace;
std::map<uint16_t, std::function<void()>> g_after;

// The PC is read from the back of insn_pcs, so mark_boundary has to run before it. The empty check
// guards back(), which is undefined on an empty vector.
void on_boundary(CpuState* c) {
  mark_boundary(c);
  if (g_fake->insn_pcs.empty()) return;
  const uint16_t pc = g_fake->insn_pcs.back();
  g_trace.push_back({pc, c->flag_m, c->flag_x, c->flag_c, c->flag_n, c->a, c->x});
  auto it = g_after.find(pc);
  if (it != g_after.end()) it->second();
}
// Gives the first visit only; later passes of a loop stay in g_trace behind it. The pointer goes
// into the vector, so it must not be used after the next enter() or another run.
const Step* first_at(uint16_t pc) {
  for (const Step& s : g_trace)
    if (s.pc == pc) return &s;
  return nullptr;
}
bool ran(uint16_t pc) { return first_at(pc) != nullptr; }

// The state at the hand-overs: the registers the interpreter takes over.
struct Handed {
  // target is the full 24-bit address. p_on_stack is simply the byte at S + 1, the last one
  // pushed: it is P where the routine has just pushed P, but DB in the $AB04 test.
  uint32_t target = 0;
  uint16_t a = 0, x = 0, y = 0, d = 0, s = 0;
  uint8_t m = 0, xf = 0, c = 0, p_on_stack = 0;
};
std::vector<Handed> g_handed;

// Starts a case from nothing: everything a test sets up in memory or registers has to come after
// this call, and traces and hand-overs of an earlier run are gone. A case that needs other widths
// on arrival passes its own P.
void enter(uint8_t p = kM1X0) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = 0x7E;
  g_cpu.d = 0x0400;
  rh_unpack_p(&g_cpu, p);
  cpu_insn_callback = on_boundary;
  g_trace.clear();
  g_after.clear();
  g_handed.clear();
  // The record table is written twice because a read through DB $7E sees the work RAM copy and a
  // read from bank $02 sees the ROM copy. Masking with 7 gives all 128 indexes a base from $1000
  // to $1380.
  for (uint32_t k = 0; k < 0x80; k++) {
    set_ram_word(0x8F4A + 2 * k, (uint16_t)(0x1000 + 0x80 * (k & 7)));
    rom_word(0x028F4A + 2 * k, (uint16_t)(0x1000 + 0x80 * (k & 7)));
  }
  g_ram[0x048B] = 2;
  // The snapshot is taken before P is changed, so a test sees what the routine handed over and not
  // what the imitated return leaves behind.
  g_fake->on_tier_down = [](CpuState* c) {
    const BridgeCall& t = g_fake->calls.back();
    g_handed.push_back({t.target, c->a, c->x, c->y, c->d, c->s, c->flag_m, c->flag_x, c->flag_c,
                        g_ram[(uint16_t)(c->s + 1)]});
    // $8B0F's interpreted rest returns with 8-bit A and 16-bit index registers.
    if ((t.target & 0xFFFF) == 0x8B63) rh_unpack_p(c, (uint8_t)((c->p & ~0x30) | 0x20));
  };
}
// Compares all 24 bits of the target and gives the first match, or nullptr if no such hand-over
// took place. A test for the absence of a hand-over relies on that nullptr.
const Handed* handed_at(uint32_t target) {
  for (const Handed& h : g_handed)
    if (h.target == target) return &h;
  return nullptr;
}
// $7E:4216 is plain memory here, so every draw in a run gives the same number and nothing reduces
// it to the range asked for. A case has to pick a value that fits its range.
void draw(uint8_t v) { g_ram[0x4216] = v; }

// The record's eight slots: weights R+$44.., choice bytes R+$58...
void slots(const std::vector<uint8_t>& w, const std::vector<uint8_t>& c) {
  // Missing weights become 0 and missing choice bytes $30 + i, so a result of $32 names slot 2
  // directly. A choice byte of $FF marks an empty slot.
  for (int i = 0; i < 8; i++) {
    g_ram[kR + 0x44 + i] = i < (int)w.size() ? w[i] : 0;
    g_ram[kR + 0x58 + i] = i < (int)c.size() ? c[i] : (uint8_t)(0x30 + i);
  }
}

// ---------------------------------------------------------------- 25.130

TEST(Unit02_A800Routines, TheWeightedAndPriorityPicksChooseTheirSlot) {
  // The weighted rows fit a walk from slot 7 down that takes the first slot whose weight is above
  // the running draw and otherwise subtracts the weight. With draw 50 and weights 30, 40, 30, slot
  // 2 leaves 20, and 20 is below 40, so slot 1 wins with $04A0 = 20. An empty slot is subtracted
  // too, and the result may wrap: 0 - 7 gives $F9, still below $FA. The last row shows that the
  // priority pick accepts an empty slot's $FF.
  struct Case {
    uint8_t b5;  // [$04B5]: non-zero for the weighted pick
    uint8_t r;
    std::vector<uint8_t> w, c;
    uint8_t chosen;
    int a0;  // $04A0 after the pick (-1: not checked)
  } cases[] = {
      {1, 0, {5, 0, 7}, {}, 0x32, 0},                            // the highest non-zero weight
      {1, 0, {0xFA, 0, 7}, {0x30, 0x31, 0xFF}, 0x30, 0xF9},  // its byte empty: passed over
      {1, 50, {30, 40, 30}, {}, 0x31, 20},
      {1, 5, {0xFC, 0, 0, 0, 0, 0, 0, 10}, {0x33, 0, 0, 0, 0, 0, 0, 0xFF}, 0x33, 0xFB},
      {1, 100, {0, 0, 0, 0x80}, {}, 0x33, 100},                   // a weight of 128 qualifies
      {0, 0, {0, 0, 0, 0x81, 0, 0, 0x85}, {}, 0x36, -1},         // priority: slot 6 first
      {0, 0, {0, 0, 0, 0x81, 0, 0, 0x85}, {0, 0, 0, 0, 0, 0, 0xFF}, 0xFF, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.b5) << " r " << int(k.r) << " chosen " << std::hex << int(k.chosen));
    enter();
    g_ram[0x04B5] = k.b5;
    slots(k.w, k.c);
    draw(k.r);
    // Low bits of 2 fix the index byte at $80 whatever the draw, which is why $0439 and R+$51 can
    // be checked with one value for all rows.
    g_ram[0x04E0] = 2;
    EXPECT_EQ(call_jsr(bank_02_AB35_M1X0), 0);
    // $AA59 is the last boundary of the choice body; the fixed choice of $AAAA ends at $AAD2
    // instead.
    EXPECT_EQ(g_fake->insn_pcs.back(), 0xAA59);
    EXPECT_EQ(g_ram[0x043A], k.chosen);
    EXPECT_EQ(g_ram[kR + 0x52], k.chosen);
    EXPECT_EQ(g_ram[0x0438], 0x10);
    EXPECT_EQ(g_ram[kR + 0x50], 0x10);
    EXPECT_EQ(g_ram[0x0439], 0x80);
    EXPECT_EQ(g_ram[kR + 0x51], 0x80);
    if (k.a0 >= 0) {
      EXPECT_EQ(g_ram[0x04A0], k.a0);
    }
    EXPECT_EQ(g_cpu.d, 0x0400);
    // The routine starts at S = $01EE, below the two bytes of its return address, so $01F0 shows
    // that everything it pushed was pulled again.
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit02_A800Routines, TheIndexByteFollowsTheLookupsLowBits) {
  // Only the low two bits of $04E0 count, so $FE acts as 2 and gives $80. In the rows for 1 and 3
  // the index is bit 0 of $04A0: 2 gives 0 and 3 gives 1. For 0 an odd $04A0 gives $80 and an even
  // one gives 0.
  struct Case {
    uint8_t e0, a0, index;
  } cases[] = {{0x02, 0x03, 0x80}, {0xFE, 0x03, 0x80}, {0x01, 0x02, 0x00}, {0x01, 0x03, 0x01},
               {0x00, 0x01, 0x80}, {0x00, 0x02, 0x00}, {0x03, 0x03, 0x01}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.e0) << " " << int(k.a0));
    enter();
    g_ram[0x04B5] = 0;
    slots({0x80}, {0x44});  // the priority pick, which leaves $04A0 alone
    g_ram[0x04A0] = k.a0;
    g_ram[0x04E0] = k.e0;
    EXPECT_EQ(call_jsr(bank_02_ACB7_M1X0), 0);
    EXPECT_EQ(g_ram[0x0439], k.index);
    EXPECT_EQ(g_ram[kR + 0x51], k.index);
    EXPECT_EQ(g_cpu.a & 0xFF, k.index);
    // With M = 1 a load changes only the low byte of A, so the high byte still holds the $11 of
    // the record's base.
    EXPECT_EQ(g_cpu.a >> 8, kR >> 8);
  }
}

TEST(Unit02_A800Routines, TheUniformPickDrawsAmongTheFirstSixSlots) {
  enter();
  // Bit 3 of $0411 selects the uniform pick. The weights are all zero here, so the choice can only
  // come from the draw: 4 names slot 4 and its byte $54, and $A8 holds the range of 6.
  g_ram[0x0411] = 0x08;
  slots({}, {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57});
  draw(4);
  EXPECT_EQ(call_jsr(bank_02_AB35_M1X0), 0);
  EXPECT_EQ(g_ram[0x00A8], 6);
  EXPECT_EQ(g_ram[0x043A], 0x54);
}

// ---------------------------------------------------------------- 25.140

TEST(Unit02_A800Routines, TheEntriesMakeTheWidthsOfTheBodyAndYieldAtTheirBoundaries) {
  for (auto fn : {bank_02_AB35_M1X0, bank_02_ACB7_M1X0}) {
    const uint16_t e = fn == bank_02_AB35_M1X0 ? 0xAB35 : 0xACB7;
    SCOPED_TRACE(e);
    enter(kM0X0);
    g_cpu.a = 0x1234;
    g_ram[0x04B5] = 0;
    slots({0x80}, {0x44});
    call_jsr(fn);
    // The two width instructions take two bytes each, so the body's widths are in force from the
    // entry + 4 on. Arriving with M = 0 must not lose the high byte of A.
    const Step* at_body = first_at((uint16_t)(e + 4));
    ASSERT_NE(at_body, nullptr);
    EXPECT_EQ(at_body->a, 0x1234);
    EXPECT_EQ(at_body->m, 1);
    EXPECT_EQ(at_body->x, 0);
    enter(0x30);
    g_cpu.x = 0x05;
    slots({0x80}, {0x44});
    call_jsr(fn);
    // Index registers widened from 8 to 16 bits have a zero high byte, so $05 must arrive as
    // $0005.
    EXPECT_EQ(first_at((uint16_t)(e + 4))->xr, 0x0005);
    for (int k = 0; k < 3; k++) {
      enter();
      // Deadlines 2, 3 and 4 fall on the second width instruction, on the instruction after it,
      // and on $A9B0, where both entries meet. The yield address is the instruction still to be
      // run.
      g_fake->deadline_at = 2 + k;
      EXPECT_EQ(call_jsr(fn), RECOMP_YIELD);
      const long want[] = {e + 2, e + 4, 0xA9B0};
      EXPECT_EQ(yield_pc(), 0x020000 | want[k]);
    }
  }
}

// ---------------------------------------------------------------- 25.131

TEST(Unit02_A800Routines, TheChoiceEntriesOverrideSlotZeroOrTakeTheFixedChoice) {
  // Slot 0 is the one picked, since draw 0 is below its weight of 10. Its byte is replaced by $C4
  // only when both low bits of $0417 are set: 3 and 7 do that, 2 leaves $20.
  for (uint8_t b417 : {0x03, 0x07, 0x02}) {
    enter();
    g_ram[0x0417] = b417;
    g_ram[0x04B5] = 1;
    slots({10}, {0x20});
    draw(0);
    EXPECT_EQ(call_jsr(bank_02_AA95_M1X0), 0);
    EXPECT_EQ(g_ram[0x043A], (b417 & 3) == 3 ? 0xC4 : 0x20);
  }
  // Two strict comparisons in a row. The word at $1114 must be below the bound before a number is
  // drawn at all, so $0100 against $0100 draws nothing; then the draw must be below the chance, so
  // $1F passes against $20 and $20 does not.
  struct Case {
    uint16_t w1114, bound;
    uint8_t draw, chance;
    bool fixed, drew;
  } cases[] = {{0x0100, 0x0100, 0, 0x20, false, false},
               {0x00FF, 0x0100, 0x20, 0x20, false, true},
               {0x00FF, 0x0100, 0x1F, 0x20, true, true},
               {0x0000, 0x0000, 0, 0xFF, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w1114 << " " << int(k.draw));
    enter();
    set_ram_word(0x1114, k.w1114);
    set_ram_word(0xD07F, k.bound);
    g_ram[0xD083] = k.chance;
    g_ram[0x04B5] = 1;
    // $EE is a marker that neither path writes: finding it still in $043A proves that the fixed
    // choice skipped the body's own store.
    g_ram[0x1150] = g_ram[0x1151] = g_ram[0x1152] = g_ram[0x043A] = 0xEE;
    slots({0xFF}, {0x20});  // the body's weighted pick takes slot 0 on any draw
    draw(k.draw);
    EXPECT_EQ(call_jsr(bank_02_AAAA_M1X0), 0);
    EXPECT_EQ(g_fake->insn_pcs.back(), k.fixed ? 0xAAD2 : 0xAA59);
    EXPECT_EQ(ran(0xAAB7), k.drew);
    // $1150-$1152 are R+$50-$52 of the acting record 2: the body records its
    // own choice there.
    EXPECT_EQ(g_ram[0x1150], 0x10);
    EXPECT_EQ(g_ram[0x1152], k.fixed ? 0x8A : 0x20);
    EXPECT_EQ(g_ram[0x043A], k.fixed ? 0xEE : 0x20);
    if (k.fixed) {
      EXPECT_EQ(g_ram[0x1151], 0x80);
    }
    if (k.fixed) {
      // On the fixed path the caller gets back $80 in A and the compared word from $1114 in X.
      EXPECT_EQ(g_cpu.a & 0xFF, 0x80);
      EXPECT_EQ(g_cpu.x, k.w1114);
    }
  }
}

// ---------------------------------------------------------------- 25.141

TEST(Unit02_A800Routines, TheThresholdEntriesCountBelowTheirWordAndGoOnAtACB7) {
  struct Fn {
    RecompFn fn;
    uint16_t word, site;
  } fns[] = {{bank_02_AC71_M1X0, 0xD098, 0xAC7B}, {bank_02_AC8B_M1X0, 0xD09A, 0xAC93},
             {bank_02_ACA1_M1X0, 0xD09C, 0xACA9}};
  // The comparison is unsigned and strict. $FFFF against 0 is the row that tells it from a signed
  // one, where -1 would count as below; equal words do not count.
  struct Case {
    uint16_t w1114, threshold;
    bool below;
  } cases[] = {{0x0040, 0x0040, false}, {0x003F, 0x0040, true}, {0x0000, 0x0000, false}, {0xFFFF, 0x0000, false}};
  for (const Fn& f : fns)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << f.word << " " << k.w1114 << " " << k.threshold);
      enter();
      set_ram_word(0x1114, k.w1114);
      set_ram_word(f.word, k.threshold);
      // The two counters are chosen to wrap and to change sign: $FF goes to $00 and $7F to $80
      // when the word is below the threshold, and both stay as they are otherwise.
      g_ram[0x1161] = 0xFF;
      g_ram[0x1162] = 0x7F;
      g_ram[0x04B5] = 0;
      slots({0x80}, {0x44});
      EXPECT_EQ(call_jsr(f.fn), 0);
      EXPECT_EQ(g_ram[0x1161], k.below ? 0x00 : 0xFF);
      EXPECT_EQ(g_ram[0x1162], k.below ? 0x80 : 0x7F);
      // Below the threshold the run goes on natively through $ACB7 into the body at $A9B0.
      // Otherwise the branch hands over with target $ACB7, still with 16-bit A holding the
      // compared word and with the carry set by a compare that did not borrow.
      EXPECT_EQ(ran(0xA9B0), k.below);
      const Handed* h = handed_at(0x02ACB7);
      EXPECT_EQ(h != nullptr, !k.below);
      if (h) {
        EXPECT_EQ(calls_of("tier_down")[0].site, f.site);
        EXPECT_EQ(h->a, k.w1114);
        EXPECT_EQ(h->m, 0);
        EXPECT_EQ(h->c, 1);
      } else {
        const Step* in = first_at(0xACB7);
        ASSERT_NE(in, nullptr);
      }
    }
}

TEST(Unit02_A800Routines, TheSecondIncrementLeavesNSetOnTheWayToACB7) {
  enter();
  set_ram_word(0x1114, 1);
  set_ram_word(0xD098, 2);
  g_ram[0x1161] = 0xFF;
  g_ram[0x1162] = 0x7F;
  slots({0x80}, {0x44});
  call_jsr(bank_02_AC71_M1X0);
  // $AC85 is the boundary behind the second increment. $FF to $00 clears N and $7F to $80 sets it,
  // so N = 1 can only stem from the second counter.
  const Step* inc = first_at(0xAC85);
  ASSERT_NE(inc, nullptr);
  EXPECT_EQ(inc->n, 1);
}

// ---------------------------------------------------------------- 25.151

TEST(Unit02_A800Routines, TheRecordWordTestsCountBelowTheTableWord) {
  // k is the offset of the compared word in the table at Y: $AAF7 uses the first word and $AB28
  // the third. site is the branch that hands over when R+$14 is not below that word.
  struct Fn {
    RecompFn fn;
    uint16_t k, site;
  } fns[] = {{bank_02_AAF7_M1X0, 0, 0xAAFD}, {bank_02_AB28_M1X0, 4, 0xAB2E}};
  struct Case {
    uint16_t w14, w;
    bool below;
  } cases[] = {{0x0200, 0x0200, false}, {0x01FF, 0x0200, true}, {0x0000, 0x0000, false}};
  for (const Fn& f : fns)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << f.site << " " << k.w14 << " " << k.w);
      enter();
      set_ram_word(kR + 0x14, k.w14);
      g_cpu.y = 0x0300;
      set_ram_word(0x0300 + f.k, k.w);
      g_ram[kR + 0x61] = 0xFF;
      g_ram[kR + 0x62] = 0x7F;
      g_ram[0x04B5] = 0;
      slots({0x80}, {0x44});
      EXPECT_EQ(call_jsr(f.fn), 0);
      EXPECT_EQ(g_ram[kR + 0x61], k.below ? 0x00 : 0xFF);
      EXPECT_EQ(g_ram[kR + 0x62], k.below ? 0x80 : 0x7F);
      const Handed* h = handed_at(0x02AB35);
      EXPECT_EQ(h != nullptr, !k.below);
      if (h) {
        EXPECT_EQ(calls_of("tier_down")[0].site, f.site);
        EXPECT_EQ(h->m, 0);
        EXPECT_EQ(h->c, 1);
        EXPECT_EQ(h->a, k.w14);
      } else {
        const Step* into = first_at((uint16_t)(f.site + 5));  // the branch always
        ASSERT_NE(into, nullptr);
        // The compare left the carry clear and increments do not touch it, so it is still clear at
        // this branch.
        EXPECT_EQ(into->c, 0);
        EXPECT_TRUE(ran(0xA9B0));
      }
    }
}

TEST(Unit02_A800Routines, TheTestAB04LoadsTheCopyRegistersBeforeItsHandOver) {
  for (uint16_t w14 : {0x0010, 0x0020}) {
    enter();
    // Moves record 2 to $0600 by changing only its entry in the work RAM table, which is the copy
    // that DB $7E reads. Here kR does not apply.
    set_ram_word(0x8F4A + 4, 0x0600);
    set_ram_word(0x0600 + 0x14, w14);
    g_cpu.y = 0x0300;
    set_ram_word(0x0302, 0x0020);
    g_ram[0x04B5] = 0;
    EXPECT_EQ(call_jsr(bank_02_AB04_M1X0), 0);
    if (w14 < 0x20) {
      const Handed* h = handed_at(0x02AB1F);
      ASSERT_NE(h, nullptr);
      // Register values as a 65816 block move wants them: X is the source, Y the destination and A
      // the count less one. So 7 stands for eight bytes, going to $0600 + $44, the eight weights
      // of the record. An equal word ($0020) goes to $AB35 instead.
      EXPECT_EQ(h->y, 0x0644);
      EXPECT_EQ(h->x, 0xD0F6);
      EXPECT_EQ(h->a, 0x0007);
      EXPECT_EQ(h->d, 0x0400);
      EXPECT_EQ(h->p_on_stack, 0x7E) << "DB pushed";
    } else {
      EXPECT_NE(handed_at(0x02AB35), nullptr);
    }
  }
}

TEST(Unit02_A800Routines, TheWordFetchAndTheCountersLeaveTheirWidths) {
  enter();
  set_ram_word(kR + 0x14, 0xBEEF);
  g_cpu.x = 0x1111;
  g_cpu.y = 0x2222;
  EXPECT_EQ(call_jsr(bank_02_AB44_M1X0), 0);
  EXPECT_EQ(g_cpu.a, 0xBEEF);
  // The word fetch returns with M = 0, unlike the counter routine below, which is entered with M =
  // 0 and returns with M = 1. Code after either call has to reckon with the changed width.
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.d, 0x0400);
  enter(kM0X0);
  g_cpu.a = 0x5566;
  g_ram[kR + 0x61] = 1;
  EXPECT_EQ(call_jsr(bank_02_AB4E_M0X0), 0);
  EXPECT_EQ(g_ram[kR + 0x61], 2);
  EXPECT_EQ(g_ram[kR + 0x62], 1);
  EXPECT_EQ(g_cpu.flag_m, 1);
  // The low byte $66 of the caller's A survives, but the high byte $55 is lost to the $11 of the
  // record's base.
  EXPECT_EQ(g_cpu.a, (kR & 0xFF00) | 0x66);
}

TEST(Unit02_A800Routines, TheTableWordAtTheBankEndIsReadOrHandedOver) {
  for (uint16_t y : {0xFFFE, 0xFFFF}) {
    enter();
    // Equal to the table word $0100 at $FFFE, so the run that can read the word ends at the
    // hand-over of the branch, $AAFD. With Y = $FFFF the second byte would lie past the bank's
    // end, and the hand-over comes at the read itself, $AAFA.
    set_ram_word(kR + 0x14, 0x0100);
    g_cpu.y = y;
    g_ram[0xFFFE] = 0x00;
    g_ram[0xFFFF] = 0x01;
    call_jsr(bank_02_AAF7_M1X0);
    EXPECT_EQ(calls_of("tier_down")[0].site, y == 0xFFFF ? 0xAAFA : 0xAAFD);
  }
}

// ---------------------------------------------------------------- 25.152

TEST(Unit02_A800Routines, TheCounterIndexedRoutinesHandOverWithTheirIndex) {
  // The byte at $043B chooses the table address in Y, and R+$61 doubled in 8 bits becomes the
  // index: $81 gives $02 with the carry set, $10 gives $20. The row with A = $7F33 shows that the
  // high byte of A is cleared first, or X would be $7F02.
  struct Case {
    RecompFn fn;
    uint8_t b3b, r61;
    uint16_t a_in;
    uint32_t at;
    uint16_t y, x, a;
    uint8_t c, z;
  } cases[] = {
      {bank_02_AAD6_M1X0, 0x4C, 0x81, 0x7F33, 0x02AAF2, 0xD084, 0x0002, 0x0002, 1, 0},
      {bank_02_AAD6_M1X0, 0x4B, 0x00, 0x0000, 0x02AAF2, 0xD08A, 0x0000, 0x0000, 0, 1},
      {bank_02_AAD6_M1X0, 0x4D, 0x10, 0x0000, 0x02AAF2, 0xD08A, 0x0020, 0x0020, 0, 0},
      {bank_02_AB5C_M1X0, 0x4E, 0x81, 0x0000, 0x02AB76, 0xD090, 0x0002, 0x0002, 1, 0},
      {bank_02_AB5C_M1X0, 0x4C, 0x00, 0x0000, 0x02AB76, 0xD094, 0x0000, 0x0000, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.at << " " << int(k.b3b) << " " << int(k.r61));
    enter();
    g_ram[0x043B] = k.b3b;
    g_ram[kR + 0x61] = k.r61;
    g_cpu.a = k.a_in;
    EXPECT_EQ(call_jsr(k.fn), 0);
    const Handed* h = handed_at(k.at);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->y, k.y);
    EXPECT_EQ(h->x, k.x);
    EXPECT_EQ(h->a, k.a);
    EXPECT_EQ(h->d, 0x0400);
    // Bit 0 of the pushed P is the carry, the bit lost in doubling, and bit 1 is Z, set when the
    // index is zero.
    EXPECT_EQ(h->p_on_stack & 0x01, k.c);
    EXPECT_EQ((h->p_on_stack >> 1) & 1, k.z);
    // The entry S of $01EE less the one byte of the pushed P.
    EXPECT_EQ(h->s, 0x01ED);
  }
  enter();
  // Unlike the two routines above, $AC66 does not clear the high byte of A: the caller's $12 ends
  // up in the index, and 3 doubled gives $1206.
  g_cpu.a = 0x1200;
  g_ram[0x1161] = 0x03;
  EXPECT_EQ(call_jsr(bank_02_AC66_M1X0), 0);
  ASSERT_NE(handed_at(0x02AC6C), nullptr);
  EXPECT_EQ(handed_at(0x02AC6C)->x, 0x1206);
}

// A deadline on the last boundary yields with the hand-over address, P
// already pushed.
TEST(Unit02_A800Routines, ADeadlineOnTheLastBoundaryResumesAtTheHandOver) {
  struct Case {
    RecompFn fn;
    uint32_t at;
  } cases[] = {{bank_02_AAD6_M1X0, 0x02AAF2}, {bank_02_AB5C_M1X0, 0x02AB76}, {bank_02_AC66_M1X0, 0x02AC6C}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at);
    enter();
    // This first run only counts the deadline checks. The second starts from the same state, so
    // that the last check falls on the same boundary.
    call_jsr(k.fn);
    const long last = g_fake->deadline_calls - 1;
    enter();
    g_fake->deadline_at = last;
    EXPECT_EQ(call_jsr(k.fn), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), (long)k.at);
    EXPECT_EQ(g_cpu.s, 0x01ED) << "P pushed";
    // The yield takes the place of the hand-over; both together would run the rest twice.
    EXPECT_TRUE(calls_of("tier_down").empty());
  }
}

// ---------------------------------------------------------------- 25.120/121

// R+$50 = $40 lets $8B0F end natively; [$04E0] chooses the kind.
TEST(Unit02_A800Routines, TheChoiceRoutineChoosesByTheLookupsLowBitsOrADraw) {
  // Low bits of 2 skip the record stretch and 1 takes it, both without the draw at $A973; 0 and 3
  // take it on a draw of 1. Bit 3 of R+$21 matters when the stretch is skipped: with it set, a
  // draw of 1 gives $80 in place of $81.
  struct Case {
    uint8_t e0, draw, bit3;
    bool record;  // the record choice stretch
    uint8_t r51;
  } cases[] = {
      {0x06, 1, 0, false, 0x81}, {0xFD, 0, 0, true, 2},   {0x00, 0, 0, false, 0x81}, {0x00, 1, 0, true, 2},
      {0x03, 0, 0, false, 0x81}, {0x03, 1, 0, true, 2},   {0x06, 1, 0x08, false, 0x80}, {0x06, 0, 0x08, false, 0x81},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.e0) << " " << int(k.draw) << " " << int(k.bit3));
    enter();
    // An entry D unlike the expected $0400 shows that the routine sets D itself and does not
    // restore the caller's.
    g_cpu.d = 0x1234;
    g_ram[kR + 0x50] = 0x40;
    g_ram[kR + 0x52] = 0x09;
    g_ram[kR + 0x21] = k.bit3;
    g_ram[0x04E0] = k.e0;
    draw(k.draw);
    EXPECT_EQ(call_jsr(bank_02_A950_M1X0), 0);
    EXPECT_EQ(g_ram[0x0438], 0x40);
    EXPECT_EQ(g_ram[0x043A], 0x09);
    EXPECT_EQ(g_ram[kR + 0x51], k.r51);
    EXPECT_EQ(ran(0xA497), k.record);
    EXPECT_EQ(ran(0xA973), (k.e0 & 3) == 0 || (k.e0 & 3) == 3);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_TRUE(calls_of("tier_down").empty());
  }
}

// $A910 is entered by dispatch with D and X stacked above the return address.
int32_t enter_A910(uint16_t d, uint16_t x) {
  // From S = $01EA the routine first pulls D at $01EB, then X at $01ED, and last the return
  // address $8002 at $01EF. Low bytes sit at the lower address.
  g_ram[0x01F0] = 0x80;
  g_ram[0x01EF] = 0x02;
  set_ram_word(0x01ED, x);
  set_ram_word(0x01EB, d);
  g_cpu.s = 0x01EA;
  g_cpu.entry_kind = ENTRY_DISPATCH;
  return bank_02_A910_M1X0(&g_cpu);
}

TEST(Unit02_A800Routines, TheEntryA910StoresThroughThePointerAndMayChoose) {
  // The stored byte is A or'ed with the byte at $5A:222B. If it is zero, X is not looked at, so
  // the first row leaves at $A91D although bit 10 of X is set. The second row has bit 10 clear and
  // leaves at $A92B; the third goes on to the choice routine. There the pointer $7E:FFFF plus Y =
  // 1 carries into the next bank, offset $10000 of g_ram.
  struct Case {
    uint8_t a, b222b;
    uint16_t x;
    uint32_t pointer;
    uint16_t y;
    uint32_t stored_at;
    uint16_t exit;
  } cases[] = {
      {0x00, 0x00, 0x0400, 0x7E0600, 0, 0x0600, 0xA91D},
      {0x01, 0x00, 0xFBFF, 0x7E0600, 2, 0x0602, 0xA92B},
      {0x00, 0x21, 0x0400, 0x7EFFFF, 1, 0x10000, 0xA9A0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x << " " << k.pointer);
    enter();
    // The entry D locates the pointer and differs from the stacked $0400, so the D checked at the
    // end must have come from the stack.
    g_cpu.d = 0x0A00;
    g_cpu.a = k.a;
    g_cpu.y = k.y;
    g_ram[0x0A00] = (uint8_t)k.pointer;
    g_ram[0x0A01] = (uint8_t)(k.pointer >> 8);
    g_ram[0x0A02] = (uint8_t)(k.pointer >> 16);
    rom(0x5A222B) = k.b222b;
    g_ram[kR + 0x31] = 0x3C;
    g_ram[kR + 0x50] = 0x40;
    g_ram[0x04E0] = 0x06;
    g_ram[k.stored_at] = 0xEE;
    EXPECT_EQ(enter_A910(0x0400, k.x), 0);
    EXPECT_EQ(g_fake->insn_pcs.back(), k.exit);
    EXPECT_EQ(g_ram[k.stored_at], k.a | k.b222b);
    EXPECT_EQ(g_cpu.d, 0x0400);
    if (k.exit == 0xA9A0) {
      EXPECT_EQ(g_ram[kR + 0x50], 0x00);
      EXPECT_EQ(g_ram[kR + 0x52], 0x3C);
      EXPECT_EQ(g_ram[0x043A], 0x3C);
      EXPECT_EQ(g_ram[kR + 0x51], 0x81);
    } else {
      EXPECT_EQ(g_cpu.x, k.x);
      EXPECT_EQ(g_ram[kR + 0x50], 0x40);
    }
  }
}

TEST(Unit02_A800Routines, ThePointerStoreHandsOverWhenThePointerLeavesLowWorkRam) {
  // The pointer takes three bytes. At $1FFD they end at $1FFF and give $7E:0600; at $1FFE the
  // third would be at $2000, outside low work RAM, so the store at $A915 is handed over.
  for (uint16_t d : {0x1FFD, 0x1FFE}) {
    enter();
    g_cpu.d = d;
    g_ram[0x1FFD] = 0x00;
    g_ram[0x1FFE] = 0x06;
    g_ram[0x1FFF] = 0x7E;
    enter_A910(0x0400, 0);
    auto t = calls_of("tier_down");
    EXPECT_EQ(!t.empty() && t[0].site == 0xA915, d == 0x1FFE);
  }
}

// ---------------------------------------------------------------- guards

// E = 1, or an entry S in $1FFB-$6004, hands each routine over at its entry;
// S = $1FFA runs past it. The priority slot 0 ends the choice body at once.
TEST(Unit02_A800Routines, TheEntryStackGuardHandsEveryRoutineOver) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
  } fns[] = {{bank_02_A910_M1X0, 0xA910}, {bank_02_A950_M1X0, 0xA950}, {bank_02_AA95_M1X0, 0xAA95},
             {bank_02_AAAA_M1X0, 0xAAAA}, {bank_02_AAD6_M1X0, 0xAAD6}, {bank_02_AAF7_M1X0, 0xAAF7},
             {bank_02_AB04_M1X0, 0xAB04}, {bank_02_AB28_M1X0, 0xAB28}, {bank_02_AB35_M1X0, 0xAB35},
             {bank_02_AB44_M1X0, 0xAB44}, {bank_02_AB4E_M0X0, 0xAB4E}, {bank_02_AB5C_M1X0, 0xAB5C},
             {bank_02_AC66_M1X0, 0xAC66}, {bank_02_AC71_M1X0, 0xAC71}, {bank_02_AC8B_M1X0, 0xAC8B},
             {bank_02_ACA1_M1X0, 0xACA1}, {bank_02_ACB7_M1X0, 0xACB7}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      // The state is built here without enter(), so no trace or imitated $8B0F return is set up.
      // $AB4E is the one routine in the list with an M = 0 variant and needs its own P.
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0400;
      rh_unpack_p(&g_cpu, f.entry == 0xAB4E ? kM0X0 : kM1X0);
      for (uint32_t k = 0; k < 0x80; k++) set_ram_word(0x8F4A + 2 * k, (uint16_t)(0x1000 + 0x80 * (k & 7)));
      g_ram[0x048B] = 2;
      slots({0x80}, {0x44});
    });
}

}  // namespace
