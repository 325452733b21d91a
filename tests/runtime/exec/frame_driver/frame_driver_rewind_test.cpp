// Rewind over the real console: a cartridge whose header asks for the
// largest battery RAM (1 MiB) has a state larger than rewind's measuring
// buffer, and the ring still takes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "replay/rewind.h"
#include "replay/time_travel_console.h"
#include "runtime/console/cart.h"
#include "runtime/console/savestate/savestate.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

TEST(RewindOnTheMachine, ACartridgeWithTheLargestBatteryRamIsRewound) {
  std::vector<uint8_t> rom = fd::image("fd_bars");
  ASSERT_GE(rom.size(), 0x8000u);
  // The LoROM header: ROM, RAM and battery, and the SRAM size 1 KiB << 10.
  rom[0x7FD6] = 0x02;
  rom[0x7FD8] = CART_SRAM_MAX_CODE;
  ASSERT_TRUE(fd::start(rom));
  ASSERT_NE(fd::cart(), nullptr);
  ASSERT_EQ(fd::cart()->sramSize, CART_SRAM_MAX_BYTES);
  const uint64_t state = savestate_serialize(nullptr, 0);
  ASSERT_GT(state, (uint64_t)REWIND_MEASURE_SCRATCH);

  time_travel_machine_set(time_travel_console_machine());
  setenv("QUILLON_REWIND_INTERVAL", "1", 1);
  testing::internal::CaptureStderr();
  snes_rewind_init();
  for (int i = 0; i < 3; i++) {
    fd::field();
    rewind_capture();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  RewindInfo info;
  snes_rewind_info(&info);
  EXPECT_EQ(info.state_size, state) << err;
  EXPECT_EQ(info.count, 3) << err;
  EXPECT_TRUE(snes_rewind_begin());
  snes_rewind_step(-1);
  testing::internal::CaptureStderr();
  snes_rewind_commit();
  testing::internal::GetCapturedStderr();
  snes_rewind_info(&info);
  EXPECT_EQ(info.count, 2);

  snes_rewind_shutdown();
  unsetenv("QUILLON_REWIND_INTERVAL");
  time_travel_machine_set(nullptr);
  fd::stop();
}

}  // namespace
