// The SA-1 on the machine: sa1_basic.s through SnesInit and run_frame, the
// reset after a long run, the bridge's APU path beside an SA-1, the cost
// samples of its instructions and the interpreter's PC across a catch-up;
// sa1_units.s with the auxiliary units and the S-CPU's DMA out of a type-1
// conversion.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/coproc/sa1/sa1.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/coproc/planar_tiles.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

std::vector<uint8_t> coproc_image(const char* name) {
  return fd::image_file(std::string(COPROC_IMAGE_DIR) + "/" + name + ".sfc");
}

Sa1* chip() { return fd::cart() ? fd::cart()->sa1 : nullptr; }

class Sa1Machine : public ::testing::Test {
 protected:
  void TearDown() override { fd::stop(); }
  void start(const char* name) { ASSERT_TRUE(fd::start(coproc_image(name))) << name; }
  static void expect_words() {
    EXPECT_EQ(fd::wram16(0x200), 0x0088);
    EXPECT_EQ(fd::wram16(0x202), 0x0088);
    EXPECT_EQ(fd::wram16(0x204), 0x0005);
  }
};

TEST_F(Sa1Machine, BasicImageEndToEnd) {
  start("sa1_basic");
  ASSERT_NE(chip(), nullptr);
  EXPECT_EQ(fd::cart()->kind, CART_SA1);
  for (int i = 0; i < 10; ++i) fd::field();
  expect_words();
  EXPECT_EQ(g_ram[0x206], 0x85);  // $2300 in the S-CPU's IRQ handler
  EXPECT_EQ(chip()->iram[2], 5);
  EXPECT_GT(sa1_step_count(chip()), 0u);
  EXPECT_EQ(sa1_cpu_irq_pending(chip()), 0);
}

// machine_reset keeps the master clock running: after a long run the SA-1
// starts from the reset's clock, not from 0.
TEST_F(Sa1Machine, ResetAfterALongRun) {
  start("sa1_basic");
  for (int i = 0; i < 3; ++i) fd::field();
  g_cpu.master += 10000000000ull;  // as after about eight minutes of play
  machine_reset(0);
  EXPECT_EQ(sa1_clock(chip()), g_cpu.master);
  const auto t0 = std::chrono::steady_clock::now();
  fd::field();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 50.0);
  for (int i = 0; i < 10; ++i) fd::field();
  expect_words();
}

std::vector<uint8_t> save_state() {
  std::vector<uint8_t> s(savestate_serialize(nullptr, 0));
  EXPECT_EQ(savestate_serialize(s.data(), s.size()), s.size());
  return s;
}

// Saved while the SA-1 runs (in field 3, between two of its IRQs) and
// loaded into a machine started afresh, the image ends as it does
// uninterrupted.
TEST_F(Sa1Machine, SaveStateWhileTheSa1Runs) {
  start("sa1_basic");
  for (int i = 0; i < 3; ++i) fd::field();
  ASSERT_GT(sa1_step_count(chip()), 0u);
  const std::vector<uint8_t> state = save_state();
  ASSERT_FALSE(state.empty());
  for (int i = 3; i < 10; ++i) fd::field();
  const std::vector<uint8_t> wram(g_ram, g_ram + WRAM_SIZE);
  const std::vector<uint8_t> iram(chip()->iram, chip()->iram + SA1_IRAM_SIZE);
  expect_words();

  start("sa1_basic");
  fd::field();
  ASSERT_TRUE(savestate_restore(state.data(), state.size()));
  for (int i = 3; i < 10; ++i) fd::field();
  expect_words();
  EXPECT_TRUE(std::vector<uint8_t>(chip()->iram, chip()->iram + SA1_IRAM_SIZE) == iram);
  EXPECT_TRUE(std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE) == wram);
}

TEST_F(Sa1Machine, HeldInResetTheChipOnlyKeepsTime) {
  start("sa1_idle");
  for (int i = 0; i < 5; ++i) fd::field();
  EXPECT_GE(fd::wram16(0x10), 4);  // NMIs from the second field on
  EXPECT_EQ(sa1_step_count(chip()), 0u);
  // Caught up at the slice boundaries, never past the CPU by a pass.
  EXPECT_GT(sa1_clock(chip()), 4 * 357000ull);
  EXPECT_LE(sa1_clock(chip()), g_cpu.master + 2);
}

// Beside an SA-1 the bridge leaves the APU to the frame driver while its
// clock is anchored: note-only always, unfed when not frame-paced.
TEST_F(Sa1Machine, BridgeApuPathBesideAnSa1) {
  struct Case {
    bool sa1, anchored, paced;
    int note_only, unfed;
  } cases[] = {
      {false, false, false, 0, 0}, {false, true, false, 0, 0}, {false, true, true, 0, 0},
      {false, false, true, 0, 0},  {true, false, false, 0, 0}, {true, false, true, 0, 0},
      {true, true, false, 1, 1},   {true, true, true, 1, 0},
  };
  const bool paced = apu_frame_paced();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sa1 << k.anchored << k.paced);
    if (k.sa1) start("sa1_idle");
    else ASSERT_TRUE(fd::start(fd::image("fd_bars")));
    uint64_t clock;
    frame_start_get(&clock, nullptr);
    frame_start_set(clock, k.anchored);
    apu_frame_paced_enable(k.paced);
    EXPECT_EQ(bridge_machine_apu_note_only(), k.note_only);
    EXPECT_EQ(bridge_machine_apu_unfed(), k.unfed);
    fd::stop();
  }
  apu_frame_paced_enable(paced);
}

std::string cost_section() {
  FILE* f = std::tmpfile();
  coverage_section_write(f);
  std::string text(std::ftell(f), '\0');
  std::rewind(f);
  const size_t n = std::fread(text.data(), 1, text.size(), f);
  text.resize(n);
  std::fclose(f);
  return text;
}

void capture(bool on) {
  coverage_set_default(on);
  coverage_configure(0, -1, -1);
}

TEST_F(Sa1Machine, CostSamplesOfTheSa1AreProcessorOne) {
  coverage_reset();
  capture(true);
  ASSERT_TRUE(coverage_capture_active());
  start("sa1_basic");
  for (int i = 0; i < 3; ++i) fd::field();
  const std::string on = cost_section();
  capture(false);
  EXPECT_NE(on.find("\"sa1\""), std::string::npos) << on.substr(0, 2000);
  coverage_reset();
  start("sa1_basic");
  for (int i = 0; i < 3; ++i) fd::field();
  const std::string off = cost_section();
  EXPECT_EQ(off.find("\"sa1\""), std::string::npos) << off.substr(0, 2000);
}

TEST_F(Sa1Machine, CatchUpKeepsTheInterpreterPc) {
  start("sa1_basic");
  fd::field();
  const uint64_t steps = sa1_step_count(chip());
  interp_insn_pc = 0x00ABCD;
  cart_catch_up(fd::cart(), g_cpu.master + 100000);
  EXPECT_GT(sa1_step_count(chip()), steps);
  EXPECT_EQ(interp_insn_pc, 0x00ABCDu);
}

// sa1_units.s: the SA-1's DMA and cumulative sum, then a type-1 conversion
// that the S-CPU's own DMA reads out of BW-RAM through bank $40 and through
// its $6000 window (both reach sa1_read), shown on BG1.
TEST_F(Sa1Machine, UnitsImageEndToEnd) {
  start("sa1_units");
  for (int i = 0; i < 10 && g_ram[0x215] != 0xA5; ++i) fd::field();
  ASSERT_EQ(g_ram[0x215], 0xA5);
  fd::field();  // a whole field with the display on
  fd::render();
  const uint8_t sum[5] = {0xD8, 0x05, 0x00, 0x00, 0x00};  // 1 x 1 + ... + 16 x 16 = 1,496
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_ram[0x210 + i], sum[i]) << i;
  EXPECT_EQ(chip()->type1Active, 0);

  // The bitmap the SA-1 copied from ROM into BW-RAM.
  const std::vector<uint8_t> bw = fd::sram();
  ASSERT_EQ(bw.size(), 8192u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bw[i], (uint8_t)(i * 37 + 11 + (i / 32) * 101)) << i;

  // VRAM tiles 1-8 are the bitmap's characters.
  const Ppu* ppu = g_snes->ppu;
  for (uint32_t ch = 0; ch < 8; ++ch) {
    const std::vector<uint8_t> want = planar_tiles::from_bitmap(bw, 0, 4, 8, ch);
    for (uint32_t k = 0; k < 32; ++k) {
      const uint16_t word = ppu->vram[0x1010 + ch * 16 + k / 2];
      ASSERT_EQ((uint8_t)(k & 1 ? word >> 8 : word), want[k]) << "character " << ch << " byte " << k;
    }
  }

  // Map row 2 shows on picture rows 15-22 (row r is line r + 1): each pixel
  // has the palette colour of the bitmap's pixel.
  const uint16_t palette[16] = {0x2884, 0x001F, 0x03E0, 0x7C00, 0x03FF, 0x7FE0, 0x7C1F, 0x7FFF,
                                0x4210, 0x0010, 0x0200, 0x4000, 0x0210, 0x4200, 0x4010, 0x2529};
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      ASSERT_EQ(fd::pixel((int)x, (int)(15 + y)), fd::rgb_of(palette[planar_tiles::bitmap_pixel(bw, 0, 4, 8, x, y)]))
          << "x " << x << " y " << y;
  EXPECT_EQ(fd::pixel(64, 15), fd::rgb_of(palette[0]));
  EXPECT_EQ(fd::pixel(0, 14), fd::rgb_of(palette[0]));
}

}  // namespace
