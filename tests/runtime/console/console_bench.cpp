// The beam walk of one frame with HDMA on every visible line, and a 64 KiB
// general DMA in the exact charging form (one charge and catch-up per unit).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/snes.h"

namespace {

struct Machine {
  uint8_t* wram = g_ram;
  Snes* snes;
  Machine() {
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.wram = wram;
    snes = snes_create(wram);
    std::vector<uint8_t> img(0x8000, 0);
    img[0x7FC0 + 0x15] = 0x20;
    snes_load(snes, img.data(), (uint32_t)img.size());
    snes_reset(snes, true);
    snes_set_cycle_charge_hook(cycle_charge);
  }
  ~Machine() { snes_free(snes); }
};

void BM_FrameBeamWalkWithHdma(benchmark::State& state) {
  Machine m;
  // Two channels on every visible line: a scroll register pair (mode 2,
  // two repeat entries of 112 and 113 lines) and an indirect colour write.
  std::vector<uint8_t> table{0xF0};
  for (int i = 0; i < 112; ++i) table.insert(table.end(), {(uint8_t)i, 0});
  table.push_back(0xF1);
  for (int i = 0; i < 113; ++i) table.insert(table.end(), {(uint8_t)i, 0});
  table.push_back(0x00);
  std::memcpy(&m.wram[0x1000], table.data(), table.size());
  const uint8_t indirect[] = {0xF0, 0x00, 0x30, 0xF1, 0x00, 0x30, 0x00};
  std::memcpy(&m.wram[0x1F00], indirect, sizeof indirect);
  Dma* d = m.snes->dma;
  d->channel[0] = DmaChannel{};
  d->channel[0].mode = 2;
  d->channel[0].bAdr = 0x0D;
  d->channel[0].aBank = 0x7E;
  d->channel[0].aAdr = 0x1000;
  d->channel[1] = DmaChannel{};
  d->channel[1].mode = 0;
  d->channel[1].indirect = 1;
  d->channel[1].bAdr = 0x22;
  d->channel[1].aBank = 0x7E;
  d->channel[1].aAdr = 0x1F00;
  d->channel[1].indBank = 0x7E;
  snes_write_reg(m.snes, 0x420C, 0x03);
  uint64_t stall = 0;
  for (auto _ : state) {
    stall = 0;
    uint32_t n = snes_advance_beam(m.snes, SNES_FRAME_CLOCKS, true, &stall);
    benchmark::DoNotOptimize(n);
  }
  state.counters["stall_clocks"] = (double)stall;
}
BENCHMARK(BM_FrameBeamWalkWithHdma);

void BM_Dma64KiBExact(benchmark::State& state) {
  Machine m;
  Dma* d = m.snes->dma;
  for (auto _ : state) {
    d->channel[0] = DmaChannel{};
    d->channel[0].mode = 1;
    d->channel[0].bAdr = 0x18;
    d->channel[0].aBank = 0x7F;
    d->channel[0].aAdr = 0x0000;
    d->channel[0].size = 0;
    snes_write_reg(m.snes, 0x420B, 0x01);
    benchmark::DoNotOptimize(g_cpu.master);
  }
}
BENCHMARK(BM_Dma64KiBExact)->Unit(benchmark::kMicrosecond);

}  // namespace
