/*
 * Turns the field offered by the registered PresentSource into an output picture, with optional
 * blending, overlays, an HD layer and dumps. present_picture is the main path: it fixes hmul and
 * vmul in g_picture_geometry, composes, keeps a copy in g_last, draws the overlays and presents.
 * present_between and modal_overlay_present build on g_last, so what they show depends on an
 * earlier present_picture. In compose-only mode the same path fills a private buffer and stops
 * before presenting. The functions share file-level state without locks, so the callers have to
 * keep them from overlapping.
 */
#include "host/video/present.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/video/frame_blender.h"
#include "host/diag/frame_dump.h"
#include "host/config/host_config.h"
#include "host/loop/host_state.h"
#include "host/video/interlace_weave.h"
#include "host/video/output_method.h"
#include "host/video/player_view.h"
#include "host/video/present_state.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/ppu/line_capture.h"

namespace {

// A copy of the caller's table; a callback in it may be null and is tested before it is called.
PresentSource g_source = {};
FrameBlender* g_blender = nullptr;
// g_blend_counter means something only while this is true, since 0 is a possible field counter
// too.
bool g_have_blend_counter = false;
uint32_t g_blend_counter = 0;
std::vector<uint32_t> g_staging;
// The picture kept for in-between pictures, modal screens and player views, packed at g_last_w * 4
// bytes a row. The vector may be larger than the picture, so g_last_w and g_last_h give its size,
// and a width of 0 means there is none.
std::vector<uint32_t> g_last;
int32_t g_last_w = 0, g_last_h = 0;
bool g_compose_only = false;
std::vector<uint32_t> g_compose_only_buf;
int32_t g_compose_only_w = 0, g_compose_only_h = 0;
float g_alpha = 1.0f;
uint64_t g_hires_compositions = 0;
uint64_t g_game_compositions = 0;
std::vector<uint32_t> g_field;  // one field of an interlaced picture

OverlaysDrawFn g_overlays = nullptr;
OverlaysDrawFn g_layer_overlays = nullptr;
OverlaysDrawFn g_menu_overlays = nullptr;
PresentHdInputsFn g_hd_inputs = nullptr;
PresentHdHistoryFn g_hd_history_hook = nullptr;
// The HD overlay layer: what the HD renderer draws over its picture,
// premultiplied, 0 where nothing is. Valid from its preparation to the
// hand-over of the same picture.
std::vector<uint32_t> g_hd_layer;
bool g_hd_layer_valid = false;
int32_t g_hd_layer_w = 0, g_hd_layer_h = 0;
LineHistory* g_hd_history = nullptr;
// The line history of the field the guest worker finished last: taken from
// the line capture while no field ran (the worker's next field would free
// it under the presenter), kept for that field's in-between pictures.
LineHistory* g_kept_history = nullptr;
// Not the same as a non-null g_kept_history: a kept null says the field had no history, and stops
// hd_history_source from turning to the live line capture.
bool g_history_kept = false;
// The title's hooks composed the field's picture.
bool g_composed_by_title = false;
bool g_headless = false;
void (*g_mark)(int) = nullptr;
ModalOverlaySources g_modal_sources = {};
std::vector<uint32_t> g_between;
std::vector<uint32_t> g_modal_buf;

void mark(int m) {
  if (g_mark) g_mark(m);
}

// Screenshot and present-log settings, read at the first presentation.
struct DumpSettings {
  bool read = false;
  const char* shot = nullptr;
  unsigned long shot_frame = 1;
  bool shot_done = false;
  const char* dir = nullptr;
  const char* log = nullptr;
  unsigned long from = 0;
  unsigned long to = ~0ul;
  FILE* log_file = nullptr;
  // Set after one failed open, so the log is not tried again at every presentation.
  bool log_failed = false;
  uint32_t index = 0;
} g_dumps;

// A variable set to nothing counts as unset.
const char* env_text(const char* name) {
  const char* v = host_env(name);
  return v && *v ? v : nullptr;
}

// Base 0 takes decimal, hexadecimal and octal: 0x10 is 16 and 010 is 8. Text that is no number
// gives 0, not the fallback.
unsigned long env_number(const char* name, unsigned long fallback) {
  const char* v = env_text(name);
  return v ? strtoul(v, nullptr, 0) : fallback;
}

void dumps_read() {
  if (g_dumps.read) return;
  g_dumps.read = true;
  g_dumps.shot = env_text("SCREENSHOT");
  g_dumps.shot_frame = env_number("SCREENSHOT_FRAME", 1);
  g_dumps.dir = env_text("SCREENSHOT_DIR");
  g_dumps.log = env_text("PRESENT_LOG");
  g_dumps.from = env_number("SCREENSHOT_FROM", 0);
  g_dumps.to = env_number("SCREENSHOT_TO", ~0ul);
}

// The single shot and the numbered series are independent: the first goes by shot_frame alone, the
// second by the from and to range.
void screenshots(const uint32_t* px, int32_t pitch, int32_t width, int32_t height) {
  dumps_read();
  const uint32_t counter = g_host_field_counter;
  // The comparison is >= because no presentation may fall on the exact frame. The done flag is set
  // before the write, so a failed shot is not repeated.
  if (g_dumps.shot && !g_dumps.shot_done && counter >= g_dumps.shot_frame) {
    g_dumps.shot_done = true;
    ppm_write(g_dumps.shot, px, pitch, width, height, counter, true);
  }
  if (!(g_dumps.dir || g_dumps.log) || counter < g_dumps.from || counter > g_dumps.to) return;
  if (!g_dumps.log_file && !g_dumps.log_failed) {
    char path[1024];
    if (g_dumps.log) {
      snprintf(path, sizeof path, "%s", g_dumps.log);
    } else if (snprintf(path, sizeof path, "%s/presents.csv", g_dumps.dir) >= (int)sizeof path) {
      // A path that does not fit is emptied rather than used cut short, which leads to log_failed
      // below.
      path[0] = 0;
    }
    g_dumps.log_file = path[0] ? fopen(path, "w") : nullptr;
    if (g_dumps.log_file)
      fputs("present,frame,alpha,crc32,luma\n", g_dumps.log_file);
    else
      g_dumps.log_failed = true;
  }
  if (g_dumps.log_file) {
    uint32_t crc = 0;
    uint64_t sum = 0;
    for (int32_t y = 0; y < height; y++) {
      const uint32_t* row = (const uint32_t*)((const uint8_t*)px + (size_t)y * (size_t)pitch);
      // Row by row over the visible width, so padding between rows does not change the checksum.
      crc = crc32_update(crc, row, (size_t)width * 4);
      for (int32_t x = 0; x < width; x++)
        sum += ((row[x] >> 16) & 0xFF) + ((row[x] >> 8) & 0xFF) + (row[x] & 0xFF);
    }
    // The plain mean of the three channels from 0 to 255, unweighted: a picture of pure red (255,
    // 0, 0) gives 85.000.
    const double luma = width > 0 && height > 0 ? (double)sum / ((double)width * 3.0 * height) : 0.0;
    fprintf(g_dumps.log_file, "%u,%u,%.4f,%08x,%.3f\n", g_dumps.index, counter, (double)g_alpha, crc, luma);
    // Flushed per row, so the log is complete up to the last presentation if the host ends
    // abruptly.
    fflush(g_dumps.log_file);
  }
  if (g_dumps.dir) {
    char path[1024];
    if (snprintf(path, sizeof path, "%s/present_%06u.ppm", g_dumps.dir, g_dumps.index) < (int)sizeof path)
      ppm_write(path, px, pitch, width, height, counter, false);
  }
  // Counts just the presentations that got past the range check, so the log's first column matches
  // the number in the picture's file name.
  g_dumps.index++;
}

// The compose-only buffer is allocated once at this full size, so a later change of picture size
// does not move it.
constexpr int32_t kMaxComposeOnlyWidth = 2048;
constexpr int32_t kMaxComposeOnlyHeight = 480;

// Grows a buffer but does not shrink it, so callers must carry the picture's size separately. When
// memory runs out the old contents stay as they were and the caller picks another way.
bool grow(std::vector<uint32_t>& v, size_t n) {
  if (v.size() >= n) return true;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Pitches are in bytes and may differ between the two sides. The offsets are computed as size_t so
// that they cannot overflow 32 bits.
void copy_rows(uint32_t* dst, int32_t dst_pitch, const uint32_t* src, int32_t src_pitch,
               int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; y++)
    memcpy((uint8_t*)dst + (size_t)y * (size_t)dst_pitch,
           (const uint8_t*)src + (size_t)y * (size_t)src_pitch, (size_t)width * 4);
}

// Width of one layer before any doubling, which hires_pair_compose centres in the live width.
int32_t base_width() {
  const GameDescriptor* d = host_descriptor();
  return (d && d->wide_picture) ? g_picture_geometry.width : 256;
}

}  // namespace

extern "C" void present_source_set(const PresentSource* source) {
  g_source = source ? *source : PresentSource{};
}

extern "C" bool frame_blend_active(void) {
  const GameDescriptor* d = host_descriptor();
  return g_host_settings.frame_blend && !(d && d->no_frame_blend);
}

// The blender's memory of earlier pictures is dropped along with the counter, so the next picture
// starts afresh as a new one. If no blender can be made the setting itself is turned off, and
// later pictures take the unblended path.
extern "C" void frame_blend_apply(void) {
  if (!g_blender) g_blender = frame_blender_create();
  if (!g_blender) {
    fprintf(stderr, "[video] frame blending unavailable (out of memory)\n");
    g_host_settings.frame_blend = false;
    return;
  }
  frame_blender_reset(g_blender);
  g_have_blend_counter = false;
  if (frame_blend_active()) host_log("frame blending on ([Graphics] FrameBlend)");
}

// A title that composes its own pictures gets the doubled width only if it can compose hi-res ones
// as well; otherwise its hook would be bypassed.
extern "C" bool hires_wanted(void) {
  HiresField f;
  if (!g_source.hires_field || !g_source.hires_field(&f)) return false;
  const GameDescriptor* d = host_descriptor();
  return !(d && d->compose_picture) || (d && d->compose_hires);
}

// Returns -1 for no interlace, otherwise the source's field number. A title that composes normal
// pictures but not hi-res ones is kept out, as in hires_wanted.
extern "C" int interlace_wanted(void) {
  const GameDescriptor* d = host_descriptor();
  if (!g_source.interlace_field || (d && d->compose_picture && !d->compose_hires)) return -1;
  return g_source.interlace_field();
}

extern "C" uint64_t present_hires_compositions(void) { return g_hires_compositions; }
extern "C" uint64_t present_game_compositions(void) { return g_game_compositions; }

// Interleaves two layers into a picture of twice the width. On a hi-res line the second layer
// gives the left pixel of a pair and the main layer the right one; on other lines the main pixel
// fills both.
extern "C" bool hires_pair_compose(uint32_t* destination, int32_t pitch) {
  HiresField f = {};
  if (!g_source.hires_field || !g_source.hires_field(&f)) return false;
  const GameDescriptor* d = host_descriptor();
  const int32_t w0 = base_width();
  const int32_t h = g_picture_geometry.height;
  if (d && d->compose_hires) {
    ComposeHiresRequest req = {destination, pitch,        f.main_picture, f.second_picture,
                               f.line_hires, f.main_pitch, f.second_pitch, w0,
                               h,           g_alpha};
    // A hook that declines leaves the picture to the host's own interleaving below.
    if (d->compose_hires(&req)) return true;
  }
  const int32_t w = f.live_width;
  // An output row holds 2 * w pixels of 4 bytes, hence 8 * w. The margin must be even to split
  // equally, and the height is held to the 240 line flags.
  if (!destination || !f.main_picture || !f.second_picture || !f.line_hires || w0 <= 0 || w < w0 ||
      (w - w0) % 2 != 0 || h < 1 || h > 240 || pitch < 8 * w || f.main_pitch < 4 * w0 ||
      f.second_pitch < 4 * w0)
    return false;
  // With w0 = 256 and w = 352 the margin is 48 pixels a side, so start is 96: the layers fill 96
  // to 607 of 704 pixels and the cleared row leaves the rest black.
  const int32_t start = 2 * ((w - w0) / 2);
  // Row i goes by flag i + 1; for row 239 the modulo wraps to flag 0 instead of reading past the
  // end.
  for (int32_t i = 0; i < h; i++) {
    uint32_t* out = (uint32_t*)((uint8_t*)destination + (size_t)i * (size_t)pitch);
    memset(out, 0, (size_t)(2 * w) * 4);
    const uint32_t* main_row = (const uint32_t*)((const uint8_t*)f.main_picture + (size_t)i * (size_t)f.main_pitch);
    const uint32_t* second_row =
        (const uint32_t*)((const uint8_t*)f.second_picture + (size_t)i * (size_t)f.second_pitch);
    // The flags are kept by the line the PPU drew, one below the row.
    const bool hires = f.line_hires[(i + 1) % 240] != 0;
    for (int32_t j = 0; j < w0; j++) {
      out[start + 2 * j] = hires ? second_row[j] : main_row[j];
      out[start + 2 * j + 1] = main_row[j];
    }
  }
  return true;
}

namespace {

// One field's picture, (width x hmul) x height.
void compose_field_into(uint32_t* destination, int32_t pitch) {
  // Sources are tried in order: the hi-res pair, the title's own composition, the source's copy
  // function, the raw PPU picture, and finally black. The width multiplier must already be set,
  // because the hi-res branch writes twice the width.
  const GameDescriptor* d = host_descriptor();
  if (g_picture_geometry.hmul == 2 && hires_wanted()) {
    if (!hires_pair_compose(destination, pitch)) host_fatal("Invalid hi-res frame surface");
    g_composed_by_title = d && d->compose_hires;
    g_hires_compositions++;
    return;
  }
  int32_t src_pitch = 0;
  const uint32_t* ppu = g_source.picture ? g_source.picture(&src_pitch) : nullptr;
  if (d && d->compose_picture) {
    ComposeRequest req = {destination, pitch, ppu, g_picture_geometry.width, g_picture_geometry.height, g_alpha};
    // False means the title declines this field, and the sources below take over.
    if (d->compose_picture(&req)) {
      g_composed_by_title = true;
      g_game_compositions++;
      return;
    }
  }
  if (g_source.copy_picture) {
    g_source.copy_picture(destination, pitch, g_picture_geometry.width, g_picture_geometry.height);
  } else if (ppu) {
    copy_rows(destination, pitch, ppu, src_pitch, g_picture_geometry.width, g_picture_geometry.height);
  } else {
    for (int32_t y = 0; y < g_picture_geometry.height; y++)
      memset((uint8_t*)destination + (size_t)y * (size_t)pitch, 0, (size_t)g_picture_geometry.width * 4);
  }
}

}  // namespace

// Writes hmul * width by vmul * height pixels, so both multipliers have to be set and the
// destination sized to match before the call.
extern "C" void compose_picture_into(uint32_t* destination, int32_t pitch) {
  g_composed_by_title = false;
  const int field = g_picture_geometry.vmul == 2 ? interlace_wanted() : -1;
  if (field < 0) {
    compose_field_into(destination, pitch);
    return;
  }
  // Interlace: this field's rows between the previous field's.
  const int32_t w = g_picture_geometry.width * (g_picture_geometry.hmul > 0 ? g_picture_geometry.hmul : 1), h = g_picture_geometry.height;
  int32_t ww = 0, wh = 0;
  const uint32_t* woven = nullptr;
  if (grow(g_field, (size_t)w * (size_t)h)) {
    // The field is composed into a packed buffer of its own because the weave needs it apart from
    // the field before: 256 x 224 fields give a 256 x 448 picture.
    compose_field_into(g_field.data(), w * 4);
    if (interlace_weave_field(g_field.data(), w * 4, w, h, field == 1)) woven = interlace_weave_picture(&ww, &wh);
  }
  // The woven size is checked before the copy, which would otherwise read beyond a smaller
  // picture.
  if (woven && ww == w && wh == 2 * h) {
    copy_rows(destination, pitch, woven, w * 4, w, 2 * h);
    return;
  }
  // Without memory for the weave each row is shown twice.
  compose_field_into(destination, 2 * pitch);
  // The doubled pitch put field row i at output row 2 * i; the copy fills the one below, so field
  // row 3 ends up in rows 6 and 7.
  for (int32_t i = 0; i < h; i++) {
    uint8_t* row = (uint8_t*)destination + (size_t)(2 * i) * (size_t)pitch;
    memcpy(row + pitch, row, (size_t)w * 4);
  }
}

// Clearing the flag sends hd_history_source back to the live line capture.
void kept_history_drop() {
  history_free(g_kept_history);
  g_kept_history = nullptr;
  g_history_kept = false;
}

// The history the HD renderer may redraw this picture from: the title's, or
// the host's line capture for a picture no title hook composed (while the
// worker runs a field, the one kept from the field before it).
const LineHistory* hd_history_source() {
  const GameDescriptor* d = host_descriptor();
  if (d && d->hd_line_history) return d->hd_line_history();
  if (g_composed_by_title) return nullptr;
  // Returned even when null; the live capture may by now belong to the next field.
  if (g_history_kept) return g_kept_history;
  return g_source.line_history ? g_source.line_history() : nullptr;
}

// The HD overlay layer of a picture of width x height: valid with a history
// drawn at that size (m = 1), without one for a title that draws its HD
// pictures itself, and for a title that composes pictures (its GPU layers
// replace the frame buffer, and with it the HUD drawn there). It starts
// cleared: the presenter takes it as a premultiplied overlay, and the
// history's own colours there would be added to every re-rendered pixel;
// the HUD is composited into it afterwards.
void hd_layer_prepare(int32_t m, int32_t width, int32_t height) {
  // Invalidated first, so that each early return below leaves no layer from an earlier picture.
  g_hd_layer_valid = false;
  g_hd_history = nullptr;
  if (!g_hd_inputs) return;
  const GameDescriptor* d = host_descriptor();
  // A redraw from history needs an undoubled picture and no blending: the history describes a
  // single field, not a mix of several.
  const bool hd = m == 1 && g_host_settings.mode7_enabled && !frame_blend_active();
  const LineHistory* history = hd ? hd_history_source() : nullptr;
  LineHistoryView view;
  // A history of another size is ignored, since its lines would not fit this layer.
  const bool matches = history && history_describe(history, &view) && view.width == (uint32_t)width &&
                       view.lines == (uint32_t)height;
  const bool title_hd = hd && !history && d && d->hd_snapshot_source;
  const bool title_layers = d && d->compose_picture;
  if (!matches && !title_hd && !title_layers) return;
  if (!grow(g_hd_layer, (size_t)width * (size_t)height)) return;
  // Just the part in use is cleared; the vector may be longer after a larger picture.
  std::fill(g_hd_layer.begin(), g_hd_layer.begin() + (ptrdiff_t)width * height, 0u);
  g_hd_layer_w = width;
  g_hd_layer_h = height;
  g_hd_layer_valid = true;
  g_hd_history = matches ? (LineHistory*)history : nullptr;
}

// The layer to the OpenGL presenter; invalid for the next picture.
void hd_layer_hand_over() {
  // The history may be null here, for a layer kept for the title's own drawing; the history hook
  // is then skipped.
  if (g_hd_layer_valid && g_hd_inputs) {
    g_hd_inputs(g_hd_history, g_hd_layer.data(), (uint64_t)g_hd_layer_w * 4);
    if (g_hd_history && g_hd_history_hook) g_hd_history_hook(g_hd_history, g_host_field_counter);
  }
  g_hd_layer_valid = false;
  g_hd_history = nullptr;
}

// The title's extra windows see the picture just presented.
void present_player_views() {
  const GameDescriptor* d = host_descriptor();
  // g_last holds the picture without the HUD, so the views get it that way. A headless run opens
  // no windows.
  if (!d || !d->player_view || g_headless || g_last_w <= 0) return;
  if (!player_views_present(g_host.window, g_last.data(), g_last_w, g_last_h, d->player_view))
    host_fatal("Unable to present a player view");
}

extern "C" void present_picture(void) {
  mark(PRESENT_MARK_BEGIN);
  // Both multipliers are stored before anything is composed, because the compose functions and
  // overlays_draw read them from the geometry.
  const int32_t m = hires_wanted() ? 2 : 1;
  const int32_t v = interlace_wanted() >= 0 ? 2 : 1;
  g_picture_geometry.hmul = m;
  g_picture_geometry.vmul = v;
  // Outside interlace the weave forgets its field, so a later interlaced one is not paired with an
  // old row set.
  if (v == 1) interlace_weave_reset();
  const int32_t width = g_picture_geometry.width * m;
  const int32_t height = g_picture_geometry.height * v;

  uint32_t* buffer = nullptr;
  int32_t pitch = 0;
  if (g_compose_only) {
    // A picture over the limits, or one without memory, leaves buffer null: the call returns below
    // and the previous compose-only picture remains.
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
  mark(2);
  if (!buffer) {
    // Nothing is composed without a buffer and g_last keeps the earlier picture, yet the output
    // method's present still runs.
    if (!g_compose_only && g_output_ops.present) g_output_ops.present();
    return;
  }

  const size_t bytes = (size_t)width * (size_t)height * 4;
  const bool small = bytes <= PRESENT_STAGING_LIMIT;
  // Without blending the kept picture is the composed one: composed there
  // once, it reaches the buffer in one copy. Headless it is the one shown;
  // otherwise the HUD is drawn on the buffer after that copy, so the kept
  // picture stays without it.
  const bool direct = small && !(frame_blend_active() && g_blender) && grow(g_last, bytes / 4);
  // Blending is done on the staging copy alone, so a picture above the limit or without memory for
  // staging is shown unblended.
  const bool staged = !direct && small && grow(g_staging, bytes / 4);
  uint32_t* target = direct ? g_last.data() : staged ? g_staging.data() : buffer;
  int32_t target_pitch = direct || staged ? width * 4 : pitch;
  compose_picture_into(target, target_pitch);

  if (staged && frame_blend_active() && g_blender) {
    // The same field shown again must not enter the blend as a new picture. Counters 100, 100, 101
    // give new, repeat, new.
    if (g_have_blend_counter && g_blend_counter == g_host_field_counter) {
      frame_blender_blend_repeat(g_blender, target, width, height, target_pitch);
    } else {
      frame_blender_blend_new(g_blender, target, width, height, target_pitch);
      g_blend_counter = g_host_field_counter;
      g_have_blend_counter = true;
    }
  }

  if (direct) {
    g_last_w = width;
    g_last_h = height;
    if (!g_headless) {
      copy_rows(buffer, pitch, target, target_pitch, width, height);
      // From here on the overlays and dumps work on the buffer, and g_last is left untouched.
      target = buffer;
      target_pitch = pitch;
    }
  } else if (small && grow(g_last, bytes / 4)) {
    // Kept after blending but before the overlays, which present_between draws afresh; otherwise
    // they would be drawn twice.
    copy_rows(g_last.data(), width * 4, target, target_pitch, width, height);
    g_last_w = width;
    g_last_h = height;
  }

  // The worker's finished field is shown later, as in-between pictures,
  // while the worker runs the next field: its history is taken now, and its
  // HD inputs are handed over with each of those pictures.
  if (g_compose_only) {
    kept_history_drop();
    g_kept_history = g_source.take_line_history ? g_source.take_line_history() : nullptr;
    // Set even if no history was taken, so that the absence is remembered as well.
    g_history_kept = true;
  } else if (g_history_kept) {
    kept_history_drop();
  }
  // Has to come after composing, which sets g_composed_by_title, and before overlays_draw, which
  // also draws into the layer while it is valid.
  hd_layer_prepare(m, width, height);
  if (!g_headless) overlays_draw(target, target_pitch, width, height, 2);
  // A compose-only picture is not shown now; present_between prepares the layer again when it is.
  if (g_compose_only)
    g_hd_layer_valid = false;
  else
    hd_layer_hand_over();

  uint32_t frame = g_source.frame_counter ? g_source.frame_counter() : g_host_field_counter;
  // The dumps are numbered one below the counter; the test keeps 0 from wrapping round to the
  // largest number.
  if (frame > 0) frame--;
  framedump_picture(frame, target, target_pitch, width, height);
  if (g_source.ppu) framedump_ppu(frame, g_source.ppu());
  screenshots(target, target_pitch, width, height);

  // A staged picture reaches the buffer only here, overlays included, and so does a direct one
  // when headless. In the remaining cases target already is the buffer.
  if (staged || (direct && g_headless)) copy_rows(buffer, pitch, target, target_pitch, width, height);
  mark(3);
  if (g_compose_only) return;
  if (g_output_ops.present) g_output_ops.present();
  present_player_views();
  mark(4);
}

extern "C" void present_compose_only_set(bool on) { g_compose_only = on; }

// Rows are packed at width * 4 bytes. The pointer is null until a compose-only picture has been
// made, and again after present_shutdown.
extern "C" const uint32_t* present_compose_only_picture(int32_t* width, int32_t* height) {
  *width = g_compose_only_w;
  *height = g_compose_only_h;
  return g_compose_only_w > 0 ? g_compose_only_buf.data() : nullptr;
}

// The picture has no HUD in it. The storage is reused by the next present_picture, so the contents
// last until then.
extern "C" const uint32_t* present_last_picture(int32_t* width, int32_t* height) {
  *width = g_last_w;
  *height = g_last_h;
  return g_last_w > 0 ? g_last.data() : nullptr;
}

// Passed to the title's compose hooks and written to the present log; the host's own composing
// does not use it.
extern "C" void present_alpha_set(float alpha) { g_alpha = alpha; }

extern "C" void present_shutdown(void) {
  player_views_destroy();
  frame_blender_destroy(g_blender);
  g_blender = nullptr;
  g_have_blend_counter = false;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<uint32_t>().swap(g_staging);
  std::vector<uint32_t>().swap(g_last);
  std::vector<uint32_t>().swap(g_compose_only_buf);
  std::vector<uint32_t>().swap(g_field);
  std::vector<uint32_t>().swap(g_hd_layer);
  g_hd_layer_valid = false;
  g_hd_history = nullptr;
  kept_history_drop();
  interlace_weave_reset();
  // The picture getters and present_between test these sizes, not the vectors, so they must be
  // zeroed together with the storage.
  g_last_w = g_last_h = 0;
  g_compose_only_w = g_compose_only_h = 0;
}

extern "C" void present_timing_hook_set(void (*hook)(int)) { g_mark = hook; }
extern "C" void present_headless_set(bool on) { g_headless = on; }
extern "C" void overlays_hook_set(OverlaysDrawFn fn) { g_overlays = fn; }
extern "C" void overlays_layer_hook_set(OverlaysDrawFn fn) { g_layer_overlays = fn; }
extern "C" void overlays_menu_hook_set(OverlaysDrawFn fn) { g_menu_overlays = fn; }
extern "C" void present_hd_inputs_hook_set(PresentHdInputsFn fn) { g_hd_inputs = fn; }
extern "C" void present_hd_history_hook_set(PresentHdHistoryFn fn) { g_hd_history_hook = fn; }

// Draws the boxes into the picture and, if a layer of the same size is valid, into that too.
// Calling it before hd_layer_prepare would leave the layer without them.
extern "C" void overlays_draw(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t divisor) {
  const int32_t m = g_picture_geometry.hmul > 0 ? g_picture_geometry.hmul : 1;
  if (g_overlays && picture) g_overlays(picture, pitch, width, height, m, divisor);
  // The same boxes at the same place in the HD layer of this picture.
  if (g_layer_overlays && picture && g_hd_layer_valid && width == g_hd_layer_w && height == g_hd_layer_h)
    g_layer_overlays(g_hd_layer.data(), width * 4, width, height, m, divisor);
}

// Shows the kept picture again, or one the title makes from it, without composing a field. It does
// nothing until a picture has been kept.
extern "C" void present_between(void) {
  mark(PRESENT_MARK_BEGIN);
  if (g_last_w <= 0 || g_last_h <= 0) return;
  uint32_t* buffer = nullptr;
  int32_t pitch = 0;
  if (g_output_ops.acquire_buffer) g_output_ops.acquire_buffer(g_last_w, g_last_h, &buffer, &pitch);
  mark(2);
  if (!buffer) {
    if (g_output_ops.present) g_output_ops.present();
    return;
  }
  const GameDescriptor* d = host_descriptor();
  const int32_t pw = g_picture_geometry.width, ph = g_picture_geometry.height;
  // The title's hook is offered plain or fully doubled pictures: for a 256 x 224 field 256 x 224
  // and 512 x 448 pass, while 512 x 224 is just repeated.
  const bool size_ok = ((g_last_w == pw && g_last_h == ph) || (g_last_w == 2 * pw && g_last_h == 2 * ph)) &&
                       g_last_w <= kMaxComposeOnlyWidth && g_last_h <= kMaxComposeOnlyHeight;
  const int32_t divisor = g_last_w == 2 * pw ? 1 : 2;
  // The last picture is kept before the HUD is drawn: it is drawn again
  // here, and the HD renderer gets the same inputs as for the field itself.
  const int32_t m = g_picture_geometry.hmul > 0 ? g_picture_geometry.hmul : 1;
  // A doubled height passes 2 here even when the width is plain, which rules out the history as it
  // does for the field itself.
  hd_layer_prepare(g_last_w == pw * m && g_last_h == ph ? m : 2, g_last_w, g_last_h);
  bool drawn = false;
  if (d && d->compose_in_between && size_ok &&
      grow(g_between, (size_t)kMaxComposeOnlyWidth * kMaxComposeOnlyHeight)) {
    InBetweenRequest req = {g_between.data(), g_last_w * 4, g_last_w, g_last_h, g_alpha, g_last.data()};
    // If the title declines, g_between is ignored and the last picture is repeated below.
    if (d->compose_in_between(&req)) {
      if (!g_headless) overlays_draw(g_between.data(), g_last_w * 4, g_last_w, g_last_h, divisor);
      copy_rows(buffer, pitch, g_between.data(), g_last_w * 4, g_last_w, g_last_h);
      drawn = true;
    }
  }
  if (!drawn) {
    copy_rows(buffer, pitch, g_last.data(), g_last_w * 4, g_last_w, g_last_h);
    // Drawn on the buffer rather than on g_last, which has to stay free of overlays for the next
    // in-between picture.
    if (!g_headless) overlays_draw(buffer, pitch, g_last_w, g_last_h, divisor);
  }
  // After overlays_draw in both branches, so the layer handed over has the boxes in it.
  hd_layer_hand_over();
  mark(3);
  if (g_output_ops.present) g_output_ops.present();
  mark(4);
}

// Writes a binary PPM with three bytes per pixel, red first; the alpha byte is dropped.
extern "C" bool ppm_write(const char* path, const uint32_t* px, int32_t pitch, int32_t width, int32_t height,
                          uint32_t counter, bool announce) {
  FILE* f = fopen(path, "wb");
  if (!f) {
    host_log("screenshot: cannot open %s", path);
    return false;
  }
  fprintf(f, "P6\n%d %d\n255\n", width, height);
  std::vector<uint8_t> row((size_t)width * 3);
  for (int32_t y = 0; y < height; y++) {
    const uint32_t* src = (const uint32_t*)((const uint8_t*)px + (size_t)y * (size_t)pitch);
    for (int32_t x = 0; x < width; x++) {
      row[(size_t)x * 3] = (uint8_t)(src[x] >> 16);
      row[(size_t)x * 3 + 1] = (uint8_t)(src[x] >> 8);
      row[(size_t)x * 3 + 2] = (uint8_t)src[x];
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  // Closing writes out what is still buffered, so an error that appears only then also gives
  // false.
  const bool ok = fclose(f) == 0;
  if (announce) host_log("screenshot: wrote %s (%dx%d) at frame %u", path, width, height, counter);
  return ok;
}

// The next presentation reads the settings again and numbers from 0; a log reopened under the same
// name starts empty.
extern "C" void present_dumps_reset(void) {
  if (g_dumps.log_file) fclose(g_dumps.log_file);
  g_dumps = DumpSettings{};
}

// Scales by nearest pixel and blends with straight alpha, clipped to the destination.
extern "C" void alpha_blit_scaled(uint32_t* dst, int32_t dst_pitch, int32_t dst_w, int32_t dst_h, const uint32_t* src,
                                  int32_t src_pitch, int32_t src_w, int32_t src_h, int32_t x0, int32_t y0, int32_t w,
                                  int32_t h) {
  if (!dst || !src || src_w <= 0 || src_h <= 0 || w <= 0 || h <= 0) return;
  // The loop starts inside the picture but the source row is still counted from y0, so a box
  // hanging over the edge is cut off, not shifted.
  for (int32_t y = y0 < 0 ? 0 : y0; y < y0 + h && y < dst_h; y++) {
    uint32_t* out = (uint32_t*)((uint8_t*)dst + (size_t)y * (size_t)dst_pitch);
    // Drawing 100 source rows over 200, the row 50 below y0 reads source row 25. The 64-bit
    // product prevents overflow.
    const int32_t sy = (int32_t)((int64_t)(y - y0) * src_h / h);
    const uint32_t* in = (const uint32_t*)((const uint8_t*)src + (size_t)sy * (size_t)src_pitch);
    for (int32_t x = x0 < 0 ? 0 : x0; x < x0 + w && x < dst_w; x++) {
      const uint32_t s = in[(int64_t)(x - x0) * src_w / w];
      const uint32_t a = s >> 24;
      if (a == 0) continue;
      const uint32_t d = out[x];
      uint32_t r = 0;
      for (int sh = 0; sh < 24; sh += 8) {
        // With alpha 128, source 200 over destination 100 gives (200 * 128 + 100 * 127) / 255 =
        // 150.
        const uint32_t c = (((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255;
        r |= c << sh;
      }
      const uint32_t da = d >> 24;
      // The usual "over" rule for coverage: an opaque destination stays at 255 whatever a is.
      const uint32_t ra = a + da * (255 - a) / 255;
      out[x] = r | (ra << 24);
    }
  }
}

extern "C" void modal_overlay_sources_set(const ModalOverlaySources* s) { g_modal_sources = s ? *s : ModalOverlaySources{}; }
extern "C" const ModalOverlaySources* modal_overlay_sources(void) { return &g_modal_sources; }

extern "C" void modal_overlay_present(void) {
  const GameDescriptor* d = host_descriptor();
  ModalOverlay ov = {};
  // The title's open menu goes before the save menu, and that before the filmstrip. An open menu
  // that yields no picture does not let the others in.
  if (d && d->game_menu && d->game_menu->is_open && d->game_menu->is_open() && d->game_menu->get_overlay) {
    const uint32_t* px = nullptr;
    int32_t w = 0, h = 0;
    if (d->game_menu->get_overlay(&px, &w, &h)) ov = {px, w, h, MODAL_OVERLAY_MENU};
  } else if (!(g_modal_sources.save_menu && g_modal_sources.save_menu(&ov))) {
    // Cleared again because a callback that returned false may have filled part of it.
    ov = {};
    if (!(g_modal_sources.filmstrip && g_modal_sources.filmstrip(&ov))) ov = {};
  }
  const int32_t prev_m = g_picture_geometry.hmul > 0 ? g_picture_geometry.hmul : 1;
  const int32_t prev_v = g_picture_geometry.vmul > 0 ? g_picture_geometry.vmul : 1;
  // Undoes the last picture's multipliers: 512 wide with hmul 2 gives a base of 256. The modal
  // picture is then twice the base in both directions.
  const int32_t base_w = g_last_w > 0 ? g_last_w / prev_m : g_picture_geometry.width;
  const int32_t base_h = g_last_h > 0 ? g_last_h / prev_v : g_picture_geometry.height;
  const int32_t ow = base_w * 2, oh = base_h * 2;
  // overlays_draw takes its multiplier from the geometry, so both are held at 1 while the modal
  // picture is drawn and put back at the end.
  g_picture_geometry.hmul = 1;
  g_picture_geometry.vmul = 1;
  uint32_t* buf = nullptr;
  int32_t pitch = 0;
  if (g_output_ops.acquire_buffer) g_output_ops.acquire_buffer(ow, oh, &buf, &pitch);
  if (buf) {
    for (int32_t y = 0; y < oh; y++) {
      uint32_t* row = (uint32_t*)((uint8_t*)buf + (size_t)y * (size_t)pitch);
      if (g_last_w > 0) {
        const uint32_t* src = g_last.data() + (size_t)(y * g_last_h / oh) * (size_t)g_last_w;
        for (int32_t x = 0; x < ow; x++) row[x] = src[(int64_t)x * g_last_w / ow];
      } else {
        memset(row, 0, (size_t)ow * 4);
      }
    }
    if (ov.pixels && ov.width > 0 && ov.height > 0) {
      if (ov.kind == MODAL_OVERLAY_FILMSTRIP) {
        // A strip no taller than the base picture keeps its height, a taller one is squeezed into
        // a third: with base 224 and oh 448, 60 stays 60 and 300 becomes 149.
        const int32_t band = ov.height > base_h ? oh / 3 : ov.height;
        alpha_blit_scaled(buf, pitch, ow, oh, ov.pixels, ov.width * 4, ov.width, ov.height, 0, oh - band, ow, band);
      } else {
        // The smaller ratio fits the whole overlay in: 256 x 128 on 512 x 448 scales by 2 to 512 x
        // 256, with 96 rows free above and below.
        const double s = fmin((double)ow / ov.width, (double)oh / ov.height);
        const int32_t w = (int32_t)(ov.width * s), h = (int32_t)(ov.height * s);
        alpha_blit_scaled(buf, pitch, ow, oh, ov.pixels, ov.width * 4, ov.width, ov.height, (ow - w) / 2, (oh - h) / 2,
                          w, h);
      }
    }
    // Over a menu the HUD keeps clear of the menu's title (top left).
    const bool menu = ov.pixels && ov.kind != MODAL_OVERLAY_FILMSTRIP;
    if (!g_headless && menu && g_menu_overlays)
      g_menu_overlays(buf, pitch, ow, oh, 1, ow < 511 ? 2 : 1);
    else if (!g_headless)
      overlays_draw(buf, pitch, ow, oh, ow < 511 ? 2 : 1);
    // One dump per kind for the whole run; present_dumps_reset does not clear these flags.
    static bool dumped[2];
    const char* dump = ov.pixels ? env_text(ov.kind == MODAL_OVERLAY_FILMSTRIP ? "REWIND_DUMP" : "OVERLAY_DUMP") : nullptr;
    const int k = ov.kind == MODAL_OVERLAY_FILMSTRIP ? 1 : 0;
    if (dump && !dumped[k]) {
      dumped[k] = true;
      if (ppm_write(dump, buf, pitch, ow, oh, g_host_field_counter, false))
        fprintf(stderr, "[overlay_dump] wrote %s (%dx%d, %s)\n", dump, ow, oh, k ? "rewind filmstrip" : "save-state browser");
    }
  }
  if (g_output_ops.present) g_output_ops.present();
  g_picture_geometry.hmul = prev_m;
  g_picture_geometry.vmul = prev_v;
}

// Makes a picture of plain size from the current field, without overlays or blending.
extern "C" bool picture_snapshot(uint32_t* dst, size_t capacity, int32_t* width, int32_t* height) {
  const int32_t w = g_picture_geometry.width, h = g_picture_geometry.height;
  *width = w;
  *height = h;
  // Capacity counts pixels, not bytes. The size is reported before this check, so a caller whose
  // buffer is too small still learns what is needed.
  if (!dst || w <= 0 || h <= 0 || capacity < (size_t)w * (size_t)h) return false;
  if (hires_wanted()) {
    static std::vector<uint32_t> scratch;
    if (!grow(scratch, (size_t)w * 2 * (size_t)h)) return false;
    if (!hires_pair_compose(scratch.data(), w * 8)) return false;
    for (int32_t y = 0; y < h; y++) {
      const uint32_t* row = scratch.data() + (size_t)y * (size_t)w * 2;
      for (int32_t x = 0; x < w; x++) {
        const uint32_t p = row[2 * x], q = row[2 * x + 1];
        // Averages each pair per channel without unpacking: the masks drop bits shifted in from
        // the next channel, and the last term restores the 1 lost when both are odd. 5 and 7 give
        // 2 + 3 + 1 = 6. The alpha byte comes out as 0.
        dst[(size_t)y * w + x] = ((p >> 1) & 0x7F7F7F) + ((q >> 1) & 0x7F7F7F) + (p & q & 0x010101);
      }
    }
    return true;
  }
  const GameDescriptor* d = host_descriptor();
  int32_t src_pitch = 0;
  const uint32_t* ppu = g_source.picture ? g_source.picture(&src_pitch) : nullptr;
  if (d && d->compose_picture) {
    // A fixed alpha of 1 keeps the snapshot independent of present_alpha_set.
    ComposeRequest req = {dst, w * 4, ppu, w, h, 1.0f};
    if (d->compose_picture(&req)) return true;
  }
  // A hook that declines (or none) leaves the PPU picture, as presentation
  // does; otherwise no thumbnail could ever be taken of a plain field.
  if (g_source.copy_picture) {
    g_source.copy_picture(dst, w * 4, w, h);
    return true;
  }
  if (!ppu) return false;
  copy_rows(dst, w * 4, ppu, src_pitch, w, h);
  return true;
}
