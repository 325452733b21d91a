/*
 * Makes valid mesh blobs through the real builder and gives byte-level access to them, so a test
 * can start from a good blob and change one field. Indices returned by the builder are checked
 * against fixed numbers as a model grows, and the finished bytes are copied into a vector that
 * owns them. Reads and writes go through at(), so an offset past the end throws instead of
 * touching other memory.
 */
#include "tests/gpu/mesh/mesh_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mesh_test {

HostMeshVertex vertex(float x, float y, float z, float s, float t, uint32_t rgba) {
  HostMeshVertex v;
  // Clears padding and unnamed fields too, so equal arguments give equal bytes.
  std::memset(&v, 0, sizeof v);
  v.x = x, v.y = y, v.z = z, v.s = s, v.t = t;
  v.normal[2] = -127;
  // The top byte goes first: 0x80402010 gives color {0x80, 0x40, 0x20, 0x10}.
  for (int i = 0; i < 4; i++) v.color[i] = (uint8_t)(rgba >> (24 - 8 * i));
  return v;
}

uint32_t get32(const Blob& b, size_t at) {
  return (uint32_t)b.at(at) | (uint32_t)b.at(at + 1) << 8 | (uint32_t)b.at(at + 2) << 16 |
         (uint32_t)b.at(at + 3) << 24;
}

void put32(Blob& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b.at(at + i) = (uint8_t)(v >> (8 * i));
}

void put_float(Blob& b, size_t at, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put32(b, at, u);
}

size_t record_at(const Blob& b, size_t section, size_t record_size, size_t index, size_t field) {
  // The section's start is read from the blob itself, so an edited header offset moves the result;
  // index is not compared with the record count.
  return get32(b, section) + index * record_size + field;
}

Blob build(const HostMeshBuilder* b) {
  uint8_t* data = nullptr;
  size_t size = 0;
  const char* error = nullptr;
  // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
  // returns a value.
  EXPECT_EQ(host_mesh_build(b, &data, &size, &error), 1) << (error ? error : "");
  Blob out(data, data + size);
  std::free(data);
  return out;
}

void one_triangle_list(HostMeshBuilder* b) {
  EXPECT_EQ(host_mesh_builder_add_material(b, 0, -1, nullptr, nullptr), 0);
  EXPECT_EQ(host_mesh_builder_begin_display_list(b, "a"), 0);
  const HostMeshVertex v[3] = {vertex(0, 0, 1), vertex(1, 0, 1), vertex(0, 1, 1)};
  EXPECT_EQ(host_mesh_builder_add_triangle(b, 0, v), 1);
}

Blob sample_blob() {
  Builder k;
  const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  EXPECT_EQ(host_mesh_builder_add_texture(k.b, 2, 2, HOST_MESH_WRAP_REPEAT, HOST_MESH_WRAP_MIRROR, 0, 1, texels), 0);
  const uint8_t red[4] = {255, 0, 0, 255};
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x2, -1, red, nullptr), 0);
  EXPECT_EQ(host_mesh_builder_add_material(k.b, 0x1, 0, nullptr, red), 1);
  EXPECT_EQ(host_mesh_builder_begin_display_list(k.b, "body"), 0);
  const HostMeshVertex a[3] = {vertex(0, 0, 5), vertex(4, 0, 5, 2, 0), vertex(0, 4, 6, 0, 2)};
  const HostMeshVertex c[3] = {vertex(4, 0, 5), vertex(4, 4, 5, 2, 2), vertex(0, 4, 7, 0, 2, 0x80402010u)};
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 0, a), 1);
  EXPECT_EQ(host_mesh_builder_add_triangle(k.b, 1, c), 1);
  EXPECT_EQ(host_mesh_builder_add_limb(k.b, -1, 0, 1, 2, 3, 0, 0, 0), 0);
  EXPECT_EQ(host_mesh_builder_add_limb(k.b, 0, 0, 10, 0, 0, 0, 0, 90), 1);
  const float wave[6] = {0, 0, 0, 0, 0, 45};
  EXPECT_EQ(host_mesh_builder_add_pose(k.b, "wave", wave, 2, 0, 0, 0), 0);
  return build(k.b);
}

}  // namespace mesh_test
