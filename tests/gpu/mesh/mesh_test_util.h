// Shared pieces of the host mesh tests: vertices, builder-made models and
// field edits of blobs.
#ifndef QUILLON_TESTS_GPU_MESH_TEST_UTIL_H
#define QUILLON_TESTS_GPU_MESH_TEST_UTIL_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_builder.h"

namespace mesh_test {

// Header field offsets.
enum : size_t {
  kVersion = 8,
  kTextureCount = 12,
  kMaterialCount = 16,
  kTriangleCount = 20,
  kDisplayListCount = 24,
  kLimbCount = 28,
  kPoseCount = 32,
  kModelScale = 36,
  kTextureOffset = 40,
  kMaterialOffset = 44,
  kTriangleOffset = 48,
  kDisplayListOffset = 52,
  kLimbOffset = 56,
  kPoseOffset = 60,
  kTexelOffset = 64,
  kTexelSize = 68,
  kRotationOffset = 72,
  kRotationSize = 76,
  kTotalSize = 80,
};

using Blob = std::vector<uint8_t>;

HostMeshVertex vertex(float x, float y, float z, float s = 0, float t = 0, uint32_t rgba = 0xFFFFFFFFu);

uint32_t get32(const Blob& b, size_t at);
void put32(Blob& b, size_t at, uint32_t v);
void put_float(Blob& b, size_t at, float v);
// The blob offset of field `field` of record `index` of the section whose
// offset is in header field `section`.
size_t record_at(const Blob& b, size_t section, size_t record_size, size_t index, size_t field);

// Builds the builder's blob; fails the test on a refusal.
Blob build(const HostMeshBuilder* b);

// The least a model needs besides its limbs: material 0 (plain), display
// list 0 "a" and one triangle in it.
void one_triangle_list(HostMeshBuilder* b);

// A small model of every kind of record: a 2 x 2 texture, two materials
// (plain and textured), a display list "body" of two triangles, two limbs
// (a root and its child, both drawing "body") and a pose "wave".
Blob sample_blob();

struct Mesh {
  HostMesh* m = nullptr;
  explicit Mesh(HostMesh* mesh) : m(mesh) {}
  Mesh(const Mesh&) = delete;
  ~Mesh() { host_mesh_free(m); }
};

struct Builder {
  HostMeshBuilder* b = host_mesh_builder_new();
  Builder() = default;
  Builder(const Builder&) = delete;
  ~Builder() { host_mesh_builder_free(b); }
};

}  // namespace mesh_test

#endif
