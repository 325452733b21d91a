// A machine over a small in-memory LoROM image, with the real PPU watched
// from outside and the recording stand-ins, and the CPU's cycle-charge hook installed.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/input.h"
#include "runtime/console/mmio.h"
#include "tests/runtime/console/ppu/ppu_watch.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes.h"
#include "tests/support/console_seam_log.h"

// A LoROM image of `size` bytes whose $7FC0 header scores well.
inline std::vector<uint8_t> make_lorom(uint32_t size = 0x8000, uint8_t sram_shift = 0,
                                       uint8_t chips = 0) {
  std::vector<uint8_t> img(size, 0xEA);
  uint8_t* h = img.data() + 0x7FC0;
  std::memcpy(h, "CONSOLE TEST IMAGE   ", 21);
  h[0x15] = 0x20;
  h[0x16] = chips;
  h[0x17] = 0x08;
  h[0x18] = sram_shift;
  h[0x19] = 0x01;
  h[0x1C] = 0xFF;
  h[0x1D] = 0xFF;
  h[0x1E] = 0x00;
  h[0x1F] = 0x00;
  h[0x3C] = 0x00;
  h[0x3D] = 0x80;
  img[0] = 0x78;  // SEI at the reset target
  return img;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"QUILLON_APU_MASTER_CLOCK", "QUILLON_SHORT_LINE", "QUILLON_DMA_ALIGN",
                          "QUILLON_DMA_LEAD", "QUILLON_DMA_END_SPEED", "QUILLON_HBLANK_EXACT",
                          "QUILLON_HVBJOY_EXACT", "QUILLON_REFRESH_AT_BEAM", "SNES_MULTITAP"})
      unsetenv(v);
    console_settings_reload();
    console_seam_log_clear();
    ppu_watch_clear();
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.wram = wram;
    g_fastrom = 0;
    snes = snes_create(wram);
    ASSERT_NE(snes, nullptr);
    snes_set_cycle_charge_hook(cycle_charge);
    snes_set_clock_map_hook(nullptr);
    snes_set_beam_irq(true);
    snes_set_beam_nmi(true);
    input_multitap_set(0, false);
    input_multitap_set(1, false);
    std::vector<uint8_t> img = make_lorom();
    ASSERT_EQ(snes_load(snes, img.data(), (uint32_t)img.size()), 1);
    snes_reset(snes, true);
    ppu_watch_install(snes);
    snes->beamClock = g_cpu.master;
    snes_dma_charged_reset();
  }
  void TearDown() override {
    ppu_watch_remove();
    snes_free(snes);
    snes_set_cycle_charge_hook(nullptr);
  }
  // Environment switches are read once; tests that change them reload.
  static void set_env(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
    console_settings_reload();
  }

  // The machine works on the process's work RAM, as the execution core does.
  uint8_t* wram = g_ram;
  Snes* snes = nullptr;
};
