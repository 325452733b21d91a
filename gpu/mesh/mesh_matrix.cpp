/*
 * Affine transforms kept as three rows of four, with the translation in column 3 and an implied
 * bottom row of 0 0 0 1. Rotation is built from the identity and the multiply; points are treated
 * as column vectors.
 */
#include <math.h>
#include <string.h>

#include "gpu/mesh/mesh_eval.h"

extern "C" void host_mesh_matrix_identity(HostMeshMatrix* out) {
  memset(out, 0, sizeof *out);
  out->m[0][0] = out->m[1][1] = out->m[2][2] = 1.0f;
}

extern "C" void host_mesh_transform_point(const HostMeshMatrix* m, float x, float y, float z, float out[3]) {
  for (int r = 0; r < 3; r++) out[r] = m->m[r][0] * x + m->m[r][1] * y + m->m[r][2] * z + m->m[r][3];
}

extern "C" void host_mesh_matrix_multiply(HostMeshMatrix* out, const HostMeshMatrix* a, const HostMeshMatrix* b) {
  // The product is built in a local so that out may also be a or b, which host_mesh_rotate relies
  // on.
  HostMeshMatrix r;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 4; j++)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
    r.m[i][3] += a->m[i][3];
  }
  *out = r;
}

extern "C" void host_mesh_rotate(HostMeshMatrix* m, int axis, float degrees) {
  const float a = degrees * HOST_MESH_DEG_TO_RAD;
  const float c = cosf(a), s = sinf(a);
  HostMeshMatrix r;
  host_mesh_matrix_identity(&r);
  if (axis == 0) {
    r.m[1][1] = c, r.m[1][2] = -s, r.m[2][1] = s, r.m[2][2] = c;
  } else if (axis == 1) {
    r.m[0][0] = c, r.m[0][2] = s, r.m[2][0] = -s, r.m[2][2] = c;
  } else if (axis == 2) {
    r.m[0][0] = c, r.m[0][1] = -s, r.m[1][0] = s, r.m[1][1] = c;
  } else {
    return;
  }
  // Multiplying on the right makes the new rotation act on a point before whatever m already held.
  host_mesh_matrix_multiply(m, m, &r);
}

extern "C" void host_mesh_scale_triangle(float out[3][4], const float in[3][3], const float* w, float factor) {
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) out[i][k] = factor * in[i][k];
    out[i][3] = w ? w[i] : 0.0f;
  }
}
