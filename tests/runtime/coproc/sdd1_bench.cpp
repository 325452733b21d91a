// The S-DD1 decoder: one 65,536-byte block of tile-like data (encoded by the
// test encoder) per iteration; the figure to watch is bytes per second of
// output (at least 10 MB/s on one core in a release build).
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/coproc/sdd1/sdd1.h"
#include "tests/runtime/coproc/sdd1_encoder.h"

namespace {

void BM_Sdd1DecodeTileBlock(benchmark::State& state) {
  std::vector<uint8_t> data(65536);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = (uint8_t)(((i / 32) * 37 + (i % 32) / 2 * 5) % 7 < 3 ? 0xF0 : 0x0F) ^ (uint8_t)((i % 97) == 0);
  const std::vector<uint8_t> stream = sdd1_encode(data, 0x10);
  std::vector<uint8_t> out(65536);
  for (auto _ : state) {
    sdd1_decompress_buffer(out.data(), stream.data(), 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * 65536);
}
BENCHMARK(BM_Sdd1DecodeTileBlock);

}  // namespace
