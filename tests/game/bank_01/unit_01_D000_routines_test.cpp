// The routines of $01:D041-$01:E027 on the execution core's fake machine:
// interpreted callees ($BAAD, $E28B, $E372) only pull their return address
// and the tail jumps to $CC82 run its native cell step, so what the native
// code did can be read directly. A boundary hook stands in for the request routine: it notes
// each posted request's arguments and clears $1A46, which ends the waits.
// The console tests run the same routines against the interpreter.
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// P bytes for the two width states: bit 5 set makes A 8-bit, and bit 4 clear keeps X and Y 16-bit.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

// Resets the machine first, so a test must place its RAM, registers and request hook after this
// call. The routine then runs in program bank $01 with the widths taken from p.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  // Adds the call's own `extra` byte count to S, which pulls the return address the interpreted
  // callee would have pulled. Without it S would stay too low after the call.
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// The requests served, with the word at $192B and the scroll at each post.
struct Served {
  uint8_t number;
  uint16_t arg, scroll;
};
// Shared by the hook and the tests; with_request_routine empties it, so each run counts only its
// own requests.
std::vector<Served> g_served;
uint8_t g_held = 0;  // a request number the hook leaves pending

// Runs as the instruction callback. $1A46 = 0 means nothing is pending; a held number is neither
// noted nor cleared, so a wait on it would not end.
void serve_requests(CpuState*) {
  if (g_ram[0x1A46] != 0 && g_ram[0x1A46] != g_held) {
    g_served.push_back({g_ram[0x1A46], ram_word(0x192B), ram_word(0x1900)});
    g_ram[0x1A46] = 0;
  }
}

// The default 0 holds nothing back, since the hook ignores 0 anyway.
void with_request_routine(uint8_t held = 0) {
  g_served.clear();
  g_held = held;
  cpu_insn_callback = serve_requests;
}

// ---------------------------------------------------------------- marker

TEST(Unit01_D000Routines, TheMarkerBytesTakeXAndYPlusEight) {
  // `near` is the value itself and `far` is the value plus 8. $F8 + 8 wraps to $00 with carry and
  // Z set; with the decimal flag, $15 + 8 gives $23 instead of $1D.
  struct Case {
    bool y;
    uint8_t v, decimal, near, far;
    bool carry, zero;
  } cases[] = {
      {false, 0xF8, 0, 0xF8, 0x00, true, true},
      {true, 0x00, 0, 0x00, 0x08, false, false},
      {false, 0x15, 1, 0x15, 0x23, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.y << " " << int(k.v));
    enter(kM1X0 | (k.decimal ? 0x08 : 0));
    // Every byte gets a different value, so a store to a wrong place shows up in the
    // untouched-byte check below.
    for (uint32_t i = 0; i < 16; i++) g_ram[0x0C50 + i] = 0xA0 + i;
    // The high byte $44 must survive, because the routine works on an 8-bit A.
    g_cpu.a = 0x4400 | k.v;
    ASSERT_EQ(call_jsr(k.y ? bank_01_D051_M1X0 : bank_01_D041_M1X0), 0);
    // Sprite entries are 4 bytes, X at byte 0 and Y at byte 1. The four form a square: X is near
    // for sprites 0 and 2 ($0C50, $0C58), Y is near for sprites 0 and 1 ($0C51, $0C55), and the
    // other two take the far value.
    const uint32_t first = k.y ? 0x0C51 : 0x0C50, second = k.y ? 0x0C55 : 0x0C58;
    const uint32_t third = k.y ? 0x0C59 : 0x0C54, fourth = 0x0C5D - (k.y ? 0 : 1);
    EXPECT_EQ(g_ram[first], k.near);
    EXPECT_EQ(g_ram[second], k.near);
    EXPECT_EQ(g_ram[third], k.far);
    EXPECT_EQ(g_ram[fourth], k.far);
    EXPECT_EQ(g_cpu.a, 0x4400 | k.far);
    EXPECT_EQ(g_cpu.flag_c, k.carry);
    EXPECT_EQ(g_cpu.flag_z, k.zero);
    for (uint32_t s = 0; s < 4; s++)  // tile and attribute bytes untouched
      for (uint32_t b = 2; b < 4; b++) EXPECT_EQ(g_ram[0x0C50 + 4 * s + b], 0xA0 + 4 * s + b);
  }
}

TEST(Unit01_D000Routines, TheMarkerTilesCarryTheAttributeBits) {
  // Old contents of $00 and $FF show that tile and attribute bytes are replaced, not merged with
  // what was there.
  for (uint8_t bits : {0x30, 0x00})
    for (uint8_t old : {0x00, 0xFF}) {
      SCOPED_TRACE(testing::Message() << int(bits) << " " << int(old));
      // Z and C are set at entry so that the P check at the end can tell whether they come back.
      enter(kM1X0 | 0x03);
      for (uint32_t i = 0; i < 16; i++) g_ram[0x0C50 + i] = old;
      g_ram[0x1A54] = bits;
      g_cpu.x = 0x1234;
      ASSERT_EQ(call_jsr(bank_01_D069_M1X0), 0);
      for (uint32_t s = 0; s < 4; s++) {
        EXPECT_EQ(g_ram[0x0C50 + 4 * s], old);
        EXPECT_EQ(g_ram[0x0C51 + 4 * s], old);
        EXPECT_EQ(g_ram[0x0C52 + 4 * s], 0x44 + s);
        EXPECT_EQ(g_ram[0x0C53 + 4 * s], 0x0D | bits);
      }
      EXPECT_EQ(g_cpu.a, 0x0100 | 0x0D | bits);
      EXPECT_EQ(g_cpu.y, 0x0100 | 0x0C | bits);
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x03);
    }
}

TEST(Unit01_D000Routines, TheMarkerUsesTheDataBank) {
  enter(kM1X0, 0x7F);
  // The two banks hold different attribute bits, so the result tells which was read: $30 from bank
  // $7F gives $0D | $30 = $3D in the last sprite. The copy at $0C50 in bank $7E must stay 0.
  g_ram[0x11A54] = 0x30;
  g_ram[0x1A54] = 0x02;
  g_cpu.a = 0x40;
  ASSERT_EQ(call_jsr(bank_01_D041_M1X0), 0);
  ASSERT_EQ(call_jsr(bank_01_D051_M1X0), 0);
  ASSERT_EQ(call_jsr(bank_01_D069_M1X0), 0);
  for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g_ram[0x0C50 + i], 0) << i;
  EXPECT_EQ(g_ram[0x10C50], 0x40);
  EXPECT_EQ(g_ram[0x10C5F], 0x3D);
}

// ---------------------------------------------------------------- requests

TEST(Unit01_D000Routines, TheFixedRequestsDifferOnlyInTheSource) {
  std::vector<uint8_t> desc[2];
  int i = 0;
  for (RecompFn fn : {bank_01_DF65_M1X0, bank_01_DF72_M1X0}) {
    enter(kM1X0 | 0x83);
    with_request_routine();
    g_cpu.a = 0x5500;
    ASSERT_EQ(call_jsr(fn), 0);
    ASSERT_EQ(g_served.size(), 1u);
    EXPECT_EQ(g_served[0].number, 4);
    // Keeps the seven descriptor bytes $1935-$193B of each run for the comparison after the loop.
    desc[i].assign(g_ram + 0x1935, g_ram + 0x193C);
    EXPECT_EQ(ram_word(0x1935), 0x6700);
    EXPECT_EQ(g_ram[0x1937], 0x7F);
    EXPECT_EQ(ram_word(0x1938), i ? 0xCA48 : 0xC908);
    EXPECT_EQ(ram_word(0x193A), 0x0380);
    EXPECT_EQ(g_cpu.x, 0x0380);
    EXPECT_EQ(g_cpu.a, 0x5500);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x01) << "N and Z from the store of 4";
    i++;
  }
  // Bytes 3 and 4 are the source word at $1938. Making them equal leaves the comparison to prove
  // that the other five bytes match.
  desc[0][3] = desc[1][3];
  desc[0][4] = desc[1][4];
  EXPECT_EQ(desc[0], desc[1]);
}

TEST(Unit01_D000Routines, AnUnservedRequestYieldsInTheWait) {
  for (RecompFn fn : {bank_01_DF65_M1X0, bank_01_DF72_M1X0, bank_01_D386_M1X0}) {
    enter(kM1X0);
    // No hook clears $1A46 here, so the wait spins until this deadline forces a yield at one of
    // the two addresses of its loop, with request 4 still pending.
    g_fake->deadline_at = 60;
    call_jsr(fn);
    const long at = yield_pc();
    EXPECT_TRUE(at == 0x018DF8 || at == 0x018DFB) << std::hex << at;
    EXPECT_EQ(g_ram[0x1A46], 4);
  }
}

TEST(Unit01_D000Routines, TheWriteRequestNamesTwoThousandInTheGivenBank) {
  for (uint8_t bank : {0x7F, 0x7E}) {
    enter(kM1X0 | 0x41);
    set_ram_word(0x192B, 0x6000);
    g_ram[0x192D] = bank;
    set_ram_word(0x192E, 0xA000);
    set_ram_word(0x1930, 0x0400);
    g_ram[0x1A46] = 2;  // pending: overwritten without a wait
    // The hook leaves 2 alone, so a routine that waited for it first would never get to post its
    // 4. A single served request proves that it did not wait.
    with_request_routine(2);
    ASSERT_EQ(call_jsr(bank_01_D386_M1X0), 0);
    ASSERT_EQ(g_served.size(), 1u);
    EXPECT_EQ(g_served[0].number, 4);
    EXPECT_EQ(ram_word(0x1935), 0x6000);
    EXPECT_EQ(g_ram[0x1937], bank);
    EXPECT_EQ(ram_word(0x1938), 0x2000);
    EXPECT_EQ(ram_word(0x193A), 0x0400);
    EXPECT_EQ(g_cpu.x, 0x0400);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
    EXPECT_EQ(g_cpu.s, 0x01F0) << "the wait's RTS returns to D386's caller";
  }
}

TEST(Unit01_D000Routines, TheStagingStartHandsOverAtTheBlockMove) {
  enter(kM1X0, 0x5A);
  // Two different seeds tell the single clearing store from the move: $2000 becomes 0, while $2001
  // keeps $66 because the move has not run yet.
  g_ram[0x12000] = 0x77;
  g_ram[0x12001] = 0x66;
  call_jsr(bank_01_D346_M1X0);
  EXPECT_EQ(tier_pc(), 0xD358);
  // The call starts at S = $01F0 and its return address takes $01F0 and $01EF, so the first push
  // lands at $01EE.
  EXPECT_EQ(g_ram[0x01EE], 0x5A) << "DB pushed";
  EXPECT_EQ(g_ram[0x12000], 0x00);
  EXPECT_EQ(g_ram[0x12001], 0x66);
  // Block moves take the byte count minus one, so $0200 stands for $0201 bytes. With the
  // destination one above the source, an ascending move rereads each byte it has just written and
  // spreads the 0.
  EXPECT_EQ(g_cpu.a, 0x0200);
  EXPECT_EQ(g_cpu.x, 0x2000);
  EXPECT_EQ(g_cpu.y, 0x2001);
  EXPECT_EQ(g_cpu.flag_z, 1);
  EXPECT_EQ(g_cpu.flag_n, 0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
}

// ---------------------------------------------------------------- dissolve

TEST(Unit01_D000Routines, TheDissolvePostsEveryIndexOnceAndShakesOnlyMap6B) {
  // The maps on both sides of $6B show that the shake depends on that exact number.
  for (uint8_t map : {0x6A, 0x6B, 0x6C}) {
    SCOPED_TRACE(int(map));
    enter(kM0X0 | 0x01);
    g_ram[0x0E91] = map;
    // Chosen so that adding 4 carries into the high byte: $01FE + 4 = $0202.
    set_ram_word(0x1900, 0x01FE);
    g_ram[0x1A46] = 1;  // pending at entry: waited for first
    with_request_routine();
    ASSERT_EQ(call_jsr(bank_01_D0BB_M0X0), 0);
    // One request was pending at entry and sixteen are posted by the routine, which is why the
    // rounds below read entry r + 1.
    ASSERT_EQ(g_served.size(), 17u);
    EXPECT_EQ(g_served[0].number, 1);
    // The index advances by 3 modulo 16, as in 15 + 3 = 18, which gives 2. Since 3 and 16 share no
    // factor, sixteen steps visit each index once and end at 0 again.
    const uint16_t want[16] = {0, 3, 6, 9, 12, 15, 2, 5, 8, 11, 14, 1, 4, 7, 10, 13};
    for (int r = 0; r < 16; r++) {
      EXPECT_EQ(g_served[r + 1].number, 3);
      EXPECT_EQ(g_served[r + 1].arg, want[r]) << r;
      // On map $6B the even rounds are posted with the scroll moved by 4 and the odd ones with it
      // back in place, so the sixteenth leaves it as it was.
      EXPECT_EQ(g_served[r + 1].scroll, map == 0x6B && r % 2 == 0 ? 0x0202 : 0x01FE) << r;
    }
    EXPECT_EQ(ram_word(0x1900), 0x01FE);
    EXPECT_EQ(ram_word(0x192B), 0);
    EXPECT_EQ(ram_word(0x192D), 0x6B00);
    EXPECT_EQ(ram_word(0x192F), 0x0010);
    EXPECT_EQ(ram_word(0x1931), map == 0x6B ? 4 : 0);
    EXPECT_EQ(ram_word(0x1933), 0x01FE);
    EXPECT_EQ(g_cpu.x, map == 0x6B ? 4 : 0x01FE);
    EXPECT_EQ(g_cpu.y, 0);
    EXPECT_EQ(g_cpu.a, 0x01FE);
    EXPECT_EQ(g_cpu.p, kM0X0 | 0x01);
  }
}

// ---------------------------------------------------------------- colour

TEST(Unit01_D000Routines, TheColourStepLowersEveryComponent) {
  // Colours hold three 5-bit components, each lowered by one but not below 0. $7FFF has 31 in all
  // three, and 30 in each gives $7BDE; $03E0 has only the middle one, giving $03C0. Bit 15 is
  // dropped, so $8000 gives 0.
  struct Case {
    uint16_t in, out;
  } cases[] = {{0x0000, 0x0000}, {0x7FFF, 0x7BDE}, {0x0421, 0x0000}, {0x001F, 0x001E},
               {0x8000, 0x0000}, {0x8421, 0x0000}, {0x03E0, 0x03C0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.in);
    enter(kM0X0 | 0x20 | 0x10);  // the caller's widths come back
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.x = 0x12;
    set_ram_word(0x192B, k.in);
    // A nonzero start value makes a result of 0 count as a real store.
    set_ram_word(0x192F, 0xFFFF);
    // This is the P the routine is entered with: A, X and Y are 16-bit, as the M0X0 variant needs.
    rh_unpack_p(&g_cpu, 0x00);
    ASSERT_EQ(call_jsr(bank_01_D226_M0X0), 0);
    EXPECT_EQ(ram_word(0x192F), k.out);
    EXPECT_EQ(g_cpu.a, k.out);
    EXPECT_EQ(g_cpu.p, 0x00 | (g_cpu.flag_z << 1));
    int steps = 0;
    for (const Mark& m : g_marks) steps += m.func == "bank_01_D2AC_M0X0";
    EXPECT_EQ(steps > 0, k.in != 0) << "the three calls run only for a colour other than 0";
  }
}

// ---------------------------------------------------------------- pair lookup

void records(std::vector<std::pair<int, uint8_t>> keys) {
  // Lays out 29 records of 26 bytes from $1A72, with motion at +$0E and the key at +$19. Key $40
  // matches neither 0 nor 1, so only the records listed in `keys` can be found. Motion alternates
  // $00 and $FF to reveal both set and cleared bits.
  for (int r = 0; r < 29; r++) {
    g_ram[0x1A72 + 26 * r] = (uint8_t)(0x10 + r);  // flags
    g_ram[0x1A80 + 26 * r] = (uint8_t)(r & 1 ? 0xFF : 0x00);  // motion
    g_ram[0x1A8B + 26 * r] = 0x40;  // key
  }
  for (auto [r, key] : keys) g_ram[0x1A8B + 26 * r] = key;
}

TEST(Unit01_D000Routines, ThePairLookupFindsKeysZeroAndOne) {
  // Key 0 is looked up first, and without it key 1 is not reported either. Carry is set only when
  // both are found. With two records of key 0 the lower one wins, 7 before 9.
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint8_t>> keys;
    bool carry;
    int first, second;  // -1: not found
  } cases[] = {
      {"no key 0", {{4, 1}}, false, -1, -1},
      {"key 0 only", {{3, 0}}, false, 3, -1},
      {"both", {{5, 0}, {2, 1}}, true, 5, 2},
      {"two keys 0", {{7, 0}, {9, 0}, {8, 1}}, true, 7, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    enter(kM1X0);
    records(k.keys);
    // A marker over $1935-$193C shows which result bytes a case leaves unwritten.
    for (uint32_t i = 0x1935; i < 0x193D; i++) g_ram[i] = 0xEE;
    ASSERT_EQ(call_jsr(bank_01_D120_M1X0), 0);
    EXPECT_EQ(g_cpu.flag_c, k.carry);
    int searches = 0;
    for (const Mark& m : g_marks) searches += m.func == "bank_01_B1EB_M1X0";
    EXPECT_GT(searches, 0);
    if (k.first < 0) {
      for (uint32_t i = 0x1935; i < 0x193D; i++) EXPECT_EQ(g_ram[i], 0xEE);
      for (int r = 0; r < 29; r++) EXPECT_EQ(g_ram[0x1A80 + 26 * r], r & 1 ? 0xFF : 0x00);
      continue;
    }
    // The result holds both the byte offset and the record number: record 5 gives 130 at $1935 and
    // 5 at $1937.
    EXPECT_EQ(ram_word(0x1935), 26 * k.first);
    EXPECT_EQ(g_ram[0x1937], k.first);
    // Bit 7 is set, bit 6 is cleared and the rest is kept: $FF becomes $BF and $00 becomes $80.
    EXPECT_EQ(g_ram[0x1A80 + 26 * k.first], k.first & 1 ? 0xBF : 0x80);
    EXPECT_EQ(g_ram[0x193C], 0xEE) << "never written";
    if (k.second < 0) {
      EXPECT_EQ(g_ram[0x1938], 0x10 + k.first);
      for (uint32_t i = 0x1939; i < 0x193C; i++) EXPECT_EQ(g_ram[i], 0xEE);
      continue;
    }
    EXPECT_EQ(ram_word(0x1939), 26 * k.second);
    EXPECT_EQ(g_ram[0x193B], k.second);
    // $1938 is shared by both lookups: it holds the first record's flags until the second is found
    // and replaces them.
    EXPECT_EQ(g_ram[0x1938], 0x10 + k.second);
    EXPECT_EQ(g_ram[0x1A80 + 26 * k.second], k.second & 1 ? 0xBF : 0x80);
    EXPECT_EQ(g_cpu.x, 26 * k.second);
  }
}

// ---------------------------------------------------------------- figure

TEST(Unit01_D000Routines, TheFigureSitsAtThePixelPlaceOfTheCell) {
  // A cell is 16 pixels, measured from the field position $20,$10: x = ox + 16 * (col - $20) and y
  // = oy + 16 * (row - $10) + 8, both modulo 256. One column left gives $70 - $10 = $60; a
  // distance of $80 columns is $800 pixels, whose low byte is 0.
  struct Case {
    const char* what;
    uint8_t col, row, ox, oy;
    uint8_t x, y;  // sprite 52
  } cases[] = {
      {"the field position", 0x20, 0x10, 0x70, 0x60, 0x70, 0x68},
      {"one column left", 0x1F, 0x10, 0x70, 0x60, 0x60, 0x68},
      {"d = $80", 0xA0, 0x10, 0x70, 0x60, 0x70, 0x68},
      {"x wraps for 53 and 55", 0x20, 0x10, 0xF8, 0x60, 0xF8, 0x68},
      {"y wraps after the + 8", 0x20, 0x10, 0x70, 0xF8, 0x70, 0x00},
      {"one row up", 0x20, 0x0F, 0x70, 0x60, 0x70, 0x58},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    enter(kM1X0, 0x01);
    g_ram[0x0E89] = 0x20;
    g_ram[0x0E8A] = 0x10;
    g_ram[0x199D] = k.ox;
    g_ram[0x199E] = k.oy;
    g_ram[0x1935] = k.col;
    g_ram[0x1936] = k.row;
    g_ram[0x1A54] = 0x02;  // attribute bits under the tile words
    g_ram[0x0E07] = 0x51;
    ASSERT_EQ(call_jsr(bank_01_DF92_M1X0), 0);
    EXPECT_EQ(g_ram[0x1926], 3);
    EXPECT_EQ(g_ram[0x1935], k.x);
    EXPECT_EQ(g_ram[0x1936], k.y);
    // X in the low byte and Y in the high byte, as the first two bytes of a sprite entry.
    const uint16_t w = (uint16_t)(k.x | k.y << 8);
    EXPECT_EQ(ram_word(0x0CD0), w);
    // The 8 is added to the whole word, so a carry out of X reaches Y: $68F8 + 8 = $6900 puts
    // sprite 53 at x 0 and one line lower.
    EXPECT_EQ(ram_word(0x0CD4), (uint16_t)(w + 8));
    EXPECT_EQ(ram_word(0x0CDC), (uint16_t)(w + 0x808));
    EXPECT_EQ(ram_word(0x0CD8), (uint16_t)(w + 0x800));
    // $E28B and $E372 run natively: their tile words and the copy to
    // sprites 28-31 show that both were entered, in that order.
    EXPECT_TRUE(calls_of("interp_call").empty());
    // The 3 left in $1926 selects the four tiles from $8C; the high byte $0E is $0C with the bits
    // $02 from $1A54.
    EXPECT_EQ(ram_word(0x0CD2), 0x0E8Cu);
    EXPECT_EQ(ram_word(0x0CD6), 0x0E8Du);
    EXPECT_EQ(ram_word(0x0CDA), 0x0E8Eu);
    EXPECT_EQ(ram_word(0x0CDE), 0x0E8Fu);
    // One tile, $69, serves all four corners: bit 15 flips it vertically and bit 14 horizontally,
    // so $8E, $CE and $4E are mirrored forms of $0E.
    EXPECT_EQ(ram_word(0x0C76), 0x0E69u);
    EXPECT_EQ(ram_word(0x0C7E), 0x8E69u);
    EXPECT_EQ(ram_word(0x0C7A), 0xCE69u);
    EXPECT_EQ(ram_word(0x0C72), 0x4E69u);
    EXPECT_EQ(ram_word(0x0C70), w);
    EXPECT_EQ(ram_word(0x0C74), (uint16_t)(w + 8));
    EXPECT_EQ(ram_word(0x0C78), (uint16_t)(w + 0x800));
    EXPECT_EQ(ram_word(0x0C7C), (uint16_t)(w + 0x808));
    EXPECT_EQ(g_ram[0x0E07], 0);
    EXPECT_EQ(g_cpu.p & 0x30, kM1X0);
  }
}

// ---------------------------------------------------------------- cell steps

TEST(Unit01_D000Routines, TheFourRecordCellStepsGoIntoTheCellStep) {
  enter(kM1X0);
  // Signed column and row pairs, one per direction. Direction 2 reads bytes 4 and 5, which are 0
  // and +1: one row down.
  const uint8_t steps[8] = {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00};
  for (uint32_t i = 0; i < 8; i++) rom(0x0190D5 + i) = steps[i];
  for (uint32_t v = 0; v < 128; v++) set_ram_word(0x1D174 + 2 * v, 0x0070);  // cells without a handler
  // These are byte offsets, 26 times the record number: records 2, 2, 3 and 4. The repeated 52
  // makes record 2 step twice, so its row ends at 2 and the others' at 1.
  set_ram_word(0x1935, 52);
  set_ram_word(0x1939, 52);
  set_ram_word(0x193D, 78);
  set_ram_word(0x1941, 104);
  ASSERT_EQ(call_jsr(bank_01_D96D_M1X0), 0);
  EXPECT_EQ(g_ram[0x192B], 2);
  for (int r : {2, 3, 4}) {
    EXPECT_EQ(g_ram[0x1A72 + 26 * r], 0x92) << r;
    EXPECT_EQ(g_ram[0x1A72 + 26 * r + 0x17], 0x1F) << r;
    EXPECT_EQ(g_ram[0x1A72 + 26 * r + 0x0C], r == 2 ? 2 : 1) << "rows down by direction 2, record 2 twice";
  }
  EXPECT_TRUE(calls_of("tier_down").empty()) << "the jumps to $CC82 and the cell steps run natively";
  // X is left at the offset of the last record stepped.
  EXPECT_EQ(g_cpu.x, 104);
}

TEST(Unit01_D000Routines, TheRequestWrapperCallsBAADWithB) {
  enter(kM1X0 | 0x83);
  g_cpu.x = 0x0123;
  ASSERT_EQ(call_jsr(bank_01_D98F_M1X0), 0);
  // $BAAD runs natively: the request it posts carries the number $0B.
  EXPECT_TRUE(calls_of("interp_call").empty());
  EXPECT_EQ(g_ram[0x0505], 0x0B);
  EXPECT_EQ(ram_word(0x0506), 0x880Fu);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x0B);
  EXPECT_EQ(g_cpu.x, 0x0123);
}

// ---------------------------------------------------------------- guards

TEST(Unit01_D000Routines, TheFlagStoreOfD987HandsOverInAnIoBank) {
  // $1A72 + $058D = $1FFF is the last work RAM byte below the I/O window; one more reaches $2000,
  // so the store itself has to hand over.
  for (uint16_t x : {0x058D, 0x058E}) {
    enter(kM1X0, 0x01);
    g_cpu.x = x;
    call_jsr(bank_01_D987_M1X0);
    auto t = calls_of("tier_down");
    ASSERT_FALSE(t.empty());
    // $058D: the flag store runs; the cell step's first record access hands over.
    EXPECT_EQ(t[0].site, x == 0x058D ? 0xCC8Cu : 0xD989u) << std::hex << x;
    if (x == 0x058D) { EXPECT_EQ(g_ram[0x1FFF], 0x92); }
  }
}

TEST(Unit01_D000Routines, TheVramReadHandsOverAtItsFirstRegister) {
  // Banks up to $3F show the hardware registers at their low addresses and bank $40 does not, so
  // only the first run hands over; -1 stands for no handover.
  for (uint8_t db : {0x3F, 0x40}) {
    enter(kM1X0, db);
    call_jsr(bank_01_D5B3_M1X0);
    EXPECT_EQ(tier_pc(), db == 0x3F ? 0xD5B5 : -1) << int(db);
  }
}

TEST(Unit01_D000Routines, TheStackWindowHandsOverAtTheEntries) {
  for (RecompFn fn : {bank_01_D041_M1X0, bank_01_D120_M1X0, bank_01_DF92_M1X0, bank_01_D96D_M1X0}) {
    // The call pushes two bytes first, so the entries see S = $1FFA, which runs natively, and
    // $1FFB, which does not.
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      enter(kM1X0, 0x01);
      call_jsr(fn, s);
      auto t = calls_of("tier_down");
      // A zero cycle count separates a handover at the entry from one made later, after native
      // instructions have run.
      const bool at_entry = !t.empty() && g_cpu.cycles == 0;
      EXPECT_EQ(at_entry, s == 0x1FFD) << std::hex << s;
    }
  }
}

TEST(Unit01_D000Routines, TheDissolveChecksTheStackAtItsPushAndCalls) {
  // S = $1FFC before the call's push: entry S = $1FFA runs; the PHP at $D0BB
  // then pushes at $1FFA, and the JSR at $D0E5 sees S = $1FF9.
  enter(kM0X0, 0x7E);
  // This run goes through the whole routine, so its waits need the hook; the second run stops at
  // the entry and does without it.
  with_request_routine();
  ASSERT_EQ(call_jsr(bank_01_D0BB_M0X0, 0x1FFC), 0);
  EXPECT_EQ(calls_of("tier_down").size(), 0u);
  enter(kM0X0, 0x7E);
  call_jsr(bank_01_D0BB_M0X0, 0x1FFD);
  EXPECT_EQ(tier_pc(), 0xD0BB);
}

}  // namespace
