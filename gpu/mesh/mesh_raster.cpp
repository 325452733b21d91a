// One triangle into the scratch buffers: edge functions over the samples of
// its box, perspective-correct attributes, depth, shading and the write.
#include <math.h>
#include <utility>

#include "gpu/mesh/mesh_render_internal.h"

namespace {

// NaN fails the first comparison and becomes 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The range is settled before the cast, since converting an out-of-range double to int32_t is
// undefined. NaN gives 0.
int32_t clamp_index(double v, int32_t hi) {
  if (!(v > 0.0)) return 0;
  return v > hi ? hi : (int32_t)v;
}

// Twice the signed area of a, b and the point. The three edge values of a triangle add up to its
// own area term, so dividing by that gives the vertex weights.
float edge(const MeshRasterVertex& a, const MeshRasterVertex& b, float px, float py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Colour and alpha of a sample before the multipliers, per the material.
void shade_sample(const MeshRasterState* st, const HostMeshTexture* tex, float s, float t, const float vc[4],
                  float c[4]) {
  const HostMeshMaterial* m = st->material;
  const uint32_t f = m->flags;
  // Starting from white lets an untextured material show its vertex colour or constant colours
  // unchanged.
  c[0] = c[1] = c[2] = c[3] = 1.0f;
  if (tex) host_mesh_sample_texture(tex, s, t, (f & HOST_MESH_MAT_BILINEAR) != 0, c);
  if (f & HOST_MESH_MAT_VERTEX_COLOR)
    for (int k = 0; k < 4; k++) c[k] *= vc[k];
  // The colour so far becomes the mixing factor: 1 gives primary, 0 gives secondary. With primary
  // 255, secondary 51 and a factor of 0.5 the result is 0.2 + 0.8 * 0.5 = 0.6. This replaces the
  // RGB multipliers in the other branch.
  if (f & HOST_MESH_MAT_LERP_COLORS) {
    for (int k = 0; k < 3; k++) {
      const float p = m->primary[k] / 255.0f, q = m->secondary[k] / 255.0f;
      c[k] = q + (p - q) * c[k];
    }
  } else {
    if (f & HOST_MESH_MAT_PRIMARY_RGB)
      for (int k = 0; k < 3; k++) c[k] *= m->primary[k] / 255.0f;
    if (f & HOST_MESH_MAT_SECONDARY_RGB)
      for (int k = 0; k < 3; k++) c[k] *= m->secondary[k] / 255.0f;
  }
  if (f & HOST_MESH_MAT_PRIMARY_ALPHA) c[3] *= m->primary[3] / 255.0f;
  if (f & HOST_MESH_MAT_SECONDARY_ALPHA) c[3] *= m->secondary[3] / 255.0f;
  for (int k = 0; k < 3; k++) c[k] = clamp01(c[k] * st->view->color_scale[k]);
  // Alpha is not clamped here; write_sample deals with values outside 0 to 1 and with NaN.
  c[3] *= st->alpha_scale;
}

uint32_t pack(const float c[3], uint8_t alpha) {
  return (uint32_t)alpha << 24 | (uint32_t)mesh_channel_byte(c[0]) << 16 | (uint32_t)mesh_channel_byte(c[1]) << 8 |
         mesh_channel_byte(c[2]);
}

void unpack(uint32_t p, float out[3]) {
  out[0] = ((p >> 16) & 0xFF) / 255.0f;
  out[1] = ((p >> 8) & 0xFF) / 255.0f;
  out[2] = (p & 0xFF) / 255.0f;
}

// The sample write; false when the sample is discarded before it.
bool write_sample(uint32_t flags, float c[4], uint32_t* color, uint8_t* covered) {
  const bool additive = flags & HOST_MESH_MAT_ADDITIVE, blend = flags & HOST_MESH_MAT_BLEND;
  const bool opaque = !additive && !blend, alpha_test = flags & HOST_MESH_MAT_ALPHA_TEST;
  float a = c[3];
  // Written as a negation so that NaN lands here together with negative alpha.
  if (!(a >= 0.0f)) {
    if (alpha_test || opaque) return false;
    a = 0.0f;
  } else {
    if (a > 1.0f) a = 1.0f;
    if (alpha_test && a < 0.5f) return false;
    if (opaque && a == 0.0f) return false;
  }
  float out[3], stored[3];
  // Mixing needs a stored colour. With c 0.8, a 0.5 and stored 0.7, additive gives 1.1, cut to
  // 1.0, and blend gives 0.75. The sample then counts as fully opaque.
  if (*covered && (additive || blend)) {
    unpack(*color, stored);
    for (int k = 0; k < 3; k++)
      out[k] = additive ? fminf(1.0f, c[k] * a + stored[k]) : stored[k] + (c[k] - stored[k]) * a;
    *color = pack(out, 255);
    *covered = 1;
  } else if (opaque || *covered) {
    *color = pack(c, 255);
    *covered = 1;
  } else {
    // The first translucent layer has nothing beneath it, so its alpha is kept in the top byte for
    // resolve to weigh against the destination.
    const uint8_t ab = mesh_channel_byte(a);
    if (ab != 0) {
      *color = pack(c, ab);
      *covered = 1;
    }
  }
  return true;
}

}  // namespace

void host_mesh_raster_triangle(const MeshRasterState* st, MeshScratch* s, const MeshRasterVertex* a,
                               const MeshRasterVertex* b, const MeshRasterVertex* c) {
  float area = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
  if (area == 0.0f || !isfinite(area)) return;
  const uint32_t flags = st->material->flags;
  // True for a negative area with winding 0, or a positive area with any other winding. It must be
  // taken before the swap below, which changes the sign.
  const bool facing = (area < 0.0f) != (st->view->winding != 0);
  if ((flags & HOST_MESH_MAT_CULL_TO_FACING_1) && !facing) return;
  if ((flags & HOST_MESH_MAT_CULL_TO_FACING_0) && facing) return;
  const MeshRasterVertex* v[3] = {a, b, c};
  if (area < 0.0f) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  const double min_x = floor(fminf(fminf(v[0]->x, v[1]->x), v[2]->x));
  const double min_y = floor(fminf(fminf(v[0]->y, v[1]->y), v[2]->y));
  const double max_x = ceil(fmaxf(fmaxf(v[0]->x, v[1]->x), v[2]->x));
  const double max_y = ceil(fmaxf(fmaxf(v[0]->y, v[1]->y), v[2]->y));
  // Clamping alone would pull a box outside the grid onto its border samples. Leaving here also
  // keeps such triangles out of the rasterised count.
  if (max_x < 0.0 || max_y < 0.0 || min_x > s->width - 1 || min_y > s->height - 1) return;
  const int32_t x0 = clamp_index(min_x, s->width - 1), x1 = clamp_index(max_x, s->width - 1);
  const int32_t y0 = clamp_index(min_y, s->height - 1), y1 = clamp_index(max_y, s->height - 1);
  mesh_stat_add(&st->stats->triangles_rasterised, 1);

  const HostMeshMaterial* m = st->material;
  const HostMeshTexture* tex = (flags & HOST_MESH_MAT_TEXTURED) && m->texture >= 0
                                   ? &st->view->model->textures[m->texture]
                                   : nullptr;
  for (int32_t y = y0; y <= y1; y++) {
    for (int32_t x = x0; x <= x1; x++) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float e0 = edge(*v[1], *v[2], px, py), e1 = edge(*v[2], *v[0], px, py), e2 = edge(*v[0], *v[1], px, py);
      // A value of 0 counts as inside, so a sample exactly on a shared edge is not missed by both
      // triangles.
      if (e0 < 0.0f || e1 < 0.0f || e2 < 0.0f) continue;
      const float w0 = e0 / area, w1 = e1 / area, w2 = e2 / area;
      const float iz = w0 * v[0]->iz + w1 * v[1]->iz + w2 * v[2]->iz;
      if (!(iz > 0.0f)) continue;
      const float z = 1.0f / iz;
      const size_t i = (size_t)y * (size_t)s->width + (size_t)x;
      // Larger z is farther. Equal depth passes, so of two coplanar triangles the later one is
      // drawn on top.
      if (!(flags & HOST_MESH_MAT_NO_DEPTH_TEST) && z > s->depth[i]) continue;
      // Vertex attributes are expected already multiplied by their iz. Halfway between s 0 at
      // depth 1 and s 1 at depth 3, iz is 0.667, z is 1.5 and s comes out as 0.167 * 1.5 = 0.25,
      // not 0.5.
      const float ts = (w0 * v[0]->s + w1 * v[1]->s + w2 * v[2]->s) * z;
      const float tt = (w0 * v[0]->t + w1 * v[1]->t + w2 * v[2]->t) * z;
      const float vc[4] = {(w0 * v[0]->r + w1 * v[1]->r + w2 * v[2]->r) * z,
                           (w0 * v[0]->g + w1 * v[1]->g + w2 * v[2]->g) * z,
                           (w0 * v[0]->b + w1 * v[1]->b + w2 * v[2]->b) * z,
                           (w0 * v[0]->a + w1 * v[1]->a + w2 * v[2]->a) * z};
      float col[4];
      shade_sample(st, tex, ts, tt, vc, col);
      // A discarded sample leaves the depth alone, so later triangles can show through
      // alpha-tested holes.
      if (!write_sample(flags, col, &s->color[i], &s->covered[i])) continue;
      if (!(flags & HOST_MESH_MAT_NO_DEPTH_WRITE)) s->depth[i] = z;
    }
  }
}
