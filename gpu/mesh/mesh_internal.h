/* Pieces shared by the host mesh sources; not part of the library's
 * interface. */
#ifndef QUILLON_GPU_MESH_INTERNAL_H
#define QUILLON_GPU_MESH_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "gpu/mesh/mesh.h"

// The blob is little-endian with only 4-aligned offsets: fields are read and
// written one by one, never through casts to records.
inline uint16_t mesh_get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t mesh_get32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline int32_t mesh_get_i32(const uint8_t* p) { return (int32_t)mesh_get32(p); }
inline float mesh_get_f32(const uint8_t* p) {
  const uint32_t u = mesh_get32(p);
  float f;
  memcpy(&f, &u, 4);
  return f;
}

inline void mesh_put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
inline void mesh_put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
inline void mesh_put_f32(uint8_t* p, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  mesh_put32(p, u);
}

/* Arranges the limbs so that every limb follows its parent, in the order of
 * repeated passes over the limb indices (pass 1 places the roots and every
 * limb whose lower-indexed parent was placed before it in that pass, and so
 * on), computed in linear time. parents[i] is -1 or a valid index other than
 * i. Returns 1, 0 for a cycle, -1 for no memory. */
int host_mesh_limb_order(const int32_t* parents, int32_t count, int32_t* order);

/* Verdicts of pose records. */
enum { kPoseValid = 0, kPoseInvalid = 1, kPoseNonFinite = 2 };

/* Marks kPoseNonFinite every valid pose (verdict kPoseValid, its window of
 * `window` values from first_rotation inside the values) that holds a
 * non-finite value, in time linear in the values plus poses x log(poses).
 * Returns 0 for no memory. */
int host_mesh_mark_non_finite_poses(const HostMeshPose* poses, int32_t pose_count, const float* values,
                                    size_t value_count, uint64_t window, uint8_t* verdict);

#endif
