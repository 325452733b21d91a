// The frame driver on the real machine: the cold start, interrupt pushes,
// NMI injection, WAI and its release, IRQs and the iteration cut.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/frame_driver/frame_driver_internal.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

// Work RAM counters kept by the test images: passes of the main loop, NMI handler entries and IRQ
// handler entries.
constexpr uint32_t kMain = 0x10, kNmi = 0x12, kIrq = 0x14;

// What the bridge reports before each interpreted instruction.
struct PcLog {
  uint64_t count = 0;
  uint32_t first_pc = 0;
  uint64_t first_master = 0;
  uint64_t first_cycles = 0;
  uint64_t max_master = 0;
  // The beam line on which watch_pc was first about to run goes into watch_line, which stays -1 if
  // it never ran.
  uint32_t watch_pc = 0;
  int watch_line = -1;
};
PcLog g_log;

void log_pc(uint32_t pc, uint8_t, uint8_t) {
  // Only the first instruction after watch() records its PC and clocks, which shows where and when
  // the field began.
  if (g_log.count++ == 0) {
    g_log.first_pc = pc;
    g_log.first_master = g_cpu.master;
    g_log.first_cycles = g_cpu.cycles;
  }
  if (g_cpu.master > g_log.max_master) g_log.max_master = g_cpu.master;
  // The test for a negative line keeps the first hit, so later passes through the same address do
  // not overwrite it.
  if (pc == g_log.watch_pc && g_log.watch_line < 0) g_log.watch_line = g_snes->vpos;
}

class FrameDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"QUILLON_BEAM_EXACT", "QUILLON_RESET_CLOCK", "QUILLON_IRQ_AS_SLICE",
                          "QUILLON_APU_MASTER_CLOCK", "QUILLON_SHORT_LINE", "QUILLON_REFRESH_AT_BEAM"})
      fd::set_env(v, nullptr);
  }
  void TearDown() override {
    fd::stop();
    // Only these three are cleared here; the tests that set the APU master clock or the refresh
    // switch unset them at their own end.
    for (const char* v : {"QUILLON_BEAM_EXACT", "QUILLON_RESET_CLOCK", "QUILLON_IRQ_AS_SLICE"})
      fd::set_env(v, nullptr);
  }
  void boot(const char* name) {
    rom = fd::image(name);
    ASSERT_FALSE(rom.empty()) << name;
    ASSERT_TRUE(fd::start(rom));
  }
  // Clears the whole log, so watch_pc has to be set after this call, not before.
  void watch() {
    g_log = PcLog{};
    g_bridge.pc_hook = log_pc;
  }
  uint16_t vector(uint16_t address) const {
    // LoROM maps $8000 of bank $00 to the start of the file, so the vector at $FFFC is read from
    // offset 0x7FFC.
    return (uint16_t)(rom[address - 0x8000] | rom[address - 0x8000 + 1] << 8);
  }
  // The next field's deadline: the start of line 225 ahead of the beam.
  uint64_t next_deadline() const {
    uint64_t to = snes_cycles_to_line(g_snes, 225);
    if (!to) to = snes_cycles_to_line(g_snes, 224) + SNES_LINE_CLOCKS;
    return g_snes->beamClock + to;
  }
  // Exact equality holds for a field that ends with the CPU halted or cut; a running CPU can
  // overshoot by part of an instruction, as the polling test allows.
  void expect_field_end(uint64_t deadline) {
    EXPECT_EQ(g_cpu.master, deadline);
    EXPECT_EQ(g_snes->beamClock, deadline);
    EXPECT_EQ(g_snes->vpos, 225);
    EXPECT_EQ(g_snes->hpos, 0);
  }
  std::vector<uint8_t> rom;
};

TEST_F(FrameDriverTest, FirstFieldStartsAtTheResetVectorAndClock) {
  // Unset, the reset-clock rule follows the APU master-clock mode.
  struct Case {
    const char* reset_clock;
    const char* apu_master_clock;
    uint64_t first_master;
  } cases[] = {{"1", nullptr, FRAME_RESET_CLOCK}, {"0", nullptr, 0}, {nullptr, nullptr, 0},
               {nullptr, "1", FRAME_RESET_CLOCK}, {"0", "1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.reset_clock ? c.reset_clock : "unset") << " / "
                                    << (c.apu_master_clock ? c.apu_master_clock : "unset"));
    fd::set_env("QUILLON_APU_MASTER_CLOCK", c.apu_master_clock);
    fd::set_env("QUILLON_RESET_CLOCK", c.reset_clock);
    boot("fd_wait");
    ASSERT_EQ(vector(FRAME_VECTOR_RESET), 0x8000);
    watch();
    fd::field();
    EXPECT_EQ(g_log.first_pc, 0x008000u);
    EXPECT_EQ(g_log.first_master, c.first_master);
    uint32_t resume = 0;
    uint8_t waiting = 0;
    frame_driver_state_get(&resume, &waiting);
    EXPECT_NE(resume, 0u);
    EXPECT_EQ(waiting, 1) << "the main loop idles on WAI";
    // The deadline counts from the beam's origin, so it is the same whether the CPU started at 0
    // or at the reset clock.
    expect_field_end(225ull * SNES_LINE_CLOCKS);
  }
  fd::set_env("QUILLON_APU_MASTER_CLOCK", nullptr);
}

TEST_F(FrameDriverTest, InterruptPushOrderAndFlags) {
  boot("fd_wait");
  struct Case {
    uint8_t e;
    uint16_t s;
    uint16_t at[4];  // where PB, PCH, PCL and P land
    uint16_t s_after;
  } cases[] = {
      {0, 0x01FF, {0x01FF, 0x01FE, 0x01FD, 0x01FC}, 0x01FB},
      {0, 0x1000, {0x1000, 0x0FFF, 0x0FFE, 0x0FFD}, 0x0FFC},
      {1, 0x01FF, {0x01FF, 0x01FE, 0x01FD, 0x01FC}, 0x01FB},
      {1, 0x0101, {0x0101, 0x0100, 0x01FF, 0x01FE}, 0x01FD},  // page $01 wraps
      {1, 0x00FF, {0x01FF, 0x01FE, 0x01FD, 0x01FC}, 0x01FB},  // S outside page $01 (16-bit TCS)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "e=" << int(c.e) << " s=" << c.s);
    // Clears the stack areas used by the cases, so that bytes left by an earlier case cannot pass
    // the checks.
    std::memset(g_ram, 0, 0x2000);
    g_cpu.flag_e = c.e;
    g_cpu.s = c.s;
    // Sets the separate flags without touching g_cpu.p, so the pushed byte has to be built from
    // the flags.
    g_cpu.flag_n = 1, g_cpu.flag_v = 0, g_cpu.flag_m = 1, g_cpu.flag_x = 0;
    g_cpu.flag_d = 1, g_cpu.flag_i = 0, g_cpu.flag_z = 1, g_cpu.flag_c = 1;
    // N, M, D, Z and C add up to 0xAB.
    const uint8_t p = 0x80 | 0x20 | 0x08 | 0x02 | 0x01;
    frame_driver_push_interrupt(&g_cpu, 0x12ABCD);
    EXPECT_EQ(g_ram[c.at[0]], 0x12);
    EXPECT_EQ(g_ram[c.at[1]], 0xAB);
    EXPECT_EQ(g_ram[c.at[2]], 0xCD);
    EXPECT_EQ(g_ram[c.at[3]], p) << "P as it was, D set and I clear";
    EXPECT_EQ(g_cpu.s, c.s_after);
    EXPECT_EQ(g_cpu.flag_i, 1);
    EXPECT_EQ(g_cpu.flag_d, 0);
    EXPECT_EQ(g_cpu.p, (p & 0xF3) | 0x04);
  }
}

TEST_F(FrameDriverTest, NmiEachFieldReleasesWai) {
  for (const char* exact : {"0", "1"}) {
    SCOPED_TRACE(testing::Message() << "beam exact " << exact);
    fd::set_env("QUILLON_BEAM_EXACT", exact);
    boot("fd_wait");
    fd::field();
    // The first field stops just as vblank begins, so its NMI is taken at the start of the second
    // field. From then on, field f brings both counters to f.
    EXPECT_EQ(fd::wram16(kNmi), 0) << "no NMI on the cold-start field";
    for (int f = 1; f <= 4; f++) {
      const uint64_t C = next_deadline();
      fd::field();
      EXPECT_EQ(fd::wram16(kNmi), f);
      EXPECT_EQ(fd::wram16(kMain), f);
      // S back at its starting value shows that each handler returned and left nothing on the
      // stack.
      EXPECT_EQ(g_cpu.s, 0x01FF);
      expect_field_end(C);
    }
  }
}

TEST_F(FrameDriverTest, WaiWithoutInterruptWaitsForTheFieldEnd) {
  boot("fd_wait");
  fd::field();
  fd::field();
  // With NMI and both timer IRQs disabled, nothing can end the WAI, and the field has to be
  // completed by moving the clock alone.
  snes_write(g_snes, 0x4200, 0x00);  // NMI off
  const uint16_t main_before = fd::wram16(kMain);
  const uint64_t C = next_deadline();
  watch();
  fd::field();
  EXPECT_EQ(g_log.count, 0u) << "a halted CPU runs nothing";
  EXPECT_EQ(fd::wram16(kMain), main_before);
  expect_field_end(C);
  uint8_t waiting = 0;
  frame_driver_state_get(nullptr, &waiting);
  EXPECT_EQ(waiting, 1);

  // The next field's NMI releases it.
  snes_write(g_snes, 0x4200, 0x80);
  const uint16_t nmi_before = fd::wram16(kNmi);
  fd::field();
  EXPECT_EQ(fd::wram16(kNmi), nmi_before + 1);
  EXPECT_EQ(fd::wram16(kMain), main_before + 1);
}

TEST_F(FrameDriverTest, RaisedIrqLineReleasesWai) {
  struct Case {
    // Both paths run with the IRQ switch on and off, because all four combinations must wake the
    // CPU on the same line.
    const char* exact;
    const char* irq_as_slice;
  } cases[] = {{"0", "1"}, {"0", "0"}, {"1", "1"}, {"1", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "exact " << c.exact << " irq as slice " << c.irq_as_slice);
    fd::set_env("QUILLON_BEAM_EXACT", c.exact);
    fd::set_env("QUILLON_IRQ_AS_SLICE", c.irq_as_slice);
    boot("fd_wait");
    fd::field();
    // VTIME is 100 across its two registers, so the IRQ arrives mid-picture and cannot be confused
    // with the vblank NMI, which is off.
    snes_write(g_snes, 0x4209, 100);
    snes_write(g_snes, 0x420A, 0);
    snes_write(g_snes, 0x4200, 0x20);  // V-IRQ alone
    const uint64_t C = next_deadline();
    watch();
    g_log.watch_pc = vector(FRAME_VECTOR_IRQ);
    fd::field();
    EXPECT_EQ(fd::wram16(kIrq), 1);
    // The main loop gets past WAI once and halts at the next one, so exactly one pass is expected.
    EXPECT_EQ(fd::wram16(kMain), 1) << "WAI returned after the handler";
    EXPECT_EQ(fd::wram16(kNmi), 0);
    EXPECT_EQ(g_log.watch_line, 100);
    expect_field_end(C);
  }
}

TEST_F(FrameDriverTest, IrqLineWithInterruptsMaskedResumesAfterWaiWithoutTheHandler) {
  boot("fd_wait");
  fd::field();
  g_cpu.flag_i = 1;
  g_cpu.p |= 0x04;
  snes_write(g_snes, 0x4209, 100);
  snes_write(g_snes, 0x420A, 0);
  snes_write(g_snes, 0x4200, 0x20);
  watch();
  g_log.watch_pc = vector(FRAME_VECTOR_IRQ);
  fd::field();
  EXPECT_EQ(g_log.watch_line, -1) << "no IRQ handler with I set";
  EXPECT_EQ(fd::wram16(kIrq), 0);
  // At least one, not exactly one: the line stays raised because no handler acknowledges it, so
  // later WAIs need not halt either.
  EXPECT_GE(fd::wram16(kMain), 1) << "WAI ended when the line rose";
  EXPECT_EQ(g_snes->irqFlag, 1) << "nobody acknowledged it";
}

// An image whose IRQ is taken again on each driver iteration would keep a field busy for very
// long, so the iteration limit has to end it.
TEST_F(FrameDriverTest, FieldIsCutAfter1024Iterations) {
  for (const char* exact : {"0", "1"}) {
    SCOPED_TRACE(testing::Message() << "beam exact " << exact);
    fd::set_env("QUILLON_BEAM_EXACT", exact);
    boot("fd_cut");
    fd::field();
    EXPECT_EQ(fd::wram16(kIrq), FRAME_MAX_ITERATIONS);
    for (int f = 2; f <= 3; f++) {
      const uint16_t before = fd::wram16(kIrq);
      const uint64_t C = next_deadline();
      watch();
      fd::field();
      EXPECT_EQ(fd::wram16(kIrq) - before, FRAME_MAX_ITERATIONS) << "one IRQ entry per iteration";
      // The last instruction ran more than 100000 clocks before the deadline, so the count ended
      // the field and not the time. The clock and beam are still carried to the deadline.
      EXPECT_LT(g_log.max_master + 100000, C) << "the cut came well before the deadline";
      expect_field_end(C);
    }
  }
}

TEST_F(FrameDriverTest, NmiEntryCostsTimeOnlyOnTheBeamExactPath) {
  struct Case {
    const char* exact;
    uint64_t clocks, cycles;
  } cases[] = {{"0", 0, 0}, {"1", 60, 8}};
  // On the beam-exact path entry takes 8 CPU cycles and 60 master clocks, which fits four stack
  // writes and two vector reads at 8 clocks plus two internal cycles at 6: 32 + 16 + 12. The
  // default path charges nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "beam exact " << c.exact);
    fd::set_env("QUILLON_BEAM_EXACT", c.exact);
    boot("fd_wait");
    fd::field();
    const uint64_t start = g_cpu.master, cycles = g_cpu.cycles;
    // The clock comparison below holds only if no part of an instruction spilled over from the
    // last field.
    ASSERT_EQ(start, next_deadline() - SNES_FRAME_CLOCKS) << "the last field ended halted at its deadline";
    watch();
    g_log.watch_pc = vector(FRAME_VECTOR_NMI);
    fd::field();
    EXPECT_EQ(g_log.first_pc, g_log.watch_pc) << "the field begins in the NMI handler";
    EXPECT_EQ(g_log.first_master, start + c.clocks);
    EXPECT_EQ(fd::wram16(kNmi), 1);
    EXPECT_EQ(g_log.first_cycles - cycles, c.cycles);
  }
}

// The image counts vblanks by reading the RDNMI flag with the NMI disabled. Reading clears the
// flag, so a count of f after field f means that no vblank was missed or seen twice.
TEST_F(FrameDriverTest, PollingRdnmiWithoutNmiSeesEachVblankOnce) {
  for (const char* exact : {"0", "1"}) {
    SCOPED_TRACE(testing::Message() << "beam exact " << exact);
    fd::set_env("QUILLON_BEAM_EXACT", exact);
    boot("fd_poll");
    fd::field();
    EXPECT_EQ(fd::wram16(kMain), 0) << "the cold-start field ends as vblank begins";
    for (int f = 1; f <= 4; f++) {
      const uint64_t C = next_deadline();
      fd::field();
      EXPECT_EQ(fd::wram16(kMain), f);
      // A running CPU stops at the first instruction boundary at or past C.
      EXPECT_GE(g_cpu.master, C);
      // The 64 clocks leave room for the instruction that was under way at the deadline.
      EXPECT_LT(g_cpu.master, C + 64);
      EXPECT_GE(g_snes->beamClock, C);
      EXPECT_EQ(g_snes->vpos, 225);
    }
  }
}

// Frame hooks: what the beam-exact path reports through them.
struct HookLog {
  int begins = 0, firsts = 0, before = 0, nmis = 0, slices = 0;
  uint64_t deadline = 0;
  // Returned by the gate hook; true makes the driver drop the NMI.
  bool gate = false;  // skip the NMI
  uint64_t bound_seen = 0, field_end_seen = 0;
};
HookLog g_hooks;

TEST_F(FrameDriverTest, FrameHooksOnTheBeamExactPath) {
  // The hooks are filled by position, and as lambdas without captures they become plain function
  // pointers, so what they see has to go into the global g_hooks.
  static const FrameHooks hooks = {
      [](uint64_t deadline, bool first) {
        g_hooks.begins++;
        g_hooks.firsts += first;
        g_hooks.deadline = deadline;
      },
      [](bool, uint64_t, bool) { g_hooks.before++; },
      [] { g_hooks.nmis++; },
      [](uint64_t) { return g_hooks.gate; },
      [] {
        g_hooks.slices++;
        return false;
      },
  };
  fd::set_env("QUILLON_BEAM_EXACT", "1");
  boot("fd_wait");
  g_hooks = HookLog{};
  frame_hooks_set(&hooks);
  fd::field();
  EXPECT_EQ(g_hooks.begins, 1);
  EXPECT_EQ(g_hooks.firsts, 1);
  EXPECT_EQ(g_hooks.deadline, 225ull * SNES_LINE_CLOCKS);
  EXPECT_EQ(g_hooks.nmis, 0);
  const uint64_t C = next_deadline();
  fd::field();
  EXPECT_EQ(g_hooks.deadline, C);
  EXPECT_EQ(g_hooks.nmis, 1);
  EXPECT_EQ(g_hooks.before, 1);
  EXPECT_GE(g_hooks.slices, 2);
  EXPECT_EQ(fd::wram16(kNmi), 1);
  g_hooks.gate = true;  // the gate skips the next NMI
  fd::field();
  // Both counts stay at 1: a gated NMI is neither reported to the hook nor run by the handler.
  EXPECT_EQ(g_hooks.nmis, 1);
  EXPECT_EQ(fd::wram16(kNmi), 1);
  frame_hooks_set(nullptr);
  // Starting from 1 shows that the call really writes the zeros it gives when no slice is running.
  uint64_t bound = 1, end = 1;
  frame_driver_slice_bounds(&bound, &end);
  EXPECT_EQ(bound, 0u);
  EXPECT_EQ(end, 0u);
}

// Reads the bounds from inside a slice, through the PC hook, since they are zero outside one.
// Zeros are skipped, so the last real values remain for the test.
void read_bounds(uint32_t, uint8_t, uint8_t) {
  uint64_t bound = 0, end = 0;
  frame_driver_slice_bounds(&bound, &end);
  if (bound) g_hooks.bound_seen = bound;
  if (end) g_hooks.field_end_seen = end;
}

TEST_F(FrameDriverTest, SliceBoundsAndLastPcWhileASliceRuns) {
  fd::set_env("QUILLON_BEAM_EXACT", "1");
  boot("fd_wait");
  fd::field();
  g_hooks = HookLog{};
  g_bridge.pc_hook = read_bounds;
  const uint64_t C = next_deadline();
  fd::field();
  EXPECT_EQ(g_hooks.field_end_seen, C);
  // The bound must lie after the previous field's end and may pass this field's end by at most 12
  // clocks.
  EXPECT_GT(g_hooks.bound_seen, C - SNES_FRAME_CLOCKS);
  EXPECT_LE(g_hooks.bound_seen, C + 12);
  EXPECT_EQ(g_bridge.pc_hook, &read_bounds) << "the slice puts the hook back";
  EXPECT_NE(frame_driver_last_slice_pc(), 0u);
}

TEST_F(FrameDriverTest, EmulationModeInterruptRoundTrip) {
  boot("fd_emul");
  for (int f = 0; f < 6; f++) fd::field();
  // Six fields give five NMIs because the cold-start field has none. Single bytes are compared
  // here, not words as in the other tests.
  EXPECT_EQ(g_ram[kNmi], 5);
  EXPECT_EQ(g_ram[kMain], 5);
  EXPECT_EQ(g_cpu.flag_e, 1);
  EXPECT_EQ(g_cpu.s, 0x01FF);
  uint32_t resume = 0;
  frame_driver_state_get(&resume, nullptr);
  EXPECT_EQ(resume >> 16, 0u);
  // The resume address must be in bank 0 and in its ROM half, $8000 and up.
  EXPECT_GE(resume & 0xFFFF, 0x8000u);
}

TEST_F(FrameDriverTest, ResetSendsTheNextFieldToTheResetVector) {
  boot("fd_wait");
  fd::field();
  fd::field();
  frame_driver_beam_reset();
  // Starts from nonzero values, so the zeros below must come from the driver.
  uint32_t resume = 1;
  uint8_t waiting = 1;
  frame_driver_state_get(&resume, &waiting);
  EXPECT_EQ(resume, 0u);
  EXPECT_EQ(waiting, 0);
  watch();
  fd::field();
  EXPECT_EQ(g_log.first_pc, 0x008000u);
}

// What the straddle test sees of the MDMAEN write: where its instruction
// starts (the clock does not move inside an instruction) and its PC.
struct WriteLog {
  uint32_t pc = 0;        // of the instruction being run
  uint32_t write_pc = 0;  // of the MDMAEN write
  uint64_t write_start = 0;
};
WriteLog g_write;

// Runs before each instruction, so when the observer sees a write, g_write.pc is the address of
// the instruction making it.
void note_pc(uint32_t pc, uint8_t, uint8_t) { g_write.pc = pc; }
void note_mdmaen(void*, uint32_t address, uint8_t value, int is_write) {
  // Writes of zero are ignored because they select no channel and start no DMA.
  if (is_write && (address & 0xFFFF) == 0x420B && value) {
    g_write.write_pc = g_write.pc;
    g_write.write_start = g_cpu.master;
  }
}

// Places a DMA trigger on either side of the field's end. If the write's access begins before the
// end + 6, the store after it still belongs to this field; otherwise that store is left for the
// next one. The resume address and what the next NMI handler finds in the marker both show which
// happened.
TEST_F(FrameDriverTest, DmaStraddlingTheFieldEndKeepsTheNextInstructionInTheField) {
  constexpr uint32_t kMarker = 0x20, kSeen = 0x22;
  // The H/V IRQ comes before line 224's refresh slot, which cuts the
  // handler's first slice there; the scheduled slice that follows runs it up
  // to the MDMAEN write, whose DMA ends far past the field's end + 12. Each
  // HTIME step moves the write by 4 clocks.
  struct Case {
    int htime;
    bool in_field;  // the write's access begins before the field's end + 6
  } cases[] = {{46, true}, {48, true}, {49, false}, {51, false}};
  fd::set_env("QUILLON_BEAM_EXACT", "1");
  fd::set_env("QUILLON_REFRESH_AT_BEAM", "1");
  for (const Case& c : cases) {
    boot("fd_straddle");
    fd::field();
    snes_write(g_snes, 0x4207, (uint8_t)c.htime);
    snes_write(g_snes, 0x4208, 0);
    snes_write(g_snes, 0x4209, 224);
    snes_write(g_snes, 0x420A, 0);
    snes_write(g_snes, 0x4200, 0xB0);  // NMI, H and V IRQ
    const uint64_t C = next_deadline();
    g_write = WriteLog{};
    g_bridge.pc_hook = note_pc;
    bridge_set_access_observer(note_mdmaen, nullptr);
    fd::field();
    bridge_set_access_observer(nullptr, nullptr);
    g_bridge.pc_hook = nullptr;
    // STA abs from slow ROM: three 8-clock fetches, then the write.
    const int64_t access = (int64_t)(g_write.write_start + 24) - (int64_t)(C + 6);
    SCOPED_TRACE(testing::Message() << "HTIME " << c.htime << ", access at end + 6 + " << access);
    ASSERT_NE(g_write.write_pc, 0u) << "the handler wrote MDMAEN in this field";
    EXPECT_EQ(access < 0, c.in_field);
    EXPECT_GT(g_cpu.master, C + 12) << "the DMA ran past the field's end + 12";
    const uint32_t store_pc = g_write.write_pc + 3;  // STX dp after STA abs
    uint32_t resume = 0;
    frame_driver_state_get(&resume, nullptr);
    // STA abs is 3 bytes and STX dp 2, so a store that ran puts the resume address 5 bytes past
    // the MDMAEN write; otherwise it is 3 bytes past, at the store itself.
    EXPECT_EQ(resume, c.in_field ? store_pc + 2 : store_pc);
    fd::field();
    // The NMI comes at the start of this field, so the handler sees the marker only if the store
    // ran before the previous field ended.
    EXPECT_EQ(fd::wram16(kSeen), c.in_field ? 1 : 0) << "the marker the NMI handler found";
    // Either way the store is merely delayed, not lost: by now the marker has been written.
    EXPECT_GE(fd::wram16(kMarker), 1) << "the store ran in the end";
  }
  fd::set_env("QUILLON_REFRESH_AT_BEAM", nullptr);
}
}  // namespace
