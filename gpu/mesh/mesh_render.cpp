// host_mesh_render: evaluate, find the projected box of what is drawn, draw
// into scratch buffers over that box only, then resolve into the
// destination.
#include <math.h>
#include <stdlib.h>

#include "gpu/mesh/mesh_render_internal.h"

namespace {

struct Region {
  int32_t left, top, right, bottom; /* right and bottom exclusive */
};

// Starts inverted, so the first vertex sets all four sides. If none does, the infinities remain
// and render_with draws nothing.
struct Box {
  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
};

// A limb's or an attachment's triangles with one matrix.
struct Batch {
  const HostMeshMatrix* matrix;
  const HostMeshDisplayList* list;
  float alpha_scale;
};

// Attachments beyond HOST_MESH_MAX_ATTACHMENTS are ignored, and a null array counts as none.
int32_t attachment_count(const HostMeshView* v) {
  if (!v->attachments || v->attachment_count <= 0) return 0;
  return v->attachment_count < HOST_MESH_MAX_ATTACHMENTS ? v->attachment_count : HOST_MESH_MAX_ATTACHMENTS;
}

bool valid_attachment(const HostMesh* m, const HostMeshAttachment* a) {
  return a->display_list >= 0 && a->display_list < m->display_list_count;
}

bool region_of(const HostMeshView* v, Region* r) {
  *r = {0, 0, v->width, v->height};
  // The scissor applies only when both its sizes are at least 1; otherwise the whole target is
  // used. On a target 100 wide, x 80 with width 50 gives 80 to 100, and x -10 with width 30 gives
  // 0 to 20. The ends are summed in 64 bits because x plus width may overflow int32_t.
  if (v->scissor_width >= 1 && v->scissor_height >= 1) {
    const int64_t right = (int64_t)v->scissor_x + v->scissor_width;
    const int64_t bottom = (int64_t)v->scissor_y + v->scissor_height;
    if (v->scissor_x > r->left) r->left = v->scissor_x;
    if (v->scissor_y > r->top) r->top = v->scissor_y;
    if (right < r->right) r->right = (int32_t)(right < 0 ? 0 : right);
    if (bottom < r->bottom) r->bottom = (int32_t)(bottom < 0 ? 0 : bottom);
  }
  return r->right > r->left && r->bottom > r->top;
}

void widen_box(const HostMeshView* v, const Batch& b, float near_distance, Box* box) {
  for (uint32_t t = 0; t < b.list->triangle_count; t++) {
    const HostMeshTriangle* tri = &v->model->triangles[b.list->first_triangle + t];
    for (int k = 0; k < 3; k++) {
      float p[3];
      host_mesh_transform_point(b.matrix, tri->v[k].x, tri->v[k].y, tri->v[k].z, p);
      // Preset to NaN so that a callback that leaves its outputs unset has the vertex skipped.
      float sx = NAN, sy = NAN;
      // Points closer than the near distance are projected as if they lay on it, which keeps
      // depths at or behind the eye away from the callback.
      v->project(v->project_user, &sx, &sy, p[0], p[1], fmaxf(p[2], near_distance));
      if (!isfinite(sx) || !isfinite(sy)) continue;
      box->min_x = fminf(box->min_x, sx), box->max_x = fmaxf(box->max_x, sx);
      box->min_y = fminf(box->min_y, sy), box->max_y = fmaxf(box->max_y, sy);
    }
  }
}

// NaN gives lo, and the cast is reached only for values between the limits.
int32_t clamp_to(double v, int32_t lo, int32_t hi) {
  if (!(v > lo)) return lo;
  return v < hi ? (int32_t)v : hi;
}

// Takes each triangle through transform, shading, near clip, projection and rasterising. The list
// and material indices are used unchecked, relying on the ranges enforced when the mesh was
// parsed.
void draw_batch(const HostMeshView* v, const Batch& b, float near_distance, MeshScratch* s, HostMeshStats* stats) {
  for (uint32_t t = 0; t < b.list->triangle_count; t++) {
    const HostMeshTriangle* tri = &v->model->triangles[b.list->first_triangle + t];
    const HostMeshMaterial* mat = &v->model->materials[tri->material];
    MeshClipVertex in[3];
    for (int k = 0; k < 3; k++) {
      const HostMeshVertex* src = &tri->v[k];
      float p[3], c[4];
      host_mesh_transform_point(b.matrix, src->x, src->y, src->z, p);
      host_mesh_shade_vertex(v, b.matrix, mat->flags, src, c);
      in[k] = {p[0], p[1], p[2], src->s, src->t, c[0], c[1], c[2], c[3]};
    }
    MeshClipVertex clipped[4];
    const int n = host_mesh_clip_near(in, near_distance, clipped);
    // Clipping one triangle against a plane leaves nothing, a triangle or a quad. The quad is
    // split into 0-1-2 and 0-2-3, which keeps the vertex order and so the facing.
    if (n < 3) continue;
    MeshRasterVertex r[4];
    for (int k = 0; k < n; k++) r[k] = host_mesh_project_vertex(v, s, &clipped[k]);
    const MeshRasterState st = {v, mat, b.alpha_scale, stats};
    host_mesh_raster_triangle(&st, s, &r[0], &r[1], &r[2]);
    if (n == 4) host_mesh_raster_triangle(&st, s, &r[0], &r[2], &r[3]);
  }
}

// Averages each pixel's n by n samples, mixes the result into the destination and returns the
// number of pixels written. The stats box grows in destination pixels, with inclusive maxima.
int32_t resolve(const HostMeshView* v, const MeshScratch* s, const Region& drawn, HostMeshStats* stats) {
  const int32_t n = s->samples;
  const float all = (float)(n * n);
  int32_t written = 0;
  for (int32_t y = drawn.top; y < drawn.bottom; y++) {
    // The stride is in bytes, hence the step through uint8_t.
    uint32_t* row = (uint32_t*)((uint8_t*)v->pixels + (size_t)y * (size_t)v->stride);
    for (int32_t x = drawn.left; x < drawn.right; x++) {
      float sum[3] = {0, 0, 0}, sum_a = 0.0f;
      bool any = false;
      for (int32_t j = 0; j < n; j++) {
        // Scratch rows start at drawn.left and drawn.top, so destination coordinates are made
        // relative before scaling by n.
        const size_t base = ((size_t)(y - drawn.top) * (size_t)n + (size_t)j) * (size_t)s->width +
                           (size_t)(x - drawn.left) * (size_t)n;
        for (int32_t i = 0; i < n; i++) {
          if (!s->covered[base + i]) continue;
          const uint32_t c = s->color[base + i];
          const float a = (c >> 24) / 255.0f;
          sum[0] += a * (((c >> 16) & 0xFF) / 255.0f);
          sum[1] += a * (((c >> 8) & 0xFF) / 255.0f);
          sum[2] += a * ((c & 0xFF) / 255.0f);
          sum_a += a;
          any = true;
        }
      }
      if (!any || !(sum_a > 0.0f)) continue;
      // Colour is averaged over the covering alpha only, so empty samples do not darken it; they
      // lower k instead. With n = 2 and two opaque samples out of four, avg is the mean of those
      // two and k is 0.5.
      const float avg[3] = {sum[0] / sum_a, sum[1] / sum_a, sum[2] / sum_a};
      const float k = sum_a / all;
      const uint32_t d = row[x];
      float out[3];
      // A destination pixel of exactly 0 counts as blank. It either stays blank below half
      // coverage or takes the full colour, so edges are not mixed with the black of an empty
      // pixel.
      if (d == 0 && v->blank_takes_coverage) {
        if (k < 0.5f) continue;
        for (int c = 0; c < 3; c++) out[c] = avg[c];
      } else {
        const float dc[3] = {((d >> 16) & 0xFF) / 255.0f, ((d >> 8) & 0xFF) / 255.0f, (d & 0xFF) / 255.0f};
        for (int c = 0; c < 3; c++) out[c] = dc[c] + (avg[c] - dc[c]) * k;
      }
      row[x] = 0xFF000000u | (uint32_t)mesh_channel_byte(out[0]) << 16 | (uint32_t)mesh_channel_byte(out[1]) << 8 |
               mesh_channel_byte(out[2]);
      written++;
      if (x < stats->min_x) stats->min_x = x;
      if (y < stats->min_y) stats->min_y = y;
      if (x > stats->max_x) stats->max_x = x;
      if (y > stats->max_y) stats->max_y = y;
    }
  }
  return written;
}

void clear_stats(HostMeshStats* s) {
  *s = HostMeshStats{};
  // Inverted limits let the first written pixel set the box. If nothing is written, min stays
  // above max.
  s->min_x = s->min_y = INT32_MAX;
  s->max_x = s->max_y = INT32_MIN;
}

// Everything after the preconditions; the matrices are the caller's.
int32_t render_with(const HostMeshView* view, const HostMeshLimbMatrix* mats, HostMeshStats* stats) {
  const HostMesh* m = view->model;
  // A copy, so that normalising the light does not alter the caller's view.
  HostMeshView v = *view;
  const float len = sqrtf(v.light[0] * v.light[0] + v.light[1] * v.light[1] + v.light[2] * v.light[2]);
  // A light of almost no length is left as it is, which avoids dividing by zero.
  if (len > 0.000001f)
    for (int k = 0; k < 3; k++) v.light[k] /= len;
  const float near_distance = v.near_distance > 0.001f ? v.near_distance : 0.001f;
  const int32_t samples = v.supersample < 1 ? 1 : (v.supersample > 4 ? 4 : v.supersample);

  Region region;
  if (!region_of(&v, &region)) return 0;

  // This first pass only measures. It must pick the same limbs and attachments as the drawing pass
  // below, or drawn triangles could fall outside the scratch area.
  Box box;
  int64_t submitted = 0;
  for (int32_t i = 0; i < m->limb_count; i++) {
    if (!mats[i].visible) continue;
    const Batch b = {&mats[i].world, &m->display_lists[mats[i].display_list], v.alpha_scale};
    widen_box(&v, b, near_distance, &box);
    submitted += b.list->triangle_count;
  }
  const int32_t attachments = attachment_count(&v);
  for (int32_t i = 0; i < attachments; i++) {
    const HostMeshAttachment* a = &v.attachments[i];
    if (!valid_attachment(m, a)) continue;
    const Batch b = {&a->matrix, &m->display_lists[a->display_list], v.alpha_scale * a->alpha};
    widen_box(&v, b, near_distance, &box);
    submitted += b.list->triangle_count;
  }
  mesh_stat_add(&stats->triangles_submitted, submitted);
  if (submitted == 0 || !isfinite(box.min_x) || !isfinite(box.max_x) || !isfinite(box.min_y) ||
      !isfinite(box.max_y))
    return 0;

  Region drawn;
  // Leaves a margin around the box, with right and bottom exclusive. A box from 10.3 to 20.6 gives
  // 9 to 23, so pixels 9 to 22, before the region cuts it.
  drawn.left = clamp_to(floor((double)box.min_x) - 1, region.left, region.right);
  drawn.top = clamp_to(floor((double)box.min_y) - 1, region.top, region.bottom);
  drawn.right = clamp_to(ceil((double)box.max_x) + 2, region.left, region.right);
  drawn.bottom = clamp_to(ceil((double)box.max_y) + 2, region.top, region.bottom);
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return 0;

  // Sample indices stay inside int32.
  if ((int64_t)(drawn.right - drawn.left) * samples > INT32_MAX || (int64_t)(drawn.bottom - drawn.top) * samples > INT32_MAX)
    return 0;
  MeshScratch s;
  s.left = drawn.left, s.top = drawn.top, s.samples = samples;
  s.width = (drawn.right - drawn.left) * samples;
  s.height = (drawn.bottom - drawn.top) * samples;
  const size_t count = (size_t)s.width * (size_t)s.height;
  s.depth = (float*)malloc(count * sizeof(float));
  s.color = (uint32_t*)calloc(count, sizeof(uint32_t));
  s.covered = (uint8_t*)calloc(count, 1);
  // Any of the three may be null here; free accepts that.
  if (!s.depth || !s.color || !s.covered) {
    free(s.depth), free(s.color), free(s.covered);
    return 0;
  }
  // Infinite depth lets the first sample at each place pass the test, while the zeroed covered
  // flags mark every sample as empty.
  for (size_t i = 0; i < count; i++) s.depth[i] = INFINITY;

  for (int32_t i = 0; i < m->limb_count; i++) {
    if (!mats[i].visible) continue;
    mesh_stat_add(&stats->limbs_drawn, 1);
    const Batch b = {&mats[i].world, &m->display_lists[mats[i].display_list], v.alpha_scale};
    draw_batch(&v, b, near_distance, &s, stats);
  }
  // Attachments share the depth and colour buffers with the limbs and come after them, so
  // translucent ones blend over the limbs already drawn.
  for (int32_t i = 0; i < attachments; i++) {
    const HostMeshAttachment* a = &v.attachments[i];
    if (!valid_attachment(m, a)) continue;
    const Batch b = {&a->matrix, &m->display_lists[a->display_list], v.alpha_scale * a->alpha};
    draw_batch(&v, b, near_distance, &s, stats);
  }
  const int32_t written = resolve(&v, &s, drawn, stats);
  stats->pixels_written = written;
  free(s.depth), free(s.color), free(s.covered);
  return written;
}

}  // namespace

extern "C" int32_t host_mesh_render(const HostMeshView* view) {
  if (!view) return 0;
  HostMeshStats local;
  HostMeshStats* stats = view->stats ? view->stats : &local;
  // Cleared before the other checks, so a refused call reports empty stats rather than those of an
  // earlier frame.
  clear_stats(stats);
  const HostMesh* m = view->model;
  if (!m || !view->pixels || !view->project || view->width <= 0 || view->height <= 0 ||
      (int64_t)view->stride < 4 * (int64_t)view->width)
    return 0;
  HostMeshLimbMatrix* mats = (HostMeshLimbMatrix*)malloc(sizeof(HostMeshLimbMatrix) * (size_t)m->limb_count);
  if (!mats) return 0;
  // The matrices are indexed by limb and last for this call only, so each render reflects the view
  // as it is now.
  host_mesh_evaluate(view, mats);
  const int32_t written = render_with(view, mats, stats);
  free(mats);
  return written;
}
