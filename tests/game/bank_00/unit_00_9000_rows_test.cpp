// What the row-table routines of $00:9000-$9263 leave, on the bridge tests'
// machine: run natively under the bounce owner (and, for the row fill, also
// called as a native caller calls it, without an owner), with the
// interpreter finishing the block moves and the look-up $02:8AE0 as a
// fixture (unit_9000_scenarios.h). The table is filled with a pattern first,
// so that every byte a routine must not write is checked too.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "tests/game/bank_00/unit_00_9000_scenarios.h"

namespace {

using namespace unit9000;

constexpr uint32_t kRow0 = 0x3669;  // $7E:3669, 14 rows of 16 bytes

using Rows = std::array<uint8_t, 0xE0>;
// The copy is returned by value, so one EXPECT_EQ compares all $E0 bytes and a write to a wrong
// row fails along with a wrong value.
Rows table() {
  Rows t;
  for (int i = 0; i < 0xE0; i++) t[i] = g_ram[kRow0 + i];
  return t;
}

// ---------------------------------------------------------------- flag columns

TEST(Unit9000Rows, FlagColumns) {
  struct Case {
    // Bits 3-0 go to columns 0-3 in that order: $05 has bits 2 and 0 set and gives 0, 5, 0, 5. The
    // case $F0 shows that the high nibble has no effect.
    uint8_t flags;
    std::array<uint8_t, 4> cols;
  } cases[] = {{0x0F, {5, 5, 5, 5}}, {0xF0, {0, 0, 0, 0}}, {0x05, {0, 5, 0, 5}}, {0x0A, {5, 0, 5, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << unsigned(c.flags));
    Table t;
    Scenario& k = t.add("flags", 0x0091A9, false, kM1X1, [c] {
      fill(kRow0, 0xE0, 0x40);
      g_ram[0x04E4] = c.flags;
      regs(0x1234, 0x30, 0x99);
    });
    // The flag byte is read at D + $E4, so D = $0400 puts it at the $04E4 set up above.
    k.d = 0x0400;
    run_native(GAME_LISTING_IMAGE, k);
    Rows before;
    // This is the sequence that fill() laid down, the seed plus 13 per byte, modulo 256. The seed
    // must match the one in the setup.
    for (int i = 0; i < 0xE0; i++) before[i] = (uint8_t)(0x40 + 13 * i);
    for (int col = 0; col < 4; col++) before[0x30 + col] = c.cols[col];
    EXPECT_EQ(table(), before);
    EXPECT_EQ(g_cpu.y, c.flags);
    // Column 3 is stored last, so A still holds its value.
    EXPECT_EQ(g_cpu.a & 0xFF, c.cols[3]);
    EXPECT_EQ(g_cpu.x, 0x30);
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
}

// ---------------------------------------------------------------- row fill

// What the row fill must leave: the table as it was, with the row chosen by
// the value (rows 1-4 of the block from $2F on, else row 0 of the block and,
// in block 0, its copy in one of rows 10-13).
Rows expected_fill(Rows t, uint8_t value, uint8_t block, const Lookup& l) {
  // The second fixture byte is the one stored at $04E4, the flag byte.
  const uint8_t f = l.e3_e9[1];
  auto flag = [f](int bit) { return (uint8_t)(f & (1 << bit) ? 5 : 0); };
  if (value >= 0x2F) {
    // The row follows from the value: $2F-$31 row 1, $32-$38 row 2, $39-$3C row 3, $3D and up row
    // 4.
    const unsigned s = value < 0x32 ? 0x10 : value < 0x39 ? 0x20 : value < 0x3D ? 0x30 : 0x40;
    // The offset is an 8-bit sum whose carry survives into the addition for column 1. With value
    // $3D and block $C0, $40 + $C0 = $100: the row lands at offset 0 with carry 1.
    const unsigned sum = s + block;
    const uint8_t x = (uint8_t)sum, carry = sum > 0xFF;
    uint8_t* r = &t[x];  // rows wrap inside the 256 bytes the offset reaches
    auto put = [&](int col, uint8_t v) {
      if (x + col < 0xE0) r[col] = v;
    };
    for (int col = 0; col < 4; col++) put(col, flag(3 - col));
    put(7, l.db), put(8, l.dc), put(9, l.e3_e9[2]);
    // Column 1 was given its flag by the loop, and this put replaces it, so it has to come after.
    // With the test's flags $0B, bit 2 is clear, and the wrapped case gives $E6 + 0 + 1 = $E7.
    put(1, (uint8_t)(l.e3_e9[3] + flag(2) + carry));
    put(5, l.e3_e9[4]), put(4, l.e3_e9[5]), put(6, l.e3_e9[6]);
    return t;
  }
  // Below $2F only these four columns of the block's row 0 change; the other twelve keep the
  // pattern.
  for (int col = 0; col < 4; col++) t[block + col] = flag(3 - col);
  if (block < 0x50) {
    // The copy comes after the flag columns are set, so it contains them. Value $28 picks row 12,
    // which starts at $3669 + $C0 = $3729.
    const int to = value < 0x23 ? 10 : value < 0x26 ? 11 : value < 0x29 ? 12 : 13;
    for (int col = 0; col < 16; col++) t[16 * to + col] = t[col];
  }
  return t;
}

TEST(Unit9000Rows, RowFill) {
  struct Case {
    uint8_t a;      // at the call
    int replaced;   // what the look-up leaves at $043A (-1: the A of the call)
    uint8_t block;  // Y
    uint8_t caller_db;
  } cases[] = {
      {0x2E, -1, 0x00, 0x7E}, {0x22, -1, 0x00, 0x00}, {0x23, -1, 0x00, 0x7E}, {0x28, -1, 0x00, 0x7E},
      {0x2E, -1, 0x50, 0x7E}, {0x2F, -1, 0x00, 0x7E}, {0x31, -1, 0x00, 0x00}, {0x32, -1, 0x00, 0x7E},
      {0x38, -1, 0x00, 0x7E}, {0x39, -1, 0x00, 0x7E}, {0x3C, -1, 0x00, 0x7E}, {0x3D, -1, 0x00, 0x7E},
      {0xFE, -1, 0x00, 0x7E}, {0x2F, -1, 0x50, 0x7E}, {0x38, -1, 0x50, 0x00}, {0x3C, -1, 0x50, 0x7E},
      {0xFE, -1, 0x50, 0x7E},
      // (No $FF: no threshold byte of the look-up's range search stops it.)
      // The thresholds use the value the look-up left, not the A of the call.
      {0x05, 0x3D, 0x00, 0x7E}, {0x3D, 0x05, 0x00, 0x7E},
      // An offset past $FF carries into column 1.
      {0x3D, -1, 0xC0, 0x7E},
  };
  // Both ways of running must leave the same table and registers, so they share the expectations
  // below.
  for (bool owner : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << "a " << unsigned(c.a) << " replaced " << c.replaced << " y "
                                      << unsigned(c.block) << " db " << unsigned(c.caller_db) << " owner "
                                      << owner);
      Lookup l;
      l.value = c.replaced;
      // $0B sets bits 3, 1 and 0, so the flag columns are 5, 0, 5, 5. A reversed bit order would
      // show.
      l.e3_e9[1] = 0x0B;
      Table t;
      // The $C3 enters with N, V, Z and C set. The carry must not leak into column 1, which
      // expects only the carry of the offset sum, and all four bits must be back at the end.
      Scenario& k = t.add("fill", 0x009111, false, kM1X1 | 0xC3, [c, l] {
        lookup_routine(l);
        fill(kRow0, 0xE0, 0x21);
        regs(c.a, 0x77, c.block);
      });
      k.d = 0x0220;
      k.db = c.caller_db;
      Rows before;
      for (int i = 0; i < 0xE0; i++) before[i] = (uint8_t)(0x21 + 13 * i);
      if (owner)
        run_native(GAME_LISTING_IMAGE, k);
      else
        run_called(GAME_LISTING_IMAGE, k);
      // The thresholds and $043A are both judged by this value: a call with A = $05 and
      // replacement $3D must fill row 4, not row 0.
      const uint8_t value = c.replaced < 0 ? c.a : (uint8_t)c.replaced;
      EXPECT_EQ(table(), expected_fill(before, value, c.block, l));
      EXPECT_EQ(g_ram[0x043A], value);
      EXPECT_EQ(g_ram[0x0438], l.b438) << "the look-up ran";
      EXPECT_EQ(g_cpu.db, 0x00) << "whatever the caller's";
      EXPECT_EQ(g_cpu.d, 0x0220);
      EXPECT_EQ(g_cpu.y, c.block);
      EXPECT_EQ(g_cpu.p, kM1X1 | 0xC3) << "the caller's P";
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// ---------------------------------------------------------------- clear

TEST(Unit9000Rows, ClearEmptiesTheWholeTable) {
  Table t;
  Scenario& k = t.add("clear", 0x009014, false, kM1X0 | 0x41, [] {
    // The pattern covers 8 guard bytes on each side of the table: 8 + $E0 + 8 = $F0. A block move
    // that is one byte too long would already change the first guard after the table.
    fill(kRow0 - 8, 0xF0, 0x5D);
    regs(0x1234, 0x5678, 0x9ABC);
  });
  k.d = 0x0330;
  run_native(GAME_LISTING_IMAGE, k);
  for (int i = 0; i < 0xE0; i++) EXPECT_EQ(g_ram[kRow0 + i], 0) << "byte " << i;
  for (int i = 1; i <= 8; i++) {
    // The pattern index counts from kRow0 - 8, so the byte just before the table has index 7 and
    // the byte just after it index $E8.
    EXPECT_EQ(g_ram[kRow0 - i], (uint8_t)(0x5D + 13 * (8 - i))) << "before the table";
    EXPECT_EQ(g_ram[kRow0 + 0xE0 + i - 1], (uint8_t)(0x5D + 13 * (0xE8 + i - 1))) << "after the table";
  }
  EXPECT_EQ(g_cpu.d, 0x0330);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- block totals

// The record's bytes that the totals write, worked out from the rows.
struct Totals {
  std::array<uint8_t, 0x80> rec;
};
// The record comes in as it was before the run, since some results depend on old bytes and the
// bytes not written must stay equal.
Totals expected_totals(const Rows& t, uint8_t block_bit, std::array<uint8_t, 0x80> rec) {
  // Block 1 starts at row 5, 5 * 16 = $50 bytes into the table.
  const int base = block_bit ? 0x50 : 0;
  auto col = [&](int r, int c) { return t[base + 16 * r + c]; };
  // The carry starts clear and is not cleared between columns, so the order of the additions below
  // is part of the result.
  unsigned carry = 0;
  auto adc = [&](uint8_t a, uint8_t b) {
    unsigned s = a + b + carry;
    carry = s > 0xFF;
    return (uint8_t)s;
  };
  // Record offsets that take the sums of columns 0-6.
  const int sums[] = {0x2A, 0x2B, 0x2C, 0x2D, 0x41, 0x3E, 0x3F};
  for (int c = 0; c < 7; c++) {
    uint8_t a = col(0, c);
    // Row 0 is loaded, not added, so a carry left by the previous column enters at row 1. With $FF
    // in row 0 and $01 in row 1 the carry comes back in at row 2, and the column ends at $01. With
    // $FF in row 3 and $01 in row 4 it ends at $00, and the next column gets the 1.
    for (int r = 1; r < 5; r++) a = adc(a, col(r, c));
    rec[sums[c]] = a;
  }
  // The OR columns leave out row 0 of the block.
  auto ors = [&](int c) { return (uint8_t)(col(1, c) | col(2, c) | col(3, c) | col(4, c)); };
  rec[0x3A] = ors(7);
  rec[0x3B] = ors(8);
  // Only the low nibble is replaced; the high nibble keeps its old bits.
  rec[0x2E] = (uint8_t)((rec[0x2E] & 0xF0) | (ors(9) & 0x0F));
  // Needs the new $3B: an old $FF with $80 in column 8 becomes $7F.
  rec[0x21] = (uint8_t)(rec[0x21] & ~rec[0x3B]);
  // A four-byte addition from the low byte up, whose first carry is the one left by column 6.
  for (int i = 0; i < 4; i++) rec[0x22 + i] = adc(rec[0x2A + i], rec[0x26 + i]);
  return {rec};
}

TEST(Unit9000Rows, BlockTotals) {
  struct Case {
    const char* name;
    uint16_t a;
    std::vector<std::pair<int, uint8_t>> cells;  // (row * 16 + column, value); the rest 0
    bool pattern;                                // the rows filled with a pattern instead
  } cases[] = {
      {"zero rows", 0x0000, {}, false},
      {"zero rows, A = $FE", 0x00FE, {}, false},
      {"block 1", 0x0001, {}, true},
      {"block 0", 0x0000, {}, true},
      {"A = $FE", 0x00FE, {}, true},
      {"carry stays in the column", 0x0000, {{0x00, 0xFF}, {0x10, 0x01}}, false},
      {"carry into the next column", 0x0000, {{0x30, 0xFF}, {0x40, 0x01}}, false},
      {"column 8 OR $80", 0x0000, {{0x28, 0x80}}, false},
  };
  for (uint8_t p : {kM0X0, kM1X0})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " p " << std::hex << unsigned(p));
      Table t;
      // Carry is set at the call, yet the zero rows must total zero, so the caller's carry must
      // not enter the sums.
      Scenario& k = t.add("totals", 0x0091D4, false, (uint8_t)(p | 0x83), [c] {
        if (c.pattern)
          fill(kRow0, 0xE0, 0x9B);
        else
          for (int i = 0; i < 0xE0; i++) g_ram[kRow0 + i] = 0;
        for (auto [at, v] : c.cells) g_ram[kRow0 + (c.a & 1 ? 0x50 : 0) + at] = v;
        fill(0x1000, 0x100, 0x17);
        // With all bits set, any bit cleared through $3B becomes visible.
        g_ram[0x1021] = g_ram[0x10A1] = 0xFF;
        regs(c.a, 0x1234, 0x5678);
      });
      k.d = 0x0440;
      k.db = 0x7F;
      run_native(GAME_LISTING_IMAGE, k);
      Rows rows = table();
      std::array<uint8_t, 0x80> rec{};
      // The two records are $80 apart, and 13 * $80 is $80 modulo 256, so their patterns differ in
      // every byte and cannot be mistaken for each other.
      for (int i = 0; i < 0x80; i++) rec[i] = (uint8_t)(0x17 + 13 * (i + (c.a & 1 ? 0x80 : 0)));
      rec[0x21] = 0xFF;
      const uint32_t at = c.a & 1 ? 0x1080 : 0x1000, other = at ^ 0x80;
      const Totals want = expected_totals(rows, c.a & 1, rec);
      for (int i = 0; i < 0x80; i++) EXPECT_EQ(g_ram[at + i], want.rec[i]) << std::hex << "record byte $" << i;
      EXPECT_EQ(g_ram[other + 0x2A], (uint8_t)(0x17 + 13 * (other - 0x1000 + 0x2A))) << "the other record";
      if (!c.pattern && c.cells.empty()) {
        for (int off : {0x2A, 0x2B, 0x2C, 0x2D, 0x41, 0x3E, 0x3F, 0x3A, 0x3B}) EXPECT_EQ(g_ram[at + off], 0);
        EXPECT_EQ(g_ram[at + 0x2E] & 0x0F, 0);
        EXPECT_EQ(g_ram[at + 0x21], 0xFF);
        // Adding zero sums without a carry must copy $26-$29 to $22-$25.
        for (int i = 0; i < 4; i++) EXPECT_EQ(g_ram[at + 0x22 + i], g_ram[at + 0x26 + i]);
      }
      if (c.cells.size() == 2 && c.cells[0].first == 0x00) {
        EXPECT_EQ(g_ram[at + 0x2A], 0x01);
        EXPECT_EQ(g_ram[at + 0x2B], 0x00) << "no carry on";
      }
      if (c.cells.size() == 2 && c.cells[0].first == 0x30) {
        EXPECT_EQ(g_ram[at + 0x2A], 0x00);
        EXPECT_EQ(g_ram[at + 0x2B], 0x01) << "the carry into column 1";
      }
      if (c.cells.size() == 1) {
        EXPECT_EQ(g_ram[at + 0x21], 0x7F);
      }
      EXPECT_EQ(g_cpu.db, 0x00);
      EXPECT_EQ(g_cpu.d, 0x0440);
      EXPECT_EQ(g_cpu.p, p | 0x83);
      EXPECT_EQ(g_cpu.y, 0x0078) << "the 8-bit switch cleared Y's high byte";
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// ---------------------------------------------------------------- row values

// The values handed to the row fill, and Y at each call.
std::vector<std::pair<uint8_t, uint16_t>> g_fills;
// The log is global because the hook receives no context of its own. It notes A and Y on entry to
// $9111, before the row fill can change A.
void log_fill(uint32_t pc, uint8_t, uint8_t) {
  if (pc == 0x009111) g_fills.push_back({(uint8_t)g_cpu.a, g_cpu.y});
}

TEST(Unit9000Rows, RowValues) {
  struct Case {
    // The bytes at D + $31 and D + $35-$37. The first is itself a value unless bit 7 is set. The
    // bits of the others, from bit 7 of $35 down, stand for $2F, $30 and so on: bit 0 of $35 is
    // $36, bit 7 of $36 is $37, bit 7 of $37 is $3F.
    uint8_t d31, d35, d36, d37;
    // In these cases at most one value comes from each row group of the fill, the highest one set.
    // $A1 has bits 7, 5 and 0, for $2F, $31 and $36; $2F and $31 share row 1, so only $31 and $36
    // are passed on.
    std::vector<uint8_t> values;
  } cases[] = {
      {0x80, 0x00, 0x00, 0x00, {}},
      {0x05, 0x00, 0x00, 0x00, {0x05}},
      {0x80, 0xA1, 0x00, 0x00, {0x31, 0x36}},
      {0x80, 0xA1, 0xFF, 0x80, {0x31, 0x38, 0x3C, 0x3F}},
      {0x80, 0x00, 0x03, 0x00, {0x3E}},
      {0x7F, 0x40, 0x80, 0x00, {0x7F, 0x30, 0x37}},
      {0x80, 0x80, 0x00, 0x00, {0x2F}},
      {0x80, 0x10, 0x20, 0x00, {0x32, 0x39}},
      {0x80, 0x00, 0x02, 0x00, {0x3D}},
      {0x80, 0x01, 0x04, 0x00, {0x36, 0x3C}},
  };
  for (uint8_t y : {0x00, 0x50})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << unsigned(c.d31) << " " << unsigned(c.d35) << " "
                                      << unsigned(c.d36) << " " << unsigned(c.d37) << " y " << unsigned(y));
      Table t;
      Scenario& k = t.add("values", 0x0090A3, false, kM1X1 | 0x01, [c, y] {
        // Each value starts a real row fill, which needs the look-up in place to return.
        lookup_routine(Lookup{});
        g_ram[0x0831] = c.d31, g_ram[0x0835] = c.d35, g_ram[0x0836] = c.d36, g_ram[0x0837] = c.d37;
        regs(0x00AA, 0xBB, y);
      });
      k.d = 0x0800;
      g_fills.clear();
      // The hook is set for this run only, so that other runs do not add to the log.
      g_bridge.pc_hook = log_fill;
      run_native(GAME_LISTING_IMAGE, k);
      g_bridge.pc_hook = nullptr;
      std::vector<std::pair<uint8_t, uint16_t>> want;
      // The order counts too, and Y must be the block offset at each call, so every fill has to
      // give Y back.
      for (uint8_t v : c.values) want.push_back({v, y});
      EXPECT_EQ(g_fills, want);
      EXPECT_EQ(g_cpu.y, y);
      EXPECT_EQ(g_cpu.d, 0x0800);
      // DB becomes $00 only through a row fill; with no value to pass on it stays as it was.
      EXPECT_EQ(g_cpu.db, c.values.empty() ? 0x7E : 0x00);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

}  // namespace
