// The input word through a mod input transform: each port's twelve buttons
// with its player's axes, the other bits kept.
#include "host/loop/mod_input.h"

#include <gtest/gtest.h>

#include "host/loop/host_input.h"

namespace {

SnesModInputContext g_seen[2];
int g_calls = 0;

// Port 2 gets all twelve buttons set; port 1 passes unchanged.
uint16_t press_all_on_port2(uint16_t buttons, const SnesModInputContext* ctx) {
  g_seen[ctx->port] = *ctx;
  g_calls++;
  return ctx->port == 1 ? 0xFFFF : buttons;
}

TEST(ModInput, TransformOnPortTwoChangesOnlyItsBits) {
  const uint8_t wram[16] = {};
  ModPadAxes axes[2] = {{1, 2, 3, 4}, {-5, 6, -7, 8}};
  const uint32_t word = 0xC5000ABCu;  // connected flags and extra bits above 23
  const uint32_t out = mod_transform_input_word(word, wram, axes, press_all_on_port2);
  EXPECT_EQ(out, 0xC5FFFABCu);
  EXPECT_EQ(out & ~0x00FFF000u, word & ~0x00FFF000u);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_seen[0].port, 0);
  EXPECT_EQ(g_seen[0].right_stick_x, 1);
  EXPECT_EQ(g_seen[1].right_stick_x, -5);
  EXPECT_EQ(g_seen[1].left_trigger, 0);  // negative trigger readings count as 0
  EXPECT_EQ(g_seen[1].right_trigger, 8);
  EXPECT_EQ(g_seen[1].wram, wram);
  EXPECT_EQ(mod_transform_input_word(word, wram, axes, nullptr), word);
}

TEST(ModInput, PlayerAxesComeFromThePadSlot) {
  pad_axis_change(1, PAD_AXIS_RX, 1234);
  pad_axis_change(1, PAD_AXIS_RY, -99);
  g_pad_slots[1].axes[PAD_AXIS_LT] = 300;
  g_pad_slots[1].axes[PAD_AXIS_RT] = 20000;
  const ModPadAxes a = player_mod_axes(1);
  EXPECT_EQ(a.right_x, 1234);
  EXPECT_EQ(a.right_y, -99);
  EXPECT_EQ(a.left_trigger, 300);
  EXPECT_EQ(a.right_trigger, 20000);
  EXPECT_EQ(player_mod_axes(99).right_x, 0);
}

}  // namespace
