// The routines of $01:80FB-$8527 on the execution core's fake machine: a
// hand-over returns at once (as if the interpreter had finished the
// routine) and an interpreted call only pulls its return address, so what
// the native part did and where it stopped can be read directly.
#include <string>
#include <utility>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Bit 5 of P is the M flag and bit 4 the X flag, so $20 means an 8-bit accumulator with 16-bit
// index registers.
constexpr uint8_t kM1X0 = 0x20;

// Builds the starting state for one run. The reset has to come first, and a test plants its own
// RAM and register values only after this call. Tests with several cases call it again for each
// case, so that the records read afterwards belong to one run.
void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  // The interpreted callee returns to its caller.
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// Looks for a function's registered name among the boundary marks; a hit shows that the routine
// was entered natively and not through an interpreted call.
bool entered(const std::string& name) {
  for (const Mark& m : g_marks)
    if (m.func == name) return true;
  return false;
}

// Counts how often the instruction at this address was recorded, which the tests use as a loop's
// pass count. Only the 16-bit address is compared, not the bank.
size_t runs_of(uint16_t pc) {
  size_t n = 0;
  for (uint16_t p : g_fake->insn_pcs) n += p == pc;
  return n;
}

// ----------------------------------------------------------------

TEST(Unit01_8000Routines, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  // P has to agree with the width in each function's name: the three M0X0 entries start with M
  // clear, all the others with M set.
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {{bank_01_80FB_M1X0, 0x0180FB, kM1X0}, {bank_01_817C_M1X0, 0x01817C, kM1X0},
             {bank_01_81BA_M1X0, 0x0181BA, kM1X0}, {bank_01_81DC_M1X0, 0x0181DC, kM1X0},
             {bank_01_8208_M1X0, 0x018208, kM1X0}, {bank_01_822F_M0X0, 0x01822F, 0},
             {bank_01_82F1_M1X0, 0x0182F1, kM1X0}, {bank_01_8320_M0X0, 0x018320, 0},
             {bank_01_8337_M0X0, 0x018337, 0},     {bank_01_836D_M1X0, 0x01836D, kM1X0},
             {bank_01_83BF_M1X0, 0x0183BF, kM1X0}, {bank_01_83CB_M1X0, 0x0183CB, kM1X0},
             {bank_01_83CC_M1X0, 0x0183CC, kM1X0}, {bank_01_8401_M1X0, 0x018401, kM1X0},
             {bank_01_8436_M1X0, 0x018436, kM1X0}, {bank_01_845E_M1X0, 0x01845E, kM1X0},
             {bank_01_8493_M1X0, 0x018493, kM1X0}, {bank_01_84B9_M1X0, 0x0184B9, kM1X0},
             {bank_01_84E1_M1X0, 0x0184E1, kM1X0}, {bank_01_8522_M1X0, 0x018522, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(
        f.fn, f.entry & 0xFFFF,
        [&f] {
          g_cpu.pb = 0x01;
          g_cpu.db = 0x01;
          rh_unpack_p(&g_cpu, f.p);
          g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
        },
        false);
  // $845E with S in the window: the entry guard comes first, nothing pushed.
  enter(kM1X0, 0x01);
  g_ram[0x1FFC] = 0xAA;
  // With S at $1FFF the only target is the entry itself. On an ordinary stack the same routine
  // with DB $01 gets as far as $018464, so the target tells the two kinds of stop apart.
  call_jsr(bank_01_845E_M1X0, 0x1FFF);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x01845E});
  EXPECT_EQ(g_cpu.s, 0x1FFF);
  EXPECT_EQ(g_ram[0x1FFC], 0xAA);
}

TEST(Unit01_8000Routines, TheLoneRtsCostsItsCyclesAndPulls) {
  enter(kM1X0);
  const uint64_t m0 = g_cpu.master;
  EXPECT_EQ(call_jsr(bank_01_82F1_M1X0), 0);
  EXPECT_EQ(g_cpu.cycles, 6u);
  // The fetch of $01:82F1, three internal cycles and the two pulls in bank 0.
  EXPECT_EQ(g_cpu.master - m0, 8u + 18u + 8u + 8u);
  // call_jsr starts from S = $01F0, so getting that value back shows that both bytes of the return
  // address were pulled.
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit01_8000Routines, TheVramAddressStoreFollowsBitSixOfTheDataBank) {
  // Banks $00-$3F and $80-$BF show the hardware registers at $2000-$5FFF, and bit 6 is clear in
  // all of them. The samples include the edges $3F, $80 and $BF.
  for (uint8_t db : {0x00, 0x01, 0x3F, 0x80, 0xBF}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    // A marker: X reads $0000 afterwards, so the load in front of the store had already run
    // natively when the routine handed over.
    g_cpu.x = 0x1234;
    EXPECT_EQ(call_jsr(bank_01_8436_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018439});
    EXPECT_EQ(g_cpu.x, 0x0000);
    EXPECT_TRUE(g_fake->regs.empty());
  }
  for (uint8_t db : {0x40, 0x7E, 0x7F, 0xC0}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    EXPECT_EQ(call_jsr(bank_01_8436_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_cpu.x, 0x2000);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x01);
  }
  enter(kM1X0, 0x7F);
  call_jsr(bank_01_8436_M1X0);
  // Bank $7F begins at offset $10000 of g_ram, so $7F:2115 is offset $12115. The values describe a
  // DMA of $2000 bytes from $7F:D274 to $2118, but in work RAM they are plain bytes and the $01 at
  // $420B starts nothing.
  EXPECT_EQ(g_ram[0x12115], 0x80);
  EXPECT_EQ(ram_word(0x14300), 0x1801);
  EXPECT_EQ(ram_word(0x14302), 0xD274);
  EXPECT_EQ(g_ram[0x14304], 0x7F);
  EXPECT_EQ(ram_word(0x14305), 0x2000);
  EXPECT_EQ(g_ram[0x1420B], 0x01);
}

// ----------------------------------------------------------------

void setup_world() {
  // Each byte gets a value the set-up does not leave there, so a skipped store shows: $1A46 must
  // become $00 and $19A5 $FF. The $AA at $2180 must survive when the port store is handed over and
  // turn to $00 when it runs in work RAM.
  g_ram[0x1A46] = 0x33;
  g_ram[0x19A5] = 0x00;
  g_ram[0x2180] = 0xAA;
}

TEST(Unit01_8000Routines, TheSetUpStopsAtThePortWithAnIoDataBank) {
  enter(kM1X0, 0x01);
  setup_world();
  EXPECT_EQ(call_jsr(bank_01_80FB_M1X0), 0);
  auto t = tier_targets();
  // (The fake's hand-over at $8190 does not run the interpreted PLP, so the
  // next calls see M = 0 and go to the interpreter; the console test runs
  // them natively.)
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], 0x018190u);
  EXPECT_EQ(t.back(), 0x01814Du);
  EXPECT_EQ(t[t.size() - 2], 0x0B87CCu) << "the bank $0B set-up's own hand-over";
  EXPECT_EQ(g_ram[0x19A5], 0xFF);
  EXPECT_EQ(g_ram[0x1A46], 0x00);
  EXPECT_EQ(g_ram[0x19D7], 0x02);
  EXPECT_EQ(g_ram[0x19B4], 0x40);
  EXPECT_EQ(g_ram[0x1993], 0x10);
  EXPECT_EQ(ram_word(0x1900), 0x0008);
  EXPECT_EQ(ram_word(0x1904), 0x0008);
  EXPECT_EQ(ram_word(0x1902), 0x00F8);
  EXPECT_EQ(ram_word(0x1906), 0x00F8);
  // X already holds the address that the bank $7E run stores at $2181, so the stop at $01814D lies
  // after the load of X.
  EXPECT_EQ(g_cpu.x, 0x9400);
  EXPECT_EQ(g_cpu.pb, 0x01);
  EXPECT_EQ(g_ram[0x2180], 0xAA) << "no port store natively";
  EXPECT_TRUE(g_fake->regs.empty());
}

TEST(Unit01_8000Routines, TheSetUpClearsThePortInWorkRamWithBankSevenE) {
  enter(kM1X0, 0x7E);
  setup_world();
  EXPECT_EQ(call_jsr(bank_01_80FB_M1X0), 0);
  EXPECT_EQ(tier_targets().back(), 0x018170u);
  // One recorded $8158 per pass of the clearing loop. In bank $7E the port does not advance an
  // address, so $2180 is simply overwritten and $9400 with $01 stay readable at $2181-$2183.
  EXPECT_EQ(runs_of(0x8158), 4096u);
  EXPECT_EQ(g_ram[0x2180], 0x00);
  EXPECT_EQ(ram_word(0x2181), 0x9400);
  EXPECT_EQ(g_ram[0x2183], 0x01);
  EXPECT_EQ(ram_word(0x1A72), 0xFFFF);
  EXPECT_EQ(g_cpu.x, 0x1A72);
  EXPECT_EQ(g_cpu.y, 0x1A73);
  // A block move copies A + 1 bytes, so $023B stands for $23C = 572. Y is one above X, which lets
  // an ascending move spread the $FF seeded at $1A72.
  EXPECT_EQ(g_cpu.a, 0x023B);
  EXPECT_EQ(g_cpu.flag_m, 0);
}

TEST(Unit01_8000Routines, AYieldOfTheLongCallLeavesItsBank) {
  // Find the boundary at which the bank $0B routine begins, then let the
  // deadline fall there.
  enter(kM1X0, 0x01);
  call_jsr(bank_01_80FB_M1X0);
  long at = -1;
  for (size_t i = 0; i < g_marks.size() && at < 0; i++)
    if (g_marks[i].func == "bank_0B_87B9_M0X0") at = (long)i;
  ASSERT_GE(at, 0);
  // The deadline is asked more often than boundaries are marked (once more
  // for every hand-over on the way): the first call that yields at the
  // entry of the bank $0B routine.
  int32_t r = 0;
  // Each try needs a fresh machine, because a yield leaves the run half done. The limit of 256
  // only bounds the search; if no try stops at $0B:87B9, the checks below fail on the last one.
  for (long n = at; n < at + 256; n++) {
    enter(kM1X0, 0x01);
    g_fake->deadline_at = n;
    r = call_jsr(bank_01_80FB_M1X0);
    if (yield_pc() == 0x0B87B9) break;
  }
  EXPECT_EQ(yield_pc(), 0x0B87B9);
  // A native caller passes a non-zero result on lowered by one. The bank $0B routine yields with
  // RECOMP_YIELD, and its one caller, $80FB, turns that into RECOMP_YIELD - 1.
  EXPECT_EQ(r, RECOMP_YIELD - 1);
  EXPECT_EQ(g_cpu.pb, 0x0B);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ----------------------------------------------------------------

TEST(Unit01_8000Routines, TheBlockSetUpAlwaysHandsOverAtItsMove) {
  for (uint8_t db : {0x01, 0x7E}) {
    enter(kM1X0, db);
    g_ram[0x1C488] = 0x12;
    g_ram[0x1C489] = 0x34;
    EXPECT_EQ(call_jsr(bank_01_817C_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018190});
    EXPECT_EQ(g_cpu.x, 0xC488);
    EXPECT_EQ(g_cpu.y, 0xC489);
    // The fake does not carry out the move, so the registers still show its set-up: A = $00FF asks
    // for 256 bytes, with Y one above X. Only the seeded word at $7F:C488 has been cleared.
    EXPECT_EQ(g_cpu.a, 0x00FF);
    EXPECT_EQ(ram_word(0x1C488), 0x0000);
  }
}

TEST(Unit01_8000Routines, TheVramFillRunsNativelyOnlyInWorkRam) {
  enter(kM1X0, 0x01);
  EXPECT_EQ(call_jsr(bank_01_81BA_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0181C1});
  EXPECT_TRUE(g_fake->regs.empty());

  // $83 adds N, Z and C to the entry flags. The fill loop changes flags of its own, so the final
  // comparison holds only if P is saved and restored.
  enter(kM1X0 | 0x83, 0x7E);
  EXPECT_EQ(call_jsr(bank_01_81BA_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  EXPECT_EQ(runs_of(0x81D4), 4096u);
  EXPECT_EQ(g_ram[0x2115], 0x80);
  EXPECT_EQ(g_ram[0x2116], 0x00);
  EXPECT_EQ(g_ram[0x2117], 0x40);
  EXPECT_EQ(ram_word(0x2118), 0x01FF);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0x83) << "P as at entry";
  EXPECT_EQ(g_cpu.x, 0x0000);
}

// ----------------------------------------------------------------

std::vector<std::pair<uint16_t, uint16_t>> g_moves;
size_t g_seen = 0;
// Notes X and Y whenever the instruction just recorded is the one at $823F. g_seen holds the trace
// length of the previous call, so a call without a new instruction cannot note the same move
// twice. It has to go back to 0 along with the trace.
void note_move(CpuState* c) {
  const size_t n = g_fake->insn_pcs.size();
  if (n != g_seen && n && g_fake->insn_pcs.back() == 0x823F) g_moves.push_back({c->x, c->y});
  g_seen = n;
}

TEST(Unit01_8000Routines, TheRecordMovesWalkTheThreeTables) {
  enter(kM1X0, 0x7E);
  g_moves.clear();
  g_seen = 0;
  cpu_insn_callback = note_move;
  g_cpu.d = 0x4321;
  EXPECT_EQ(call_jsr(bank_01_81DC_M1X0), 0);
  ASSERT_EQ(g_moves.size(), 56u);
  using P = std::pair<uint16_t, uint16_t>;
  // The three runs are 16, 12 and 28 records long. Their end points fit steps of $18 in X and $20
  // in Y: 15 * $18 = $168 leads from $D1A0 to $D308, and 15 * $20 = $1E0 from $C708 to $C8E8. The
  // third run starts at Y = $CA48, $20 below the last Y of the second.
  EXPECT_EQ(g_moves[0], P(0xD1A0, 0xC708));
  EXPECT_EQ(g_moves[15], P(0xD308, 0xC8E8));
  EXPECT_EQ(g_moves[16], P(0xD320, 0xC908));
  EXPECT_EQ(g_moves[27], P(0xD428, 0xCA68));
  EXPECT_EQ(g_moves[28], P(0xD4A0, 0xCA48));
  EXPECT_EQ(g_moves[55], P(0xD728, 0xCDA8));
  EXPECT_EQ(g_cpu.d, 0x4321);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(ram_word(0x1931), 0x0000);
}

TEST(Unit01_8000Routines, ACountOfZeroRunsSixtyFiveThousandRecords) {
  enter(kM1X0, 0x7E);
  // With 65536 records the instruction trace would grow very large, and nothing here reads it; the
  // hand-overs, one for each record, are counted instead.
  g_fake->record_insns = false;
  cpu_insn_callback = nullptr;
  g_cpu.d = 0x192B;
  // Only the low byte, $00, is the count; the $12 above it must not reach the word at D + 4. The
  // loop counts down before it tests, so 0 wraps and takes 65536 passes to return to 0.
  g_cpu.a = 0x1200;
  EXPECT_EQ(call_jsr(bank_01_8208_M1X0), 0);
  EXPECT_EQ(fake_count("tier_down"), 65536);
  EXPECT_EQ(ram_word(0x192F), 0x0000);
  EXPECT_EQ(ram_word(0x1931), 0x0000);
}

TEST(Unit01_8000Routines, TheParameterBlockAtTheIoEdge) {
  enter(kM1X0, 0x7E);
  // The block's last word is at D + 6. From $1FF8 it occupies $1FFE-$1FFF and still fits below the
  // registers; from $1FF9, in the second half, it would reach $2000, and the routine hands over at
  // $018214 after storing X and the count.
  g_cpu.d = 0x1FF8;
  g_cpu.a = 0x0001;
  EXPECT_EQ(call_jsr(bank_01_8208_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018242});
  EXPECT_EQ(ram_word(0x1FFE), 0x0000);

  enter(kM1X0, 0x7E);
  g_cpu.d = 0x1FF9;
  g_cpu.a = 0x0001;
  g_cpu.x = 0x1111;
  EXPECT_EQ(call_jsr(bank_01_8208_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018214});
  EXPECT_EQ(ram_word(0x1FF9), 0x1111);
  EXPECT_EQ(ram_word(0x1FFD), 0x0001);
}

// ----------------------------------------------------------------

TEST(Unit01_8000Routines, ThePhaseStepRunsOnlyWhileTheModeIsZero) {
  for (uint8_t mode : {0xFF, 0x00}) {
    SCOPED_TRACE((int)mode);
    enter(0x00, 0x7E);
    g_ram[0x19A5] = mode;
    g_ram[0x19AC] = 0x01;  // nothing for the phase step to do
    EXPECT_EQ(call_jsl(bank_01_8320_M0X0), 0);
    EXPECT_TRUE(calls_of("interp_call").empty());
    bool stepped = false;
    for (const Mark& m : g_marks) stepped |= m.func == "bank_01_8A2D_M1X0";
    EXPECT_EQ(stepped, mode == 0x00) << "the phase step is called natively";
    EXPECT_EQ(g_cpu.db, 0x7E) << "the step's DB $01 is undone";
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit01_8000Routines, TheRequestRoutineIsGatedByBitSevenOfTheMode) {
  for (uint8_t mode : {0x80, 0xFF}) {
    // Carry is set at entry so that the comparison of P afterwards is against something other than
    // zero.
    enter(0x01, 0x7E);
    g_ram[0x19A5] = mode;
    EXPECT_EQ(call_jsl(bank_01_8337_M0X0), 0);
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_EQ(g_cpu.p, 0x01);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  // $8E07 runs natively with DB $01: mode 0 hands over at its phase table,
  // another mode goes on in $8EA7, whose OAM set-up and first MDMAEN store
  // hand over.
  struct Case {
    // X ends as twice the request without its bit 7: $05 and $85 both give $0A, and $80 gives 0.
    uint8_t mode, request;
    uint16_t x;
    std::vector<uint32_t> tiers;
  } cases[] = {{0x00, 0x05, 0x000A, {0x018E1B, 0x018352}},
               {0x7F, 0x80, 0x0000, {0x018F10, 0x018EAC, 0x018352}},
               {0x00, 0x85, 0x000A, {0x018E1B, 0x018352}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.mode << " " << (int)c.request);
    enter(0x00, 0x7E);
    g_ram[0x19A5] = c.mode;
    g_ram[0x1A46] = c.request;
    set_ram_word(0x195F, 0xFFFF);  // no block for the upload
    // The high byte of A holds junk to show that it does not leak into the 16-bit index taken from
    // the request.
    g_cpu.a = 0xABCD;
    EXPECT_EQ(call_jsl(bank_01_8337_M0X0), 0);
    EXPECT_TRUE(calls_of("interp_call").empty()) << "both callees run natively";
    EXPECT_TRUE(entered("bank_01_973A_M1X0"));
    EXPECT_EQ(tier_targets(), c.tiers);
    bool stepped = false;
    for (const Mark& m : g_marks) stepped |= m.func == "bank_01_8E07_M1X0";
    EXPECT_TRUE(stepped);
    EXPECT_EQ(g_cpu.x, c.x);
    EXPECT_EQ(g_cpu.db, 0x01);
  }
  // A non-local result of the step ends the routine.
  enter(0x00, 0x7E);
  // The hand-over inside $8E07 yields 3, which the caller returns as 2. It also stops there, so
  // $018352 is not among the targets.
  g_fake->tier_down_result = 3;
  EXPECT_EQ(call_jsl(bank_01_8337_M0X0), 2);
  EXPECT_TRUE(calls_of("interp_call").empty());
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018E1B});
}

// ----------------------------------------------------------------

TEST(Unit01_8000Routines, ThePiecesStopAtTheirFirstRegisterWithAnIoBank) {
  enter(kM1X0, 0x01);
  g_cpu.a = 0x7755;
  EXPECT_EQ(call_jsr(bank_01_836D_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018375});
  EXPECT_EQ(g_cpu.x, 0x0000);
  EXPECT_EQ(g_cpu.a, rom(0x01839F));
  EXPECT_TRUE(g_fake->regs.empty());
}

TEST(Unit01_8000Routines, ThePiecesRunInWorkRam) {
  enter(kM1X0, 0x7E);
  for (int n = 0; n < 8; n++) {
    // With DB $7E the table is read from work RAM instead of the ROM, so the test has to supply
    // it: eight records of four bytes, each a colour address, a source word and a count byte.
    g_ram[0x839F + 4 * n] = (uint8_t)(0x10 * n);
    set_ram_word(0x83A0 + 4 * n, (uint16_t)(0xC000 + 0x40 * n));
    g_ram[0x83A2 + 4 * n] = n == 7 ? 0 : 0x20;
  }
  EXPECT_EQ(call_jsr(bank_01_836D_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  EXPECT_EQ(runs_of(0x8392), 8u);
  EXPECT_EQ(g_cpu.x, 0x0020);
  EXPECT_EQ(g_cpu.a, 0x0001);
  EXPECT_EQ(g_ram[0x2121], 0x70);
  EXPECT_EQ(ram_word(0x4300), 0x2200);
  // The registers keep the last record's values: for n = 7 the source is $C000 + 7 * $40 = $C1C0.
  // X has moved on by 8 * 4 = $20.
  EXPECT_EQ(ram_word(0x4302), 0xC1C0);
  EXPECT_EQ(g_ram[0x4304], 0x7F);
  EXPECT_EQ(ram_word(0x4305), 0x0000) << "a count byte of 0";
}

TEST(Unit01_8000Routines, ThePackedPalettesPushTheirFirstByteBeforeHandingOver) {
  enter(kM1X0, 0x01);
  // The return address takes $01F0 and $01EF, so the routine's first push lands on $01EE.
  g_ram[0x01EE] = 0xAA;
  EXPECT_EQ(call_jsr(bank_01_845E_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018464});
  EXPECT_EQ(g_ram[0x01EE], 0x00);
  EXPECT_EQ(g_cpu.x, 0xC588);

  enter(kM1X0, 0x7E);
  EXPECT_EQ(call_jsr(bank_01_845E_M1X0), 0);
  EXPECT_EQ(runs_of(0x847D), 8u);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x80);
  // Eight passes of $10 bytes lead from $C588 to $C608. The DMA registers show the last pass,
  // which began at $C5F8 with colour address $70.
  EXPECT_EQ(g_cpu.x, 0xC608);
  EXPECT_EQ(g_cpu.y, 0x0010);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_ram[0x2121], 0x70);
  EXPECT_EQ(ram_word(0x4302), 0xC5F8);
}

TEST(Unit01_8000Routines, BothUploadsEndAtANonZeroResultOrTailJump) {
  enter(kM1X0, 0x01);
  g_fake->tier_down_result = 3;
  EXPECT_EQ(call_jsr(bank_01_8522_M1X0), 2);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018375});

  enter(kM1X0, 0x01);
  EXPECT_EQ(call_jsr(bank_01_8522_M1X0), 0);
  EXPECT_EQ(tier_targets(), (std::vector<uint32_t>{0x018375, 0x018464}));

  // With M = 0 the call goes to the interpreter, which comes back with
  // M = 0: the tail jump would run the M1X0 function at the wrong width, so
  // the routine hands over at the jump instead.
  enter(0x00, 0x01);
  EXPECT_EQ(call_jsr(bank_01_8522_M1X0), 0);
  auto j = calls_of("interp_call");
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].target, 0x01836Du);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018525});
  bool entered = false;
  for (const Mark& m : g_marks) entered |= m.func == "bank_01_845E_M1X0";
  EXPECT_FALSE(entered);
}

// ----------------------------------------------------------------

void queue(uint32_t base, uint8_t vmain, std::vector<uint16_t> counts) {
  g_ram[base] = vmain;
  for (size_t i = 0; i < 4; i++) {
    set_ram_word(base + 1 + 2 * i, (uint16_t)(0x1000 * (i + 1)));
    set_ram_word(base + 9 + 2 * i, (uint16_t)(0x0200 + 0x40 * i));
    set_ram_word(base + 17 + 2 * i, i < counts.size() ? counts[i] : 0x0040);
  }
}

TEST(Unit01_8000Routines, ADrainStopsAtTheFirstZeroCount) {
  struct Case {
    std::vector<uint16_t> counts;
    // X is the byte offset of the entry where the drain stopped, two per entry: a zero in the
    // third count gives 4 after two transfers, and four filled entries give 8.
    uint16_t x;
  } cases[] = {{{0x0040, 0x0040, 0x0000, 0x0040}, 0x0004}, {{1, 2, 3, 4}, 0x0008}, {{0, 5, 5, 5}, 0x0000}};
  for (const Case& c : cases) {
    enter(kM1X0, 0x7E);
    queue(0x19FA, 0x80, c.counts);
    EXPECT_EQ(call_jsr(bank_01_83CC_M1X0), 0);
    EXPECT_EQ(g_cpu.x, c.x);
    EXPECT_EQ(runs_of(0x83F6), c.x / 2u);
  }
  enter(kM1X0, 0x01);
  // The count is tested before any register is touched, so an empty queue needs no hand-over even
  // with an I/O data bank.
  queue(0x19FA, 0x80, {0});
  g_cpu.y = 0x5555;
  EXPECT_EQ(call_jsr(bank_01_83CC_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  EXPECT_EQ(g_cpu.x, 0x0000);
  EXPECT_EQ(g_cpu.y, 0x0000);
  EXPECT_TRUE(g_fake->regs.empty());

  enter(kM1X0, 0x01);
  queue(0x1A13, 0x80, {0x20});
  EXPECT_EQ(call_jsr(bank_01_8401_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018409});
}

TEST(Unit01_8000Routines, QueueBDrainsOnlyInModeOne) {
  for (uint8_t mode : {0x01, 0x00, 0x02, 0xFF}) {
    SCOPED_TRACE((int)mode);
    enter(kM1X0, 0x7E);
    // The two VMAIN bytes differ, so the value left at $2115 tells which queue was drained last.
    queue(0x19FA, 0x11, {0x10, 0});
    queue(0x1A13, 0x22, {0x10, 0});
    g_ram[0x1A4C] = mode;
    EXPECT_EQ(call_jsr(bank_01_83BF_M1X0), 0);
    EXPECT_EQ(g_ram[0x2115], mode == 1 ? 0x22 : 0x11);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ----------------------------------------------------------------

TEST(Unit01_8000Routines, TheFixedUploads) {
  enter(kM1X0, 0x00);
  EXPECT_EQ(call_jsr(bank_01_84E1_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0184E4});
  EXPECT_EQ(g_cpu.x, 0x0020);
  EXPECT_TRUE(g_fake->regs.empty());

  enter(kM1X0, 0x7E);
  g_ram[0x4302] = 0x99;
  EXPECT_EQ(call_jsr(bank_01_8493_M1X0), 0);
  EXPECT_EQ(ram_word(0x2116), 0x6900);
  EXPECT_EQ(g_ram[0x2115], 0x80);
  EXPECT_EQ(ram_word(0x4300), 0x1801);
  EXPECT_EQ(g_ram[0x4302], 0x00);
  EXPECT_EQ(g_ram[0x4303], 0x00);
  EXPECT_EQ(g_ram[0x4304], 0x7F);
  EXPECT_EQ(ram_word(0x4305), 0x2E00);
  EXPECT_EQ(g_ram[0x420B], 0x01);
  EXPECT_EQ(g_cpu.x, 0x2E00);

  enter(kM1X0, 0x7E);
  EXPECT_EQ(call_jsr(bank_01_84E1_M1X0), 0);
  // Word address $0102 is byte $204 of OAM. Adding the $1C bytes gives $220 = 544, the end of OAM,
  // so the upload covers the high table from its fifth byte on.
  EXPECT_EQ(ram_word(0x2102), 0x0102);
  EXPECT_EQ(ram_word(0x4302), 0x0E04);
  EXPECT_EQ(ram_word(0x4305), 0x001C);
  EXPECT_EQ(g_cpu.x, 0x001C);
}

}  // namespace
