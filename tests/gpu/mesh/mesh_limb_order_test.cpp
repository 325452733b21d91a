// The parser's limb order against the passes it stands for, and the long
// reversed chain that the passes would take about 10^12 steps over.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "gpu/mesh/mesh.h"
#include "tests/gpu/mesh/mesh_test_util.h"

using namespace mesh_test;

namespace {

// The order as repeated passes over the limb indices produce it.
std::vector<int32_t> passes_order(const std::vector<int32_t>& parents) {
  std::vector<int32_t> order;
  std::vector<bool> placed(parents.size(), false);
  bool progress = true;
  while (progress && order.size() < parents.size()) {
    progress = false;
    for (size_t i = 0; i < parents.size(); i++) {
      if (placed[i] || (parents[i] >= 0 && !placed[parents[i]])) continue;
      placed[i] = true;
      order.push_back((int32_t)i);
      progress = true;
    }
  }
  return order;
}

// A one-triangle model whose limbs have the given parents.
Blob forest_blob(const std::vector<int32_t>& parents) {
  Builder k;
  one_triangle_list(k.b);
  for (int32_t p : parents) host_mesh_builder_add_limb(k.b, p, -1, 0, 0, 0, 0, 0, 0);
  return build(k.b);
}

TEST(HostMeshLimbOrder, EqualsThePassesOnRandomForests) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; round++) {
    const int n = 1 + (int)(rng() % 60);
    // Parents are drawn in a shuffled order so that they fall on either side
    // of their children's indices.
    std::vector<int32_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<int32_t> parents(n, -1);
    for (int k = 1; k < n; k++)
      if (rng() % 5 != 0) parents[perm[k]] = perm[rng() % k];
    const Blob b = forest_blob(parents);
    Mesh m(host_mesh_parse(b.data(), b.size(), nullptr));
    ASSERT_NE(m.m, nullptr);
    const std::vector<int32_t> expected = passes_order(parents);
    ASSERT_EQ(expected.size(), (size_t)n);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), m.m->limb_order)) << "round " << round;
  }
}

TEST(HostMeshLimbOrder, CyclesAndChainsIntoThemAreRefused) {
  const std::vector<std::vector<int32_t>> cycles = {
      {1, 0}, {-1, 2, 3, 1}, {-1, 0, 3, 4, 2}, {2, 2, -1, 0, 5, 4}};
  for (const auto& parents : cycles) {
    const Blob b = forest_blob(parents);
    const char* error = nullptr;
    EXPECT_EQ(host_mesh_parse(b.data(), b.size(), &error), nullptr);
    EXPECT_STREQ(error, "host_mesh: limb parent cycle");
  }
}

// 1,048,576 limbs, each the parent of the one before it: every pass would
// place one limb. The ctest time-out catches a quadratic order; the speed
// itself is measured by gpu_mesh_bench.
TEST(HostMeshLimbOrder, ReversedChainOfAMillionLimbs) {
  const int32_t n = HOST_MESH_MAX_COUNT;
  std::vector<int32_t> parents(n);
  for (int32_t i = 0; i < n; i++) parents[i] = i + 1 < n ? i + 1 : -1;
  const Blob b = forest_blob(parents);
  Mesh m(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(m.m, nullptr);
  for (int32_t k = 0; k < n; k++) ASSERT_EQ(m.m->limb_order[k], n - 1 - k);
}

}  // namespace
