// Switches read once from the environment (QUILLON_LAYER_MASK at the first
// ppu_set_output, QUILLON_VRAM_PC_LOG at the first VRAM data write): these
// tests run in a process of their own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/console/ppu/ppu.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::out_of;
using ppu_test::rgb;

namespace {

TEST(PpuLayerMask, OnlySpritesOverTheBackdrop) {
  setenv("QUILLON_LAYER_MASK", "0x10", 1);
  ppu_test::Scene s;
  unsetenv("QUILLON_LAYER_MASK");
  s.colour(0, rgb(1, 2, 3));
  s.colour(1, rgb(31, 0, 0));
  s.colour(128 + 1, rgb(0, 31, 0));
  s.w(0x00, 0x0F);
  s.w(0x05, 0x01);
  s.w(0x0B, 0x02);
  s.w(0x01, 0x03);
  s.solid_tile(0x2000, 1, 4, 1);
  s.fill_map(0, 1, 32, 32);
  s.solid_tile(0x6000, 0, 4, 1);
  s.hide_all_sprites();
  s.sprite(0, 100, 9, 0, 0);
  s.w(0x2C, 0x11);
  s.w(0x2D, 0x11);
  s.frame(20);
  EXPECT_EQ(s.px(50, 10), out_of(rgb(1, 2, 3)));  // BG1 masked off
  EXPECT_EQ(s.px(100, 10), out_of(rgb(0, 31, 0)));
  // Read once: a later output does not look again.
  setenv("QUILLON_LAYER_MASK", "0", 1);
  ppu_set_output(s.p, s.picture.data(), s.stride * 4, 0);
  s.frame(20);
  EXPECT_EQ(s.px(100, 10), out_of(rgb(0, 31, 0)));
}

uint32_t test_pc() { return 0x80ABCD; }

TEST(PpuVramTrace, PrintsTheFirstWritesIntoTheRange) {
  setenv("QUILLON_VRAM_PC_LOG", "7000-70FF:2", 1);
  ppu_test::Scene s;
  PpuMachineHooks hooks = {};
  hooks.guest_pc = test_pc;
  ppu_set_machine_hooks(&hooks);
  s.w(0x15, 0x80);
  s.vmadd(0x6FFF);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; i++) {
    s.w(0x18, (uint8_t)(0x10 + i));
    s.w(0x19, (uint8_t)(0x20 + i));
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "[vram_pc] f=0 pc=$80ABCD $2118 word=$7000 val=$11 ptr=$7000 inc=1 onHigh=1 remap=0\n"
            "[vram_pc] f=0 pc=$80ABCD $2119 word=$7000 val=$21 ptr=$7000 inc=1 onHigh=1 remap=0\n");
  ppu_set_machine_hooks(nullptr);
}

}  // namespace
