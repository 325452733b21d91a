// The presentation set-ups of $02:D000-$D7FF on the execution core's fake
// machine: the state reset ($02:D0FE), the seven-word table loads ($02:D302,
// $02:D32D), the zero-fill set-up ($02:D358) and the masking of two buffer
// words through the DP $85 pointer ($02:D489).
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;

uint16_t g_s_at_hand_over;

void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_s_at_hand_over = 0;
  g_fake->on_tier_down = [](CpuState* c) { g_s_at_hand_over = c->s; };
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = 0x0A00;
  rh_unpack_p(&g_cpu, p);
}

std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("tier_down")) t.push_back(c.target);
  return t;
}

// ---------------------------------------------------------------- $D489

// The mask table in the fake cartridge: mask k is the word at $D3ED + k.
void mask_table() {
  for (uint32_t k = 0; k < 17; k++) rom(0x02D3ED + k) = (uint8_t)(0x11 * (k + 1) ^ 0xF0);
}
uint16_t mask(unsigned k) { return (uint16_t)(rom(0x02D3ED + k) | rom(0x02D3EE + k) << 8); }

// The pointer at D + $85 and two words of the buffer.
uint32_t g_pointer;
void buffer(uint32_t pointer24) {
  g_pointer = pointer24;
  for (int i = 0; i < 3; i++) g_ram[0x0A85 + i] = (uint8_t)(pointer24 >> (8 * i));
}
uint32_t wram(uint32_t a24) { return (a24 - 0x7E0000) & 0x1FFFF; }

TEST(Unit02_D000Setups, TheMaskingAndsBothWordsWithOneMask) {
  struct Case {
    uint8_t n;
    uint16_t y;
    bool decimal;
    uint32_t pointer;
    unsigned k;        // the mask
    uint32_t second;   // the second word's offset
  } cases[] = {{0x00, 0x0000, false, 0x7E2000, 0, 0x10},   {0x01, 0x0000, false, 0x7E2000, 1, 0x11},
               {0x00, 0x0011, false, 0x7E2000, 1, 0x10},   {0xFF, 0x0000, false, 0x7E2000, 15, 0x10F},
               {0x10, 0x0003, false, 0x7EFFF8, 3, 0x20},   {0x05, 0x0005, true, 0x7E2000, 0, 0x15},
               {0x95, 0x0000, true, 0x7E2000, 5, 0x105}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.n << " " << c.y << " " << c.decimal);
    enter(kM1X0 | (c.decimal ? 0x08 : 0), 0x02);
    mask_table();
    buffer(c.pointer);
    const uint32_t first = wram(c.pointer + c.n), second = wram(c.pointer + c.second);
    set_ram_word(first, 0xFFFF);
    set_ram_word(second, 0x5AA5);
    g_cpu.a = 0x7700 | c.n;
    g_cpu.x = 0x1234;
    g_cpu.y = c.y;
    EXPECT_EQ(call_jsr(bank_02_D489_M1X0), 0);
    EXPECT_TRUE(tier_sites().empty());
    EXPECT_EQ(ram_word(first), mask(c.k));
    EXPECT_EQ(ram_word(second), 0x5AA5 & mask(c.k));
    EXPECT_EQ(g_cpu.a, (uint16_t)((0x5AA5 & mask(c.k) & 0xFF00) | c.n)) << "A's high byte from the second word";
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, c.y);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_d, c.decimal ? 1 : 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The pointer's target in the I/O window, the pointer bytes above low work
// RAM's end, and the stacked Y wrapping past $FFFF hand over where they
// are met.
TEST(Unit02_D000Setups, TheMaskingHandsOverWhereItsAccessesCannotRunNatively) {
  struct Case {
    uint16_t d, s;  // S before the caller's push
    uint32_t pointer;
    uint32_t site;
  } cases[] = {{0x0A00, 0x01F0, 0x002100, 0x02D49A}, {0x0A00, 0x01F0, 0x3F5FF0, 0x02D49A},
               {0x0A00, 0x01F0, 0x401FF0, 0},         {0x0A00, 0x01F0, 0x7EFFFC, 0x02D49A},
               {0x1F78, 0x01F0, 0x7E2000, 0},         {0x1F79, 0x01F0, 0x7E2000, 0x02D49A},
               {0x0A00, 0x0003, 0x7E2000, 0},         {0x0A00, 0x0004, 0x7E2000, 0x02D494}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.d << " " << c.s << " " << c.pointer);
    enter(kM1X0, 0x02);
    mask_table();
    g_cpu.d = c.d;
    for (int i = 0; i < 3; i++) g_ram[(uint16_t)(c.d + 0x85 + i)] = (uint8_t)(c.pointer >> (8 * i));
    g_cpu.a = 0x0003;
    g_cpu.x = 0x4444;
    g_cpu.y = 0x0001;
    call_jsr(bank_02_D489_M1X0, c.s);
    EXPECT_EQ(tier_sites(), c.site ? std::vector<uint32_t>{c.site} : std::vector<uint32_t>{});
    if (c.site == 0x02D49A) {
      EXPECT_EQ(g_cpu.a, 0x0004) << "the mask index";
      EXPECT_EQ(g_cpu.x, 0x0004);
      EXPECT_EQ(g_cpu.y, 0x0003) << "n";
      EXPECT_EQ(g_s_at_hand_over, (uint16_t)(c.s - 2 - 6)) << "the four pushes done";
    }
  }
}

// ---------------------------------------------------------------- $D0FE

TEST(Unit02_D000Setups, TheStateResetReachesTheSameBytesThroughEitherBank) {
  for (uint8_t db : {0x00, 0x7E})
    for (uint16_t d : {0x0000, 0x8123, 0x0A00}) {
      SCOPED_TRACE(testing::Message() << (int)db << " " << d);
      enter(kM0X0 | 0x41, db);  // V and C set
      g_cpu.d = d;
      for (uint32_t i = 0; i < 0x100; i++) g_ram[0x0A00 + i] = 0x5C;
      g_cpu.a = 0xAB12;
      EXPECT_EQ(call_jsl(bank_02_D0FE_M0X0), 0);
      EXPECT_TRUE(tier_sites().empty());
      for (uint32_t i = 0; i < 0x100; i++) {
        uint8_t want = 0x5C;
        if (i == 0x84) want = 0x01;
        if (i == 0x7D || i == 0xC8 || i == 0xC9 || (i >= 0xE2 && i <= 0xE8 && i != 0xE4)) want = 0x00;
        if (i >= 0xB2 && i <= 0xB6) want = 0xFF;
        EXPECT_EQ(g_ram[0x0A00 + i], want) << std::hex << i;
      }
      EXPECT_EQ(g_cpu.d, d);
      EXPECT_EQ(g_cpu.a, 0xABFF);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_z, d == 0 ? 1 : 0) << "N and Z of the caller's D";
      EXPECT_EQ(g_cpu.flag_n, d & 0x8000 ? 1 : 0);
      EXPECT_EQ(g_cpu.db, db);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

TEST(Unit02_D000Setups, TheStateResetYieldsAfterThePeaWithTheNewDOnTheStack) {
  enter(kM0X0, 0x7E);
  g_cpu.d = 0;
  g_fake->deadline_at = 5;
  EXPECT_EQ(call_jsl(bank_02_D0FE_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x02D105);
  EXPECT_EQ(ram_word((uint16_t)(g_cpu.s + 1)), 0x0A00);
  EXPECT_EQ(g_cpu.d, 0x0000) << "not pulled yet";
  EXPECT_EQ(g_ram[0x0A84], 0);
}

// ---------------------------------------------------------------- $D302, $D32D

TEST(Unit02_D000Setups, TheTableLoadsCopyTheirSetOfSevenWords) {
  const uint16_t dest[7] = {0x1158, 0x115A, 0x115C, 0x1144, 0x1146, 0x1148, 0x114A};
  const uint16_t set1[7] = {0xD09E, 0xD0A0, 0xD0A2, 0xD0AA, 0xD0AC, 0xD0AE, 0xD0B0};
  const uint16_t set2[7] = {0xD0A4, 0xD0A6, 0xD0A8, 0xD0B2, 0xD0B4, 0xD0B6, 0xD0B8};
  struct Case {
    RecompFn fn;
    const uint16_t* set;
    uint32_t resume;
  } cases[] = {{bank_02_D302_M1X0, set1, 0x02D314}, {bank_02_D32D_M1X0, set2, 0x02D33F}};
  for (const Case& c : cases)
    for (long deadline : {-1L, 7L}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.resume << " " << deadline);
      enter(kM1X0, 0x02);
      for (uint32_t a = 0xD09E; a < 0xD0BA; a += 2) rom_word(0x020000 | a, (uint16_t)(a * 3));
      for (uint16_t d : dest) set_ram_word(d, 0xEEEE);
      g_cpu.a = 0x1111;
      g_cpu.y = 0x2222;
      g_fake->deadline_at = deadline;
      EXPECT_EQ(call_jsr(c.fn), deadline < 0 ? 0 : RECOMP_YIELD);
      const int done = deadline < 0 ? 7 : 3;
      for (int i = 0; i < 7; i++)
        EXPECT_EQ(ram_word(dest[i]), i < done ? (uint16_t)(c.set[i] * 3) : 0xEEEE) << i;
      if (deadline < 0) {
        EXPECT_EQ(g_cpu.x, (uint16_t)(c.set[6] * 3));
        EXPECT_EQ(g_cpu.a, 0x1111);
        EXPECT_EQ(g_cpu.y, 0x2222);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      } else {
        EXPECT_EQ(yield_pc(), (long)c.resume);
      }
    }
}

// ---------------------------------------------------------------- $D358

TEST(Unit02_D000Setups, TheZeroFillSetUpLeavesTheMovesRegisters) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    SCOPED_TRACE((int)p);
    enter(p, 0x33);
    set_ram_word(0xA800, 0x4455);
    g_cpu.a = 0x9999;
    EXPECT_EQ(call_jsr(p == kM1X0 ? bank_02_D358_M1X0 : bank_02_D358_M1X1), 0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D36D});
    EXPECT_EQ(ram_word(0xA800), 0);
    EXPECT_EQ(g_cpu.a, 0x0FFE);
    EXPECT_EQ(g_cpu.x, 0xA800);
    EXPECT_EQ(g_cpu.y, 0xA801);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_n | g_cpu.flag_z, 0);
    EXPECT_EQ(g_s_at_hand_over, 0x01EE - 3);
    EXPECT_EQ(g_ram[0x01EE], p) << "the entry P";
    EXPECT_EQ(g_ram[0x01ED], 0x33);
    EXPECT_EQ(g_ram[0x01EC], 0x33);
  }
}

TEST(Unit02_D000Setups, TheZeroFillSetUpYieldsAfterTheLongStore) {
  enter(kM1X0, 0x02);
  set_ram_word(0xA800, 0x4455);
  g_fake->deadline_at = 6;
  EXPECT_EQ(call_jsr(bank_02_D358_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x02D363);
  EXPECT_EQ(ram_word(0xA800), 0);
  EXPECT_TRUE(tier_sites().empty());
}

TEST(Unit02_D000Setups, TheFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
    bool jsl;
  } fns[] = {{bank_02_D0FE_M0X0, 0xD0FE, kM0X0, true},  {bank_02_D302_M1X0, 0xD302, kM1X0, false},
             {bank_02_D32D_M1X0, 0xD32D, kM1X0, false}, {bank_02_D358_M1X0, 0xD358, kM1X0, false},
             {bank_02_D358_M1X1, 0xD358, kM1X1, false}, {bank_02_D489_M1X0, 0xD489, kM1X0, false}};
  for (const Fn& f : fns) {
    if (f.jsl) continue;  // entered by JSL: below
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0A00;
      rh_unpack_p(&g_cpu, f.p);
    });
  }
  // The reset, entered by JSL: E = 1 and S in the window after the push.
  for (uint16_t s : {(uint16_t)0x1FFE, (uint16_t)0x6007}) {
    enter(kM0X0, 0x7E);
    call_jsl(bank_02_D0FE_M0X0, s);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D0FE}) << s;
    EXPECT_EQ(g_cpu.cycles, 0u);
  }
  enter(kM0X0, 0x7E);
  g_cpu.flag_e = 1;
  call_jsl(bank_02_D0FE_M0X0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D0FE});
}

// Entry S $6005 is outside the window: each function runs on until the
// first push or pull that meets $6004.
TEST(Unit02_D000Setups, TheFunctionsRunPastTheEntryWithSAt6005) {
  struct Fn {
    RecompFn fn;
    uint8_t p;
    bool jsl;
    uint32_t site;  // 0: none
  } fns[] = {{bank_02_D0FE_M0X0, kM0X0, true, 0x02D0FF},  {bank_02_D302_M1X0, kM1X0, false, 0},
             {bank_02_D32D_M1X0, kM1X0, false, 0},        {bank_02_D358_M1X0, kM1X0, false, 0x02D359},
             {bank_02_D358_M1X1, kM1X1, false, 0x02D359}, {bank_02_D489_M1X0, kM1X0, false, 0x02D48A}};
  for (const Fn& f : fns) {
    SCOPED_TRACE(testing::Message() << std::hex << f.site);
    enter(f.p, 0x7E);
    if (f.jsl)
      call_jsl(f.fn, 0x6008);
    else
      call_jsr(f.fn, 0x6007);
    EXPECT_EQ(tier_sites(), f.site ? std::vector<uint32_t>{f.site} : std::vector<uint32_t>{});
  }
}

}  // namespace
