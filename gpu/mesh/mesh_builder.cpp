/*
 * Grows a mesh in memory one record at a time, in arrays that are enlarged on demand. Each adding
 * function checks its arguments, reserves room and only then writes the record and raises the
 * count, so a refusal leaves the counts as they were. Records refer to one another by index, which
 * stays valid when an array moves. Order matters: a texture must exist before a textured material
 * that names it, and a material and a begun display list before a triangle. A failed allocation
 * sets a flag that the build tests.
 */
#include "gpu/mesh/mesh_builder.h"

#include <stdlib.h>
#include <string.h>

#include "gpu/mesh/mesh_builder_records.h"

namespace {

// Arrays start at 16 elements and double until the needed count fits.
template <typename T>
bool reserve(T** data, size_t* capacity, size_t needed) {
  if (needed <= *capacity) return true;
  size_t cap = *capacity ? *capacity : 16;
  while (cap < needed) {
    // Tested before doubling, so that neither the element count nor the byte size handed to
    // realloc can wrap around to a small number.
    if (cap > SIZE_MAX / 2 / sizeof(T)) return false;
    cap *= 2;
  }
  // The result goes to a local first because a failing realloc leaves the old block alive, and the
  // builder must still own it. A successful one may move the block, so callers take references to
  // elements only after reserving.
  T* grown = (T*)realloc(*data, cap * sizeof(T));
  if (!grown) return false;
  *data = grown;
  *capacity = cap;
  return true;
}

// Remembers the failure in the builder, so a caller that ignores one -1 cannot go on to build a
// mesh with a record missing. Refusals for bad arguments do not come through here and leave the
// flag alone.
template <typename T>
bool reserve_or_flag(HostMeshBuilder* b, T** data, size_t* capacity, size_t needed) {
  if (reserve(data, capacity, needed)) return true;
  b->out_of_memory = 1;
  return false;
}

// Stored names hold at most 31 characters; a name is unlike the stored ones
// when its stored form is.
void store_name(char out[HOST_MESH_NAME_SIZE], const char* name) {
  // strncpy may fill bytes 0 to 30; byte 31 stays zero from the memset and ends the name. The
  // writer copies all 32 bytes into the blob, so none may be left uninitialised.
  memset(out, 0, HOST_MESH_NAME_SIZE);
  strncpy(out, name, HOST_MESH_NAME_SIZE - 1);
}

}  // namespace

extern "C" HostMeshBuilder* host_mesh_builder_new(void) {
  HostMeshBuilder* b = (HostMeshBuilder*)calloc(1, sizeof(HostMeshBuilder));
  if (!b) return nullptr;
  // Zero would mean the first display list, so the cleared memory is not enough here.
  b->current_list = -1;
  b->model_scale = 1.0f;
  return b;
}

extern "C" void host_mesh_builder_free(HostMeshBuilder* b) {
  if (!b) return;
  free(b->textures);
  free(b->materials);
  free(b->triangles);
  free(b->display_lists);
  free(b->limbs);
  free(b->poses);
  free(b->texels);
  free(b->rotations);
  free(b);
}

extern "C" int32_t host_mesh_builder_add_texture(HostMeshBuilder* b, int32_t width, int32_t height, uint8_t wrap_s,
                                                 uint8_t wrap_t, uint8_t mask_s, uint8_t mask_t,
                                                 const uint32_t* texels) {
  if (!b || !texels || width < 1 || width > HOST_MESH_MAX_TEXTURE_SIDE || height < 1 ||
      height > HOST_MESH_MAX_TEXTURE_SIDE)
    return -1;
  const size_t n = (size_t)width * (size_t)height;
  // The sides are compared before memcmp, so n is also the stored texture's texel count and the
  // comparison stays within its part of the pool.
  for (size_t i = 0; i < b->texture_count; i++) {
    const BuilderTexture& t = b->textures[i];
    if (t.width == width && t.height == height && t.wrap_s == wrap_s && t.wrap_t == wrap_t && t.mask_s == mask_s &&
        t.mask_t == mask_t && memcmp(b->texels + t.first_texel, texels, n * 4) == 0)
      return (int32_t)i;
  }
  if (b->texture_count >= INT32_MAX) return -1;
  // Both reservations precede any write. If the second fails, the texture array merely keeps some
  // spare capacity.
  if (!reserve_or_flag(b, &b->textures, &b->texture_capacity, b->texture_count + 1) ||
      !reserve_or_flag(b, &b->texels, &b->texel_capacity, b->texel_count + n))
    return -1;
  BuilderTexture& t = b->textures[b->texture_count];
  t.width = (uint16_t)width, t.height = (uint16_t)height;
  t.wrap_s = wrap_s, t.wrap_t = wrap_t, t.mask_s = mask_s, t.mask_t = mask_t;
  // An index rather than a pointer, since a later texture may move the pool. After a single 32 x
  // 32 texture the next one starts at 1024.
  t.first_texel = b->texel_count;
  memcpy(b->texels + b->texel_count, texels, n * 4);
  b->texel_count += n;
  return (int32_t)b->texture_count++;
}

extern "C" int32_t host_mesh_builder_add_material(HostMeshBuilder* b, uint32_t flags, int32_t texture,
                                                  const uint8_t* primary, const uint8_t* secondary) {
  if (!b) return -1;
  HostMeshMaterial m;
  memset(&m, 0, sizeof m);
  m.flags = flags;
  // Dropping an unused texture number lets equal materials meet: flags 0 with texture 5 and flags
  // 0 with texture 7 share one index when their colours agree.
  if (!(flags & 1)) {
    m.texture = -1;
  } else if (texture < 0 || (size_t)texture >= b->texture_count) {
    return -1;
  } else {
    m.texture = texture;
  }
  memset(m.primary, 255, 4);
  memset(m.secondary, 255, 4);
  if (primary) memcpy(m.primary, primary, 4);
  if (secondary) memcpy(m.secondary, secondary, 4);
  for (size_t i = 0; i < b->material_count; i++) {
    const HostMeshMaterial& o = b->materials[i];
    if (o.flags == m.flags && o.texture == m.texture && memcmp(o.primary, m.primary, 4) == 0 &&
        memcmp(o.secondary, m.secondary, 4) == 0)
      return (int32_t)i;
  }
  if (b->material_count >= INT32_MAX || !reserve_or_flag(b, &b->materials, &b->material_capacity, b->material_count + 1))
    return -1;
  b->materials[b->material_count] = m;
  return (int32_t)b->material_count++;
}

extern "C" int32_t host_mesh_builder_begin_display_list(HostMeshBuilder* b, const char* name) {
  if (!b || !name || !name[0]) return -1;
  HostMeshDisplayList d;
  store_name(d.name, name);
  // The cut forms are compared, so names that differ only after their 31st character count as
  // duplicates and the second is refused.
  for (size_t i = 0; i < b->display_list_count; i++)
    if (strncmp(b->display_lists[i].name, d.name, HOST_MESH_NAME_SIZE) == 0) return -1;
  if (b->display_list_count >= INT32_MAX ||
      !reserve_or_flag(b, &b->display_lists, &b->display_list_capacity, b->display_list_count + 1))
    return -1;
  // Only the newest list receives triangles, so each list is one unbroken range. With 10 triangles
  // stored, a new list starts at 10 and after three additions covers 10 to 12.
  d.first_triangle = (uint32_t)b->triangle_count;
  d.triangle_count = 0;
  b->display_lists[b->display_list_count] = d;
  b->current_list = (int32_t)b->display_list_count;
  return (int32_t)b->display_list_count++;
}

extern "C" int host_mesh_builder_add_triangle(HostMeshBuilder* b, uint32_t material, const HostMeshVertex v[3]) {
  if (!b || !v || b->current_list < 0 || material >= b->material_count) return 0;
  if (b->triangle_count >= UINT32_MAX || !reserve_or_flag(b, &b->triangles, &b->triangle_capacity, b->triangle_count + 1))
    return 0;
  HostMeshTriangle& t = b->triangles[b->triangle_count++];
  t.material = material;
  memcpy(t.v, v, sizeof t.v);
  b->display_lists[b->current_list].triangle_count++;
  return 1;
}

extern "C" int32_t host_mesh_builder_add_limb(HostMeshBuilder* b, int32_t parent, int32_t display_list, float tx,
                                              float ty, float tz, float rx, float ry, float rz) {
  // The comparison is signed 64-bit because -1 set against a size_t would turn into a huge value
  // and be refused. The parent is stored unchecked, which lets a child be added before its parent.
  if (!b || display_list < -1 || (int64_t)display_list >= (int64_t)b->display_list_count) return -1;
  if (b->limb_count >= INT32_MAX || !reserve_or_flag(b, &b->limbs, &b->limb_capacity, b->limb_count + 1)) return -1;
  HostMeshLimb& l = b->limbs[b->limb_count];
  l.parent = parent;
  l.display_list = display_list;
  l.translation[0] = tx, l.translation[1] = ty, l.translation[2] = tz;
  l.rest_rotation[0] = rx, l.rest_rotation[1] = ry, l.rest_rotation[2] = rz;
  return (int32_t)b->limb_count++;
}

extern "C" int32_t host_mesh_builder_add_pose(HostMeshBuilder* b, const char* name, const float* rotations,
                                              int32_t limb_count, float tx, float ty, float tz) {
  if (!b || !name || !rotations || limb_count <= 0) return -1;
  BuilderPose p;
  memset(&p, 0, sizeof p);
  store_name(p.pose.name, name);
  for (size_t i = 0; i < b->pose_count; i++)
    if (strncmp(b->poses[i].pose.name, p.pose.name, HOST_MESH_NAME_SIZE) == 0) return -1;
  // A pose for 20 limbs appends 60 floats. The limb count is only remembered, as more limbs may
  // still be added before the build compares the two.
  const size_t values = 3 * (size_t)limb_count;
  if (b->pose_count >= INT32_MAX || !reserve_or_flag(b, &b->poses, &b->pose_capacity, b->pose_count + 1) ||
      !reserve_or_flag(b, &b->rotations, &b->rotation_capacity, b->rotation_count + values))
    return -1;
  p.pose.translation[0] = tx, p.pose.translation[1] = ty, p.pose.translation[2] = tz;
  p.first_value = b->rotation_count;
  p.limb_count = limb_count;
  memcpy(b->rotations + b->rotation_count, rotations, values * sizeof(float));
  b->rotation_count += values;
  b->poses[b->pose_count] = p;
  return (int32_t)b->pose_count++;
}

extern "C" void host_mesh_builder_set_model_scale(HostMeshBuilder* b, float scale) {
  // A NaN fails this comparison as well and leaves the old scale in place.
  if (b && scale > 0.0f) b->model_scale = scale;
}

extern "C" int32_t host_mesh_builder_texture_count(const HostMeshBuilder* b) { return b ? (int32_t)b->texture_count : 0; }
extern "C" int32_t host_mesh_builder_material_count(const HostMeshBuilder* b) {
  return b ? (int32_t)b->material_count : 0;
}
extern "C" int32_t host_mesh_builder_triangle_count(const HostMeshBuilder* b) {
  return b ? (int32_t)b->triangle_count : 0;
}
extern "C" int32_t host_mesh_builder_display_list_count(const HostMeshBuilder* b) {
  return b ? (int32_t)b->display_list_count : 0;
}
extern "C" int32_t host_mesh_builder_limb_count(const HostMeshBuilder* b) { return b ? (int32_t)b->limb_count : 0; }
