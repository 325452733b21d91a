// The presentation hooks: the latest good field's layer pictures placed for
// the picture's phase and handed to the presenter. Pictures are never
// copied; only origins change between the pictures of one field.
#include "title/layers/present.h"

#include <cstring>

#include "host/video/present.h"
#include "title/layers/layer_builder.h"
#include "title/layers/layer_settings.h"
#include "title/layers/schedule.h"
#include "title/screen.h"

namespace {

// Written by layers_gate and read by the rounding and composing code, so a frame must be composed
// after the gate has run for that picture.
int32_t g_scale = 0;
GpuLayerFrame g_frame;
// Room for the backdrop, three backgrounds, LAYER_GROUPS groups and the mask. add_layer does no
// bounds check, so this sum has to grow with any new layer. g_frame.layers points here, so a
// returned frame holds until the next compose.
GpuLayer g_layers[1 + 3 + LAYER_GROUPS + 1];

// Takes the next free entry and advances count. The origin stays zero after the memset, which is
// what the screen-sized backdrop and mask rely on; the other layers set theirs afterwards.
GpuLayer& add_layer(uint32_t& count, const void* pixels, int32_t w, int32_t h, uint32_t slot, uint64_t version,
                    uint32_t kind) {
  GpuLayer& l = g_layers[count++];
  std::memset(&l, 0, sizeof l);
  l.pixels = pixels;
  l.width = w;
  l.height = h;
  l.row_length = (uint32_t)w;
  l.slot = slot;
  l.content_version = version;
  l.kind = kind;
  return l;
}

// The gate goes first: it refreshes g_scale, and a refused size must not make the main thread wait
// for the builder in layers_pick_result.
bool show(int32_t width, int32_t height, double phase, const LayerFieldResult** result, float* t) {
  if (!layers_gate(width, height)) return false;
  *result = layers_pick_result(phase, t);
  return *result != nullptr;
}

}  // namespace

extern "C" {

// Halves move away from zero on both sides, so equal motion left and right rounds alike: 2.5 gives
// 3 and -2.5 gives -3.
int32_t round_half_away(double v) { return v >= 0 ? (int32_t)(v + 0.5) : -(int32_t)(0.5 - v); }

// Turns an offset in field pixels into whole output pixels. At scale 4 an offset of 0.3 becomes
// 1.2 and rounds to 1, a quarter of a field pixel.
int32_t layer_scale_round(float offset) { return round_half_away((double)((float)g_scale * offset)); }

int32_t layers_gate_scale(void) { return g_scale; }

int layers_gate(int32_t width, int32_t height) {
  // layers_mode must be asked before layers_build_only, because its first call is what resolves
  // the build-only flag.
  if (layers_mode() != 1 || layers_build_only() || width != LAYER_SCREEN_W || height != LAYER_SCREEN_H) return 0;
  g_scale = gpu_layers_scale(width, height);
  return g_scale >= 2;
}

// Chooses the field and t together. With f = 0.25 the builder thread mode steps t through 0, 0.25,
// 0.5, 0.75, while the main-thread mode steps through 0.25, 0.5, 0.75, 1.
const LayerFieldResult* layers_pick_result(double phase, float* t) {
  const double f = screen_picture_fraction();
  const bool threaded = layers_thread_mode() == 1;
  // One picture covers the whole field, so there is nothing in between and t is 1.
  if (f >= 0.999999999) {
    if (threaded) layers_wait_builder();
    *t = 1.0f;
    return layers_latest() >= 0 ? layers_result(layers_latest()) : nullptr;
  }
  if (threaded) {
    // Snaps the phase to a multiple of f: with f = 0.25, phase 0.6 gives 2.4 steps, rounds to 2
    // and yields 0.5. Phase 0.95 would reach 1.0 and is held at 0.75, since position 1 belongs to
    // the next field's first picture.
    double p = (double)round_half_away(phase / f) * f;
    if (p > 1.0 - f) p = 1.0 - f;
    *t = p < 0 ? 0.0f : (float)p;
    if (layers_build_pending() && *t < 0.000000001f) {
      // The first picture after a field shows the previous one at its own
      // position, which is where the new field starts: no wait.
      *t = 1.0f;
      return layers_latest() >= 0 ? layers_result(layers_latest()) : nullptr;
    }
    layers_wait_builder();
    // Read again after the wait, because adopting the build may have switched the slot or left
    // none.
    const LayerFieldResult* r = layers_latest() >= 0 ? layers_result(layers_latest()) : nullptr;
    if (r && !r->glide_on) *t = 1.0f;
    return r;
  }
  const LayerFieldResult* r = layers_latest() >= 0 ? layers_result(layers_latest()) : nullptr;
  if (r && r->glide_on) {
    // The field is already built here, so the phase is moved one picture ahead: with f = 0.25,
    // phase 0.5 gives t = 0.75. The result is kept between f and 1.
    double p = (double)round_half_away((phase + f) / f) * f;
    if (p > 1.0) p = 1.0;
    *t = (float)(p < f ? f : p);
  } else {
    *t = 1.0f;
  }
  return r;
}

// Needs a non-null result and a scale set by layers_gate. t = 1 places the layers at the field's
// own positions; u is the share still taken from the previous field.
const GpuLayerFrame* layers_compose_frame(const LayerFieldResult* r, float t) {
  const float u = 1.0f - t;
  const LayerSlot& s = *r->pictures;
  const int32_t margin = LAYER_MARGIN * g_scale;
  // The camera offset stays zero unless the steady camera is active, so the subtractions below
  // then change nothing.
  float cx = 0.0f, cy = 0.0f;
  if (r->steady_camera_active) {
    cx = r->prev_camera_offset[0] * u + r->camera_offset[0] * t;
    cy = r->prev_camera_offset[1] * u + r->camera_offset[1] * t;
  }
  uint32_t count = 0;
  bool moved = false;
  add_layer(count, s.backdrop, LAYER_SCREEN_W, LAYER_SCREEN_H, 0, r->content_version, GPU_LAYER_INDEXED);
  for (int k = 0; k < 3; k++) {
    // A skipped background leaves no gap in g_layers, but the slot number still follows k, so a
    // background keeps its slot whichever others are present.
    if (!((r->bg_content_mask >> k) & 1)) continue;
    GpuLayer& l = add_layer(count, s.bg[k], LAYER_W, LAYER_H, (uint32_t)(1 + k), r->content_version, GPU_LAYER_INDEXED);
    // The step shrinks to zero as t nears 1. A step of 4 at t = 0.25 leaves 3 field pixels, or 12
    // output pixels at scale 4, before the blended residual is taken off.
    float ox = (float)r->bg_step_x[k] * u - (r->bg_prev_residual[k][0] * u + r->bg_residual[k][0] * t);
    float oy = (float)r->bg_step_y[k] * u - (r->bg_prev_residual[k][1] * u + r->bg_residual[k][1] * t);
    if (r->bg_follows_camera[k]) {
      ox -= cx;
      oy -= cy;
    }
    const int32_t rx = layer_scale_round(ox), ry = layer_scale_round(oy);
    // Tested after rounding and before the margin, so an offset too small to shift an output pixel
    // does not count as movement.
    moved |= rx != 0 || ry != 0;
    l.origin_x = rx - margin;
    l.origin_y = ry - margin;
  }
  // Bounded by LAYER_GROUPS as well, since g_layers has no room for more. Slots from 8 up stay
  // clear of the backdrop, backgrounds and mask.
  for (int g = 0; g < r->group_count && g < LAYER_GROUPS; g++) {
    GpuLayer& l =
        add_layer(count, s.groups[g], LAYER_W, LAYER_H, (uint32_t)(8 + g), r->content_version, GPU_LAYER_RESOLVED);
    float ox = -(float)r->group_step_x[g] * u, oy = -(float)r->group_step_y[g] * u;
    // A static group still follows its own step but ignores the residuals and the camera. The
    // signs are the reverse of those used for backgrounds.
    if (!r->group_static[g]) {
      ox += r->group_prev_residual[g][0] * u + r->group_residual[g][0] * t - cx;
      oy += r->group_prev_residual[g][1] * u + r->group_residual[g][1] * t - cy;
    }
    const int32_t rx = layer_scale_round(ox), ry = layer_scale_round(oy);
    moved |= rx != 0 || ry != 0;
    l.origin_x = rx - margin;
    l.origin_y = ry - margin;
  }
  // Forced blank or clip to black: without the mask a field that passed
  // the check with black pixels would be shown without them.
  if (r->forced_blank || r->mask_opaque)
    add_layer(count, s.mask, LAYER_SCREEN_W, LAYER_SCREEN_H, 5, r->content_version, GPU_LAYER_DIRECT);

  std::memset(&g_frame, 0, sizeof g_frame);
  g_frame.width = LAYER_SCREEN_W;
  g_frame.height = LAYER_SCREEN_H;
  g_frame.scale = g_scale;
  g_frame.palette = s.lut;
  g_frame.palette_version = r->lut_version;
  g_frame.layer_count = count;
  g_frame.layers = g_layers;
  float amount = 0.0f;
  int radius = 1;
  layers_still_soft(&amount, &radius);
  if (screen_tv_mode()) {
    g_frame.soften_amount = 0.0f;
  } else {
    // Softening fades as the steady camera moves: an amount of 0.4 with motion 0.25 gives 0.3, and
    // motion of 1 or more gives none.
    float m = 0.0f;
    if (r->steady_camera_active) m = r->camera_motion < 1.0f ? r->camera_motion : 1.0f;
    g_frame.soften_amount = amount * (1.0f - m);
  }
  g_frame.soften_radius = radius;
  gpu_layers_submit(&g_frame);
  LayerStats& st = *layers_stats();
  st.frames_submitted++;
  // Counts a frame once, however many of its layers moved.
  if (moved) st.inbetween_pictures++;
  return &g_frame;
}

// Answers 1 only after the destination holds the whole source picture. When no layers can be shown
// it answers 0 and leaves the destination untouched.
int layers_present_copy(uint32_t* destination, int32_t pitch, const uint32_t* source, int32_t width, int32_t height,
                        double phase) {
  const LayerFieldResult* r = nullptr;
  float t = 1.0f;
  if (!destination || !source || !show(width, height, phase, &r, &t)) return 0;
  // Pitch is in bytes, while source rows are packed at width pixels of four bytes.
  for (int32_t y = 0; y < height; y++)
    std::memcpy(reinterpret_cast<uint8_t*>(destination) + (size_t)y * (size_t)pitch, source + (size_t)y * width,
                (size_t)width * 4);
  layers_compose_frame(r, t);
  return 1;
}

int layers_present_submit(uint32_t* destination, int32_t pitch, const uint32_t* source, int32_t width,
                          int32_t height, double phase) {
  (void)destination;
  (void)pitch;
  (void)source;
  const LayerFieldResult* r = nullptr;
  float t = 1.0f;
  // A negative phase is turned away before show, so it neither touches the scale nor waits for the
  // builder. The answer is 0 even when a frame was submitted.
  if (phase >= 0 && show(width, height, phase, &r, &t)) layers_compose_frame(r, t);
  return 0;
}

int layers_compose_picture_hook(struct ComposeRequest* q) {
  if (!q) return 0;
  return layers_present_submit(q->destination, q->pitch, q->picture, q->width, q->height, q->alpha);
}

int layers_in_between_hook(struct InBetweenRequest* q) {
  if (!q) return 0;
  return layers_present_copy(q->destination, q->pitch, q->source, q->width, q->height, q->alpha);
}

}  // extern "C"
