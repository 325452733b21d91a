// The routines of $01:C800-$CFFF on the console core (tests/game/harness.h
// over SnesInit), entered from a JSR caller in bank $01 with DB $01 and DB
// $7E: every scenario's native runs are compared with interpreted ones at
// every boundary. With DB $01 the VRAM routines and the multiplier of the
// callees hand over at their first register store; with DB $7E they run as
// memory stores, and the multiplier's product is the work-RAM word at $4216.
// $01:82D0 runs as the stand-in of its window's listing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

// The 29 records of 26 bytes fill $1A72-$1D63, below the I/O window at $2000; the guard cases
// reach that window with X values past the last record.
constexpr uint32_t kRecords = 0x1A72;
constexpr uint16_t kSize = 26;

// Record 3, for example, starts at $1A72 + 78 = $1AC0.
uint32_t rec(int i) { return kRecords + kSize * (uint32_t)i; }

// The game's tables as the tests give them (see the routines test): kind
// frames, frame bytes, the four directions, the OAM slots.
void tables() {
  // The word for kind k is stored low byte first, so kind 3 gives C0 00. A block of 0x40 bytes
  // holds eight frames of eight bytes, two for each facing.
  for (uint32_t k = 0; k < 8; k++) {
    const uint16_t w = (uint16_t)(0x40 * k);
    set_rom(0x00FDCA + 2 * k, {(uint8_t)w, (uint8_t)(w >> 8)});
  }
  // Both high kinds index the same word table: $FDCA + 2 * $3E is $FE46 and $FDCA + 2 * $FF is
  // $FFC8. Their blocks at $0400 and $0500 lie inside the 0x600 frame bytes filled below.
  set_rom(0x00FE46, {0x00, 0x04});
  set_rom(0x00FFC8, {0x00, 0x05});
  for (uint32_t i = 0; i < 0x600; i++) set_rom(0x00F13C + i, {(uint8_t)(i & 1 ? (i * 0x25) & 0xC1 : i * 7 + 3)});
  // One signed x, y pair per direction: 0 is (0, -1), 1 is (1, 0), 2 is (0, 1) and 3 is (-1, 0).
  set_rom(0x0190D5, {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00});
  for (uint32_t n = 0; n < 29; n++) set_rom(0x01A63A + 4 * n, {(uint8_t)(16 * n), (uint8_t)((16 * n) >> 8), 0, 0});
}

// Gives every scenario the same tables besides its own setup. The tier starts at -2; a case with a
// known outcome overwrites it, with -1 when no hand-over is expected or with the address of the
// hand-over.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k = scenario(name, target, false, p, db, tables, std::move(setup));
  k.tier = -2;
  return k;
}

// In motion, bits 6-7 are the speed and bits 4-5 the facing: 0xD0 is speed 3, facing 1. A flags
// byte of 0xFF marks a free slot.
struct Rec {
  uint8_t flags, motion, kind;
  uint16_t x, y;
  uint8_t counter;
};

// The eight tile bytes get distinct values E1 to E8, so a swapped or shifted copy shows. Record i
// stands on cell (2 + i, 3) and has i as its lookup key at +$19.
void put(int i, const Rec& r) {
  const uint32_t a = rec(i);
  g_ram[a] = r.flags;
  for (uint32_t k = 1; k <= 8; k++) g_ram[a + k] = (uint8_t)(0xE0 + k);
  g_ram[a + 0x0B] = (uint8_t)(2 + i);
  g_ram[a + 0x0C] = 3;
  g_ram[a + 0x0E] = r.motion;
  g_ram[a + 0x10] = r.kind;
  set_word(a + 0x11, 0x0120);
  set_word(a + 0x13, r.x);
  set_word(a + 0x15, r.y);
  g_ram[a + 0x17] = r.counter;
  g_ram[a + 0x19] = (uint8_t)i;
}

// A 16-cell-wide field map whose cells' attribute words have class 7 (no
// handler), the slot table as DB $7E sees it and the product word.
void field(uint16_t product) {
  g_ram[0x1924] = 16;
  for (uint32_t i = 0; i < 0x200; i++) g_ram[0x18000 + i] = (uint8_t)(i * 5);
  // Each cell value indexes this table by its low seven bits, hence 128 words. Value 10 alone gets
  // a class other than 7, which makes it the one value with a handler.
  for (uint32_t v = 0; v < 128; v++) set_word(0x1D174 + 2 * v, v == 10 ? 0x0020 : 0x0070);
  for (uint32_t n = 0; n < 29; n++) set_word(0xA63A + 4 * n, (uint16_t)(16 * n));
  set_word(0x4216, product);
}

// ---------------------------------------------------------------- values

TEST(Unit01_C800Console, TheUpdatePassMovesTheActiveRecords) {
  for (uint8_t db : {0x01, 0x7E}) {
    // Record 0 moves one pixel up. Record 3 faces right but takes direction 2 from its flags, so
    // it moves three pixels down, and its counter 2 - 3 goes negative, which finishes it. Record 5
    // has flags 0x20 and must be passed over.
    Scenario k = one("CAED values", 0x01CAED, kM1X0 | 0x01, db, [] {
      for (int i = 0; i < 29; i++) g_ram[rec(i)] = 0xFF;
      put(0, {0x10, 0x40, 1, 0x0100, 0x0100, 0x0F});
      put(3, {0x92, 0xD0, 2, 0x0200, 0x0200, 0x02});
      put(5, {0x20, 0x40, 1, 0x0100, 0x0100, 0x0F});
    });
    both(k, [] {
      EXPECT_EQ(word(rec(0) + 0x15), 0x00FF);
      EXPECT_EQ(word(rec(3) + 0x15), 0x0203);
      EXPECT_EQ(g_ram[rec(3)], 0x00) << "finished";
      EXPECT_EQ(word(rec(5) + 0x15), 0x0100);
      // Record 3 owns the sprite slots from $0C00 + 16 * 3; the tile word is the upper half of
      // each four-byte entry, hence $0C32.
      for (uint32_t s = 0; s < 4; s++) EXPECT_EQ(word(0x0C32 + 4 * s), word(rec(3) + 1 + 2 * s));
      // The pass ends after 22 of the 29 records.
      EXPECT_EQ(word(0x1973), 0x0016);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_C800Console, TheVramClearWritesEverySixteenthWord) {
  // Sixteen passes start at $6B00 + 3 and step by 16 words: X keeps the start $6B03, and A ends
  // one step past the last word, at $6B03 + $100 = $6C03.
  Scenario k = one("CCC2 values", 0x01CCC2, kM1X0, 0x01, [] {
    set_word(0x192B, 0x0003);
    set_word(0x192D, 0x6B00);
    set_word(0x192F, 0x0010);
  });
  both(k, [] {
    EXPECT_EQ(g_cpu.a, 0x6C03);
    EXPECT_EQ(g_cpu.x, 0x6B03);
    EXPECT_EQ(g_cpu.y, 0);
    EXPECT_EQ(g_cpu.p & 0x30, 0);
  });
}

TEST(Unit01_C800Console, TheCellAdvanceUsesTheMultiplierOfTheConsole) {
  // Column 3, row 2 in a map 64 cells wide is index 3 + 2 * 64 = 131, or $83. The work-RAM product
  // is left at 0, so the right cell is reached through the console's own multiplier.
  Scenario k = one("C95F values", 0x01C95F, kM1X0 | 0x80, 0x01, [] {
    field(0);
    g_ram[0x1924] = 64;
    set_word(0x0E89, 0x0203);
    g_ram[0x18083] = 0x04;
    set_word(0x1900, 0x01C0);
    set_word(0x1902, 0x00D0);
  });
  both(k, [] {
    EXPECT_EQ(g_ram[0x18083], 0x05);
    EXPECT_EQ(word(0x19BD), 4);
    EXPECT_EQ(word(0x19BF), 2);
    // Row 2 and column 4 of the redraw position give $4000 + $80 + 8 = $4088.
    EXPECT_EQ(word(0x195F), 0x4000 + 0x40 * 2 + 2 * 4);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x80);
  });
}

// ---------------------------------------------------------------- differential

void steps(std::vector<Scenario>& t, uint8_t db) {
  // The numeric names read speed/counter. The rows cover the early return (0/5), a finish (0/0,
  // 3/2, 1/90), the ten-bit wrap on x in both directions, directions taken from the flags and the
  // two kinds with blocks of their own.
  struct Row {
    const char* name;
    Rec r;
    uint8_t p;
  } rows[] = {
      {"0/5", {0x10, 0x20, 1, 0x0100, 0x0080, 5}, kM1X0},
      {"0/4", {0x10, 0x20, 1, 0x0100, 0x0080, 4}, kM1X0},
      {"0/0", {0x10, 0x20, 1, 0x0100, 0x0080, 0}, kM1X0},
      {"3/2", {0x10, 0xE0, 2, 0x0100, 0x0080, 2}, kM1X0},
      {"1/90", {0x10, 0x60, 2, 0x0100, 0x0080, 0x90}, kM1X0 | 0x08},
      {"3FF+1", {0x10, 0x50, 1, 0x03FF, 0x0400, 0x0F}, kM1X0},
      {"0-2", {0x10, 0xB0, 1, 0x0000, 0x0010, 0x0F}, kM1X0},
      {"B2", {0xB2, 0x40, 1, 0x0100, 0x0100, 0x0F}, kM1X0},
      {"92", {0x92, 0x50, 1, 0x0100, 0x0100, 0x07}, kM1X0},
      {"3E", {0x10, 0x70, 0x3E, 0x0100, 0x0100, 0x0F}, kM1X0},
      {"kind FF", {0x10, 0x50, 0xFF, 0x0100, 0x0100, 0x0F}, kM1X0},
  };
  for (const Row& row : rows) {
    // The step expects D at the record base and X as the record's byte offset, as the update pass
    // supplies them; record 4 is at X = 104.
    Scenario k = one(std::string("CB53 ") + row.name + " db " + hex(db), 0x01CB53, row.p, db, [r = row.r] {
      put(4, r);
      set_regs(0x1234, kSize * 4, 0x5678);
    });
    k.d = 0x1A72;
    k.tier = -1;
    t.push_back(k);
  }
  // Doubled as bytes, $40 turns into $80, which is negative, and $80 turns into 0. This setup
  // replaces direction 1's pair from tables, so it has to take effect after them.
  Scenario k = one("CB53 speed 2 db " + hex(db), 0x01CB53, kM1X0, db, [] {
    set_rom(0x0190D7, {0x40, 0x80});
    put(2, {0x10, 0x90, 1, 0x0100, 0x0100, 0x0F});
    set_regs(0, kSize * 2, 0);
  });
  k.d = 0x1A72;
  t.push_back(k);
}

void passes(std::vector<Scenario>& t, uint8_t db) {
  // Record 7 returns early on its odd counter, record 9 finishes at once, and record 1 is
  // inactive. Records 21 and 22 lie on either side of the end of the pass.
  Scenario k = one("CAED db " + hex(db), 0x01CAED, kM1X0 | 0x41, db, [] {
    for (int i = 0; i < 29; i++) g_ram[rec(i)] = 0xFF;
    put(0, {0x10, 0x40, 1, 0x0100, 0x0100, 0x0F});
    put(1, {0x00, 0x40, 1, 0x0100, 0x0100, 0x0F});
    put(7, {0x90, 0x20, 1, 0x0100, 0x0100, 0x05});
    put(9, {0x10, 0xC0, 1, 0x0100, 0x0100, 0x00});
    put(21, {0x30, 0x80, 3, 0x0100, 0x0100, 0x0F});
    put(22, {0x10, 0x40, 1, 0x0100, 0x0100, 0x0F});
  });
  k.tier = -1;
  t.push_back(k);
  k = one("CAED free db " + hex(db), 0x01CAED, kM1X0, db, [] {
    for (int i = 0; i < 29; i++) g_ram[rec(i)] = 0xFF;
  });
  k.tier = -1;
  t.push_back(k);
}

void cell_steps(std::vector<Scenario>& t, uint8_t db) {
  for (uint8_t motion : {0x3F, 0x40, 0x80, 0xC0}) {
    // With direction 2 in $192B, record 6 goes from (8, 3) to (8, 4). The cell read is 48 + 8 = 56
    // or, with the real multiplier, 64 + 8 = 72; their values 24 and 104 both have class 7.
    Scenario k = one("CC82 " + hex(motion) + " db " + hex(db), 0x01CC82, kM1X0 | 0x01, db, [motion] {
      field(48);
      put(6, {0x92, motion, 1, 0x0100, 0x0100, 0});
      g_ram[0x192B] = 2;
      set_regs(0x4321, kSize * 6, 0x0EEE);
    });
    // With DB $01 the multiplier is a real register, so the run without a hand-over is expected
    // for DB $7E alone.
    if (db == 0x7E) k.tier = -1;
    t.push_back(k);
  }
  // Cell value 10 has a handler: its indirect jump runs in the interpreter.
  Scenario k = one("CC82 handler db " + hex(db), 0x01CC82, kM1X0, db, [] {
    field(48);  // the cell ahead, (8, 4): index 56 with the word, 72 with the multiplier
    // Value 10 sits at both possible indices, so the handler is reached under either DB; the zeros
    // elsewhere have class 7.
    for (uint32_t i = 0; i < 0x200; i++) g_ram[0x18000 + i] = i == 56 || i == 72 ? 10 : 0;
    put(6, {0x92, 0x40, 1, 0x0100, 0x0100, 0});
    g_ram[0x192B] = 2;
    set_regs(0, kSize * 6, 0);
  });
  t.push_back(k);
}

void small(std::vector<Scenario>& t, uint8_t db) {
  const std::string b = " db " + hex(db);
  for (uint8_t map : {0x00, 0x07}) {
    Scenario k = one("CAB8 " + hex(map) + b, 0x01CAB8, kM0X0 | 0xC3, db, [map] { g_ram[0x0E91] = map; });
    k.tier = map ? 0x0182D0 : -1;
    t.push_back(k);
  }
  for (uint8_t p : {kM0X0, kM1X0})
    for (uint16_t a : {0x123E, 0x00FF, 0x0003}) {
      Scenario k = one("CACF " + hex(a) + " " + hex(p) + b, 0x01CACF, p, db, [a] {
        field(0);
        put(4, {0x10, 0x40, 1, 0, 0, 0});
        put(6, {0x10, 0x40, 1, 0, 0, 0});
        // The low byte names the record whose tile words go to the sprite slots: record 4, the one
        // at X itself, for A = 3, otherwise record 6.
        set_word(0x19E7, a == 0x0003 ? 0x0104 : 0x7706);
        set_regs(a, kSize * 4, 0x0BCD);
      });
      k.tier = -1;
      t.push_back(k);
    }
  // The low four bits of the parameter are compared with whole key bytes. Keys from $10 up cannot
  // match: 5 finds nothing, $F0 finds record 0, and $13 finds record 3 before record 8.
  for (uint8_t param : {0x05, 0xF0, 0x13}) {
    Scenario k = one("CF9E " + hex(param) + b, 0x01CF9E, kM1X0, db, [param] {
      for (int i = 0; i < 29; i++) g_ram[rec(i) + 0x19] = (uint8_t)(0x10 + i);
      g_ram[rec(3) + 0x19] = 0x03;
      g_ram[rec(8) + 0x19] = 0x03;
      g_ram[rec(0) + 0x19] = 0x00;
      g_ram[0x19EE] = param;
    });
    k.tier = -1;
    t.push_back(k);
  }
  for (uint8_t dir : {0x80, 0x01, 0x02, 0x03}) {
    Scenario k = one("CECA " + hex(dir) + b, 0x01CECA, kM1X0 | 0x08, db, [dir] {
      g_ram[0x19D7] = dir;
      // Column $FF, row 0: a step right wraps the column and a step up wraps the row, with no
      // carry between the two bytes.
      set_word(0x0E89, 0x00FF);
      // These bytes differ from the ROM table, FF 01 against 00 FF for direction 0, so a read
      // through the wrong bank changes the sum.
      set_word(0x90D5, 0x01FF);  // the table as DB $7E shows it
      set_word(0x90D7, 0xFF01);
      set_word(0x90D9, 0x0101);
      set_word(0x90DB, 0x00FF);
    });
    k.tier = -1;
    t.push_back(k);
  }
}

void advances(std::vector<Scenario>& t, uint8_t db) {
  struct Row {
    uint16_t pos;
    uint8_t cell, cur;
  } rows[] = {{0x0203, 0x04, 0x10}, {0x0203, 0xFF, 0xFF}, {0x0102, 0x7F, 0x00}, {0x0102, 0x80, 0x00}};
  for (const Row& r : rows) {
    Scenario k = one("C95F " + hex(r.pos) + " " + hex(r.cell) + " db " + hex(db), 0x01C95F, kM1X0 | 0x01, db, [r] {
      // The product must match the row for DB $7E: position $0203 gives 32, and the cell index is
      // 32 + 3 = 35.
      field((uint16_t)((r.pos >> 8) * 16));
      set_word(0x0E89, r.pos);
      g_ram[0x18000 + (r.pos & 0xFF) + (r.pos >> 8) * 16u] = r.cell;
      g_ram[0x19D3] = r.cur;
      for (uint32_t v = 0; v < 128; v++) {
        g_ram[0x1D0F4 + v] = (uint8_t)(0x80 | v);
        for (uint32_t b = 0; b < 4; b++) g_ram[0x1CEF4 + 4 * v + b] = (uint8_t)(v * 4 + b);
      }
      set_word(0x1900, 0x01C0);
      set_word(0x1902, 0x00D0);
    });
    t.push_back(k);
  }
}

void vram(std::vector<Scenario>& t, uint8_t db) {
  auto args = [] {
    set_word(0x1935, 0x6700);
    g_ram[0x1937] = 0x7E;
    set_word(0x1938, 0x1000);
    set_word(0x193A, 0x0020);
    set_word(0x192B, 0x0003);
    set_word(0x192D, 0x6B00);
    set_word(0x192F, 0x0010);
    fill(0x1000, 0x20, 7);
  };
  // Bit 6 of the bank separates banks $00-$3F and $80-$BF, which show the registers at
  // $2000-$5FFF, from those that do not.
  const bool io = (db & 0x40) == 0;
  Scenario k = one("CF31 db " + hex(db), 0x01CF31, kM1X0, db, args);
  k.tier = io ? 0x01CF33 : -1;
  t.push_back(k);
  k = one("CCC2 db " + hex(db), 0x01CCC2, kM1X0, db, args);
  k.tier = io ? 0x01CCC4 : -1;
  if (!io && db != 0x7E) k.cuts_per_pc = 1;  // the count is the ROM's word
  t.push_back(k);
}

// Entry S $1FFA runs natively, $1FFB hands the routine over at its entry.
void stacks(std::vector<Scenario>& t) {
  const uint32_t entries[] = {0x01C95F, 0x01CAED, 0x01CB53, 0x01CC82, 0x01CCC2, 0x01CECA, 0x01CF31, 0x01CF9E, 0x01CACF};
  for (uint32_t e : entries)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      // This S is the caller's: its JSR pushes two bytes, so $1FFC becomes $1FFA at the entry.
      Scenario k = one(hex(e) + " s " + hex(s), e, kM1X0, 0x7E, [] {
        field(0);
        for (int i = 0; i < 29; i++) g_ram[rec(i)] = 0xFF;
        // Keeps the clear at two passes; a count of 0 would mean 65536.
        set_word(0x192F, 2);
      });
      k.s = s;
      if (s == 0x1FFD) k.tier = (long)e;
      t.push_back(k);
    }
  Scenario k = one("CAB8 s 1FFD", 0x01CAB8, kM0X0, 0x7E, nullptr);
  k.s = 0x1FFD;
  k.tier = 0x01CAB8;
  t.push_back(k);
}

// The record fields, the cell byte and the registers against the I/O window.
void guards(std::vector<Scenario>& t) {
  // $1A72 + $0576 + $17 is $1FFF, the last byte below the window. One more puts the counter at
  // $2000, and X = $0580 puts the motion byte there, which is reached earlier in the routine.
  for (auto [x, tier] : {std::pair{0x0576, -1L}, {0x0577, 0x01CC98L}, {0x0580, 0x01CC8CL}}) {
    Scenario k = one("CC82 X " + hex(x), 0x01CC82, kM1X0, 0x7E, [x = x] {
      field(0);
      g_ram[0x1A72 + x + 0x0E] = 0x40;
      set_regs(0, (uint16_t)x, 0);
    });
    k.tier = tier;
    t.push_back(k);
  }
  for (auto [x, tier] : {std::pair{0x0576, -1L}, {0x0577, 0x01CB6EL}}) {
    Scenario k = one("CB53 X " + hex(x), 0x01CB53, kM1X0, 0x7E, [x = x] {
      g_ram[0x1A72 + x + 0x0E] = 0x20;
      set_regs(0, (uint16_t)x, 0);
    });
    k.d = 0x1A72;
    k.tier = tier;
    t.push_back(k);
  }
  // Index $A000 is $7F:8000 + $A000 = $80:2000 and $DFFF is $80:5FFF. The indices just outside get
  // past the cell access and hand over later, at the call of $01:82D0.
  for (uint32_t i : {0x9FFFu, 0xA000u, 0xDFFFu, 0xE000u}) {
    Scenario k = one("C95F cell " + hex(i), 0x01C95F, kM1X0, 0x7E, [i] {
      field(0);
      g_ram[0x1924] = 0;
      set_word(0x0E89, (uint16_t)(i & 0xFF));
      set_word(0x4216, (uint16_t)(i & 0xFF00));
    });
    k.tier = i >= 0xA000 && i <= 0xDFFF ? 0x01C97B : 0x0182D0;
    t.push_back(k);
  }
  // The banks on both sides of the two edges of the register area.
  for (uint8_t db : {0x3F, 0x40, 0xBF, 0xC0}) vram(t, db);
}

// The parameter is the data bank DB the routines are entered with.
class Unit01_C800ConsoleDb : public ::testing::TestWithParam<uint8_t> {};

TEST_P(Unit01_C800ConsoleDb, TheObjectStepsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  steps(t, GetParam());
  check_all(GAME_LISTING_IMAGE, t, 700);
}

TEST_P(Unit01_C800ConsoleDb, TheUpdatePassesAndCellStepsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  passes(t, GetParam());
  cell_steps(t, GetParam());
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST_P(Unit01_C800ConsoleDb, TheSmallRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  small(t, GetParam());
  vram(t, GetParam());
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST_P(Unit01_C800ConsoleDb, TheCellAdvanceAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  advances(t, GetParam());
  check_all(GAME_LISTING_IMAGE, t, 60);
}

INSTANTIATE_TEST_SUITE_P(Db, Unit01_C800ConsoleDb, ::testing::Values(0x01, 0x7E));

TEST(Unit01_C800Console, TheGuardsHandOverOnBothSides) {
  std::vector<Scenario> t;
  guards(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_C800Console, TheStackGuardsHandOverAtTheEntries) {
  std::vector<Scenario> t;
  stacks(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_C800Console, ASixtyFiveThousandPassClearAgreesOnce) {
  // A count of 0 wraps on its first decrement and gives 65536 passes. The 16-bit address steps by
  // 16, so it returns to its start every 4096 passes.
  Scenario k = one("CCC2 65536", 0x01CCC2, kM1X0, 0x7E, [] {
    set_word(0x192B, 0x0001);
    set_word(0x192D, 0x2000);
    set_word(0x192F, 0x0000);
  });
  k.tier = -1;
  k.cuts_per_pc = 1;
  check_all(GAME_LISTING_IMAGE, {k}, 10);
}

}  // namespace
