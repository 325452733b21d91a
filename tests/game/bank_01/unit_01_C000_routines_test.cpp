// The map block stamp, the spot lookups and flags, the re-stamp walk and the
// stepped update of $01:C589-$C839, and the entry hand-overs of every function
// of $01:C000-$C7FF, on the execution core's fake machine: the
// game image's tables are written into the fake cartridge, the interpreted
// callees ($01:B24C) are doubles that record what they were called with, and
// the request wait $01:8DF3 runs natively until a boundary hook serves the
// request. The native callees ($01:9058, $01:B73C, $01:F978) run as they are;
// their entries are recorded the same way. The map cursor set-up of $F978
// ends at its hand-over at $F9C2, whose double gives X a result of its own. The
// console tests run the same routines with their callees.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
// The two tables overlap by address: the offset word of block $6A and up lies at or past kRecords
// ($06:B93A + 2 * $6A = $06:BA0E). A test that adds blocks or records has to check that its writes
// don't land on one another.
constexpr uint32_t kRecords = 0x06BA0E, kOffsets = 0x06B93A;
// Spot tables with four bytes to a record. The second starts 205 bytes after the first, so a high
// index in the first runs through the second: index 200 sits at $06:B800 + $320 = $06:BB20.
constexpr uint32_t kTableA = 0x06B800, kTableB = 0x06B8CD;
// One bit per spot index, 32 bytes per array. The arrays are adjacent, $0F48-$0F67 and
// $0F68-$0F87, which lets the tests sweep both in one loop.
constexpr uint32_t kFlagsA = 0x0F48, kFlagsB = 0x0F68;

uint32_t field(uint32_t i) { return 0x10000 + 0x8000 + i; }  // $7F:8000 + i in work RAM

// What a callee saw on entry.
struct Seen {
  uint32_t target;
  uint8_t param, param2, db;
  uint16_t x, pair, bg_col, bg_row;
  uint8_t request;
  uint32_t site;
};
// Interpreted doubles and native entries are appended to the same list, so its order is the true
// call order across both kinds.
std::vector<Seen> g_seen;
// Result that the double at $F9C2 returns in X. It goes up by one per hand-over, so step i can be
// recognised by $4000 + i.
uint16_t g_f978_x = 0x4000;
int g_posts = 0;
std::vector<uint16_t> g_field_pos_at_post;

// The initialisers follow the field order of Seen. Neighbouring fields share a type, so moving one
// there without moving it here would swap values without a compile error.
Seen seen_now(uint32_t target, const CpuState* c, uint32_t site) {
  return {target, g_ram[0x19EE],        g_ram[0x19EF],        c->db,         c->x,
          ram_word(0x192D), ram_word(0x19BD), ram_word(0x19BF), g_ram[0x1A46], site};
}

// A native callee is entered at the first boundary of its function one frame
// deeper than the caller; the instruction run last is the call.
std::string g_prev_func;
int32_t g_prev_depth = 0;
// Runs at each boundary and compares it with the one before. A callee counts as entered when the
// function name changes and the stack is deeper; a return to the caller changes the name but not
// to a greater depth, so it is not recorded.
void note_native_entry(CpuState* c) {
  const std::string f = recomp_current_func ? recomp_current_func : "";
  const int32_t depth = recomp_stack_depth();
  if (f != g_prev_func && depth > g_prev_depth)
    for (uint32_t target : {0x019058u, 0x01B73Cu, 0x01F978u}) {
      char name[16];
      snprintf(name, sizeof name, "bank_%02X_%04X_", target >> 16, target & 0xFFFF);
      // A prefix match, so the M and X suffix of the function name does not matter.
      if (f.rfind(name, 0) == 0) g_seen.push_back(seen_now(target, c, g_fake->insn_pcs.back()));
    }
  // Updated even when nothing matched. The boundary back in the caller resets the pair, and
  // without that a second call to the same callee in a row, such as blocks $03 and $07 of a list,
  // would be missed.
  g_prev_func = f;
  g_prev_depth = depth;
}

// Plays the other side of the request handshake. Clearing $1A46 is what lets the wait loop at
// $8DF3 end, and it happens only for the value 2 inside that function, so a request of 3 stays
// pending.
void serve_requests(CpuState* c) {
  mark_boundary(c);
  note_native_entry(c);
  if (g_ram[0x1A46] == 2 && std::string(recomp_current_func) == "bank_01_8DF3_M1X0") {
    g_posts++;
    // Read before the request is cleared, while the routine is still waiting; after the wait it is
    // free to change the word.
    g_field_pos_at_post.push_back(ram_word(0x0E89));
    g_ram[0x1A46] = 0;
  }
}

// The mask words of $00:97DA: bit b in the low byte.
void masks() {
  // The words run from bit 7 down to bit 0, with the mirrored bit in the high byte. For b = 3 the
  // word at $00:9803 is $1008.
  for (int b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), (uint16_t)(1 << b | (0x80 >> b) << 8));
}

// Common start of the tests. The machine is reset first, then the recorders, and the call depth is
// sampled last so that the routine under test counts as one level deeper. A test that wants its
// own on_tier_down has to set it after this call, which installs one.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  masks();
  g_seen.clear();
  g_posts = 0;
  g_field_pos_at_post.clear();
  g_f978_x = 0x4000;
  g_prev_func.clear();
  g_prev_depth = recomp_stack_depth();
  cpu_insn_callback = serve_requests;
  g_fake->on_interp_call = [](CpuState* c) {
    const BridgeCall& call = g_fake->calls.back();
    g_seen.push_back(seen_now(call.target, c, call.site));
    switch (call.target) {
      case 0x01B24C:  // the stamp uses $192B-$192C as scratch
        // The scratch word and the registers come back with junk, so a caller that keeps its index
        // there across the call has to save it. The walk at $C751 would lose its place otherwise.
        set_ram_word(0x192B, 0xBEEF);
        c->x = 0x9999;
        c->y = 0x7777;
        c->a = 0x3333;
        break;
    }
    // The double has no return instruction, so it drops the return address itself: extra is 2
    // bytes for a JSR and 3 for a JSL.
    c->s = (uint16_t)(c->s + call.extra);
  };
  // The rest of $F978's set-up from $F9C2 (the fake returns from $F9A0).
  g_fake->on_tier_down = [](CpuState* c) {
    // Hand-overs at other addresses leave X alone.
    if (g_fake->calls.back().target == 0x01F9C2) c->x = g_f978_x++;
  };
}

std::vector<Seen> seen_of(uint32_t target) {
  std::vector<Seen> out;
  for (const Seen& s : g_seen)
    if (s.target == target) out.push_back(s);
  return out;
}

// ---------------------------------------------------------------- the map block stamp

// A block record at record offset `offset`, its number's word pointing at it.
void block(uint8_t n, uint16_t offset, uint8_t col, uint8_t row, uint8_t size, const std::vector<uint8_t>& cells) {
  rom_word(kOffsets + 2u * n, offset);
  const uint32_t at = kRecords + offset;
  // The high nibble of size is the number of columns and the low nibble the number of rows: $21 is
  // two cells side by side in one row.
  const uint8_t head[3] = {col, row, size};
  for (uint32_t i = 0; i < 3; i++) rom(at + i) = head[i];
  for (size_t i = 0; i < cells.size(); i++) rom(at + 3 + (uint32_t)i) = cells[i];
}

TEST(Unit01_C000Routines, TheStampCopiesTheBlockAndLeavesItsScratchBytes) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    SCOPED_TRACE(p);
    // $C3 sets N, V, Z and C on entry, so the check of P at the end shows that the flags the
    // routine changes are restored.
    enter(p | 0xC3);
    block(0xFF, 0x0123, 3, 2, 0x21, {0xA1, 0xA2});
    block(0x12, 0x0000, 0, 0, 0x11, {0xEE});
    g_ram[0x1924] = 64;
    // With DB $7E the multiplier addresses are plain RAM and nothing multiplies, so the product
    // has to be planted. Row 2 * width 64 = $80, plus column 3 gives the first cell at $83.
    set_ram_word(0x4216, 2 * 64);  // the product, memory with DB $7E
    // Seeded so that the 0 expected afterwards proves a write to the byte above the width.
    g_ram[0x1930] = 0x77;
    g_cpu.a = 0x12FF;  // block $FF: the high byte plays no part
    g_cpu.x = 0x5555;
    EXPECT_EQ(call_jsr(p ? bank_01_C589_M1X0 : bank_01_C589_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[field(0x83)], 0xA1);
    EXPECT_EQ(g_ram[field(0x84)], 0xA2);
    EXPECT_EQ(g_ram[field(0x82)], 0x00);
    EXPECT_EQ(g_ram[field(0x85)], 0x00);
    EXPECT_EQ(g_ram[field(0x00)], 0x00) << "block $12 untouched";
    EXPECT_EQ(g_ram[0x1935], 3);
    EXPECT_EQ(g_ram[0x1936], 2);
    EXPECT_EQ(g_ram[0x192B], 2);
    EXPECT_EQ(g_ram[0x192C], 0);
    EXPECT_EQ(g_ram[0x192D], 0);
    EXPECT_EQ(g_ram[0x192F], 64);
    EXPECT_EQ(g_ram[0x1930], 0);
    EXPECT_EQ(g_ram[0x4202], 2) << "the row went to the multiplier address";
    EXPECT_EQ(g_ram[0x4203], 64);
    // The start of the next row: $83 + 64 = $C3.
    EXPECT_EQ(g_cpu.y, 0x00C3);
    EXPECT_EQ(g_cpu.x, 0x0123) << "the record offset, not the caller's X";
    EXPECT_EQ(g_cpu.a & 0xFF, 0);
    EXPECT_EQ(g_cpu.p, p | 0xC3);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// A nibble of 0 acts as a count of 256, as with a byte counter that is decremented before it is
// tested.
TEST(Unit01_C000Routines, AZeroNibbleCopies256ColumnsOrRows) {
  struct Case {
    uint8_t size;
    uint32_t step;  // map offset between copied cells
    uint16_t y;
  } cases[] = {{0x01, 1, 0x0002}, {0x10, 2, 0x0200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    enter(kM1X0);
    std::vector<uint8_t> cells(256);
    for (int i = 0; i < 256; i++) cells[i] = (uint8_t)(i + 1);
    block(0x05, 0x0040, 0, 0, c.size, cells);
    // With a width of 2 the 256 columns run on through the following map rows; the copy does not
    // clip at the edge of the map.
    g_ram[0x1924] = 2;
    set_ram_word(0x4216, 0);
    g_cpu.a = 0x05;
    EXPECT_EQ(call_jsr(bank_01_C589_M1X0), 0);
    for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(g_ram[field(i * c.step)], (uint8_t)(i + 1)) << i;
    EXPECT_EQ(g_cpu.y, c.y);
    EXPECT_EQ(g_ram[0x192B], c.size >> 4);
    EXPECT_EQ(g_ram[0x192C], 0);
  }
}

// In a bank where $4202 is a register the native part ends before the store
// there, after steps 1-4.
TEST(Unit01_C000Routines, TheStampHandsOverAtTheMultiplierInIoBanks) {
  struct Case {
    uint8_t db;
    // Banks $00-$3F and $80-$BF map the registers at $4202, and the cases sit on both sides of
    // those limits. A tier of -1 means that no hand-over took place.
    long tier;
  } cases[] = {{0x01, 0xC5A6}, {0x3F, 0xC5A6}, {0x40, -1}, {0xBF, 0xC5A6}, {0xC0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    enter(kM0X0 | 0x01, c.db);
    block(0x03, 0x0010, 5, 7, 0x11, {0x99});
    g_ram[0x1930] = 0x77;
    g_cpu.a = 0x0003;
    CpuState at{};
    // Copies the CPU at the moment of the hand-over, since g_cpu moves on once the call returns.
    g_fake->on_tier_down = [&at](CpuState* s) { at = *s; };
    EXPECT_EQ(call_jsr(bank_01_C589_M0X0), 0);
    EXPECT_EQ(tier_pc(), c.tier);
    if (c.tier < 0) continue;
    EXPECT_EQ(at.x, 0x0010);
    // The row, loaded and about to be stored to the multiplier.
    EXPECT_EQ(at.a & 0xFF, 7);
    EXPECT_EQ(at.flag_m, 1);
    EXPECT_EQ(at.flag_x, 0);
    // The JSR takes $01F0-$01EF, then P goes to $01EE, DB to $01ED and the 16-bit offset to
    // $01EC-$01EB, which leaves S at $01EA.
    EXPECT_EQ(at.s, 0x01F0 - 2 - 4) << "P, DB and the offset pushed";
    EXPECT_EQ(g_ram[0x01EE], 0x01) << "the entry P";
    EXPECT_EQ(g_ram[0x01ED], c.db);
    EXPECT_EQ(ram_word(0x01EB), 0x0010);
  }
}

// ---------------------------------------------------------------- spot lookups and flags

void spot(uint32_t table, int n, uint8_t key, uint16_t pos, uint8_t result) {
  rom(table + 4u * n) = key;
  rom_word(table + 4u * n + 1, pos);
  rom(table + 4u * n + 3) = result;
}

TEST(Unit01_C000Routines, TheLookupsFindTheRecordOfTheMapAtThePosition) {
  struct Case {
    const char* what;
    uint8_t kind;                       // $19EF before the lookup
    std::vector<std::pair<uint8_t, uint16_t>> records;  // key, position
    bool found;
    int index;
    uint32_t flags;  // the array whose byte 0 gets the index's bit, or 0
  } cases[] = {
      {"first record ends the table", 0x0D, {}, false, 0, 0},
      {"the second of two keyed records", 0x0D, {{0x21, 0x0909}, {0x21, 0x0403}}, true, 1, kFlagsA},
      {"a key match at the end marker's key", 0x0D, {{0x30, 0x0403}, {0x21, 0x0403}}, true, 1, kFlagsA},
      {"kind $0F marks spot_flags_b", 0x0F,
       {{0x10, 0}, {0x10, 0}, {0x10, 0}, {0x10, 0}, {0x10, 0}, {0x21, 0x0403}}, true, 5, kFlagsB},
      {"kind $22 marks nothing", 0x22, {{0x21, 0x0403}}, true, 0, 0},
  };
  for (uint32_t table : {kTableA, kTableB})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " table " << std::hex << table);
      enter(kM1X0 | 0xC3, 0x7E);
      int n = 0;
      for (auto [key, pos] : c.records) {
        // The result byte carries the index, so the value found in $19EE later names the record
        // that was taken.
        spot(table, n, key, pos, (uint8_t)(0xA0 + n));
        n++;
      }
      rom(table + 4u * n) = 0xFF;
      g_ram[0x0E91] = 0x21;
      set_ram_word(0x19F1, 0x0403);
      g_ram[0x19EE] = 0x5A;
      g_ram[0x19EF] = c.kind;
      g_cpu.x = 0x1234;
      // Taken after the set-up. A failed lookup must leave low RAM as it was, apart from the stack
      // bytes it pushed.
      std::vector<uint8_t> before(g_ram, g_ram + 0x2000);
      RecompFn fn = table == kTableA ? bank_01_C619_M1X0 : bank_01_C65D_M1X0;
      EXPECT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      // Carry clear means found, carry set means that the end marker was reached.
      EXPECT_EQ(g_cpu.flag_c, c.found ? 0 : 1);
      EXPECT_EQ(g_cpu.p & ~1, (kM1X0 | 0xC3) & ~1) << "P as at entry apart from the carry";
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      // Y is left at the byte offset of the record, or of the end marker on a miss: index 5 gives
      // 20.
      EXPECT_EQ(g_cpu.y, 4 * (c.found ? c.index : n));
      if (!c.found) {
        EXPECT_EQ(g_cpu.a & 0xFF, 0xFF);
        EXPECT_EQ(g_cpu.x, 0x1234);
        for (uint32_t a = 0; a < 0x2000; a++)
          if (a < 0x01E0 || a > 0x01F0) { ASSERT_EQ(g_ram[a], before[a]) << std::hex << a; }
        continue;
      }
      EXPECT_EQ(g_cpu.a & 0xFF, 0x22);
      EXPECT_EQ(g_cpu.x, 0x0403);
      EXPECT_EQ(g_ram[0x19EE], 0xA0 + c.index) << "the result byte";
      EXPECT_EQ(g_ram[0x19EF], 0x22);
      // The index was in $19EE when $C71F ran: its flag is set, nothing else.
      for (uint32_t a = kFlagsA; a < kFlagsB + 32; a++) {
        // With flags 0 no byte is expected to change, which is the case of a kind that marks
        // nothing.
        const bool mine = c.flags && a == c.flags + (c.index >> 3);
        EXPECT_EQ(g_ram[a], mine ? 1 << (c.index & 7) : 0) << std::hex << a;
      }
    }
}

// Kind $0D writes to the first array and $0F to the second; $0E stands for the kinds that write to
// neither.
TEST(Unit01_C000Routines, TheFlagRoutineKeepsPXYAndD) {
  for (uint8_t kind : {0x0D, 0x0F, 0x0E}) {
    SCOPED_TRACE(kind);
    enter(kM1X0 | 0x41);
    g_ram[0x19EF] = kind;
    g_ram[0x19EE] = 0x1B;  // flag 27: byte 3, bit 3
    // A neighbouring flag set beforehand shows that the new bit is merged in: $80 with $08 gives
    // $88.
    g_ram[kFlagsA + 3] = 0x80;
    g_cpu.x = 0x2222;
    g_cpu.y = 0x3333;
    g_cpu.d = 0x0456;
    EXPECT_EQ(call_jsr(bank_01_C71F_M1X0), 0);
    EXPECT_EQ(g_ram[kFlagsA + 3], kind == 0x0D ? 0x88 : 0x80);
    EXPECT_EQ(g_ram[kFlagsB + 3], kind == 0x0F ? 0x08 : 0x00);
    EXPECT_EQ(g_cpu.x, 0x2222);
    EXPECT_EQ(g_cpu.y, 0x3333);
    EXPECT_EQ(g_cpu.d, 0x0456);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// A table without a match that runs on past $06:FFFF: the key at $07:1FFC
// is read natively, the one at $07:2000 is a register and hands over.
TEST(Unit01_C000Routines, ALookupPastBankSixHandsOverAtTheIoWindow) {
  enter(kM1X0);
  // $11 is neither the wanted key nor the end marker $FF, so the search keeps going.
  for (uint32_t a = kTableA; a <= 0x06FFFF; a++) rom(a) = 0x11;
  // Bank $07 mirrors low work RAM at $0000-$1FFF, so the search reads on from here. The fill has
  // to come before the parameters below, which lie in the same range.
  for (uint32_t a = 0; a < 0x2000; a++) g_ram[a] = 0x11;
  g_ram[0x0E91] = 0x21;
  set_ram_word(0x19F1, 0x0403);
  g_ram[0x19EF] = 0x0D;
  CpuState at{};
  g_fake->on_tier_down = [&at](CpuState* s) { at = *s; };
  EXPECT_EQ(call_jsr(bank_01_C619_M1X0), 0);
  EXPECT_EQ(tier_pc(), 0xC627);
  // $06:B800 + $6800 = $07:2000, the first key outside the mirrored RAM.
  EXPECT_EQ(at.y, 0x6800);
  EXPECT_EQ(at.a & 0xFF, 0x11) << "the key at $07:1FFC was read";
}

// ---------------------------------------------------------------- block lists and the re-stamp walk

void list(uint32_t at, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) rom(at + (uint32_t)i) = bytes[i];
}

// The stamps run natively: blocks ns get the one-cell record at offset 0, so
// that a stamp stays inside the field map.
void one_cell_blocks(const std::vector<uint8_t>& ns) {
  for (uint8_t n : ns) block(n, 0x0000, 0, 0, 0x11, {0xEE});
}

// $F0 and $F1 select a list at a fixed address, ended by $FF. Another value is stamped directly as
// a block, and $FF is a block when it is the parameter although it ends a list.
TEST(Unit01_C000Routines, TheListStampHandsEachEntryToB73C) {
  struct Case {
    const char* what;
    uint8_t param;
    std::vector<uint8_t> f0, f1;
    std::vector<uint8_t> stamped;
    uint8_t db_at_stamp;
  } cases[] = {
      {"$F0, an empty list", 0xF0, {0xFF}, {0x03, 0xFF}, {}, 0},
      {"$F1 with 3 and 7", 0xF1, {0xFF}, {0x03, 0x07, 0xFF}, {0x03, 0x07}, 0x01},
      {"$F0 with an $F1 inside", 0xF0, {0xF1, 0xFF}, {0x03, 0xFF}, {0xF1}, 0x01},
      {"$FF is a block", 0xFF, {0x01, 0xFF}, {0x02, 0xFF}, {0xFF}, 0x7E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(kM1X0 | 0x83);
    list(0x06B8AD, c.f0);
    list(0x06B8B9, c.f1);
    one_cell_blocks(c.stamped);
    g_ram[0x19EE] = c.param;
    g_ram[0x19EF] = 0x0D;
    // The stamp at $C589 leaves its own counts in these two bytes, so the value survives only if
    // the list routine saves and restores it around the stamps.
    set_ram_word(0x192B, 0x1357);
    g_cpu.a = 0x4400;
    g_cpu.x = 0x2468;
    g_cpu.y = 0x1111;
    EXPECT_EQ(call_jsr(bank_01_C7ED_M1X0), 0);
    auto stamps = seen_of(0x01B73C);
    ASSERT_EQ(stamps.size(), c.stamped.size());
    for (size_t i = 0; i < stamps.size(); i++) {
      EXPECT_EQ(stamps[i].param, c.stamped[i]);
      EXPECT_EQ(stamps[i].param2, c.param >= 0xF0 && c.param <= 0xF1 ? 0x22 : 0x0D);
      // List entries are stamped with DB $01, a direct block with the caller's $7E.
      EXPECT_EQ(stamps[i].db, c.db_at_stamp);
    }
    // The call site tells the two paths apart: $C802 for a direct block, $C831 for the list loop.
    for (size_t i = 0; i < stamps.size(); i++) EXPECT_EQ(stamps[i].site, i == 0 && c.param == 0xFF ? 0xC802u : 0xC831u);
    EXPECT_EQ(g_ram[0x19EE], c.stamped.empty() ? c.param : c.stamped.back());
    EXPECT_EQ(g_ram[0x19EF], c.stamped.empty() ? 0x0D : (c.param == 0xFF ? 0x0D : 0x22));
    EXPECT_EQ(ram_word(0x192B), 0x1357);
    if (c.param != 0xFF) { EXPECT_EQ(g_cpu.a & 0xFF, 0xFF) << "the end marker"; }
    EXPECT_EQ(g_cpu.x, 0x2468);
    EXPECT_EQ(g_cpu.y, 0x1111);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x83);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit01_C000Routines, TheWalkWithoutFlagsTests384FlagsAndStampsNothing) {
  enter(kM0X0 | 0x02);
  set_ram_word(0x192B, 0x0000);
  g_cpu.y = 0x9999;
  EXPECT_EQ(call_jsr(bank_01_C751_M1X0), 0);
  size_t tests = 0;
  // Counts how often the instruction at $975A ran, once per flag tested: 256 flags of the first
  // array and 128 of the second.
  for (uint16_t pc : g_fake->insn_pcs) tests += pc == 0x975A;
  EXPECT_EQ(tests, 384u);
  EXPECT_TRUE(g_seen.empty());
  // The index has counted down past 0 and wrapped.
  EXPECT_EQ(g_ram[0x192B], 0xFF);
  EXPECT_EQ(g_cpu.y, 0);
  EXPECT_EQ(g_cpu.p, kM0X0 | 0x02) << "the entry P";
}

// Flag 200 is bit 0 of byte 25.
void set_flag(uint32_t array, int n) { g_ram[array + (n >> 3)] |= (uint8_t)(1 << (n & 7)); }

// Covers both passes of the walk: the first array from index 255 down, then the second from 127
// down. A set flag is not enough, as the record's key must also equal the map in $0E91.
TEST(Unit01_C000Routines, TheWalkStampsFlaggedSpotsOfTheMapInDescendingOrder) {
  enter(kM1X0);
  g_ram[0x0E91] = 0x21;
  spot(kTableA, 0, 0x21, 0, 0x10);
  spot(kTableA, 5, 0x21, 0, 0xF1);
  spot(kTableA, 7, 0x22, 0, 0x17);    // another map's record
  spot(kTableA, 200, 0x21, 0, 0xC8);  // $06:BB20 and $06:BB23
  // In the second pass $F0 is passed on to $B24C as it stands and is not expanded into a list.
  spot(kTableB, 3, 0x21, 0, 0xF0);
  spot(kTableB, 127, 0x21, 0, 0xB7);
  // Index 130 is flagged but lies above the 128 flags tested in the second array, so no call is
  // expected for it.
  spot(kTableB, 130, 0x21, 0, 0x82);
  list(0x06B8B9, {0x03, 0x07, 0xFF});
  // The offset word of block $C8 falls on $06:BACA, which is also the position word of spot 127 in
  // the second table. Both are 0 here; a different value for either one would break the other.
  one_cell_blocks({0xC8, 0x03, 0x07, 0x10});
  for (int n : {0, 5, 7, 200}) set_flag(kFlagsA, n);
  for (int n : {3, 127, 130}) set_flag(kFlagsB, n);
  set_ram_word(0x192B, 0x0000);
  EXPECT_EQ(call_jsr(bank_01_C751_M1X0), 0);
  struct Want {
    uint32_t target;
    uint8_t param, db;
    uint16_t x;
  } want[] = {{0x01B73C, 0xC8, 0x7E, 0}, {0x01B73C, 0x03, 0x01, 0}, {0x01B73C, 0x07, 0x01, 0},
              {0x01B73C, 0x10, 0x7E, 0}, {0x01B24C, 0xB7, 0x7E, 0x007F}, {0x01B24C, 0xF0, 0x7E, 0x0003}};
  ASSERT_EQ(g_seen.size(), std::size(want));
  for (size_t i = 0; i < g_seen.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_seen[i].target, want[i].target);
    EXPECT_EQ(g_seen[i].param, want[i].param);
    EXPECT_EQ(g_seen[i].param2, 0x22);
    EXPECT_EQ(g_seen[i].db, want[i].db);
    if (want[i].target == 0x01B24C) { EXPECT_EQ(g_seen[i].x, want[i].x) << "X = the word $192B"; }
  }
  for (const BridgeCall& c : calls_of("interp_call"))
    if (c.target == 0x01B24C) {
      EXPECT_EQ(c.site, 0xC7DBu);
      EXPECT_EQ(c.extra, 3u) << "a JSL";
    }
  for (const Seen& s : seen_of(0x01B73C)) EXPECT_TRUE(s.site == 0xC802u || s.site == 0xC831u) << std::hex << s.site;
  EXPECT_EQ(g_ram[0x192B], 0xFF);
  EXPECT_EQ(g_cpu.y, 0);
  EXPECT_EQ(g_cpu.p, kM1X0);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  for (uint32_t a = kFlagsA; a < kFlagsB + 32; a++) {
    // Byte 0 is $A1 for flags 0, 5 and 7, and byte 25 is $01 for flag 200.
    const uint8_t was = (a == kFlagsA ? 0x01 : a == kFlagsA + 25 ? 0x01 : 0) | (a == kFlagsA ? 0xA0 : 0);
    const uint8_t b = a == kFlagsB ? 0x08 : a == kFlagsB + 15 ? 0x80 : a == kFlagsB + 16 ? 0x04 : 0;
    EXPECT_EQ(g_ram[a], a < kFlagsB ? was : b) << "flags are only read, " << std::hex << a;
  }
}

// ---------------------------------------------------------------- the stepped update

TEST(Unit01_C000Routines, TheStepsHandElevenPairsToF978AndWaitAfterEach) {
  for (uint8_t p : {kM0X0 | 0x41, kM1X0 | 0x82}) {
    SCOPED_TRACE(p);
    enter(p);
    // Includes values that overflow. For $FE the high byte of the pair is $12 + $FE = $10 in a
    // byte, and the row is (14 + 5 + 254) & 15 = 1.
    const uint8_t table[11] = {0x00, 0x03, 0x06, 0x09, 0x0C, 0x0F, 0x12, 0xFE, 0xF0, 0x80, 0x02};
    for (int k = 0; k < 11; k++) rom(0x01C714 + k) = table[k];
    set_ram_word(0x0E89, 0x1203);
    set_ram_word(0x1900, 0xE110);  // the scroll words: bg_col $11, bg_row $0E
    set_ram_word(0x1902, 0x70D5);
    // Not the value that serve_requests answers, so the first step has to go ahead without waiting
    // for it.
    g_ram[0x1A46] = 3;  // a request still pending
    g_cpu.x = 0x0ABC;
    g_cpu.db = 0x7E;
    EXPECT_EQ(call_jsr(p & 0x20 ? bank_01_C6A1_M1X0 : bank_01_C6A1_M0X0), 0);
    // The only hand-overs are those of $F978's set-up, one per step.
    auto handed = calls_of("tier_down");
    ASSERT_EQ(handed.size(), 11u);
    for (const BridgeCall& h : handed) EXPECT_EQ(h.target, 0x01F9C2u);
    auto bg = seen_of(0x019058);
    ASSERT_EQ(bg.size(), 1u);
    auto steps = seen_of(0x01F978);
    ASSERT_EQ(steps.size(), 11u);
    for (int i = 0; i < 11; i++) {
      SCOPED_TRACE(i);
      // The table is used from its last byte to its first, so step 0 takes table[10].
      const uint8_t t = table[10 - i];
      EXPECT_EQ(steps[i].pair, (uint16_t)(((0x12 + t) & 0xFF) << 8 | 0xFB));
      EXPECT_EQ(steps[i].bg_col, 0x0011);
      EXPECT_EQ(steps[i].bg_row, (14 + 5 + t) & 0x0F);
      EXPECT_EQ(steps[i].request, i == 0 ? 3 : 0) << "the pending request is overwritten without a wait";
      EXPECT_EQ(g_field_pos_at_post[i], 0x4000 + i) << "field_pos holds the step's result while it waits";
    }
    EXPECT_EQ(steps[10].bg_row, 3) << "bg_row 14 and T = 0";
    EXPECT_EQ(g_posts, 11);
    for (const BridgeCall& c : calls_of("interp_call"))
      EXPECT_EQ(c.extra, 2u) << std::hex << c.target;
    // The position word held a step result during each wait and must be back at its entry value at
    // the end.
    EXPECT_EQ(ram_word(0x0E89), 0x1203);
    EXPECT_EQ(ram_word(0x19F1), 0x1203);
    EXPECT_EQ(ram_word(0x19C1), 0x0011);
    EXPECT_EQ(ram_word(0x19C3), 0x000E);
    EXPECT_EQ(g_ram[0x1A46], 0);
    EXPECT_EQ(g_cpu.x, 0x0ABC);
    // The table index ran from 10 down to 0 and then below it.
    EXPECT_EQ(g_cpu.y, 0xFFFF);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- entries

TEST(Unit01_C000Routines, EveryFunctionHandsOverAtItsEntryForEOrTheStackWindow) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {{bank_01_C589_M0X0, 0xC589, kM0X0}, {bank_01_C589_M1X0, 0xC589, kM1X0},
             {bank_01_C619_M1X0, 0xC619, kM1X0}, {bank_01_C65D_M1X0, 0xC65D, kM1X0},
             {bank_01_C6A1_M0X0, 0xC6A1, kM0X0}, {bank_01_C6A1_M1X0, 0xC6A1, kM1X0},
             {bank_01_C71F_M1X0, 0xC71F, kM1X0}, {bank_01_C751_M1X0, 0xC751, kM1X0},
             {bank_01_C7ED_M1X0, 0xC7ED, kM1X0}, {bank_01_C073_M1X0, 0xC073, kM1X0},
             {bank_01_C0DD_M0X0, 0xC0DD, kM0X0}, {bank_01_C11A_M0X0, 0xC11A, kM0X0},
             {bank_01_C208_M0X0, 0xC208, kM0X0}, {bank_01_C2DF_M0X0, 0xC2DF, kM0X0},
             {bank_01_C2F1_M0X0, 0xC2F1, kM0X0}, {bank_01_C2FC_M0X0, 0xC2FC, kM0X0},
             {bank_01_C300_M0X0, 0xC300, kM0X0}, {bank_01_C307_M0X0, 0xC307, kM0X0},
             {bank_01_C316_M0X0, 0xC316, kM0X0}, {bank_01_C388_M0X0, 0xC388, kM0X0},
             {bank_01_C3A5_M0X0, 0xC3A5, kM0X0}, {bank_01_C40A_M0X0, 0xC40A, kM0X0},
             {bank_01_C42D_M1X0, 0xC42D, kM1X0}, {bank_01_C450_M1X0, 0xC450, kM1X0},
             {bank_01_C457_M0X0, 0xC457, kM0X0}, {bank_01_C488_M0X0, 0xC488, kM0X0},
             {bank_01_C488_M1X0, 0xC488, kM1X0}, {bank_01_C542_M1X0, 0xC542, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x01;
      rh_unpack_p(&g_cpu, f.p);
      masks();
      // End markers at the head of both tables and an empty $F0 list keep the lookups and the list
      // stamp short when they run on natively.
      rom(kTableA) = 0xFF;
      rom(kTableB) = 0xFF;
      g_ram[0x19EE] = 0xF0;
      rom(0x06B8AD) = 0xFF;
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
      cpu_insn_callback = serve_requests;
    });
}

// Entered with S = $1FFA the routines run natively through their long calls,
// whose pushes lie below the window.
TEST(Unit01_C000Routines, TheLongCallsRunNativelyJustBelowTheStackWindow) {
  enter(kM1X0);
  g_ram[0x19EF] = 0x0D;
  g_ram[0x19EE] = 0x02;
  // The JSR takes two bytes from $1FFC, which gives the S of $1FFA on entry. Index 2 then sets bit
  // 2, $04.
  EXPECT_EQ(call_jsr(bank_01_C71F_M1X0, 0x1FFC), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[kFlagsA], 0x04);
  EXPECT_EQ(g_cpu.s, 0x1FFC);
  // A fresh start for the second routine: it clears the flag and the recorded calls left by the
  // first.
  enter(kM1X0);
  g_ram[0x0E91] = 0x21;
  spot(kTableB, 0, 0x21, 0, 0x44);
  set_flag(kFlagsB, 0);
  EXPECT_EQ(call_jsr(bank_01_C751_M1X0, 0x1FFC), 0);
  EXPECT_EQ(tier_pc(), -1);
  ASSERT_EQ(seen_of(0x01B24C).size(), 1u);
  EXPECT_EQ(g_cpu.s, 0x1FFC);
}

}  // namespace
