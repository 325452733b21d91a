// The SuperFX on the machine: superfx_stop.s through SnesInit and
// run_frame, its runs in the run log, the reset after a long run, and the
// same program under a LoROM header; the instruction fixture superfx_ops.s
// with and without the cache; superfx_plot.s's bitmap and picture, and a
// save state taken while it draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/console/cart.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "runtime/coproc/gsu/gsu.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/coproc/gsu_plot_reference.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

std::vector<uint8_t> coproc_image(const char* name) {
  return fd::image_file(std::string(COPROC_IMAGE_DIR) + "/" + name + ".sfc");
}

SuperFx* chip() { return fd::cart() ? fd::cart()->gsu : nullptr; }

std::vector<GsuRunLogEntry> runs() {
  std::vector<GsuRunLogEntry> log(GSU_RUN_LOG_SIZE);
  log.resize((size_t)gsu_copy_run_log(log.data(), (int)log.size()));
  return log;
}

class GsuMachine : public ::testing::Test {
 protected:
  void TearDown() override { fd::stop(); }
  void start(const char* name) { ASSERT_TRUE(fd::start(coproc_image(name))) << name; }
};

// The run log is process-wide: the runs of this test are the newest ones.
TEST_F(GsuMachine, StopImageEndToEnd) {
  start("superfx_stop");
  ASSERT_NE(chip(), nullptr);
  EXPECT_EQ(fd::cart()->kind, CART_SUPERFX);
  const size_t before = runs().size();
  for (int i = 0; i < 11; ++i) fd::field();  // NMIs from the second field on
  EXPECT_EQ(fd::wram16(0x300), 10);
  EXPECT_FALSE(gsu_is_running(chip()));
  EXPECT_EQ(gsu_irq_flag(chip()), 0);
  const std::vector<GsuRunLogEntry> log = runs();
  ASSERT_GE(log.size(), 10u);
  if (before + 10 <= GSU_RUN_LOG_SIZE) {
    EXPECT_EQ(log.size(), before + 10);
  }
  // The same cost every field: 22 fetches outside the cache at 6 (the
  // pipeline's NOP, 20 NOPs, STOP).
  const uint64_t cost = log.back().stopMaster - log.back().startMaster;
  EXPECT_EQ(cost, 22u * 6);
  for (size_t i = log.size() - 10; i < log.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_GT(log[i].stopMaster, log[i].startMaster);
    EXPECT_EQ(log[i].stopMaster - log[i].startMaster, cost);
    EXPECT_EQ(log[i].pc24, 0x018000u);
  }
}

// machine_reset keeps the master clock: the first run after it costs what
// it does on a fresh start, instead of racing off a debt of 10^10 clocks.
TEST_F(GsuMachine, ResetAfterALongRun) {
  start("superfx_stop");
  fd::field();
  fd::field();
  const std::vector<GsuRunLogEntry> fresh = runs();
  ASSERT_FALSE(fresh.empty());
  const uint64_t cost = fresh.back().stopMaster - fresh.back().startMaster;
  g_cpu.master += 10000000000ull;
  machine_reset(0);
  EXPECT_EQ(chip()->r.lastClock, g_cpu.master);
  fd::field();
  fd::field();
  const std::vector<GsuRunLogEntry> after = runs();
  EXPECT_EQ(after.back().stopMaster - after.back().startMaster, cost);
  EXPECT_GT(after.back().startMaster, 10000000000ull);
}

TEST_F(GsuMachine, LoromHeaderRunsNoGsu) {
  start("superfx_lorom");
  EXPECT_EQ(chip(), nullptr);
  for (int i = 0; i < 3; ++i) fd::field();
  EXPECT_EQ(fd::wram16(0x300), 0);
}

// What superfx_ops.s stores, in order: the sum 100 + ... + 1, signed $FF x
// $02, FMULT $4000 x $4000 (the high word of $10000000) and its CY (bit 15
// of the product), the ROM table's $5A, the SM/LM round trip, and the
// delay slot's single INC.
constexpr uint16_t kOpsWords[] = {0x13BA, 0xFFFE, 0x1000, 0x0000, 0x005A, 0xBEEF, 0x0001};

TEST_F(GsuMachine, OpsImageResults) {
  uint64_t cost[2] = {};
  const char* images[] = {"superfx_ops", "superfx_ops_nocache"};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(images[i]);
    start(images[i]);
    for (int f = 0; f < 5; ++f) fd::field();
    for (size_t w = 0; w < std::size(kOpsWords); w++) EXPECT_EQ(fd::wram16(0x500 + 2 * w), kOpsWords[w]) << w;
    const std::vector<GsuRunLogEntry> log = runs();
    ASSERT_FALSE(log.empty());
    ASSERT_GT(log.back().stopMaster, log.back().startMaster);
    cost[i] = log.back().stopMaster - log.back().startMaster;
    fd::stop();
  }
  EXPECT_LT(cost[0], cost[1]) << "the cache saves fetches";
}

// What superfx_plot.s draws: the cleared 128 x 128 screen, the diagonal in
// colour 5, then the rectangle in colour 9.
std::vector<GsuPixel> plot_list() {
  std::vector<GsuPixel> list;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) list.push_back({(uint8_t)x, (uint8_t)y, 0});
  for (int i = 0; i < 128; i++) list.push_back({(uint8_t)i, (uint8_t)i, 5});
  for (int y = 40; y < 72; y++)
    for (int x = 32; x < 64; x++) list.push_back({(uint8_t)x, (uint8_t)y, 9});
  return list;
}

TEST_F(GsuMachine, PlotImageDrawsAndShows) {
  start("superfx_plot");
  std::vector<uint8_t> want = fd::sram();
  ASSERT_FALSE(want.empty());
  gsu_reference_plot(want, {4, 0, false, 0}, plot_list());
  for (int f = 0; f < 8; ++f) fd::field();
  EXPECT_EQ(fd::wram16(0x310), 1) << "one run, one IRQ";
  const std::vector<uint8_t> got = fd::sram();
  ASSERT_EQ(got.size(), want.size());
  size_t first = 0;
  while (first < got.size() && got[first] == want[first]) first++;
  EXPECT_EQ(first, got.size()) << "first difference at RAM offset " << first;
  fd::render();
  const uint32_t red = fd::rgb_of(0x001F), blue = fd::rgb_of(0x7C00), backdrop = fd::rgb_of(0x0100);
  int reds = 0, wrong = 0;
  for (int y = 0; y < 128; y++) {
    for (int x = 0; x < 128; x++) {
      const bool in_rect = x >= 32 && x < 64 && y >= 40 && y < 72;
      const uint32_t want_px = in_rect ? blue : x == y ? red : backdrop;
      const uint32_t got = fd::pixel(x, y);
      if (got == red) reds++;
      if (got != want_px && wrong++ < 3) ADD_FAILURE() << "x " << x << " y " << y << std::hex << " got " << got;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(reds, 104);
}

std::vector<uint8_t> save_state() {
  std::vector<uint8_t> s(savestate_serialize(nullptr, 0));
  EXPECT_EQ(savestate_serialize(s.data(), s.size()), s.size());
  return s;
}

// Saved at a field's end while the GSU draws, and loaded into a machine
// started afresh, the image ends as it does uninterrupted: the same bitmap,
// work RAM, GSU block and picture.
TEST_F(GsuMachine, SaveStateWhileTheGsuDraws) {
  start("superfx_plot");
  int at = 0;
  while (at < 4 && !gsu_is_running(chip())) {
    fd::field();
    at++;
  }
  ASSERT_TRUE(gsu_is_running(chip())) << "the program spans a field's end";
  const std::vector<uint8_t> state = save_state();
  for (int f = at; f < 10; ++f) fd::field();
  const std::vector<uint8_t> bitmap = fd::sram();
  const std::vector<uint8_t> wram(g_ram, g_ram + WRAM_SIZE);
  GsuRegs regs;
  std::memcpy(&regs, &chip()->r, sizeof regs);
  fd::render();
  const uint32_t picture = fd::picture_crc();

  start("superfx_plot");
  fd::field();
  ASSERT_TRUE(savestate_restore(state.data(), state.size()));
  EXPECT_TRUE(gsu_is_running(chip()));
  for (int f = at; f < 10; ++f) fd::field();
  EXPECT_TRUE(fd::sram() == bitmap);
  EXPECT_TRUE(std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE) == wram);
  EXPECT_EQ(std::memcmp(&regs, &chip()->r, sizeof regs), 0);
  fd::render();
  EXPECT_EQ(fd::picture_crc(), picture);
  EXPECT_EQ(fd::wram16(0x310), 1);
}

}  // namespace
