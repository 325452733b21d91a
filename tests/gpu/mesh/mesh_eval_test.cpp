// The evaluator's matrices against hand-computed ones, the limb hook, the
// pose choice and limb positions.
#include <gtest/gtest.h>

#include <cmath>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_eval.h"
#include "tests/gpu/mesh/mesh_test_util.h"

using namespace mesh_test;

namespace {

void expect_matrix(const HostMeshMatrix& m, const float (&want)[3][4]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) EXPECT_NEAR(m.m[r][c], want[r][c], 1e-5) << "row " << r << " column " << c;
}

// A chain of limbs 0 <- 1 <- 2 with the given rest rotations, and a pose
// "bent" turning limb 1 by 90 degrees about z.
Blob chain_blob(const float rotation[3]) {
  Builder k;
  one_triangle_list(k.b);
  host_mesh_builder_add_limb(k.b, -1, 0, 1, 2, 3, rotation[0], rotation[1], rotation[2]);
  host_mesh_builder_add_limb(k.b, 0, 0, 10, 0, 0, 0, 0, 0);
  host_mesh_builder_add_limb(k.b, 1, 0, 5, 0, 0, 0, 0, 0);
  const float bent[9] = {0, 0, 0, 0, 0, 90, 0, 0, 0};
  host_mesh_builder_add_pose(k.b, "bent", bent, 3, 100, 100, 100);
  return build(k.b);
}

const float kNoRotation[3] = {0, 0, 0};

// The parsed chain and a default view of it.
struct Chain {
  Blob blob;
  Mesh mesh;
  HostMeshView view;
  explicit Chain(const float rotation[3] = kNoRotation)
      : blob(chain_blob(rotation)), mesh(host_mesh_parse(blob.data(), blob.size(), nullptr)) {
    EXPECT_NE(mesh.m, nullptr);
    host_mesh_view_reset(&view);
    view.model = mesh.m;
  }
};

TEST(HostMeshEvaluate, TranslationThenRotationsAboutZYX) {
  struct Case {
    float rotation[3];
    float want[3][4];
  };
  const float c30 = 0.8660254f;
  const Case cases[] = {
      {{0, 0, 0}, {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}},
      {{0, 0, 30}, {{c30, -0.5f, 0, 1}, {0.5f, c30, 0, 2}, {0, 0, 1, 3}}},
      {{0, 30, 0}, {{c30, 0, 0.5f, 1}, {0, 1, 0, 2}, {-0.5f, 0, c30, 3}}},
      {{30, 0, 0}, {{1, 0, 0, 1}, {0, c30, -0.5f, 2}, {0, 0.5f, c30, 3}}},
      // Rz(90) Ry(90) Rx(90): x goes to -z, y stays, z goes to x.
      {{90, 90, 90}, {{0, 0, 1, 1}, {0, 1, 0, 2}, {-1, 0, 0, 3}}},
      // Rz(90) Rx(90): x to y, y to z, z to x.
      {{90, 0, 90}, {{0, 0, 1, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}}},
  };
  for (const Case& c : cases) {
    Chain chain(c.rotation);
    ASSERT_NE(chain.mesh.m, nullptr);
    HostMeshLimbMatrix out[3];
    ASSERT_EQ(host_mesh_evaluate(&chain.view, out), 1);
    expect_matrix(out[0].world, c.want);
    EXPECT_EQ(out[0].display_list, 0);
    EXPECT_EQ(out[0].visible, 1);
  }
}

TEST(HostMeshEvaluate, RootMatrixPosesAndChildren) {
  Chain chain;
  ASSERT_NE(chain.mesh.m, nullptr);
  const HostMesh* m = chain.mesh.m;
  HostMeshView& view = chain.view;
  host_mesh_rotate(&view.root, 2, 90.0f);  // the whole model turned about z
  view.root.m[0][3] = 100;
  HostMeshLimbMatrix out[3];
  host_mesh_evaluate(&view, out);
  // Root at Rz(90) (1, 2, 3) + (100, 0, 0) = (98, 1, 3); children along +y.
  EXPECT_NEAR(out[0].world.m[0][3], 98, 1e-4); EXPECT_NEAR(out[0].world.m[1][3], 1, 1e-4);
  EXPECT_NEAR(out[2].world.m[0][3], 98, 1e-4); EXPECT_NEAR(out[2].world.m[1][3], 16, 1e-4);
  EXPECT_NEAR(out[2].world.m[2][3], 3, 1e-4);

  // The pose bends limb 1, which carries limb 2 with it; its translation is
  // not used.
  host_mesh_matrix_identity(&view.root);
  view.pose = host_mesh_find_pose(m, "bent");
  ASSERT_EQ(view.pose, 0);
  host_mesh_evaluate(&view, out);
  const float limb2[3][4] = {{0, -1, 0, 11}, {1, 0, 0, 7}, {0, 0, 1, 3}};
  expect_matrix(out[2].world, limb2);
  float x = 0, y = 0, z = 0;
  ASSERT_EQ(host_mesh_limb_position(&view, 2, &x, &y, &z), 1);
  EXPECT_NEAR(x, 11, 1e-4); EXPECT_NEAR(y, 7, 1e-4); EXPECT_NEAR(z, 3, 1e-4);

  // A pose index at the pose count is the rest pose.
  view.pose = m->pose_count;
  host_mesh_evaluate(&view, out);
  EXPECT_NEAR(out[2].world.m[0][3], 16, 1e-4); EXPECT_NEAR(out[2].world.m[1][3], 2, 1e-4);

  EXPECT_EQ(host_mesh_limb_position(&view, -1, &x, &y, &z), 0);
  EXPECT_EQ(host_mesh_limb_position(&view, 3, &x, &y, &z), 0);
  EXPECT_EQ(host_mesh_limb_position(nullptr, 0, &x, &y, &z), 0);
  view.model = nullptr;
  EXPECT_EQ(host_mesh_limb_position(&view, 0, &x, &y, &z), 0);
  EXPECT_EQ(host_mesh_evaluate(&view, out), 0);
}

// Hides limb 1, moves limb 0 and sends limb 2 to a list that does not exist.
int hook(void* user, int32_t limb, int32_t* display_list, float translation[3], float rotation[3]) {
  ++*(int*)user;
  if (limb == 0) translation[0] += 1000;
  if (limb == 2) *display_list = 7;
  (void)rotation;
  return limb != 1;
}

TEST(HostMeshEvaluate, LimbHook) {
  Chain chain;
  ASSERT_NE(chain.mesh.m, nullptr);
  HostMeshView& view = chain.view;
  int calls = 0;
  view.limb_hook = hook;
  view.limb_user = &calls;
  HostMeshLimbMatrix out[3];
  host_mesh_evaluate(&view, out);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(out[1].visible, 0);
  EXPECT_EQ(out[1].display_list, 0);
  EXPECT_NEAR(out[1].world.m[0][3], 1011, 1e-3);  // still placed, and still placing limb 2
  EXPECT_NEAR(out[2].world.m[0][3], 1016, 1e-3);
  EXPECT_EQ(out[2].display_list, -1);
  EXPECT_EQ(out[2].visible, 0);
  EXPECT_EQ(out[0].visible, 1);
}

TEST(HostMeshMatrix, Helpers) {
  HostMeshMatrix a, b;
  host_mesh_matrix_identity(&a);
  a.m[0][3] = 1, a.m[1][3] = 2, a.m[2][3] = 3;
  host_mesh_matrix_identity(&b);
  host_mesh_rotate(&b, 2, 90);
  host_mesh_matrix_multiply(&a, &a, &b);  // out may be an input
  float p[3];
  host_mesh_transform_point(&a, 1, 0, 0, p);
  EXPECT_NEAR(p[0], 1, 1e-6); EXPECT_NEAR(p[1], 3, 1e-6); EXPECT_NEAR(p[2], 3, 1e-6);

  const float in[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const float w[3] = {0.5f, 0.25f, 2};
  float out[3][4];
  host_mesh_scale_triangle(out, in, w, 2);
  EXPECT_EQ(out[2][1], 16.0f); EXPECT_EQ(out[1][3], 0.25f);
  host_mesh_scale_triangle(out, in, nullptr, 3);
  EXPECT_EQ(out[0][2], 9.0f); EXPECT_EQ(out[0][3], 0.0f);
}

}  // namespace
