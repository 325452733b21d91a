// The object record set-up routines and passes of $01:A800-$AFFF on the
// execution core's fake machine: the record on its map cell ($AA3B), the
// passes ($A947, $A9EE), the record routine ($A988) with its layer bit
// ($A9CD) and the single-record set-up ($A808), their callees native ($A6FC
// played by the test until its unit has a function) and the multiplier and
// divider answering from work RAM as they do with DB = $7E.
#include <algorithm>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kTable = 0x1A72;  // record 0's state byte
constexpr uint32_t kRecord = 26;
constexpr uint32_t kMap = 0x18000;    // $7F:8000 in work RAM
constexpr uint32_t kAttr = 0x1D174;   // $7F:D174
constexpr uint16_t kProduct = 0x4216;  // what the multiplier and divider give

uint32_t rec(int n) { return kTable + kRecord * (uint32_t)n; }

// Every record on a cell of its own, kind 1, state 0; the map and its
// attribute words (class 7, so that the class dispatch returns natively);
// the slot table (slot k: entries at 16 k, high bits at $0200 + k); the
// picture bases ($40 x kind); $4216 as the "product" and "remainder" 3.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  g_cpu.d = 0x1A72;
  rh_unpack_p(&g_cpu, p);
  for (int n = 0; n < 23; n++) {
    g_ram[rec(n)] = 0;
    g_ram[rec(n) + 0x0B] = (uint8_t)(2 + n);
    g_ram[rec(n) + 0x0C] = 5;
    g_ram[rec(n) + 0x0E] = 0;
    g_ram[rec(n) + 0x10] = 1;
    g_ram[rec(n) + 0x18] = 0;
    for (uint32_t w = 0; w < 4; w++) set_ram_word(rec(n) + 1 + 2 * w, (uint16_t)(0x1100 * (n + 1) + w));
  }
  for (uint32_t i = 0; i < 0x400; i++) g_ram[kMap + i] = (uint8_t)(i & 0x7F);
  for (uint32_t v = 0; v < 128; v++) set_ram_word(kAttr + 2 * v, (uint16_t)(0x0070 | v << 8));
  for (uint32_t k = 0; k < 22; k++) {
    rom_word(0x01A63A + 4 * k, (uint16_t)(16 * k));
    rom_word(0x01A63C + 4 * k, (uint16_t)(0x0200 + k));
  }
  for (uint32_t kind = 0; kind < 16; kind++) rom_word(0x00FDCA + 2 * kind, (uint16_t)(0x40 * kind));
  rom(0x01832F) = 0x00;
  rom(0x018330) = 0x00;
  set_ram_word(kProduct, 3);
  g_ram[0x0E89] = 2;
  g_ram[0x0E8A] = 5;
  // $A6FC, played by the test: it pulls its return address.
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

int visits(uint16_t pc) {
  int n = 0;
  for (uint16_t p : g_fake->insn_pcs) n += p == pc;
  return n;
}

// Names the record of slot k for $AA3B as its callers do.
void name_slot(int k) {
  set_ram_word(0x1939, (uint16_t)(kRecord * k));
  set_ram_word(0x193B, (uint16_t)(4 * k));
}

// ---------------------------------------------------------------- $AA3B

TEST(Unit01_A800Setup, TheCellSetUpEndsAStepAndSeedsTheCounter) {
  struct Case {
    uint8_t state, kind;
    uint8_t state_after;
    bool draws;
  } cases[] = {{1, 1, 0, false}, {0, 1, 0, false}, {3, 1, 3, false}, {4, 1, 4, false}, {1, 5, 0, false},
               {0, 4, 0, true},  {2, 6, 2, true},  {0, 7, 0, true},  {0, 8, 0, true},  {0, 9, 0, true},
               {0, 10, 0, false}, {0, 3, 0, false}};
  for (const Case& k : cases)
    for (uint8_t p : {kM1X0, kM0X0}) {
      SCOPED_TRACE(testing::Message() << "state " << int(k.state) << " kind " << int(k.kind) << " p " << int(p));
      enter(p);
      name_slot(3);
      g_ram[rec(3)] = k.state;
      g_ram[rec(3) + 0x10] = k.kind;
      g_ram[rec(3) + 0x17] = 0x55;
      g_cpu.a = 0xBEEF;
      EXPECT_EQ(call_jsr(p ? bank_01_AA3B_M1X0 : bank_01_AA3B_M0X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_ram[rec(3)], k.state_after);
      EXPECT_EQ(visits(0x9783), k.draws ? 1 : 0) << "one draw or none";
      EXPECT_EQ(g_ram[rec(3) + 0x17], k.draws ? 6 : 0) << "twice the number below 8";
      if (k.draws) {
        EXPECT_EQ(g_ram[0x00A8], 8);
      }
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.x, kRecord * 3);
      EXPECT_EQ(g_cpu.y, 16 * 3) << "word 0 of the slot's table entry";
      EXPECT_EQ(g_cpu.d, 0x1A72);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

TEST(Unit01_A800Setup, TheCellSetUpCopiesTheTileWordsIntoTheSlotsSprites) {
  enter(kM1X0);
  name_slot(5);
  for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0xEE;
  ASSERT_EQ(call_jsr(bank_01_AA3B_M1X0), 0);
  for (uint32_t e = 0; e < 4; e++) {
    EXPECT_EQ(ram_word(0x0C00 + 80 + 4 * e + 2), ram_word(rec(5) + 1 + 2 * e)) << e;
    EXPECT_EQ(ram_word(0x0C00 + 80 + 4 * e), 0xEEEE) << "x and y are not written";
  }
  EXPECT_EQ(g_ram[0x0E05], 0x00) << "the slot's high bits";
  EXPECT_EQ(g_ram[0x0E04], 0xEE);
  EXPECT_EQ(g_ram[0x0E06], 0xEE);
  EXPECT_EQ(ram_word(0x193D), 80);
  EXPECT_EQ(ram_word(0x193F), 0x0205);
  EXPECT_EQ(g_ram[0x197F], 7);
  EXPECT_EQ(g_ram[0x1980], 5);
  // The cell: index 7 + 3 (the "product"), byte $0A, attribute $0A70.
  EXPECT_EQ(g_ram[0x1982], 0x0A);
  EXPECT_EQ(ram_word(0x1983), 0x0A70);
}

TEST(Unit01_A800Setup, ThePixelPositionFromTheCellTheReferenceAndTheBiases) {
  struct Case {
    const char* what;
    uint8_t col, row, ref_col, ref_row, col_bias, row_bias, flags;
    uint16_t x, y;
  } cases[] = {
      {"one column left of the reference", 0, 5, 1, 5, 0, 0, 0x00, 0x03F0, 0x0000},
      {"63 columns, bias 255, bit 5", 65, 5, 2, 5, 255, 0, 0x20, 247, 0x0000},
      {"bit 4 moves only y", 3, 7, 2, 5, 0, 0, 0x10, 16, 40},
      {"bit 5 moves only x", 3, 7, 2, 5, 0, 0, 0x20, 24, 32},
      {"other bits of +$18 and +$19 change nothing", 3, 7, 2, 5, 0, 0, 0xCF, 16, 32},
      {"row bias and a row above", 2, 0, 2, 3, 0, 9, 0x00, 0, (uint16_t)((9 - 48) & 0x3FF)},
  };
  for (const Case& k : cases)
    for (uint8_t p : {kM1X0, kM0X0}) {
      SCOPED_TRACE(k.what);
      enter(p);
      name_slot(2);
      g_ram[rec(2) + 0x0B] = k.col;
      g_ram[rec(2) + 0x0C] = k.row;
      g_ram[rec(2) + 0x18] = k.flags;
      g_ram[rec(2) + 0x19] = 0xFF;
      g_ram[0x0E89] = k.ref_col;
      g_ram[0x0E8A] = k.ref_row;
      rom(0x01832F) = k.col_bias;
      rom(0x018330) = k.row_bias;
      ASSERT_EQ(call_jsr(p ? bank_01_AA3B_M1X0 : bank_01_AA3B_M0X0), 0);
      EXPECT_EQ(ram_word(rec(2) + 0x13), k.x);
      EXPECT_EQ(ram_word(rec(2) + 0x15), k.y);
      EXPECT_EQ(g_cpu.a, k.y);
      EXPECT_EQ(g_cpu.flag_z, k.y == 0);
      EXPECT_EQ(g_cpu.flag_n, 0);
    }
}

// The layer bit comes from the record's own cell and is only ever set.
TEST(Unit01_A800Setup, TheLayerBitFollowsBit7OfTheCellByte) {
  for (uint8_t cell : {0x05, 0x85})
    for (uint8_t flags : {0x00, 0x08, 0x31}) {
      SCOPED_TRACE(testing::Message() << int(cell) << " " << int(flags));
      enter(kM1X0);
      name_slot(1);
      g_ram[rec(1) + 0x0E] = flags;
      g_ram[kMap + 3 + 3] = cell;  // column 3 + the "product" 3
      ASSERT_EQ(call_jsr(bank_01_AA3B_M1X0), 0);
      EXPECT_EQ(g_ram[rec(1) + 0x0E], (uint8_t)(cell & 0x80 ? flags | 0x08 : flags));
      EXPECT_EQ(g_ram[0x1982], cell);
    }
}

// ---------------------------------------------------------------- $A9EE

TEST(Unit01_A800Setup, TheCellPassCallsTheSetUpForEveryRecordNotFF) {
  struct Case {
    const char* what;
    std::vector<int> free;  // slots with state $FF
  } cases[] = {{"all in use", {}}, {"slots 0, 7 and 21 free", {0, 7, 21}}};
  for (const Case& k : cases)
    for (uint8_t p : {kM1X0, kM0X0}) {
      SCOPED_TRACE(k.what);
      enter(p);
      g_cpu.d = 0x0345;
      for (int n = 0; n < 22; n++) g_ram[rec(n)] = n == 4 ? 0xFE : 0x00;
      for (int n : k.free) g_ram[rec(n)] = 0xFF;
      g_ram[rec(22)] = 0x00;  // the byte after the table is never read
      g_ram[rec(22) + 0x0B] = 0x77;
      for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0xEE;
      EXPECT_EQ(call_jsr(p ? bank_01_A9EE_M1X0 : bank_01_A9EE_M0X0), 0);
      EXPECT_EQ(visits(0xAA3B), 22 - (int)k.free.size());
      for (int n = 0; n < 22; n++) {
        bool is_free = false;
        for (int f : k.free) is_free |= f == n;
        // Each slot's sprites got its own record's words: X and [$193B]
        // named the same slot.
        EXPECT_EQ(ram_word(0x0C00 + 16 * (uint32_t)n + 2), is_free ? 0xEEEE : ram_word(rec(n) + 1)) << n;
        EXPECT_EQ(ram_word(rec(n) + 0x13), is_free ? 0 : (uint16_t)(16 * n)) << n;
      }
      EXPECT_EQ(g_ram[0x1938], 22);
      EXPECT_EQ(ram_word(0x1939), 546);
      EXPECT_EQ(ram_word(0x193B), 84);
      if (!k.free.empty()) {
        EXPECT_EQ(g_cpu.x, 546);
      }
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.d, 0x0345);
      EXPECT_EQ(g_cpu.flag_z, 0) << "N and Z of the pulled D";
      EXPECT_EQ(g_cpu.flag_c, 1);
    }
}

TEST(Unit01_A800Setup, TheCellPassWithEveryRecordFreeCallsNothing) {
  enter(kM0X0);
  g_cpu.d = 0x0000;
  for (int n = 0; n < 22; n++) g_ram[rec(n)] = 0xFF;
  g_cpu.y = 0x1234;
  EXPECT_EQ(call_jsr(bank_01_A9EE_M0X0), 0);
  EXPECT_EQ(visits(0xAA3B), 0);
  EXPECT_EQ(g_ram[0x1938], 22);
  EXPECT_EQ(ram_word(0x1939), 546);
  EXPECT_EQ(ram_word(0x193B), 84);
  EXPECT_EQ(g_cpu.x, 546);
  EXPECT_EQ(g_cpu.y, 0x1234);
  EXPECT_EQ(g_cpu.a & 0xFF, 22);
  EXPECT_EQ(g_cpu.flag_z, 1) << "Z of D = 0";
  EXPECT_EQ(g_cpu.flag_c, 1);
}

// ---------------------------------------------------------------- $A988, $A9CD

TEST(Unit01_A800Setup, TheRecordRoutineTakesStateKindAndDirection) {
  struct Case {
    uint8_t flags18, kind, flags0e;
    uint8_t state;
    uint16_t picture;
  } cases[] = {
      {0xC0, 4, 0x30, 3, 0x40 * 4 + 48}, {0x80, 5, 0x30, 2, 0x40 * 5 + 24}, {0x7F, 3, 0x10, 1, 0x40 * 3 + 16},
      {0x3F, 9, 0x20, 0, 0x40 * 9 + 16}, {0x00, 0, 0xCF, 0, 0},
  };
  for (const Case& k : cases)
    for (uint8_t c : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " +$18 " << int(k.flags18));
      enter((uint8_t)(kM1X0 | c));
      set_ram_word(0x1939, kRecord * 6);
      g_ram[rec(6) + 0x18] = k.flags18;
      g_ram[rec(6) + 0x10] = k.kind;
      g_ram[rec(6) + 0x0E] = k.flags0e;
      g_ram[rec(6) + 0x0F] = 0xFF;
      EXPECT_EQ(call_jsr(bank_01_A988_M1X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_ram[rec(6)], k.state);
      EXPECT_EQ(g_cpu.y, k.picture);
      EXPECT_EQ(ram_word(0x193B), 0x40 * k.kind);
      EXPECT_EQ(ram_word(0x193D), k.kind);
      EXPECT_EQ(g_cpu.x, kRecord * 6);
      EXPECT_EQ(g_cpu.flag_m, 0) << "M0X0 at the return";
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(visits(0xAE8A), 1);
      EXPECT_EQ(visits(0xA9CD), 1);
    }
}

TEST(Unit01_A800Setup, TheLayerBitRoutineReadsTheMapThroughBank80) {
  struct Case {
    uint16_t product;  // cell index = column 2 + this
    long tier;
    uint32_t wram;
  } cases[] = {{0x8FFE, -1, 0x01000}, {0x9FFD, -1, 0x01FFF}, {0x9FFE, 0xA9DD, 0},
               {0xDFFD, 0xA9DD, 0},  {0xDFFE, -1, 0},       {0x0100, -1, kMap + 0x102}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.product);
    enter(kM0X0 | 0x41);
    set_ram_word(kProduct, k.product);
    if (k.wram) g_ram[k.wram] = 0x80;
    g_ram[rec(0) + 0x0E] = 0x21;
    g_cpu.x = 0;
    g_cpu.y = 0x2222;
    g_fake->tier_down_returns = true;
    call_jsr(bank_01_A9CD_M0X0);
    const long t = tier_pc();
    EXPECT_EQ(t < 0 ? -1 : (t & 0xFFFF), k.tier);
    if (k.tier >= 0) continue;
    if (k.wram) {
      EXPECT_EQ(g_ram[rec(0) + 0x0E], 0x29);
    }
    EXPECT_EQ(g_cpu.x, 0);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(rh_pack_p(&g_cpu), kM0X0 | 0x41);
    EXPECT_EQ(ram_word(0x197F), 0x0502);
  }
}

// ---------------------------------------------------------------- $A947

TEST(Unit01_A800Setup, TheRecordPassVisits23Records) {
  enter(kM1X0);
  g_cpu.d = 0x0345;
  for (int n = 0; n < 23; n++) g_ram[rec(n) + 0x18] = 0x40;
  g_ram[rec(2)] = 0xFF;
  g_ram[rec(2) + 0x18] = 0xC0;
  // The 23rd visit: state $1CAE, +$18 at $1CC6.
  g_ram[0x1CAE] = 0x00;
  g_ram[0x1CC6] = 0x80;
  EXPECT_EQ(call_jsr(bank_01_A947_M1X0), 0);
  EXPECT_EQ(visits(0xA988), 22);
  EXPECT_EQ(g_ram[rec(2)], 0xFF) << "passed over";
  EXPECT_EQ(g_ram[rec(3)], 1);
  EXPECT_EQ(g_ram[0x1CAE], 2) << "the bytes after the table as a record";
  EXPECT_EQ(g_ram[0x1938], 23);
  EXPECT_EQ(ram_word(0x1939), 0x023C);
  EXPECT_EQ(g_cpu.x, 0x023C);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x17);
  EXPECT_EQ(g_cpu.d, 0x0345);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.flag_z, 0) << "N and Z follow the pulled D";
}

// ---------------------------------------------------------------- $A808

TEST(Unit01_A800Setup, TheSingleRecordSetUp) {
  struct Case {
    uint16_t y, slot_index;
  } cases[] = {{5, 20}, {0x4001, 4}};
  for (const Case& k : cases)
    for (uint8_t db : {0x7E, 0x00}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.y << " db " << int(db));
      enter(kM1X0 | 0xC3, db);
      g_cpu.d = 0x0345;
      set_ram_word(0x1939, kRecord * 1);
      g_ram[0x1948] = 0x77;
      g_ram[rec(1)] = 1;
      g_ram[rec(1) + 0x18] = 0xC0;  // $A988 would make it state 3
      g_cpu.y = k.y;
      set_ram_word(kProduct, 3);
      EXPECT_EQ(call_jsr(bank_01_A808_M1X0), 0);
      // $A6FC natively once its unit has a function for it, else in the
      // interpreter (played by the test).
      const DispatchEntry* fill = dispatch_row(0x01A6FC);
      if (fill && fill->variants[2]) {
        EXPECT_TRUE(std::any_of(g_marks.begin(), g_marks.end(),
                                [](const Mark& m) { return m.func == "bank_01_A6FC_M1X0"; }));
      } else {
        auto ic = calls_of("interp_call");
        ASSERT_GE(ic.size(), 1u);
        EXPECT_EQ(ic[0].target, 0x01A6FCu);
      }
      EXPECT_EQ(g_ram[0x1948], 0);
      EXPECT_EQ(ram_word(0x193B), k.slot_index);
      EXPECT_EQ(g_ram[rec(1)], 2);
      EXPECT_EQ(g_cpu.d, 0x1A72);
      EXPECT_EQ(rh_pack_p(&g_cpu), kM1X0 | 0xC3);
      EXPECT_EQ(g_cpu.x, kRecord * 1);
      EXPECT_EQ(g_cpu.a & 0xFF, 2);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

}  // namespace
