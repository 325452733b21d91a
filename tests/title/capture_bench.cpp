// The cost of capturing a mode-1 field (no mid-field VRAM writes) over the
// plain line pass, both drawn by the scene runner.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tests/title/scene_runner.h"
#include "title/capture.h"

namespace {

void run(benchmark::State& state, int wanted) {
  unsetenv("VHLW_PPUDUMP");
  field_capture_reset_for_test();
  title_test::SceneRunner s;
  s.mode1_scene();
  for (auto _ : state) benchmark::DoNotOptimize(field_capture_run(wanted));
}

void BM_PlainLinePass(benchmark::State& state) { run(state, 0); }
void BM_CapturedLinePass(benchmark::State& state) { run(state, 1); }

BENCHMARK(BM_PlainLinePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapturedLinePass)->Unit(benchmark::kMicrosecond);

}  // namespace
