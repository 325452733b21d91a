// The glyph string drawing ($02:EB55 with its record lookup $EBD2 and cell
// step $EBEB), the glyph sheet's block clear ($02:EC45) and the four-slot
// claim ($02:EB30) on the execution core's fake machine. The interpreter is
// not run: where a routine hands over, the test does what the interpreted
// rest of it would do to the registers (the block clear pulls D and P, a
// drawn cell moves the index on and pulls P and A), and records the cell.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30;

void enter(uint8_t p, uint8_t db, uint16_t d = 0x0A00) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = d;
  g_cpu.p = p;
  rh_unpack_p(&g_cpu, p);
}

void pull_p(CpuState* c, uint8_t p) {
  c->p = p;
  rh_unpack_p(c, p);
}

// A drawn cell as its hand-over at $EBFE finds it: the cell index, the glyph
// number in A and the mode byte with the port bit (bit 2) taken out.
struct Cell {
  uint8_t index, glyph, mode;
  bool operator==(const Cell&) const = default;
};
std::vector<Cell> g_drawn;
std::vector<uint8_t> g_cleared;  // the block index of every block clear

// The interpreted rests of the block clear and of a drawn cell, as far as
// the caller sees them.
void interpreter_finishes() {
  g_drawn.clear();
  g_cleared.clear();
  g_fake->on_tier_down = [](CpuState* c) {
    const BridgeCall& t = g_fake->calls.back();
    const uint16_t s = c->s;
    if (t.target == 0x02EC4F) {
      g_cleared.push_back(g_ram[0x0ACB]);
      c->d = ram_word((uint16_t)(s + 1));
      pull_p(c, g_ram[(uint16_t)(s + 3)]);
    } else if (t.target == 0x02EBFE) {
      g_drawn.push_back({g_ram[0x0ACB], (uint8_t)c->a, (uint8_t)(g_ram[0x0A90] & ~0x04)});
      g_ram[0x0ACB]++;
      pull_p(c, g_ram[(uint16_t)(s + 1)]);
      c->a = (uint16_t)((c->a & 0xFF00) | g_ram[(uint16_t)(s + 2)]);
    }
  };
}

std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("tier_down")) t.push_back(c.target);
  return t;
}

// String record r: its codes at $0B:C000 (the record's first word two bytes
// in front), its glyph base in the second word.
constexpr uint32_t kCodes = 0x0BC000;
void string(uint8_t r, uint8_t base, const std::vector<uint8_t>& codes) {
  rom_word(0x0BF08F + 4 * r, (uint16_t)(kCodes - 2));
  rom_word(0x0BF091 + 4 * r, (uint16_t)(0x5A00 | base));
  for (size_t i = 0; i < codes.size(); i++) rom(kCodes + i) = codes[i];
}

// Draws string 7 from cell `first` with the registers set apart from their
// results; checks what comes back and gives the drawn cells.
std::vector<Cell> draw(uint8_t first, uint8_t base, const std::vector<uint8_t>& codes) {
  enter(kM1X1 | 0xC3, 0x55);
  interpreter_finishes();
  string(7, base, codes);
  g_ram[0x0ACA] = 7;
  g_ram[0x0ACB] = first;
  g_cpu.a = 0x12F4;
  g_cpu.x = 0x0056;
  g_cpu.y = 0x0078;
  EXPECT_EQ(call_jsr(bank_02_EB55_M1X1), 0);
  EXPECT_EQ(g_cleared, std::vector<uint8_t>{first}) << "one block clear, at the first cell";
  EXPECT_EQ(g_ram[0x0A8A], 0x06);
  EXPECT_EQ(g_ram[0x0A8D], 0x7E);
  EXPECT_EQ(g_ram[0x0ACE], 0x00) << "the whole budget spent";
  EXPECT_EQ(g_ram[0x0ACD], first & 0x08);
  EXPECT_EQ(g_ram[0x0ACF], base);
  EXPECT_EQ(g_cpu.a & 0xFF, 0xF4) << "A's low byte";
  EXPECT_EQ(g_cpu.x, 0x0056);
  EXPECT_EQ(g_cpu.y, 0x0078);
  EXPECT_EQ(g_cpu.db, 0x55);
  // The pulls after the PLP leave N and Z from the pulled A.
  EXPECT_EQ(g_cpu.p & ~0x82, (kM1X1 | 0xC3) & ~0x82);
  EXPECT_EQ(g_cpu.flag_n, 1);
  EXPECT_EQ(g_cpu.flag_z, 0);
  EXPECT_EQ(g_cpu.flag_v, 1);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  return g_drawn;
}

// The cells a string of 56 drawn cells visits from `first`.
std::vector<uint8_t> indices(const std::vector<Cell>& cells) {
  std::vector<uint8_t> out;
  for (const Cell& c : cells) out.push_back(c.index);
  return out;
}

std::vector<uint8_t> column(uint8_t first) {
  std::vector<uint8_t> out;
  uint8_t n = first;
  const uint8_t half = first & 0x08;
  for (int i = 0; i < 56; i++) {
    out.push_back(n);
    n++;
    if ((n & 0x08) != half) n = (uint8_t)(n + 8);
  }
  return out;
}

// ---------------------------------------------------------------- $EB55

TEST(Unit02_E800Glyphs, EachCodeGivesItsCellsGlyphAndMode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> codes;
    std::vector<Cell> drawn;  // from cell $10, glyph base $20
    uint8_t end;              // [$CB] after the 56 cells
  } cases[] = {
      // Each string ends with a skipped run of count 0, which spends the rest.
      {"$05: one cell, mode $02", {0x05, 0xC0}, {{0x10, 0x25, 0x02}}, 0x80},
      {"$65: bits 5 and 6 are mode bits 3 and 4", {0x65, 0xC0}, {{0x10, 0x25, 0x1A}}, 0x80},
      {"$83 $27: three cells of offset 7, mode $0A",
       {0x83, 0x27, 0xC0},
       {{0x10, 0x27, 0x0A}, {0x11, 0x27, 0x0A}, {0x12, 0x27, 0x0A}},
       0x80},
      {"$C3: three cells skipped, then one byte on", {0xC3, 0x05, 0xC0}, {{0x13, 0x25, 0x02}}, 0x80},
      {"$C8: the skip crosses into the next row", {0xC8, 0x1F, 0xC0}, {{0x20, 0x3F, 0x02}}, 0x80},
      {"$C0: every cell skipped", {0xC0}, {}, 0x80},
      {"$82 $E4: glyph byte bits 5 and 6", {0x82, 0xE4, 0xC0}, {{0x10, 0x24, 0x1A}, {0x11, 0x24, 0x1A}}, 0x80},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(draw(0x10, 0x20, k.codes), k.drawn);
    EXPECT_EQ(g_ram[0x0ACB], k.end);
  }
}

TEST(Unit02_E800Glyphs, ARunOfCountZeroLastsUntilTheBudgetIsSpent) {
  const std::vector<Cell> cells = draw(0x00, 0x00, {0x80, 0x21, 0x05});
  ASSERT_EQ(cells.size(), 56u);
  for (const Cell& c : cells) EXPECT_EQ(c.glyph, 0x01);
  EXPECT_EQ(cells.back().mode, 0x0A);
  EXPECT_EQ(g_ram[0x0ACB], 0x70);
}

// The cells walk an 8-cell-wide half of the sheet's rows; a string that asks
// for fewer than 56 cells goes on with the bytes after it.
TEST(Unit02_E800Glyphs, TheCellsWalkTheColumnOfTheFirstCell) {
  struct Case {
    uint8_t first, end;
  } cases[] = {{0x00, 0x70}, {0x08, 0x78}, {0x04, 0x74}, {0xF8, 0x68}, {0xFF, 0x6F}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.first);
    const std::vector<Cell> cells = draw(k.first, 0x00, {0x81, 0x01, 0x81, 0x02, 0x81, 0x03, 0xB5, 0x04});
    EXPECT_EQ(indices(cells), column(k.first));
    EXPECT_EQ(g_ram[0x0ACB], k.end);
    ASSERT_EQ(cells.size(), 56u);
    EXPECT_EQ(cells[0].glyph, 0x01);
    EXPECT_EQ(cells[2].glyph, 0x03);
    EXPECT_EQ(cells[55].glyph, 0x04);
  }
  EXPECT_EQ(column(0x04)[4], 0x10);
  EXPECT_EQ(column(0x04)[55], 0x73);
}

// The glyph number is (base + offset) modulo 256.
TEST(Unit02_E800Glyphs, TheGlyphBaseWrapsWithTheOffset) {
  EXPECT_EQ(draw(0x00, 0xF8, {0x0A, 0xC0}), (std::vector<Cell>{{0x00, 0x02, 0x02}}));
}

// A code pointer that reaches $2000 in bank $0B would read a hardware
// register: the routine hands the rest to the interpreter at that read.
TEST(Unit02_E800Glyphs, ACodeReadInTheIoWindowHandsOver) {
  struct Case {
    uint16_t codes;  // where the first code lies
    std::vector<uint8_t> bytes;
    uint32_t site;
  } cases[] = {
      {0x2000, {}, 0x02EB88},
      // The count byte below the window, the glyph byte the first in it.
      {0x1FFF, {0x83}, 0x02EBA0},
      // A single cell or a skip below it: the next code is the first in it.
      {0x1FFF, {0x01}, 0x02EB88},
      {0x1FFF, {0xC1}, 0x02EB88},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.codes);
    enter(kM1X1, 0x55);
    interpreter_finishes();
    rom_word(0x0BF08F, (uint16_t)(k.codes - 2));
    for (size_t i = 0; i < k.bytes.size(); i++) g_ram[k.codes + i] = k.bytes[i];
    g_ram[0x0ACA] = 0;
    call_jsr(bank_02_EB55_M1X1);
    EXPECT_EQ(tier_sites().back(), k.site);
    EXPECT_EQ(g_drawn.size(), k.bytes == std::vector<uint8_t>{0x01} ? 1u : 0u);
  }
}

// ---------------------------------------------------------------- $EBD2

TEST(Unit02_E800Glyphs, TheRecordLookupGivesTheCodePointerAndTheBase) {
  struct Case {
    uint8_t r;
    uint16_t first, second;
  } cases[] = {{0x00, 0x8000, 0x0012}, {0x01, 0xFFFE, 0xABCD}, {0xFF, 0x9ABC, 0x3456}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.r);
    enter(kM1X0 | 0x43, 0x55);
    rom_word(0x0BF08F + 4 * k.r, k.first);
    rom_word(0x0BF091 + 4 * k.r, k.second);
    g_cpu.a = (uint16_t)(0x7700 | k.r);
    g_cpu.x = 0x1111;
    g_cpu.y = 0x2222;
    EXPECT_EQ(call_jsr(bank_02_EBD2_M1X0), 0);
    EXPECT_TRUE(tier_sites().empty());
    const uint16_t x = (uint16_t)(k.first + 2);
    EXPECT_EQ(g_cpu.x, x);
    EXPECT_EQ(g_cpu.y, k.second);
    EXPECT_EQ(g_cpu.a, (uint16_t)((x & 0xFF00) | k.r)) << "B = the high byte of X";
    // The PLA after the PLP gives N and Z of the record number.
    EXPECT_EQ(g_cpu.p & ~0x82, (kM1X0 | 0x43) & ~0x82);
    EXPECT_EQ(g_cpu.flag_z, k.r == 0);
    EXPECT_EQ(g_cpu.flag_n, k.r >= 0x80);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  // Record $FF: its four bytes are $0B:F48B-$F48E.
  EXPECT_EQ(0x0BF08F + 4 * 0xFF, 0x0BF48B);
}

// ---------------------------------------------------------------- $EBEB

TEST(Unit02_E800Glyphs, ADrawnCellHandsOverAtTheMultiplierWithTheGlyphNumber) {
  for (uint8_t db : {0x0B, 0x00, 0x80, 0xBF}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    g_ram[0x0A90] = 0x1A;
    g_ram[0x0ACF] = 0xF8;
    g_ram[0x0AD0] = 0x0A;
    g_ram[0x0ACB] = 0x33;
    std::vector<CpuState> at;
    g_fake->on_tier_down = [&](CpuState* c) { at.push_back(*c); };
    EXPECT_EQ(call_jsr(bank_02_EBEB_M1X0), 0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02EBFE});
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].a & 0xFF, 0x02) << "$F8 + $0A";
    EXPECT_EQ(g_ram[0x0A90], 0x1E) << "the port bit set";
    EXPECT_EQ(g_ram[0x0ACB], 0x33) << "the index moves on in the interpreter";
    EXPECT_EQ(at[0].s, 0x01EE - 2) << "A and P pushed";
    EXPECT_TRUE(g_fake->regs.empty()) << "no register touched natively";
  }
}

// With a DB whose bit 6 is set the multiplier's addresses are memory and the
// routine runs on to its first tile copy, which hands over at the port; the
// glyph's address and the upper tile's address are in place by then.
TEST(Unit02_E800Glyphs, TheCellsAddressesComeFromTheProductTheSetAndTheIndex) {
  struct Case {
    uint8_t set, index;
    uint16_t product, source, tile;
  } cases[] = {{0x00, 0x00, 0x0030, 0xBFF1, 0x7800},
               {0x80, 0x10, 0x0030 * 86, 0xFFE1, 0x7A00},
               {0x01, 0xFF, 0x0030 * 87, 0x0011, 0x97E0},
               {0x00, 0x07, 0x2FD0, 0xEF91, 0x78E0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.set << " " << (int)k.index);
    enter(kM1X0, 0x7E);
    g_ram[0x0A90] = 0x02;
    g_ram[0x0ACC] = k.set;
    g_ram[0x0ACB] = k.index;
    g_ram[0x0ACF] = 0x10;
    g_ram[0x0AD0] = 0x05;
    set_ram_word(0x4216, k.product);
    std::vector<uint16_t> source, tile;
    g_fake->on_tier_down = [&](CpuState*) {
      source.push_back(ram_word(0x0A8B));
      tile.push_back(ram_word(0x0A8E));
    };
    call_jsr(bank_02_EBEB_M1X0);
    ASSERT_FALSE(tier_sites().empty());
    EXPECT_EQ(tier_sites()[0], 0x02E1E3) << "the tile copy's port address";
    EXPECT_EQ(g_ram[0x4202], 0x15) << "the glyph number";
    EXPECT_EQ(g_ram[0x4203], 0x30);
    EXPECT_EQ(source[0], k.source);
    EXPECT_EQ(tile[0], k.tile);
  }
}

TEST(Unit02_E800Glyphs, ASkippedCellOnlyMovesTheIndexOn) {
  struct Case {
    uint8_t mode, index, after;
  } cases[] = {{0x00, 0x21, 0x22}, {0x00, 0xFF, 0x00}, {0x1D, 0x40, 0x41}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.index);
    enter(kM1X0 | 0x81, 0x0B);
    g_ram[0x0A90] = k.mode;
    g_ram[0x0ACB] = k.index;
    g_cpu.a = 0x4455;
    EXPECT_EQ(call_jsr(bank_02_EBEB_M1X0), 0);
    EXPECT_TRUE(tier_sites().empty());
    EXPECT_EQ(g_ram[0x0ACB], k.after);
    EXPECT_EQ(g_ram[0x0A90], k.mode);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x55);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x01) << "the caller's flags, N and Z of the pulled A";
    EXPECT_TRUE(g_fake->regs.empty());
  }
}

// ---------------------------------------------------------------- $EC45

TEST(Unit02_E800Glyphs, TheBlockClearAlwaysHandsOverAtThePortBank) {
  for (uint8_t db : {0x0B, 0x00, 0x7E, 0xC0})
    for (uint8_t p : {(uint8_t)kM1X0, (uint8_t)(kM1X0 | 0xCB)}) {
      SCOPED_TRACE(testing::Message() << (int)db << " " << (int)p);
      enter(p, db, 0x1234);
      g_ram[0x0ACB] = 0x44;
      std::vector<CpuState> at;
      g_fake->on_tier_down = [&](CpuState* c) { at.push_back(*c); };
      EXPECT_EQ(call_jsr(bank_02_EC45_M1X0), 0);
      EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02EC4F});
      ASSERT_EQ(at.size(), 1u);
      EXPECT_EQ(at[0].d, 0x2100);
      EXPECT_EQ(at[0].flag_z, 0);
      EXPECT_EQ(at[0].flag_n, 0);
      EXPECT_EQ(at[0].s, 0x01EE - 3);
      EXPECT_EQ(ram_word(0x01EC), 0x1234) << "D on the stack";
      EXPECT_EQ(g_ram[0x01EE], p) << "then P";
      EXPECT_TRUE(g_fake->regs.empty());
      EXPECT_TRUE(calls_of("interp_call").empty());
    }
}

// ---------------------------------------------------------------- $EB30

TEST(Unit02_E800Glyphs, TheClaimTakesTheFirstFreeSlotOfFour) {
  struct Case {
    uint8_t mask, after, a;
  } cases[] = {{0x00, 0x01, 0xA1}, {0x05, 0x07, 0xA2}, {0x07, 0x0F, 0xA4}, {0x0F, 0x0F, 0xFF},
               {0xFF, 0xFF, 0xFF}, {0xF0, 0xF1, 0xA1}, {0xFE, 0xFF, 0xA1}, {0x0B, 0x0F, 0xA3}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (int)db << " mask " << (int)k.mask);
      enter(kM1X1 | 0xC3, db, 0x0300);
      for (int i = 0; i < 4; i++) {
        rom(0x02EB51 + i) = (uint8_t)(0xA1 + i);
        g_ram[0xEB51 + i] = (uint8_t)(0xA1 + i);
      }
      g_ram[0x03C8] = k.mask;
      g_cpu.a = 0x9900;
      g_cpu.x = 0x0012;
      g_cpu.y = 0x0034;
      EXPECT_EQ(call_jsr(bank_02_EB30_M1X1), 0);
      EXPECT_TRUE(tier_sites().empty());
      EXPECT_EQ(g_ram[0x03C8], k.after);
      EXPECT_EQ(g_cpu.a, 0x9900 | k.a);
      EXPECT_EQ(g_cpu.x, 0x0012);
      EXPECT_EQ(g_cpu.y, 0x0034);
      EXPECT_EQ(g_cpu.p, kM1X1 | 0xC3) << "every flag as at entry";
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// The mask byte at D + $C8 in the I/O window hands over at the test-and-set.
TEST(Unit02_E800Glyphs, TheClaimHandsOverWhenItsMaskIsARegister) {
  struct Case {
    uint16_t d;
    long site;
  } cases[] = {{0x1F37, -1}, {0x1F38, 0x02EB3D}, {0x5F37, 0x02EB3D}, {0x5F38, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    enter(kM1X1, 0x02, k.d);
    EXPECT_EQ(call_jsr(bank_02_EB30_M1X1), 0);
    EXPECT_EQ(tier_pc(), k.site < 0 ? -1 : (long)(k.site & 0xFFFF));
  }
}

TEST(Unit02_E800Glyphs, TheEntriesHandOverWithTheStackInTheWindow) {
  const auto setup = [] {
    g_cpu.pb = 0x02;
    g_cpu.db = 0x0B;
    g_cpu.d = 0x0A00;
  };
  expect_entry_hand_overs(bank_02_EB30_M1X1, 0xEB30, [&] {
    setup();
    rh_unpack_p(&g_cpu, kM1X1);
  });
  expect_entry_hand_overs(bank_02_EBD2_M1X0, 0xEBD2, [&] {
    setup();
    rh_unpack_p(&g_cpu, kM1X0);
  });
  expect_entry_hand_overs(bank_02_EBEB_M1X0, 0xEBEB, [&] {
    setup();
    rh_unpack_p(&g_cpu, kM1X0);
  });
  expect_entry_hand_overs(bank_02_EC45_M1X0, 0xEC45, [&] {
    setup();
    rh_unpack_p(&g_cpu, kM1X0);
  });
}

}  // namespace
