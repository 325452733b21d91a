// The routines of $00:8000-$87FF as generated, called directly on the fake
// machine: what they leave in the registers and the work RAM, where they
// hand over, and the guards at entry. With DB = $7E and D = 0 the register
// and channel stores reach work RAM, so the whole routine runs natively and
// its stores can be read back; the interpreter's side of a hand-over is the
// differential and console tests' business.
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class Unit8000 : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

void set_p(uint8_t p) { rh_unpack_p(&g_cpu, p); }
std::vector<uint32_t> tier_pcs() {
  std::vector<uint32_t> out;
  for (auto& c : calls_of("tier_down")) out.push_back(c.site);
  return out;
}

// ---------------------------------------------------------------- $8230

TEST_F(Unit8000, PresetWritesSevenWordsAndTheCounter) {
  for (uint8_t db : {0x05, 0x7E, 0x00}) {
    SCOPED_TRACE(testing::Message() << "db " << std::hex << (int)db);
    reset_machine();
    for (uint32_t i = 0x3000; i < 0x3200; i++) g_ram[i] = 0xEE;
    set_p(0x20);
    g_cpu.db = db;
    g_cpu.a = 0x1111, g_cpu.x = 0x2222, g_cpu.y = 0x3333;
    ASSERT_EQ(call_jsr(bank_00_8230_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    for (uint32_t i = 0x3007; i <= 0x3014; i += 2) {
      EXPECT_EQ(g_ram[i], 0x70) << i;
      EXPECT_EQ(g_ram[i + 1], 0x01) << i;
    }
    EXPECT_EQ(g_ram[0x3006], 0xEE);
    EXPECT_EQ(g_ram[0x3015], 0xEE);
    EXPECT_EQ(g_ram[0x31B5], 0x98);
    EXPECT_EQ(g_ram[0x31B6], 0x00);
    EXPECT_EQ(g_ram[0x31B4], 0xEE);
    EXPECT_EQ(g_ram[0x31B7], 0xEE);
    EXPECT_EQ(g_cpu.db, 0x00);
    EXPECT_EQ(g_cpu.a, 0x0098);
    EXPECT_EQ(g_cpu.x, 0x2222);
    EXPECT_EQ(g_cpu.y, 0x3007);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    // The store chain ran natively for the JSR.
    bool chain = false;
    for (const Mark& m : g_marks) chain |= m.func == "bank_00_9A08_M0X0";
    EXPECT_TRUE(chain);
  }
}

// ---------------------------------------------------------------- $8247

TEST_F(Unit8000, DisplayOff) {
  // In work RAM: both stores run natively.
  set_p(0x30);
  g_cpu.a = 0x4455, g_cpu.x = 0x0066, g_cpu.y = 0x0077;
  g_ram[0x4200] = 0xFF;
  ASSERT_EQ(call_jsr(bank_00_8247_M1X1), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x4200], 0x00);
  EXPECT_EQ(g_ram[0x2100], 0x80);
  EXPECT_EQ(g_cpu.a, 0x4480);
  EXPECT_EQ(g_cpu.x, 0x0066);
  EXPECT_EQ(g_cpu.y, 0x0077);
  // With the registers reached through DB, the NMITIMEN write hands over.
  for (uint8_t db : {0x00, 0x3F, 0x80, 0xBF}) {
    reset_machine();
    set_p(0x30);
    g_cpu.db = db;
    ASSERT_EQ(call_jsr(bank_00_8247_M1X1), 0);
    EXPECT_EQ(tier_pc(), 0x8249) << (int)db;
  }
}

// ---------------------------------------------------------------- $8504

TEST_F(Unit8000, PaletteByOffsetSource) {
  struct Case {
    uint16_t x, source;
  } cases[] = {{0x1234, 0xD918}, {0x00FF, 0xD9E3}, {0x0000, 0xD8E4}, {0xFF80, 0xD964}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x);
    reset_machine();
    set_p(0x20);
    g_cpu.a = 0x77A8, g_cpu.x = k.x, g_cpu.y = 0x5555;
    ASSERT_EQ(call_jsr(bank_00_8504_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x2121], 0xA8);
    EXPECT_EQ(ram_word(0x0055), 0x0010);
    EXPECT_EQ(ram_word(0x0052), k.source);
    EXPECT_EQ(g_ram[0x420B], 0x20);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x0010);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x20);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// ---------------------------------------------------------------- $8520

TEST_F(Unit8000, SpriteTilesWithoutTilesChangeNothing) {
  set_p(0x00);
  g_cpu.a = 0x6080, g_cpu.x = 0xFFFF, g_cpu.y = 0x1234;
  g_cpu.db = 0x00;  // VMADD would be a register
  ASSERT_EQ(call_jsr(bank_00_8520_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_cpu.a, 0x6080);
  EXPECT_EQ(g_cpu.x, 0xFFFF);
  EXPECT_EQ(g_cpu.y, 0x1234);
  EXPECT_EQ(g_cpu.db, 0x00);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_fake->insn_pcs, (std::vector<uint16_t>{0x8520, 0x8523, 0x8542}));
}

TEST_F(Unit8000, SpriteTilesCallTheExpanderTwice) {
  // The expander hands over at its first VRAM data store; here the fake
  // interpreter returns from it and the routine goes on natively.
  set_p(0x00);
  g_cpu.a = 0x6000, g_cpu.x = 0x8000;
  ASSERT_EQ(call_jsr(bank_00_8520_M0X0), 0);
  EXPECT_EQ(tier_pcs(), (std::vector<uint32_t>{0x8DEC, 0x8DEC}));
  EXPECT_EQ(ram_word(0x2116), 0x6000);
  EXPECT_EQ(g_cpu.db, 0x00);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  // The second call's source: the saved X + $0180.
  bool second = false;
  for (size_t i = 0; i < g_fake->insn_pcs.size(); i++) second |= g_fake->insn_pcs[i] == 0x853D;
  EXPECT_TRUE(second);
  // With DB in the I/O banks the VMADD write hands over after the test.
  reset_machine();
  set_p(0x00);
  g_cpu.db = 0x00;
  g_cpu.a = 0x6000, g_cpu.x = 0x8000;
  ASSERT_EQ(call_jsr(bank_00_8520_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x8525);
  EXPECT_EQ(g_fake->insn_pcs, (std::vector<uint16_t>{0x8520, 0x8523}));
}

// ---------------------------------------------------------------- $8543

TEST_F(Unit8000, OamUploadLeavesTheChannelSetForOam) {
  set_p(0x20);
  set_ram_word(0x01F0, 0x0200);
  set_ram_word(0x01F2, 0x0020);
  ASSERT_EQ(call_jsr(bank_00_8543_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x0050], 0x00);
  EXPECT_EQ(g_ram[0x0051], 0x04);
  EXPECT_EQ(ram_word(0x0052), 0x0E00);
  EXPECT_EQ(g_ram[0x0054], 0x00);
  EXPECT_EQ(ram_word(0x0055), 0x0020);
  EXPECT_EQ(ram_word(0x2102), 0x0100);
  EXPECT_EQ(g_ram[0x420B], 0x20);
  EXPECT_EQ(g_cpu.x, 0x0100);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x20);
  // D = $4300: the first load runs, the first channel store hands over.
  reset_machine();
  set_p(0x20);
  g_cpu.d = 0x4300;
  ASSERT_EQ(call_jsr(bank_00_8543_M1X0), 0);
  EXPECT_EQ(tier_pc(), 0x8546);
  EXPECT_EQ(g_cpu.x, 0x0400);
}

// ---------------------------------------------------------------- $8751

TEST_F(Unit8000, RecordTilesLongReads) {
  struct Case {
    uint16_t x;
    std::vector<uint32_t> tiers;
  } cases[] = {
      {0x0300, {0x8DEC, 0x8DEC}}, {0x1FFC, {0x8DEC, 0x8DEC}}, {0x1FFE, {0x8DEC, 0x875F}},
      {0x1FFF, {0x8752}},         {0xFFFF, {0x8752}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x);
    reset_machine();
    set_p(0x00);
    g_cpu.db = 0x04;
    set_ram_word(0x0300, 0x8000), set_ram_word(0x0302, 0x8120);
    set_ram_word(0x1FFC, 0x8060), set_ram_word(0x1FFE, 0x80C0);
    g_cpu.x = k.x;
    ASSERT_EQ(call_jsr(bank_00_8751_M0X0), 0);
    EXPECT_EQ(tier_pcs(), k.tiers);
  }
}

// ---------------------------------------------------------------- $876C, $876F

TEST_F(Unit8000, RecordPaletteAndPaletteByAddress) {
  for (RecompFn fn : {bank_00_876C_M0X0, bank_00_876F_M0X0}) {
    reset_machine();
    set_p(0x00);
    set_ram_word(0x0304, 0xD944);
    g_cpu.a = 0xD8F4, g_cpu.x = 0x00D0, g_cpu.y = 0x0300;
    ASSERT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram_word(0x0052), fn == bank_00_876C_M0X0 ? 0xD944 : 0xD8F4);
    EXPECT_EQ(g_ram[0x2121], 0xD0);
    EXPECT_EQ(ram_word(0x0055), 0x0010);
    EXPECT_EQ(g_ram[0x420B], 0x20);
    // Sixteen bits wide again, X the count, A's low byte the MDMAEN value.
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.x, 0x0010);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x20);
    EXPECT_EQ(g_cpu.y, 0x0300);
  }
  // The record in the game image: Y = $9000 with DB = $00 reads $00:9004;
  // the CGADD write hands over.
  set_p(0x00);
  g_cpu.db = 0x00;
  rom_word(0x009004, 0xD9A4);
  g_cpu.x = 0x00E0, g_cpu.y = 0x9000;
  ASSERT_EQ(call_jsr(bank_00_876C_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x8774);
  EXPECT_EQ(ram_word(0x0052), 0xD9A4);
}

// ---------------------------------------------------------------- guards at entry

TEST_F(Unit8000, EmulationModeAndTheStackWindowHandOverAtEntry) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
  } fns[] = {{bank_00_8230_M1X0, 0x8230, 0x20}, {bank_00_8247_M1X1, 0x8247, 0x30},
             {bank_00_8504_M1X0, 0x8504, 0x20}, {bank_00_8520_M0X0, 0x8520, 0x00},
             {bank_00_8543_M1X0, 0x8543, 0x20}, {bank_00_8751_M0X0, 0x8751, 0x00},
             {bank_00_876C_M0X0, 0x876C, 0x00}, {bank_00_876F_M0X0, 0x876F, 0x00}};
  for (const Fn& f : fns) {
    SCOPED_TRACE(testing::Message() << std::hex << f.entry);
    reset_machine();
    set_p(f.p);
    g_cpu.flag_e = 1;
    call_jsr(f.fn);
    EXPECT_EQ(tier_pc(), f.entry) << "E = 1";
    // Entry S (after the JSR) in $1FFB-$6004 hands over; $1FFA does not.
    for (uint16_t s : {0x1FFD, 0x6006, 0x1FFC}) {
      reset_machine();
      set_p(f.p);
      g_cpu.x = 0xFFFF;  // short runs: no tiles, reads that hand over
      call_jsr(f.fn, s);
      bool inside = s - 2 >= 0x1FFB && s - 2 <= 0x6004;
      if (inside) {
        EXPECT_EQ(tier_pc(), f.entry) << "S " << s - 2;
      } else {
        auto t = calls_of("tier_down");
        EXPECT_TRUE(t.empty() || t[0].site != f.entry) << "S " << s - 2;
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- $8337

namespace update {

// The update entered by JSL with the stack clear of its parameters.
int32_t call(uint8_t db) {
  rh_unpack_p(&g_cpu, 0x30);
  g_cpu.db = db;
  return call_jsl(bank_00_8337_M1X1, 0x1F80);
}

class Unit8000Update : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// With the I/O data bank the game uses, the four start instructions run and
// the HDMAEN store hands over: 8-bit A, 16-bit index, D = $4300.
TEST_F(Unit8000Update, IoBankHandsOverAtTheHdmaenStore) {
  for (uint8_t db : {0x00, 0x3F, 0x80, 0xBF}) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)db);
    reset_machine();
    g_ram[0x00D2] = 0x80;
    ASSERT_EQ(call(db), 0);
    EXPECT_EQ(tier_pc(), 0x833F);
    EXPECT_EQ(g_fake->insn_pcs, (std::vector<uint16_t>{0x8337, 0x8339, 0x833C, 0x833D}));
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.d, 0x4300);
  }
  for (uint8_t db : {0x40, 0xC0}) {
    reset_machine();
    call(db);
    auto t = calls_of("tier_down");
    EXPECT_TRUE(t.empty() || t[0].site != 0x833F) << (int)db;
  }
}

// With the status bytes in work RAM (DB = $7E) each path runs natively up to
// its first channel-5 store, its first register store through DB = $04, or
// the diversion; a call without requests runs wholly natively.
TEST_F(Unit8000Update, WorkRamBankRunsUpToTheFirstChannelStore) {
  struct Case {
    const char* name;
    uint16_t at;
    uint8_t value;
    uint16_t at2;
    uint8_t value2;
    std::vector<uint32_t> tiers;
  } cases[] = {
      {"no requests", 0, 0, 0, 0, {}},
      {"finish only", 0x00D2, 0x40, 0, 0, {}},
      {"finish with OAM", 0x00D2, 0x20, 0, 0, {0x8546}},
      {"finish with block A", 0x00D2, 0x80, 0, 0, {0x83B7}},
      {"diversion", 0x00E2, 0xC1, 0x00D4, 0x82, {0x8382}},
      {"third slot", 0x00D4, 0x02, 0x00D8, 0x80, {0x83F5}},
      {"block B", 0x00DD, 0x40, 0x00D2, 0xA0, {0x8388}},
      {"large refresh", 0x00D8, 0x80, 0, 0, {0x85CC}},
      {"large refresh, bit 4", 0x00D8, 0x80, 0x00DA, 0x10, {0x8580}},
      {"slot records", 0x00D2, 0x10, 0, 0, {0x86A0}},
      {"slot records, bit 4", 0x00D2, 0x10, 0x00DA, 0x10, {0x8655}},
      {"sprite pair", 0x00D4, 0x80, 0, 0, {0x847C}},
      {"small patch", 0x00D4, 0x80, 0x00D8, 0x02, {0x8443}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_machine();
    if (k.at) g_ram[k.at] = k.value;
    if (k.at2) g_ram[k.at2] = k.value2;
    ASSERT_EQ(call(0x7E), 0);
    EXPECT_EQ(tier_pcs(), k.tiers);
    EXPECT_EQ(g_cpu.d, 0x4300);
    EXPECT_EQ(g_ram[0x420C], 0x00) << "HDMAEN in work RAM";
  }
  // The diversion clears bit 6 of $00E2 natively and nothing else.
  reset_machine();
  g_ram[0x00E2] = 0xC1, g_ram[0x00D4] = 0x82, g_ram[0x00D2] = 0xB0;
  call(0x7E);
  EXPECT_EQ(g_ram[0x00E2], 0x81);
  EXPECT_EQ(g_ram[0x00D4], 0x82);
  EXPECT_EQ(g_ram[0x00D2], 0xB0);
  // Without requests the finish clears its bits and returns by RTL.
  reset_machine();
  g_ram[0x00D2] = 0x40, g_ram[0x00DD] = 0x00;
  ASSERT_EQ(call(0x7E), 0);
  EXPECT_EQ(g_ram[0x00D2], 0x40);
  EXPECT_EQ(g_cpu.s, 0x1F80);
  EXPECT_EQ(g_fake->insn_pcs.back(), 0x83E7);
}

TEST_F(Unit8000Update, EmulationModeAndTheStackWindowHandOverAtEntry) {
  rh_unpack_p(&g_cpu, 0x30);
  g_cpu.flag_e = 1;
  call_jsl(bank_00_8337_M1X1, 0x1F80);
  EXPECT_EQ(tier_pc(), 0x8337);
  reset_machine();
  rh_unpack_p(&g_cpu, 0x30);
  call_jsl(bank_00_8337_M1X1, 0x1FFE);  // entry S = $1FFB
  EXPECT_EQ(tier_pc(), 0x8337);
  reset_machine();
  rh_unpack_p(&g_cpu, 0x30);
  call_jsl(bank_00_8337_M1X1, 0x1FFD);  // entry S = $1FFA
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_fake->insn_pcs.back(), 0x83E7);
}

}  // namespace update
