// Inflating a 64 MiB deflate stream of text-like data made by zlib; the
// bytes-per-second counter is the output rate. Run from a Release build.
#include <benchmark/benchmark.h>

#include "modcore/archive/inflate.h"
#include "tests/modcore/zip_builder.h"

namespace {

void inflate_text_64mib(benchmark::State& state) {
  const std::vector<uint8_t> text = zip_test::text_data(64u << 20);
  const std::vector<uint8_t> stream = zip_test::deflate_raw(text, zip_test::Deflate::dynamic);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!modcore::inflate_raw(stream.data(), stream.size(), text.size(), out)) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != text) state.SkipWithError("output differs");
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(inflate_text_64mib)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
