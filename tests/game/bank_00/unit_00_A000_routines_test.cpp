// The script commands of $00:A000-$A1AB and $00:AF2A-$AFFE as generated, on
// the fake machine: what they leave, their cycle totals, the guards on both
// sides of their thresholds, yields and the state handed to the interpreter
// (the fake machine's tier_down returns as if the interpreter had finished).
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class ScriptCommands : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// ---------------------------------------------------------------- operand loads

TEST_F(ScriptCommands, OperandLoadsStoreAdvanceAndCost) {
  struct Case {
    const char* what;
    RecompFn fn;
    uint32_t p;
    std::vector<uint8_t> stream;
    uint16_t dp;                 // first work register written
    std::vector<uint8_t> want;   // its bytes afterwards (the byte after them is kept)
    uint32_t p_after;
    uint16_t a;
    uint8_t m, n, z;
    uint64_t cycles, cycles_d;   // D = 0, and a D with a non-zero low byte
  } cases[] = {
      {"A06E", bank_00_A06E_M0X0, 0x038000, {0x99}, 0x2E, {0xA6, 0x0E}, 0x038000, 0x0EA6, 0, 0, 0, 13, 14},
      {"A074", bank_00_A074_M0X0, 0x038000, {0x34, 0x12}, 0x2E, {0x34, 0x12}, 0x038002, 0x1234, 0, 1, 0, 31, 35},
      {"A074 at FFFE", bank_00_A074_M0X0, 0x03FFFE, {0x34, 0x12}, 0x2E, {0x34, 0x12}, 0x030000, 0x1234, 0, 0, 1, 31, 35},
      {"A07D", bank_00_A07D_M0X0, 0x038000, {0x80, 0x77}, 0x1E, {0x80}, 0x038001, 0x0080, 1, 0, 0, 29, 32},
      {"A07D at FFFE", bank_00_A07D_M0X0, 0x03FFFE, {0x05, 0x77}, 0x1E, {0x05}, 0x03FFFF, 0x0005, 1, 0, 0, 29, 32},
      {"A089", bank_00_A089_M0X0, 0x038000, {0x34, 0x12, 0x7E}, 0x3F, {0x34, 0x12, 0x7E}, 0x038003, 0x007E, 1, 0, 0,
       54, 61},
      {"A09D", bank_00_A09D_M0X0, 0x038000, {0xC3, 0x11}, 0x27, {0xC3}, 0x038001, 0x00C3, 1, 0, 0, 29, 32},
      {"A0A9 0", bank_00_A0A9_M0X0, 0x038000, {0x00, 0x11}, 0x1D, {0x00}, 0x038001, 0x0000, 1, 0, 1, 32, 35},
      {"A0B7", bank_00_A0B7_M0X0, 0x038000, {0x0C, 0x08}, 0x25, {0x0C, 0x08}, 0x038002, 0x080C, 0, 1, 0, 31, 35},
      {"A11D to FFFF", bank_00_A11D_M0X0, 0x03FFFC, {0x21, 0x43, 0x65, 0x87}, 0x28, {0x21, 0x43, 0x65, 0x87},
       0x030000, 0x8765, 0, 0, 1, 56, 64},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << k.what << " d " << d);
      reset_machine();
      g_cpu.d = d;
      put_script(k.p, k.stream);
      g_ram[(uint16_t)(d + k.dp + k.want.size())] = 0x5C;
      g_cpu.x = 0x1357, g_cpu.y = 0x2468;
      g_cpu.flag_c = 1;
      ASSERT_EQ(call_jsr(k.fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      for (size_t i = 0; i < k.want.size(); i++) EXPECT_EQ(g_ram[(uint16_t)(d + k.dp + i)], k.want[i]) << i;
      EXPECT_EQ(g_ram[(uint16_t)(d + k.dp + k.want.size())], 0x5C);
      EXPECT_EQ(script_pointer(), k.p_after);
      EXPECT_EQ(g_cpu.a, k.a);
      EXPECT_EQ(g_cpu.flag_m, k.m);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.flag_n, k.n);
      EXPECT_EQ(g_cpu.flag_z, k.z);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
      EXPECT_EQ(g_cpu.cycles, d ? k.cycles_d : k.cycles);
    }
}

// A read through the pointer runs natively up to D + $17 = $1FFD (the three
// pointer bytes below $2000) and with the pointer's low word at $FFFE; it
// hands over with $1FFE, or with $FFFF for a 16-bit read.
TEST_F(ScriptCommands, PointerReadGuards) {
  struct Case {
    RecompFn fn;
    uint32_t entry;
    uint16_t d;
    uint32_t p;
    long tier;  // -1: native to the return; else the PC of the hand-over
  } cases[] = {
      {bank_00_A074_M0X0, 0xA074, 0x1FE6, 0x038000, 0xA07A},  // the store to DP $2E ($2014) hands over
      {bank_00_A074_M0X0, 0xA074, 0x1FE7, 0x038000, 0xA074},
      {bank_00_A074_M0X0, 0xA074, 0x0000, 0x03FFFF, 0xA074},
      {bank_00_A07D_M0X0, 0xA07D, 0x0000, 0x03FFFF, 0xA07D},
      {bank_00_A089_M0X0, 0xA089, 0x0000, 0x03FFFD, 0xA091},  // the byte read at $FFFF
      {bank_00_A089_M0X0, 0xA089, 0x0000, 0x03FFFC, -1},
      {bank_00_A11D_M0X0, 0xA11D, 0x0000, 0x03FFFD, 0xA125},
      {bank_00_A1AB_M0X0, 0xA1AB, 0x0000, 0x03FFFD, 0xA1B2},
      {bank_00_A1AB_M0X0, 0xA1AB, 0x0000, 0x03FFFE, -1},
      {bank_00_AF2A_M0X0, 0xAF2A, 0x1FE7, 0x038000, 0xAF2B},
      {bank_00_AF2A_M0X0, 0xAF2A, 0x0000, 0x03FFFD, 0xAF33},  // the second read at $FFFF
      {bank_00_AF47_M0X0, 0xAF47, 0x0000, 0x03FFFF, 0xAF48},
      {bank_00_AF6B_M0X0, 0xAF6B, 0x0000, 0x03FFFF, 0xAF5C},
      {bank_00_AFBB_M0X0, 0xAFBB, 0x0000, 0x03FFFD, 0xAFC2},
      {bank_00_AFD6_M0X0, 0xAFD6, 0x0000, 0x03FFFF, 0xAFDA},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " d " << k.d << " p " << k.p);
    reset_machine();
    g_cpu.d = k.d;
    put_script(k.p, {});
    g_cpu.db = 0x7E;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// E = 1 or S in $1FFB-$6004 at entry: the whole command runs in the
// interpreter; S = $1FFA runs natively.
TEST_F(ScriptCommands, EmulationModeAndStackWindowHandOverAtEntry) {
  const struct {
    RecompFn fn;
    uint32_t entry;
  } fns[] = {
      {bank_00_A06E_M0X0, 0xA06E}, {bank_00_A074_M0X0, 0xA074}, {bank_00_A07D_M0X0, 0xA07D},
      {bank_00_A089_M0X0, 0xA089}, {bank_00_A09D_M0X0, 0xA09D}, {bank_00_A0A9_M0X0, 0xA0A9},
      {bank_00_A0B7_M0X0, 0xA0B7}, {bank_00_A0C0_M0X0, 0xA0C0}, {bank_00_A0DF_M0X0, 0xA0DF},
      {bank_00_A0FE_M0X0, 0xA0FE}, {bank_00_A11D_M0X0, 0xA11D}, {bank_00_A150_M0X0, 0xA150},
      {bank_00_A15C_M0X0, 0xA15C}, {bank_00_A1AB_M0X0, 0xA1AB}, {bank_00_AF2A_M0X0, 0xAF2A},
      {bank_00_AF47_M0X0, 0xAF47}, {bank_00_AF6B_M0X0, 0xAF6B}, {bank_00_AF70_M0X0, 0xAF70},
      {bank_00_AF9A_M0X0, 0xAF9A}, {bank_00_AFBB_M0X0, 0xAFBB}, {bank_00_AFD6_M0X0, 0xAFD6},
      {bank_00_AFFE_M0X0, 0xAFFE}, {bank_00_A13C_M0X0, 0xA13C}, {bank_00_A168_M0X0, 0xA168},
      {bank_00_A17E_M0X0, 0xA17E}, {bank_00_A3D5_M0X0, 0xA3D5}, {bank_00_A3DE_M0X0, 0xA3DE},
      {bank_00_A3E5_M0X0, 0xA3E5}, {bank_00_A3EC_M0X0, 0xA3EC}, {bank_00_A3F5_M0X0, 0xA3F5},
      {bank_00_A3FC_M0X0, 0xA3FC}, {bank_00_A519_M0X0, 0xA519}, {bank_00_A51E_M0X0, 0xA51E},
      {bank_00_A52E_M0X0, 0xA52E}, {bank_00_A563_M0X0, 0xA563}, {bank_00_A572_M0X0, 0xA572},
      {bank_00_A581_M0X0, 0xA581}, {bank_00_A586_M0X0, 0xA586}, {bank_00_A708_M0X0, 0xA708},
      {bank_00_A71C_M0X0, 0xA71C}, {bank_00_A755_M0X0, 0xA755}, {bank_00_B1A1_M0X0, 0xB1A1},
      {bank_00_B1B4_M0X0, 0xB1B4}, {bank_00_B1C3_M0X0, 0xB1C3}, {bank_00_B1D6_M0X0, 0xB1D6},
      {bank_00_B1E8_M0X0, 0xB1E8}, {bank_00_B204_M0X0, 0xB204}, {bank_00_B21D_M0X0, 0xB21D},
      {bank_00_A342_M0X0, 0xA342}, {bank_00_A342_M1X0, 0xA342}, {bank_00_A378_M0X0, 0xA378},
      {bank_00_A39C_M0X0, 0xA39C}, {bank_00_A83F_M0X0, 0xA83F}, {bank_00_A8BD_M0X0, 0xA8BD},
      {bank_00_A8C0_M0X0, 0xA8C0}, {bank_00_A8D1_M0X0, 0xA8D1}, {bank_00_B2F4_M0X0, 0xB2F4},
      {bank_00_B2F9_M0X0, 0xB2F9}, {bank_00_B49E_M0X0, 0xB49E}, {bank_00_B4A7_M0X0, 0xB4A7},
      {bank_00_B4B0_M0X0, 0xB4B0}, {bank_00_AB07_M0X0, 0xAB07}, {bank_00_AB88_M0X0, 0xAB88},
      {bank_00_ABCE_M0X0, 0xABCE}, {bank_00_ABE5_M0X0, 0xABE5}, {bank_00_ABFC_M0X0, 0xABFC},
      {bank_00_AD2D_M0X0, 0xAD2D}, {bank_00_AD44_M0X0, 0xAD44}, {bank_00_AD52_M0X0, 0xAD52},
      {bank_00_AD64_M0X0, 0xAD64}, {bank_00_AD85_M0X0, 0xAD85},
  };
  for (const auto& f : fns) {
    // The three commands run by the interpreter hand over at entry anyway.
    const bool whole = f.entry == 0xA0C0 || f.entry == 0xA0DF || f.entry == 0xA0FE;
    expect_entry_hand_overs(f.fn, f.entry, [] { put_script(0x038000, {}); }, whole);
  }
}

// ---------------------------------------------------------------- whole hand-over

TEST_F(ScriptCommands, InterpretedCommandsHandOverAtTheirEntry) {
  for (auto [fn, entry] : {std::pair{(RecompFn)bank_00_A0C0_M0X0, 0xA0C0u}, std::pair{(RecompFn)bank_00_A0DF_M0X0, 0xA0DFu},
                           std::pair{(RecompFn)bank_00_A0FE_M0X0, 0xA0FEu}}) {
    SCOPED_TRACE(testing::Message() << std::hex << entry);
    reset_machine();
    g_cpu.a = 0x1234, g_cpu.x = 0x5678, g_cpu.y = 0x9ABC, g_cpu.d = 0x0100, g_cpu.db = 0x7F;
    g_cpu.flag_c = 1, g_cpu.flag_v = 1, g_cpu.flag_n = 1;
    put_script(0x03A000, {});
    const CpuState before = g_cpu;
    const uint8_t open_bus = g_cpu.open_bus;
    g_cpu.s = 0x01EE;  // as after the call's push
    g_ram[0x01EF] = 0x02, g_ram[0x01F0] = 0x80;
    g_cpu.entry_kind = ENTRY_JSR;
    EXPECT_EQ(fn(&g_cpu), 0);
    auto t = calls_of("tier_down");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].site, entry);
    EXPECT_EQ(t[0].target, entry);  // bank $00
    EXPECT_EQ(t[0].extra, 0x01EEu);
    EXPECT_EQ(t[0].kind, ENTRY_JSR);
    EXPECT_EQ(g_cpu.cycles, before.cycles);
    EXPECT_EQ(g_cpu.a, before.a);
    EXPECT_EQ(g_cpu.x, before.x);
    EXPECT_EQ(g_cpu.y, before.y);
    EXPECT_EQ(g_cpu.d, before.d);
    EXPECT_EQ(g_cpu.db, before.db);
    EXPECT_EQ(rh_pack_p(&g_cpu), rh_pack_p(&before));
    EXPECT_EQ(g_cpu.open_bus, open_bus);
    EXPECT_EQ(script_pointer(), 0x03A000u);

    // The deadline already passed at entry: the yield names the entry and
    // nothing is handed over.
    reset_machine();
    g_fake->deadline_at = 0;
    EXPECT_EQ(call_jsr(fn), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), (long)entry);
    EXPECT_TRUE(calls_of("tier_down").empty());
  }
}

// ---------------------------------------------------------------- fixed jumps

TEST_F(ScriptCommands, FixedScriptJumps) {
  struct Case {
    RecompFn fn;
    uint32_t target;
  } cases[] = {{bank_00_A150_M0X0, 0x03AEA7}, {bank_00_A15C_M0X0, 0x038457}};
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0100, 0x0001}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.target << " d " << d);
      reset_machine();
      g_cpu.d = d;
      put_script(0x12ABCD, {});
      g_cpu.a = 0x1234, g_cpu.y = 0x4321;
      g_cpu.flag_c = 1, g_cpu.flag_v = 1;
      ASSERT_EQ(call_jsr(k.fn), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(script_pointer(), k.target);
      EXPECT_EQ(g_cpu.a, 0x1203);
      EXPECT_EQ(g_cpu.x, (uint16_t)k.target);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.cycles, (d & 0xFF) ? 23u : 21u);
    }
  // A yield after the bank byte's store: the old low word stays until the
  // run resumes at the low word's load and store.
  for (const Case& k : cases)
    for (long at : {4L, 5L}) {
      reset_machine();
      put_script(0x12ABCD, {});
      g_fake->deadline_at = at;
      EXPECT_EQ(call_jsr(k.fn), RECOMP_YIELD);
      long entry = k.fn == bank_00_A15C_M0X0 ? 0xA15C : 0xA150;
      EXPECT_EQ(yield_pc(), entry + (at == 4 ? 6 : 9));  // the load of the low word, or its store
      EXPECT_EQ(script_pointer(), 0x03ABCDu);
    }
  // The 16-bit store at DP $17 with D = $FFE8 lies at $FFFF-$0000: handed
  // over after the bank byte's store; D = $FFE9 stays native.
  for (uint16_t d : {0xFFE8, 0xFFE9}) {
    reset_machine();
    g_cpu.d = d;
    EXPECT_EQ(call_jsr(bank_00_A150_M0X0), 0);
    EXPECT_EQ(tier_pc(), d == 0xFFE8 ? 0xA159 : -1);
    EXPECT_EQ(g_ram[(uint16_t)(d + 0x19)], 0x03);
    if (d == 0xFFE9) {
      EXPECT_EQ(ram_word(0x0000), 0xAEA7);
    }
  }
}

// ---------------------------------------------------------------- table fetch

TEST_F(ScriptCommands, PointerTableFetch) {
  struct Case {
    const char* what;
    uint16_t w;       // address of the long pointer in the data bank
    uint32_t table;   // P
    uint8_t b;        // offset
    uint8_t db;
    uint32_t fetch;   // where the fetched word lies (work-RAM offset)
    uint32_t next;    // where the word at T + 2 lies
    uint8_t c;
  } cases[] = {
      {"offset 0", 0x1000, 0x7E2000, 0x00, 0x7E, 0x2000, 0x2002, 0},
      {"offset 9", 0x1000, 0x7F3001, 0x09, 0x7E, 0x1300A, 0x1300C, 0},
      {"wraps in the bank", 0x1000, 0x7EFFF0, 0x20, 0x7E, 0x0010, 0x0012, 1},
      {"table at the bank's end", 0x1000, 0x7EFFFC, 0x02, 0x7E, 0xFFFE, 0x10000, 0},
      {"pointer in bank 7F", 0x0800, 0x7E4000, 0x04, 0x7F, 0x4004, 0x4006, 0},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x0000, 0x0001}) {
      SCOPED_TRACE(testing::Message() << k.what << " d " << d);
      reset_machine();
      g_cpu.d = d;
      g_cpu.db = k.db;
      uint32_t at = (k.db == 0x7F ? 0x10000 : 0) + k.w;
      set_ram_word(at, (uint16_t)k.table);
      g_ram[at + 2] = (uint8_t)(k.table >> 16);
      g_ram[at + 3] = 0xEE;
      set_ram_word(k.fetch, 0xBEEF);
      set_ram_word(k.next, 0x4321);
      set_ram_word((uint16_t)(d + 0xA0), 0x5A5A);
      put_script(0x038000, {(uint8_t)k.w, (uint8_t)(k.w >> 8), k.b, 0xFF});
      ASSERT_EQ(call_jsr(bank_00_A1AB_M0X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(ram_word((uint16_t)(d + 0x9E)), 0xBEEF);
      EXPECT_EQ(ram_word((uint16_t)(d + 0xA0)), 0x5A5A);
      EXPECT_EQ(g_cpu.x, 0xBEEF);
      EXPECT_EQ(g_cpu.a, 0x4321);
      EXPECT_EQ(g_cpu.y, (uint16_t)(k.table + k.b));
      EXPECT_EQ(g_cpu.db, 0x00);
      EXPECT_EQ(g_cpu.flag_c, k.c);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(script_pointer(), 0x038003u);
      EXPECT_EQ(g_cpu.cycles, d ? 101u : 95u);
    }
  // The table reads hand over for an I/O target and for a word at offset
  // $FFFF of a bank.
  struct Guard {
    uint16_t w;
    uint32_t table;
    uint8_t b, db;
    long tier;
  } guards[] = {
      {0x2100, 0x7E2000, 0, 0x00, 0xA1BA},  // the long pointer itself in I/O space
      {0x1FFF, 0x7E2000, 0, 0x00, 0xA1BA},  // its second byte at $00:2000
      {0x1FFE, 0x7E2000, 0, 0x00, 0xA1BE},  // its bank word at $00:2000
      {0x1FFC, 0x7E2000, 0, 0x00, -1},
      {0xFFFF, 0x7E2000, 0, 0x7E, 0xA1BA},
      {0xFFFD, 0x7E2000, 0, 0x7E, 0xA1BE},
      {0x1000, 0x002100, 0, 0x7E, 0xA1C6},   // the table in I/O space of bank $00
      {0x1000, 0x7EFFFF, 0, 0x7E, 0xA1C6},
      {0x1000, 0x7EFFFD, 0, 0x7E, 0xA1CA},
      {0x1000, 0x7EFFFE, 0, 0x7E, -1},
  };
  for (const Guard& g : guards) {
    SCOPED_TRACE(testing::Message() << std::hex << "w " << g.w << " table " << g.table);
    reset_machine();
    g_cpu.db = g.db;
    if (g.w <= 0x1FFC) {
      set_ram_word(g.w, (uint16_t)g.table);
      g_ram[g.w + 2] = (uint8_t)(g.table >> 16);
    }
    put_script(0x038000, {(uint8_t)g.w, (uint8_t)(g.w >> 8), g.b, 0});
    EXPECT_EQ(call_jsr(bank_00_A1AB_M0X0), 0);
    EXPECT_EQ(tier_pc(), g.tier);
    if (g.tier != -1) {
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

// ---------------------------------------------------------------- operand value

TEST_F(ScriptCommands, OperandValueFetchesSetUpTheCopy) {
  struct Case {
    const char* what;
    RecompFn fn;
    uint16_t a;
    uint32_t p;
    std::vector<uint8_t> stream;
    uint32_t p_after;
    uint16_t x;
    uint64_t cycles;
  } cases[] = {
      {"AF2A 1 byte", bank_00_AF2A_M0X0, 0, 0x038000, {0x11, 0x22, 0x33, 0x44}, 0x038001, 0x00A4, 83},
      {"AF2A 4 bytes", bank_00_AF2A_M0X0, 3, 0x038000, {0x11, 0x22, 0x33, 0x44}, 0x038004, 0x00A4, 83},
      {"AF2A length above 4", bank_00_AF2A_M0X0, 9, 0x038000, {0x11, 0x22, 0x33, 0x44}, 0x03800A, 0x00A4, 83},
      {"AF2A wraps", bank_00_AF2A_M0X0, 0xFFFF, 0x038000, {0x11, 0x22, 0x33, 0x44}, 0x038000, 0x00A4, 83},
      {"AF2A at FFFE", bank_00_AF2A_M0X0, 2, 0x03FFFE, {0x11, 0x22, 0x33, 0x44}, 0x030001, 0x00A4, 83},
      {"AF47", bank_00_AF47_M0X0, 1, 0x038000, {0x00, 0x03}, 0x038002, 0x0300, 38},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    put_script(k.p, k.stream);
    auto before = [](uint32_t i) { return (uint8_t)(0xC0 + i); };
    for (uint32_t i = 0x98; i < 0xA8; i++) g_ram[i] = before(i);
    g_cpu.a = k.a, g_cpu.x = 0x7777, g_cpu.y = 0x8888;
    g_cpu.flag_v = 1, g_cpu.flag_c = 0;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), 0xAF57);
    auto t = calls_of("tier_down");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].extra, 0x01EEu);  // the entry S: the interpreter returns to the caller
    for (uint32_t i = 0x98; i < 0x9C; i++) EXPECT_EQ(g_ram[i], 0) << i;
    for (uint32_t i = 0x9C; i < 0xA4; i++) EXPECT_EQ(g_ram[i], before(i)) << i;
    if (k.fn == bank_00_AF2A_M0X0) {
      for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(g_ram[0xA4 + i], k.stream[i]) << i;
      EXPECT_EQ(g_cpu.flag_v, 0);
    } else {
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_ram[0xA4], before(0xA4));
    }
    EXPECT_EQ(script_pointer(), k.p_after);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x0098);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
  }
}

TEST_F(ScriptCommands, StagingBytesAtTheBanksEndComeFromItsStart) {
  put_script(0x03FFFE, {0x11, 0x22});
  g_ram[0x0000] = 0x33, g_ram[0x0001] = 0x44;
  g_cpu.a = 0;
  EXPECT_EQ(call_jsr(bank_00_AF2A_M0X0), 0);
  EXPECT_EQ(g_ram[0xA4], 0x11);
  EXPECT_EQ(g_ram[0xA5], 0x22);
  EXPECT_EQ(g_ram[0xA6], 0x33);
  EXPECT_EQ(g_ram[0xA7], 0x44);
  EXPECT_EQ(script_pointer(), 0x03FFFFu);
}

// A deadline on the last translated instruction yields with the copy's PC.
TEST_F(ScriptCommands, DeadlineOnTheLastInstructionResumesAtTheCopy) {
  struct Case {
    RecompFn fn;
    long insns;  // translated instructions up to the copy
    uint32_t resume;
  } cases[] = {{bank_00_AF2A_M0X0, 19, 0xAF57},
               {bank_00_AF47_M0X0, 9, 0xAF57},
               {bank_00_AF6B_M0X0, 9, 0xAF67},
               {bank_00_AF70_M0X0, 9, 0xAF67}};
  for (const Case& k : cases) {
    reset_machine();
    put_script(0x038000, {0x00, 0x03, 0, 0});
    g_fake->deadline_at = 1 + k.insns;
    EXPECT_EQ(call_jsr(k.fn), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), (long)k.resume);
    EXPECT_TRUE(calls_of("tier_down").empty());
  }
}

// ---------------------------------------------------------------- working value

TEST_F(ScriptCommands, WorkingValueStoresSetUpTheCopy) {
  for (auto [fn, a] : {std::pair{(RecompFn)bank_00_AF6B_M0X0, 0}, std::pair{(RecompFn)bank_00_AF70_M0X0, 1}}) {
    reset_machine();
    put_script(0x038000, {0x40, 0x03});
    g_cpu.a = 0xFFFF, g_cpu.x = 0x1111, g_cpu.y = 0x2222;
    EXPECT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(tier_pc(), 0xAF67);
    EXPECT_EQ(g_cpu.x, 0x009E);
    EXPECT_EQ(g_cpu.y, 0x0340);
    EXPECT_EQ(g_cpu.a, a);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(script_pointer(), 0x038002u);
    EXPECT_EQ(g_cpu.cycles, 36u);
  }
}

TEST_F(ScriptCommands, LongAddressFetch) {
  struct Case {
    const char* what;
    uint32_t address;
    uint8_t db;
    uint32_t first, second;  // work-RAM offsets of the two words
  } cases[] = {
      {"bank 7E", 0x7E1234, 0x00, 0x1234, 0x1236},
      {"bank 7F from DB 7E", 0x7F0200, 0x7E, 0x10200, 0x10202},
      {"second word in the next bank", 0x7EFFFE, 0x12, 0xFFFE, 0x10000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    g_cpu.db = k.db;
    put_script(0x038000, {(uint8_t)k.address, (uint8_t)(k.address >> 8), (uint8_t)(k.address >> 16), 0x99});
    set_ram_word(k.first, 0xCAFE);
    set_ram_word(k.second, 0x0F0F);
    set_ram_word(0xA0, 0x7777);
    EXPECT_EQ(call_jsr(bank_00_AFBB_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram_word(0x9E), 0xCAFE);
    EXPECT_EQ(ram_word(0xA0), 0x7777);
    EXPECT_EQ(g_cpu.a, 0x0F0F);
    EXPECT_EQ(g_cpu.y, 0xCAFE);
    EXPECT_EQ(g_cpu.x, (uint16_t)k.address);
    EXPECT_EQ(g_cpu.db, 0x00);
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(script_pointer(), 0x038003u);
    EXPECT_EQ(g_cpu.cycles, 76u);
  }
  // The indexed reads hand over for I/O space and for a word at $FFFF.
  struct Guard {
    uint32_t address;
    long tier;
  } guards[] = {{0x002000, 0xAFCB}, {0x001FFF, 0xAFCB}, {0x001FFE, 0xAFCF}, {0x001FFC, -1},
                {0x7EFFFF, 0xAFCB}, {0x7EFFFD, 0xAFCF}, {0x405000, -1}};
  for (const Guard& g : guards) {
    SCOPED_TRACE(testing::Message() << std::hex << g.address);
    reset_machine();
    put_script(0x038000, {(uint8_t)g.address, (uint8_t)(g.address >> 8), (uint8_t)(g.address >> 16), 0});
    EXPECT_EQ(call_jsr(bank_00_AFBB_M0X0), 0);
    EXPECT_EQ(tier_pc(), g.tier);
  }
}

TEST_F(ScriptCommands, ByteFetchReturnsWithAnEightBitAccumulator) {
  for (uint8_t db : {0x7E, 0x7F}) {
    reset_machine();
    g_cpu.db = db;
    put_script(0x038000, {0x34, 0x12});
    g_ram[(db == 0x7F ? 0x10000 : 0) + 0x1234] = 0x9C;
    set_ram_word(0x9E, 0xFFFF), set_ram_word(0xA0, 0xFFFF);
    EXPECT_EQ(call_jsr(bank_00_AFD6_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram_word(0x9E), 0x009C);
    EXPECT_EQ(ram_word(0xA0), 0x0000);
    EXPECT_EQ(g_cpu.a, 0x129C);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.cycles, 48u);
  }
  for (auto [address, tier] : {std::pair{0x2000u, 0xAFE3L}, std::pair{0x1FFFu, -1L}}) {
    reset_machine();
    g_cpu.db = 0x00;
    put_script(0x038000, {(uint8_t)address, (uint8_t)(address >> 8)});
    EXPECT_EQ(call_jsr(bank_00_AFD6_M0X0), 0);
    EXPECT_EQ(tier_pc(), tier);
  }
}

// The two commands with a callee call its M0X0 function and go on natively
// after its hand-over (the fake interpreter leaves the operand value as the
// callee cleared it).
TEST_F(ScriptCommands, CommandsWithACalleeGoOnAfterIt) {
  struct Case {
    RecompFn fn;
    uint32_t callee;
    uint16_t ret;  // the return address the call pushes
    uint64_t cycles;
    uint16_t a;
  } cases[] = {{bank_00_AF9A_M0X0, 0xAF47, 0xAF81, 34 + 38, 0x0000}, {bank_00_AFFE_M0X0, 0xAF2A, 0xAFEB, 45 + 83, 0x0000}};
  for (const Case& k : cases) {
    reset_machine();
    put_script(0x038000, {0x40, 0x03});
    set_ram_word(0x9E, 0x5678), set_ram_word(0xA0, 0x1234);
    EXPECT_EQ(call_jsr(k.fn), 0);
    auto t = calls_of("tier_down");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].site, 0xAF57u);
    EXPECT_EQ(t[0].extra, 0x01ECu);  // the callee's entry S, below the command's
    EXPECT_EQ(ram_word(0x01ED), k.ret);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(ram_word(0x9E), 0x0000);
    EXPECT_EQ(ram_word(0xA0), 0x0000);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
  }
}

}  // namespace
