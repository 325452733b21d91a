// libFuzzer target: the input is an "N64MESHB" blob. A parsed model must
// hold its invariants (limb order with parents first, lists and textures
// inside their pools) and survive evaluation, the lookups and a small
// render; a refusal must leave nothing allocated (the leak checker sees it).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gpu/mesh/mesh.h"
#include "gpu/mesh/mesh_builder.h"
#include "gpu/mesh/mesh_render.h"

namespace {

// Fields not set here stay zero. The normal points along +y with 127, the largest value of a
// signed byte.
HostMeshVertex vertex(float x, float y, float z, float s, float t) {
  HostMeshVertex v = {};
  v.x = x, v.y = y, v.z = z, v.s = s, v.t = t;
  v.normal[1] = 127;
  v.color[0] = v.color[1] = v.color[2] = v.color[3] = 200;
  return v;
}

// Takes over the builder and frees it whether or not the build or the file succeeds. A seed that
// cannot be written is skipped silently, so fuzzing goes on without it.
void write_seed(const char* dir, const char* name, HostMeshBuilder* b) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (host_mesh_build(b, &data, &size, nullptr)) {
    if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    std::free(data);
  }
  host_mesh_builder_free(b);
}

void seed() {
  // Seeds are written only when this variable names a directory; otherwise the run starts from
  // whatever corpus it was given.
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  // One plain triangle.
  HostMeshBuilder* b = host_mesh_builder_new();
  host_mesh_builder_add_material(b, 0x2, -1, nullptr, nullptr);
  host_mesh_builder_begin_display_list(b, "one");
  const HostMeshVertex t[3] = {vertex(0, 0, 2, 0, 0), vertex(4, 0, 2, 1, 0), vertex(0, 4, 3, 0, 1)};
  host_mesh_builder_add_triangle(b, 0, t);
  host_mesh_builder_add_limb(b, -1, 0, 1, 1, 0, 0, 0, 0);
  write_seed(dir, "triangle", b);
  // Every kind of record: textures, flags, a chain listed backwards, poses.
  b = host_mesh_builder_new();
  const uint32_t texels[8] = {0xFF0000FFu, 0x80FF0000u, 0xFF00FF00u, 0, 1, 2, 3, 4};
  host_mesh_builder_add_texture(b, 2, 2, 0, 1, 1, 0, texels);
  // The eight texels are split between the two textures: the 2 x 2 one reads the first four, the 4
  // x 1 one the last four.
  host_mesh_builder_add_texture(b, 4, 1, 2, 2, 0, 0, texels + 4);
  const uint8_t p[4] = {10, 20, 30, 40}, s[4] = {50, 60, 70, 80};
  // Both materials have bit 0x1 set, without which the builder would drop their textures 0 and 1.
  host_mesh_builder_add_material(b, 0x1 | 0x2 | 0x80 | 0x800, 0, p, s);
  host_mesh_builder_add_material(b, 0x1 | 0x4 | 0x4000 | 0x8000 | 0x200, 1, p, s);
  host_mesh_builder_begin_display_list(b, "head");
  host_mesh_builder_add_triangle(b, 0, t);
  host_mesh_builder_begin_display_list(b, "arm");
  host_mesh_builder_add_triangle(b, 1, t);
  host_mesh_builder_add_triangle(b, 0, t);
  // Parents 1, 2 and -1 put each child before its parent, so the parser has to order the limbs as
  // 2, 1, 0.
  host_mesh_builder_add_limb(b, 1, 0, 0, 0, 1, 10, 20, 30);
  host_mesh_builder_add_limb(b, 2, 1, 1, 0, 0, 0, 0, 45);
  host_mesh_builder_add_limb(b, -1, -1, 2, 2, 2, 0, 90, 0);
  const float rot[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  host_mesh_builder_add_pose(b, "idle", rot, 3, 0, 0, 0);
  host_mesh_builder_add_pose(b, "run", rot, 3, 1, 1, 1);
  write_seed(dir, "full", b);
}

// Perspective division around the centre of the 16 x 16 target: the point (4, 0, 2) lands at x = 8
// + 4 * 2 / 2 = 12, y = 8.
void project(void*, float* x, float* y, float wx, float wy, float wz) {
  *x = 8 + wx * 2 / wz;
  *y = 8 + wy * 2 / wz;
}

void check(const HostMesh* m) {
  std::vector<uint8_t> placed((size_t)m->limb_count, 0);
  for (int32_t k = 0; k < m->limb_count; k++) {
    const int32_t i = m->limb_order[k];
    // With limb_count entries, all in range and none repeated, the order must be a permutation
    // that visits each limb once.
    if (i < 0 || i >= m->limb_count || placed[i]) std::abort();
    const int32_t parent = m->limbs[i].parent;
    if (parent >= 0 && !placed[parent]) std::abort();
    placed[i] = 1;
  }
  // A list counts once for each limb that uses it, so a small blob can ask for a lot of drawing.
  // The sum has 64 bits because a million limbs sharing a list of 5,000 triangles already reach 5
  // x 10^9.
  uint64_t drawn = 0;
  for (int32_t i = 0; i < m->limb_count; i++) {
    const int32_t d = m->limbs[i].display_list;
    if (d >= 0) drawn += m->display_lists[d].triangle_count;
  }
  float lo[3], hi[3];
  for (int32_t d = 0; d < m->display_list_count; d++) {
    host_mesh_display_list_bounds(m, d, lo, hi);
    // The lookup may return an earlier list with the same name, but not a later one.
    if (host_mesh_find_display_list(m, m->display_lists[d].name) > d) std::abort();
  }
  for (int32_t i = 0; i < m->pose_count; i++)
    if (host_mesh_find_pose(m, m->poses[i].name) > i) std::abort();
  // Keep each input quick: draw only small models.
  if (drawn > 4096) return;
  uint32_t pixels[16 * 16] = {};
  HostMeshView v;
  host_mesh_view_reset(&v);
  v.model = m;
  v.pose = m->pose_count > 0 ? 0 : -1;
  v.project = project;
  v.pixels = pixels;
  // The stride is in bytes: 16 pixels of 4 bytes.
  v.stride = 16 * 4;
  v.width = v.height = 16;
  v.supersample = 2;
  v.diffuse = 0.5f;
  HostMeshStats stats;
  v.stats = &stats;
  const int32_t written = host_mesh_render(&v);
  // Even with supersampling, the count is bounded by the 256 pixels of the target, and the return
  // value must agree with the statistics.
  if (written < 0 || written > 16 * 16 || written != stats.pixels_written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The target is called once per input, so this flag limits seeding to the first call in the
  // process.
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    seed();
  }
  const char* error = nullptr;
  HostMesh* m = host_mesh_parse(data, size, &error);
  if (!m) {
    // A refusal must come with a message, and a success must leave the pointer null.
    if (!error) std::abort();
    return 0;
  }
  if (error) std::abort();
  check(m);
  host_mesh_free(m);
  return 0;
}
