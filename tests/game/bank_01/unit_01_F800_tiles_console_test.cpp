// The tile set builds of $01:FD7C and $01:FE0C, the mode index of $01:FE6C
// and the lone return $01:FE7A on the console core, where the WRAM port and
// the multipliers are real. Both builds load their own DB (an I/O bank)
// before their first port access, so they hand over there on every run and
// the interpreter drives the port, calling the tile expanders of $01:E800
// through the dispatch table. Values first (called directly and under the
// bounce owner), then each group against the interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"
#include "tests/game/bank_01/unit_01_F000_world.h"

namespace {

using namespace harness;
using namespace f000;

// ROM bytes of the image from a24 on, each from its index.
template <typename F>
void rom_fill(uint32_t a24, uint32_t n, F byte) {
  for (uint32_t i = 0; i < n; i++) {
    uint8_t* p = machine_rom(a24 + i);
    ASSERT_NE(p, nullptr) << std::hex << a24 + i;
    *p = byte(i);
  }
}

// The port points elsewhere before each build: the builds set it themselves.
void port_elsewhere() {
  snes_write(g_snes, 0x2181, 0x34);
  snes_write(g_snes, 0x2182, 0x12);
  snes_write(g_snes, 0x2183, 0x00);
}

// ---------------------------------------------------------------- field tile set

constexpr uint32_t kTiles = 0x1D274;     // $7F:D274
constexpr uint32_t kPalettes = 0x1F274;  // $7F:F274

uint8_t block_byte(uint32_t b, uint32_t j) { return (uint8_t)(b * 37 + j * 7 + 1); }
// Byte i of block b's palette nibbles; block 2 starts with $5A and $FF.
uint8_t nibbles(uint32_t b, uint32_t i) {
  if (b == 2 && i == 0) return 0x5A;
  if (b == 2 && i == 1) return 0xFF;
  return (uint8_t)(b * 29 + i * 11 + 3);
}

void field_world(const uint8_t (&slots)[8]) {
  for (int k = 0; k < 8; k++) g_ram[0x191A + k] = slots[k];
  for (uint8_t b : slots) {
    if (!(b & 0x80)) rom_fill(0x058C80 + 768u * b, 768, [b](uint32_t j) { return block_byte(b, j); });
    rom_fill(0x05F280 + 16u * b, 16, [b](uint32_t i) { return nibbles(b, i); });
  }
  for (uint32_t i = kTiles - 16; i < kPalettes + 256 + 16; i++) g_ram[i] = 0xAA;
  port_elsewhere();
  set_regs(0x1234, 0x5678, 0x9ABC);
}

void expect_field(const uint8_t (&slots)[8], uint8_t db) {
  for (int k = 0; k < 8; k++) {
    const uint8_t b = slots[k];
    SCOPED_TRACE(testing::Message() << "slot " << k << " block " << int(b));
    for (uint32_t t = 0; t < 32; t++) {
      const uint32_t at = kTiles + 32 * (32u * k + t);
      for (uint32_t r = 0; r < 8; r++) {
        const uint32_t src = 24 * t;
        const bool empty = b & 0x80;
        EXPECT_EQ(g_ram[at + 2 * r], empty ? 0 : block_byte(b, src + 2 * r)) << "tile " << t;
        EXPECT_EQ(g_ram[at + 2 * r + 1], empty ? 0 : block_byte(b, src + 2 * r + 1)) << "tile " << t;
        EXPECT_EQ(g_ram[at + 16 + 2 * r], empty ? 0 : block_byte(b, src + 16 + r)) << "tile " << t;
        EXPECT_EQ(g_ram[at + 17 + 2 * r], 0) << "tile " << t;
      }
    }
    for (uint32_t i = 0; i < 16; i++) {
      EXPECT_EQ(g_ram[kPalettes + 32 * k + 2 * i], nibbles(b, i) & 7) << i;
      EXPECT_EQ(g_ram[kPalettes + 32 * k + 2 * i + 1], nibbles(b, i) >> 4 & 7) << i;
    }
  }
  EXPECT_EQ(g_ram[kTiles - 1], 0xAA);
  EXPECT_EQ(g_ram[kPalettes + 256], 0xAA);
  EXPECT_EQ(g_cpu.x, 8);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.db, db);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit01_F800TilesConsole, TheFieldTileSetFollowsItsSlots) {
  // Block $21 is the last whose tiles lie below the palette nibbles at
  // $05:F280.
  struct Slots {
    const char* name;
    uint8_t slots[8];
  } const table[] = {
      {"all empty", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}},
      {"blocks 0 and 1 first", {0x00, 0x01, 0x80, 0x02, 0x03, 0x90, 0x21, 0x04}},
      {"palette bytes 5A and FF", {0x02, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}},
  };
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Slots& s : table) {
      Case c = make(std::string("FD7C ") + s.name, 0x01FD7C, db, [s] { field_world(s.slots); },
                    [s, db] { expect_field(s.slots, db); });
      c.k.tier = 0x01FD84;
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 4);
}

// The palette pass reads the nibbles of an empty slot too; blocks 0 and 1
// are read from $05:8C80 and $05:8F80, and $5A gives 2 and 5, $FF 7 and 7.
TEST(Unit01_F800TilesConsole, TheFieldTileSetReadsItsSources) {
  const uint8_t slots[8] = {0x00, 0x01, 0x02, 0x80, 0x80, 0x80, 0x80, 0x80};
  Case c = make("FD7C sources", 0x01FD7C, 0x01, [&slots] { field_world(slots); }, nullptr);
  c.k.tier = 0x01FD84;
  run_called(GAME_LISTING_IMAGE, c.k);
  EXPECT_EQ(g_ram[kTiles], *machine_rom(0x058C80));
  EXPECT_EQ(g_ram[kTiles + 32 * 31 + 15], *machine_rom(0x058C80 + 24 * 31 + 15));
  EXPECT_EQ(g_ram[kTiles + 32 * 32], *machine_rom(0x058F80));
  EXPECT_EQ(g_ram[kPalettes + 64], 2);
  EXPECT_EQ(g_ram[kPalettes + 65], 5);
  EXPECT_EQ(g_ram[kPalettes + 66], 7);
  EXPECT_EQ(g_ram[kPalettes + 67], 7);
  EXPECT_EQ(g_ram[kPalettes + 96], *machine_rom(0x05FA80) & 7) << "the empty slot's own nibbles";
}

// ---------------------------------------------------------------- fixed tile set

constexpr uint32_t kFixed = 0x14000;  // $7F:4000

uint8_t fixed_byte(uint32_t t, uint32_t j) { return (uint8_t)(t * 13 + j * 5 + 7); }

void fixed_world(uint8_t flags, const uint8_t (&first)[12], const uint8_t (&second)[12]) {
  rom_fill(0x049A20, 16 * 24, [](uint32_t i) { return fixed_byte(i / 24, i % 24); });
  rom_fill(0x04CA20, 80 * 24, [](uint32_t i) { return fixed_byte(16 + i / 24, i % 24); });
  rom_fill(0x018A15, 12, [&first](uint32_t i) { return first[i]; });
  rom_fill(0x018A21, 12, [&second](uint32_t i) { return second[i]; });
  g_ram[0x1910] = flags;
  for (uint32_t i = kFixed - 16; i < kFixed + 0xC10; i++) g_ram[i] = 0xAA;
  port_elsewhere();
  set_regs(0x1234, 0x5678, 0x9ABC);
}

void expect_fixed(const uint8_t (&masks)[12], uint8_t db) {
  for (uint32_t t = 0; t < 96; t++) {
    SCOPED_TRACE(testing::Message() << "tile " << t);
    const uint32_t at = kFixed + 32 * t;
    const bool recoloured = masks[t / 8] >> (7 - t % 8) & 1;
    for (uint32_t r = 0; r < 8; r++) {
      const uint8_t p0 = fixed_byte(t, 2 * r), p1 = fixed_byte(t, 2 * r + 1), p2 = fixed_byte(t, 16 + r);
      EXPECT_EQ(g_ram[at + 2 * r], p0);
      EXPECT_EQ(g_ram[at + 2 * r + 1], p1);
      EXPECT_EQ(g_ram[at + 16 + 2 * r], p2);
      EXPECT_EQ(g_ram[at + 17 + 2 * r], recoloured ? (uint8_t)(p0 | p1 | p2) : 0) << "row " << r;
    }
  }
  EXPECT_EQ(g_ram[kFixed - 1], 0xAA);
  EXPECT_EQ(g_ram[kFixed + 0xC00], 0xAA);
  EXPECT_EQ(g_cpu.a & 0xFF, 0);
  EXPECT_EQ(g_cpu.y, 0x4C00);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.db, db);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit01_F800TilesConsole, TheFixedTileSetIsRecolouredByItsMaskSet) {
  // The first set's byte 0 is $80: only tile 0 of its eight.
  static const uint8_t first[12] = {0x80, 0x00, 0x01, 0xFF, 0x00, 0x42, 0x00, 0x00, 0x18, 0x00, 0x00, 0x81};
  static const uint8_t second[12] = {0x00, 0x7F, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x00};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t flags : {0x7F, 0x80}) {
      Case c = make("FE0C flags " + hex(flags), 0x01FE0C, db, [flags] { fixed_world(flags, first, second); },
                    [flags, db] { expect_fixed(flags & 0x80 ? second : first, db); });
      c.k.tier = 0x01FE11;
      // The callees run natively from the interpreter: each of their PCs
      // is cut once.
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 4);
}

// ---------------------------------------------------------------- mode index and lone return

// The stand-in at $FE74 notes X at $1F00 and returns.
TEST(Unit01_F800TilesConsole, TheModeIndexEndsInTheInterpreter) {
  struct Mode {
    uint8_t mode;
    uint16_t x;
    uint8_t c;
  } const modes[] = {{3, 6, 0}, {0x83, 6, 1}, {7, 14, 0}, {0xC0, 0x80, 1}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Mode& m : modes) {
      Case c = make("FE6C mode " + hex(m.mode), 0x01FE6C, db, [m] {
        g_ram[0x1A4C] = m.mode;
        set_word(0x1F00, 0x5555);
        set_regs(0xABCD, 0x1111, 0x2222);
      }, [m] {
        EXPECT_EQ(word(0x1F00), m.x);
        EXPECT_EQ(g_cpu.x, m.x);
        EXPECT_EQ(g_cpu.a, m.x);
        EXPECT_EQ(g_cpu.y, 0x2222);
        EXPECT_EQ(g_cpu.flag_c, m.c);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
      c.k.tier = 0x01FE74;
      cases.push_back(c);
    }
  run_group(cases, 8);
}

TEST(Unit01_F800TilesConsole, TheLoneReturnReturns) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E}) {
    auto check = [] {
      EXPECT_EQ(g_cpu.a, 0x1234);
      EXPECT_EQ(g_cpu.x, 0x5678);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    };
    Case c = make("FE7A", 0x01FE7A, db, [] { set_regs(0x1234, 0x5678, 0x9ABC); }, check);
    c.k.tier = -1;
    cases.push_back(c);
    c = make("FE7A dispatched", 0x01FE7A, db, [] { set_regs(0x1234, 0x5678, 0x9ABC); }, check);
    c.k.call = Entry::Dispatch;
    cases.push_back(c);
  }
  run_group(cases, 1);
}

// ---------------------------------------------------------------- stack guards

// S = $1FFB at the entry hands the whole routine over; $1FFA runs to the
// first port access (the builds), to $FE74 (the mode index) or to the
// return.
TEST(Unit01_F800TilesConsole, TheStackGuardsStandAtTheWindowsEdge) {
  const uint8_t slots[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  static const uint8_t none[12] = {};
  struct Start {
    uint32_t at;
    long tier;  // at S = $1FFA
  } const starts[] = {{0x01FD7C, 0x01FD84}, {0x01FE0C, 0x01FE11}, {0x01FE6C, 0x01FE74}, {0x01FE7A, -1}};
  std::vector<Case> cases;
  for (const Start& e : starts)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Case c = make("stack " + hex(s), e.at, 0x7E, [slots] {
        field_world(slots);
        fixed_world(0, none, none);
      }, nullptr);
      c.k.s = s;
      c.k.tier = s == 0x1FFD ? (long)e.at : e.tier;
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 4);
}

}  // namespace
