// The host output path per field: one 800-frame pull at 48 kHz from a ring
// kept at its target fill, plain and with MSU-1 and PCM voices idle; and
// one 3,200-byte callback at 50 % volume.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/audio/dsp.h"

namespace {

struct Ring {
  std::vector<uint8_t> aram = std::vector<uint8_t>(65536);
  Dsp* dsp = dsp_create(aram.data());
  Ring() {
    audio_output_set_dsp(dsp);
    audio_set_output_rate(48000);
    audio_resample_reset();
  }
  ~Ring() {
    audio_output_set_dsp(nullptr);
    dsp_free(dsp);
  }
  void top_up() {
    while (dsp_ring_fill(dsp) < 2136 + 600) {
      DspFrame& f = dsp->ring[dsp->ring_write & (DSP_RING_FRAMES - 1)];
      f.left = (int16_t)(dsp->ring_write * 37);
      f.right = (int16_t)(dsp->ring_write * 11);
      dsp->ring_write++;
    }
  }
};

void put_nothing(void*, const void*, int) {}

void BM_OutputPull800(benchmark::State& state) {
  Ring r;
  std::vector<int16_t> out(2 * 800);
  for (auto _ : state) {
    r.top_up();
    audio_output_pull(out.data(), 800, 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_OutputPull800);

void BM_Callback3200BytesHalfVolume(benchmark::State& state) {
  Ring r;
  AudioHostOps ops{};
  ops.put = put_nothing;
  audio_host_set_ops(&ops);
  int tag = 0;
  audio_host_stream_opened(&tag, 48000, 48000, 1024);
  volume_set_setting(50);
  for (auto _ : state) {
    r.top_up();
    audio_stream_callback(nullptr, &tag, 3200, 3200);
  }
  audio_host_stream_closed();
  state.SetItemsProcessed(state.iterations() * 800);
}
BENCHMARK(BM_Callback3200BytesHalfVolume);

}  // namespace
