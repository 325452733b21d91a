// Identifying a 6 MiB image with a copier header: the header skip and the
// three digests over the rest, as one pick of a file costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "launcher/model/identity.h"

static void BM_IdentifySixMiB(benchmark::State& state) {
  std::vector<uint8_t> image(6u * 1024 * 1024 + 512);
  for (size_t i = 0; i < image.size(); ++i) image[i] = (uint8_t)(i * 131 + (i >> 9));
  LauncherModel* m = (LauncherModel*)std::calloc(1, sizeof(LauncherModel));
  static const uint8_t digest[32] = {1};
  m->expected_sha256 = digest;
  m->expected_sha256_count = 1;
  m->has_expected_crc32 = 1;
  for (auto _ : state) {
    launcher_identify_image(m, image.data(), image.size());
    benchmark::DoNotOptimize(m->game_image_verdict);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)image.size());
  std::free(m);
}
BENCHMARK(BM_IdentifySixMiB)->Unit(benchmark::kMillisecond);
