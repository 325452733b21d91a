// The bridge's work-RAM loop on the real console (cartridge, bus, beam, APU)
// instead of the bridge tests' small machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/init.h"

namespace {

std::vector<uint8_t> read_image(const char* path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path, "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

void BM_WramLoopConsole(benchmark::State& state) {
  static std::vector<uint8_t> image = read_image(BRIDGE_IMAGE_PATH);
  static GameOps ops{};
  g_game_ops = &ops;
  if (image.empty() || !SnesInit(image.data(), (uint32_t)image.size())) {
    state.SkipWithError("no machine");
    return;
  }
  g_cpu.flag_e = 0;
  g_cpu.flag_m = g_cpu.flag_x = 1;
  g_cpu.p = 0x34;
  g_cpu.d = 0;
  g_cpu.db = g_cpu.pb = 0;
  uint64_t steps0 = g_bridge_counters.steps;
  for (auto _ : state) {
    g_ram[0x1FF] = 0x7F;
    g_ram[0x1FE] = 0xFF;
    g_cpu.s = 0x01FD;
    interp_call(&g_cpu, 0x008400, 0x7FFD, 2, 0);
  }
  state.counters["guest_insn_per_s"] =
      benchmark::Counter((double)(g_bridge_counters.steps - steps0), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WramLoopConsole)->Unit(benchmark::kMillisecond);

}  // namespace
