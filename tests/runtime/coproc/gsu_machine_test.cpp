// The SuperFX on the machine: superfx_stop.s through SnesInit and
// run_frame, its runs in the run log, the reset after a long run, and the
// same program under a LoROM header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console/cart.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/snes.h"
#include "runtime/coproc/gsu/gsu.h"
#include "runtime/exec/contract/cpu_state.h"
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

}  // namespace
