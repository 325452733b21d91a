// Knobs read once per process: a step cap below 1,000 is raised to 1,000;
// the site-name table holds 4,096 names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/dispatch.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

struct Env {
  Env() {
    setenv("QUILLON_INTERP_STEP_CAP", "10", 1);
    setenv("QUILLON_LLE_APU_FLUSH_THRESH", "0", 1);
  }
} g_env;

TEST(BridgeKnobs, SiteTableFullAfter4096Names) {
  for (uint32_t i = 0; i < 4096; i++) {
    char want[32];
    snprintf(want, sizeof want, "interp@$%06X", 0x100000 + i);
    ASSERT_EQ(std::string(interp_bridge_site_name(0x100000 + i)), want);
  }
  EXPECT_EQ(std::string(interp_bridge_site_name(0x200000)), "interp@(table full)");
  EXPECT_EQ(std::string(interp_bridge_site_name(0x100005)), "interp@$100005");
}

TEST(BridgeKnobs, StepCapOfTenBecomesAThousand) {
  tm_reset(BRIDGE_IMAGE_PATH);
  interp_bridge_recover();
  uint64_t steps0 = g_bridge_counters.steps;
  // The joypad wait spins forever in a plain run.
  g_ram[0x1FF] = 0x7F;
  g_ram[0x1FE] = 0xFF;
  g_cpu.s = 0x01FD;
  EXPECT_EQ(interp_call(&g_cpu, 0x008300, 0x7FFD, 2, 0), 0);
  EXPECT_EQ(g_bridge.step_cap, 1000);
  EXPECT_EQ(g_bridge_counters.steps - steps0, 1000u);
  EXPECT_EQ(g_bridge_counters.cap_hits, 1u);
  EXPECT_EQ(g_cpu.s, 0x01FF);
}

TEST(BridgeKnobs, FlushThresholdZeroFlushesEveryInstruction) {
  tm_reset(BRIDGE_IMAGE_PATH);
  interp_bridge_recover();
  g_ram[0x1FF] = 0x7F;
  g_ram[0x1FE] = 0xFF;
  g_cpu.s = 0x01FD;
  uint64_t steps0 = g_bridge_counters.steps;
  EXPECT_EQ(interp_call(&g_cpu, 0x008120, 0x7FFD, 2, 0), 0);  // LDA / STA / RTS
  EXPECT_EQ(g_bridge_counters.steps - steps0, 3u);
  EXPECT_EQ(g_tm->apu_runs, 3u);
  EXPECT_EQ(apu_flush_threshold(), 0u);
}

}  // namespace
