// host_mesh_build: the builder's records as one blob, sections in header
// order right after the header, field by field in little-endian.
#include <stdlib.h>
#include <string.h>

#include "gpu/mesh/mesh_builder.h"
#include "gpu/mesh/mesh_builder_records.h"
#include "gpu/mesh/mesh_internal.h"

namespace {

// Starts at 4 KiB and doubles as needed.
struct Writer {
  uint8_t* data = nullptr;
  size_t size = 0, capacity = 0;
  bool failed = false;

  // Returns room for n bytes at the end of the buffer, valid only until the next call, which may
  // move the block. With 4088 bytes used, a request for 32 needs 4120 and doubles the capacity to
  // 8192.
  uint8_t* take(size_t n) {
    if (failed) return nullptr;
    if (size + n > capacity) {
      size_t cap = capacity ? capacity : 4096;
      while (cap < size + n) cap *= 2;
      uint8_t* grown = (uint8_t*)realloc(data, cap);
      if (!grown) {
        // The failure sticks: later writes do nothing, so the build can emit everything and test
        // once at the end. The old block stays in data for the build to free.
        failed = true;
        return nullptr;
      }
      data = grown, capacity = cap;
    }
    uint8_t* p = data + size;
    size += n;
    return p;
  }
  void u8(uint8_t v) {
    if (uint8_t* p = take(1)) *p = v;
  }
  void u16(uint16_t v) {
    if (uint8_t* p = take(2)) mesh_put16(p, v);
  }
  void u32(uint32_t v) {
    if (uint8_t* p = take(4)) mesh_put32(p, v);
  }
  void f32(float v) {
    if (uint8_t* p = take(4)) mesh_put_f32(p, v);
  }
  void bytes(const void* src, size_t n) {
    if (uint8_t* p = take(n)) memcpy(p, src, n);
  }
};

int fail(const char** error, const char* message) {
  if (error) *error = message;
  return 0;
}

// Five floats, three normal bytes, one zero byte and four colour bytes make the 28-byte vertex
// record. The zero byte keeps the colour and the next vertex 4-aligned.
void write_vertex(Writer& w, const HostMeshVertex& v) {
  w.f32(v.x), w.f32(v.y), w.f32(v.z), w.f32(v.s), w.f32(v.t);
  for (int k = 0; k < 3; k++) w.u8((uint8_t)v.normal[k]);
  w.u8(0);
  w.bytes(v.color, 4);
}

}  // namespace

// Validates the records, computes where each section will lie, then writes them in that same
// order. The outputs are assigned only after the last check, so a failure leaves them untouched.
extern "C" int host_mesh_build(const HostMeshBuilder* b, uint8_t** out_blob, size_t* out_size, const char** error) {
  if (!b || !out_blob || !out_size) return fail(error, "builder: bad arguments");
  if (b->out_of_memory) return fail(error, "builder: out of memory during construction");
  // Textures and poses may be absent: materials can be untextured, and limbs have a rest rotation.
  if (b->triangle_count == 0 || b->display_list_count == 0 || b->limb_count == 0 || b->material_count == 0)
    return fail(error, "builder: empty mesh");
  for (size_t i = 0; i < b->limb_count; i++) {
    const int32_t p = b->limbs[i].parent;
    // -1 marks a root. A parent with a higher index than its child is allowed, but a limb may not
    // be its own parent.
    if (p < -1 || (int64_t)p >= (int64_t)b->limb_count || (size_t)p == i) return fail(error, "builder: limb parent out of range");
  }
  // Pose rotations are found by limb index, so a pose given for fewer limbs would make the last
  // limbs read beyond its values.
  for (size_t i = 0; i < b->pose_count; i++)
    if ((size_t)b->poses[i].limb_count != b->limb_count) return fail(error, "builder: pose limb count mismatch");

  // The order here, in the sizes below and in the writing loops must agree, because the offsets
  // are derived from it.
  const uint64_t counts[6] = {b->texture_count, b->material_count, b->triangle_count,
                              b->display_list_count, b->limb_count, b->pose_count};
  const uint64_t sizes[6] = {HOST_MESH_TEXTURE_RECORD, HOST_MESH_MATERIAL_RECORD, HOST_MESH_TRIANGLE_RECORD,
                             HOST_MESH_DISPLAY_LIST_RECORD, HOST_MESH_LIMB_RECORD, HOST_MESH_POSE_RECORD};
  uint64_t offsets[6], at = HOST_MESH_HEADER_SIZE;
  // Sections follow each other without gaps. With one texture and two materials, textures start at
  // 84, materials at 84 + 12 = 96 and triangles at 96 + 32 = 128.
  for (int i = 0; i < 6; i++) offsets[i] = at, at += counts[i] * sizes[i];
  const uint64_t texel_offset = at, texel_size = 4 * (uint64_t)b->texel_count;
  const uint64_t rotation_offset = texel_offset + texel_size, rotation_size = 4 * (uint64_t)b->rotation_count;
  const uint64_t total = rotation_offset + rotation_size;
  // The header holds 32-bit offsets and sizes.
  if (total > UINT32_MAX || counts[0] > UINT32_MAX || counts[4] > INT32_MAX) return fail(error, "builder: size");

  Writer w;
  // The header fields add up to its 84 bytes: 8 for the magic, 4 version, 24 counts, 4 scale, 24
  // record offsets, 16 for the texel and rotation ranges and 4 total.
  w.bytes("N64MESHB", 8);
  w.u32(1);
  for (int i = 0; i < 6; i++) w.u32((uint32_t)counts[i]);
  w.f32(b->model_scale);
  for (int i = 0; i < 6; i++) w.u32((uint32_t)offsets[i]);
  w.u32((uint32_t)texel_offset), w.u32((uint32_t)texel_size);
  w.u32((uint32_t)rotation_offset), w.u32((uint32_t)rotation_size);
  w.u32((uint32_t)total);
  for (size_t i = 0; i < b->texture_count; i++) {
    const BuilderTexture& t = b->textures[i];
    w.u16(t.width), w.u16(t.height);
    w.u8(t.wrap_s), w.u8(t.wrap_t), w.u8(t.mask_s), w.u8(t.mask_t);
    // Counted in texels from the start of the texel section, not in bytes.
    w.u32((uint32_t)t.first_texel);
  }
  for (size_t i = 0; i < b->material_count; i++) {
    const HostMeshMaterial& m = b->materials[i];
    w.u32(m.flags), w.u32((uint32_t)m.texture);
    w.bytes(m.primary, 4), w.bytes(m.secondary, 4);
  }
  for (size_t i = 0; i < b->triangle_count; i++) {
    w.u32(b->triangles[i].material);
    for (int k = 0; k < 3; k++) write_vertex(w, b->triangles[i].v[k]);
  }
  for (size_t i = 0; i < b->display_list_count; i++) {
    const HostMeshDisplayList& d = b->display_lists[i];
    w.bytes(d.name, HOST_MESH_NAME_SIZE);
    w.u32(d.first_triangle), w.u32(d.triangle_count);
  }
  for (size_t i = 0; i < b->limb_count; i++) {
    const HostMeshLimb& l = b->limbs[i];
    w.u32((uint32_t)l.parent), w.u32((uint32_t)l.display_list);
    for (int k = 0; k < 3; k++) w.f32(l.translation[k]);
    for (int k = 0; k < 3; k++) w.f32(l.rest_rotation[k]);
  }
  for (size_t i = 0; i < b->pose_count; i++) {
    const BuilderPose& p = b->poses[i];
    w.bytes(p.pose.name, HOST_MESH_NAME_SIZE);
    for (int k = 0; k < 3; k++) w.f32(p.pose.translation[k]);
    // Counted in floats within the rotation section; the pose's own first_rotation was left at
    // zero by the builder.
    w.u32((uint32_t)p.first_value);
  }
  for (size_t i = 0; i < b->texel_count; i++) w.u32(b->texels[i]);
  for (size_t i = 0; i < b->rotation_count; i++) w.f32(b->rotations[i]);

  if (w.failed) {
    free(w.data);
    return fail(error, "builder: out of memory");
  }
  // Compares the bytes written with the computed layout. A field added to a loop without changing
  // its record size would shift every later section away from its offset, and is caught here.
  if (w.size != total) {
    free(w.data);
    return fail(error, "builder: size");
  }
  *out_blob = w.data;
  *out_size = w.size;
  if (error) *error = nullptr;
  return 1;
}
