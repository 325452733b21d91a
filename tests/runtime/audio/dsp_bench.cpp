// One field of S-DSP work: 534 samples with eight voices playing and echo on.
#include <benchmark/benchmark.h>

#include "runtime/audio/dsp.h"
#include "tests/runtime/audio/dsp_test_util.h"

static void BM_DspField(benchmark::State& state) {
  dsptest::Machine m;
  m.basic_setup();
  int8_t a[16], b[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = (int8_t)((i * 5) % 16 - 8);
    b[i] = (int8_t)(7 - i % 8);
  }
  for (int k = 0; k < 8; ++k) {
    m.block((uint16_t)(0x1000 + 18 * k), 0xB4, a);
    m.block((uint16_t)(0x1009 + 18 * k), 0xB7, b);
    m.directory(k, (uint16_t)(0x1000 + 18 * k), (uint16_t)(0x1000 + 18 * k));
    m.voice(k, k, (uint16_t)(0x0800 + 0x180 * k), 0xDA, 0x7C, 0);
  }
  m.w(0x2D, 0x04);  // pitch modulation on voice 2
  m.w(0x3D, 0x80);  // noise on voice 7
  m.w(0x4D, 0xFF);
  m.w(0x6D, 0x60);
  m.w(0x7D, 4);
  m.w(0x0D, 0x40);
  for (int k = 0; k < 8; ++k) m.w((uint8_t)(k * 16 + 0xF), (uint8_t)(k == 0 ? 0x7F : 0));
  m.w(0x2C, 0x30);
  m.w(0x3C, 0x30);
  m.w(0x6C, 0x00);
  m.key_on(0xFF);
  for (auto _ : state) {
    m.run(534);
    dsp_ring_advance(m.d, dsp_ring_fill(m.d));
  }
}
BENCHMARK(BM_DspField)->Unit(benchmark::kMicrosecond);
