// host_mesh_parse's refusals in check order, on builder-made blobs edited
// field by field, and the lookups of a parsed model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "gpu/mesh/mesh.h"
#include "tests/gpu/mesh/mesh_test_util.h"

using namespace mesh_test;

namespace {

// Feeds byte blobs to host_mesh_parse and compares what comes back: a null model with an exact
// message, or a model whose fields are read one by one. Refusal tests start from a valid blob,
// overwrite bytes at offsets read from its own header, and pass it through parse_error, which
// expects null and hands back the message. Success tests parse directly and stop at an ASSERT
// before touching a null model. The tests share no mutable state, so they can run in any order;
// within a test the blob must be built before its records can be patched.
const char* parse_error(const Blob& blob, size_t size) {
  // A placeholder that matches no expected message, so a refusal that forgets to set the error
  // shows up as a mismatch.
  const char* error = "untouched";
  HostMesh* m = host_mesh_parse(blob.data(), size, &error);
  EXPECT_EQ(m, nullptr);
  // EXPECT_EQ does not end the function, so a blob that was wrongly accepted still reaches this
  // line and its model is released.
  host_mesh_free(m);
  return error;
}

// One row of the refusal table: a label printed on failure, an edit made in place on a fresh copy
// of the blob, and the whole message expected, compared as text.
struct Refusal {
  const char* what;
  std::function<void(Blob&)> edit;
  const char* message;
};

// NaN fails every ordered comparison, so a test such as x <= 0 does not catch it; infinity passes
// a plain x > 0. Float fields therefore get rows for these values besides the ordinary
// out-of-range ones.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

void count(Blob& b, size_t field, uint32_t n) { put32(b, field, n); }

// A row that breaks two fields pins the order of the checks: "count before size" spoils the pose
// count and the total size and must still report the count. A new row must damage nothing that an
// earlier check looks at, or it will get that check's message instead.
TEST(HostMeshParse, RefusalsInCheckOrder) {
  // The numbers given to record_at are record size, record index and byte within the record. A
  // triangle takes 88 bytes: a 4-byte material index and three 28-byte vertices, so 4 + 28 + 8 is
  // z of the second vertex and 4 + 56 + 16 is t of the third. Texture width is stored low byte
  // first: 1 + 4 x 256 = 1025. Pose value 0xFFFFFFFC is a multiple of 3, so it gets past the rule
  // that refuses 1, and adding the 6 values of two limbs wraps it to 2.
  const Refusal cases[] = {
      {"bad magic", [](Blob& b) { b[0] = 'X'; }, "host_mesh: bad magic"},
      {"version 2", [](Blob& b) { put32(b, kVersion, 2); }, "host_mesh: unsupported version"},
      {"texture count", [](Blob& b) { count(b, kTextureCount, 1048577); }, "host_mesh: count out of range"},
      {"material count", [](Blob& b) { count(b, kMaterialCount, 1048577); }, "host_mesh: count out of range"},
      {"triangle count", [](Blob& b) { count(b, kTriangleCount, 1048577); }, "host_mesh: count out of range"},
      {"list count", [](Blob& b) { count(b, kDisplayListCount, 1048577); }, "host_mesh: count out of range"},
      {"limb count", [](Blob& b) { count(b, kLimbCount, 1048577); }, "host_mesh: count out of range"},
      {"pose count", [](Blob& b) { count(b, kPoseCount, 1048577); }, "host_mesh: count out of range"},
      {"count before size", [](Blob& b) { count(b, kPoseCount, 0xFFFFFFFFu), put32(b, kTotalSize, 1); },
       "host_mesh: count out of range"},
      {"total size + 1", [](Blob& b) { put32(b, kTotalSize, (uint32_t)b.size() + 1); },
       "host_mesh: total_size mismatch"},
      {"total size - 1", [](Blob& b) { put32(b, kTotalSize, (uint32_t)b.size() - 1); },
       "host_mesh: total_size mismatch"},
      {"scale 0", [](Blob& b) { put_float(b, kModelScale, 0.0f); }, "host_mesh: bad model_scale"},
      {"scale -1", [](Blob& b) { put_float(b, kModelScale, -1.0f); }, "host_mesh: bad model_scale"},
      {"scale inf", [](Blob& b) { put_float(b, kModelScale, kInf); }, "host_mesh: bad model_scale"},
      {"scale nan", [](Blob& b) { put_float(b, kModelScale, kNan); }, "host_mesh: bad model_scale"},
      {"unaligned section", [](Blob& b) { put32(b, kMaterialOffset, get32(b, kMaterialOffset) + 2); },
       "host_mesh: section out of bounds"},
      {"overlong section", [](Blob& b) { put32(b, kLimbOffset, (uint32_t)b.size() - 32); },
       "host_mesh: section out of bounds"},
      // 0xFFFFFFF8 + 12 wraps to 4 in 32 bits.
      {"wrapping section", [](Blob& b) { put32(b, kTextureOffset, 0xFFFFFFF8u); },
       "host_mesh: section out of bounds"},
      {"wrapping texels", [](Blob& b) { put32(b, kTexelOffset, 0xFFFFFFFCu); },
       "host_mesh: section out of bounds"},
      {"unaligned texel size", [](Blob& b) { put32(b, kTexelSize, 6); }, "host_mesh: section out of bounds"},
      {"unaligned rotation offset", [](Blob& b) { put32(b, kRotationOffset, get32(b, kRotationOffset) - 2); },
       "host_mesh: section out of bounds"},
      {"no triangles", [](Blob& b) { count(b, kTriangleCount, 0); }, "host_mesh: empty mesh"},
      {"no lists", [](Blob& b) { count(b, kDisplayListCount, 0); }, "host_mesh: empty mesh"},
      {"no limbs", [](Blob& b) { count(b, kLimbCount, 0); }, "host_mesh: empty mesh"},
      {"no materials", [](Blob& b) { count(b, kMaterialCount, 0); }, "host_mesh: empty mesh"},
      {"texture 1025 wide", [](Blob& b) { b[record_at(b, kTextureOffset, 12, 0, 0)] = 1, b[record_at(b, kTextureOffset, 12, 0, 1)] = 4; },
       "host_mesh: invalid texture record"},
      {"texture wrap 3", [](Blob& b) { b[record_at(b, kTextureOffset, 12, 0, 4)] = 3; },
       "host_mesh: invalid texture record"},
      {"texture mask 11", [](Blob& b) { b[record_at(b, kTextureOffset, 12, 0, 7)] = 11; },
       "host_mesh: invalid texture record"},
      {"texels past the pool", [](Blob& b) { put32(b, record_at(b, kTextureOffset, 12, 0, 8), 1); },
       "host_mesh: invalid texture record"},
      {"texels wrapping 32 bits", [](Blob& b) { put32(b, record_at(b, kTextureOffset, 12, 0, 8), 0xFFFFFFFEu); },
       "host_mesh: invalid texture record"},
      {"textured without texture", [](Blob& b) { put32(b, record_at(b, kMaterialOffset, 16, 1, 4), 0xFFFFFFFFu); },
       "host_mesh: invalid material texture"},
      {"material texture past count", [](Blob& b) { put32(b, record_at(b, kMaterialOffset, 16, 0, 4), 1); },
       "host_mesh: invalid material texture"},
      {"material texture -2", [](Blob& b) { put32(b, record_at(b, kMaterialOffset, 16, 0, 4), 0xFFFFFFFEu); },
       "host_mesh: invalid material texture"},
      {"triangle material 2", [](Blob& b) { put32(b, record_at(b, kTriangleOffset, 88, 1, 0), 2); },
       "host_mesh: triangle material out of range"},
      {"triangle material -1", [](Blob& b) { put32(b, record_at(b, kTriangleOffset, 88, 0, 0), 0xFFFFFFFFu); },
       "host_mesh: triangle material out of range"},
      {"vertex 1000001", [](Blob& b) { put_float(b, record_at(b, kTriangleOffset, 88, 1, 4 + 28 + 8), 1000001.0f); },
       "host_mesh: non-finite vertex"},
      {"vertex -1000001", [](Blob& b) { put_float(b, record_at(b, kTriangleOffset, 88, 0, 4), -1000001.0f); },
       "host_mesh: non-finite vertex"},
      {"vertex t nan", [](Blob& b) { put_float(b, record_at(b, kTriangleOffset, 88, 0, 4 + 56 + 16), kNan); },
       "host_mesh: non-finite vertex"},
      {"list past the triangles", [](Blob& b) { put32(b, record_at(b, kDisplayListOffset, 40, 0, 32), 1); },
       "host_mesh: display list range out of bounds"},
      {"list range wrapping 32 bits",
       [](Blob& b) { put32(b, record_at(b, kDisplayListOffset, 40, 0, 32), 0xFFFFFFFFu); },
       "host_mesh: display list range out of bounds"},
      {"limb its own parent", [](Blob& b) { put32(b, record_at(b, kLimbOffset, 32, 1, 0), 1); },
       "host_mesh: invalid limb record"},
      {"limb parent past count", [](Blob& b) { put32(b, record_at(b, kLimbOffset, 32, 1, 0), 2); },
       "host_mesh: invalid limb record"},
      {"limb parent -2", [](Blob& b) { put32(b, record_at(b, kLimbOffset, 32, 1, 0), 0xFFFFFFFEu); },
       "host_mesh: invalid limb record"},
      {"limb list past count", [](Blob& b) { put32(b, record_at(b, kLimbOffset, 32, 0, 4), 1); },
       "host_mesh: invalid limb record"},
      {"limb rotation inf", [](Blob& b) { put_float(b, record_at(b, kLimbOffset, 32, 0, 28), kInf); },
       "host_mesh: invalid limb record"},
      {"limbs each other's parent", [](Blob& b) { put32(b, record_at(b, kLimbOffset, 32, 0, 0), 1); },
       "host_mesh: limb parent cycle"},
      {"pose first value 1", [](Blob& b) { put32(b, record_at(b, kPoseOffset, 48, 0, 44), 1); },
       "host_mesh: invalid pose record"},
      {"pose past the values", [](Blob& b) { put32(b, record_at(b, kPoseOffset, 48, 0, 44), 3); },
       "host_mesh: invalid pose record"},
      {"pose range wrapping 32 bits", [](Blob& b) { put32(b, record_at(b, kPoseOffset, 48, 0, 44), 0xFFFFFFFCu); },
       "host_mesh: invalid pose record"},
      {"pose translation nan", [](Blob& b) { put_float(b, record_at(b, kPoseOffset, 48, 0, 36), kNan); },
       "host_mesh: invalid pose record"},
      {"pose rotation nan", [](Blob& b) { put_float(b, get32(b, kRotationOffset) + 20, kNan); },
       "host_mesh: non-finite pose rotation"},
  };
  const Blob good = sample_blob();
  for (const Refusal& c : cases) {
    // Each row edits its own copy; otherwise the first damage would stay in place and hide every
    // later row behind its message.
    Blob b = good;
    c.edit(b);
    EXPECT_STREQ(parse_error(b, b.size()), c.message) << c.what;
  }
}

TEST(HostMeshParse, SizeLimits) {
  const Blob good = sample_blob();
  // The first 83 bytes of a good blob also disagree with the total size in the header, so this
  // message shows that the size limit is tested first.
  EXPECT_STREQ(parse_error(good, 83), "host_mesh: blob missing or implausible size");
  EXPECT_STREQ(parse_error(Blob(), 0), "host_mesh: blob missing or implausible size");
  const char* error = "untouched";
  // parse_error takes a Blob, so the null pointer is passed directly, with a non-zero size to set
  // it apart from the empty blob above.
  EXPECT_EQ(host_mesh_parse(nullptr, 200, &error), nullptr);
  EXPECT_STREQ(error, "host_mesh: blob missing or implausible size");
  // One byte over 64 MiB. The good blob is copied to the front so that magic and version are valid
  // and the size is what gets refused.
  Blob huge(64u * 1024 * 1024 + 1);
  std::copy(good.begin(), good.end(), huge.begin());
  EXPECT_STREQ(parse_error(huge, huge.size()), "host_mesh: blob missing or implausible size");
  // One byte more than the header says.
  Blob longer = good;
  // The vector grows to n + 1 bytes while the header still says n; trailing bytes are refused, not
  // ignored.
  longer.push_back(0);
  EXPECT_STREQ(parse_error(longer, longer.size()), "host_mesh: total_size mismatch");
}

// On success the error pointer is set to null, not left alone, so a caller may test either the
// returned model or the error.
TEST(HostMeshParse, GoodBlobClearsTheErrorAndDecodes) {
  const Blob b = sample_blob();
  const char* error = "untouched";
  Mesh k(host_mesh_parse(b.data(), b.size(), &error));
  // ASSERT leaves the test here on failure; the lines below dereference the model.
  ASSERT_NE(k.m, nullptr);
  EXPECT_EQ(error, nullptr);
  const HostMesh* m = k.m;
  EXPECT_EQ(m->texture_count, 1);
  EXPECT_EQ(m->material_count, 2);
  EXPECT_EQ(m->triangle_count, 2);
  EXPECT_EQ(m->limb_count, 2);
  EXPECT_EQ(m->pose_count, 1);
  EXPECT_EQ(m->model_scale, 1.0f);
  EXPECT_EQ(m->textures[0].texels[3], 0xFFFFFFFFu);
  EXPECT_EQ(m->textures[0].wrap_t, HOST_MESH_WRAP_MIRROR);
  EXPECT_EQ(m->textures[0].mask_t, 1);
  EXPECT_EQ(m->materials[1].texture, 0);
  EXPECT_EQ(m->triangles[1].v[2].z, 7.0f);
  // Colour bytes are unsigned and normal bytes signed: 0x80 must read as 128, not -128, and the
  // normal below as -127, not 129.
  EXPECT_EQ(m->triangles[1].v[2].color[0], 0x80);
  EXPECT_EQ(m->triangles[1].v[2].color[3], 0x10);
  EXPECT_EQ(m->triangles[1].v[2].normal[2], -127);
  // Each limb has three rotation values, so index 5 = 3 x 1 + 2 is the third angle of limb 1.
  EXPECT_EQ(m->poses[0].rotations[5], 45.0f);
  // The rest pose: the root at (1, 2, 3), its child 10 further along x and
  // turned 90 degrees about z, so the child's (4, 4) corner lands at
  // (11 - 4, 2 + 4) = (7, 6).
  EXPECT_NEAR(m->bounds_min[0], 1.0f, 1e-4);
  // The largest x is the child's own origin, 1 + 10. The tolerance is needed because the cosine of
  // 90 degrees does not come out as exactly 0 in floating point.
  EXPECT_NEAR(m->bounds_max[0], 11.0f, 1e-4);
  EXPECT_NEAR(m->bounds_min[1], 2.0f, 1e-4);
  EXPECT_NEAR(m->bounds_max[1], 6.0f, 1e-4);
  // A turn about z leaves z alone, so the root's 3 is simply added: the corner with z 7 gives the
  // maximum, 3 + 7 = 10.
  EXPECT_NEAR(m->bounds_min[2], 8.0f, 1e-4);
  EXPECT_NEAR(m->bounds_max[2], 10.0f, 1e-4);
  // The caller's bytes are not kept.
  EXPECT_NE(m->blob, b.data());
  EXPECT_EQ(m->blob_size, b.size());
}

TEST(HostMeshParse, AcceptedEdges) {
  const Blob good = sample_blob();
  // Textured flag clear with texture -1, a vertex of exactly 1,000,000.
  Blob b = good;
  // The flag must be cleared along with the texture index: index -1 on a material still marked as
  // textured is refused in the table above.
  put32(b, record_at(b, kMaterialOffset, 16, 1, 0), 0);
  put32(b, record_at(b, kMaterialOffset, 16, 1, 4), 0xFFFFFFFFu);
  // The coordinate limit is inclusive on both sides. Floats hold whole numbers exactly up to 2^24,
  // so 1000000 and the refused 1000001 are distinct values.
  put_float(b, record_at(b, kTriangleOffset, 88, 0, 4), -1000000.0f);
  put_float(b, record_at(b, kTriangleOffset, 88, 1, 4 + 28 + 8), 1000000.0f);
  // Passing null for the error output is allowed.
  Mesh k(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(k.m, nullptr);
  EXPECT_EQ(k.m->materials[1].texture, -1);

  // A limb listed before its parent.
  Builder g;
  one_triangle_list(g.b);
  // The first number is the parent. Limb 0 hangs from limb 2, limb 2 from limb 1, and limb 1 is
  // the root, so index order would visit a child before its parent.
  host_mesh_builder_add_limb(g.b, 2, 0, 0, 0, 0, 0, 0, 0);
  host_mesh_builder_add_limb(g.b, -1, 0, 0, 0, 0, 0, 0, 0);
  host_mesh_builder_add_limb(g.b, 1, 0, 0, 0, 0, 0, 0, 0);
  const Blob chain = build(g.b);
  Mesh c(host_mesh_parse(chain.data(), chain.size(), nullptr));
  ASSERT_NE(c.m, nullptr);
  // limb_order lists parents before children, here 1, 2, 0, so a single pass along it has dealt
  // with a limb's parent by the time it reaches the limb.
  EXPECT_EQ(c.m->limb_order[0], 1);
  EXPECT_EQ(c.m->limb_order[1], 2);
  EXPECT_EQ(c.m->limb_order[2], 0);
}

TEST(HostMeshParse, TextureSides) {
  std::vector<uint32_t> texels(1024 * 1024, 0xFF102030u);
  Builder k;
  // Mask 10 goes with the full side, 2^10 = 1024, and is the largest value accepted here; the
  // table above refuses 11.
  ASSERT_EQ(host_mesh_builder_add_texture(k.b, 1024, 1024, 0, 0, 10, 10, texels.data()), 0);
  // A mesh without a material, list, triangle or limb is refused as empty, so the rest of this
  // model is one of each.
  host_mesh_builder_add_material(k.b, 1, 0, nullptr, nullptr);
  host_mesh_builder_begin_display_list(k.b, "a");
  const HostMeshVertex v[3] = {vertex(0, 0, 1), vertex(1, 0, 1), vertex(0, 1, 1)};
  host_mesh_builder_add_triangle(k.b, 0, v);
  host_mesh_builder_add_limb(k.b, -1, 0, 0, 0, 0, 0, 0, 0);
  Blob b = build(k.b);
  Mesh ok(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(ok.m, nullptr);
  EXPECT_EQ(ok.m->textures[0].width, 1024);
  // The last texel, index 1048575, shows that the whole pool was taken over and not just its
  // start.
  EXPECT_EQ(ok.m->textures[0].texels[1024 * 1024 - 1], 0xFF102030u);
  // 1025 x 1 fits the texel pool but not the side limit.
  b[record_at(b, kTextureOffset, 12, 0, 0)] = 0x01, b[record_at(b, kTextureOffset, 12, 0, 1)] = 0x04;
  b[record_at(b, kTextureOffset, 12, 0, 2)] = 0x01, b[record_at(b, kTextureOffset, 12, 0, 3)] = 0x00;
  EXPECT_STREQ(parse_error(b, b.size()), "host_mesh: invalid texture record");
}

TEST(HostMeshLookup, NamesKeepThirtyOneCharacters) {
  const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  Builder k;
  host_mesh_builder_add_material(k.b, 0, -1, nullptr, nullptr);
  ASSERT_EQ(host_mesh_builder_begin_display_list(k.b, "first"), 0);
  // The extremes are spread over the corners, so no single vertex supplies a whole bound and each
  // axis has to be compared separately.
  const HostMeshVertex v[3] = {vertex(-1, 2, 3), vertex(4, -5, 6), vertex(0, 1, -7)};
  host_mesh_builder_add_triangle(k.b, 0, v);
  // The list index is returned even though the name is too long; the name is shortened, not
  // refused.
  ASSERT_EQ(host_mesh_builder_begin_display_list(k.b, name40.c_str()), 1);
  ASSERT_EQ(host_mesh_builder_begin_display_list(k.b, "empty"), 2);
  // List -1 means the limb draws nothing, yet it still counts as a limb, so the mesh is not empty.
  host_mesh_builder_add_limb(k.b, -1, -1, 0, 0, 0, 0, 0, 0);
  const float rot[3] = {0, 0, 0};
  host_mesh_builder_add_pose(k.b, name40.c_str(), rot, 1, 0, 0, 0);
  Blob b = build(k.b);
  // A second list name filling all 32 bytes of its field.
  std::memcpy(&b[record_at(b, kDisplayListOffset, 40, 2, 0)], name40.data(), 32);

  Mesh m(host_mesh_parse(b.data(), b.size(), nullptr));
  ASSERT_NE(m.m, nullptr);
  const std::string name31 = name40.substr(0, 31);
  // Both routes to an overlong name end the same way: list 1 was cut while building, and list 2
  // has no terminator in its 32 bytes and is cut while parsing.
  EXPECT_EQ(std::string(m.m->display_lists[1].name), name31);
  EXPECT_EQ(std::string(m.m->display_lists[2].name), name31);
  EXPECT_EQ(host_mesh_find_display_list(m.m, name31.c_str()), 1);  // the first match
  // The name asked for is not shortened before comparing, so the original 40 characters find
  // nothing. Callers must look up the 31 characters that were kept.
  EXPECT_EQ(host_mesh_find_display_list(m.m, name40.c_str()), -1);
  EXPECT_EQ(host_mesh_find_display_list(m.m, name40.substr(0, 32).c_str()), -1);
  EXPECT_EQ(host_mesh_find_display_list(m.m, "first"), 0);
  EXPECT_EQ(host_mesh_find_display_list(m.m, "firs"), -1);
  EXPECT_EQ(host_mesh_find_display_list(m.m, nullptr), -1);
  EXPECT_EQ(host_mesh_find_display_list(nullptr, "first"), -1);
  EXPECT_EQ(host_mesh_find_pose(m.m, name31.c_str()), 0);
  EXPECT_EQ(host_mesh_find_pose(m.m, name40.c_str()), -1);
  // Lists and poses are searched separately; "first" names a list only.
  EXPECT_EQ(host_mesh_find_pose(m.m, "first"), -1);

  // Filled with 9, which is none of the expected results, so an output that was not written is
  // noticed.
  float lo[3] = {9, 9, 9}, hi[3] = {9, 9, 9};
  ASSERT_EQ(host_mesh_display_list_bounds(m.m, 0, lo, hi), 1);
  // Per axis over the three corners: x from -1, 4, 0; y from 2, -5, 1; z from 3, 6, -7.
  EXPECT_EQ(lo[0], -1.0f); EXPECT_EQ(lo[1], -5.0f); EXPECT_EQ(lo[2], -7.0f);
  EXPECT_EQ(hi[0], 4.0f); EXPECT_EQ(hi[1], 2.0f); EXPECT_EQ(hi[2], 6.0f);
  EXPECT_EQ(host_mesh_display_list_bounds(m.m, 0, nullptr, nullptr), 1);
  float untouched[3] = {9, 9, 9};
  EXPECT_EQ(host_mesh_display_list_bounds(m.m, 1, untouched, untouched), 0);  // no triangles
  // There are three lists, so 3 is the first index past the end. Each failing call returns 0 and
  // must leave the outputs as they were.
  EXPECT_EQ(host_mesh_display_list_bounds(m.m, 3, untouched, untouched), 0);
  EXPECT_EQ(host_mesh_display_list_bounds(m.m, -1, untouched, untouched), 0);
  EXPECT_EQ(host_mesh_display_list_bounds(nullptr, 0, untouched, untouched), 0);
  EXPECT_EQ(untouched[0], 9.0f);

  // The only limb draws nothing: all six bounds are 0.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(m.m->bounds_min[i], 0.0f);
    EXPECT_EQ(m.m->bounds_max[i], 0.0f);
  }
}

}  // namespace

namespace {

// Poses that share rotation values, some of them non-finite, with some
// broken records among them: the message is that of the first failing pose
// in pose order, as if every pose's values were read one by one.
TEST(HostMeshParse, PosesSharingValues) {
  // A fixed seed gives the same sequence on each run, so a round number printed on failure can be
  // reproduced.
  std::mt19937 rng(77);
  for (int round = 0; round < 100; round++) {
    const int limbs = 1 + (int)(rng() % 4), poses = 1 + (int)(rng() % 12);
    Builder k;
    one_triangle_list(k.b);
    for (int i = 0; i < limbs; i++) host_mesh_builder_add_limb(k.b, -1, 0, 0, 0, 0, 0, 0, 0);
    std::vector<float> rot(3 * limbs, 1.0f);
    for (int i = 0; i < poses; i++)
      host_mesh_builder_add_pose(k.b, ("p" + std::to_string(i)).c_str(), rot.data(), limbs, 0, 0, 0);
    Blob b = build(k.b);
    // The number of stored values is read from the blob, so the test does not depend on how the
    // builder lays out equal poses.
    const uint32_t value_count = get32(b, kRotationSize) / 4;
    std::vector<bool> bad(value_count, false);
    for (uint32_t i = 0; i < value_count; i++)
      if (rng() % 16 == 0) {
        bad[i] = true;
        // Infinity goes into the shared pool itself, so one bad value can spoil several poses or,
        // if no pose refers to it, none that the loop below predicts.
        put_float(b, get32(b, kRotationOffset) + 4 * i, kInf);
      }
    // The predicted message, null while no pose has failed; once set by one pose it is not
    // replaced by a later one.
    const char* want = nullptr;
    for (int i = 0; i < poses; i++) {
      // With 12 values and 2 limbs, first is one of 0, 3, 6, 9 or 12; a pose needs 6 values, so 9
      // overruns as well, since 9 + 6 = 15.
      const uint32_t first = 3 * (uint32_t)(rng() % (value_count / 3 + 1));  // the last one overruns
      const bool broken = rng() % 20 == 0;
      // first is a multiple of 3, so first + 1 cannot be one and makes the record invalid.
      put32(b, record_at(b, kPoseOffset, 48, i, 44), broken ? first + 1 : first);
      // This comes after the write on purpose: poses behind the first failure still get random
      // records, which must not change the message.
      if (want) continue;
      // The record is judged before its values. The continue also keeps the loop below from
      // indexing bad past its end.
      if (broken || first + 3 * limbs > value_count) {
        want = "host_mesh: invalid pose record";
        continue;
      }
      for (uint32_t j = first; j < first + 3 * limbs; j++)
        if (bad[j]) want = "host_mesh: non-finite pose rotation";
    }
    const char* error = "untouched";
    // Called directly because a round may also succeed, while parse_error expects a null model
    // every time.
    HostMesh* m = host_mesh_parse(b.data(), b.size(), &error);
    EXPECT_EQ(m != nullptr, want == nullptr) << "round " << round;
    host_mesh_free(m);
    // The text is compared only for rounds that should be refused; accepted rounds are settled by
    // the null check above.
    if (want) {
      EXPECT_STREQ(error, want) << "round " << round;
    }
  }
}

}  // namespace
