// Parse times of host mesh blobs: the reversed chain of 1,048,576 limbs (each
// the parent of the one before it, the worst case of the limb order) against
// a forward chain of the same size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "gpu/mesh.h"
#include "gpu/mesh_builder.h"

namespace {

std::vector<uint8_t> chain_blob(bool reversed) {
  const int32_t n = HOST_MESH_MAX_COUNT;
  HostMeshBuilder* b = host_mesh_builder_new();
  host_mesh_builder_add_material(b, 0, -1, nullptr, nullptr);
  host_mesh_builder_begin_display_list(b, "a");
  HostMeshVertex v[3] = {};
  v[1].x = 1, v[2].y = 1;
  host_mesh_builder_add_triangle(b, 0, v);
  for (int32_t i = 0; i < n; i++) {
    const int32_t parent = reversed ? (i + 1 < n ? i + 1 : -1) : i - 1;
    host_mesh_builder_add_limb(b, parent, i % 64 == 0 ? 0 : -1, 0.001f, 0, 0, 0, 0, 1);
  }
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!host_mesh_build(b, &data, &size, nullptr)) std::abort();
  host_mesh_builder_free(b);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

void parse(benchmark::State& state, bool reversed) {
  const std::vector<uint8_t> blob = chain_blob(reversed);
  for (auto _ : state) {
    HostMesh* m = host_mesh_parse(blob.data(), blob.size(), nullptr);
    if (!m) state.SkipWithError("refused");
    benchmark::DoNotOptimize(m);
    host_mesh_free(m);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)blob.size());
}

void BM_ParseReversedChain(benchmark::State& state) { parse(state, true); }
void BM_ParseForwardChain(benchmark::State& state) { parse(state, false); }

}  // namespace

BENCHMARK(BM_ParseReversedChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseForwardChain)->Unit(benchmark::kMillisecond);
