/*
 * Turns the current field into a finished picture and hands it to the output table.
 * present_picture settles the width factor, takes a buffer from g_output_ops or, in compose-only
 * mode, a private one, and has compose_picture_into fill it from the title's hooks or the g_source
 * callbacks. Pictures within PRESENT_STAGING_LIMIT pass through g_staging, where blending happens,
 * before being copied to the real buffer. All state is file-level and unlocked, and the picture
 * getters return pointers into it that present_shutdown invalidates.
 */
#include "host/present.h"

#include <stdio.h>
#include <string.h>

#include <new>
#include <vector>

#include "host/frame_blender.h"
#include "host/frame_dump.h"
#include "host/game_descriptor.h"
#include "host/host_config.h"
#include "host/host_log.h"
#include "host/output_method.h"
#include "host/present_state.h"

namespace {

PresentSource g_source = {};
FrameBlender* g_blender = nullptr;
bool g_have_blend_counter = false;
uint32_t g_blend_counter = 0;
// Both vectors only grow, so they can be larger than the current picture; g_last_w and g_last_h
// tell how much of g_last is valid.
std::vector<uint32_t> g_staging;
std::vector<uint32_t> g_last;
int32_t g_last_w = 0, g_last_h = 0;
bool g_compose_only = false;
std::vector<uint32_t> g_compose_only_buf;
int32_t g_compose_only_w = 0, g_compose_only_h = 0;
float g_alpha = 1.0f;

// 2048 x 480 pixels of 4 bytes are 3,932,160 bytes, exactly PRESENT_STAGING_LIMIT, so a picture
// accepted for compose-only mode is never too big for staging.
constexpr int32_t kMaxComposeOnlyWidth = 2048;
constexpr int32_t kMaxComposeOnlyHeight = 480;

// A failed allocation becomes false, so callers skip a step instead of letting an exception cross
// the extern "C" functions.
bool grow(std::vector<uint32_t>& v, size_t n) {
  if (v.size() >= n) return true;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void copy_rows(uint32_t* dst, int32_t dst_pitch, const uint32_t* src, int32_t src_pitch,
               int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; y++)
    memcpy((uint8_t*)dst + (size_t)y * (size_t)dst_pitch,
           (const uint8_t*)src + (size_t)y * (size_t)src_pitch, (size_t)width * 4);
}

// Without wide_picture the pair covers 256 columns, and hires_pair_compose leaves any margins
// black.
int32_t base_width() {
  const GameDescriptor* d = host_descriptor();
  return (d && d->wide_picture) ? g_picture.width : 256;
}

}  // namespace

// The table is copied, so the caller's struct may go away; null empties every slot.
extern "C" void present_source_set(const PresentSource* source) {
  g_source = source ? *source : PresentSource{};
}

extern "C" bool frame_blend_active(void) {
  const GameDescriptor* d = host_descriptor();
  return g_settings.frame_blend && !(d && d->no_frame_blend);
}

extern "C" void frame_blend_apply(void) {
  if (!g_blender) g_blender = frame_blender_create();
  if (!g_blender) {
    fprintf(stderr, "[video] frame blending unavailable (out of memory)\n");
    g_settings.frame_blend = false;
    return;
  }
  frame_blender_reset(g_blender);
  g_have_blend_counter = false;
  if (frame_blend_active()) host_log("frame blending on ([Graphics] FrameBlend)");
}

// A title that composes its own picture gets hi-res only if it also has a compose_hires hook;
// otherwise its field stays single width.
extern "C" bool hires_wanted(void) {
  HiresField f;
  if (!g_source.hires_field || !g_source.hires_field(&f)) return false;
  const GameDescriptor* d = host_descriptor();
  return !(d && d->compose_picture) || (d && d->compose_hires);
}

extern "C" bool hires_pair_compose(uint32_t* destination, int32_t pitch) {
  HiresField f = {};
  if (!g_source.hires_field || !g_source.hires_field(&f)) return false;
  const GameDescriptor* d = host_descriptor();
  const int32_t w0 = base_width();
  const int32_t h = g_picture.height;
  if (d && d->compose_hires) {
    ComposeHiresRequest req = {destination, pitch,        f.main_picture, f.second_picture,
                               f.line_hires, f.main_pitch, f.second_pitch, w0,
                               h,           g_alpha};
    if (d->compose_hires(&req)) return true;
  }
  const int32_t w = f.live_width;
  // Each column becomes two 4-byte pixels, hence 8 * w bytes per row. The margin w - w0 must be
  // even so it splits equally.
  if (!destination || !f.main_picture || !f.second_picture || !f.line_hires || w0 <= 0 || w < w0 ||
      (w - w0) % 2 != 0 || h < 1 || h > 240 || pitch < 8 * w || f.main_pitch < 4 * w0 ||
      f.second_pitch < 4 * w0)
    return false;
  // With w = 352 and w0 = 256 the left margin is 48 columns, so drawing starts at output pixel 96
  // of 704.
  const int32_t start = 2 * ((w - w0) / 2);
  for (int32_t i = 0; i < h; i++) {
    uint32_t* out = (uint32_t*)((uint8_t*)destination + (size_t)i * (size_t)pitch);
    memset(out, 0, (size_t)(2 * w) * 4);
    const uint32_t* main_row = (const uint32_t*)((const uint8_t*)f.main_picture + (size_t)i * (size_t)f.main_pitch);
    const uint32_t* second_row =
        (const uint32_t*)((const uint8_t*)f.second_picture + (size_t)i * (size_t)f.second_pitch);
    // The flags are kept by the line the PPU drew, one below the row.
    const bool hires = f.line_hires[(i + 1) % 240] != 0;
    // The second picture supplies the left pixel of each pair and the main picture the right one;
    // on a normal line both are the main pixel, which just doubles it.
    for (int32_t j = 0; j < w0; j++) {
      out[start + 2 * j] = hires ? second_row[j] : main_row[j];
      out[start + 2 * j + 1] = main_row[j];
    }
  }
  return true;
}

extern "C" void compose_picture_into(uint32_t* destination, int32_t pitch) {
  const GameDescriptor* d = host_descriptor();
  if (g_picture.hmul == 2 && hires_wanted()) {
    if (!hires_pair_compose(destination, pitch)) host_fatal("Invalid hi-res frame surface");
    return;
  }
  int32_t src_pitch = 0;
  const uint32_t* ppu = g_source.picture ? g_source.picture(&src_pitch) : nullptr;
  if (d && d->compose_picture) {
    ComposeRequest req = {destination, pitch, ppu, g_picture.width, g_picture.height, g_alpha};
    // A hook that answers false falls through to the plain copy below.
    if (d->compose_picture(&req)) return;
  }
  if (g_source.copy_picture) {
    g_source.copy_picture(destination, pitch, g_picture.width, g_picture.height);
  } else if (ppu) {
    copy_rows(destination, pitch, ppu, src_pitch, g_picture.width, g_picture.height);
  } else {
    for (int32_t y = 0; y < g_picture.height; y++)
      memset((uint8_t*)destination + (size_t)y * (size_t)pitch, 0, (size_t)g_picture.width * 4);
  }
}

extern "C" void present_picture(void) {
  // hmul must be set before composing, because compose_picture_into takes the hi-res path only
  // when it is 2.
  const int32_t m = hires_wanted() ? 2 : 1;
  g_picture.hmul = m;
  const int32_t width = g_picture.width * m;
  const int32_t height = g_picture.height;

  uint32_t* buffer = nullptr;
  int32_t pitch = 0;
  if (g_compose_only) {
    if (width <= kMaxComposeOnlyWidth && height <= kMaxComposeOnlyHeight &&
        grow(g_compose_only_buf, (size_t)kMaxComposeOnlyWidth * kMaxComposeOnlyHeight)) {
      buffer = g_compose_only_buf.data();
      pitch = width * 4;
      g_compose_only_w = width;
      g_compose_only_h = height;
    }
  } else if (g_output_ops.acquire_buffer) {
    g_output_ops.acquire_buffer(width, height, &buffer, &pitch);
  }
  if (!buffer) {
    if (!g_compose_only && g_output_ops.present) g_output_ops.present();
    return;
  }

  const size_t bytes = (size_t)width * (size_t)height * 4;
  const bool small = bytes <= PRESENT_STAGING_LIMIT;
  // If staging is refused or cannot be allocated, the picture is composed straight into the buffer
  // and blending is skipped.
  const bool staged = small && grow(g_staging, bytes / 4);
  uint32_t* target = staged ? g_staging.data() : buffer;
  const int32_t target_pitch = staged ? width * 4 : pitch;
  compose_picture_into(target, target_pitch);

  if (staged && frame_blend_active() && g_blender) {
    // An unchanged field counter means the same field is being presented again, so it goes to the
    // repeat call rather than entering the blender as a new one.
    if (g_have_blend_counter && g_blend_counter == g_host_field_counter) {
      frame_blender_blend_repeat(g_blender, target, width, height, target_pitch);
    } else {
      frame_blender_blend_new(g_blender, target, width, height, target_pitch);
      g_blend_counter = g_host_field_counter;
      g_have_blend_counter = true;
    }
  }

  if (small && grow(g_last, bytes / 4)) {
    copy_rows(g_last.data(), width * 4, target, target_pitch, width, height);
    g_last_w = width;
    g_last_h = height;
  }

  uint32_t frame = g_source.frame_counter ? g_source.frame_counter() : g_host_field_counter;
  // The counter holds frames already run, so after the first frame it is 1 and the dump is
  // numbered 0.
  if (frame > 0) frame--;
  framedump_picture(frame, target, target_pitch, width, height);
  if (g_source.ppu) framedump_ppu(frame, g_source.ppu());

  if (staged) copy_rows(buffer, pitch, target, target_pitch, width, height);
  if (g_compose_only) return;
  if (g_output_ops.present) g_output_ops.present();
}

extern "C" void present_compose_only_set(bool on) { g_compose_only = on; }

// The buffer gets its full size on first use, so the pointer holds until shutdown, but the next
// compose overwrites the pixels.
extern "C" const uint32_t* present_compose_only_picture(int32_t* width, int32_t* height) {
  *width = g_compose_only_w;
  *height = g_compose_only_h;
  return g_compose_only_w > 0 ? g_compose_only_buf.data() : nullptr;
}

extern "C" const uint32_t* present_last_picture(int32_t* width, int32_t* height) {
  *width = g_last_w;
  *height = g_last_h;
  return g_last_w > 0 ? g_last.data() : nullptr;
}

extern "C" void present_alpha_set(float alpha) { g_alpha = alpha; }

extern "C" void present_shutdown(void) {
  frame_blender_destroy(g_blender);
  g_blender = nullptr;
  g_have_blend_counter = false;
  // Swapping with an empty vector releases the memory; clear() would keep the capacity.
  std::vector<uint32_t>().swap(g_staging);
  std::vector<uint32_t>().swap(g_last);
  std::vector<uint32_t>().swap(g_compose_only_buf);
  g_last_w = g_last_h = 0;
  g_compose_only_w = g_compose_only_h = 0;
}
