// One video field of the whole sound unit: 17,088 SPC700 cycles (534
// samples) of a small driver loop that polls a timer and the ports and
// writes S-DSP registers, with eight voices playing and echo on.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"

namespace {

const uint8_t kDriver[] = {
    0x8F, 0x6C, 0xF2,  // mov $F2,#$6C
    0x8F, 0x00, 0xF3,  // mov $F3,#$00   FLG: sound and echo writes on
    0x8F, 0x4C, 0xF2,  // mov $F2,#$4C
    0x8F, 0xFF, 0xF3,  // mov $F3,#$FF   key on all voices
    0x8F, 0x20, 0xFA,  // mov $FA,#$20   timer 0 every 4,096 cycles
    0x8F, 0x01, 0xF1,  // mov $F1,#$01   start it, unmap the boot program
    0xE4, 0xFD,        // loop: mov a,$FD
    0xF0, 0xFC,        // beq loop
    0x8F, 0x02, 0xF2,  // mov $F2,#$02   voice 0 pitch
    0xAB, 0x10,        // inc $10
    0xE4, 0x10,        // mov a,$10
    0xC4, 0xF3,        // mov $F3,a
    0xE4, 0xF4,        // mov a,$F4
    0xC4, 0xF5,        // mov $F5,a
    0x2F, 0xED,        // bra loop
};

void brr_block(uint8_t* aram, uint16_t addr, uint8_t header, int seed) {
  aram[addr] = header;
  for (int i = 0; i < 8; ++i) aram[addr + 1 + i] = (uint8_t)((seed * 37 + i * 53) & 0xFF);
}

void setup(Apu* apu) {
  apu_reset(apu);
  uint8_t* aram = apu->aram;
  std::memcpy(aram + 0x0200, kDriver, sizeof kDriver);
  Dsp* d = apu->dsp;
  const uint16_t dir = 0x0300;
  for (int v = 0; v < 8; ++v) {
    uint16_t start = (uint16_t)(0x1000 + 0x40 * v);
    brr_block(aram, start, 0xB4, v);
    brr_block(aram, (uint16_t)(start + 9), 0xB8, v + 8);
    brr_block(aram, (uint16_t)(start + 18), 0xB7, v + 16);  // end + loop
    aram[dir + 4 * v] = start & 0xFF;
    aram[dir + 4 * v + 1] = start >> 8;
    aram[dir + 4 * v + 2] = start & 0xFF;
    aram[dir + 4 * v + 3] = start >> 8;
    uint8_t b = (uint8_t)(v << 4);
    uint16_t pitch = (uint16_t)(0x0800 + 0x180 * v);
    dsp_write(d, b | 0, 100);
    dsp_write(d, b | 1, 100);
    dsp_write(d, b | 2, pitch & 0xFF);
    dsp_write(d, b | 3, pitch >> 8);
    dsp_write(d, b | 4, (uint8_t)v);
    dsp_write(d, b | 5, 0xDA);
    dsp_write(d, b | 6, 0x60);  // sustain level 3, no sustain decay: all 8 keep sounding
    dsp_write(d, (uint8_t)(b | 0xF), (uint8_t)(v == 0 ? 0x7F : 0));  // FIR
  }
  dsp_write(d, 0x5D, dir >> 8);
  dsp_write(d, 0x0C, 100);
  dsp_write(d, 0x1C, 100);
  dsp_write(d, 0x2C, 0x30);
  dsp_write(d, 0x3C, 0x30);
  dsp_write(d, 0x0D, 0x40);
  dsp_write(d, 0x4D, 0xFF);
  dsp_write(d, 0x6D, 0x60);
  dsp_write(d, 0x7D, 4);
  dsp_write(d, 0x2D, 0x04);
  dsp_write(d, 0x3D, 0x80);
  apu->spc->pc = 0x0200;
  apu_run_cycles(apu, 17088);  // key-on and the driver's setup
}

void BM_ApuField(benchmark::State& state) {
  Apu* apu = apu_create();
  setup(apu);
  uint8_t n = 0;
  for (auto _ : state) {
    apu_set_input_port(apu, 0, n++);
    apu_run_cycles(apu, 17088);
    dsp_ring_advance(apu->dsp, dsp_ring_fill(apu->dsp));
  }
  apu_free(apu);
}
BENCHMARK(BM_ApuField)->Unit(benchmark::kMicrosecond);

}  // namespace
