// Parse times of host mesh blobs: the reversed chain of 1,048,576 limbs (each
// the parent of the one before it, the worst case of the limb order) against
// a forward chain of the same size, and 100,000 poses of 100,000 limbs that
// all share one set of rotations (read pose by pose, 3 x 10^10 values).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_builder.h"

namespace {

// A builder with material 0, display list 0 and one triangle in it.
HostMeshBuilder* one_triangle_builder() {
  HostMeshBuilder* b = host_mesh_builder_new();
  host_mesh_builder_add_material(b, 0, -1, nullptr, nullptr);
  host_mesh_builder_begin_display_list(b, "a");
  HostMeshVertex v[3] = {};
  v[1].x = 1, v[2].y = 1;
  host_mesh_builder_add_triangle(b, 0, v);
  return b;
}

std::vector<uint8_t> build_and_free(HostMeshBuilder* b) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!host_mesh_build(b, &data, &size, nullptr)) std::abort();
  host_mesh_builder_free(b);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

std::vector<uint8_t> chain_blob(bool reversed) {
  const int32_t n = HOST_MESH_MAX_COUNT;
  HostMeshBuilder* b = one_triangle_builder();
  for (int32_t i = 0; i < n; i++) {
    const int32_t parent = reversed ? (i + 1 < n ? i + 1 : -1) : i - 1;
    host_mesh_builder_add_limb(b, parent, i % 64 == 0 ? 0 : -1, 0.001f, 0, 0, 0, 0, 1);
  }
  return build_and_free(b);
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

// One pose built, then its record repeated: the pose section is followed
// only by the rotations (no texels), whose offset moves back.
std::vector<uint8_t> shared_poses_blob() {
  const int32_t limbs = 100000, poses = 100000;
  HostMeshBuilder* b = one_triangle_builder();
  for (int32_t i = 0; i < limbs; i++) host_mesh_builder_add_limb(b, i - 1, -1, 0, 0, 0, 0, 0, 0);
  std::vector<float> rot(3 * (size_t)limbs, 2.0f);
  host_mesh_builder_add_pose(b, "shared", rot.data(), limbs, 0, 0, 0);
  const std::vector<uint8_t> one = build_and_free(b);
  const size_t pose_at = get32(one, 60), rotations_at = get32(one, 72);
  std::vector<uint8_t> out(one.begin(), one.begin() + pose_at);
  for (int32_t i = 0; i < poses; i++) {
    out.insert(out.end(), one.begin() + pose_at, one.begin() + pose_at + 48);
    out[out.size() - 48] = (uint8_t)('a' + i % 26), out[out.size() - 47] = (uint8_t)('a' + i / 26 % 26);
  }
  out.insert(out.end(), one.begin() + rotations_at, one.end());
  put32(out, 32, (uint32_t)poses);
  put32(out, 64, (uint32_t)(pose_at + 48 * (size_t)poses));
  put32(out, 72, (uint32_t)(pose_at + 48 * (size_t)poses));
  put32(out, 80, (uint32_t)out.size());
  return out;
}

void parse_blob(benchmark::State& state, const std::vector<uint8_t>& blob) {
  for (auto _ : state) {
    HostMesh* m = host_mesh_parse(blob.data(), blob.size(), nullptr);
    if (!m) state.SkipWithError("refused");
    benchmark::DoNotOptimize(m);
    host_mesh_free(m);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)blob.size());
}

void parse(benchmark::State& state, bool reversed) { parse_blob(state, chain_blob(reversed)); }

void BM_ParseReversedChain(benchmark::State& state) { parse(state, true); }
void BM_ParseForwardChain(benchmark::State& state) { parse(state, false); }
void BM_ParseSharedPoses(benchmark::State& state) { parse_blob(state, shared_poses_blob()); }

}  // namespace

BENCHMARK(BM_ParseReversedChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseForwardChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSharedPoses)->Unit(benchmark::kMillisecond);
