// The layer compositor's frame: the scale it offers the title, the
// composition of one frame into a texture, and its counters.
#include "gpu/layers/gpu_layers.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>

#include "gpu/presenter/gl_objects.h"
#include "gpu/layers/gpu_layers_state.h"
#include "gpu/presenter/presenter_state.h"
#include "runtime/text/env_value.h"

namespace {

// Keeps one pointer and copies nothing: a second submit before the take replaces the first, and
// the frame, its layers and their pixels must stay valid until the compose has read them.
GpuLayerFrame* g_pending = nullptr;
// Read once per process: a later change of the environment does not count.
bool g_switch_read = false, g_switch_off = false;

// Each refusal in gpu_layers_scale returns through here, so that gpu_layers_native_size turns
// false together with the scale of 0.
int32_t off() {
  g_layers.native_width = g_layers.native_height = 0;
  return 0;
}

bool any_kind(const GpuLayerFrame* f, uint32_t kind) {
  for (uint32_t i = 0; i < f->layer_count; i++)
    if (f->layers[i].kind == kind) return true;
  return false;
}

// Uploading right before each draw matters: gpu_layer_upload leaves the slot's texture bound, and
// the draw samples that binding. A layer that fails its checks is skipped and the rest still draw.
// Array order decides ties alone, because compose sets a strict depth comparison that keeps the
// earlier layer.
void draw_kind(const GpuLayerFrame* f, uint32_t kind, GpuLayerProgram* program, int32_t w, int32_t h) {
  for (uint32_t i = 0; i < f->layer_count; i++) {
    const GpuLayer& l = f->layers[i];
    if (l.kind == kind && gpu_layer_upload(&l)) gpu_layer_draw(program, &l, f->scale, w, h, 0);
  }
}

bool compose(const GpuLayerFrame* f, ShaderFrameTexture* out) {
  if (!gpu_layers_init_programs() || !g_layers.ready || !f || f->scale < 1 || f->scale > 8 || !f->palette)
    return false;
  // The products are formed in 64 bits so that a huge size cannot wrap past the check. The limit
  // of 0xFFFF exists because the result's size is returned in 16-bit fields.
  const int64_t wc64 = (int64_t)f->width * f->scale, hc64 = (int64_t)f->height * f->scale;
  if (wc64 <= 0 || hc64 <= 0 || wc64 > 0xFFFF || hc64 > 0xFFFF) return false;
  const int32_t W = (int32_t)wc64, H = (int32_t)hc64;
  if (!gpu_layers_ensure_framebuffer(W, H)) return false;

  // The palette stays on unit 1, where the lut uniform points; unit 0 is selected again afterwards
  // because layer textures are bound there.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g_layers.palette_texture);
  // The version starts at 0, which a first frame may also carry, so the separate flag forces the
  // first upload.
  if (!g_layers.palette_uploaded || f->palette_version != g_layers.palette_version) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GPU_LAYER_PALETTE_WIDTH, GPU_LAYER_PALETTE_HEIGHT, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, f->palette);
    g_layers.palette_version = f->palette_version;
    g_layers.palette_uploaded = true;
    g_layers.uploads++;
    g_layers.bytes += (uint64_t)GPU_LAYER_PALETTE_WIDTH * GPU_LAYER_PALETTE_HEIGHT * 4;
  }
  glActiveTexture(GL_TEXTURE0);

  glBindVertexArray(g_layers.vao);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  // Clears obey the colour and depth masks, and depth is written just while the depth test is on,
  // so all three are set before the first pass.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glViewport(0, 0, W, H);

  const bool resolved = any_kind(f, GPU_LAYER_RESOLVED);
  if (resolved) {
    // An integer target: a float clear colour would be undefined there.
    glBindFramebuffer(GL_FRAMEBUFFER, g_layers.index_fb);
    const GLuint zero[4] = {0, 0, 0, 0};
    const GLfloat one = 1.0f;
    glClearBufferuiv(GL_COLOR, 0, zero);
    glClearBufferfv(GL_DEPTH, 0, &one);
    // Against a depth cleared to 1, the smallest low twelve bits of z win: order 5 beats order 9,
    // and equal orders keep the layer drawn first.
    glDepthFunc(GL_LESS);
    draw_kind(f, GPU_LAYER_RESOLVED, &g_layers.resolve, W, H);
  }

  // The depth renderbuffer is shared: this clear ends the index pass's depth.
  glBindFramebuffer(GL_FRAMEBUFFER, g_layers.colour_fb);
  // A clipped layer leaves the scissor test on, and glClear would then clear just that rectangle.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(0.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The comparison is now reversed: depth is cleared to 0, even z = 0 lies above it, and the
  // largest z wins.
  glDepthFunc(GL_GREATER);
  draw_kind(f, GPU_LAYER_INDEXED, &g_layers.palette, W, H);

  if (resolved) {
    // The index buffer is drawn as one layer covering the whole picture at scale 1. Its zeroed
    // clip means no scissor, and pixels no resolved layer wrote hold 0, lack the opaque flag and
    // are discarded.
    glBindTexture(GL_TEXTURE_2D, g_layers.index_tex);
    GpuLayer whole = {};
    whole.width = W;
    whole.height = H;
    gpu_layer_draw(&g_layers.palette, &whole, 1, W, H, 1);
  }

  // Direct pixels write depth 1.0, above the highest indexed depth of 65536/65537, so they cover
  // the indexed ones; among themselves the first drawn stays.
  draw_kind(f, GPU_LAYER_DIRECT, &g_layers.direct, W, H);

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClearDepth(1.0);
  g_layers.result = g_layers.colour_tex;

  // If softening fails, the result remains the unsoftened picture and the compose still succeeds.
  if (f->soften_amount > 0.004f && gpu_layers_soften(W, H, f->soften_amount, f->soften_radius))
    g_layers.result = g_layers.soften_tex;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(g_gl.quad_vao);
  glUseProgram(0);
  g_layers.composes++;
  out->texture = g_layers.result;
  out->width = (uint16_t)W;
  out->height = (uint16_t)H;
  return true;
}

}  // namespace

extern "C" int32_t gpu_layers_scale(int32_t nw, int32_t nh) {
  if (!g_switch_read) {
    g_switch_read = true;
    bool on = true;
    env_switch("gpu_layers", "QUILLON_GPU_LAYERS", "on", &on);
    g_switch_off = !on;
  }
  if (!g_gl.window || !g_gl.context || nw <= 0 || nh <= 0 || g_switch_off) return off();
  // After a failed program build or an incomplete framebuffer, layers stay off until
  // gpu_layers_destroy clears both flags.
  if (g_layers.attempted && !g_layers.ready) return off();
  int32_t W = 0, H = 0;
  gl_output_drawable_size(&W, &H);
  int32_t vp[4];
  gl_output_compute_viewport(nw, nh, W, H, vp);
  // The largest whole multiple that fits the viewport both ways: 320 x 224 in 1280 x 960 gives
  // min(4, 4) = 4.
  const int32_t scale = std::min(std::min(vp[2] / nw, vp[3] / nh), 8);
  if (scale < 2) return off();
  // Building everything here lets a failure show as scale 0, before a frame is made at that scale.
  if (!gpu_layers_init_programs() || !gpu_layers_ensure_framebuffer(nw * scale, nh * scale)) return off();
  // The two calls above may have changed the texture binding, so the frame texture is bound again.
  glBindTexture(GL_TEXTURE_2D, g_gl.frame_texture.texture);
  g_layers.native_width = nw;
  g_layers.native_height = nh;
  return scale;
}

extern "C" void gpu_layers_reset_scale(void) { g_layers.native_width = g_layers.native_height = 0; }

extern "C" void gpu_layers_submit(GpuLayerFrame* frame) { g_pending = frame; }

extern "C" GpuLayerFrame* gpu_layers_take_pending(void) {
  GpuLayerFrame* f = g_pending;
  g_pending = nullptr;
  return f;
}

extern "C" bool gpu_layers_compose(GpuLayerFrame* frame, ShaderFrameTexture* out) {
  // The clock covers the time spent issuing the GL calls; nothing here waits for the GPU to finish
  // them.
  const auto start = std::chrono::steady_clock::now();
  const bool ok = compose(frame, out);
  // Every frame taken counts in the timing, failed ones too.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  g_layers.total_ms += ms;
  g_layers.max_ms = std::max(g_layers.max_ms, ms);
  if (ms > 2.0) g_layers.over_2ms++;
  return ok;
}

extern "C" bool gpu_layers_native_size(int32_t* width, int32_t* height) {
  *width = g_layers.native_width;
  *height = g_layers.native_height;
  return *width > 0 && *height > 0;
}

extern "C" void gpu_layers_report(uint64_t* composes, uint64_t* uploads, uint64_t* bytes_uploaded) {
  if (composes) *composes = g_layers.composes;
  if (uploads) *uploads = g_layers.uploads;
  if (bytes_uploaded) *bytes_uploaded = g_layers.bytes;
  if (!g_layers.reported && g_layers.composes > 0) {
    g_layers.reported = true;
    fprintf(stderr, "[gpu-layers] compose avg %.3f ms max %.2f ms, composes over 2 ms %llu, texture allocations %llu\n",
            g_layers.total_ms / (double)g_layers.composes, g_layers.max_ms, (unsigned long long)g_layers.over_2ms,
            (unsigned long long)g_layers.allocations);
  }
}

extern "C" uint64_t gpu_layers_allocations(void) { return g_layers.allocations; }

// Reports the storage size, which is rounded up to 64 and may exceed the layer last uploaded. On
// false the outputs are left untouched.
extern "C" bool gpu_layers_slot_allocation(uint32_t slot, int32_t* width, int32_t* height) {
  if (slot >= GPU_LAYER_SLOTS || g_layers.slots[slot].alloc_kind < 0) return false;
  *width = g_layers.slots[slot].alloc_width;
  *height = g_layers.slots[slot].alloc_height;
  return true;
}

extern "C" void gpu_layers_destroy(void) {
  g_pending = nullptr;
  // Deletion comes first because the object names live in the state that the next line overwrites.
  // The pending frame is dropped, not freed.
  gpu_layers_delete_objects();
  g_layers = GpuLayersState{};
}
