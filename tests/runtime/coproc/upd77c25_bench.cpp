// The DSP-1 at the instruction level: one second of DSP time (7,600,000
// instructions) of the echo program's wait loop, caught up once per line as
// the console does.
#include <benchmark/benchmark.h>

#include "runtime/coproc/dsp1/dsp1.h"
#include "tests/runtime/coproc/upd77c25_asm.h"
#include "tests/runtime/coproc/upd77c25_echo.h"

namespace {

constexpr uint64_t kLine = 1364;  // master clocks

void BM_Dsp1EchoWaitLoopOneSecond(benchmark::State& state) {
  Dsp1* d = dsp1_create();
  upd::use_instruction_level(d);
  upd::load_program(d, upd::from_bytes(upd::kEchoBytes));
  uint64_t t = 1000;
  dsp1_run(d, t);  // into the wait loop
  for (auto _ : state) {
    const uint64_t start = dsp1_cycle_count(d);
    for (const uint64_t end = t + DSP1_MASTER_HZ; t < end;) dsp1_run(d, t += kLine);
    state.counters["instructions"] = (double)(dsp1_cycle_count(d) - start);
  }
  if (d->pc != upd::kEchoWaitLoop) state.SkipWithError("left the wait loop");
  dsp1_destroy(d);
}
BENCHMARK(BM_Dsp1EchoWaitLoopOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
