// The table conversions ($02:A18E, $A1A4), the largest-word test ($02:A3E4),
// the packed flag words ($02:A40C with $A46B) and the store at $10D1
// ($02:A77E) on the execution core's fake machine. The record-base table of
// the selector $8F22 and the conversion tables are written into the fake
// cartridge (DB $02).
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

void enter(uint8_t p, uint8_t db = 0x02) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = 0x0400;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// ---------------------------------------------------------------- $A3E4

TEST(Unit02_A000Routines, TheLargestOfEntriesTwoToFourWinsAndTiesKeepTheEarlier) {
  struct Case {
    uint16_t c8, ca, cc, ce;
    int a2;  // -1: not checked
  } cases[] = {{5, 5, 5, 2, 5},           {1, 7, 7, 3, 7},           {5, 5, 6, 4, 5},
               {9, 1, 8, 2, 9},           {2, 3, 1, 3, 3},           {0x7FFF, 0x7FFF, 0x8000, 4, 0x7FFF},
               {0x7FFF, 0x8000, 1, 3, 0x8000}, {0x8000, 0x7FFF, 0x7FFF, 2, 0x8000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.c8 << " " << k.ca << " " << k.cc);
    enter(kM0X0);
    set_ram_word(0x04C8, k.c8);
    set_ram_word(0x04CA, k.ca);
    set_ram_word(0x04CC, k.cc);
    set_ram_word(0x04A0, 0xEEEE);
    g_cpu.x = 0x1234;
    g_cpu.y = 0x5678;
    EXPECT_EQ(call_jsr(bank_02_A3E4_M0X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(ram_word(0x04CE), k.ce);
    EXPECT_EQ(ram_word(0x04A2), k.a2);
    EXPECT_EQ(ram_word(0x04A0), 4) << "the count ends at 4 after every call";
    EXPECT_EQ(g_cpu.a, k.ce == 4 ? 4 : k.a2);
    EXPECT_EQ(g_cpu.flag_c, k.ce != 4);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, 0x5678);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// ---------------------------------------------------------------- $A46B

TEST(Unit02_A000Routines, TheBitStepMovesTheHighNibblesDown) {
  struct Case {
    uint16_t v, out;
  } cases[] = {{0xFFFF, 0x01FF}, {0x000A, 0x0050}, {0x0F00, 0x000F}, {0x8000, 0x0100}, {0x2008, 0x0040},
               {0x00F5, 0x0000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.v);
    enter(kM0X0);
    g_cpu.a = k.v;
    g_cpu.x = 0x2222;
    g_cpu.y = 0x3333;
    EXPECT_EQ(call_jsr(bank_02_A46B_M0X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_cpu.a, k.out);
    EXPECT_EQ(ram_word(0x04A0), (uint16_t)(((k.v & 0x000A) << 3) | ((k.v & 0x0F00) >> 8)));
    EXPECT_EQ(g_cpu.x, 0x2222);
    EXPECT_EQ(g_cpu.y, 0x3333);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $A40C

// The record of index k lies at $1000 + $40 k.
uint16_t base_of(uint32_t k) { return (uint16_t)(0x1000 + 0x40 * k); }
void record_table() {
  for (uint32_t k = 0; k < 0x80; k++) rom_word(0x028F4A + 2 * k, base_of(k));
}

struct Rec {
  uint8_t b10, b21, b2e, b2f;
};

TEST(Unit02_A000Routines, ThePackedWordsFollowTheRecordBytes) {
  struct Case {
    const char* what;
    uint8_t first, last;
    uint16_t array;
    std::vector<Rec> recs;  // from index `first` on
    std::vector<uint16_t> words;
  } cases[] = {
      {"0-1", 0, 1, 0x04C4, {{0, 0xFF, 0, 0x02}, {0, 0x0F, 0, 0x02}}, {0x01EF, 0x001F}},
      {"2-4 no bit 8", 2, 4, 0x04C8, {{0, 0xFF, 0, 0x02}, {0, 0x80, 0, 0}, {0, 0x8F, 0, 0xFF}}, {0x00EF, 0, 0x000F}},
      {"skipped", 0, 0, 0x04C4, {{0xFF, 0xFF, 0, 0x02}}, {0}},
      {"masked", 0, 0, 0x04C4, {{0, 0x80, 0x02, 0}}, {0}},
      {"bit 8", 0, 0, 0x04C4, {{0, 0x80, 0, 0}}, {0x0100}},
      {"bit 8 index 2", 2, 2, 0x04C8, {{0, 0x80, 0, 0}}, {0}},
      {"bit 4 only", 1, 1, 0x04C6, {{0x7F, 0x00, 0xFD, 0x03}}, {0x0010}},
      {"first above last", 3, 1, 0x04CA, {{0, 0x21, 0, 0}}, {0x0041}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    enter(kM1X0);
    record_table();
    for (size_t i = 0; i < k.recs.size(); i++) {
      const uint16_t r = base_of(k.first + (uint32_t)i);
      g_ram[r + 0x10] = k.recs[i].b10;
      g_ram[r + 0x21] = k.recs[i].b21;
      g_ram[r + 0x2E] = k.recs[i].b2e;
      g_ram[r + 0x2F] = k.recs[i].b2f;
    }
    for (uint32_t a = 0x04C4; a < 0x04D0; a++) g_ram[a] = 0xAA;
    g_ram[0x048B] = k.first;
    g_ram[0x048C] = k.last;
    set_ram_word(0x0492, k.array);
    g_cpu.y = 0x5678;
    EXPECT_EQ(call_jsr(bank_02_A40C_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    for (size_t i = 0; i < k.words.size(); i++) EXPECT_EQ(ram_word(k.array + 2 * (uint32_t)i), k.words[i]) << i;
    EXPECT_EQ(g_ram[k.array + 2 * k.words.size()], 0xAA) << "nothing stored past the last pass";
    EXPECT_EQ(g_ram[0x048B], (uint8_t)(k.first + k.words.size()));
    EXPECT_EQ(g_cpu.x, (uint16_t)(k.array + 2 * k.words.size()));
    EXPECT_EQ(g_cpu.a & 0xFF, k.last);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.y, 0x5678);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// The word store at DB:X hands over where either byte lies in the I/O
// window or the second byte would cross into the next bank.
TEST(Unit02_A000Routines, TheWordStoreHandsOverInTheIoWindowAndAtTheBankEnd) {
  struct Case {
    uint16_t x;
    bool tier;
  } cases[] = {{0x1FFE, false}, {0x1FFF, true}, {0xFFFF, true}, {0x6000, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    enter(kM1X0);
    record_table();
    g_ram[0x048B] = 0;
    g_ram[0x048C] = 0;
    set_ram_word(0x0492, k.x);
    call_jsr(bank_02_A40C_M1X0);
    if (k.tier)
      EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x02A413});
    else
      EXPECT_TRUE(tier_targets().empty());
  }
}

// ---------------------------------------------------------------- $A18E, $A1A4

// Table byte at $02:A1BA + i: $C0 ^ i (the two tables overlap at $A1CC on).
uint8_t table_byte(uint32_t a16) { return (uint8_t)(0xC0 ^ (a16 - 0xA1BA)); }
void tables() {
  for (uint32_t a = 0xA1BA; a < 0xA2D0; a++) rom(0x020000 | a) = table_byte(a);
}

TEST(Unit02_A000Routines, TheConversionsAreGatedByTheRecordIndex) {
  struct Case {
    bool back;  // $A1A4
    uint8_t index, code, decimal;
    int read;  // -1: no conversion
  } cases[] = {
      {false, 1, 0x22, 0, 0xA1CC}, {false, 0, 0x21, 0, 0xA2CB}, {false, 2, 0x22, 0, -1},
      {false, 0x80, 0x22, 0, -1},  {false, 1, 0x30, 1, 0xA1D4}, {false, 1, 0x30, 0, 0xA1DA},
      {true, 2, 0x10, 0, 0xA1BA},  {true, 0x80, 0x22, 0, 0xA1CC}, {true, 1, 0x10, 0, -1},
      {true, 0xFF, 0x0F, 0, 0xA2B9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.back << " " << int(k.index) << " " << int(k.code) << " " << int(k.decimal));
    enter(kM1X0 | (k.decimal ? 0x08 : 0));
    tables();
    const uint32_t from = k.back ? 0x04E3 : 0x04E2, to = k.back ? 0x04E2 : 0x04E3;
    g_ram[0x048B] = k.index;
    g_ram[from] = k.code;
    g_ram[to] = 0x5A;
    g_cpu.a = 0xFF00;
    g_cpu.x = 0x4321;
    g_cpu.y = 0x8765;
    EXPECT_EQ(call_jsr(k.back ? bank_02_A1A4_M1X0 : bank_02_A18E_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[from], k.code);
    if (k.read < 0) {
      EXPECT_EQ(g_ram[to], 0x5A);
      EXPECT_EQ(g_cpu.a, 0xFF00 | k.index);
      EXPECT_EQ(g_cpu.x, 0x4321);
      EXPECT_EQ(g_cpu.flag_c, !k.back);
    } else {
      EXPECT_EQ(g_ram[to], table_byte((uint32_t)k.read));
      EXPECT_EQ(g_cpu.a, table_byte((uint32_t)k.read));
      EXPECT_EQ(g_cpu.x, (uint16_t)(k.read - (k.back ? 0xA1BA : 0xA1CC)));
    }
    EXPECT_EQ(g_cpu.y, 0x8765);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The direct-page guard: the index byte at D + $8B = $1FFF is read, the
// code byte behind it at D + $E2 in the I/O window hands over there; at
// D + $8B = $2000 the entry hands over.
TEST(Unit02_A000Routines, TheConversionsHandOverAtTheirFirstDirectPageAccessInTheIoWindow) {
  struct Case {
    RecompFn fn;
    uint16_t d;
    uint8_t index;
    uint32_t tier;
  } cases[] = {{bank_02_A18E_M1X0, 0x1F74, 0x00, 0x02A198}, {bank_02_A18E_M1X0, 0x1F75, 0x00, 0x02A18E},
               {bank_02_A1A4_M1X0, 0x1F74, 0x02, 0x02A1AE}, {bank_02_A1A4_M1X0, 0x1F75, 0x02, 0x02A1A4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.tier);
    enter(kM1X0);
    g_cpu.d = k.d;
    g_ram[0x1FFF] = k.index;
    call_jsr(k.fn);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{k.tier});
  }
}

TEST(Unit02_A000Routines, TheStoreWrites81At10D1) {
  for (uint8_t db : {0x02, 0x7E}) {
    enter(kM1X0 | 0x02, db);
    g_cpu.a = 0x1200;
    EXPECT_EQ(call_jsr(bank_02_A77E_M1X0), 0);
    EXPECT_EQ(g_ram[0x10D1], 0x81);
    EXPECT_EQ(g_cpu.a, 0x1281);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- stack

TEST(Unit02_A000Routines, TheUnitsFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
  } fns[] = {{bank_02_A18E_M1X0, 0xA18E, kM1X0}, {bank_02_A1A4_M1X0, 0xA1A4, kM1X0},
             {bank_02_A3E4_M0X0, 0xA3E4, kM0X0}, {bank_02_A40C_M1X0, 0xA40C, kM1X0},
             {bank_02_A46B_M0X0, 0xA46B, kM0X0}, {bank_02_A77E_M1X0, 0xA77E, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0400;
      rh_unpack_p(&g_cpu, f.p);
    });
}

// Just above the battery-RAM end of the window ($6005 after the call's
// push) the entry runs: $A3E4 returns natively; $A40C's push of D and
// $A46B's first push of A bring S into the window, and the next stack access
// (the call of $8F22, the second push) hands over.
TEST(Unit02_A000Routines, AnEntryJustAboveTheStackWindowHandsOverAtItsNextStackAccess) {
  struct Fn {
    RecompFn fn;
    uint8_t p;
    long tier;
  } fns[] = {{bank_02_A3E4_M0X0, kM0X0, -1}, {bank_02_A40C_M1X0, kM1X0, 0x02A41B},
             {bank_02_A46B_M0X0, kM0X0, 0x02A46C}};
  for (const Fn& f : fns) {
    SCOPED_TRACE(f.tier);
    enter(f.p, 0x7E);
    record_table();
    call_jsr(f.fn, 0x6007);
    if (f.tier < 0)
      EXPECT_TRUE(tier_targets().empty());
    else
      EXPECT_EQ(tier_targets(), std::vector<uint32_t>{(uint32_t)f.tier});
  }
}

}  // namespace
