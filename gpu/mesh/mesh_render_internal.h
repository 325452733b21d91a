/* The renderer's inner steps, shared by its sources; not part of the
 * library's interface. */
#ifndef QUILLON_GPU_MESH_RENDER_INTERNAL_H
#define QUILLON_GPU_MESH_RENDER_INTERNAL_H

#include "gpu/mesh/mesh_render.h"

// A vertex in view space before projection.
struct MeshClipVertex {
  float x, y, z, s, t, r, g, b, a;
};

// A vertex in sample space; iz = 1/z and the other fields are divided by z
// for perspective-correct interpolation.
struct MeshRasterVertex {
  float x, y, iz, s, t, r, g, b, a;
};

// The supersampled buffers over the drawn region.
struct MeshScratch {
  int32_t left, top;     /* the drawn region's corner in destination pixels */
  int32_t width, height; /* in samples */
  int32_t samples;       /* per axis */
  float* depth;
  uint32_t* color; /* A 24-31, R 16-23, G 8-15, B 0-7 */
  uint8_t* covered;
};

// What a triangle is drawn with.
struct MeshRasterState {
  const HostMeshView* view; /* with its light direction normalised */
  const HostMeshMaterial* material;
  float alpha_scale; /* the view's, times the attachment's factor */
  HostMeshStats* stats;
};

void host_mesh_shade_vertex(const HostMeshView* view, const HostMeshMatrix* m, uint32_t flags,
                            const HostMeshVertex* v, float out_rgba[4]);
/* 0, 3 or 4 vertices at or beyond the near distance. */
int host_mesh_clip_near(const MeshClipVertex in[3], float near_distance, MeshClipVertex out[4]);
MeshRasterVertex host_mesh_project_vertex(const HostMeshView* view, const MeshScratch* s, const MeshClipVertex* v);
void host_mesh_raster_triangle(const MeshRasterState* st, MeshScratch* s, const MeshRasterVertex* a,
                               const MeshRasterVertex* b, const MeshRasterVertex* c);
/* R, G, B, A of the texel sampled at (s, t) in 0..1, nearest or bilinear. */
void host_mesh_sample_texture(const HostMeshTexture* t, float s, float tc, int bilinear, float out[4]);

// Statistics are 32-bit; they saturate rather than wrap.
inline void mesh_stat_add(int32_t* v, int64_t n) {
  const int64_t r = (int64_t)*v + n;
  *v = r > INT32_MAX ? INT32_MAX : (int32_t)r;
}

inline uint8_t mesh_channel_byte(float v) { return (uint8_t)(int)(v * 255.0f + 0.5f); }

#endif
