// A running GSU: a plot loop from the cache at clock select 1 (fast),
// caught up once per line as the console does, for 60 fields of GSU time
// (21,442,080 master clocks). Every eighth pixel moves a row of the pixel
// cache to RAM.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/coproc/gsu/gsu.h"

namespace {

constexpr uint64_t kSixtyFields = 21442080;
constexpr uint64_t kLine = 1364;

void BM_GsuPlotLoopSixtyFields(benchmark::State& state) {
  // At $01:8000: CACHE; IWT R13,#plot; top: IWT R12,#0; plot: PLOT; LOOP;
  // NOP; BRA top; NOP. R12 = 0 loops 65,536 times.
  const uint8_t code[] = {0x02, 0xFD, 0x07, 0x80, 0xFC, 0x00, 0x00, 0x4C, 0x3C, 0x01, 0x05, 0xF8, 0x01};
  std::vector<uint8_t> rom(0x200000), ram(0x20000);
  for (unsigned i = 0; i < sizeof code; i++) rom[0x8000 + i] = code[i];
  uint64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SuperFx* g = gsu_create(rom.data(), (uint32_t)rom.size(), ram.data(), (uint32_t)ram.size());
    gsu_write(g, 0x3039, 1);     // fast clock
    gsu_write(g, 0x303A, 0x09);  // 4 bits per pixel, the GSU owns RAM
    gsu_write(g, 0x3034, 0x01);
    gsu_write(g, 0x301E, 0x00);
    gsu_write(g, 0x301F, 0x80);
    g->r.colr = 7;  // the colour a COLOR would have set
    state.ResumeTiming();
    for (uint64_t t = kLine; t <= kSixtyFields; t += kLine) gsu_run(g, t);
    gsu_run(g, kSixtyFields);
    state.PauseTiming();
    if (!gsu_is_running(g)) state.SkipWithError("the loop stopped");
    steps += g->steps;
    gsu_destroy(g);
    state.ResumeTiming();
  }
  state.counters["steps_per_run"] = benchmark::Counter((double)steps / (double)state.iterations());
}
BENCHMARK(BM_GsuPlotLoopSixtyFields)->Unit(benchmark::kMillisecond);

}  // namespace
