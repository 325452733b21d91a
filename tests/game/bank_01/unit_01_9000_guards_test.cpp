// Where the functions of $01:9000-$97FF hand over to the interpreter, on the
// execution core's fake machine (a hand-over returns at once, as if the
// interpreter had finished the routine; an interpreted call only pulls its
// return address): the entry guards, the register stores of the upload with
// DB in an I/O bank, and the long indexed and direct-page operands that
// reach $2000-$5FFF of an I/O bank.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

bool ran(uint16_t pc) {
  for (uint16_t p : g_fake->insn_pcs)
    if (p == pc) return true;
  return false;
}

TEST(Unit01_9000Guards, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
  } fns[] = {{bank_01_9038_M1X0, 0x9038, kM1X0}, {bank_01_9058_M0X0, 0x9058, kM0X0},
             {bank_01_9058_M1X0, 0x9058, kM1X0}, {bank_01_907B_M1X0, 0x907B, kM1X0},
             {bank_01_90BD_M1X0, 0x90BD, kM1X0}, {bank_01_90DD_M1X0, 0x90DD, kM1X0},
             {bank_01_912B_M1X0, 0x912B, kM1X0}, {bank_01_93C7_M1X0, 0x93C7, kM1X0},
             {bank_01_946C_M1X0, 0x946C, kM1X0}, {bank_01_94CD_M1X0, 0x94CD, kM1X0},
             {bank_01_9512_M1X0, 0x9512, kM1X0}, {bank_01_9647_M1X0, 0x9647, kM1X0},
             {bank_01_9681_M1X0, 0x9681, kM1X0}, {bank_01_96D3_M0X0, 0x96D3, kM0X0},
             {bank_01_96D3_M1X0, 0x96D3, kM1X0}, {bank_01_973A_M1X0, 0x973A, kM1X0},
             {bank_01_97FA_M1X0, 0x97FA, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, f.p);
      rom(0x00F5F2) = 0xFF;
      rom(0x00F542) = 0xFF;
      set_ram_word(0x195F, 0xFFFF);
      g_ram[0x1928] = 0x01;  // the walking step's speed
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
    });
}

TEST(Unit01_9000Guards, TheUploadHandsOverAtItsFirstRegisterStore) {
  for (uint8_t db : {0x00, 0x01, 0x80, 0xBF}) {
    enter(kM1X0, db);
    set_ram_word(0x195F, 0x1234);
    EXPECT_EQ(call_jsr(bank_01_973A_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x019746}) << (int)db;
    EXPECT_TRUE(g_fake->regs.empty());
  }
  for (uint8_t db : {0x40, 0x7E, 0xC0}) {
    enter(kM1X0, db);
    set_ram_word(0x195F, 0x1234);
    EXPECT_EQ(call_jsr(bank_01_973A_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty()) << (int)db;
    EXPECT_EQ(ram_word(0x195F), 0xFFFF);
  }
}

// $00:F5F2 + X reaches bank $01 from X = $0A0E on; its registers lie at X
// $2A0E-$6A0D.
TEST(Unit01_9000Guards, TheFrameReadsHandOverOnlyOnARegister) {
  struct Case {
    uint16_t cursor;
    bool hands_over;
  } cases[] = {{0x2A0D, false}, {0x2A0E, true}, {0x6A0D, true}, {0x6A0E, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    enter(kM1X0);
    set_ram_word(0x194D, c.cursor);
    g_ram[0x1FFF] = 0xFF;
    g_fake->deadline_at = 8;  // the frame after the first read does not matter
    call_jsr(bank_01_9647_M1X0);
    if (c.hands_over) {
      EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01964F});
      EXPECT_FALSE(ran(0x9653));
    } else {
      EXPECT_TRUE(tier_targets().empty());
      EXPECT_TRUE(ran(0x9653));
    }
  }
}

// $07:B013 + X reaches bank $08 from X = $4FED on; its registers lie at X
// $6FED-$AFEC.
TEST(Unit01_9000Guards, TheLookupHandsOverOnARegisterOfBankEight) {
  struct Case {
    uint16_t base;
    bool hands_over;
  } cases[] = {{0x6F00, false}, {0x6F01, true}, {0xAF00, true}, {0xAF01, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    enter(kM1X0);
    set_ram_word(0x19B5, c.base);
    g_cpu.a = 0x00EC;
    g_cpu.x = 0x4444;
    EXPECT_EQ(call_jsr(bank_01_90DD_M1X0), 0);
    EXPECT_EQ(tier_targets(), c.hands_over ? std::vector<uint32_t>{0x0190EF} : std::vector<uint32_t>{});
    if (!c.hands_over) { EXPECT_EQ(g_cpu.x, 0x4444); }
  }
}

// The walker's direct-page words and its script reads.
TEST(Unit01_9000Guards, TheWalkerHandsOverOnItsDirectPageAndScriptOperands) {
  struct Case {
    uint16_t d, offset;
    long at;
  } cases[] = {{0x1FDE, 0x0000, 0x0197FF}, {0x1FDD, 0x0000, 0x0197FF}, {0x1FDC, 0x0000, -1},
               {0x0000, 0x2ABE, 0x019801}, {0x0000, 0x2ABD, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.d << " " << c.offset);
    enter(kM1X0);
    g_cpu.d = c.d;
    if (c.d + 0x23 < 0x2000) set_ram_word(c.d + 0x22, c.offset);
    rom(0x00F542) = 0xFF;
    g_ram[0x1FFF] = 0xFF;
    EXPECT_EQ(call_jsr(bank_01_97FA_M1X0), 0);
    EXPECT_EQ(tier_targets(), c.at < 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{(uint32_t)c.at});
  }
}

}  // namespace
