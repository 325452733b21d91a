// The routines of $01:C800-$CFFF on the execution core's fake machine: the
// object step, the update pass, the cell step, the group switch, the sprite
// frame, the lookups, the cell advance and the VRAM routines, with their
// native callees ($AE8A, $AEE7, $AFF0, $B119, $B1EB, $880C, $88CD, $9058,
// $96D3) as they are. The game image's tables are written into the fake
// cartridge; the interpreted callee $01:82D0 only pulls its return address;
// with DB = $7E the multiplier's product is the work-RAM word at $4216. The
// console tests run the same routines against the interpreter.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Bit 5 of P is M and bit 4 is X: 0x20 means an 8-bit accumulator with 16-bit index registers,
// 0x00 means 16 bits for both. The value has to agree with the suffix of the function called.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kRecords = 0x1A72;
constexpr uint16_t kSize = 26;

uint32_t rec(int i) { return kRecords + kSize * (uint32_t)i; }
uint32_t field(uint32_t i) { return 0x18000 + i; }  // $7F:8000 + i in work RAM

// The hook drops the return address that the interpreted call left on the stack; the byte count is
// in the call just recorded. Without it S would stay too low and the native caller would return to
// the wrong place.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// The game's tables: kind k's frames at 64k in object_frame_data (kind $3E
// at $0400, kind $FF at $0500), distinct frame bytes, the four directions
// (up, right, down, left) and the OAM slots (record n at 16n).
void tables() {
  // Kind 3's word is $00C0. The two words after the loop are entries $3E and $FF of the same
  // table: $FDCA + $7C = $FE46 and $FDCA + $1FE = $FFC8.
  for (uint32_t k = 0; k < 8; k++) rom_word(0x00FDCA + 2 * k, (uint16_t)(0x40 * k));
  rom_word(0x00FE46, 0x0400);
  rom_word(0x00FFC8, 0x0500);
  // Odd bytes are cut down to bits 7, 6 and 0, while even bytes take any value. The range covers
  // the highest block used, at $0500.
  for (uint32_t i = 0; i < 0x600; i++) rom(0x00F13C + i) = (uint8_t)(i & 1 ? (i * 0x25) & 0xC1 : i * 7 + 3);
  // Pairs of signed x and y steps, so direction d starts at byte 2 * d.
  const uint8_t steps[8] = {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00};
  for (uint32_t i = 0; i < 8; i++) rom(0x0190D5 + i) = steps[i];
  for (uint32_t n = 0; n < 29; n++) rom_word(0x01A63A + 4 * n, (uint16_t)(16 * n));
}

// The upper half of motion holds the speed in bits 6-7 and the facing in bits 4-5: 0x20 is speed
// 0, facing 2 and 0xD0 is speed 3, facing 1.
struct Rec {
  uint8_t flags, motion, kind;
  uint16_t x, y;
  uint8_t counter;
};

// The eight tile bytes are filled with 0xEE as a mark that words_kept looks for. The cell at +$0B
// and +$0C and the key at +$19 are not written, so tests that need them set them after this call.
void put(int i, const Rec& r) {
  const uint32_t a = rec(i);
  g_ram[a] = r.flags;
  for (uint32_t k = 1; k <= 8; k++) g_ram[a + k] = 0xEE;
  g_ram[a + 0x0E] = r.motion;
  g_ram[a + 0x10] = r.kind;
  set_ram_word(a + 0x11, 0x0120);
  set_ram_word(a + 0x13, r.x);
  set_ram_word(a + 0x15, r.y);
  g_ram[a + 0x17] = r.counter;
}

bool words_kept(int i) {
  for (uint32_t k = 1; k <= 8; k++)
    if (g_ram[rec(i) + k] != 0xEE) return false;
  return true;
}

// One object step of record i as the update pass makes it.
void step(int i) {
  // The step addresses the record through D plus X, so D has to be the table base and X a byte
  // offset, 26 per record. The other P bits stay as the test entered them.
  g_cpu.d = 0x1A72;
  g_cpu.x = (uint16_t)(kSize * i);
  rh_unpack_p(&g_cpu, (uint8_t)(g_cpu.p | kM1X0));
  ASSERT_EQ(call_jsr(bank_01_CB53_M1X0), 0);
  EXPECT_EQ(g_cpu.x, kSize * i);
}

// The four words $AE8A builds for record X from the frame at offset y.
std::vector<uint8_t> frame_words(uint16_t x, uint16_t y) {
  // The call overwrites the record's tile words and the registers, so all 128 KB of work RAM and
  // the CPU state are saved and put back. A test can therefore ask for the expected words before
  // or after its own call. The instruction and call logs of the fake are not rolled back.
  std::vector<uint8_t> saved(g_ram, g_ram + 0x20000);
  const CpuState cpu = g_cpu;
  rh_unpack_p(&g_cpu, kM1X0);
  g_cpu.x = x;
  g_cpu.y = y;
  call_jsr(bank_01_AE8A_M1X0);
  std::vector<uint8_t> words(g_ram + kRecords + x + 1, g_ram + kRecords + x + 9);
  std::copy(saved.begin(), saved.end(), g_ram);
  g_cpu = cpu;
  return words;
}

std::vector<uint8_t> words_of(int i) { return {g_ram + rec(i) + 1, g_ram + rec(i) + 9}; }

// ---------------------------------------------------------------- object step

TEST(Unit01_C800Routines, TheHalfRateStepReturnsEarlyOnAnOddCounter) {
  // At speed 0 an odd counter is decremented and nothing moves: 5 becomes 4, and the step leaves
  // before the coordinates and the tile words.
  enter(kM1X0);
  tables();
  put(0, {0x10, 0x20, 1, 0x0100, 0x0080, 5});  // speed 0, facing 2
  std::vector<uint8_t> before(g_ram, g_ram + 0x2000);
  step(0);
  EXPECT_EQ(g_ram[rec(0) + 0x17], 4);
  EXPECT_EQ(g_ram[0x197D], 0);
  EXPECT_EQ(g_ram[0x197F], 1);
  EXPECT_EQ(g_ram[0x197E], 2);
  EXPECT_EQ(g_fake->insn_pcs.back(), 0xCB7E) << "the early RTS";
  // The four bytes the early path may write are patched into the old image; any other change in
  // the compared range fails.
  before[rec(0) + 0x17] = 4;
  before[0x197D] = 0;
  before[0x197F] = 1;
  before[0x197E] = 2;
  for (uint32_t a = 0x0200; a < 0x2000; a++) EXPECT_EQ(g_ram[a], before[a]) << std::hex << a;
}

TEST(Unit01_C800Routines, TheStepCountsMovesAndFinishes) {
  // The new counter's bit 4 gives the animation frame at speed 0, its bit 3 at speed 1: 0x90 - 1 =
  // 0x8F has bit 3 set, and 0x11 - 1 = 0x10 has it clear. A new counter with bit 7 set finishes
  // the record, which is why 0x8F finishes as 0xFF does; the movement of that call still happens.
  struct Case {
    uint8_t motion, counter;
    uint8_t want_counter, want_anim;
    int pixels;  // moved in y (facing 2: down)
    bool finished;
  } cases[] = {
      {0x20, 0x04, 0x03, 0, 1, false},  // speed 0, even: bit 4 of the new counter
      {0x20, 0x00, 0xFF, 1, 1, true},  {0xE0, 0x02, 0xFF, 1, 3, true},
      {0x60, 0x90, 0x8F, 1, 1, true},  {0x60, 0x11, 0x10, 0, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.motion) << " " << int(k.counter));
    enter(kM1X0);
    tables();
    put(3, {0x10, k.motion, 2, 0x0100, 0x0080, k.counter});
    step(3);
    EXPECT_EQ(g_ram[rec(3) + 0x17], k.want_counter);
    EXPECT_EQ(g_ram[0x1979], k.want_anim);
    EXPECT_EQ(ram_word(rec(3) + 0x15), 0x0080 + k.pixels);
    EXPECT_EQ(ram_word(rec(3) + 0x13), 0x0100);
    EXPECT_EQ(g_ram[rec(3)], k.finished ? 0x00 : 0x10);
    // Frame 2 x facing + animation bit of kind 2's block.
    const uint16_t y = (uint16_t)(0x80 + 8 * (4 + k.want_anim));
    EXPECT_EQ(g_cpu.y, y);
    EXPECT_EQ(words_of(3), frame_words(kSize * 3, y));
    // Direction 2's pair is 00 01, which read as a little-endian word is $0100.
    EXPECT_EQ(ram_word(0x1977), 0x0100) << "the step word of direction 2";
  }
}

TEST(Unit01_C800Routines, SpeedThreeRunsSixCallsOfThreePixels) {
  enter(kM1X0);
  tables();
  // Reaching 0 does not finish the record. It takes the sixth call, where 0 - 3 = 0xFD turns
  // negative, and that call moves too, so x travels 18 pixels.
  put(1, {0x10, 0xD0, 0, 0x0200, 0x0200, 0x0F});  // speed 3, facing 1: right
  const uint8_t counters[6] = {12, 9, 6, 3, 0, 0xFD};
  for (int call = 0; call < 6; call++) {
    step(1);
    EXPECT_EQ(g_ram[rec(1) + 0x17], counters[call]) << call;
    EXPECT_EQ(ram_word(rec(1) + 0x13), 0x0200 + 3 * (call + 1)) << call;
    EXPECT_EQ(g_ram[rec(1)], call == 5 ? 0x00 : 0x10) << call;
  }
  EXPECT_EQ(ram_word(rec(1) + 0x15), 0x0200);
}

TEST(Unit01_C800Routines, CoordinatesKeepTenBits) {
  // The ten-bit mask applies to the axis that moves: $03FF + 1 wraps to 0 and 0 - 2 to $03FE,
  // while $0400 on the other axis stays as it is.
  struct Case {
    uint8_t motion;  // speed, facing
    uint16_t x, want_x, y, want_y;
  } cases[] = {
      {0x50, 0x03FF, 0x0000, 0x0400, 0x0400},  // speed 1 right: y not masked
      {0xB0, 0x0000, 0x03FE, 0x0010, 0x0010},  // speed 2 left, step bytes doubled
      {0x40, 0x0400, 0x0400, 0x0000, 0x03FF},  // speed 1 up: x not masked
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.motion) << " " << k.x);
    enter(kM1X0);
    tables();
    put(0, {0x10, k.motion, 1, k.x, k.y, 0x0F});
    step(0);
    EXPECT_EQ(ram_word(rec(0) + 0x13), k.want_x);
    EXPECT_EQ(ram_word(rec(0) + 0x15), k.want_y);
  }
}

TEST(Unit01_C800Routines, TheFlagsDirectionAndTheKeptTileWords) {
  // $B2: direction 2 from the flags, tile words kept.
  enter(kM1X0);
  tables();
  // Facing is 0, which would move the record up. Bit 7 of the flags takes the direction from their
  // low bits instead, here 2, and bit 5 leaves the tile words alone.
  put(0, {0xB2, 0x40, 1, 0x0100, 0x0100, 0x0F});
  step(0);
  EXPECT_TRUE(words_kept(0));
  EXPECT_EQ(ram_word(rec(0) + 0x15), 0x0101);
  EXPECT_EQ(g_ram[0x197E], 2);
  EXPECT_EQ(g_ram[0x1980], 0);
  // $92 with facing 1: direction 2, frames 2 and 3 of the kind.
  for (uint8_t counter : {0x0F, 0x07}) {
    enter(kM1X0);
    tables();
    // The movement follows the flags while the frame still follows the facing. Counter 0x0F
    // becomes 0x0E, with bit 3 set, for y = $40 + 8 * 3 = $58; 0x07 becomes 0x06 for $50.
    put(0, {0x92, 0x50, 1, 0x0100, 0x0100, counter});
    step(0);
    const uint8_t anim = (uint8_t)(((counter - 1) >> 3) & 1);
    EXPECT_EQ(g_cpu.y, 0x40 + 8 * (2 + anim));
    EXPECT_EQ(ram_word(rec(0) + 0x15), 0x0101);
    EXPECT_EQ(ram_word(rec(0) + 0x13), 0x0100);
  }
  // Kind $3E: frames 0 and 1 whatever the facing.
  for (uint8_t counter : {0x0F, 0x07}) {
    enter(kM1X0);
    tables();
    // Facing 3 would select frames 6 and 7 for an ordinary kind; here y is $0408 for counter 0x0F
    // and $0400 for 0x07.
    put(0, {0x10, 0x70, 0x3E, 0x0100, 0x0100, counter});
    step(0);
    EXPECT_EQ(g_cpu.y, 0x0400 + 8 * (((counter - 1) >> 3) & 1));
  }
}

TEST(Unit01_C800Routines, SpeedTwoUsesTheSignsOfTheDoubledStepBytes) {
  // The byte is doubled in 8 bits and its sign decides between -2, 0 and 2: $40 becomes $80,
  // negative, so -2; $80 becomes 0, no movement; $C0 becomes $80, again -2.
  struct Case {
    uint8_t byte;
    int delta;
  } cases[] = {{0x40, -2}, {0x80, 0}, {0x01, 2}, {0xC0, -2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.byte));
    enter(kM1X0);
    tables();
    // Overwrites the pair that tables has just written, so it must come after that call.
    rom(0x0190D5 + 2) = k.byte;  // direction 1's x byte
    rom(0x0190D5 + 3) = 0x00;
    put(0, {0x10, 0x90, 1, 0x0100, 0x0100, 0x0F});
    step(0);
    EXPECT_EQ(ram_word(rec(0) + 0x13), 0x0100 + k.delta);
    EXPECT_EQ(ram_word(rec(0) + 0x15), 0x0100);
    EXPECT_EQ(g_ram[0x1977], (uint8_t)(k.byte << 1));
  }
}

TEST(Unit01_C800Routines, TheRecordFieldsHandOverAtTheIoWindow) {
  // The counter at +$17 is the deciding field: $1A72 + $0576 + $17 is $1FFF, and X = $0577 puts it
  // on $2000. These X values are no multiples of 26; they are chosen for the edge.
  for (auto [x, tier] : {std::pair{0x0576, -1L}, {0x0577, 0xCB6EL}}) {
    SCOPED_TRACE(x);
    enter(kM1X0);
    tables();
    g_ram[kRecords + x + 0x0E] = 0x20;
    g_cpu.d = 0x1A72;
    g_cpu.x = (uint16_t)x;
    call_jsr(bank_01_CB53_M1X0);
    EXPECT_EQ(tier_pc(), tier);
  }
}

// ---------------------------------------------------------------- update pass

TEST(Unit01_C800Routines, ThePassStepsActiveRecordsAndCopiesTheirWords) {
  enter(kM1X0 | 0x01);
  tables();
  // Free slots come first and the chosen records replace them. Records 22 and 28 are active but
  // lie beyond the 22 records of the pass, so they must stay as they are.
  for (int i = 0; i < 29; i++) g_ram[rec(i)] = 0xFF;
  put(0, {0x10, 0x40, 1, 0x0100, 0x0100, 0x0F});
  put(2, {0x00, 0x40, 1, 0x0100, 0x0100, 0x0F});
  put(4, {0x20, 0x40, 1, 0x0100, 0x0100, 0x0F});
  put(7, {0x90, 0x40, 1, 0x0100, 0x0100, 0x0F});
  put(9, {0x10, 0x40, 1, 0x0100, 0x0100, 0x00});  // finishes in this pass
  put(22, {0x10, 0x40, 1, 0x0100, 0x0100, 0x0F});
  put(28, {0x10, 0x40, 1, 0x0100, 0x0100, 0x0F});
  // The mark 0x5A makes each write to the sprite buffer visible.
  for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0x5A;
  std::vector<uint8_t> late(g_ram + rec(22), g_ram + rec(29));
  // The pass needs D for its steps, so an unusual value shows that the caller's D is restored.
  g_cpu.d = 0x4321;
  ASSERT_EQ(call_jsr(bank_01_CAED_M1X0), 0);
  EXPECT_EQ(g_cpu.d, 0x4321);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
  EXPECT_EQ(ram_word(0x1973), 0x0016);
  // The last record visited is number 21, at offset 21 * 26 = 546, or $0222.
  EXPECT_EQ(ram_word(0x1975), 0x0222);
  EXPECT_EQ(g_cpu.a, 0x0016);
  EXPECT_EQ(g_cpu.x, 0x0222);
  for (int i : {0, 7, 9}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(words_kept(i));
    EXPECT_EQ(ram_word(rec(i) + 0x15), 0x00FF) << "stepped up";
    for (uint32_t s = 0; s < 4; s++) {
      // Record i owns 16 bytes, four entries of four. The tile word goes into bytes 2 and 3; bytes
      // 0 and 1 of the entry keep their mark.
      const uint32_t at = 0x0C00 + 16 * (uint32_t)i + 4 * s;
      EXPECT_EQ(g_ram[at], 0x5A);
      EXPECT_EQ(g_ram[at + 1], 0x5A);
      EXPECT_EQ(g_ram[at + 2], g_ram[rec(i) + 1 + 2 * s]);
      EXPECT_EQ(g_ram[at + 3], g_ram[rec(i) + 2 + 2 * s]);
    }
  }
  // Record 9's flags were cleared by its step, yet its tile words were copied in the same pass, as
  // the loop above checks.
  EXPECT_EQ(g_ram[rec(9)], 0x00);
  for (int i : {2, 4}) {
    EXPECT_TRUE(words_kept(i)) << i;
    EXPECT_EQ(ram_word(rec(i) + 0x15), 0x0100) << i;
  }
  EXPECT_EQ(std::vector<uint8_t>(g_ram + rec(22), g_ram + rec(29)), late);
  // All other bytes must still hold the mark, including the buffer beyond the last record visited.
  for (uint32_t i = 0; i < 0x220; i++) {
    const uint32_t entry = i / 16, byte = i % 4;
    if ((entry == 0 || entry == 7 || entry == 9) && byte >= 2) continue;
    ASSERT_EQ(g_ram[0x0C00 + i], 0x5A) << std::hex << i;
  }
}

TEST(Unit01_C800Routines, APassOverFreeSlotsWritesNothing) {
  enter(kM1X0);
  tables();
  for (int i = 0; i < 22; i++) g_ram[rec(i)] = 0xFF;
  std::vector<uint8_t> before(g_ram, g_ram + 0x1CAF);
  call_jsr(bank_01_CAED_M1X0);
  for (uint32_t a = 0x0200; a < 0x1CAF; a++) {
    // The record number and the record offset of the pass, two words at $1973-$1976, are the bytes
    // allowed to change.
    if (a < 0x1973 || a > 0x1976) { ASSERT_EQ(g_ram[a], before[a]) << std::hex << a; }
  }
  EXPECT_EQ(ram_word(0x1973), 0x0016);
  EXPECT_EQ(ram_word(0x1975), 0x0222);
}

// ---------------------------------------------------------------- cell step

// The field map 16 cells wide; the product of the probe is the work-RAM word
// at $4216 (DB = $7E).
void cell_world(uint8_t col, uint8_t row, uint8_t value, uint16_t attr) {
  // The index is the product plus the column, so the product word has to be row * 16 to fit the
  // width. The attribute table is indexed without bit 7 of the cell value: $85 uses entry 5.
  g_ram[0x1924] = 16;
  set_ram_word(0x4216, (uint16_t)(row * 16));
  g_ram[field(col + row * 16u)] = value;
  set_ram_word(0x1D174 + 2u * (value & 0x7F), attr);
}

TEST(Unit01_C800Routines, TheCellStepSetsTheCounterAndTheCellAhead) {
  // Speed 0 starts at 0x1F and the other speeds at 0x0F. Both fit 16 pixels: 32 calls that move on
  // the even counters, or at speed 1 sixteen calls of one pixel.
  struct Case {
    uint8_t motion, counter;
  } cases[] = {{0x3F, 0x1F}, {0x40, 0x0F}, {0x80, 0x0F}, {0xC0, 0x0F}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.motion));
    enter(kM1X0 | 0x01);
    tables();
    put(5, {0x92, k.motion, 1, 0x0100, 0x0100, 0});
    g_ram[rec(5) + 0x0B] = 6;
    g_ram[rec(5) + 0x0C] = 3;
    // Direction 2 moves the record's cell from (6, 3) to (6, 4), the cell prepared on the next
    // line.
    g_ram[0x192B] = 2;
    cell_world(6, 4, 0x85, 0x0070);
    g_cpu.x = kSize * 5;
    g_cpu.y = 0x1234;
    g_cpu.d = 0x0042;
    ASSERT_EQ(call_jsr(bank_01_CC82_M1X0), 0);
    EXPECT_EQ(g_ram[rec(5) + 0x17], k.counter);
    EXPECT_EQ(g_ram[rec(5) + 0x0B], 6);
    EXPECT_EQ(g_ram[rec(5) + 0x0C], 4);
    EXPECT_EQ(g_ram[0x1979], 2);
    EXPECT_EQ(g_ram[0x1981], 2);
    // The stored cell value keeps bit 7, although the attribute lookup ignores it.
    EXPECT_EQ(g_ram[0x1982], 0x85);
    EXPECT_EQ(ram_word(0x1983), 0x0070);
    EXPECT_EQ(tier_pc(), -1) << "class 7: no handler";
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
    EXPECT_EQ(g_cpu.x, kSize * 5);
    EXPECT_EQ(g_cpu.y, 0x1234);
    EXPECT_EQ(g_cpu.d, 0x0042);
  }
}

TEST(Unit01_C800Routines, ACellWithAHandlerGoesToItsTable) {
  enter(kM1X0);
  tables();
  put(0, {0x92, 0x40, 1, 0x0100, 0x0100, 0});
  g_ram[rec(0) + 0x0B] = 2;
  g_ram[rec(0) + 0x0C] = 2;
  // Direction 1 leads from (2, 2) to (3, 2), where value 4 has attribute word $0020 and thus a
  // class with a handler.
  g_ram[0x192B] = 1;
  cell_world(3, 2, 0x04, 0x0020);
  g_cpu.x = 0;
  call_jsr(bank_01_CC82_M1X0);
  EXPECT_EQ(g_ram[rec(0) + 0x0B], 3);
  EXPECT_EQ(tier_pc(), 0xB008) << "the handler's indirect jump";
}

TEST(Unit01_C800Routines, TheCellStepHandsOverAtTheIoWindow) {
  // +$17 reaches $2000 from X = $0577, +$0E from X = $0580.
  for (auto [x, tier] : {std::pair{0x0576, -1L}, {0x0577, 0xCC98L}, {0x0580, 0xCC8CL}}) {
    SCOPED_TRACE(x);
    enter(kM1X0);
    tables();
    cell_world(0, 0, 0x00, 0x0070);
    // At X = $0580 both fields lie in the window, and the hand-over comes at the motion byte
    // because it is accessed before the counter.
    g_ram[0x1A72 + x + 0x0E] = 0x40;
    g_cpu.x = (uint16_t)x;
    call_jsr(bank_01_CC82_M1X0);
    EXPECT_EQ(tier_pc(), tier);
  }
}

// ---------------------------------------------------------------- groups off

TEST(Unit01_C800Routines, TheGroupsGoOffOnlyOnAFieldMap) {
  for (uint8_t map : {0x00, 0x07}) {
    SCOPED_TRACE(int(map));
    // With N, V, Z and C set on entry, the later check shows that the routine restores P on both
    // paths.
    enter(kM0X0 | 0xC3);
    g_ram[0x0E91] = map;
    // Two different marks, so that the path for map 0 is seen to leave both bytes untouched.
    g_ram[0x0E04] = 0x11;
    g_ram[0x0E0C] = 0x22;
    g_cpu.a = 0xABCD;
    ASSERT_EQ(call_jsr(bank_01_CAB8_M0X0), 0);
    auto calls = calls_of("interp_call");
    EXPECT_EQ(g_cpu.p, kM0X0 | 0xC3);
    if (map == 0) {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(g_ram[0x0E04], 0x11);
      EXPECT_EQ(g_ram[0x0E0C], 0x22);
      EXPECT_EQ(g_cpu.a & 0xFF, 0);
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].target, 0x0182D0u);
      EXPECT_EQ(calls[0].site, 0xCACAu);
      EXPECT_EQ(g_ram[0x0E04], 0x55);
      EXPECT_EQ(g_ram[0x0E0C], 0x55);
    }
  }
}

// ---------------------------------------------------------------- sprite frame

TEST(Unit01_C800Routines, TheSpriteFrameTakesFrameZeroOfTheKind) {
  // The kind is A's low byte, whatever the width of A: $123E selects kind $3E and its block at
  // $0400, and 3 selects 3 * $40 = $C0.
  struct Case {
    uint16_t a;
    uint16_t block;
  } cases[] = {{0x123E, 0x0400}, {0x00FF, 0x0500}, {0x0003, 0x00C0}};
  for (const Case& k : cases) {
    for (uint8_t p : {kM0X0, kM1X0}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.a << " p " << int(p));
      enter(p);
      tables();
      put(4, {0x10, 0x40, 1, 0, 0, 0});
      put(6, {0x10, 0x40, 1, 0, 0, 0});
      // Two records are involved: the one at X gets new tile words, while the one named by $19E7
      // has its present words copied to the sprite slots. Distinct bytes in record 6 tell the two
      // apart.
      for (uint32_t b = 1; b <= 8; b++) g_ram[rec(6) + b] = (uint8_t)(0x30 + b);
      set_ram_word(0x19E7, 0x7706);  // only the low byte counts
      for (uint32_t i = 0; i < 0x200; i++) g_ram[0x0C00 + i] = 0x5A;
      set_ram_word(0xA63A + 4 * 6, 96);  // the slot table as DB $7E shows it
      // Computed ahead of the call; frame_words restores record 4, so its marks are still there
      // when the routine starts.
      const std::vector<uint8_t> want = frame_words(kSize * 4, k.block);
      g_cpu.a = k.a;
      g_cpu.x = kSize * 4;
      g_cpu.y = 0x0BCD;
      ASSERT_EQ(call_jsr(p ? bank_01_CACF_M1X0 : bank_01_CACF_M0X0), 0);
      EXPECT_EQ(words_of(4), want);
      for (uint32_t s = 0; s < 4; s++) {  // record 6's old words in its slots
        EXPECT_EQ(g_ram[0x0C00 + 96 + 4 * s + 2], 0x31 + 2 * s);
        EXPECT_EQ(g_ram[0x0C00 + 96 + 4 * s + 3], 0x32 + 2 * s);
        EXPECT_EQ(g_ram[0x0C00 + 64 + 4 * s + 2], 0x5A) << "record 4's slots untouched";
      }
      EXPECT_EQ(g_cpu.p, p);
      EXPECT_EQ(g_cpu.x, kSize * 4);
      EXPECT_EQ(g_cpu.y, 0x0BCD);
      EXPECT_EQ(g_cpu.a, 0x3837) << "record 6's fourth word, the high byte too";
    }
  }
}

// ---------------------------------------------------------------- lookups

TEST(Unit01_C800Routines, TheLookupFindsTheFirstRecordOfTheKey) {
  // The parameter's low four bits are compared with the whole key. $12 looks for 2, so keys $12
  // and $22 do not match and record 28 is found. Keys 9 and 4 are listed out of order to show that
  // the lowest record wins.
  struct Case {
    uint8_t param;
    std::vector<std::pair<int, uint8_t>> keys;
    bool found;
    uint8_t index;
  } cases[] = {
      {0x05, {}, false, 0},
      {0xF0, {{0, 0x00}}, true, 0},
      {0x03, {{9, 0x03}, {4, 0x03}}, true, 4},
      {0x12, {{1, 0x12}, {2, 0x22}, {28, 0x02}}, true, 28},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.param));
    enter(kM1X0);
    for (int i = 0; i < 29; i++) g_ram[rec(i) + 0x19] = 0x40;
    for (auto [i, key] : k.keys) g_ram[rec(i) + 0x19] = key;
    g_ram[0x19EE] = k.param;
    g_cpu.y = 0x2222;
    g_cpu.d = 0x0100;
    ASSERT_EQ(call_jsr(bank_01_CF9E_M1X0), 0);
    EXPECT_EQ(g_cpu.flag_c, k.found);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.d, 0x0100);
    if (k.found) {
      EXPECT_EQ(g_cpu.a & 0xFF, k.index);
      EXPECT_EQ(g_cpu.x, kSize * k.index);
      // The count left starts at 29 and the index at 0: a hit at record 4 leaves 25 and 4.
      EXPECT_EQ(g_ram[0x1A62], 29 - k.index);
      EXPECT_EQ(g_ram[0x1A63], k.index);
    } else {
      EXPECT_EQ(g_cpu.a & 0xFF, k.param & 0x0F);
      // After a failed search X stays on the last record, 28 * 26 = 728, and does not run past the
      // table.
      EXPECT_EQ(g_cpu.x, 728);
      EXPECT_EQ(g_ram[0x1A62], 0);
      EXPECT_EQ(g_ram[0x1A63], 28);
    }
  }
}

TEST(Unit01_C800Routines, TheCellAheadSumAddsEachByteAlone) {
  // The low byte is the column and the high byte the row. $00FF plus a step right gives $0000, not
  // $0100, and $0300 plus a step left gives $03FF, not $02FF.
  struct Case {
    uint8_t dir;
    uint16_t pos, want;
    uint8_t x;
  } cases[] = {{0x80, 0x0505, 0x0405, 0x00},
               {0x01, 0x00FF, 0x0000, 0x02},
               {0x02, 0x7F10, 0x8010, 0x04},
               {0x03, 0x0300, 0x03FF, 0x06}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.dir));
    // DB $01 makes the routine read the step pairs from the cartridge instead of work RAM.
    enter(kM1X0, 0x01);
    tables();
    g_ram[0x19D7] = k.dir;
    set_ram_word(0x0E89, k.pos);
    ASSERT_EQ(call_jsr(bank_01_CECA_M1X0), 0);
    EXPECT_EQ(ram_word(0x19F1), k.want);
    // X is the offset of the pair, twice the direction without bit 7, so $80 gives 0.
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.a & 0xFF, k.want >> 8);
  }
}

// ---------------------------------------------------------------- cell advance

struct Advance {
  uint16_t pos;
  uint8_t width, cell, cur;
};

void advance_world(const Advance& k) {
  g_ram[0x1924] = k.width;
  set_ram_word(0x0E89, k.pos);
  // Stands for the multiplier's result: row 2 in a map 64 wide gives 128, and the cell lies at 128
  // + 3 = 131.
  set_ram_word(0x4216, (uint16_t)((k.pos >> 8) * k.width));
  g_ram[field((k.pos & 0xFF) + (k.pos >> 8) * (uint32_t)k.width)] = k.cell;
  g_ram[0x19D3] = k.cur;
  // Each value gets recognisable entries: value 5 has $85 in the byte table and 20, 21, 22, 23 in
  // the four-byte table.
  for (uint32_t v = 0; v < 128; v++) {
    g_ram[0x1D0F4 + v] = (uint8_t)(0x80 | v);
    for (uint32_t b = 0; b < 4; b++) g_ram[0x1CEF4 + 4 * v + b] = (uint8_t)(v * 4 + b);
  }
  set_ram_word(0x1900, 0x01C0);  // bg_col 28
  set_ram_word(0x1902, 0x00D0);  // bg_row 14
}

TEST(Unit01_C800Routines, TheCellAdvanceStepsTheCellAndSetsUpItsRedraw) {
  // The cell is incremented as a full byte, so $FF wraps to 0 and $7F becomes $80. The table
  // lookups use the low seven bits of the new cell, which gives value 0 for $80 and 1 for $81.
  struct Case {
    Advance world;
    uint8_t want_cell, value;
  } cases[] = {
      {{0x0203, 64, 0x04, 0x10}, 0x05, 5},
      {{0x0203, 64, 0xFF, 0xFF}, 0x00, 0},
      {{0x0102, 32, 0x7F, 0x00}, 0x80, 0},
      {{0x0102, 32, 0x80, 0x00}, 0x81, 1},
  };
  for (const Case& k : cases) {
    // The second P also has N and C set, and both must come back unchanged.
    for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0x81)}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.world.pos << " " << int(k.world.cell));
      enter(p);
      advance_world(k.world);
      ASSERT_EQ(call_jsr(bank_01_C95F_M1X0), 0);
      const uint32_t i = (k.world.pos & 0xFF) + (k.world.pos >> 8) * (uint32_t)k.world.width;
      EXPECT_EQ(g_ram[field(i)], k.want_cell);
      EXPECT_EQ(g_ram[0x192D], k.world.pos & 0xFF);
      EXPECT_EQ(g_ram[0x192E], k.world.pos >> 8);
      EXPECT_EQ(g_ram[0x19D3], (uint8_t)(k.world.cur + 1));
      EXPECT_EQ(g_ram[0x194B], 0x01);
      EXPECT_EQ(g_ram[0x1951], 0x00);
      EXPECT_EQ(g_ram[0x19C9], 0x80 | k.value);
      for (uint32_t b = 0; b < 4; b++) EXPECT_EQ(g_ram[0x19C5 + b], k.value * 4 + b);
      // The two positions differ but the result is 4 and 2 for both, so it depends on the scroll
      // words and not on the cell.
      EXPECT_EQ(ram_word(0x19BD), 4);
      EXPECT_EQ(ram_word(0x19BF), 2);
      EXPECT_EQ(ram_word(0x195F), ram_word(0x192B));
      EXPECT_EQ(g_cpu.p, p);
      auto calls = calls_of("interp_call");
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].target, 0x0182D0u);
      EXPECT_EQ(calls[0].site, 0xC9CDu);
    }
  }
}

TEST(Unit01_C800Routines, TheCellByteHandsOverInsideTheIoWindow) {
  // Cell index i reads $7F:8000 + i: $A000-$DFFF lie at $80:2000-$5FFF.
  for (auto [i, tier] : {std::pair{0x9FFFu, -1L}, {0xA000u, 0xC97BL}, {0xDFFFu, 0xC97BL}, {0xE000u, -1L}}) {
    SCOPED_TRACE(i);
    enter(kM1X0);
    // With row 0 the position supplies just the column, and the product word supplies the rest of
    // the index, so any 16-bit index can be formed.
    g_ram[0x1924] = 0;
    set_ram_word(0x0E89, (uint16_t)(i & 0xFF));
    set_ram_word(0x4216, (uint16_t)(i & 0xFF00));
    call_jsr(bank_01_C95F_M1X0);
    EXPECT_EQ(tier_pc(), tier);
  }
}

// ---------------------------------------------------------------- VRAM routines

TEST(Unit01_C800Routines, TheVramRoutinesHandOverAtTheirFirstRegisterStore) {
  for (uint8_t db : {0x00, 0x3F, 0x80, 0xBF, 0x40, 0x7E, 0xC0}) {
    SCOPED_TRACE(int(db));
    // Banks with bit 6 clear show the registers at $2000-$5FFF; in the others the same stores
    // reach no register and the routine runs to its end.
    const bool io = (db & 0x40) == 0;
    enter(kM1X0, db);
    call_jsr(bank_01_CF31_M1X0);
    EXPECT_EQ(tier_pc(), io ? 0xCF33 : -1);
    enter(kM1X0, db);
    cpu_insn_callback = nullptr;
    call_jsr(bank_01_CCC2_M1X0);
    EXPECT_EQ(tier_pc(), io ? 0xCCC4 : -1);
  }
}

TEST(Unit01_C800Routines, TheDmaWriteCopiesTheDescriptor) {
  enter(kM1X0, 0x7E);
  // The descriptor holds the VRAM address, the source bank, the source address and the size. With
  // DB $7E the register writes land in work RAM at the same offsets, where they can be read back.
  set_ram_word(0x1935, 0x6700);
  g_ram[0x1937] = 0x7F;
  set_ram_word(0x1938, 0xC908);
  // A size of 0, which the DMA unit takes as 65536 bytes, is passed on as it is.
  set_ram_word(0x193A, 0x0000);
  g_cpu.y = 0x4444;
  ASSERT_EQ(call_jsr(bank_01_CF31_M1X0), 0);
  EXPECT_EQ(g_ram[0x2115], 0x80);
  EXPECT_EQ(ram_word(0x2116), 0x6700);
  EXPECT_EQ(g_ram[0x4300], 0x01);
  EXPECT_EQ(g_ram[0x4301], 0x18);
  EXPECT_EQ(g_ram[0x4304], 0x7F);
  EXPECT_EQ(ram_word(0x4302), 0xC908);
  EXPECT_EQ(ram_word(0x4305), 0x0000);
  EXPECT_EQ(g_ram[0x420B], 0x01);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x01);
  EXPECT_EQ(g_cpu.x, 0x0000);
  EXPECT_EQ(g_cpu.y, 0x4444);
  EXPECT_EQ(g_cpu.p & 0x30, kM1X0);
}

TEST(Unit01_C800Routines, TheVramClearStepsBySixteenWords) {
  // The first address is the base plus the index's low byte. In the third row $FFF0 + 1 = $FFF1,
  // and two steps of 16 wrap the 16-bit address to $0011. A count of 0 runs 65536 passes, after
  // which the address is back at its start.
  struct Case {
    uint16_t index, base, count;
    uint32_t passes;
    uint16_t a, x;
  } cases[] = {
      {0x0003, 0x6B00, 0x0010, 16, 0x6C03, 0x6B03},
      {0xFF03, 0x6B00, 0x0010, 16, 0x6C03, 0x6B03},  // $192C plays no part
      {0x0001, 0xFFF0, 0x0002, 2, 0x0011, 0xFFF1},
      {0x0000, 0x1000, 0x0000, 65536, 0x1000, 0x1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.index << " " << k.count);
    enter(kM1X0 | 0x01, 0x7E);
    cpu_insn_callback = nullptr;
    set_ram_word(0x192B, k.index);
    set_ram_word(0x192D, k.base);
    set_ram_word(0x192F, k.count);
    // A nonzero value beforehand makes the zero written by the clear visible.
    set_ram_word(0x2118, 0xFFFF);
    // The high byte $55 would appear in the address if the routine kept it when A becomes 16 bits
    // wide.
    g_cpu.a = 0x5500;
    ASSERT_EQ(call_jsr(bank_01_CCC2_M1X0), 0);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0);
    EXPECT_EQ(g_cpu.flag_m, 0) << "16-bit A comes back";
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(ram_word(0x2118), 0x0000);
    // The address port was set once more after the last word, so it holds the same value as A, one
    // step past the cleared range. The path is 12 instructions plus six for each pass: 108 for 16
    // passes.
    EXPECT_EQ(ram_word(0x2116), k.a);
    EXPECT_EQ(g_fake->insn_pcs.size(), 12 + 6 * (size_t)k.passes);
  }
}

// ---------------------------------------------------------------- entries

TEST(Unit01_C800Routines, EveryFunctionHandsOverAtItsEntryOnAStackInTheWindow) {
  // Each row pairs a function with the P that its suffix names; $CACF appears twice because it
  // exists in both widths of A.
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {
      {bank_01_C95F_M1X0, 0xC95F, kM1X0}, {bank_01_CAB8_M0X0, 0xCAB8, kM0X0}, {bank_01_CACF_M0X0, 0xCACF, kM0X0},
      {bank_01_CACF_M1X0, 0xCACF, kM1X0}, {bank_01_CAED_M1X0, 0xCAED, kM1X0}, {bank_01_CB53_M1X0, 0xCB53, kM1X0},
      {bank_01_CC82_M1X0, 0xCC82, kM1X0}, {bank_01_CCC2_M1X0, 0xCCC2, kM1X0}, {bank_01_CECA_M1X0, 0xCECA, kM1X0},
      {bank_01_CF31_M1X0, 0xCF31, kM1X0}, {bank_01_CF9E_M1X0, 0xCF9E, kM1X0},
  };
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      // This setup sets the program bank, P and the call hook itself, as it does not go through
      // enter.
      g_cpu.pb = 0x01;
      rh_unpack_p(&g_cpu, f.p);
      tables();
      cpu_insn_callback = nullptr;  // $CCC2 clears 65536 words here
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    });
}

}  // namespace
