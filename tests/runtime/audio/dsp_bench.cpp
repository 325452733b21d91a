// One field of S-DSP work: 534 samples with eight voices playing and echo
// on, alone and driven by the APU together with the SPC700 (17,088 cycles),
// and the field benchmark image's sound alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"
#include "tests/runtime/audio/dsp_test_util.h"

namespace {

// Eight looping two-block voices on different pitches with ADSR, pitch
// modulation, one noise voice, and echo with feedback over 4 units.
void setup_voices(Dsp* d, uint8_t* aram) {
  auto w = [&](uint8_t r, uint8_t v) { dsp_write(d, r, v); };
  w(0x6C, 0x20);
  w(0x5D, dsptest::kDir >> 8);
  w(0x0C, 127);
  w(0x1C, 127);
  for (int k = 0; k < 8; ++k) {
    uint16_t at = (uint16_t)(0x1000 + 18 * k);
    aram[at] = 0xB4;
    aram[at + 9] = 0xB7;
    for (int i = 1; i < 9; ++i) {
      aram[at + i] = (uint8_t)(i * 37 + k);
      aram[at + 9 + i] = (uint8_t)(0x70 - i * 11);
    }
    uint16_t e = (uint16_t)(dsptest::kDir + 4 * k);
    aram[e] = at & 0xFF;
    aram[e + 1] = at >> 8;
    aram[e + 2] = at & 0xFF;
    aram[e + 3] = at >> 8;
    uint8_t b = (uint8_t)(k << 4);
    uint16_t pitch = (uint16_t)(0x0800 + 0x180 * k);
    w(b | 0, 100);
    w(b | 1, 90);
    w(b | 2, pitch & 0xFF);
    w(b | 3, pitch >> 8);
    w(b | 4, (uint8_t)k);
    w(b | 5, 0xDA);
    w(b | 6, 0x60);  // sustain level 3, no sustain decay: all 8 keep sounding
    w(b | 0xF, (uint8_t)(k == 0 ? 0x7F : 0));
  }
  w(0x2D, 0x04);  // pitch modulation on voice 2
  w(0x3D, 0x80);  // noise on voice 7
  w(0x4D, 0xFF);
  w(0x6D, 0x60);
  w(0x7D, 4);
  w(0x0D, 0x40);
  w(0x2C, 0x30);
  w(0x3C, 0x30);
  w(0x6C, 0x00);
  w(0x4C, 0xFF);
}

// One field's samples a round (534 at 32 kHz), the ring emptied after each.
template <typename Setup>
void run_fields(benchmark::State& state, Setup setup) {
  dsptest::Machine m;
  setup(m.d, m.aram.data());
  m.run(20);
  for (auto _ : state) {
    m.run(534);
    dsp_ring_advance(m.d, dsp_ring_fill(m.d));
  }
}

void BM_DspField(benchmark::State& state) { run_fields(state, setup_voices); }
BENCHMARK(BM_DspField)->Unit(benchmark::kMicrosecond);

// The field benchmark image's program: eight voices at direct gain on a
// looping unfiltered square wave, echo on all of them over 4 KB.
void setup_field_image(Dsp* d, uint8_t* aram) {
  auto w = [&](uint8_t r, uint8_t v) { dsp_write(d, r, v); };
  w(0x6C, 0x20);
  w(0x0C, 0x60);
  w(0x1C, 0x60);
  w(0x5D, dsptest::kDir >> 8);
  for (int k = 0; k < 8; ++k) {
    uint8_t b = (uint8_t)(k << 4);
    w(b | 0, 0x30);
    w(b | 1, 0x30);
    w(b | 2, (uint8_t)(k * 0x23));
    w(b | 3, (uint8_t)(8 + k));
    w(b | 4, 0);
    w(b | 5, 0);
    w(b | 7, 0x50);
    w(b | 0xF, (uint8_t)(k == 0 ? 0x7F : 0));
  }
  const uint16_t at = 0x0700;
  aram[dsptest::kDir] = aram[dsptest::kDir + 2] = at & 0xFF;
  aram[dsptest::kDir + 1] = aram[dsptest::kDir + 3] = at >> 8;
  aram[at] = 0xB0;
  aram[at + 9] = 0xB3;
  for (int i = 1; i < 9; ++i) {
    aram[at + i] = 0x77;
    aram[at + 9 + i] = 0x99;
  }
  w(0x6D, 0x60);
  w(0x7D, 2);
  w(0x0D, 0x40);
  w(0x2C, 0x30);
  w(0x3C, 0x30);
  w(0x4D, 0xFF);
  w(0x6C, 0x00);
  w(0x4C, 0xFF);
}

void BM_DspFieldImage(benchmark::State& state) { run_fields(state, setup_field_image); }
BENCHMARK(BM_DspFieldImage)->Unit(benchmark::kMicrosecond);

// The SPC700 runs the boot ROM's wait loop meanwhile.
void BM_ApuField(benchmark::State& state) {
  Apu* apu = apu_create();
  apu_reset(apu);
  setup_voices(apu->dsp, apu->aram);
  apu_run_cycles(apu, 20 * 32);
  for (auto _ : state) {
    apu_run_cycles(apu, 17088);
    dsp_ring_advance(apu->dsp, dsp_ring_fill(apu->dsp));
  }
  apu_free(apu);
}
BENCHMARK(BM_ApuField)->Unit(benchmark::kMicrosecond);

}  // namespace
