// Build plus self-check of one mode-1 field with three scrolled BGs and 64
// sprites on screen, alternating slots as the builder does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tests/title/layer_scene.h"
#include "title/layers.h"
#include "title/layers/layer_builder.h"

namespace {

void BM_BuildAndCheckField(benchmark::State& state) {
  unsetenv("VHLW_PPUDUMP");
  field_capture_reset_for_test();
  layers_reset_for_test();
  layers_set_mode_for_test(1);
  title_test::LayerScene s(77);
  s.mode1();
  s.fill_oam(64);
  const FieldCapture* cap = s.capture();
  int slot = 0;
  for (auto _ : state) {
    layers_build_field(slot, cap);
    if (!layers_result(slot)->valid) {
      state.SkipWithError("the field was not exact");
      break;
    }
    slot ^= 1;
  }
  layers_set_mode_for_test(0);
}

BENCHMARK(BM_BuildAndCheckField)->Unit(benchmark::kMillisecond);

}  // namespace
