// The console services under the frame driver on test images: the
// overclock's extra instructions per field and its pictures at 100 %.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/audio/audio_stats.h"
#include "runtime/audio/global_lock.h"
#include "runtime/console/services/services.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/console/run_frame_child.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

uint64_t g_insns;
void count_insn(uint32_t, uint8_t, uint8_t) { g_insns++; }

// Interpreted instructions of the fifth field of fd_busy (a main loop that
// never waits) at a percent.
uint64_t insns_per_field(uint32_t percent) {
  overclock_set_percent(percent);
  EXPECT_TRUE(fd::start(fd::image("fd_busy")));
  for (int i = 0; i < 4; i++) fd::field();
  g_insns = 0;
  g_bridge.pc_hook = count_insn;
  fd::field();
  g_bridge.pc_hook = nullptr;
  fd::stop();
  overclock_set_percent(100);
  return g_insns;
}

TEST(OverclockFieldTest, TwoHundredPercentRunsAboutTwiceTheInstructions) {
  const uint64_t base = insns_per_field(100);
  const uint64_t fast = insns_per_field(200);
  ASSERT_GT(base, 1000u);
  EXPECT_GT(fast, base * 18 / 10);
  EXPECT_LT(fast, base * 22 / 10);
  uint64_t frames = 0, removed_frames = 0, removed = 0;
  overclock_stats(&frames, &removed_frames, &removed);
  EXPECT_GT(removed_frames, 0u);
  EXPECT_GT(removed, 0u);
}

TEST(OverclockFieldTest, BackAtOneHundredThePictureIsTheSame) {
  auto picture_after = [](uint32_t percent) {
    overclock_set_percent(percent);
    EXPECT_TRUE(fd::start(fd::image("fd_bars")));
    overclock_set_percent(100);
    for (int i = 0; i < 4; i++) fd::field();
    fd::render();
    const uint32_t crc = fd::picture_crc();
    fd::stop();
    return crc;
  };
  EXPECT_EQ(picture_after(200), picture_after(100));
}

}  // namespace
