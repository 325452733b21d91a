// Where the bank $0B routines from $857A hand over, and the state they leave
// for the interpreter there, on the execution core's fake machine (the
// interpreter's side is not run: tier_down only records the site).
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class Unit0BHandover : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    g_fake->tier_down_returns = false;
    g_cpu.pb = 0x0B;
  }
  void widths(uint8_t p) { rh_unpack_p(&g_cpu, p); }
};

// $92D6: Y from the low byte of A, X from the high byte; X, Y, P and DB
// pushed above the return address.
TEST_F(Unit0BHandover, TheFirstRegisterSetUpComputesBothAddresses) {
  struct Case {
    uint16_t a, y, x;
  } cases[] = {{0x0000, 0xC040, 0x82C0}, {0x0302, 0xC080, 0x82F0}, {0xFFFF, 0xE020, 0x92B0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    SetUp();
    widths(0x30 | 0x01);  // M1X1, carry set: the first addition clears it
    g_cpu.a = c.a;
    g_cpu.x = 0x0055;
    g_cpu.y = 0x0066;
    g_cpu.db = 0x7E;
    EXPECT_EQ(call_jsr(bank_0B_92D6_M1X1), 0);
    EXPECT_EQ(tier_pc(), 0x92FA);
    EXPECT_EQ(g_cpu.a, 0x000F);
    EXPECT_EQ(g_cpu.y, c.y);
    EXPECT_EQ(g_cpu.x, c.x);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.s, 0x01EE - 4);
    EXPECT_EQ(g_ram[0x01EE], 0x55);
    EXPECT_EQ(g_ram[0x01ED], 0x66);
    EXPECT_EQ(g_ram[0x01EC], 0x31) << "the entry P";
    EXPECT_EQ(g_ram[0x01EB], 0x7E);
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
}

// $935F: X from the word table at $9385 by the low nibble of $10A0, Y = $C180,
// DB = $0B pushed last.
TEST_F(Unit0BHandover, TheSecondRegisterSetUpReadsItsTableInBankB) {
  for (uint16_t sel : {0x00F3, 0x0000, 0xFF08}) {
    SCOPED_TRACE(sel);
    SetUp();
    widths(0x30);
    for (int i = 0; i < 9; i++) rom_word(0x0B9385 + 2 * (uint32_t)i, (uint16_t)(0x1111 * (i + 1)));
    set_ram_word(0x10A0, sel);
    g_cpu.a = 0x00AA;
    g_cpu.x = 0x00BB;
    g_cpu.y = 0x00CC;
    g_cpu.db = 0x7E;
    EXPECT_EQ(call_jsr(bank_0B_935F_M1X1), 0);
    EXPECT_EQ(tier_pc(), 0x937B);
    EXPECT_EQ(g_cpu.x, 0x1111 * ((sel & 0x0F) + 1));
    EXPECT_EQ(g_cpu.y, 0xC180);
    EXPECT_EQ(g_cpu.a, 0x000F);
    EXPECT_EQ(g_cpu.db, 0x0B);
    EXPECT_EQ(g_cpu.s, 0x01EE - 6);
    const uint8_t pushed[] = {0xAA, 0xBB, 0xCC, 0x30, 0x7E, 0x0B};
    for (int i = 0; i < 6; i++) EXPECT_EQ(g_ram[0x01EE - i], pushed[i]) << i;
  }
}

// The wipe driver always stops at its first colour-maths write: four bytes
// pushed, D = $0B00, DB = PB, $0B46 = $EC, no register written.
TEST_F(Unit0BHandover, TheWipeDriverStopsAtItsFirstRegisterWrite) {
  for (uint8_t pb : {0x0B, 0x8B}) {
    SCOPED_TRACE(pb);
    SetUp();
    g_cpu.pb = pb;
    widths(0x20);
    g_cpu.a = 0x7755;
    g_cpu.d = 0x1234;
    g_cpu.db = 0x7E;
    EXPECT_EQ(call_jsl(bank_0B_9397_M1X0), 0);
    EXPECT_EQ(tier_pc(), 0x93AB);
    EXPECT_EQ(g_cpu.s, 0x01ED - 4);
    EXPECT_EQ(g_ram[0x01ED], 0x7E);
    EXPECT_EQ(ram_word(0x01EB), 0x1234);
    EXPECT_EQ(g_ram[0x01EA], 0x20);
    EXPECT_EQ(g_cpu.d, 0x0B00);
    EXPECT_EQ(g_cpu.db, pb);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.a, 0x7702);
    EXPECT_EQ(g_ram[0x0B46], 0xEC);
    EXPECT_TRUE(g_fake->regs.empty());
  }
}

// $86EA hands over at the port address write when the source bank maps I/O
// ($07), else one instruction later at the port bank write through D = $2100.
TEST_F(Unit0BHandover, TheExpansionStopsAtTheWramPort) {
  struct Case {
    uint8_t bank;
    long site;
  } cases[] = {{0x07, 0x86FD}, {0x7E, 0x8706}, {0x87, 0x86FD}, {0x40, 0x8706}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    SetUp();
    widths(0x00);  // the routine sets its own widths
    const uint8_t block[] = {0x34, 0x12, c.bank, 0x00, 0x90, 0x7F};
    for (int i = 0; i < 6; i++) g_ram[0x0900 + i] = block[i];
    g_cpu.db = 0x7E;
    EXPECT_EQ(call_jsl(bank_0B_86EA_M1X0), 0);
    EXPECT_EQ(tier_pc(), c.site);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, 0x9000);
    EXPECT_EQ(g_cpu.db, c.bank);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01ED - 4);
    EXPECT_EQ(g_ram[0x01ED], 0x00) << "the entry P";
    EXPECT_EQ(g_ram[0x01EC], 0x7E);
    EXPECT_TRUE(g_fake->regs.empty()) << "no register written natively";
    if (c.site == 0x86FD) {
      EXPECT_EQ(g_cpu.d, 0x0900);
      EXPECT_EQ(g_cpu.a & 0xFF, c.bank);
    } else {
      EXPECT_EQ(g_cpu.d, 0x2100);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x7F);
    }
  }
}

}  // namespace
