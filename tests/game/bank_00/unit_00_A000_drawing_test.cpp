// The tilemap drawing routines of $00:A342-$A3AA, $00:A83F-$A8EA and
// $00:B2F4-$B4C0 as generated, on the fake machine: what they leave, their
// cycle totals, the order of the request's stores, the far call's frame and
// the guards of the drawing pointer on both sides of their thresholds.
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Resets the fake machine before a test body starts. The table-driven tests call reset_machine()
// again for each case, because one body runs many cases and the results, cycle totals included,
// are compared as absolute values.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// Reads relative to the current D, so a test has to set g_cpu.d before it uses this or the setters
// below. The address wraps at 16 bits, and the bytes come straight from g_ram without any check
// against $1FFF.
uint16_t dp_word(uint16_t off) {
  uint16_t a = (uint16_t)(g_cpu.d + off);
  return (uint16_t)(g_ram[a] | g_ram[(uint16_t)(a + 1)] << 8);
}
void set_dp_word(uint16_t off, uint16_t v) {
  uint16_t a = (uint16_t)(g_cpu.d + off);
  g_ram[a] = (uint8_t)v, g_ram[(uint16_t)(a + 1)] = (uint8_t)(v >> 8);
}
// Returns a reference, so the same helper serves for seeding a byte and for checking it. The
// reference is tied to the D of the moment of the call.
uint8_t& dp_byte(uint16_t off) { return g_ram[(uint16_t)(g_cpu.d + off)]; }

// The long drawing pointer at D + $1A-$1C.
void set_draw(uint32_t p) {
  set_dp_word(0x1A, (uint16_t)p);
  dp_byte(0x1C) = (uint8_t)(p >> 16);
}
uint32_t draw() { return dp_word(0x1A) | (uint32_t)dp_byte(0x1C) << 16; }

// Work RAM byte of a bank $7E/$7F address.
uint8_t& wram(uint32_t a24) { return g_ram[a24 & 0x1FFFF]; }
// The second byte is masked on its own, so a word at $7E:FFFF would take its high byte from
// $7F:0000.
uint16_t wram_word(uint32_t a24) { return (uint16_t)(wram(a24) | wram(a24 + 1) << 8); }

// Points the script pointer at D + $17-$19 to p and places the bytes there in ROM. The offset
// wraps within the bank, so bytes that run past $FFFF continue at $0000 of the same bank.
void script(uint32_t p, std::vector<uint8_t> bytes) {
  set_dp_word(0x17, (uint16_t)p);
  dp_byte(0x19) = (uint8_t)(p >> 16);
  for (size_t i = 0; i < bytes.size(); i++) rom((p & 0xFF0000) | (uint16_t)(p + i)) = bytes[i];
}
uint32_t pointer() { return dp_word(0x17) | (uint32_t)dp_byte(0x19) << 16; }

// ---------------------------------------------------------------- $A342

// The stack lies away from the descriptor at $01EB-$01EF.
constexpr uint16_t kStack = 0x0FF0;

// Inputs and results of one request. The base goes to D + $3F and the bounds to D + $44 and D +
// $46; a high bound of zero marks the empty range, whatever the low bound is.
struct Range {
  const char* what;
  uint16_t base, bound_lo, bound_hi;
  // Afterwards (full path only): length, source, VRAM word address.
  uint16_t len, src, vram;
};

TEST_F(Drawing, DrawnRangeRequest) {
  // The length is high minus low, and the VRAM address is $5000 plus half the offset from the
  // base: $8040 - $8000 = $40 gives $5020. The bit shifted out by the halving is added too: offset
  // $41 gives $20 + 1, hence $5021. All of it wraps at 16 bits: $0000 - $0002 = $FFFE, halved
  // $7FFF, gives $CFFF, and $0010 - $FFFF gives the length $0011.
  const Range cases[] = {
      {"empty", 0x8000, 0x8040, 0x0000, 0, 0, 0},
      {"range", 0x8000, 0x8040, 0x8080, 0x0040, 0x8040, 0x5020},
      {"odd offset", 0x8000, 0x8041, 0x8080, 0x003F, 0x8041, 0x5021},
      {"low bound below the base", 0x0002, 0x0000, 0x0040, 0x0040, 0x0000, 0xCFFF},
      {"high bound without a low one", 0x8000, 0xFFFF, 0x0010, 0x0011, 0xFFFF, 0x5000 + 0x4000},
  };
  // D = 1 has a nonzero low byte, which costs the 65816 one more cycle per direct-page access. The
  // totals therefore differ by one on the empty path (72 and 73) and by ten on the full path (142
  // and 152).
  for (const Range& k : cases)
    for (uint16_t d : {0x0000, 0x0001})
      for (int m : {0, 1}) {
        SCOPED_TRACE(testing::Message() << k.what << " d " << d << " m " << m);
        reset_machine();
        g_cpu.d = d;
        set_dp_word(0x3F, k.base);
        dp_byte(0x41) = 0x7F;
        dp_byte(0x42) = 0x00, dp_byte(0x43) = 0x50;
        set_dp_word(0x44, k.bound_lo);
        set_dp_word(0x46, k.bound_hi);
        set_dp_word(0x48, 0x9999);
        // A filler that differs from the expected results, so that the empty case can show the
        // descriptor was not written at all.
        for (int i = 0; i < 5; i++) g_ram[0x01EB + i] = 0xA5;
        // Bits outside $E0 are set beforehand: $0101 has to become $01E1, which shows that the
        // request bits are merged into the word and do not replace it.
        set_ram_word(0x00D2, 0x0101);
        // N, V, Z and C are set and M varies. The routine has to hand back the same P, although
        // its arithmetic changes these flags on the way.
        const uint8_t p = (uint8_t)(0xC3 | (m ? 0x20 : 0));
        rh_unpack_p(&g_cpu, p);
        g_cpu.a = 0xABCD, g_cpu.x = 0x1357, g_cpu.y = 0x2468, g_cpu.db = 0x00;
        // A generated variant is built for one state of the M and X flags, so the function has to
        // match the P unpacked above.
        RecompFn fn = m ? bank_00_A342_M1X0 : bank_00_A342_M0X0;
        ASSERT_EQ(call_jsr(fn, kStack), 0);
        // -1 means that nothing was handed to the interpreter; the whole routine ran natively.
        EXPECT_EQ(tier_pc(), -1);
        EXPECT_EQ(g_cpu.s, kStack);
        EXPECT_EQ(rh_pack_p(&g_cpu), p);
        EXPECT_EQ(g_cpu.a, 0xABCD);
        EXPECT_EQ(g_cpu.x, 0x1357);
        EXPECT_EQ(g_cpu.y, 0x2468);
        EXPECT_EQ(g_cpu.d, d);
        EXPECT_EQ(g_cpu.db, 0x00);
        // The early way out leaves the descriptor, the request word and the bounds as they were.
        // The low bound $8040 survives, so the high bound alone decides.
        if (!k.bound_hi) {
          for (int i = 0; i < 5; i++) EXPECT_EQ(g_ram[0x01EB + i], 0xA5) << i;
          EXPECT_EQ(ram_word(0x00D2), 0x0101);
          EXPECT_EQ(dp_word(0x44), k.bound_lo);
          EXPECT_EQ(dp_word(0x48), 0x9999);
          EXPECT_EQ(g_cpu.cycles, d ? 73u : 72u);
          continue;
        }
        EXPECT_EQ(ram_word(0x01EB), k.len);
        EXPECT_EQ(ram_word(0x01ED), k.src);
        EXPECT_EQ(g_ram[0x01EF], 0x7F);
        EXPECT_EQ(dp_word(0x48), k.vram);
        EXPECT_EQ(ram_word(0x00D2), 0x01E1);
        // The emptied range is low $FFFF and high $0000. From there the first mark lowers the one
        // and raises the other, as the $B49E and $B4A7 cases of ScriptTextOutput show.
        EXPECT_EQ(dp_word(0x44), 0xFFFF);
        EXPECT_EQ(dp_word(0x46), 0x0000);
        EXPECT_EQ(g_cpu.cycles, d ? 152u : 142u);
      }
}

// A deadline at the request bits' TSB finds the descriptor complete and the
// bits not set yet; one at the store of $FFFF finds the bits set and the
// range not yet emptied.
TEST_F(Drawing, RequestBitsFollowTheDescriptorAndPrecedeTheEmptying) {
  struct Case {
    long at;  // boundary of the instruction (1: the entry)
    long pc;
    bool bits, emptied;
  } cases[] = {{24, 0xA36B, false, false}, {26, 0xA371, true, false}};
  // The two stops lie on either side of the TSB's effect. Together they pin the order descriptor,
  // bits, emptying, so whoever sees the bits set also finds a complete descriptor. Moving the bits
  // ahead of the descriptor stores would fail the first case.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pc);
    reset_machine();
    set_dp_word(0x3F, 0x8000), g_ram[0x41] = 0x7F, set_dp_word(0x42, 0x5000);
    set_dp_word(0x44, 0x8040), set_dp_word(0x46, 0x8080);
    g_cpu.db = 0x00;
    g_fake->deadline_at = k.at;
    // The deadline makes the routine give up control in mid-course, so the memory checked below is
    // the state between two instructions and not the final one.
    EXPECT_EQ(call_jsr(bank_00_A342_M0X0, kStack), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), k.pc);
    EXPECT_EQ(ram_word(0x01EB), 0x0040);
    EXPECT_EQ(ram_word(0x01ED), 0x8040);
    EXPECT_EQ(g_ram[0x01EF], 0x7F);
    EXPECT_EQ(ram_word(0x00D2), k.bits ? 0x00E0 : 0x0000);
    EXPECT_EQ(ram_word(0x0044), k.emptied ? 0xFFFF : 0x8040);
  }
}

// ---------------------------------------------------------------- $A378, $A39C

TEST_F(Drawing, FlagBitSeven) {
  // Bit 7 is clear and its neighbours 6 and 8 are set, so $0140 becomes $01C0 with the neighbours
  // kept.
  set_ram_word(0x00D0, 0x0140);
  g_cpu.flag_c = 1;
  ASSERT_EQ(call_jsr(bank_00_A378_M0X0), 0);
  EXPECT_EQ(ram_word(0x00D0), 0x01C0);
  EXPECT_EQ(g_cpu.a, 0x0080);
  // TSB sets Z from A AND the old memory word. Z = 1 therefore says that bit 7 was clear before
  // this call.
  EXPECT_EQ(g_cpu.flag_z, 1);
  EXPECT_EQ(g_cpu.flag_n, 0);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.cycles, 17u);
  // There is no reset in between: the second call meets the bit set by the first, leaves the word
  // alone and reports it with Z = 0.
  ASSERT_EQ(call_jsr(bank_00_A378_M0X0), 0);
  EXPECT_EQ(ram_word(0x00D0), 0x01C0);
  EXPECT_EQ(g_cpu.flag_z, 0);
}

TEST_F(Drawing, TileThroughTheDrawingPointerUnlessBitSix) {
  // The a field doubles as the outcome: $0040 is the masked flag bit of a skipped draw, $20FF the
  // word that was drawn.
  struct Case {
    const char* what;
    uint16_t flags;
    uint32_t p;
    uint16_t a;
    uint32_t p_after;
    uint64_t cycles, cycles_d;
  } cases[] = {
      {"bit 6", 0x0040, 0x7E4000, 0x0040, 0x7E4000, 16, 16},
      {"bits 6 and 7", 0x00C0, 0x7E4000, 0x0040, 0x7E4000, 16, 16},
      {"drawn", 0x0000, 0x7E4000, 0x20FF, 0x7E4002, 48, 52},
      {"bit 7 drawn", 0x0080, 0x7E4000, 0x20FF, 0x7E4002, 48, 52},
      {"pointer word FFFE", 0x0000, 0x7FFFFE, 0x20FF, 0x7F0000, 48, 52},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << k.what << " d " << d);
      reset_machine();
      g_cpu.d = d;
      set_ram_word(0x00D0, k.flags);
      set_draw(k.p);
      set_dp_word(0x1D, 0x2000);
      // The cell starts as $2211, so a skipped draw can be told from one that stored something.
      wram(k.p) = 0x11, wram(k.p + 1) = 0x22;
      g_cpu.x = 0x1357, g_cpu.y = 0x2468;
      ASSERT_EQ(call_jsr(bank_00_A39C_M0X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.a, k.a);
      EXPECT_EQ(draw(), k.p_after);
      EXPECT_EQ(wram_word(k.p), k.a == 0x0040 ? 0x2211 : 0x20FF);
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
      EXPECT_EQ(g_cpu.cycles, d ? k.cycles_d : k.cycles);
    }
}

// ---------------------------------------------------------------- $A83F

// The far call leaves $FFFF and the far return address $00:A85B beneath the
// routine's entry and reaches it through the interpreter (no native variant
// at the target in this program).
TEST_F(Drawing, FarCallFrame) {
  // The operand is a long address, low byte first, followed by $77. That fourth byte is not part
  // of it, and the script pointer has to stop in front of it at $03:8003. Y is the target address
  // less one, because RTL adds one to what it pulls: $8000 gives $7FFF, and $0000 wraps to $FFFF.
  struct Case {
    std::vector<uint8_t> operand;
    uint32_t target;
    uint16_t y;
  } cases[] = {{{0x00, 0x80, 0x0C, 0x77}, 0x0C8000, 0x7FFF}, {{0x00, 0x00, 0x0C, 0x77}, 0x0C0000, 0xFFFF}};
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.target << " d " << d);
      reset_machine();
      g_cpu.d = d;
      script(0x038000, k.operand);
      g_cpu.x = 0x1357;
      call_jsr(bank_00_A83F_M0X0);
      auto g = calls_of("interp_indirect_goto");
      ASSERT_EQ(g.size(), 1u);
      EXPECT_EQ(g[0].target, k.target);
      // The return address is also stored less one: the far routine's RTL from $A85B goes on at
      // $A85C.
      EXPECT_EQ(g[0].site, 0xA85Bu);
      EXPECT_EQ(g[0].extra, 0x01F1u);
      EXPECT_EQ(g_cpu.y, k.y);
      EXPECT_EQ(g_cpu.a, 0x000C);
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(pointer(), 0x038003u);
      EXPECT_EQ(g_cpu.s, 0x01E9);
      // Listed downwards from S at the routine's entry, $01EE, in push order: the word $FFFF, the
      // bank $00, then $A85B with its high byte first. Five bytes bring S to $01E9.
      const uint8_t frame[] = {0xFF, 0xFF, 0x00, 0xA8, 0x5B};
      for (int i = 0; i < 5; i++) EXPECT_EQ(g_ram[0x01EE - i], frame[i]) << i;
      EXPECT_EQ(g_cpu.cycles, d ? 79u : 74u);
    }
}

// ---------------------------------------------------------------- drawing pointer

TEST_F(Drawing, DrawingPointerRoutines) {
  struct Case {
    const char* what;
    RecompFn fn;
    uint32_t p;        // $1A-$1C before
    uint16_t pos;      // $25-$26: column, row
    uint32_t base;     // $3F-$41
    uint32_t p_after;
    uint8_t c;
    uint64_t cycles, cycles_d;
  } cases[] = {
      {"A8D1", bank_00_A8D1_M0X0, 0x123456, 0x0305, 0x7E4000, 0x7E40CA, 0, 50, 58},
      {"A8D1 column and row FF", bank_00_A8D1_M0X0, 0x123456, 0xFFFF, 0x7EF000, 0x7E31BE, 1, 50, 58},
      {"A8C0", bank_00_A8C0_M0X0, 0x7E40CA, 0x0005, 0x000000, 0x7E410A, 0, 35, 39},
      {"A8C0 column mod 32", bank_00_A8C0_M0X0, 0x7E40CA, 0x0025, 0x000000, 0x7E410A, 0, 35, 39},
      {"A8C0 past FFFF", bank_00_A8C0_M0X0, 0x7EFFC0, 0x0000, 0x000000, 0x7E0000, 1, 35, 39},
      {"A8BD", bank_00_A8BD_M0X0, 0x7E40CA, 0x0005, 0x000000, 0x7E414A, 0, 76, 84},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << k.what << " d " << d);
      reset_machine();
      g_cpu.d = d;
      set_draw(k.p);
      // The byte right after the long pointer. Storing the bank as a 16-bit word at D + $1C would
      // overwrite it.
      dp_byte(0x1D) = 0x5C;
      set_dp_word(0x25, k.pos);
      set_dp_word(0x3F, (uint16_t)k.base);
      dp_byte(0x41) = (uint8_t)(k.base >> 16);
      g_cpu.x = 0x1357, g_cpu.y = 0x2468;
      ASSERT_EQ(call_jsr(k.fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(draw(), k.p_after);
      EXPECT_EQ(g_cpu.a, (uint16_t)k.p_after);
      EXPECT_EQ(g_cpu.flag_c, k.c);
      EXPECT_EQ(dp_byte(0x1D), 0x5C);
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(g_cpu.cycles, d ? k.cycles_d : k.cycles);
    }
}

// ---------------------------------------------------------------- text output

TEST_F(Drawing, ScriptTextOutput) {
  struct Case {
    const char* what;
    RecompFn fn;
    uint16_t mode;  // $00DA
    uint32_t p;     // output pointer
    uint16_t lo, hi;
    uint16_t cell;  // the word at p afterwards
    uint32_t p_after;
    uint16_t lo_after, hi_after;
    uint32_t s_after;  // script pointer
    uint64_t cycles;
  } cases[] = {
      {"tile", bank_00_B4B0_M0X0, 0x0000, 0x7E4000, 0, 0, 0x24FF, 0x7E4002, 0, 0, 0x038000, 48},
      {"new line", bank_00_B4B0_M0X0, 0x0020, 0x7E40CA, 0, 0, 0x1111, 0x7E410A, 0, 0, 0x038000, 48},
      {"literal", bank_00_B2F9_M0X0, 0x0000, 0x7E4000, 0, 0, 0x1234, 0x7E4002, 0, 0, 0x038002, 51},
      {"literal at the bank end", bank_00_B2F9_M0X0, 0, 0x7FFFFE, 0, 0, 0x1234, 0x7F0000, 0, 0, 0x038002, 51},
      {"skip", bank_00_B2F4_M0X0, 0x0000, 0x7E4000, 0, 0, 0x1111, 0x7E4002, 0, 0, 0x038000, 20},
      {"low mark lowered", bank_00_B49E_M0X0, 0, 0x7E0840, 0xFFFF, 0, 0x1111, 0x7E0840, 0x0840, 0, 0x038000, 20},
      {"low mark equal", bank_00_B49E_M0X0, 0, 0x7E0840, 0x0840, 0, 0x1111, 0x7E0840, 0x0840, 0, 0x038000, 17},
      {"high mark raised", bank_00_B4A7_M0X0, 0, 0x7E0840, 0, 0x0000, 0x1111, 0x7E0840, 0, 0x0840, 0x038000, 20},
      {"high mark equal", bank_00_B4A7_M0X0, 0, 0x7E0840, 0, 0x0840, 0x1111, 0x7E0840, 0, 0x0840, 0x038000, 20},
      {"high mark above", bank_00_B4A7_M0X0, 0, 0x7E0840, 0, 0x0900, 0x1111, 0x7E0840, 0, 0x0900, 0x038000, 17},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    set_ram_word(0x00DA, k.mode);
    set_draw(k.p);
    set_dp_word(0x1D, 0x2400);
    set_dp_word(0x25, 0x0005);
    set_dp_word(0x44, k.lo), set_dp_word(0x46, k.hi);
    script(0x038000, {0x34, 0x12});
    // $1111 marks a cell that was not written, as the new line, skip and mark cases expect.
    wram(k.p) = 0x11, wram(k.p + 1) = 0x11;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(wram_word(k.p), k.cell);
    EXPECT_EQ(draw(), k.p_after);
    EXPECT_EQ(dp_word(0x44), k.lo_after);
    EXPECT_EQ(dp_word(0x46), k.hi_after);
    EXPECT_EQ(pointer(), k.s_after);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
  }
}

// ---------------------------------------------------------------- box pieces

// The pieces that end in the row fill hand over at $AD89 with what the fill
// needs: $64 = A = the tile XOR the attribute, X the row length, Y the first
// address, $62 the row count.
TEST_F(Drawing, BoxPiecesHandTheRowFillItsRows) {
  struct Case {
    const char* what;
    RecompFn fn;
    uint16_t a, x, y;
    uint16_t x_after, y_after, rows;
    long tier;
    uint64_t cycles;
  } cases[] = {
      {"top edge", bank_00_AD2D_M0X0, 0x00FC, 0x1111, 0x2222, 0x0006, 0x4002, 0x0001, 0xAD89, 42 + 8},
      {"interior", bank_00_AD44_M0X0, 0x00FF, 0x0006, 0x4042, 0x0006, 0x4042, 0x0002, 0xAD89, 27 + 8},
      {"row fill", bank_00_AD85_M0X0, 0x00FE, 0x0008, 0x4000, 0x0008, 0x4000, 0x7777, 0xAD89, 8},
      {"corners and sides", bank_00_AD52_M0X0, 0x1234, 0x1111, 0x2222, 0x1111, 0x0008, 0x0002, -1, 34},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    set_dp_word(0x1A, 0x4000);
    set_dp_word(0x1D, 0x2400);
    set_dp_word(0x2A, 0x0405);  // width 5, height 4
    dp_byte(0x2C) = 0xEE;       // the byte after the height: no effect
    // A value that no piece computes; the plain row fill has to leave it alone, since its row
    // count comes from the caller.
    set_dp_word(0x62, 0x7777);
    g_cpu.a = k.a, g_cpu.x = k.x, g_cpu.y = k.y;
    g_fake->tier_down_returns = false;  // S as the hand-over leaves it
    call_jsr(k.fn);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_cpu.x, k.x_after);
    EXPECT_EQ(g_cpu.y, k.y_after);
    EXPECT_EQ(dp_word(0x62), k.rows);
    if (k.tier >= 0) {
      EXPECT_EQ(dp_word(0x64), k.a ^ 0x2400);
      EXPECT_EQ(g_cpu.a, k.a ^ 0x2400);
      EXPECT_EQ(g_cpu.s, 0x01EE);  // the entry S: the pieces pull what they push
    } else {
      EXPECT_EQ(g_cpu.a, 0x0002);
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
    EXPECT_EQ(dp_word(0x1A), 0x4000);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
  }
}

// The side columns: n rows below the pointer's row, the right one at + Y
// with bit 14 toggled; the pointer moves on by $40 (n + 1).
TEST_F(Drawing, SideColumns) {
  for (uint16_t n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    reset_machine();
    set_dp_word(0x1A, 0x4000);
    set_dp_word(0x1D, 0x4400);
    set_dp_word(0x62, n);
    g_cpu.a = 0x00FB, g_cpu.y = 0x0008;
    // The row steps add the carry as it stands, so a set carry here would shift the columns by a
    // byte.
    g_cpu.flag_c = 0;
    ASSERT_EQ(call_jsr(bank_00_AD64_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    // One row above and one below the sides are read as well and have to stay zero; the corners in
    // those rows belong to other pieces. With the attribute $4400 the left tile $00FB becomes
    // $44FB, and toggling bit 14 makes the right one $04FB.
    for (uint16_t r = 0; r <= n + 1; r++) {
      bool side = r >= 1 && r <= n;
      EXPECT_EQ(wram_word(0x7E4000 + 0x40 * r), side ? 0x44FB : 0) << r;
      EXPECT_EQ(wram_word(0x7E4008 + 0x40 * r), side ? 0x04FB : 0) << r;
    }
    EXPECT_EQ(dp_word(0x1A), 0x4000 + 0x40 * (n + 1));
    EXPECT_EQ(dp_word(0x64), 0x44FB);
    EXPECT_EQ(g_cpu.x, 0);
    EXPECT_EQ(g_cpu.y, 0x0008);
    EXPECT_EQ(g_cpu.cycles, 28u + 36u * n);
  }
}

// ---------------------------------------------------------------- $ABFC

TEST_F(Drawing, ComputedAddressAndRunningTotal) {
  struct Case {
    uint16_t x, total;
    uint16_t address, pushed, total_after;
    uint8_t c;
  } cases[] = {
      {0x0000, 0x1000, 0xAC96, 0x0000, 0x1000, 0}, {0x0001, 0x1000, 0xAC94, 0x0000, 0x1001, 0},
      {0x0003, 0x1000, 0xAC90, 0x0001, 0x1002, 0}, {0x0040, 0x1000, 0xAC16, 0x0020, 0x1020, 0},
      {0x8000, 0x1000, 0xAC97, 0x4000, 0x5000, 0}, {0xFFFF, 0x1000, 0xAC99, 0x7FFF, 0x9000, 0},
      {0x0002, 0xFFFF, 0xAC92, 0x0001, 0x0000, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    reset_machine();
    g_cpu.db = 0x12;  // the total is addressed in bank $00 whatever DB is
    set_ram_word(0x015F, k.total);
    g_cpu.a = 0x5A5A, g_cpu.x = k.x, g_cpu.y = 0x2468;
    g_fake->tier_down_returns = false;  // S as the hand-over leaves it
    call_jsr(bank_00_ABFC_M0X0);
    EXPECT_EQ(tier_pc(), 0xAC13);
    EXPECT_EQ(dp_word(0x62), 0x5A5A);
    EXPECT_EQ(dp_word(0x64), k.address);
    // One word lies below the entry S of $01EE: the pushed half of X at $01ED, still there when
    // the interpreter takes over at $AC13.
    EXPECT_EQ(g_cpu.s, 0x01EC);
    EXPECT_EQ(ram_word(0x01ED), k.pushed);
    EXPECT_EQ(ram_word(0x015F), k.total_after);
    EXPECT_EQ(g_cpu.a, k.total_after);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    EXPECT_EQ(g_cpu.flag_z, k.total_after == 0);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.cycles, 38u);
  }
}

// ---------------------------------------------------------------- guards

// The drawing pointer's guards: D + $1A up to $1FFD for the long pointer
// ($1FFE hands over), its address word $FFFF, a target in I/O space or with
// its second byte there; the direct-page word at D + $1D.
TEST_F(Drawing, DrawingPointerGuards) {
  struct Case {
    const char* what;
    RecompFn fn;
    uint16_t d;
    uint32_t p;
    long tier;
  } cases[] = {
      {"B2F9 pointer at 1FFD", bank_00_B2F9_M0X0, 0x1FE3, 0x7E4000, -1},
      {"B2F9 pointer at 1FFE", bank_00_B2F9_M0X0, 0x1FE4, 0x7E4000, 0x9DCB},
      {"A39C attribute at 2000", bank_00_A39C_M0X0, 0x1FE3, 0x7E4000, 0x9DC9},
      {"A39C attribute at 1FFE", bank_00_A39C_M0X0, 0x1FE1, 0x7E4000, -1},
      {"B4B0 address word FFFF", bank_00_B4B0_M0X0, 0x0000, 0x7EFFFF, 0x9DCB},
      {"B4B0 in io", bank_00_B4B0_M0X0, 0x0000, 0x002100, 0x9DCB},
      {"B4B0 second byte in io", bank_00_B4B0_M0X0, 0x0000, 0x001FFF, 0x9DCB},
      {"B4B0 below io", bank_00_B4B0_M0X0, 0x0000, 0x001FFE, -1},
      {"A8C0 word at 1FFF", bank_00_A8C0_M0X0, 0x1FE5, 0x7E4000, 0xA8C3},
      {"A8C0 word at 1FFE", bank_00_A8C0_M0X0, 0x1FE4, 0x7E4000, 0xA8C6},  // the column word at $2009
      {"B49E word at 1FFF", bank_00_B49E_M0X0, 0x1FE5, 0x7E4000, 0xB49E},
      {"AD64 pointer word at 1FFE", bank_00_AD64_M0X0, 0x1FE4, 0x7E4000, 0xAD64},  // $1D at $2001
      {"AD85 attribute at 1FFF", bank_00_AD85_M0X0, 0x1FE2, 0x7E4000, 0xAD85},
      {"AD85 attribute at 1FFE", bank_00_AD85_M0X0, 0x1FE1, 0x7E4000, 0xAD87},  // $64 at $2045
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    g_cpu.d = k.d;
    // Both words are zero so that $A39C really draws and $B4B0 takes the tile path; otherwise the
    // guarded store would not be reached.
    set_ram_word(0x00D0, 0);
    set_ram_word(0x00DA, 0);
    // The pointer is written only where its three bytes end at $1FFF or below. In the other cases
    // p plays no part, since the position of the direct-page words decides the result.
    if ((uint16_t)(k.d + 0x1A) <= 0x1FFD) set_draw(k.p);
    if ((uint16_t)(k.d + 0x17) <= 0x1FFD) script(0x038000, {0x34, 0x12});
    call_jsr(k.fn);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

}  // namespace
