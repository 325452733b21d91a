// The builder's refusals and sharing, and its blobs read back by the parser.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_builder.h"
#include "tests/gpu/mesh/mesh_test_util.h"

using namespace mesh_test;

namespace {

// Used where a test needs a valid triangle but does not check its coordinates.
const HostMeshVertex kTri[3] = {vertex(0, 0, 1), vertex(1, 0, 1), vertex(0, 1, 1)};

// One material, one list with one triangle, `limbs` root limbs.
void minimal(HostMeshBuilder* b, int limbs = 1) {
  // The list has to come first: a limb that names a list not yet in the builder is refused when it
  // is added, not at the build.
  one_triangle_list(b);
  for (int i = 0; i < limbs; i++) host_mesh_builder_add_limb(b, -1, 0, 0, 0, 0, 0, 0, 0);
}

// Expects the build to fail and returns its message. `data` starts as null and must still be null
// afterwards, so a refused build hands out no buffer and the caller has nothing to free.
const char* build_error(const HostMeshBuilder* b) {
  uint8_t* data = nullptr;
  size_t size = 0;
  const char* error = nullptr;
  EXPECT_EQ(host_mesh_build(b, &data, &size, &error), 0);
  EXPECT_EQ(data, nullptr);
  return error;
}

TEST(HostMeshBuilder, SameTextureIsStoredOnce) {
  Builder k;
  const uint32_t t1[2] = {1, 2}, t2[2] = {1, 3};
  // The result is the texture's index. Adding the same content again returns the index it already
  // has, and new content takes the next one, so the accepted calls here yield 0, 0, 1, 2, 3 and 4.
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 1, 0, 0, 0, 0, t1), 0);
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 1, 0, 0, 0, 0, t1), 0);
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 1, 0, 0, 0, 0, t2), 1);   // other texels
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 1, 2, 0, 0, 0, 0, t1), 2);   // other shape
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 1, 1, 0, 0, 0, t1), 3);   // other wrap
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 1, 0, 0, 1, 0, t1), 4);   // other mask
  // A zero width, a width of 1025 and null texels are refused with -1 and use up no index, which
  // is why the count below is 5.
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 0, 1, 0, 0, 0, 0, t1), -1);
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 1025, 1, 0, 0, 0, 0, t1), -1);
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 1, 0, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(host_mesh_builder_texture_count(k.b), 5);
  minimal(k.b);
  const Blob b = build(k.b);
  // Five textures of 2 texels at 4 bytes give 40 bytes; a second copy of t1 would give 48.
  // Textures that differ only in shape, wrap or mask still store their own texels.
  EXPECT_EQ(get32(b, kTexelSize), 5u * 2 * 4);  // the repeated texture added no texels
}

TEST(HostMeshBuilder, MaterialsWithoutTextureFlagDropTheTexture) {
  Builder k;
  const uint32_t t[1] = {7};
  host_mesh_builder_add_texture(k.b, 1, 1, 0, 0, 0, 0, t);
  const uint8_t grey[4] = {9, 9, 9, 9};
  // Bit 0x1 of the flags decides whether the texture index counts. 0x2 lacks it, so even index 5,
  // which does not exist, is accepted and dropped before materials are compared. 0x3 has it, so
  // the index must name an added texture: 5 and -1 fail, 0 passes.
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x2, -1, grey, nullptr), 0);
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x2, 5, grey, nullptr), 0);  // stored with -1: the same
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x3, 5, grey, nullptr), -1);
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x3, -1, grey, nullptr), -1);
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x3, 0, grey, nullptr), 1);
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x2, -1, grey, grey), 2);  // other secondary colour
  EXPECT_EQ(host_mesh_builder_material_count(k.b), 3);
  host_mesh_builder_begin_display_list(k.b, "a");
  host_mesh_builder_add_triangle(k.b, 0, kTri);
  host_mesh_builder_add_limb(k.b, -1, 0, 0, 0, 0, 0, 0, 0);
  const Blob b = build(k.b);
  Mesh m(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(m.m, nullptr);
  EXPECT_EQ(m.m->materials[0].texture, -1);
  EXPECT_EQ(m.m->materials[0].secondary[0], 255);  // a missing colour is four 255 bytes
  EXPECT_EQ(m.m->materials[0].primary[3], 9);
}

TEST(HostMeshBuilder, DuplicateListNameKeepsThePreviousListReceiving) {
  Builder k;
  host_mesh_builder_add_material(k.b, 0, -1, nullptr, nullptr);
  // The result is 1 when the triangle was taken and 0 when it was refused; a triangle needs both a
  // list that has been begun and an existing material.
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 0, kTri), 0);  // no list begun
  EXPECT_EQ(host_mesh_builder_begin_display_list(k.b, "arm"), 0);
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 0, kTri), 1);
  EXPECT_EQ(host_mesh_builder_begin_display_list(k.b, "leg"), 1);
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 0, kTri), 1);
  EXPECT_EQ(host_mesh_builder_begin_display_list(k.b, "arm"), -1);
  EXPECT_EQ(host_mesh_builder_begin_display_list(k.b, ""), -1);
  EXPECT_EQ(host_mesh_builder_begin_display_list(k.b, nullptr), -1);
  // This triangle goes to "leg", the last list begun successfully. The refused "arm" neither
  // reopens the first list nor closes the current one, which the counts of 1 and 2 below confirm.
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 0, kTri), 1);
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 1, kTri), 0);  // no such material
  EXPECT_EQ(host_mesh_builder_display_list_count(k.b), 2);
  EXPECT_EQ(host_mesh_builder_triangle_count(k.b), 3);
  host_mesh_builder_add_limb(k.b, -1, 1, 0, 0, 0, 0, 0, 0);
  const Blob b = build(k.b);
  Mesh m(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(m.m, nullptr);
  EXPECT_EQ(m.m->display_lists[0].triangle_count, 1u);
  // Lists are consecutive runs in one triangle pool: "arm" holds triangle 0, and "leg" starts at 1
  // and holds 1 and 2.
  EXPECT_EQ(m.m->display_lists[1].first_triangle, 1u);
  EXPECT_EQ(m.m->display_lists[1].triangle_count, 2u);
}

TEST(HostMeshBuilder, BuildRefusals) {
  {
    Builder k;
    EXPECT_STREQ(build_error(k.b), "builder: empty mesh");
    uint8_t* data = nullptr;
    size_t size = 0;
    // The error pointer is optional, so a refusal with null there must still return 0 without
    // writing a message.
    EXPECT_EQ(host_mesh_build(k.b, &data, &size, nullptr), 0);
    EXPECT_STREQ(build_error(nullptr), "builder: bad arguments");
    const char* error = nullptr;
    EXPECT_EQ(host_mesh_build(k.b, nullptr, &size, &error), 0);
    EXPECT_STREQ(error, "builder: bad arguments");
  }
  {
    Builder k;
    minimal(k.b);
    // Adding a limb does not check its parent, because a parent may be added after its child. The
    // index 1 is returned as usual and the build does the range check.
    EXPECT_EQ(host_mesh_builder_add_limb(k.b, 1, 0, 0, 0, 0, 0, 0, 0), 1);  // its own parent: checked later
    EXPECT_STREQ(build_error(k.b), "builder: limb parent out of range");
  }
  {
    Builder k;
    minimal(k.b);
    // The limbs here are 0 and 1, so parent 2 is one past the end. A further limb added before the
    // build would have made the index exist.
    host_mesh_builder_add_limb(k.b, 2, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_STREQ(build_error(k.b), "builder: limb parent out of range");
  }
  {
    Builder k;
    // Four limbs against a pose for three: the pose is accepted when added, and the counts are
    // compared only at the build.
    minimal(k.b, 4);
    EXPECT_EQ(host_mesh_builder_add_limb(k.b, -1, 1, 0, 0, 0, 0, 0, 0), -1);  // no list 1
    EXPECT_EQ(host_mesh_builder_add_limb(k.b, -1, -2, 0, 0, 0, 0, 0, 0), -1);
    // Three angles for each limb, so 9 floats cover the 3 limbs of the pose.
    const float rot[9] = {};
    EXPECT_EQ(host_mesh_builder_add_pose(k.b, "three", rot, 3, 0, 0, 0), 0);
    // A repeated name, a limb count of zero and null rotations are each refused at the call
    // itself, unlike the count mismatch.
    EXPECT_EQ(host_mesh_builder_add_pose(k.b, "three", rot, 3, 0, 0, 0), -1);
    EXPECT_EQ(host_mesh_builder_add_pose(k.b, "none", rot, 0, 0, 0, 0), -1);
    EXPECT_EQ(host_mesh_builder_add_pose(k.b, "null", nullptr, 3, 0, 0, 0), -1);
    EXPECT_STREQ(build_error(k.b), "builder: pose limb count mismatch");
  }
}

TEST(HostMeshBuilder, BlobParsesIntoTheSameRecords) {
  Builder k;
  const uint32_t tex[6] = {1, 2, 3, 4, 5, 6};
  host_mesh_builder_add_texture(k.b, 3, 2, 2, 1, 0, 3, tex);
  const uint8_t p[4] = {1, 2, 3, 4}, s[4] = {5, 6, 7, 8};
  // 0x8001 includes bit 0x1, so texture 0 is kept and can be checked after parsing.
  host_mesh_builder_add_material(k.b, 0x8001, 0, p, s);
  host_mesh_builder_begin_display_list(k.b, "torso");
  // Nearly every field gets its own value, so that a swapped or shifted field in the blob shows up
  // as a mismatch below.
  HostMeshVertex v[3] = {vertex(1.5f, -2, 3, 0.25f, 7, 0x01020304u), vertex(4, 5, 6), vertex(-7, 8, 9, 2, 3)};
  v[1].normal[0] = 12, v[1].normal[1] = -100, v[1].normal[2] = 5;
  host_mesh_builder_add_triangle(k.b, 0, v);
  host_mesh_builder_add_limb(k.b, -1, 0, 1, 2, 3, 10, 20, 30);
  host_mesh_builder_add_limb(k.b, 0, -1, 4, 5, 6, 40, 50, 60);
  const float rot[6] = {1, 2, 3, 4, 5, 6};
  host_mesh_builder_add_pose(k.b, "idle", rot, 2, 7, 8, 9);
  host_mesh_builder_set_model_scale(k.b, 0.0f);  // ignored
  host_mesh_builder_set_model_scale(k.b, 2.5f);
  const Blob b = build(k.b);
  // The build leaves the builder as it was, so it can be repeated; the output must depend on the
  // content alone.
  EXPECT_EQ(b, build(k.b));  // building twice gives the same bytes
  EXPECT_EQ(get32(b, kTextureOffset), 84u);
  EXPECT_EQ(get32(b, kTotalSize), b.size());

  Mesh m(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(m.m, nullptr);
  const HostMesh* h = m.m;
  EXPECT_EQ(h->model_scale, 2.5f);
  const HostMeshTexture& t = h->textures[0];
  EXPECT_EQ(t.width, 3); EXPECT_EQ(t.height, 2); EXPECT_EQ(t.wrap_s, 2); EXPECT_EQ(t.wrap_t, 1);
  EXPECT_EQ(t.mask_s, 0); EXPECT_EQ(t.mask_t, 3);
  EXPECT_EQ(std::vector<uint32_t>(t.texels, t.texels + 6), std::vector<uint32_t>(tex, tex + 6));
  EXPECT_EQ(h->materials[0].flags, 0x8001u);
  EXPECT_EQ(h->materials[0].texture, 0);
  EXPECT_EQ(std::memcmp(h->materials[0].primary, p, 4), 0);
  EXPECT_EQ(std::memcmp(h->materials[0].secondary, s, 4), 0);
  for (int i = 0; i < 3; i++) {
    // The floats are compared exactly, not within a tolerance, since a trip through the blob must
    // not change them.
    const HostMeshVertex& a = h->triangles[0].v[i];
    EXPECT_EQ(a.x, v[i].x); EXPECT_EQ(a.y, v[i].y); EXPECT_EQ(a.z, v[i].z);
    EXPECT_EQ(a.s, v[i].s); EXPECT_EQ(a.t, v[i].t);
    EXPECT_EQ(std::memcmp(a.normal, v[i].normal, 3), 0);
    EXPECT_EQ(std::memcmp(a.color, v[i].color, 4), 0);
  }
  EXPECT_STREQ(h->display_lists[0].name, "torso");
  EXPECT_EQ(h->limbs[1].parent, 0);
  EXPECT_EQ(h->limbs[1].display_list, -1);
  EXPECT_EQ(h->limbs[1].translation[2], 6.0f);
  EXPECT_EQ(h->limbs[1].rest_rotation[0], 40.0f);
  EXPECT_STREQ(h->poses[0].name, "idle");
  EXPECT_EQ(h->poses[0].translation[1], 8.0f);
  EXPECT_EQ(h->poses[0].first_rotation, 0u);
  // Rotations are stored as three floats per limb, so element 4 is the second angle of limb 1,
  // which is rot[4] = 5.
  EXPECT_EQ(h->poses[0].rotations[4], 5.0f);
}

}  // namespace
