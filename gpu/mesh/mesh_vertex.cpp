// The renderer's per-vertex steps: shading, near clipping, projection.
#include <math.h>

#include "gpu/mesh/mesh_render_internal.h"

// Takes triangle vertices from model colours and normals to sample space in three steps: shading
// gives each a colour, clipping cuts the triangle at the near distance, and projection maps it
// into the scratch buffer. Clipping has to come before projection, which divides by z.
void host_mesh_shade_vertex(const HostMeshView* view, const HostMeshMatrix* m, uint32_t flags,
                            const HostMeshVertex* v, float out[4]) {
  out[3] = v->color[3] / 255.0f;
  if (!(flags & HOST_MESH_MAT_LIT)) {
    for (int k = 0; k < 3; k++) out[k] = v->color[k] / 255.0f;
    return;
  }
  float n[3];
  for (int r = 0; r < 3; r++)
    n[r] = (m->m[r][0] * v->normal[0] + m->m[r][1] * v->normal[1] + m->m[r][2] * v->normal[2]) / 127.0f;
  // Dividing by the length cancels the 127 and a uniform scale in the matrix. A normal of about
  // zero length skips the division and gets ambient light only.
  const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  float d = 0.0f;
  if (len > 0.000001f) {
    d = (n[0] * view->light[0] + n[1] * view->light[1] + n[2] * view->light[2]) / len;
    if (!(d > 0.0f)) d = 0.0f;
  }
  float level = d * view->diffuse + view->ambient;
  level = level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f;
  out[0] = out[1] = out[2] = level;
}

static MeshClipVertex mix(const MeshClipVertex& a, const MeshClipVertex& b, float f) {
  const float* pa = &a.x;
  const float* pb = &b.x;
  MeshClipVertex r;
  float* pr = &r.x;
  // MeshClipVertex is walked as nine consecutive floats, so a new field needs this count changed
  // too.
  for (int i = 0; i < 9; i++) pr[i] = pa[i] + (pb[i] - pa[i]) * f;
  return r;
}

int host_mesh_clip_near(const MeshClipVertex in[3], float near_distance, MeshClipVertex out[4]) {
  int n = 0;
  for (int e = 0; e < 3; e++) {
    const MeshClipVertex& a = in[e];
    const MeshClipVertex& b = in[(e + 1) % 3];
    const bool a_in = a.z >= near_distance, b_in = b.z >= near_distance;
    if (a_in) out[n++] = a;
    // The ends lie on different sides, so the divisor is not zero: z from 1 to 3 with near 2 gives
    // f = 0.5. Emitting in edge order keeps the winding.
    if (a_in != b_in) out[n++] = mix(a, b, (near_distance - a.z) / (b.z - a.z));
  }
  return n;
}

MeshRasterVertex host_mesh_project_vertex(const HostMeshView* view, const MeshScratch* s, const MeshClipVertex* v) {
  float sx = 0.0f, sy = 0.0f;
  view->project(view->project_user, &sx, &sy, v->x, v->y, v->z);
  MeshRasterVertex r;
  // The hook answers in destination pixels: sx = 12.5 with left = 10 and 4 samples lands at x =
  // 10.
  r.x = (sx - (float)s->left) * (float)s->samples;
  r.y = (sy - (float)s->top) * (float)s->samples;
  r.iz = 1.0f / v->z;
  r.s = v->s * r.iz, r.t = v->t * r.iz;
  r.r = v->r * r.iz, r.g = v->g * r.iz, r.b = v->b * r.iz, r.a = v->a * r.iz;
  return r;
}
