// The object four-entry byte fill ($02:FB09) and the OAM high-table field
// update ($02:FEAB) on the execution core's fake machine, with their tables
// written into the fake cartridge (DB $02).
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X1 = 0x30, kM1X0 = 0x20;

// D matters to the fill because its stores are relative to D; the default $0C00 makes them land in
// the sprite entries.
void enter(uint8_t p, uint16_t d = 0x0C00) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = 0x02;
  g_cpu.d = d;
  rh_unpack_p(&g_cpu, p);
}

// Bit 7 is clear in all four bytes, unlike in the fill value $D2, and no two are equal, so a
// swapped or missed copy is noticed.
const uint8_t kSource[4] = {0x31, 0x42, 0x53, 0x64};
void source_table() {
  for (int i = 0; i < 4; i++) rom(0x02FB41 + i) = kSource[i];
}

// ---------------------------------------------------------------- $FB09

TEST(Unit02_F800Routines, TheFillCopiesTheTableOrWritesD2) {
  // The table is copied unless the first status byte is $FF or the second is 0. The addresses are
  // D + 2 + 4 * slot and the next three in steps of 4, wrapping within bank $00: $FFF4 gives
  // $FFF6, $FFFA, $FFFE, $0002.
  struct Case {
    const char* what;
    uint8_t slot, v, first, second;
    uint16_t d;
    bool copy;
    std::vector<uint16_t> at;  // the four bytes written, in bank $00
  } cases[] = {
      {"copy", 5, 4, 0x10, 0x01, 0x0C00, true, {0x0C16, 0x0C1A, 0x0C1E, 0x0C22}},
      {"first FF", 5, 4, 0xFF, 0x01, 0x0C00, false, {0x0C16, 0x0C1A, 0x0C1E, 0x0C22}},
      {"second 0", 5, 4, 0x00, 0x00, 0x0C00, false, {0x0C16, 0x0C1A, 0x0C1E, 0x0C22}},
      {"wraps", 0, 4, 0x10, 0x01, 0xFFF4, true, {0xFFF6, 0xFFFA, 0xFFFE, 0x0002}},
      {"fill wraps", 0, 4, 0xFF, 0x01, 0xFFF4, false, {0xFFF6, 0xFFFA, 0xFFFE, 0x0002}},
      {"slot 64", 0x40, 4, 0x10, 0x01, 0x0100, true, {0x0202, 0x0206, 0x020A, 0x020E}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    enter(kM1X0, k.d);
    source_table();
    g_ram[0xC260 + 7] = k.slot;
    g_ram[0xC3A0 + 7] = k.v;
    // The selector less 2 indexes both status tables, so selector 4 reads $0A04 and $0A0C.
    g_ram[0x0A02 + k.v - 2] = k.first;
    g_ram[0x0A0A + k.v - 2] = k.second;
    for (uint16_t a : k.at) g_ram[a] = 0x77;
    g_cpu.a = 0xEEEE;
    g_cpu.x = 7;
    g_cpu.y = 0x1234;
    EXPECT_EQ(call_jsr(bank_02_FB09_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    // Stores above $1FFF of bank $00 reach ROM, not work RAM.
    for (int i = 0; i < 4; i++) {
      if (k.at[i] < 0x2000) {
        EXPECT_EQ(g_ram[k.at[i]], k.copy ? kSource[i] : 0xD2) << i;
      }
    }
    EXPECT_EQ(g_cpu.x, 4 * k.slot) << "the object number is lost";
    // Y ends as the copy's count of 4, or after a fill as the status index, 2 for selector 4. The
    // high byte $12 is gone either way.
    EXPECT_EQ(g_cpu.y, k.copy ? 4 : k.v - 2);
    EXPECT_EQ(g_cpu.a, (uint16_t)((4 * k.slot) >> 8 << 8 | (k.copy ? kSource[3] : 0xD2)));
    EXPECT_EQ(g_cpu.flag_n, k.copy ? 0 : 1);
    // After a copy N and Z agree with X, which is 0 only for slot 0; after a fill they agree with
    // $D2.
    EXPECT_EQ(g_cpu.flag_z, k.copy && k.slot == 0 ? 1 : 0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.d, k.d);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Selector 1 less 2 wraps to $FF in 8 bits, so the status bytes come from $0A02 + $FF = $0B01 and
// $0B09. The bytes at $0A01 and $0A09 would choose the copy, so an index taken as -1 fails the
// test.
TEST(Unit02_F800Routines, SelectorOneReadsTheStatusBytesBelowTheirTables) {
  enter(kM1X0);
  source_table();
  g_ram[0xC260] = 1;
  g_ram[0xC3A0] = 1;
  g_ram[0x0B01] = 0x10;
  g_ram[0x0B09] = 0x00;  // the second status byte decides: fill
  g_ram[0x0A01] = 0x10;
  g_ram[0x0A09] = 0x10;
  g_cpu.x = 0;
  call_jsr(bank_02_FB09_M1X0);
  EXPECT_EQ(g_ram[0x0C06], 0xD2);
  EXPECT_EQ(g_cpu.y, 0xFF);
}

// The copy's stores share the address $FB34 whichever pass reaches the window, while $FB4D is the
// fill's fourth store, at offset $0E.
TEST(Unit02_F800Routines, TheFillHandsOverWhereAStoreReachesTheIoWindow) {
  struct Case {
    uint16_t d;
    uint8_t slot, first;
    long tier;
  } cases[] = {
      {0x1FE0, 7, 0x10, 0xFB34},  // D + $02 + 4s = $1FFE, then $2002
      {0x1FD0, 7, 0x10, -1},        // $1FEE-$1FFA
      {0x1FD6, 7, 0xFF, 0xFB4D},  // $0A + $1FF2 = $1FFC, $0E + $1FF2 = $2000
      {0x1FF2, 0, 0xFF, 0xFB4D},  // $2000
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.d << " " << int(k.slot));
    enter(kM1X0, k.d);
    g_ram[0xC260] = k.slot;
    g_ram[0xC3A0] = 2;
    g_ram[0x0A02] = k.first;
    g_ram[0x0A0A] = 1;
    g_cpu.x = 0;
    call_jsr(bank_02_FB09_M1X0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- $FEAB

const uint8_t kMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
// Each pattern stays inside the two bits its mask clears. For field 2, $A5 & $CF = $85, and with
// $10 it becomes $95.
const uint8_t kPattern[4] = {0x02, 0x04, 0x10, 0x00};

TEST(Unit02_F800Routines, TheFieldUpdateRewritesOnlyItsSpritesByte) {
  // The byte is n >> 2 and the field n & 3: $8E is 142, giving byte 35 ($0E23) and field 2. An n
  // above 127 goes past the 32 bytes of the high table, so the checks cover 64.
  struct Case {
    uint8_t n;
    uint32_t byte;
    int field;
  } cases[] = {{0, 0x0E00, 0}, {5, 0x0E01, 1}, {127, 0x0E1F, 3}, {128, 0x0E20, 0}, {255, 0x0E3F, 3}, {0x8E, 0x0E23, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.n));
    enter(kM1X1);
    for (int i = 0; i < 4; i++) {
      rom(0x02FECA + i) = kMask[i];
      rom(0x02FECE + i) = kPattern[i];
    }
    for (uint32_t a = 0x0E00; a < 0x0E40; a++) g_ram[a] = 0xA5;
    g_cpu.a = (uint16_t)(0x7700 | k.n);
    g_cpu.x = 0x12;
    g_cpu.y = 0x34;
    g_cpu.flag_c = 1;
    g_cpu.flag_v = 1;
    g_cpu.flag_d = 1;
    EXPECT_EQ(call_jsr(bank_02_FEAB_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    for (uint32_t a = 0x0E00; a < 0x0E40; a++)
      EXPECT_EQ(g_ram[a], a == k.byte ? (uint8_t)((0xA5 & kMask[k.field]) | kPattern[k.field]) : 0xA5) << std::hex << a;
    EXPECT_EQ(g_cpu.a, (uint16_t)(0x7700 | k.n));
    EXPECT_EQ(g_cpu.x, 0x12);
    EXPECT_EQ(g_cpu.y, 0x34);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_d, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 1);
    // N and Z follow the low byte of the restored A, while C, V and D keep their entry values.
    EXPECT_EQ(g_cpu.flag_n, k.n >> 7);
    EXPECT_EQ(g_cpu.flag_z, k.n == 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit02_F800Routines, AnAllPassingMaskWithNoPatternLeavesTheByte) {
  // A = 6 selects byte 1 and field 2, so only entry 2 of each table needs a value.
  enter(kM1X1);
  rom(0x02FECA + 2) = 0xFF;
  rom(0x02FECE + 2) = 0x00;
  g_ram[0x0E01] = 0x5C;
  g_cpu.a = 6;
  call_jsr(bank_02_FEAB_M1X1);
  EXPECT_EQ(g_ram[0x0E01], 0x5C);
}

// Each setup unpacks the register widths of its variant, and the fill's also supplies D.
TEST(Unit02_F800Routines, TheEntryGuardSendsBothRoutinesToTheInterpreter) {
  expect_entry_hand_overs(bank_02_FB09_M1X0, 0xFB09, [] {
    g_cpu.pb = 0x02;
    g_cpu.db = 0x02;
    g_cpu.d = 0x0C00;
    rh_unpack_p(&g_cpu, kM1X0);
  });
  expect_entry_hand_overs(bank_02_FEAB_M1X1, 0xFEAB, [] {
    g_cpu.pb = 0x02;
    g_cpu.db = 0x02;
    rh_unpack_p(&g_cpu, kM1X1);
  });
}

}  // namespace
