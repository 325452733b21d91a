/*
 * Builds a small LoROM console in memory, gives its picture, HDMA and sound something to do, and
 * steps it field by field. create() has to come first, since the other methods work on the Snes it
 * makes; program() then fills registers, work RAM and audio RAM, and run_fields() moves
 * g_cpu.master ahead and lets the beam follow. Work RAM is the global g_ram, shared by the CPU
 * record and the console. The field count lives in the console seam log.
 */
#include "tests/runtime/console/savestate/savestate_machine.h"

#include <cstring>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"
#include "runtime/console/cart.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/input.h"
#include "runtime/console/seams.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/support/console_seam_log.h"

// The frame counter lives with the console's stand-in of the frame driver.
extern "C" void runtime_frame_number_set(int32_t frame) {
  console_seam_log()->frame_number = frame;
}


void SaveStateMachine::create(uint32_t sram_shift) {
  console_settings_reload();
  std::memset(&g_cpu, 0, sizeof g_cpu);
  g_cpu.wram = g_ram;
  g_fastrom = 0;
  console_seam_log_clear();
  snes = snes_create(g_ram);
  snes_set_cycle_charge_hook(cycle_charge);
  snes_set_clock_map_hook(nullptr);
  snes_set_beam_irq(true);
  snes_set_beam_nmi(true);
  image.assign(0x8000, 0xEA);
  // The LoROM header sits at 0x7FC0 of the 32 KiB image; h[0x3C] and h[0x3D] land on 0x7FFC, the
  // reset vector, and give $8000.
  uint8_t* h = image.data() + 0x7FC0;
  std::memcpy(h, "SAVESTATE TEST IMAGE ", 21);
  h[0x15] = 0x20;
  h[0x16] = 0x02;
  h[0x17] = 0x08;
  h[0x18] = (uint8_t)sram_shift;
  h[0x19] = 0x01;
  h[0x1C] = 0xFF;
  h[0x1D] = 0xFF;
  h[0x3C] = 0x00;
  h[0x3D] = 0x80;
  snes_load(snes, image.data(), (uint32_t)image.size());
  snes_reset(snes, true);
  // Both clocks start level, so the first step of run_fields() covers exactly one line.
  snes->beamClock = g_cpu.master;
}

void SaveStateMachine::destroy() {
  snes_free(snes);
  snes = nullptr;
  snes_set_cycle_charge_hook(nullptr);
}

void SaveStateMachine::program() {
  // Picture: mode 1, BG1 on, full brightness, a few colours and tiles.
  snes_write(snes, 0x2105, 0x01);
  snes_write(snes, 0x212C, 0x01);
  snes_write(snes, 0x2100, 0x0F);
  snes_write(snes, 0x2121, 0x00);
  for (int i = 0; i < 32; ++i) snes_write(snes, 0x2122, (uint8_t)(i * 7));
  snes_write(snes, 0x2115, 0x80);
  snes_write(snes, 0x2116, 0x00);
  snes_write(snes, 0x2117, 0x00);
  for (int i = 0; i < 256; ++i) snes_write(snes, 0x2118, (uint8_t)(i * 13));
  // HDMA tables in work RAM: channel 0 to BG1HOFS (mode 2), channel 1 to
  // the CGRAM data port through an indirect table.
  static const uint8_t t0[] = {0x10, 1, 0, 0x20, 2, 0, 0x81, 3, 0, 4, 0, 0};
  std::memcpy(g_ram + 0x1000, t0, sizeof t0);
  static const uint8_t t1[] = {0x30, 0x00, 0x11, 0x40, 0x02, 0x11, 0};
  std::memcpy(g_ram + 0x1100, t1, sizeof t1);
  for (int i = 0; i < 8; ++i) g_ram[0x1200 + i] = (uint8_t)(0x11 * i);
  // Channel 0 reads its table at $7E:1000, which is g_ram + 0x1000; channel 1 adds the indirect
  // bit (0x40) and takes its table from $7E:1100.
  snes_write(snes, 0x4300, 0x02);
  snes_write(snes, 0x4301, 0x0D);
  snes_write(snes, 0x4302, 0x00);
  snes_write(snes, 0x4303, 0x10);
  snes_write(snes, 0x4304, 0x7E);
  snes_write(snes, 0x4310, 0x42);
  snes_write(snes, 0x4311, 0x22);
  snes_write(snes, 0x4312, 0x00);
  snes_write(snes, 0x4313, 0x11);
  snes_write(snes, 0x4314, 0x7E);
  snes_write(snes, 0x4317, 0x7E);
  snes_write(snes, 0x420C, 0x03);
  // Sound: a looping BRR sample on voice 0 through the S-DSP registers.
  Apu* apu = snes->apu;
  uint8_t* a = apu->aram;
  a[0x3000] = 0x00;  // directory: start and loop at $3100
  a[0x3001] = 0x31;
  a[0x3002] = 0x00;
  a[0x3003] = 0x31;
  for (int b = 0; b < 4; ++b) {
    uint8_t* blk = a + 0x3100 + 9 * b;
    // The fourth block's header becomes 0xB3: its low bits mark end and loop, so the voice keeps
    // sounding.
    blk[0] = (uint8_t)(0xB0 | (b == 3 ? 0x03 : 0x00));
    for (int i = 1; i < 9; ++i) blk[i] = (uint8_t)(0x17 * i + b);
  }
  auto dsp = [&](uint8_t reg, uint8_t v) {
    apu_io_write(apu, 0xF2, reg);
    apu_io_write(apu, 0xF3, v);
  };
  dsp(0x6C, 0x20);  // echo writes off, not muted
  dsp(0x5D, 0x30);  // directory page
  dsp(0x0C, 0x7F);
  dsp(0x1C, 0x7F);
  dsp(0x00, 0x60);
  dsp(0x01, 0x60);
  dsp(0x02, 0x00);
  dsp(0x03, 0x10);
  dsp(0x04, 0x00);
  dsp(0x05, 0x8F);
  dsp(0x06, 0xE0);
  // Key-on comes last because the voice starts with the directory, pitch and envelope set above.
  dsp(0x4C, 0x01);  // key on voice 0
}

void SaveStateMachine::run_fields(int n) {
  for (int f = 0; f < n; ++f) {
    for (int line = 0; line < SNES_LINES; ++line) {
      g_cpu.master += SNES_LINE_CLOCKS;
      snes_catch_up(snes, g_cpu.master);
    }
    apu_run_cycles(snes->apu, 17088);
    ++console_seam_log()->frame_number;
  }
}
