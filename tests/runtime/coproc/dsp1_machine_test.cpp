// The DSP-1 on the machine: the cartridge's plumbing (catch-up from the
// bus, the bridge and the frame driver, the RBRS stamp, the reset rebase,
// the IRQ line) and the test images end to end, through save states,
// overclock, snapshots and run-ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "replay/runahead.h"
#include "replay/time_travel_console.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/cart.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/services/services.h"
#include "runtime/console/snes.h"
#include "runtime/coproc/dsp1/dsp1.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/coproc/dsp1_reference.h"
#include "tests/runtime/coproc/upd77c25_asm.h"
#include "tests/runtime/coproc/upd77c25_echo.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

std::vector<uint8_t> coproc_image(const char* name) {
  return fd::image_file(std::string(COPROC_IMAGE_DIR) + "/" + name + ".sfc");
}

Dsp1* chip() { return fd::cart() ? fd::cart()->dsp1 : nullptr; }

class Dsp1Machine : public ::testing::Test {
 protected:
  void TearDown() override {
    overclock_set_percent(100);
    runahead_reset();
    fd::stop();
  }
  void start(const char* name) { ASSERT_TRUE(fd::start(coproc_image(name))) << name; }
  std::vector<uint16_t> words(int n, uint32_t at = 0x100) {
    std::vector<uint16_t> w;
    for (int i = 0; i < n; ++i) w.push_back(fd::wram16(at + 2u * i));
    return w;
  }
  static std::vector<uint8_t> wram() { return std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE); }
};

// What dsp1_cmds.s computes, from the second transcription for the
// projection commands.
std::vector<uint16_t> expected_cmds() {
  std::vector<uint16_t> w = {0x2000, 0x2001, 0x7FFE, 0x0000, 0x7FFF, 0x0001, 0x3FFF, 0x0000, 0x8000};
  dsp1ref::Projection q;
  std::vector<int> out;
  EXPECT_TRUE(dsp1ref::run(&q, 0x02, {0x0800, 0x0100, 0x0300, 0x0020, 0x0200, 0x0400, 0x0800}, out));
  for (int v : out) w.push_back((uint16_t)v);
  for (int line = 100; line < 103; ++line) {
    EXPECT_TRUE(dsp1ref::run(&q, 0x0A, {line}, out));
    for (int v : out) w.push_back((uint16_t)v);
  }
  return w;
}
constexpr int kCmdWords = 9 + 4 + 12;

TEST_F(Dsp1Machine, CommandsImageEndToEnd) {
  start("dsp1_cmds");
  ASSERT_NE(chip(), nullptr);
  EXPECT_EQ(fd::cart()->kind, CART_DSP1);
  for (int i = 0; i < 4; ++i) fd::field();
  EXPECT_EQ(fd::wram16(0x12), 0x600D);
  EXPECT_EQ(words(kCmdWords), expected_cmds());
  EXPECT_FALSE(dsp1_stopped(chip()));
  EXPECT_EQ(dsp1_command_count(chip(), 0x0A), 1u);  // three lines from one command byte
}

TEST_F(Dsp1Machine, CommandsImageOverclocked) {
  overclock_set_percent(200);
  start("dsp1_cmds");
  for (int i = 0; i < 4; ++i) fd::field();
  EXPECT_EQ(fd::wram16(0x12), 0x600D);
  EXPECT_EQ(words(kCmdWords), expected_cmds());
}

TEST_F(Dsp1Machine, HiromBoardAtBankZero) {
  start("dsp1_hirom");
  ASSERT_NE(chip(), nullptr);
  EXPECT_EQ(fd::cart()->kind, CART_DSP1_HIROM);
  for (int i = 0; i < 2; ++i) fd::field();
  EXPECT_EQ(fd::wram16(0x12), 0x600D);
  EXPECT_EQ(fd::wram16(0x100), 0x2000);
}

// A LoROM board past 1 MiB decodes the chip at $60-$6F below $8000.
TEST_F(Dsp1Machine, LargeLoromBoardBelowBank70) {
  start("dsp1_lorom_large");
  ASSERT_NE(chip(), nullptr);
  EXPECT_EQ(fd::cart()->kind, CART_DSP1);
  EXPECT_EQ(fd::cart()->romSize, 0x200000u);
  for (int i = 0; i < 2; ++i) fd::field();
  EXPECT_EQ(fd::wram16(0x12), 0x600D);
  EXPECT_EQ(fd::wram16(0x100), 0x2000);
  EXPECT_EQ(dsp1_command_count(chip(), 0x00), 1u);
}

std::vector<uint8_t> save_state() {
  std::vector<uint8_t> s(savestate_serialize(nullptr, 0));
  EXPECT_EQ(savestate_serialize(s.data(), s.size()), s.size());
  return s;
}

// Saved between two parameter words of 0x02 and loaded into a machine
// started afresh, the image ends as it does uninterrupted.
TEST_F(Dsp1Machine, SaveStateBetweenTwoParameterWords) {
  start("dsp1_cmds");
  int fields = 0;
  while (!(chip()->hle.phase == DSP1_RECEIVING && chip()->hle.command == 0x02) && fields < 4) {
    fd::field();
    ++fields;
  }
  ASSERT_EQ(chip()->hle.command, 0x02);
  ASSERT_EQ(chip()->hle.inputIndex, 6);  // three of seven words in
  const std::vector<uint8_t> state = save_state();
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(std::memcmp(state.data() + 48, "SHP1", 4), 0);
  for (int i = fields; i < 6; ++i) fd::field();
  const std::vector<uint8_t> straight = wram();
  EXPECT_EQ(fd::wram16(0x12), 0x600D);

  // A damaged body is refused before it touches the chip.
  const Dsp1HleState before = chip()->hle;
  EXPECT_FALSE(savestate_restore(state.data(), state.size() - 1));
  EXPECT_EQ(std::memcmp(&before, &chip()->hle, sizeof before), 0);

  start("dsp1_cmds");
  fd::field();
  ASSERT_TRUE(savestate_restore(state.data(), state.size()));
  EXPECT_EQ(chip()->hle.inputIndex, 6);
  for (int i = fields; i < 6; ++i) fd::field();
  EXPECT_EQ(words(kCmdWords), expected_cmds());
  EXPECT_TRUE(wram() == straight);
}

TEST_F(Dsp1Machine, CatchUpReachesTheChip) {
  start("dsp1_cmds");
  fd::field();
  Dsp1* d = chip();
  // The frame driver's slice boundaries and the bus bring it to the CPU.
  EXPECT_EQ(d->stamp, g_cpu.master);
  // After an interpreted instruction, on the quiet-step path and the full one.
  for (uint64_t step : {8ull, 3000000ull}) {
    SCOPED_TRACE(step);
    g_cpu.master += step;
    bridge_machine_catch_up(&g_cpu);
    EXPECT_EQ(g_snes->beamClock, g_cpu.master);
    EXPECT_EQ(d->stamp, g_cpu.master);
  }
}

TEST_F(Dsp1Machine, RbrsBlockCarriesTheStamp) {
  start("dsp1_cmds");
  fd::field();
  EXPECT_EQ(rbrs_block_size(), 18620u);
  std::vector<uint8_t> block(rbrs_block_size());
  StateStream s;
  state_stream_memory(&s, block.data(), block.size(), true);
  rbrs_block_write(&s);
  ASSERT_FALSE(s.failed);
  EXPECT_EQ(s.position, 18620u);
  uint64_t stamp;
  std::memcpy(&stamp, block.data() + 18612, 8);
  EXPECT_EQ(stamp, chip()->stamp);
  EXPECT_NE(stamp, 0u);

  // Read back, it waits for the commit.
  const uint64_t live = chip()->stamp;
  std::memset(block.data() + 18612, 0x11, 8);
  StateStream in;
  state_stream_memory(&in, block.data(), block.size(), false);
  rbrs_block_read(&in);
  ASSERT_FALSE(in.failed);
  EXPECT_EQ(chip()->stamp, live);
  rbrs_block_commit();
  EXPECT_EQ(chip()->stamp, 0x1111111111111111ull);

  ASSERT_TRUE(fd::start(fd::image("fd_bars")));
  EXPECT_EQ(rbrs_block_size(), 18612u);
}

TEST_F(Dsp1Machine, ResetRebasesTheClock) {
  start("dsp1_cmds");
  while (g_cpu.master < 1000000000ull) fd::field();
  dsp1_run(chip(), g_cpu.master + 5);  // a remainder to clear
  machine_reset(0);
  EXPECT_EQ(chip()->stamp, g_cpu.master);
  EXPECT_EQ(chip()->remainder, 0u);
  EXPECT_EQ(chip()->budget, 0);
  EXPECT_EQ(dsp1_status(chip()) >> 8, 0x84);
}

// At the instruction level a clock that restarted from 0 at the reset would
// owe the chip 0.35 cycles for every master clock run before it, and execute
// them all in the first catch-up: after 10^10 master clocks, 3.5 x 10^9
// instructions. The rebase leaves one field's worth.
TEST_F(Dsp1Machine, ResetAtTheInstructionLevelRunsOneFieldOnly) {
  start("dsp1_cmds");
  fd::field();
  Dsp1* d = chip();
  upd::use_instruction_level(d);
  upd::load_program(d, upd::from_bytes(upd::kEchoBytes));
  fd::field();
  ASSERT_GT(dsp1_cycle_count(d), 0u);
  g_cpu.master = 10000000000ull;  // the machine has run for 10^10 master clocks
  const uint64_t before = dsp1_cycle_count(d);
  const auto t0 = std::chrono::steady_clock::now();
  machine_reset(0);
  fd::field();
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 50.0);
  // One field is 357,368 master clocks, about 126,000 DSP cycles.
  const uint64_t ran = dsp1_cycle_count(d) - before;
  EXPECT_GT(ran, 100000u);
  EXPECT_LT(ran, 200000u);
  EXPECT_EQ(d->stamp, g_cpu.master);
  EXPECT_EQ(d->pc, upd::kEchoWaitLoop);  // the program started over and waits
}

TEST_F(Dsp1Machine, CoprocessorIrqReachesTheLine) {
  ASSERT_TRUE(fd::start(fd::image("fd_bars")));
  Cart* c = fd::cart();
  g_snes->irqFlag = 0;
  EXPECT_EQ(bridge_machine_irq_line(), 0);
  // Stand in a Cx4 board with a requesting chip for the line alone.
  const uint8_t kind = c->kind;
  c->kind = CART_CX4;
  Cx4* chip = cx4_create(nullptr, 0, nullptr, 0);
  ASSERT_NE(chip, nullptr);
  c->cx4 = chip;
  chip->irqLine = 1;
  EXPECT_EQ(cart_irq_pending(c), 1);
  EXPECT_EQ(bridge_machine_irq_line(), 1);
  chip->irqLine = 0;
  EXPECT_EQ(bridge_machine_irq_line(), 0);
  c->cx4 = nullptr;
  c->kind = kind;
  cx4_destroy(chip);
}

uint32_t wram_hash() { return crc32_buffer(g_ram, WRAM_SIZE); }

// The loop's SR polls depend on the chip's clock to the master clock: a
// restored snapshot must replay the same timeline.
TEST_F(Dsp1Machine, SnapshotReplaysTheSameFields) {
  start("dsp1_loop");
  // From field 10 on, the first boundary that finds the chip busy, where a
  // wrong clock would show.
  int fields = 0;
  while (fields < 10 || (chip()->hle.busy == 0 && fields < 200)) {
    fd::field();
    ++fields;
  }
  ASSERT_NE(chip()->hle.busy, 0u);
  std::vector<uint8_t> snap(savestate_size_bound());
  const uint64_t n = savestate_snapshot(snap.data(), snap.size());
  ASSERT_GT(n, 0u);
  const std::vector<uint32_t> first = fd::wram_crcs_over_fields(30);
  EXPECT_GT(fd::wram16(0x14), 1000);  // it polls
  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), n));
  // The chip counts on from the snapshot's time, not from the live one.
  EXPECT_EQ(chip()->stamp, g_cpu.master);
  EXPECT_EQ(first, fd::wram_crcs_over_fields(30));
  // Into a machine whose chip has run for less time than the snapshot's.
  start("dsp1_loop");
  fd::field();
  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), n));
  EXPECT_EQ(chip()->stamp, g_cpu.master);
  EXPECT_EQ(first, fd::wram_crcs_over_fields(30));
}

TEST_F(Dsp1Machine, RunAheadKeepsTheTimeline) {
  start("dsp1_loop");
  for (int i = 0; i < 10; ++i) fd::field();
  const std::vector<uint32_t> plain = fd::wram_crcs_over_fields(30);
  std::vector<uint32_t> ahead;
  start("dsp1_loop");
  for (int i = 0; i < 10; ++i) fd::field();
  time_travel_machine_set(time_travel_console_machine());
  runahead_set_frame_capture([](void*, int) {}, nullptr);
  runahead_set_frames(2);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(runahead_frame(0));
    ASSERT_EQ(runahead_frames(), 2);
    ASSERT_EQ(chip()->stamp, g_cpu.master) << "field " << i;
    ahead.push_back(wram_hash());
  }
  EXPECT_EQ(plain, ahead);
}

}  // namespace
