// The slot searches, the release, the sprite-word copy, the allocation's
// hand-over and the pose command's unbalanced return on the execution core's
// fake machine: interpreted callees only pull their return address (or do
// what a test's double says), so what the native code did can be read
// directly. The console tests run the same routines with their callees.
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20;
constexpr uint32_t kTable = 0x1A72;  // slot 0's state byte
constexpr uint32_t kSlot = 26;

uint32_t slot(int k) { return kTable + kSlot * (uint32_t)k; }

void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  // The interpreted callee returns to its caller.
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// Every slot in use (state 2) with owner id $40 + k.
void full_table() {
  for (int k = 0; k < 29; k++) {
    g_ram[slot(k)] = 0x02;
    g_ram[slot(k) + 25] = (uint8_t)(0x40 + k);
  }
}

// ---------------------------------------------------------------- searches

TEST(Unit01_B000Routines, TheOwnerSearchFindsTheLowestSlot) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint8_t>> owners;  // slot, owner id
    std::vector<int> released;
    uint8_t id;
    bool found;
    int k;        // slot found (or 28: the last one examined)
    uint8_t high;  // A's high byte afterwards
  } cases[] = {
      {"two slots, one id", {{7, 0x05}, {12, 0x05}}, {}, 0x05, true, 7, 0x00},
      {"slot 12", {{12, 0x05}}, {}, 0x05, true, 12, 0x01},
      {"slot 0", {{0, 0x00}}, {}, 0x00, true, 0, 0x1D},
      {"id 0 finds a released slot", {}, {3, 9}, 0x00, true, 3, 0x00},
      {"id 0, a released slot beside an owner 0 in use", {{9, 0x00}}, {11}, 0x00, true, 9, 0x00},
      {"no match", {}, {}, 0x3F, false, 28, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(kM1X0);
    full_table();
    for (auto [k, id] : c.owners) g_ram[slot(k) + 25] = id;
    for (int k : c.released) {
      g_ram[slot(k)] = 0xFF;
      g_ram[slot(k) + 25] = 0x00;
    }
    g_cpu.a = (uint16_t)(0x7700 | c.id);
    g_cpu.y = 0x4321;
    EXPECT_EQ(call_jsr(bank_01_B1EB_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.flag_c, c.found);
    EXPECT_EQ(g_cpu.x, kSlot * c.k);
    EXPECT_EQ(g_cpu.a & 0xFF, c.found ? c.k : c.id);
    EXPECT_EQ(g_cpu.a >> 8, c.high);
    EXPECT_EQ(g_ram[0x1A62], c.found ? 29 - c.k : 0);
    EXPECT_EQ(g_ram[0x1A63], c.k);
    EXPECT_EQ(g_cpu.y, 0x4321);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// The caller's D comes back, and N and Z describe it, not A.
TEST(Unit01_B000Routines, TheSearchesGiveTheCallersDirectPageBack) {
  for (RecompFn fn : {bank_01_B1EB_M1X0, bank_01_B21B_M1X0})
    for (uint16_t d : {0x0000, 0x0100, 0x8123}) {
      SCOPED_TRACE(d);
      enter(kM1X0);
      full_table();
      g_cpu.d = d;
      g_cpu.a = 0x0041;  // slot 1's owner id
      EXPECT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(g_cpu.d, d);
      EXPECT_EQ(g_cpu.flag_z, d == 0);
      EXPECT_EQ(g_cpu.flag_n, d >> 15);
    }
}

// D = $1A62 has a non-zero low byte: each of the four direct-page accesses
// of a match on slot 0 costs one more cycle and 6 more clocks.
TEST(Unit01_B000Routines, DirectPageAccessesOfTheSearchPayTheOddPageCycle) {
  enter(kM1X0);
  full_table();
  g_ram[slot(0) + 25] = 0x00;
  g_cpu.a = 0;
  ASSERT_EQ(call_jsr(bank_01_B1EB_M1X0), 0);
  // PHD 4, PEA 5, PLD 5, XBA 3, LDA # 2, STA dp 3, STZ dp 3, XBA 3, LDX # 3,
  // CMP dp,X 4, BEQ taken 3, LDA dp 3, PLD 5, SEC 2, RTS 6; plus 4 for D.
  EXPECT_EQ(g_cpu.cycles, 58u);
}

TEST(Unit01_B000Routines, TheFreeSlotSearchTakesAnyStateWithBitSeven) {
  struct Case {
    const char* what;
    int free_slot;  // -1: none
    uint8_t state;
    uint8_t high;
  } cases[] = {
      {"slot 4 at $80", 4, 0x80, 0x00},
      {"slot 0 at $FF", 0, 0xFF, 0x77},
      {"slot 20 at $93", 20, 0x93, 0x02},
      {"none free", -1, 0x00, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(kM1X0);
    full_table();
    g_ram[slot(5)] = 0x7F;  // bit 7 clear: in use
    if (c.free_slot >= 0) g_ram[slot(c.free_slot)] = c.state;
    g_ram[slot(28)] = c.free_slot < 0 ? 0x10 : 0x02;
    g_ram[0x1A63] = 0x5C;
    g_cpu.a = 0x7700;
    EXPECT_EQ(call_jsr(bank_01_B21B_M1X0), 0);
    const int k = c.free_slot < 0 ? 28 : c.free_slot;
    EXPECT_EQ(g_cpu.flag_c, c.free_slot >= 0);
    EXPECT_EQ(g_cpu.x, kSlot * k);
    EXPECT_EQ(g_cpu.y, c.free_slot < 0 ? 29 : k);
    EXPECT_EQ(g_cpu.a & 0xFF, g_ram[slot(k)]);
    EXPECT_EQ(g_cpu.a >> 8, c.high);
    EXPECT_EQ(g_ram[0x1A62], c.free_slot < 0 ? 0 : 29 - k);
    EXPECT_EQ(g_ram[0x1A63], 0x5C) << "untouched";
  }
}

// ---------------------------------------------------------------- sprites

// The slot sprite table of the given bank: row k = first entry $40 + 16k,
// high-table byte $200 + 4k.
void sprite_table(uint8_t db) {
  for (int k = 0; k < 64; k++) {
    const uint32_t row = 0xA63A + 4 * (uint32_t)k;
    const uint16_t w0 = (uint16_t)(0x0040 + 16 * k), w1 = (uint16_t)(0x0200 + 4 * k);
    if (db == 0x7E) {
      set_ram_word(row, w0);
      set_ram_word(row + 2, w1);
    } else {
      rom_word((uint32_t)db << 16 | row, w0);
      rom_word((uint32_t)db << 16 | (row + 2), w1);
    }
  }
}

TEST(Unit01_B000Routines, ReleasingASlotClearsItAndMovesItsSpritesOff) {
  for (uint8_t db : {0x01, 0x7E})
    for (int k : {0, 3}) {
      SCOPED_TRACE(testing::Message() << "db " << (int)db << " slot " << k);
      enter(kM1X0, db);
      sprite_table(db);
      for (uint32_t i = 0; i < 29 * kSlot; i++) g_ram[kTable + i] = (uint8_t)(i * 3 + 1);
      for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0x11;
      g_cpu.a = (uint16_t)k;
      g_cpu.x = (uint16_t)(kSlot * k);
      EXPECT_EQ(call_jsr(bank_01_B1B6_M1X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_ram[slot(k)], 0xFF);
      for (uint32_t i = 1; i < kSlot; i++) ASSERT_EQ(g_ram[slot(k) + i], 0) << "byte " << i;
      EXPECT_EQ(g_ram[slot(k) + kSlot], (uint8_t)((k + 1) * kSlot * 3 + 1)) << "the next slot";
      const uint32_t first = 0x0C40 + 16 * (uint32_t)k;
      for (uint32_t e = 0; e < 4; e++) {
        EXPECT_EQ(ram_word(first + 4 * e), 0xE080) << "entry " << e;
        EXPECT_EQ(ram_word(first + 4 * e + 2), 0x1111) << "tile and attributes kept";
      }
      EXPECT_EQ(g_ram[0x0E00 + 4 * (uint32_t)k], 0x55);
      EXPECT_EQ(g_ram[0x0E01 + 4 * (uint32_t)k], 0x11);
      EXPECT_EQ(g_cpu.a, 0xE055);
      EXPECT_EQ(g_cpu.x, 4 * k);
      EXPECT_EQ(g_cpu.y, 0x0200 + 4 * k);
      EXPECT_EQ(g_cpu.flag_m, 1);
    }
}

TEST(Unit01_B000Routines, TheSpriteWordCopyWritesOnlyTilesAndAttributes) {
  for (uint8_t db : {0x01, 0x7E}) {
    SCOPED_TRACE((int)db);
    enter(0xC3, db);  // M = 0, X = 0 with N, V, Z and C set
    sprite_table(db);
    for (uint32_t i = 0; i < 29 * kSlot; i++) g_ram[kTable + i] = (uint8_t)(i + 0x20);
    for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0x11;
    set_ram_word(0x192B, 0xBEEF);
    set_ram_word(0x192D, 0xCAFE);
    g_cpu.d = 0x0123;
    g_cpu.a = 0x0105;  // slot 5: the high byte does not count
    EXPECT_EQ(call_jsr(bank_01_B119_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    const uint32_t first = 0x0C40 + 16 * 5, words = slot(5) + 1;
    for (uint32_t e = 0; e < 4; e++) {
      EXPECT_EQ(ram_word(first + 4 * e), 0x1111) << "position of entry " << e;
      EXPECT_EQ(ram_word(first + 4 * e + 2), ram_word(words + 2 * e)) << "entry " << e;
    }
    EXPECT_EQ(g_ram[0x0E00 + 4 * 5], 0x11);
    EXPECT_EQ(ram_word(0x192B), 0xBEEF);
    EXPECT_EQ(ram_word(0x192D), 0xCAFE);
    EXPECT_EQ(g_cpu.d, 0x0123);
    EXPECT_EQ(rh_pack_p(&g_cpu), 0xC3);
    EXPECT_EQ(g_cpu.x, 0xBEEF) << "the last pull: the caller's $192B";
    EXPECT_EQ(g_cpu.y, first - 0x0C00);
    EXPECT_EQ(g_cpu.a, ram_word(words + 6));
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- allocation

// The multiplier accesses are guarded by the data bank alone: a system bank
// hands the routine over at its first one, after the id is stored.
TEST(Unit01_B000Routines, TheAllocationHandsOverAtTheMultiplierInSystemBanks) {
  for (uint8_t db : {0x00, 0x01, 0x3F, 0x80, 0xBF}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    g_cpu.a = 0x0007;
    EXPECT_EQ(call_jsr(bank_01_B172_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01B175});
    EXPECT_EQ(g_ram[0x193B], 0x07);
    EXPECT_TRUE(g_fake->regs.empty());
    EXPECT_TRUE(calls_of("interp_call").empty());
  }
}

// What $A6FC finds at its call from $A808: taken at its interpreted call or
// at its first native boundary.
struct AtCall {
  bool seen;
  uint16_t y, s, word_1935;
  uint8_t id, mult[2];
  uint32_t bank;
};
AtCall g_at;
void take_at(const CpuState* cpu) {
  g_at.seen = true;
  g_at.y = cpu->y;
  g_at.s = cpu->s;
  g_at.id = g_ram[g_at.bank + 0x193B];
  g_at.mult[0] = g_ram[g_at.bank + 0x4202];
  g_at.mult[1] = g_ram[g_at.bank + 0x4203];
  g_at.word_1935 = (uint16_t)(g_ram[g_at.bank + 0x1935] | g_ram[g_at.bank + 0x1936] << 8);
}

// With any other data bank the three accesses are memory of that bank and
// the routine runs to its call of $A808, whose native code reaches its own
// first call ($A6FC) with B172's Y, $193B and multiplier bytes still as
// $B172 left them.
TEST(Unit01_B000Routines, TheAllocationRunsNativelyInOtherBanks) {
  struct Case {
    uint8_t db, id;
    uint16_t base, product;
    int free_slot;  // -1: none free
    uint16_t word_1935;  // after the low byte is replaced
  } cases[] = {
      {0x7E, 0x0F, 0x0000, 105, 2, 0x0071},
      {0x7E, 36, 0x0100, 252, 0, 0x0204},  // 7 x 36 + 8 = 260: the low byte wraps to 4
      {0x7F, 0x03, 0x0040, 21, -1, 0x001D},
      {0x40, 0x00, 0x0000, 0, 28, 0x0008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "db " << (int)c.db << " id " << (int)c.id);
    enter(kM1X0, c.db);
    const uint32_t bank = c.db == 0x7F ? 0x10000 : 0;  // $7F is the second 64 KiB
    auto ram = [&](uint32_t a) -> uint8_t& { return g_ram[(c.db >= 0x7E ? bank : 0) + a]; };
    // Low work RAM in $7E; bank $40 reads ROM-less memory as open bus, so
    // only the $7E/$7F cases check the words.
    full_table();
    if (c.free_slot >= 0) g_ram[slot(c.free_slot)] = 0xFF;
    ram(0x19B5) = (uint8_t)c.base;
    ram(0x19B6) = (uint8_t)(c.base >> 8);
    ram(0x4216) = (uint8_t)c.product;
    ram(0x4217) = (uint8_t)(c.product >> 8);
    // $A6FC runs natively once its unit has a function for it (the values
    // are taken at its first boundary), else in the interpreter.
    const DispatchEntry* fill = dispatch_row(0x01A6FC);
    const bool native_fill = fill && fill->variants[2];
    g_at = {};
    g_at.bank = c.db >= 0x7E ? bank : 0;
    g_fake->on_interp_call = [](CpuState* cpu) {
      if (g_fake->calls.size() == 1 && !g_at.seen) take_at(cpu);
      cpu->s = (uint16_t)(cpu->s + g_fake->calls.back().extra);
    };
    if (native_fill)
      cpu_insn_callback = [](CpuState* cpu) {
        mark_boundary(cpu);
        if (!g_at.seen && g_marks.back().func == "bank_01_A6FC_M1X0") take_at(cpu);
      };
    g_cpu.a = c.id;
    EXPECT_EQ(call_jsr(bank_01_B172_M1X0), 0);
    for (auto& t : calls_of("tier_down")) EXPECT_FALSE(t.site >= 0x01B172 && t.site <= 0x01B1AD) << std::hex << t.site;
    if (!native_fill) {
      auto calls = calls_of("interp_call");
      ASSERT_GE(calls.size(), 1u);
      EXPECT_EQ(calls[0].target, 0x01A6FCu);
      EXPECT_EQ(calls[0].site & 0xFFFF, 0xA816u);
    }
    ASSERT_TRUE(g_at.seen);
    const int k = c.free_slot < 0 ? 28 : c.free_slot;
    EXPECT_EQ(g_at.y, c.free_slot < 0 ? 29 : k);
    EXPECT_EQ(g_at.s, 0x01EA - 6) << "the slot offset and the return address pushed, and $A808's P, P and Y";
    if (c.db >= 0x7E) {
      EXPECT_EQ(g_at.id, c.id);
      EXPECT_EQ(g_at.mult[0], c.id);
      EXPECT_EQ(g_at.mult[1], 0x07);
      EXPECT_EQ(g_at.word_1935, c.word_1935);
      EXPECT_EQ(ram(0x1939) | ram(0x193A) << 8, kSlot * k);
    }
    EXPECT_EQ(g_cpu.x, kSlot * k);
    EXPECT_EQ(g_cpu.flag_z, k == 0) << "N and Z from the pulled X";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- pose $3E

// Without a slot the RTS pulls the pushed P and the return address's low
// byte: one byte below the entry S, so the return goes through dispatch at
// $01:(02 P) + 1 and leaves S one below the balanced $01F0.
TEST(Unit01_B000Routines, ThePoseCommandWithoutASlotReturnsUnbalanced) {
  for (uint8_t p : {0x00, 0x03}) {
    SCOPED_TRACE((int)p);
    enter(p);
    full_table();  // no owner id of 0-15: the lookup of key 5 finds none
    g_ram[0x19EE] = 0x05;
    call_jsr(bank_01_BEEC_M0X0);
    EXPECT_TRUE(calls_of("interp_call").empty()) << "the lookup $CF9E runs natively";
    EXPECT_EQ(g_ram[0x1A62], 0) << "all 29 records compared";
    EXPECT_EQ(g_ram[0x1A63], 28);
    auto d = calls_of("interp_indirect_dispatch");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].target, (uint32_t)(0x010200 | p) + 1);
    EXPECT_EQ(d[0].site, 0xBF00u);
    EXPECT_EQ(g_cpu.s, 0x01EF);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

}  // namespace
