/*
 * Keeps a ring of machine snapshots in one global record and lets the player walk back through it.
 * Outside rewind mode, rewind_capture counts fields, and when the interval is up it serializes the
 * machine into the slot at write_pos, together with the pending thumbnail. snes_rewind_begin
 * freezes capturing, snes_rewind_step moves the chosen position, and commit or cancel ends the
 * mode. Positions count back from the newest snapshot, and slot_at turns them into ring indexes.
 * Init must come first: without a ring, capture and begin do nothing.
 */
#include "replay/rewind.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "host/base/overlay.h"
#include "host/base/picture_sample.h"
#include "replay/time_travel_machine.h"
#include "runtime/text/env_value.h"

namespace {

struct Slot {
  uint8_t* blob = nullptr;
  uint64_t size = 0;
  uint64_t capacity = 0;
  uint32_t thumbnail[REWIND_THUMB_W * REWIND_THUMB_H];
  bool has_thumbnail = false;
  bool valid = false;
};

struct Rewind {
  bool enabled = true;
  int32_t configured_depth = 0, configured_interval = 0;
  int32_t depth = 60, interval = 6;
  bool armed = true;
  bool initialised = false;
  Slot* ring = nullptr;
  int32_t write_pos = 0, count = 0, countdown = 0;
  uint64_t state_size = 0;
  uint32_t pending[REWIND_THUMB_W * REWIND_THUMB_H];
  bool has_pending = false;
  bool mode = false;
  int32_t position = 0;
  uint64_t allocations = 0;
  uint32_t overlay[REWIND_OVERLAY_W * REWIND_OVERLAY_H];
};
Rewind g;

// armed starts out true, so before snes_rewind_init it is the missing ring that makes this false.
bool ready() { return g.armed && g.ring; }

// write_pos is the next slot to fill, so the newest snapshot lies one before it. With depth 60 and
// write_pos 2, position 5 gives -4, which stays negative after %, and adding 60 yields slot 56.
// Null outside 0..count-1.
Slot* slot_at(int32_t i) {
  if (!g.ring || i < 0 || i >= g.count) return nullptr;
  int32_t k = (g.write_pos - 1 - i) % g.depth;
  if (k < 0) k += g.depth;
  return &g.ring[k];
}

// A whole number from the environment clamped to lo..hi; false when unset
// or empty. A value that is not a whole number keeps *out (the default) and
// is named, as a bad config.ini value is.
// A size from the environment within lo..hi; one outside is named with the
// range, and the size in use kept.
bool env_size(const char* name, int32_t lo, int32_t hi, int32_t* out) {
  char fallback[16];
  snprintf(fallback, sizeof fallback, "%d", (int)*out);
  long n = 0;
  if (!env_number("snes_rewind", name, lo, hi, fallback, &n)) return false;
  *out = (int32_t)n;
  return true;
}

uint64_t serialize(uint8_t* buffer, uint64_t capacity) {
  const TimeTravelMachine* m = time_travel_machine();
  return m->savestate_serialize ? m->savestate_serialize(buffer, capacity) : 0;
}

// Gives 0 both when the scratch cannot be allocated and when the machine writes no state; measure
// caches neither, so a later capture tries again.
uint64_t measure_in(uint64_t capacity) {
  // Zeroed, as every fresh slot is: a snapshot reads bytes of its buffer
  // before it writes them, to leave a slot used again mostly untouched.
  uint8_t* scratch = (uint8_t*)calloc(1, (size_t)capacity);
  if (!scratch) return 0;
  const uint64_t size = serialize(scratch, capacity);
  free(scratch);
  return size;
}

// The measured size, once; 0 when the state could not be taken yet. A state
// larger than the scratch (a cartridge with much battery RAM) is measured
// again in a buffer of the machine's own bound for it, with the slots'
// margin.
uint64_t measure() {
  if (g.state_size) return g.state_size;
  uint64_t size = measure_in(REWIND_MEASURE_SCRATCH);
  if (!size) {
    const TimeTravelMachine* m = time_travel_machine();
    const uint64_t bound = m->savestate_size_bound ? m->savestate_size_bound() : 0;
    // The SIZE_MAX / 2 limit keeps the sum with its margin from overflowing size_t. A bound of
    // 4194304 gives 4194304 + 524288 + 4096 = 4722688 bytes.
    if (bound > REWIND_MEASURE_SCRATCH && bound <= SIZE_MAX / 2) size = measure_in(bound + bound / 8 + 4096);
  }
  if (!size) return 0;
  g.state_size = size;
  fprintf(stderr, "[snes_rewind] snapshot is %zu bytes; ring is %.1f MB\n", (size_t)size,
          (double)g.depth * (double)size / 1048576.0);
  return size;
}

void draw_tile(int32_t offset, const Slot* s, bool chosen) {
  uint32_t* o = g.overlay;
  const int32_t W = REWIND_OVERLAY_W, H = REWIND_OVERLAY_H;
  const int32_t x0 = 12 + offset, y0 = 42;
  if (s->has_thumbnail) {
    for (int32_t y = 0; y < 63; y++) {
      // Nearest-pixel scaling down to 72x63: the last row, 62, reads source row 110 and the last
      // column, 71, reads source column 126, so both stay inside the thumbnail.
      const uint32_t* row = s->thumbnail + (y * REWIND_THUMB_H / 63) * REWIND_THUMB_W;
      for (int32_t x = 0; x < 72; x++) o[(y0 + y) * W + x0 + x] = row[x * REWIND_THUMB_W / 72] | 0xFF000000u;
    }
  } else {
    overlay_fill_rect(o, W, H, x0, y0, 72, 63, 0xFF202028u);
  }
  const int32_t border = chosen ? 2 : 1;
  const uint32_t colour = chosen ? 0xFFFFFFFFu : 0xFF404048u;
  // The frame lies one pixel outside the tile. A chosen tile's border is two pixels wide and
  // covers the picture's edge, so it has to be drawn after the picture.
  const int32_t fx = 11 + offset, fy = 41, fw = 74, fh = 65;
  overlay_fill_rect(o, W, H, fx, fy, fw, border, colour);
  overlay_fill_rect(o, W, H, fx, fy + fh - border, fw, border, colour);
  overlay_fill_rect(o, W, H, fx, fy, border, fh, colour);
  overlay_fill_rect(o, W, H, fx + fw - border, fy, border, fh, colour);
}

void draw() {
  uint32_t* o = g.overlay;
  const int32_t W = REWIND_OVERLAY_W, H = REWIND_OVERLAY_H;
  overlay_fill_rect(o, W, H, 0, 0, W, H, 0xE0101014u);
  overlay_draw_text(o, W, H, 12, 10, "REWIND", 0xFFFFD24Du, 2);

  const float s = snes_rewind_seconds_back();
  int whole = (int)s;
  int tenth = (int)((s - (float)whole) * 10.0f + 0.5f);
  // Rounding can reach ten tenths: 59 steps at interval 1 are 0.983 s, which gives tenth 10 and is
  // carried to "-1.0S".
  if (tenth >= 10) {
    whole++;
    tenth = 0;
  }
  char text[32];
  snprintf(text, sizeof text, "-%d.%dS", whole, tenth);
  // Right-aligned to x = 500 at 16 pixels a character: the five characters of "-1.0S" start at
  // 420.
  overlay_draw_text(o, W, H, 500 - 16 * (int32_t)strlen(text), 10, text, 0xFFE2E5EBu, 2);

  overlay_fill_rect(o, W, H, 12, 30, 488, 4, 0xFF303030u);
  // The bar is full at the newest snapshot and shrinks to a 2-pixel stub at the oldest. With count
  // 60 and position 30, v is 248 and the width 240. The test also keeps the divisor above zero.
  if (g.count > 1) {
    const int32_t v = g.position * 488 / (g.count - 1);
    overlay_fill_rect(o, W, H, 12, 30, v >= 487 ? 2 : 488 - v, 4, 0xFFE0E0E0u);
  }

  overlay_fill_rect(o, W, H, 0, 132, 512, 44, 0xFF171B25u);
  overlay_draw_button_glyph(o, W, H, 12, 145, 'A', 0xFF6BE06Bu);
  overlay_draw_text(o, W, H, 36, 150, "SELECT", 0xFFE2E5EBu, 1);
  overlay_draw_button_glyph(o, W, H, 120, 145, 'B', 0xFFFF6B6Bu);
  overlay_draw_text(o, W, H, 144, 150, "BACK", 0xFFE2E5EBu, 1);

  // Picks the six positions to show, older ones to the left. Position 10 of 60 gives first = 7, so
  // the tiles run from 12 down to 7. Near the old end the window is pulled back inside the ring;
  // with fewer than six snapshots that goes below zero, hence the second clamp, and the left tiles
  // stay empty because slot_at returns null.
  int32_t first = g.position - 3;
  if (first < 0) first = 0;
  if (first + 6 > g.count) first = g.count - 6;
  if (first < 0) first = 0;
  for (int32_t k = 0; k < 6; k++) {
    const int32_t index = first + 5 - k;
    const Slot* slot = slot_at(index);
    if (slot) draw_tile(k * 78, slot, index == g.position);
  }
}

}  // namespace

extern "C" {

void snes_rewind_configure(bool enabled, int32_t depth, int32_t interval) {
  g.enabled = enabled;
  // Zero or a negative value leaves the earlier setting alone; only snes_rewind_forget_settings
  // clears it.
  if (depth > 0) g.configured_depth = depth;
  if (interval > 0) g.configured_interval = interval;
}

void snes_rewind_forget_settings(void) {
  g.enabled = true;
  g.configured_depth = g.configured_interval = 0;
}

void snes_rewind_init(void) {
  if (g.initialised) return;
  // Set before anything can fail, so a disabled or failed start is not tried again until
  // snes_rewind_shutdown.
  g.initialised = true;
  bool on = true;
  env_switch("snes_rewind", "QUILLON_REWIND", "on", &on);
  if (!g.enabled || !on) {
    g.armed = false;
    return;
  }
  g.depth = g.configured_depth > 0 ? g.configured_depth : 60;
  env_size("QUILLON_REWIND_DEPTH", 4, 240, &g.depth);
  g.interval = g.configured_interval > 0 ? g.configured_interval : 6;
  env_size("QUILLON_REWIND_INTERVAL", 1, 60, &g.interval);
  // Only the slot records are allocated here. Their state buffers come later, one at a time, as
  // rewind_capture first reaches each slot.
  g.ring = new (std::nothrow) Slot[(size_t)g.depth]();
  if (!g.ring) {
    fprintf(stderr, "[snes_rewind] could not allocate %d slots; disabled\n", g.depth);
    g.armed = false;
    return;
  }
  fprintf(stderr, "[snes_rewind] %d snapshots every %d frames (%.1fs of history)\n", g.depth, g.interval,
          g.depth * g.interval / 60.0);
}

void snes_rewind_shutdown(void) {
  // The blobs are owned by the slots but have no destructor, so they must be freed before the
  // array goes. The configured settings survive for the next init.
  if (g.ring) {
    for (int32_t i = 0; i < g.depth; i++) free(g.ring[i].blob);
    delete[] g.ring;
    g.ring = nullptr;
  }
  g.write_pos = g.count = g.position = g.countdown = 0;
  g.state_size = 0;
  g.allocations = 0;
  g.has_pending = false;
  g.mode = false;
  g.armed = true;
  g.initialised = false;
}

void snes_rewind_set_thumbnail(const uint32_t* pixels, int32_t width, int32_t height) {
  if (!ready() || !pixels || width < 1 || height < 1 || g.mode) return;
  picture_sample_opaque(g.pending, REWIND_THUMB_W, REWIND_THUMB_H, pixels, width, height);
  g.has_pending = true;
}

// Must stay the same test as in rewind_capture, or the host would prepare a thumbnail for the
// wrong field.
bool snes_rewind_capture_due(void) { return ready() && !g.mode && g.countdown + 1 >= g.interval; }

void rewind_capture(void) {
  if (!ready() || g.mode) return;
  // With interval 6, five calls raise countdown to 5 and the sixth takes the snapshot.
  if (g.countdown + 1 < g.interval) {
    g.countdown++;
    return;
  }
  // Reset before measuring, so a state that cannot be taken yet is tried again after a whole
  // interval, not on the next call.
  g.countdown = 0;
  const uint64_t size = measure();
  if (!size) return;
  Slot& s = g.ring[g.write_pos];
  if (!s.blob) {
    // The margin leaves room for later states that are larger than the measured one: 800000 bytes
    // get a buffer of 904096. The buffer is kept and used again each time the ring comes round.
    const uint64_t capacity = size + size / 8 + 4096;
    s.blob = (uint8_t*)calloc(1, capacity);
    if (!s.blob) {
      s.capacity = 0;
      return;
    }
    s.capacity = capacity;
    g.allocations++;
  }
  const uint64_t n = serialize(s.blob, s.capacity);
  // write_pos does not move, so the next snapshot goes to this same slot. In a full ring this slot
  // is also the oldest counted one, which is why commit has to check valid.
  if (!n) {
    s.valid = false;
    return;
  }
  s.size = n;
  s.valid = true;
  s.has_thumbnail = g.has_pending;
  if (g.has_pending) memcpy(s.thumbnail, g.pending, sizeof s.thumbnail);
  g.write_pos = (g.write_pos + 1) % g.depth;
  if (g.count < g.depth) g.count++;
}

bool snes_rewind_begin(void) {
  // With a single snapshot there would be nothing to step to.
  if (!ready() || g.count < 2) return false;
  g.mode = true;
  g.position = 0;
  return true;
}

bool snes_rewind_active(void) { return g.mode; }

void snes_rewind_step(int direction) {
  if (!g.mode) return;
  // Position grows towards older snapshots, so a negative direction adds one; zero counts as
  // newer.
  g.position += direction < 0 ? 1 : -1;
  if (g.position > g.count - 1) g.position = g.count - 1;
  if (g.position < 0) g.position = 0;
}

// Assumes 60 fields a second: position 10 at interval 6 is 1.0 second.
float snes_rewind_seconds_back(void) { return (float)g.position * (float)g.interval / 60.0f; }

void snes_rewind_commit(void) {
  if (!g.mode) return;
  // Cleared first, so each path below leaves rewind mode, including a refused load.
  g.mode = false;
  const Slot* s = slot_at(g.position);
  if (!s || !s->valid) return;
  const TimeTravelMachine* m = time_travel_machine();
  if (!m->savestate_restore || !m->savestate_restore(s->blob, s->size)) {
    fprintf(stderr, "[snes_rewind] snapshot %d refused; staying put\n", g.position);
    return;
  }
  // Makes the loaded snapshot the newest. With depth 60, write_pos 3, count 60 and position 5, the
  // chosen slot is 57; count becomes 55 and write_pos 58, one past it. The forgotten slots keep
  // their buffers for reuse.
  g.count -= g.position;
  g.write_pos = ((g.write_pos - g.position) % g.depth + g.depth) % g.depth;
  g.position = 0;
  g.countdown = 0;
}

void snes_rewind_cancel(void) {
  g.mode = false;
  g.position = 0;
}

bool snes_rewind_draw_overlay(const uint32_t** pixels, int32_t* width, int32_t* height) {
  if (!g.mode) {
    if (pixels) *pixels = nullptr;
    if (width) *width = 0;
    if (height) *height = 0;
    return false;
  }
  // Redrawn on each call into the one shared buffer, so pixels handed out earlier change with it.
  draw();
  if (pixels) *pixels = g.overlay;
  if (width) *width = REWIND_OVERLAY_W;
  if (height) *height = REWIND_OVERLAY_H;
  return true;
}

void snes_rewind_info(RewindInfo* out) {
  out->armed = g.armed;
  out->ready = ready();
  out->depth = g.depth;
  out->interval = g.interval;
  out->count = g.count;
  out->write_pos = g.write_pos;
  out->position = g.position;
  out->countdown = g.countdown;
  out->state_size = g.state_size;
  out->allocations = g.allocations;
}

bool snes_rewind_slot(int32_t position, const uint8_t** state, uint64_t* size, bool* valid, bool* has_thumbnail) {
  const Slot* s = slot_at(position);
  if (!s) return false;
  // Points into the ring: a later capture may overwrite the bytes and shutdown frees them.
  if (state) *state = s->blob;
  if (size) *size = s->size;
  if (valid) *valid = s->valid;
  if (has_thumbnail) *has_thumbnail = s->has_thumbnail;
  return true;
}

const uint32_t* snes_rewind_thumbnail(int32_t position) {
  const Slot* s = slot_at(position);
  return s && s->has_thumbnail ? s->thumbnail : nullptr;
}

}  // extern "C"
