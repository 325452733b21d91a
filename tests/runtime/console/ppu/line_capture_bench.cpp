// What the line capture adds to a field: a 224-line mode-7 field drawn
// line by line without and with a capture attached (one VRAM snapshot, the
// write-count cache reusing it), and the capture's own work over a field
// already drawn.
#include <benchmark/benchmark.h>

#include "runtime/console/ppu/line_capture.h"
#include "tests/runtime/console/ppu/line_capture_util.h"

namespace {

void BM_Mode7FieldDrawn(benchmark::State& state) {
  cap_test::Mode7Scene m;
  line_capture_attach(m.capture, nullptr, 0);
  for (auto _ : state) m.field(1);
}
BENCHMARK(BM_Mode7FieldDrawn)->Unit(benchmark::kMicrosecond);

void BM_Mode7FieldDrawnAndCaptured(benchmark::State& state) {
  cap_test::Mode7Scene m;
  for (auto _ : state) m.field(1);
  if (!line_capture_completed(m.capture)) state.SkipWithError("no history");
}
BENCHMARK(BM_Mode7FieldDrawnAndCaptured)->Unit(benchmark::kMicrosecond);

void BM_CaptureOfADrawnField(benchmark::State& state) {
  cap_test::Mode7Scene m;
  m.field(1);
  for (auto _ : state)
    for (int y = 1; y <= 224; y++) history_capture_frame(m.capture, m.s.p, y);
  if (!line_capture_completed(m.capture)) state.SkipWithError("no history");
}
BENCHMARK(BM_CaptureOfADrawnField)->Unit(benchmark::kMicrosecond);

}  // namespace
