// host_mesh_parse: blobs are outside input, so every count, offset and value
// is checked before use, sums of offsets and counts in 64 bits, and a refusal
// frees everything it allocated.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "gpu/mesh/mesh_eval.h"
#include "gpu/mesh/mesh_internal.h"

namespace {

// This order is shared by the header's count words, its offset words and kRecordSize; kSections is
// the number of sections.
enum { kTextures, kMaterials, kTriangles, kDisplayLists, kLimbs, kPoses, kSections };

const uint32_t kRecordSize[kSections] = {HOST_MESH_TEXTURE_RECORD,      HOST_MESH_MATERIAL_RECORD,
                                         HOST_MESH_TRIANGLE_RECORD,     HOST_MESH_DISPLAY_LIST_RECORD,
                                         HOST_MESH_LIMB_RECORD,         HOST_MESH_POSE_RECORD};

struct Header {
  uint32_t count[kSections];
  float model_scale;
  uint32_t offset[kSections];
  uint32_t texel_offset, texel_size, rotation_offset, rotation_size;
  uint32_t total_size;
};

// Nothing is judged here; parse_into does that. Six count words from byte 12 end at 36, where the
// scale sits, and six offsets from byte 40 end at 64.
Header read_header(const uint8_t* b) {
  Header h;
  for (int i = 0; i < kSections; i++) h.count[i] = mesh_get32(b + 12 + 4 * i);
  h.model_scale = mesh_get_f32(b + 36);
  for (int i = 0; i < kSections; i++) h.offset[i] = mesh_get32(b + 40 + 4 * i);
  h.texel_offset = mesh_get32(b + 64);
  h.texel_size = mesh_get32(b + 68);
  h.rotation_offset = mesh_get32(b + 72);
  h.rotation_size = mesh_get32(b + 76);
  h.total_size = mesh_get32(b + 80);
  return h;
}

// The sum is widened because 32 bits could wrap: offset 0xFFFFFFFC plus 8 bytes would come out as
// 4 and pass. An empty span must still start on a multiple of 4 and no later than the blob's end.
bool span_ok(uint32_t offset, uint64_t bytes, size_t blob_size) {
  return offset % 4 == 0 && (uint64_t)offset + bytes <= blob_size;
}

bool sections_ok(const Header& h, size_t size) {
  for (int i = 0; i < kSections; i++)
    if (!span_ok(h.offset[i], (uint64_t)h.count[i] * kRecordSize[i], size)) return false;
  // Texels and rotations are sized in bytes rather than records, so they must also be whole 4-byte
  // words.
  return span_ok(h.texel_offset, h.texel_size, size) && h.texel_size % 4 == 0 &&
         span_ok(h.rotation_offset, h.rotation_size, size) && h.rotation_size % 4 == 0;
}

bool finite_within(float v, float limit) { return isfinite(v) && fabsf(v) <= limit; }

// The last byte is overwritten with a terminator, so a name that fills the field loses its final
// character but can be handled as a C string.
void read_name(char out[HOST_MESH_NAME_SIZE], const uint8_t* p) {
  memcpy(out, p, HOST_MESH_NAME_SIZE);
  out[HOST_MESH_NAME_SIZE - 1] = '\0';
}

// A count of 0 still asks for one element, because malloc(0) may return null and alloc_arrays
// reads null as out of memory.
void* alloc_array(size_t count, size_t size) { return malloc((count ? count : 1) * size); }

// On failure some arrays may already be set. They stay in the mesh, where host_mesh_free finds
// them.
bool alloc_arrays(HostMesh* m, size_t texels, size_t rotations) {
  m->textures = (HostMeshTexture*)alloc_array((size_t)m->texture_count, sizeof(HostMeshTexture));
  m->materials = (HostMeshMaterial*)alloc_array((size_t)m->material_count, sizeof(HostMeshMaterial));
  m->triangles = (HostMeshTriangle*)alloc_array((size_t)m->triangle_count, sizeof(HostMeshTriangle));
  m->display_lists = (HostMeshDisplayList*)alloc_array((size_t)m->display_list_count, sizeof(HostMeshDisplayList));
  m->limbs = (HostMeshLimb*)alloc_array((size_t)m->limb_count, sizeof(HostMeshLimb));
  m->poses = (HostMeshPose*)alloc_array((size_t)m->pose_count, sizeof(HostMeshPose));
  m->limb_order = (int32_t*)alloc_array((size_t)m->limb_count, sizeof(int32_t));
  m->texels = (uint32_t*)alloc_array(texels, sizeof(uint32_t));
  m->rotation_values = (float*)alloc_array(rotations, sizeof(float));
  return m->textures && m->materials && m->triangles && m->display_lists && m->limbs && m->poses &&
         m->limb_order && m->texels && m->rotation_values;
}

// Each texture borrows a run of the shared texel array. With first 16 and a size of 8 by 4, it
// needs 16 + 32 = 48 texels to exist.
const char* decode_textures(HostMesh* m, const uint8_t* p) {
  for (int32_t i = 0; i < m->texture_count; i++, p += HOST_MESH_TEXTURE_RECORD) {
    HostMeshTexture* t = &m->textures[i];
    t->width = mesh_get16(p);
    t->height = mesh_get16(p + 2);
    t->wrap_s = p[4], t->wrap_t = p[5], t->mask_s = p[6], t->mask_t = p[7];
    const uint32_t first = mesh_get32(p + 8);
    if (t->width < 1 || t->width > HOST_MESH_MAX_TEXTURE_SIDE || t->height < 1 ||
        t->height > HOST_MESH_MAX_TEXTURE_SIDE || t->wrap_s > 2 || t->wrap_t > 2 || t->mask_s > 10 ||
        t->mask_t > 10 || (uint64_t)first + (uint64_t)t->width * t->height > m->texel_count)
      return "host_mesh: invalid texture record";
    t->texels = m->texels + first;
  }
  return nullptr;
}

const char* decode_materials(HostMesh* m, const uint8_t* p) {
  for (int32_t i = 0; i < m->material_count; i++, p += HOST_MESH_MATERIAL_RECORD) {
    HostMeshMaterial* mat = &m->materials[i];
    mat->flags = mesh_get32(p);
    mat->texture = mesh_get_i32(p + 4);
    memcpy(mat->primary, p + 8, 4);
    memcpy(mat->secondary, p + 12, 4);
    // Texture -1 means none and is refused when flag bit 0 is set. The rasteriser indexes the
    // textures with any value from 0 up, without a further check.
    if (mat->texture < -1 || mat->texture >= m->texture_count || (mat->texture == -1 && (mat->flags & 1)))
      return "host_mesh: invalid material texture";
  }
  return nullptr;
}

const char* decode_triangles(HostMesh* m, const uint8_t* p) {
  for (int32_t i = 0; i < m->triangle_count; i++, p += HOST_MESH_TRIANGLE_RECORD) {
    HostMeshTriangle* t = &m->triangles[i];
    t->material = mesh_get32(p);
    // draw_batch indexes the materials with this value directly, so the range has to be settled
    // here.
    if (t->material >= (uint32_t)m->material_count) return "host_mesh: triangle material out of range";
    for (int k = 0; k < 3; k++) {
      // The material word takes the first 4 bytes. Within a vertex record the five floats fill
      // bytes 0 to 19, the signed normal bytes 20 to 22 and the colour 24 to 27.
      const uint8_t* q = p + 4 + k * HOST_MESH_VERTEX_RECORD;
      HostMeshVertex* v = &t->v[k];
      float* f[5] = {&v->x, &v->y, &v->z, &v->s, &v->t};
      for (int j = 0; j < 5; j++) {
        *f[j] = mesh_get_f32(q + 4 * j);
        // Finite values with a magnitude above 1000000 are refused as well.
        if (!finite_within(*f[j], 1000000.0f)) return "host_mesh: non-finite vertex";
      }
      for (int j = 0; j < 3; j++) v->normal[j] = (int8_t)q[20 + j];
      memcpy(v->color, q + 24, 4);
    }
  }
  return nullptr;
}

const char* decode_display_lists(HostMesh* m, const uint8_t* p) {
  for (int32_t i = 0; i < m->display_list_count; i++, p += HOST_MESH_DISPLAY_LIST_RECORD) {
    HostMeshDisplayList* d = &m->display_lists[i];
    read_name(d->name, p);
    d->first_triangle = mesh_get32(p + 32);
    d->triangle_count = mesh_get32(p + 36);
    // Later loops add first_triangle and an index with no check of their own. First 10 with count
    // 5 needs at least 15 triangles; a count of 0 is allowed.
    if ((uint64_t)d->first_triangle + d->triangle_count > (uint64_t)m->triangle_count)
      return "host_mesh: display list range out of bounds";
  }
  return nullptr;
}

const char* decode_limbs(HostMesh* m, const uint8_t* p) {
  for (int32_t i = 0; i < m->limb_count; i++, p += HOST_MESH_LIMB_RECORD) {
    HostMeshLimb* l = &m->limbs[i];
    l->parent = mesh_get_i32(p);
    l->display_list = mesh_get_i32(p + 4);
    bool finite = true;
    for (int k = 0; k < 3; k++) {
      l->translation[k] = mesh_get_f32(p + 8 + 4 * k);
      l->rest_rotation[k] = mesh_get_f32(p + 20 + 4 * k);
      finite = finite && isfinite(l->translation[k]) && isfinite(l->rest_rotation[k]);
    }
    // Parent -1 marks a root and display list -1 a limb with nothing to draw. Only a limb that is
    // its own parent is caught here; longer loops are left to order_limbs.
    if (l->parent < -1 || l->parent >= m->limb_count || l->parent == i || l->display_list < -1 ||
        l->display_list >= m->display_list_count || !finite)
      return "host_mesh: invalid limb record";
  }
  return nullptr;
}

// Fills m->limb_order from the parent links, so decode_limbs must have run. The helper's result
// has three meanings: negative for lack of memory, 0 for a cycle, anything else for success.
const char* order_limbs(HostMesh* m) {
  int32_t* parents = (int32_t*)alloc_array((size_t)m->limb_count, sizeof(int32_t));
  if (!parents) return "host_mesh: out of memory";
  for (int32_t i = 0; i < m->limb_count; i++) parents[i] = m->limbs[i].parent;
  const int r = host_mesh_limb_order(parents, m->limb_count, m->limb_order);
  free(parents);
  if (r < 0) return "host_mesh: out of memory";
  return r == 0 ? "host_mesh: limb parent cycle" : nullptr;
}

// Records first, then the rotations of all poses in one sweep (poses may
// share values; checking each pose's own range would cost poses x limbs),
// then the verdicts in pose order.
const char* decode_poses(HostMesh* m, const uint8_t* p) {
  // The zero fill has to equal kPoseValid, since the later scan looks only at poses with that
  // verdict.
  uint8_t* verdict = (uint8_t*)calloc(m->pose_count ? (size_t)m->pose_count : 1, 1);
  if (!verdict) return "host_mesh: out of memory";
  // A pose holds three values per limb. With 20 limbs that is 60, so a pose starting at value 120
  // needs at least 180 values in the array.
  const uint64_t values = 3 * (uint64_t)m->limb_count;
  for (int32_t i = 0; i < m->pose_count; i++, p += HOST_MESH_POSE_RECORD) {
    HostMeshPose* pose = &m->poses[i];
    read_name(pose->name, p);
    bool finite = true;
    for (int k = 0; k < 3; k++) {
      pose->translation[k] = mesh_get_f32(p + 32 + 4 * k);
      finite = finite && isfinite(pose->translation[k]);
    }
    pose->first_rotation = mesh_get32(p + 44);
    pose->rotations = m->rotation_values;
    if (pose->first_rotation % 3 != 0 || pose->first_rotation + values > m->rotation_value_count || !finite)
      verdict[i] = kPoseInvalid;
    else
      pose->rotations = m->rotation_values + pose->first_rotation;
  }
  const char* e = nullptr;
  // Poses already marked invalid are skipped by this scan, so their unchecked ranges are not read.
  if (!host_mesh_mark_non_finite_poses(m->poses, m->pose_count, m->rotation_values, m->rotation_value_count,
                                       values, verdict)) {
    e = "host_mesh: out of memory";
  } else {
    // Stopping at the first message reports the lowest-numbered bad pose, whichever of the two
    // checks it failed.
    for (int32_t i = 0; i < m->pose_count && !e; i++) {
      if (verdict[i] == kPoseInvalid) e = "host_mesh: invalid pose record";
      if (verdict[i] == kPoseNonFinite) e = "host_mesh: non-finite pose rotation";
    }
  }
  free(verdict);
  return e;
}

// The box of the rest pose as drawn by a default view; all 0 when no vertex
// is visible or the matrices cannot be had.
void rest_bounds(HostMesh* m) {
  memset(m->bounds_min, 0, sizeof m->bounds_min);
  memset(m->bounds_max, 0, sizeof m->bounds_max);
  HostMeshLimbMatrix* mats = (HostMeshLimbMatrix*)alloc_array((size_t)m->limb_count, sizeof(HostMeshLimbMatrix));
  // Lack of memory here is not a parse error; the mesh is still returned with the zero box.
  if (!mats) return;
  HostMeshView view;
  host_mesh_view_reset(&view);
  view.model = m;
  host_mesh_evaluate(&view, mats);
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  bool any = false;
  for (int32_t i = 0; i < m->limb_count; i++) {
    if (!mats[i].visible) continue;
    const HostMeshDisplayList* d = &m->display_lists[mats[i].display_list];
    for (uint32_t t = 0; t < d->triangle_count; t++) {
      const HostMeshTriangle* tri = &m->triangles[d->first_triangle + t];
      for (int k = 0; k < 3; k++) {
        float w[3];
        host_mesh_transform_point(&mats[i].world, tri->v[k].x, tri->v[k].y, tri->v[k].z, w);
        for (int a = 0; a < 3; a++) lo[a] = fminf(lo[a], w[a]), hi[a] = fmaxf(hi[a], w[a]);
        // Set per vertex rather than per limb, so visible limbs whose lists are empty leave the
        // zero box instead of an infinite one.
        any = true;
      }
    }
  }
  free(mats);
  if (!any) return;
  memcpy(m->bounds_min, lo, sizeof lo);
  memcpy(m->bounds_max, hi, sizeof hi);
}

// Returns null on success or a constant message. On a refusal m may be partly filled, and
// host_mesh_parse frees it. Header values are checked before the allocations sized by them, and
// the sections before any record is read.
const char* parse_into(HostMesh* m, const uint8_t* b, size_t size) {
  if (memcmp(b, "N64MESHB", 8) != 0) return "host_mesh: bad magic";
  if (mesh_get32(b + 8) != 1) return "host_mesh: unsupported version";
  const Header h = read_header(b);
  // The counts are bounded while still unsigned, before they are narrowed to int32_t below.
  for (int i = 0; i < kSections; i++)
    if (h.count[i] > HOST_MESH_MAX_COUNT) return "host_mesh: count out of range";
  if (h.total_size != size) return "host_mesh: total_size mismatch";
  if (!isfinite(h.model_scale) || !(h.model_scale > 0.0f)) return "host_mesh: bad model_scale";
  if (!sections_ok(h, size)) return "host_mesh: section out of bounds";
  // Textures and poses may be absent, but the other four sections need at least one record.
  if (h.count[kTriangles] == 0 || h.count[kDisplayLists] == 0 || h.count[kLimbs] == 0 || h.count[kMaterials] == 0)
    return "host_mesh: empty mesh";

  m->texture_count = (int32_t)h.count[kTextures];
  m->material_count = (int32_t)h.count[kMaterials];
  m->triangle_count = (int32_t)h.count[kTriangles];
  m->display_list_count = (int32_t)h.count[kDisplayLists];
  m->limb_count = (int32_t)h.count[kLimbs];
  m->pose_count = (int32_t)h.count[kPoses];
  m->model_scale = h.model_scale;
  m->texel_count = h.texel_size / 4;
  // Rounds down to whole triples: 32 bytes are 8 floats, of which 6 are kept.
  m->rotation_value_count = h.rotation_size / 4 / 3 * 3;
  if (!alloc_arrays(m, m->texel_count, m->rotation_value_count)) return "host_mesh: out of memory";
  for (size_t i = 0; i < m->texel_count; i++) m->texels[i] = mesh_get32(b + h.texel_offset + 4 * i);
  // Loaded without a finite check. decode_poses does that later, and only for values that some
  // pose covers.
  for (size_t i = 0; i < m->rotation_value_count; i++)
    m->rotation_values[i] = mesh_get_f32(b + h.rotation_offset + 4 * i);

  const char* e;
  // order_limbs needs the decoded parents, decode_poses needs the rotation values loaded above,
  // and rest_bounds evaluates the finished mesh, so it comes last.
  if ((e = decode_textures(m, b + h.offset[kTextures]))) return e;
  if ((e = decode_materials(m, b + h.offset[kMaterials]))) return e;
  if ((e = decode_triangles(m, b + h.offset[kTriangles]))) return e;
  if ((e = decode_display_lists(m, b + h.offset[kDisplayLists]))) return e;
  if ((e = decode_limbs(m, b + h.offset[kLimbs]))) return e;
  if ((e = order_limbs(m))) return e;
  if ((e = decode_poses(m, b + h.offset[kPoses]))) return e;
  rest_bounds(m);
  return nullptr;
}

}  // namespace

// Returns a mesh that the caller releases with host_mesh_free, or null with a message in *error
// when error is given. Messages are string literals and must not be freed. The blob is copied, so
// the caller's buffer is not needed after the call.
extern "C" HostMesh* host_mesh_parse(const void* blob, size_t size, const char** error) {
  if (error) *error = nullptr;
  if (!blob || size < HOST_MESH_HEADER_SIZE || size > HOST_MESH_MAX_BLOB) {
    if (error) *error = "host_mesh: blob missing or implausible size";
    return nullptr;
  }
  HostMesh* m = (HostMesh*)calloc(1, sizeof(HostMesh));
  uint8_t* copy = (uint8_t*)malloc(size);
  if (!m || !copy) {
    // Either allocation may have succeeded; free ignores the null one.
    free(m), free(copy);
    if (error) *error = "host_mesh: out of memory";
    return nullptr;
  }
  memcpy(copy, blob, size);
  // From here the copy belongs to m, so host_mesh_free releases it on a refusal too.
  m->blob = copy;
  m->blob_size = size;
  const char* e = parse_into(m, copy, size);
  if (e) {
    host_mesh_free(m);
    if (error) *error = e;
    return nullptr;
  }
  return m;
}

// Also works on a half-parsed mesh, because calloc left the arrays not yet reached null. Texture
// texels and pose rotations point into the shared arrays and are not freed on their own.
extern "C" void host_mesh_free(HostMesh* m) {
  if (!m) return;
  free(m->textures);
  free(m->materials);
  free(m->triangles);
  free(m->display_lists);
  free(m->limbs);
  free(m->poses);
  free(m->limb_order);
  free(m->texels);
  free(m->rotation_values);
  free(m->blob);
  free(m);
}
