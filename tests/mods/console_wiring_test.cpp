// The console core and the real mod runtime: the frame tick once per shown
// field, the write filter on $2140-$217F only, and the cartridge RAM request
// at image load.
#include "mods/mod_runtime.h"
#include "mods/runtime_state.h"
#include "runtime/console/mmio.h"
#include "tests/runtime/console/run_frame_fixture.h"

namespace {

int g_ticks = 0;
void tick() { g_ticks++; }

std::vector<uint16_t> g_offered;
int32_t take_all(uint16_t address, uint8_t) {
  g_offered.push_back(address);
  return 1;
}

class ModWiring : public RunFrameTest {
 protected:
  void SetUp() override {
    mods::mod_runtime_state().initialized = true;
    snes_mod_runtime_activate_plugins_c();
    RunFrameTest::SetUp();
  }
};

TEST_F(ModWiring, FrameTickRunsOncePerShownField) {
  g_ticks = 0;
  ASSERT_EQ(snes_mod_register_frame_callback(tick), 1);
  for (int i = 0; i < 3; i++) run_frame(0);
  EXPECT_EQ(g_ticks, 3);
  speculation_set_active(true);
  run_frame(0);
  speculation_set_active(false);
  EXPECT_EQ(g_ticks, 3);
  run_frame(0);
  EXPECT_EQ(g_ticks, 4);
}

TEST_F(ModWiring, FilterSeesTheApuPortsOnly) {
  g_offered.clear();
  ASSERT_EQ(snes_mod_register_apu_write_callback(take_all), 1);
  mmio_write(0x2140, 0x55);
  mmio_write(0x217F, 0x56);
  mmio_write(0x2180, 0x57);  // the WRAM port, not an APU port
  EXPECT_EQ(g_offered, (std::vector<uint16_t>{0x2140, 0x217F}));
  run_frame(0);
  EXPECT_NE(g_snes->apu->cpu_to_spc[0], 0x55);  // the taken write never arrived

  snes_mod_runtime_activate_plugins_c();  // no filters now
  mmio_write(0x2140, 0x66);
  run_frame(0);
  EXPECT_EQ(g_snes->apu->cpu_to_spc[0], 0x66);
}

TEST_F(ModWiring, RequestedCartRamAtImageLoad) {
  ASSERT_EQ(g_snes->cart->sramSize, 0u);  // the header declares none
  ASSERT_EQ(snes_mod_request_cart_ram(8192), 1);
  snes_free(g_snes);
  ASSERT_NE(SnesInit(image_.data(), (uint32_t)image_.size()), nullptr);
  EXPECT_EQ(g_snes->cart->sramSize, 8192u);
}

}  // namespace
