/* PPU object, register writes and reads, state images, scanline events,
 * the register-write ring and the frame-services line. */
#include "runtime/console/ppu/ppu.h"

#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu_internal.h"

_Static_assert(sizeof(PpuRegs) == 64, "register block is 64 bytes");
_Static_assert(sizeof(PpuStateHeader) == 8, "state header is 8 bytes");

/* Value 3 is treated apart: such writes call no VRAM hook, leave sprite x overrides standing and
   stay out of the register-write ring. For other values the ring just records the number with the
   entry. */
uint8_t ppu_write_source;
PpuFrameServices ppu_frame_services;

/* All hooks start as NULL, so each use below tests the pointer first and falls back to 0 or to
   doing nothing. */
static PpuMachineHooks machine;
/* Speculative runs leave no trace in the ring or the journal. */
static int speculative;
PpuTitleHooks ppu_title;

/* Stamp of the last scanline event, for the register-write ring. */
static uint32_t event_frame;
static int16_t event_line_plus1;

/* The table is copied, so the caller's struct need not outlive the call. NULL removes every hook,
   including the main PPU pointer. */
void ppu_set_machine_hooks(const PpuMachineHooks* hooks) {
  if (hooks)
    machine = *hooks;
  else
    memset(&machine, 0, sizeof machine);
}

Ppu* main_ppu(void) { return machine.main; }

void ppu_set_title_hooks(const PpuTitleHooks* hooks) {
  if (hooks)
    ppu_title = *hooks;
  else
    memset(&ppu_title, 0, sizeof ppu_title);
}

/* Without a frame hook the answer stays 0, which also equals the initial event_frame, so line
   stamps still work but frames cannot be told apart. */
static uint32_t current_frame(void) { return machine.frame_number ? machine.frame_number() : 0; }

/* ---- object ---- */

Ppu* ppu_create(void) {
  /* calloc gives nearly all the defaults; the lines below set just those that are not zero.
     last_tracked_line = -1 makes the first scanline sample the sprites, and vram_step = 1 matches
     a zero written to port 0x15. */
  Ppu* p = (Ppu*)calloc(1, sizeof(Ppu));
  if (!p) return NULL;
  p->tracking_enabled = 1;
  p->last_tracked_line = -1;
  p->vram_step = 1;
  p->palette_dirty = 1;
  p->obj_dirty = 1;
  return p;
}

void ppu_destroy(Ppu* ppu) {
  if (!ppu) return;
  /* The capture is told there is no PPU before the memory goes, and is not freed here. The row
     cache, by contrast, belongs to this object. */
  if (ppu->line_capture) line_capture_attach(ppu->line_capture, NULL, 0);
  free(ppu->row_cache);
  free(ppu);
}

/* Calling this again keeps the existing cache. Returns 0 if the memory cannot be had; the PPU then
   goes on with row_cache NULL. */
int ppu_enable_row_cache(Ppu* ppu) {
  if (!ppu) return 0;
  if (!ppu->row_cache) {
    ppu->row_cache = (PpuRowCache*)calloc(1, sizeof *ppu->row_cache);
    if (!ppu->row_cache) return 0;
    /* The counters start at 1, one above the zeros that calloc leaves in the rest of the cache. */
    ppu->row_cache->clock = 1;
    ppu->row_cache->colour_stamp = 1;
    ppu->row_cache->oam_stamp = 1;
  }
  return 1;
}

/* Regions of VRAM that differ between two images (64 KiB each, in memory
 * order), bit r for region r. */
static uint64_t vram_regions_differing(const void* a, const void* b) {
  /* A region is 1 << PPU_VRAM_REGION_SHIFT words, and a word is two bytes. The result has one bit
     per region, so there can be at most 64 regions. */
  const size_t bytes = 2u << PPU_VRAM_REGION_SHIFT;
  uint64_t m = 0;
  for (int r = 0; r < PPU_VRAM_REGIONS; r++)
    if (memcmp((const uint8_t*)a + r * bytes, (const uint8_t*)b + r * bytes, bytes) != 0) m |= 1ull << r;
  return m;
}

/* m &= m - 1 drops the lowest set bit, so the loop runs once per changed region. With m = 5 it
   touches the first word of region 0, then that of region 2; one word stands for its whole region. */
static void touch_regions(Ppu* p, uint64_t m) {
  for (; m; m &= m - 1) ppu_row_cache_touch_word(p, (unsigned)__builtin_ctzll(m) << PPU_VRAM_REGION_SHIFT);
}

/* Copies a full VRAM image, but writes and touches just the regions that differ, so cached rows
   from the others survive. Returns 1 if anything changed. vram_write_count is left to the caller. */
int ppu_vram_take(Ppu* p, const void* src) {
  const size_t bytes = 2u << PPU_VRAM_REGION_SHIFT;
  const uint64_t m = vram_regions_differing(p->vram, src);
  for (uint64_t k = m; k; k &= k - 1) {
    const size_t r = (size_t)__builtin_ctzll(k);
    memcpy((uint8_t*)p->vram + r * bytes, (const uint8_t*)src + r * bytes, bytes);
  }
  touch_regions(p, m);
  return m != 0;
}

/* For code that has written to the VRAM array directly: which regions changed is not known here,
   so the whole cache is touched. */
void ppu_vram_replaced(Ppu* ppu) {
  if (ppu) ppu_row_cache_touch(ppu);
}

void ppu_copy_back(Ppu* ppu, const Ppu* copy) {
  /* The kept rows stay good for the regions that come back unchanged. */
  const uint64_t vram_changed = vram_regions_differing(ppu->vram, copy->vram);
  /* All the comparisons have to come before the memcpy below, which overwrites the old contents
     they need. */
  const int colours_same = memcmp(ppu->spread_palette, copy->spread_palette, sizeof copy->spread_palette) == 0;
  const int oam_same = memcmp(ppu->oam, copy->oam, sizeof copy->oam) == 0 &&
                       memcmp(ppu->oam_hi, copy->oam_hi, sizeof copy->oam_hi) == 0;
  /* The whole struct comes over, pointers included. The copy must therefore carry the buffers,
     capture and row cache this PPU is to keep, and the touches below act on the cache pointer that
     came with it. */
  memcpy(ppu, copy, sizeof *ppu);
  if (!oam_same) ppu_oam_touch(ppu);
  touch_regions(ppu, vram_changed);
  if (!colours_same && ppu->row_cache) ppu->row_cache->colour_stamp++;
}

/* Clears everything except output buffers, render flags, the capture and the row cache. Callbacks,
   column widths and rules, HUD settings and tile capture planes return to zero and have to be set
   again afterwards. */
void ppu_reset(Ppu* ppu) {
  if (!ppu) return;
  uint32_t* picture = ppu->picture;
  uint32_t pitch = ppu->pitch;
  uint32_t flags = ppu->render_flags;
  /* The capture stays attached with its histories cleared; a directly
   * attached history is dropped with the rest. */
  LineCapture* capture = ppu->line_capture;
  line_capture_clear(capture);
  PpuRowCache* rows = ppu->row_cache;
  uint32_t* hires = ppu->hires;
  uint32_t hires_pitch = ppu->hires_pitch;
  PpuLayerPlane planes[5];
  /* Each layer plane keeps its buffer and pitch but loses its rectangle, so layer_plane_active
     answers 0 until layer_plane_rect_set is called again. */
  for (int i = 0; i < 5; i++) {
    memset(&planes[i], 0, sizeof planes[i]);
    planes[i].buffer = ppu->plane[i].buffer;
    planes[i].pitch = ppu->plane[i].pitch;
  }
  memset(ppu, 0, sizeof *ppu);
  memcpy(ppu->plane, planes, sizeof planes);
  ppu->picture = picture;
  ppu->pitch = pitch;
  ppu->render_flags = flags;
  ppu->line_capture = capture;
  ppu->row_cache = rows;
  /* This has to follow the line that puts row_cache back, since the memset cleared the pointer.
     VRAM and OAM are now zero, so rows and sprites kept from before no longer match. */
  ppu_row_cache_touch(ppu);
  ppu_oam_touch(ppu);
  ppu->hires = hires;
  ppu->hires_pitch = hires_pitch;
  ppu->vram_step = 1;
  ppu->tracking_enabled = 1;
  ppu->last_tracked_line = -1;
  ppu->palette_dirty = 1;
  ppu->obj_dirty = 1;
}

void ppu_set_vram_write_callback(Ppu* ppu, PpuVramWriteFn fn) {
  if (ppu) ppu->vram_write_cb = fn;
}

void ppu_set_post_layer_callback(Ppu* ppu, PpuPostLayerFn fn, void* user) {
  if (!ppu) return;
  ppu->post_layer = fn;
  ppu->post_layer_user = user;
}

static int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

/* The per-layer extra-column rules a new column count starts without. */
static void clear_column_rules(Ppu* ppu) {
  /* Turning the override off here leaves the stored x values and their valid bits alone. Bias, the
     column layer mask and the HUD limits are not reset either. */
  ppu->asymmetric = 0;
  ppu->x_override_enabled = 0;
  ppu->blank_mask = ppu->mirror_mask = ppu->wrap_mask = 0;
  memset(ppu->blank_lines, 0, sizeof ppu->blank_lines);
  memset(ppu->mirror_lines, 0, sizeof ppu->mirror_lines);
  memset(ppu->stretch_lines, 0, sizeof ppu->stretch_lines);
  memset(ppu->nudge, 0, sizeof ppu->nudge);
  memset(ppu->clip, 0, sizeof ppu->clip);
  ppu->stretch_layers = ppu->stretch_windows = 0;
  memset(ppu->remap, 0, sizeof ppu->remap);
  memset(ppu->hud_rect, 0, sizeof ppu->hud_rect);
  memset(ppu->edge, 0, sizeof ppu->edge);
}

/* Makes background and picture equally wide on both sides, clamped to 0..PPU_MAX_COLUMNS. Because
   the column rules are wiped, remaps, HUD rectangles and edge records have to be set after this
   call, not before. */
void ppu_set_wide_columns(Ppu* ppu, int n) {
  if (!ppu) return;
  int m = n < 0 ? 0 : (n > PPU_MAX_COLUMNS ? PPU_MAX_COLUMNS : n);
  ppu->bg_left = ppu->bg_right = ppu->configured = ppu->pic_left = ppu->pic_right = (uint16_t)m;
  clear_column_rules(ppu);
}

void hud_rect_set(Ppu* ppu, int slot, int layer, int start_line, int end_line, int left_x,
                  int right_x) {
  /* A bad slot or layer changes nothing, whereas a bad rectangle empties the slot. Lines start at
     1, so a stored start line of 0 marks an empty slot. */
  if (!ppu || slot < 0 || slot > 1 || layer < 0 || layer > 3) return;
  uint8_t* r = ppu->hud_rect[layer][slot];
  memset(r, 0, 4);
  if (start_line <= 0 || end_line < start_line || end_line > 255 || left_x < 0 || right_x > 255 ||
      right_x <= left_x)
    return;
  r[0] = (uint8_t)start_line;
  r[1] = (uint8_t)end_line;
  r[2] = (uint8_t)left_x;
  r[3] = (uint8_t)right_x;
}

/* Takes the segment list whole or not at all. The slot is zeroed first and filled only after every
   segment has passed, so a refused list leaves count at 0. */
void column_remap_set(Ppu* ppu, int slot, int layer, int start_line, int end_line,
                      const PpuRemapSegment* segments, int count) {
  if (!ppu || slot < 0 || slot > 5 || layer < 0 || layer > 3) return;
  PpuRemapSlot* r = &ppu->remap[layer][slot];
  memset(r, 0, sizeof *r);
  if (!segments || count < 1 || count > 8 || start_line < 0 || end_line > 255 || end_line < start_line)
    return;
  /* Destinations must ascend without overlap, and this lowest 16-bit value lets the first one
     begin anywhere. Sources must lie within 0..256 but may repeat or come in any order. */
  int previous_end = -32768;
  for (int i = 0; i < count; i++) {
    const PpuRemapSegment* g = &segments[i];
    if (!(g->src_x0 < g->src_x1 && g->src_x0 >= 0 && g->src_x1 <= 256)) return;
    if (!(g->dst_x0 < g->dst_x1 && g->dst_x0 >= previous_end)) return;
    previous_end = g->dst_x1;
  }
  r->start_line = (uint8_t)start_line;
  r->end_line = (uint8_t)end_line;
  r->count = (uint8_t)count;
  memcpy(r->seg, segments, (size_t)count * sizeof *segments);
}

void hud_rect_set0(Ppu* ppu, int slot, int layer, int start_row, int end_row, int left_x,
                   int right_x) {
  hud_rect_set(ppu, slot, layer, start_row < 0 ? 0 : start_row + 1, end_row + 1, left_x, right_x);
}

void column_remap_set0(Ppu* ppu, int slot, int layer, int start_row, int end_row,
                       const PpuRemapSegment* segments, int count) {
  if (start_row < 0 || end_row < start_row) {
    column_remap_set(ppu, slot, layer, 0, -1, NULL, 0);
    return;
  }
  column_remap_set(ppu, slot, layer, start_row + 1, end_row + 1, segments, count);
}

/* Builds a remap that pushes the outer parts of a HUD to the picture edges and stretches the parts
   beside the middle. With L = R = 40 and h, l, m, o = 16, 64, 192, 240, source 0..16 goes to
   -40..-24, 16..64 to -24..64, 192..240 to 192..280 and 240..256 to 280..296. The widths are read
   now, so a later column split needs a new call. */
int column_remap_hud(Ppu* ppu, int slot, int layer, int start_line, int end_line, int h, int l,
                     int m, int o) {
  if (!ppu || slot < 0 || slot > 5 || layer < 0 || layer > 3) return 0;
  if (!(0 <= h && h < l && l <= m && m < o && o <= 256)) {
    memset(&ppu->remap[layer][slot], 0, sizeof ppu->remap[layer][slot]);
    return 0;
  }
  int L = ppu->bg_left, R = ppu->bg_right;
  PpuRemapSegment seg[5];
  int n = 0;
  const int parts[5][4] = {
      {0, h, -L, h - L},                /* left of h: at the left edge */
      {h, l, h - L, l},                 /* [h, l) stretched over the gap */
      {l, m, l, m},                     /* the middle stays */
      {m, o, m, o + R},                 /* [m, o) stretched */
      {o, 256, o + R, 256 + R},         /* right of o: at the right edge */
  };
  for (int i = 0; i < 5; i++) {
    /* Empty parts (h = 0, l = m or o = 256) must be left out, because column_remap_set refuses the
       whole list if one segment has no width. */
    if (parts[i][0] >= parts[i][1]) continue;
    seg[n].src_x0 = (int16_t)parts[i][0];
    seg[n].src_x1 = (int16_t)parts[i][1];
    seg[n].dst_x0 = (int16_t)parts[i][2];
    seg[n].dst_x1 = (int16_t)parts[i][3];
    n++;
  }
  column_remap_set(ppu, slot, layer, start_line, end_line, seg, n);
  /* n is at least 2 here, since h < l and m < o, so a match means the slot was really filled; a
     bad line range leaves count at 0. */
  return ppu->remap[layer][slot].count == n;
}

/* Returns NULL only for a bad record or layer. A bad range returns the record emptied, with
   start_line 0, so callers that add more fields must test both. */
static PpuEdgeRecord* edge_record_store(Ppu* ppu, int record, int layer, int start_line,
                                        int end_line, int x0, int x1) {
  if (!ppu || record < 0 || record > 1 || layer < 0 || layer > 4) return NULL;
  PpuEdgeRecord* e = &ppu->edge[layer][record];
  memset(e, 0, sizeof *e);
  if (start_line <= 0 || end_line < start_line || end_line > 255 || x1 <= x0 || x0 < -32768 ||
      x1 > 32767)
    return e;
  e->start_line = (uint8_t)start_line;
  e->end_line = (uint8_t)end_line;
  e->x0 = (int16_t)x0;
  e->x1 = (int16_t)x1;
  return e;
}

void edge_record_set(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                     int x1) {
  edge_record_store(ppu, record, layer, start_line, end_line, x0, x1);
}

void edge_record_set_bg(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                        int x1) {
  /* Layer 4 is valid for edge_record_set but is turned away here before the store could clear its
     record. */
  if (layer < 0 || layer > 3) return;
  edge_record_store(ppu, record, layer, start_line, end_line, x0, x1);
}

void edge_record_set_bg0(Ppu* ppu, int record, int layer, int start_row, int end_row, int x0,
                         int x1) {
  edge_record_set_bg(ppu, record, layer, start_row < 0 ? 0 : start_row + 1, end_row + 1, x0, x1);
}

void edge_record_set_source(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                            int x1, int source) {
  PpuEdgeRecord* e = edge_record_store(ppu, record, layer, start_line, end_line, x0, x1);
  if (!e || !e->start_line) return;
  e->mode = 1;
  /* Stored as source + 1, so 0 is left to mean "none of the layers 0..3"; source 2 is kept as 3.
     Mode is 1 in both cases. */
  e->source = (uint8_t)(source >= 0 && source <= 3 ? source + 1 : 0);
}

void edge_record_set_source0(Ppu* ppu, int record, int layer, int start_row, int end_row, int x0,
                             int x1, int source) {
  edge_record_set_source(ppu, record, layer, start_row < 0 ? 0 : start_row + 1, end_row + 1, x0,
                         x1, source);
}

void edge_record_set_period(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                            int x1, int period) {
  PpuEdgeRecord* e = edge_record_store(ppu, record, layer, start_line, end_line, x0, x1);
  if (!e || !e->start_line || period <= 0) return;
  int width = e->x1 - e->x0;
  /* The period is held to the record's width and then to 255, the most its byte can hold. For x0 =
     0, x1 = 64 a period of 100 becomes 64. A period of 0 or less keeps the record with period 0. */
  int v = period < width ? period : width;
  e->period = (uint8_t)(v > 255 ? 255 : v);
}

void edge_record_set_period0(Ppu* ppu, int record, int layer, int start_row, int end_row, int x0,
                             int x1, int period) {
  edge_record_set_period(ppu, record, layer, start_row < 0 ? 0 : start_row + 1, end_row + 1, x0,
                         x1, period);
}

static uint8_t hud_limit(int limit, int left_x, int right_x) {
  /* The limit is kept only when the split is usable: left_x above 0 and left of right_x. Just the
     low seven bits are stored, so 128 comes out as 0. */
  if (left_x <= 0 || left_x >= right_x) return 0;
  return (uint8_t)(limit & 0x7F);
}

/* Sets the strip limit and the sprite limit to the same value. If they are to differ, call
   hud_line_limit_set afterwards, as this call overwrites the sprite limit. */
void hud_strip_set(Ppu* ppu, int limit, int left_x, int right_x) {
  if (!ppu) return;
  ppu->hud_strip_limit = ppu->hud_sprite_limit = hud_limit(limit, left_x, right_x);
  ppu->hud_left_x = (uint8_t)clampi(left_x, 0, 255);
  ppu->hud_right_x = (uint8_t)clampi(right_x, 0, 255);
}

void hud_line_limit_set(Ppu* ppu, int limit, int left_x, int right_x) {
  if (!ppu) return;
  ppu->hud_sprite_limit = hud_limit(limit, left_x, right_x);
  ppu->hud_left_x = (uint8_t)clampi(left_x, 0, 255);
  ppu->hud_right_x = (uint8_t)clampi(right_x, 0, 255);
}

void hud_sprites_use_picture_edges(Ppu* ppu, int on) {
  if (ppu) ppu->hud_picture_edges = on != 0;
}

/* The count is cut so that the set ends at sprite 127: first = 120 with count = 20 gives 8. A
   first sprite out of range leaves the old set in place. */
static void hud_set(Ppu* ppu, int set, int first, int count) {
  if (!ppu || first < 0 || first > 127) return;
  ppu->hud_set_first[set] = (uint8_t)first;
  ppu->hud_set_count[set] = (uint8_t)clampi(count, 0, 128 - first);
}

void hud_sprite_set_a(Ppu* ppu, int first, int count) { hud_set(ppu, 0, first, count); }
void hud_sprite_set_a_count(Ppu* ppu, int count) {
  if (ppu) hud_set(ppu, 0, ppu->hud_set_first[0], count);
}
void hud_sprite_set_b(Ppu* ppu, int first, int count) { hud_set(ppu, 1, first, count); }

int layer_plane_set(Ppu* ppu, int layer, uint32_t* buffer, uint32_t pitch) {
  if (!ppu || layer < 0 || layer > 4) return 0;
  PpuLayerPlane* pl = &ppu->plane[layer];
  if (!buffer) {
    pl->buffer = NULL;
    pl->pitch = 0;
    return 1;
  }
  /* A refused pitch leaves the earlier buffer attached. The buffer stays the caller's: ppu_destroy
     does not free it, so it has to outlive its use here. */
  if (pitch < 1024 || pitch > 5376 || (pitch & 3)) return 0;
  pl->buffer = buffer;
  pl->pitch = pitch;
  return 1;
}

int layer_plane_rect_set(Ppu* ppu, int layer, int x, int row, int width, int height,
                         int exclusive) {
  if (!ppu || layer < 0 || layer > 4) return 0;
  /* The rectangle may reach 544 columns beyond either side of 0..256 (256 + 544 = 800) and must
     fit in rows 0..239. A refused one leaves the old rectangle as it was. */
  if (width <= 0 || height <= 0 || x < -544 || x + width > 800 || row < 0 || row + height > 240)
    return 0;
  PpuLayerPlane* pl = &ppu->plane[layer];
  pl->x = (int16_t)x;
  pl->y = (int16_t)row;
  pl->width = (int16_t)width;
  pl->height = (int16_t)height;
  pl->exclusive = exclusive != 0;
  return 1;
}

/* Drops the rectangles but keeps the buffers; layer_planes_clear does the opposite. Either one is
   enough to make layer_plane_active answer 0. */
void layer_plane_rects_clear(Ppu* ppu) {
  if (!ppu) return;
  for (int i = 0; i < 5; i++) {
    ppu->plane[i].x = ppu->plane[i].y = ppu->plane[i].width = ppu->plane[i].height = 0;
    ppu->plane[i].exclusive = 0;
  }
}

void layer_planes_clear(Ppu* ppu) {
  if (!ppu) return;
  for (int i = 0; i < 5; i++) {
    ppu->plane[i].buffer = NULL;
    ppu->plane[i].pitch = 0;
  }
}

void obj_plane_sprite_range(Ppu* ppu, int first, int count) {
  if (!ppu || first < 0 || first > 127) return;
  ppu->obj_plane_first = (uint8_t)first;
  ppu->obj_plane_count = (uint8_t)clampi(count, 0, 128 - first);
}

int layer_plane_active(const Ppu* ppu, int layer, int line) {
  if (!ppu || layer < 0 || layer > 4) return 0;
  const PpuLayerPlane* pl = &ppu->plane[layer];
  int row = line - 1;
  return pl->buffer && pl->pitch && pl->width > 0 && row >= pl->y && row < pl->y + pl->height;
}

void tile_capture_layer(Ppu* ppu, int layer) {
  /* Stored as layer + 1 so that 0 means off. Layers other than 0 and 1 switch the capture off. */
  if (ppu) ppu->tile_capture = (uint8_t)(layer == 0 || layer == 1 ? layer + 1 : 0);
}
void tile_capture_plane(Ppu* ppu, uint8_t* plane) {
  if (ppu) ppu->tile_pixel_plane = plane;
}
void tile_capture_attr_plane(Ppu* ppu, uint8_t* plane) {
  if (ppu) ppu->tile_attr_plane = plane;
}

void column_blank_mask(Ppu* ppu, uint8_t mask) {
  if (ppu) ppu->blank_mask = mask;
}
void column_mirror_mask(Ppu* ppu, uint8_t mask) {
  if (ppu) ppu->mirror_mask = mask;
}
void column_wrap_mask(Ppu* ppu, uint8_t mask) {
  if (ppu) ppu->wrap_mask = mask;
}

static void set_lines(uint8_t (*ranges)[2], int layer, int start, int end) {
  if (layer < 0 || layer > 3) return;
  /* Unlike the rectangle setters, this clamps a range instead of refusing it: -3..300 becomes
     0..255. A reversed range is stored as 0, 0. */
  if (start < 0) start = 0;
  if (end > 255) end = 255;
  if (end < start || (start == 0 && end == 0)) start = end = 0;
  ranges[layer][0] = (uint8_t)start;
  ranges[layer][1] = (uint8_t)end;
}
void column_blank_lines(Ppu* ppu, int layer, int start, int end) {
  if (ppu) set_lines(ppu->blank_lines, layer, start, end);
}
void column_mirror_lines(Ppu* ppu, int layer, int start, int end) {
  if (ppu) set_lines(ppu->mirror_lines, layer, start, end);
}
void column_stretch_lines(Ppu* ppu, int layer, int start, int end) {
  if (ppu) set_lines(ppu->stretch_lines, layer, start, end);
}
void column_nudge_set(Ppu* ppu, int layer, uint8_t left, uint8_t right) {
  if (!ppu || layer < 0 || layer > 3) return;
  ppu->nudge[layer][0] = left;
  ppu->nudge[layer][1] = right;
}
void column_clip_set(Ppu* ppu, int layer, uint8_t left, uint8_t right) {
  if (!ppu || layer < 0 || layer > 3) return;
  ppu->clip[layer][0] = left;
  ppu->clip[layer][1] = right;
}
void window_stretch_set(Ppu* ppu, uint8_t layer_mask, uint8_t window_bits) {
  if (!ppu) return;
  ppu->stretch_layers = layer_mask & 0x3F;
  ppu->stretch_windows = window_bits & 3;
}

void sprite_edge_exempt_mask(Ppu* ppu, const uint8_t* mask16) {
  if (!ppu) return;
  /* NULL and an all-zero mask differ: NULL turns the feature off, while a zero mask leaves it on
     with no sprite marked. */
  ppu->exempt_enabled = mask16 != NULL;
  memset(ppu->exempt_mask, 0, sizeof ppu->exempt_mask);
  if (mask16) memcpy(ppu->exempt_mask, mask16, sizeof ppu->exempt_mask);
}

void sprite_right_mask(Ppu* ppu, const uint8_t* mask16) {
  if (!ppu) return;
  ppu->right_enabled = mask16 != NULL;
  memset(ppu->right_mask, 0, sizeof ppu->right_mask);
  if (mask16) memcpy(ppu->right_mask, mask16, sizeof ppu->right_mask);
}

void sprite_x_override_enable(Ppu* ppu, int on) {
  if (ppu) ppu->x_override_enabled = on != 0;
}

void sprite_x_override(Ppu* ppu, int n, int x) {
  if (!ppu || n < 0 || n > 127) return;
  ppu->x_override[n] = (int16_t)x;
  /* One valid bit per sprite: n = 10 sets bit 2 of byte 1. A later write of that sprite's first
     OAM word through the port clears the bit again unless the write source is 3, so set overrides
     after the OAM upload. */
  ppu->x_override_valid[n >> 3] |= (uint8_t)(1u << (n & 7));
}

/* Widens the picture as ppu_set_wide_columns does, but gives the backgrounds no extra columns
   until ppu_set_column_split grants some. */
void ppu_set_capture_columns(Ppu* ppu, int n) {
  if (!ppu) return;
  int m = n < 0 ? 0 : (n > PPU_MAX_COLUMNS ? PPU_MAX_COLUMNS : n);
  ppu->configured = ppu->pic_left = ppu->pic_right = (uint16_t)m;
  ppu->bg_left = ppu->bg_right = 0;
  clear_column_rules(ppu);
}

/* Divides the configured columns between the two sides. Normally each side is cut to the
   configured count and the picture stays symmetric. In asymmetric mode both sides draw on one
   shared total, so one may take more than its half. */
void ppu_set_column_split(Ppu* ppu, int left, int right, int bias) {
  if (!ppu) return;
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  int conf = ppu->configured;
  if (!ppu->asymmetric) {
    ppu->bg_left = (uint16_t)(left < conf ? left : conf);
    ppu->bg_right = (uint16_t)(right < conf ? right : conf);
    ppu->pic_left = ppu->pic_right = (uint16_t)conf;
  } else {
    int t = 2 * conf;
    if (t > 544) t = 544;
    /* Left is served first and right gets what remains; unused columns are split evenly around
       them. With 100 configured, left = 150 and right = 20: t = 200, 30 are spare, so pl = 165 and
       the right side gets 35, before the cap below. */
    int bl = left < t ? left : t;
    int br = right < t - bl ? right : t - bl;
    int pl = clampi(bl + (t - bl - br) / 2, t - 544, 544);
    /* When one side passes PPU_MAX_COLUMNS the excess moves to the other, so the two picture sides
       always add up to t. */
    if (pl > PPU_MAX_COLUMNS) pl = PPU_MAX_COLUMNS;
    if (t - pl > PPU_MAX_COLUMNS) pl = t - PPU_MAX_COLUMNS;
    ppu->bg_left = (uint16_t)bl;
    ppu->bg_right = (uint16_t)br;
    ppu->pic_left = (uint16_t)pl;
    ppu->pic_right = (uint16_t)(t - pl);
  }
  ppu->bias = (uint8_t)clampi(bias, 0, 16);
}

void ppu_set_column_asymmetric(Ppu* ppu, int flag) {
  if (!ppu) return;
  ppu->asymmetric = flag != 0;
  /* The split is worked out again from the current widths under the new rule. Going back to
     symmetric cuts a side wider than the configured count, and turning the flag on again does not
     restore it. */
  ppu_set_column_split(ppu, ppu->bg_left, ppu->bg_right, ppu->bias);
}

/* The environment is read once; later changes have no effect. -2 means not read yet, and -1 is
   returned when the variable is unset or empty. Text that is not a number counts as 0. */
int ws_extra_columns_env(void) {
  static int cached = -2;
  if (cached == -2) {
    const char* e = getenv("QUILLON_WS_EXTRA");
    if (!e || !e[0]) {
      cached = -1;
    } else {
      long v = strtol(e, NULL, 10);
      cached = v < 0 ? 0 : (v > PPU_MAX_COLUMNS ? PPU_MAX_COLUMNS : (int)v);
    }
  }
  return cached;
}

void column_layer_mask(Ppu* ppu, uint8_t mask) {
  if (ppu) ppu->column_layer_mask = mask & 15;
}

void bg3_columns_first_line(Ppu* ppu, uint8_t line) {
  if (ppu) ppu->bg3_first_line = line;
}

/* ---- register writes ---- */

uint16_t vram_remap_address(uint16_t a, uint8_t mode) {
  switch (mode & 3) {
    /* Rotates the low 8 bits left by three and keeps the high byte: 0x0021 becomes 0x0009. Modes 2
       and 3 do the same with the low 9 and 10 bits. */
    case 1: return (uint16_t)((a & 0xFF00) | ((a << 3) & 0xFF) | ((a >> 5) & 7));
    case 2: return (uint16_t)((a & 0xFE00) | ((a << 3) & 0x1FF) | ((a >> 6) & 7));
    case 3: return (uint16_t)((a & 0xFC00) | ((a << 3) & 0x3FF) | ((a >> 7) & 7));
    default: return a;
  }
}

/* QUILLON_VRAM_PC_LOG: "lo-hi[:count]" word range traced to stderr. The
 * state is file-level so that the data port tests it without a call. */
static int vram_pc_log_state = -1; /* -1 unread, 0 off, 1 on */
static void vram_pc_log(const Ppu* ppu, uint8_t reg, uint16_t word, uint8_t v) {
#define state vram_pc_log_state
  static unsigned lo, hi;
  static long remaining;
  /* The first call settles the state. It is set to 0 before parsing, so a missing or malformed
     setting turns the trace off for good. Without a ":count" part, 400 lines are printed. */
  if (state < 0) {
    state = 0;
    const char* e = getenv("QUILLON_VRAM_PC_LOG");
    if (e && sscanf(e, "%x-%x", &lo, &hi) == 2) {
      remaining = 400;
      const char* colon = strchr(e, ':');
      if (colon) remaining = strtol(colon + 1, NULL, 10);
      state = 1;
    }
  }
  if (state != 1 || remaining <= 0) return;
  unsigned w = word & 0x7FFFu;
  if (w < lo || w > hi) return;
  fprintf(stderr,
          "[vram_pc] f=%d pc=$%06X $21%02X word=$%04X val=$%02X ptr=$%04X inc=%u onHigh=%d "
          "remap=%d\n",
          (int)current_frame(), machine.guest_pc ? (unsigned)machine.guest_pc() : 0u, reg, w,
          v, ppu->vram_addr, ppu->vram_step, ppu->vram_inc_on_high, ppu->vram_remap);
  remaining--;
#undef state
}

/* The data port is the hot path of every VRAM DMA: it is kept inline with
 * the tracing and the title layer's hooks behind cheap tests. */
static inline __attribute__((always_inline)) void vram_port(Ppu* ppu, int high, uint8_t v) {
  /* Only the cell is chosen by the remapped address. The step at the end moves the plain
     vram_addr, so the sequence of addresses is not disturbed by the remapping. */
  uint16_t w = ppu->vram_remap ? vram_remap_address(ppu->vram_addr, ppu->vram_remap)
                               : ppu->vram_addr;
  if (__builtin_expect(vram_pc_log_state != 0, 0)) vram_pc_log(ppu, high ? 0x19 : 0x18, w, v);
  uint16_t* cell = &ppu->vram[w & 0x7FFF];
  if (high)
    *cell = (uint16_t)((*cell & 0x00FF) | (v << 8));
  else
    *cell = (uint16_t)((*cell & 0xFF00) | v);
  ppu->vram_write_count++;
  ppu_row_cache_touch_word(ppu, w);
  if (ppu_write_source != 3 && __builtin_expect((ppu->vram_write_cb != NULL) |
                                                    (ppu_title.xlate_note_vram_write != NULL) |
                                                    (ppu_title.ws_observe_vram != NULL), 0)) {
    /* The hooks run after the store and before the address step. This callback takes a byte
       address: word 0x1234 is 0x2468 for the low port and 0x2469 for the high one. */
    if (ppu->vram_write_cb) ppu->vram_write_cb(high ? (2u * w + 1) : ((2u * w) & 0xFFFE), v);
    if (ppu_title.xlate_note_vram_write) ppu_title.xlate_note_vram_write(w);
    if (ppu_title.ws_observe_vram) ppu_title.ws_observe_vram(w & 0x7FFF, *cell);
  }
  /* Only one of the two ports moves the address, as chosen by bit 7 of port 0x15; the other leaves
     it, so that both halves of a word can be written. */
  if ((ppu->vram_inc_on_high != 0) == (high != 0)) ppu->vram_addr += ppu->vram_step;
}

/* Whether a data-port write has more to do than the store and the address
 * step: tracing, address remapping or a hook to call. */
static inline int vram_port_plain(const Ppu* ppu) {
  /* While the log state is still -1 this is false, so the first run goes through vram_port, which
     reads the setting. Once the trace is on, the plain path stays off even after the line count is
     used up. */
  return vram_pc_log_state == 0 && !ppu->vram_remap &&
         (ppu_write_source == 3 || ((ppu->vram_write_cb == NULL) &
                                    (ppu_title.xlate_note_vram_write == NULL) &
                                    (ppu_title.ws_observe_vram == NULL)));
}

/* Bulk form of the data port. Bit (phase + k) & 3 of high_ports tells whether byte k goes to the
   high port, and step is the distance between source bytes. Nothing is journaled here; a caller
   that needs that asks ppu_vram_journal_recorder. */
void ppu_vram_port_run(Ppu* ppu, uint8_t high_ports, unsigned phase, const uint8_t* src,
                       ptrdiff_t step, uint32_t n) {
  if (!vram_port_plain(ppu)) {
    for (uint32_t k = 0; k < n; k++, src += step)
      vram_port(ppu, (high_ports >> ((phase + k) & 3)) & 1, *src);
    return;
  }
  /* The address is kept in a local for the whole run and stored back once at the end. That is
     possible because no hook, which might look at the PPU midway, is called on this path. */
  uint16_t addr = ppu->vram_addr;
  const uint16_t inc = ppu->vram_step;
  const unsigned inc_port = ppu->vram_inc_on_high != 0;
  uint32_t k = 0;
  /* Low then high with the step after the high byte (a mode 1 upload): each
   * pair makes one whole word. */
  if (high_ports == 0xA && inc_port) {
    if (phase & 1) {
      uint16_t* cell = &ppu->vram[addr & 0x7FFF];
      *cell = (uint16_t)((*cell & 0x00FF) | (*src << 8));
      ppu_row_cache_touch_word(ppu, addr);
      addr = (uint16_t)(addr + inc);
      src += step;
      k = 1;
    }
    /* A run with an odd phase has had its lone high byte stored above, so each pass starts on a
       low byte. With phase 0 and n = 5 this makes two words, and the fifth byte falls to the loop
       below, which stores it without a step. */
    for (; k + 1 < n; k += 2, src += 2 * step) {
      ppu->vram[addr & 0x7FFF] = (uint16_t)(src[0] | src[step] << 8);
      ppu_row_cache_touch_word(ppu, addr);
      addr = (uint16_t)(addr + inc);
    }
  }
  /* Handles every other port pattern and whatever the pair loop left over. k is carried on, so
     phase + k still picks the right port. */
  for (; k < n; k++, src += step) {
    const unsigned high = (high_ports >> ((phase + k) & 3)) & 1;
    uint16_t* cell = &ppu->vram[addr & 0x7FFF];
    *cell = high ? (uint16_t)((*cell & 0x00FF) | (*src << 8)) : (uint16_t)((*cell & 0xFF00) | *src);
    ppu_row_cache_touch_word(ppu, addr);
    if (high == inc_port) addr = (uint16_t)(addr + inc);
  }
  ppu->vram_addr = addr;
  /* Counts bytes, not words, to agree with vram_port, which adds one per port write. */
  ppu->vram_write_count += n;
}

/* Like ppu_vram_port_run, but the port comes with each byte: the low bit of the register number
   picks high or low. stride allows registers and values to sit interleaved in one record array. */
void ppu_vram_port_writes(Ppu* ppu, const uint8_t* regs, const uint8_t* values, size_t stride,
                          uint32_t n) {
  if (!vram_port_plain(ppu)) {
    for (uint32_t k = 0; k < n; k++) vram_port(ppu, regs[k * stride] & 1, values[k * stride]);
    return;
  }
  uint16_t addr = ppu->vram_addr;
  const uint16_t inc = ppu->vram_step;
  const unsigned inc_port = ppu->vram_inc_on_high != 0;
  for (uint32_t k = 0; k < n;) {
    const unsigned high = regs[k * stride] & 1;
    /* A low byte, then the high byte that steps: one whole word. */
    if (inc_port && !high && k + 1 < n && (regs[(k + 1) * stride] & 1)) {
      ppu->vram[addr & 0x7FFF] = (uint16_t)(values[k * stride] | values[(k + 1) * stride] << 8);
      ppu_row_cache_touch_word(ppu, addr);
      addr = (uint16_t)(addr + inc);
      /* Both bytes are consumed and the address moved once. The merge holds only when the high
         port steps, since the low byte then leaves the address on the same word. */
      k += 2;
      continue;
    }
    const uint8_t v = values[k * stride];
    uint16_t* cell = &ppu->vram[addr & 0x7FFF];
    *cell = high ? (uint16_t)((*cell & 0x00FF) | (v << 8)) : (uint16_t)((*cell & 0xFF00) | v);
    ppu_row_cache_touch_word(ppu, addr);
    if (high == inc_port) addr = (uint16_t)(addr + inc);
    k++;
  }
  ppu->vram_addr = addr;
  ppu->vram_write_count += n;
}

PpuJournalRecordFn ppu_vram_journal_recorder(const Ppu* ppu) {
  /* Speculative runs and PPUs other than the main one get NULL. If no beam-mode hook is set,
     recording is allowed here, whereas the read journal and the snapshots take a missing hook as
     "not in beam mode". */
  if (ppu == machine.main && machine.journal_record && !speculative &&
      (!machine.journal_beam_mode || machine.journal_beam_mode()))
    return machine.journal_record;
  return NULL;
}

int32_t ppu_journal_line(void) { return machine.beam_line ? machine.beam_line() : 0; }

static void oam_port(Ppu* ppu, uint8_t v) {
  if (ppu->oam_high) {
    /* The high table is 32 bytes and repeats every 16 addresses: address 17 gives 34 & 0x1E = 2,
       so bytes 2 and 3. Its bytes are stored at once, without the latch that the low table uses. */
    ppu->oam_hi[((2 * ppu->oam_addr) & 0x1E) | ppu->oam_toggle] = v;
    ppu->oam_change_count++;
    ppu_oam_touch(ppu);
    if (ppu->oam_toggle) {
      ppu->oam_addr++;
      /* The 8-bit address wraps after 255, and the port then moves on to the other table; the low
         table branch below does the reverse. */
      if (ppu->oam_addr == 0) ppu->oam_high = 0;
    }
  } else if (!ppu->oam_toggle) {
    ppu->oam_latch = v;
  } else {
    ppu->oam[ppu->oam_addr] = (uint16_t)((v << 8) | ppu->oam_latch);
    /* An even word is the first of a sprite's two, the one that holds its x. Writing it drops the
       override for that sprite (word 6 is sprite 3), since the override belonged to the old
       position. */
    if (!(ppu->oam_addr & 1) && ppu_write_source != 3) {
      int n = ppu->oam_addr >> 1;
      ppu->x_override_valid[n >> 3] &= (uint8_t)~(1u << (n & 7));
    }
    ppu->oam_change_count++;
    ppu_oam_touch(ppu);
    ppu->oam_addr++;
    if (ppu->oam_addr == 0) ppu->oam_high = 1;
  }
  ppu->oam_toggle ^= 1;
}

static void ppu_write_register(Ppu* ppu, uint8_t r, uint8_t v);

/* Entry point for single writes, with r counted from 0x2100. The VRAM data ports are split off
   first because they need neither the ring nor the register switch. */
void ppu_write(Ppu* ppu, uint8_t r, uint8_t v) {
  if ((r & 0xFE) == 0x18) {
    /* VRAM data: not in the register-write log, and journaled only in
     * beam mode. */
    PpuJournalRecordFn record = ppu_vram_journal_recorder(ppu);
    if (record) record((uint16_t)(0x2100 + r), ppu_journal_line(), v);
    vram_port(ppu, r & 1, v);
    return;
  }
  ppu_write_register(ppu, r, v);
}

static void ppu_write_register(Ppu* ppu, uint8_t r, uint8_t v) {
  /* The data ports are kept out of the ring so that uploads do not push out the control writes.
     The journal test below has no such exception, so it also takes the OAM and CGRAM data ports. */
  if (r <= 0x33 && r != 0x04 && r != 0x18 && r != 0x19 && r != 0x22)
    ppu_reglog_append((uint16_t)(0x2100 + r), v);
  if (ppu == machine.main && machine.journal_record && !speculative)
    machine.journal_record((uint16_t)(0x2100 + r), machine.beam_line ? machine.beam_line() : 0,
                           v);
  PpuRegs* g = &ppu->r;
  switch (r) {
    case 0x00: g->inidisp = v; break;
    case 0x01: g->obsel = v; break;
    case 0x02:
      /* Writing either half of the OAM address reloads the working address and table from both
         registers and restarts the byte pair, which drops a half-written word. */
      g->oamaddl = v;
      ppu->oam_addr = v;
      ppu->oam_high = g->oamaddh & 1;
      ppu->oam_toggle = 0;
      break;
    case 0x03:
      g->oamaddh = v;
      ppu->oam_high = v & 1;
      ppu->oam_addr = g->oamaddl;
      ppu->oam_toggle = 0;
      break;
    case 0x04: oam_port(ppu, v); break;
    case 0x05: g->bgmode = v; break;
    case 0x06:
      g->mosaic = v;
      ppu->mosaic_start_line = 0;
      break;
    case 0x07: case 0x08: case 0x09: case 0x0A: g->bgsc[r - 7] = v; break;
    case 0x0B: g->bg12nba = v; break;
    case 0x0C: g->bg34nba = v; break;
    /* Scroll values arrive low byte first through latches shared by all layers. Bits 3 to 7 come
       from scroll_latch and bits 0 to 2 from hscroll_latch: writing 0x34, then 0x01 gives 0x134.
       Port 0x0D also feeds the separate mode 7 latch, whose result has 13 bits. */
    case 0x0D: case 0x0F: case 0x11: case 0x13: {
      if (r == 0x0D) {
        g->m7hofs = (uint16_t)(((v << 8) | ppu->m7_latch) & 0x1FFF);
        ppu->m7_latch = v;
      }
      int n = (r - 0x0D) >> 1;
      g->hofs[n] = (uint16_t)(((v << 8) | (ppu->scroll_latch & 0xF8) | (ppu->hscroll_latch & 7)) &
                              0x3FF);
      ppu->scroll_latch = v;
      ppu->hscroll_latch = v;
      break;
    }
    /* Vertical scroll takes the whole low byte from scroll_latch and leaves hscroll_latch alone,
       so mixing horizontal and vertical writes affects the low three bits of the next horizontal
       value. */
    case 0x0E: case 0x10: case 0x12: case 0x14: {
      if (r == 0x0E) {
        g->m7vofs = (uint16_t)(((v << 8) | ppu->m7_latch) & 0x1FFF);
        ppu->m7_latch = v;
      }
      int n = (r - 0x0E) >> 1;
      g->vofs[n] = (uint16_t)(((v << 8) | ppu->scroll_latch) & 0x3FF);
      ppu->scroll_latch = v;
      break;
    }
    case 0x15: {
      static const uint8_t steps[4] = {1, 32, 128, 128};
      /* 0x81, for example, means a step of 32 words taken after the high port, without remapping. */
      ppu->vram_step = steps[v & 3];
      ppu->vram_remap = (v >> 2) & 3;
      ppu->vram_inc_on_high = v >> 7;
      break;
    }
    case 0x16: case 0x17:
      if (r == 0x16)
        ppu->vram_addr = (uint16_t)((ppu->vram_addr & 0xFF00) | v);
      else
        ppu->vram_addr = (uint16_t)((ppu->vram_addr & 0x00FF) | (v << 8));
      /* Setting either half of the address fetches the word in advance, so the first read from
         0x39 or 0x3A returns it. The address itself does not step here. */
      ppu->vram_read_latch = ppu->vram[vram_remap_address(ppu->vram_addr, ppu->vram_remap) & 0x7FFF];
      break;
    case 0x1A: g->m7sel = v; break;
    /* The matrix values take two writes, low byte first, through m7_latch. The latch is shared
       with ports 0x0D, 0x0E, 0x1F and 0x20, so a write to one of those between the two bytes
       changes the low half. */
    case 0x1B: case 0x1C: case 0x1D: case 0x1E: {
      uint16_t val = (uint16_t)((v << 8) | ppu->m7_latch);
      ppu->m7_latch = v;
      if (r == 0x1B) g->m7a = val;
      else if (r == 0x1C) g->m7b = val;
      else if (r == 0x1D) g->m7c = val;
      else g->m7d = val;
      break;
    }
    case 0x1F: case 0x20: {
      uint16_t val = (uint16_t)(((v << 8) | ppu->m7_latch) & 0x1FFF);
      ppu->m7_latch = v;
      if (r == 0x1F) g->m7x = val;
      else g->m7y = val;
      break;
    }
    case 0x21:
      ppu->cg_addr = v;
      ppu->cg_toggle = 0;
      break;
    case 0x22:
      /* A colour reaches CGRAM only with its second byte; a lone first byte stays in the latch and
         leaves the palette unmarked. */
      if (!ppu->cg_toggle) {
        ppu->cg_latch = v;
      } else {
        ppu->cgram[ppu->cg_addr] = (uint16_t)((v << 8) | ppu->cg_latch);
        ppu->cg_addr++;
        ppu->palette_dirty = 1;
      }
      ppu->cg_toggle ^= 1;
      break;
    case 0x23: g->w12sel = v; break;
    case 0x24: g->w34sel = v; break;
    case 0x25: g->wobjsel = v; break;
    case 0x26: case 0x27: case 0x28: case 0x29: g->wh[r - 0x26] = v; break;
    case 0x2A: g->wbglog = v; break;
    case 0x2B: g->wobjlog = v; break;
    case 0x2C: g->tm = v; break;
    case 0x2D: g->ts = v; break;
    case 0x2E: g->tmw = v; break;
    case 0x2F: g->tsw = v; break;
    case 0x30: g->cgwsel = v; break;
    case 0x31: g->cgadsub = v; break;
    case 0x32: {
      /* The top three bits choose which 5-bit channels take the value in the low five, and the
         others keep theirs: 0x5F sets the middle channel to 31 and nothing else. */
      uint16_t c = g->fixed_colour;
      if (v & 0x80) c = (uint16_t)((c & ~(0x1F << 10)) | ((v & 0x1F) << 10));
      if (v & 0x40) c = (uint16_t)((c & ~(0x1F << 5)) | ((v & 0x1F) << 5));
      if (v & 0x20) c = (uint16_t)((c & ~0x1F) | (v & 0x1F));
      g->fixed_colour = c;
      break;
    }
    case 0x33: g->setini = v; break;
    default: break;
  }
}

/* Copies the bit instead of reading it from setini each time, so a write during the frame does not
   change the height until the next call. */
void ppu_vblank_latch_overscan(Ppu* ppu) { ppu->overscan = (ppu->r.setini >> 2) & 1; }

void ppu_vblank_reload(Ppu* ppu) {
  /* With the screen blanked (bit 7) the OAM address is left where the program put it; the
     interlace bit is taken over in both cases. */
  if (!(ppu->r.inidisp & 0x80)) {
    ppu->oam_addr = ppu->r.oamaddl;
    ppu->oam_high = ppu->r.oamaddh & 1;
    ppu->oam_toggle = 0;
  }
  ppu->screen_interlace = ppu->r.setini & 1;
}

/* ---- register reads ---- */

int ppu_render_reads_enabled(void) {
  static int cached = -1;
  if (cached < 0) {
    const char* e = getenv("QUILLON_PPU_RENDER_READS");
    /* On by default; only a value that begins with '0' turns it off. The answer is kept for the
       rest of the run. */
    cached = !(e && e[0] == '0');
  }
  return cached;
}

/* Render-time position of a read, when the machine can say and the screen
 * is not blanked. */
static int render_position(const Ppu* ppu, uint8_t reg, int32_t* h, int32_t* v) {
  if (!ppu_render_reads_enabled() || !machine.beam_at_access) return 0;
  if (ppu->r.inidisp & 0x80) return 0;
  return machine.beam_at_access((uint16_t)(0x2100 + reg), h, v);
}

static uint8_t oam_byte(const Ppu* ppu, int c) {
  uint16_t word = ppu->oam[(c >> 1) & 255];
  return (c & 1) ? (uint8_t)(word >> 8) : (uint8_t)word;
}

/* The OAM byte the sprite unit is looking at when a read lands inside the
 * drawn part of a line, or -1. */
static int oam_render_override(const Ppu* ppu) {
  int32_t h, v;
  if (!render_position(ppu, 0x38, &h, &v)) return -1;
  int limit = ppu->overscan ? 240 : 225;
  if (v < 0 || v >= limit) return -1;
  if (h <= 1020) {
    /* h counts four to a dot, and the unit passes one sprite every two dots: h = 40 is dot 10,
       sprite 5, byte 20. When bit 7 of oamaddh is set, counting starts from the sprite at the
       current OAM address. */
    int dot = h / 4;
    int base = 0;
    if (ppu->r.oamaddh & 0x80) {
      int a2 = ppu->oam_addr * 2;
      if (ppu->oam_high) a2 &= 31;
      base = ((a2 + ppu->oam_toggle) / 4) & 127;
    }
    return 4 * (((dot + 1) / 2 + base) & 127);
  }
  /* Two dots are longer than the rest. Taking even h values, dot 323 covers 1292 to 1296 and dot
     327 covers 1310 to 1314, six counts each instead of four; after them h / 4 is one too high. */
  int dot = h <= 1292 ? h / 4 : (h > 1310 ? h / 4 - 1 : (h - 2) / 4);
  int b = 0;
  for (int line = 0; line < v; line++) b = sprite_fetch_at_dot(ppu, line, 69, b);
  if (dot <= 269) return 4 * b;
  int step = (dot < 339 ? dot : 339) - 270;
  return 4 * sprite_fetch_at_dot(ppu, v, step, b);
}

uint8_t ppu_read(Ppu* ppu, uint8_t reg) {
  /* Reads of these four ports can move an address, a latch or a toggle, so in beam mode they are
     journaled too, at 0xA100 + reg to set them apart from writes. The value is recorded as 0. */
  if (ppu == machine.main && machine.journal_record && !speculative && machine.journal_beam_mode &&
      machine.journal_beam_mode() && reg >= 0x38 && reg <= 0x3B)
    machine.journal_record((uint16_t)(0xA100 + reg), machine.beam_line ? machine.beam_line() : 0,
                           0);
  switch (reg) {
    case 0x34: case 0x35: case 0x36: {
      /* Signed 16-bit m7a times the signed high byte of m7b, which is the byte last written to
         port 0x1C. With 0x0100 and 0x0200 the product is 512, read as 0x00, 0x02, 0x00. */
      int32_t product = (int32_t)(int16_t)ppu->r.m7a * (int32_t)(int8_t)(ppu->r.m7b >> 8);
      return (uint8_t)(product >> (8 * (reg - 0x34)));
    }
    case 0x37:
      if (machine.counter_latch_enabled && machine.counter_latch_enabled()) {
        /* A hook that supplies finished dot and line values is preferred; otherwise the beam
           position is used and divided by four to get dots. With neither, both counters latch as
           0. */
        if (machine.hv_latch) {
          uint16_t dot = 0, line = 0;
          machine.hv_latch(&dot, &line);
          ppu->h_latch = dot;
          ppu->v_latch = line;
        } else {
          int32_t h = 0, line = 0;
          if (machine.beam_position) machine.beam_position(&h, &line);
          ppu->h_latch = (uint16_t)(h / 4);
          ppu->v_latch = (uint16_t)line;
        }
        ppu->counter_latched = 1;
      }
      return 0;
    case 0x38: {
      /* Worked out before the address and toggle advance, as it depends on both. It replaces only
         the returned byte; the address moves on as in an ordinary read. */
      int override_byte = oam_render_override(ppu);
      uint8_t value;
      if (ppu->oam_high) {
        value = ppu->oam_hi[((ppu->oam_addr * 2) & 30) | ppu->oam_toggle];
        if (ppu->oam_toggle) {
          ppu->oam_addr++;
          if (ppu->oam_addr == 0) ppu->oam_high = 0;
        }
      } else {
        uint16_t word = ppu->oam[ppu->oam_addr];
        value = ppu->oam_toggle ? (uint8_t)(word >> 8) : (uint8_t)word;
        if (ppu->oam_toggle) {
          ppu->oam_addr++;
          if (ppu->oam_addr == 0) ppu->oam_high = 1;
        }
      }
      ppu->oam_toggle ^= 1;
      if (override_byte >= 0)
        value = override_byte > 511 ? ppu->oam_hi[override_byte & 31] : oam_byte(ppu, override_byte);
      return value;
    }
    case 0x39: case 0x3A: {
      /* The port returns the latch as it was and then refills it from the current address before
         stepping. After setting address 0x100 with step 1, two reads in a row on the stepping port
         both return word 0x100, and the third returns 0x101. */
      uint16_t before = ppu->vram_read_latch;
      if ((reg == 0x39) == (ppu->vram_inc_on_high == 0)) {
        ppu->vram_read_latch =
            ppu->vram[vram_remap_address(ppu->vram_addr, ppu->vram_remap) & 0x7FFF];
        ppu->vram_addr += ppu->vram_step;
      }
      return reg == 0x39 ? (uint8_t)before : (uint8_t)(before >> 8);
    }
    case 0x3B: {
      uint8_t index = ppu->cg_addr;
      int32_t h, v;
      if (render_position(ppu, reg, &h, &v)) {
        int limit = ppu->overscan ? 240 : 225;
        /* During the drawn part of a line with no layer on the sub screen, entry 0 is read
           whatever the address says. cg_addr still advances after the second byte. */
        if (v != 0 && v < limit && h >= 88 && h <= 1095 && (ppu->r.ts & 0x1F) == 0) index = 0;
      }
      uint8_t value;
      if (!ppu->cg_toggle) {
        value = (uint8_t)ppu->cgram[index];
      } else {
        value = (uint8_t)((ppu->cgram[index] >> 8) & 0x7F);
        ppu->cg_addr++;
      }
      ppu->cg_toggle ^= 1;
      return value;
    }
    case 0x3C: {
      /* The 9-bit counter is read in two halves: 300 gives 0x2C, then 1. Reading port 0x3F resets
         the toggles so that the next read begins with the low half. */
      uint8_t value = ppu->h_toggle ? (uint8_t)((ppu->h_latch >> 8) & 1) : (uint8_t)ppu->h_latch;
      ppu->h_toggle ^= 1;
      return value;
    }
    case 0x3D: {
      uint8_t value = ppu->v_toggle ? (uint8_t)((ppu->v_latch >> 8) & 1) : (uint8_t)ppu->v_latch;
      ppu->v_toggle ^= 1;
      return value;
    }
    case 0x3E: return (uint8_t)((ppu->time_over << 7) | (ppu->range_over << 6) | 1);
    case 0x3F: {
      uint8_t value = (uint8_t)((ppu->counter_latched << 6) | (ppu->field << 7) | 3);
      ppu->counter_latched = 0;
      ppu->h_toggle = 0;
      ppu->v_toggle = 0;
      return value;
    }
    default: return 0;
  }
}

/* ---- state images ---- */

void ppu_state(Ppu* ppu, StateStream* s) {
  PpuStateHeader h = {{'P', 'P', 'U', '0'}, PPU_STATE_PAYLOAD};
  state_transfer(s, &h, sizeof h);
  state_transfer(s, &ppu->r, sizeof ppu->r);
  /* The old contents are kept so that a load can tell what it changed. When saving, nothing
     differs and the cached rows survive. */
  uint16_t* vram_copy = (uint16_t*)malloc(sizeof ppu->vram);
  uint8_t oam_copy[sizeof ppu->oam + sizeof ppu->oam_hi];
  if (vram_copy) memcpy(vram_copy, ppu->vram, sizeof ppu->vram);
  memcpy(oam_copy, ppu->oam, sizeof ppu->oam);
  memcpy(oam_copy + sizeof ppu->oam, ppu->oam_hi, sizeof ppu->oam_hi);
  state_transfer(s, ppu->cgram, sizeof ppu->cgram);
  ppu->palette_dirty = 1;
  state_transfer(s, ppu->oam, sizeof ppu->oam);
  state_transfer(s, ppu->oam_hi, sizeof ppu->oam_hi);
  state_transfer(s, ppu->vram, sizeof ppu->vram);
  if (vram_copy) {
    const uint64_t changed = vram_regions_differing(vram_copy, ppu->vram);
    if (changed) ppu->vram_write_count++;
    touch_regions(ppu, changed);
    free(vram_copy);
  } else {
    /* With no memory for the copy, the changed regions cannot be known, so all cached rows are
       given up. */
    ppu_row_cache_touch(ppu);
  }
  if (memcmp(oam_copy, ppu->oam, sizeof ppu->oam) != 0 ||
      memcmp(oam_copy + sizeof ppu->oam, ppu->oam_hi, sizeof ppu->oam_hi) != 0) {
    ppu->oam_change_count++;
    ppu_oam_touch(ppu);
  }
}

/* memcpy allows any offset without regard to alignment. Values are stored in the byte order of the
   host. */
static void put16(uint8_t* b, int o, uint16_t v) { memcpy(b + o, &v, 2); }
static void put32(uint8_t* b, int o, uint32_t v) { memcpy(b + o, &v, 4); }
static uint16_t get16(const uint8_t* b, int o) { uint16_t v; memcpy(&v, b + o, 2); return v; }
static uint32_t get32(const uint8_t* b, int o) { uint32_t v; memcpy(&v, b + o, 4); return v; }

/* The offsets are a fixed layout that load_first_40 and ppu_load_latches must mirror. The first 40
   bytes also go into frame snapshots; the sprite history follows from byte 40. Gaps such as bytes
   14 and 15 stay zero from the memset, so equal states give equal images. */
void ppu_save_latches(const Ppu* p, PpuLatchState* out) {
  uint8_t* b = out->bytes;
  memset(b, 0, sizeof out->bytes);
  put16(b, 0, p->vram_addr);
  put16(b, 2, p->vram_read_latch);
  b[4] = p->vram_inc_on_high;
  b[5] = p->vram_remap;
  b[6] = p->vram_step;
  b[7] = p->cg_addr;
  b[8] = p->cg_toggle;
  b[9] = p->cg_latch;
  b[10] = p->scroll_latch;
  b[11] = p->hscroll_latch;
  b[12] = p->m7_latch;
  b[13] = p->mosaic_start_line;
  put32(b, 16, (uint32_t)p->m7_start_x);
  put32(b, 20, (uint32_t)p->m7_start_y);
  put16(b, 24, p->h_latch);
  put16(b, 26, p->v_latch);
  b[28] = p->h_toggle;
  b[29] = p->v_toggle;
  b[30] = p->counter_latched;
  b[31] = p->time_over;
  b[32] = p->range_over;
  b[33] = p->field;
  b[34] = p->overscan;
  b[35] = p->screen_interlace;
  b[36] = p->oam_addr;
  b[37] = p->oam_high;
  b[38] = p->oam_toggle;
  b[39] = p->oam_latch;
  put16(b, 40, (uint16_t)p->last_tracked_line);
  for (int i = 0; i < 128; i++) put16(b, 42 + 2 * i, (uint16_t)p->prev_x[i]);
  for (int i = 0; i < 128; i++) put32(b, 300 + 4 * i, p->prev_attr[i]);
  memcpy(b + 812, p->seen, 16);
  memcpy(b + 828, p->motion, 128);
}

static void load_first_40(Ppu* p, const uint8_t* b) {
  p->vram_addr = get16(b, 0);
  p->vram_read_latch = get16(b, 2);
  /* Flags are brought back to 0 or 1 and the remap mode to two bits, because code above ORs the
     toggles into array indices and into status bytes. */
  p->vram_inc_on_high = b[4] != 0;
  p->vram_remap = b[5] & 3;
  p->vram_step = b[6];
  p->cg_addr = b[7];
  p->cg_toggle = b[8] != 0;
  p->cg_latch = b[9];
  p->scroll_latch = b[10];
  p->hscroll_latch = b[11];
  p->m7_latch = b[12];
  p->mosaic_start_line = b[13];
  p->m7_start_x = (int32_t)get32(b, 16);
  p->m7_start_y = (int32_t)get32(b, 20);
  p->h_latch = get16(b, 24);
  p->v_latch = get16(b, 26);
  p->h_toggle = b[28] != 0;
  p->v_toggle = b[29] != 0;
  p->counter_latched = b[30] != 0;
  p->time_over = b[31] != 0;
  p->range_over = b[32] != 0;
  p->field = b[33] != 0;
  p->overscan = b[34] != 0;
  p->screen_interlace = b[35] != 0;
  p->oam_addr = b[36];
  p->oam_high = b[37] != 0;
  p->oam_toggle = b[38] != 0;
  p->oam_latch = b[39];
}

void ppu_load_latches(Ppu* p, const PpuLatchState* in) {
  const uint8_t* b = in->bytes;
  /* The sprite history is loaded separately below, so that ppu_restore_snapshot, which uses only
     the first part, leaves the current history as it is. */
  load_first_40(p, b);
  p->last_tracked_line = (int16_t)get16(b, 40);
  for (int i = 0; i < 128; i++) p->prev_x[i] = (int16_t)get16(b, 42 + 2 * i);
  for (int i = 0; i < 128; i++) p->prev_attr[i] = get32(b, 300 + 4 * i);
  memcpy(p->seen, b + 812, 16);
  memcpy(p->motion, b + 828, 128);
}

/* With the seen bits cleared, the next sample treats every sprite as new and starts it with motion
   0 instead of comparing it with an old position. */
void ppu_reset_sprite_tracking(Ppu* p) {
  p->tracking_enabled = 1;
  p->last_tracked_line = -1;
  memset(p->prev_x, 0, sizeof p->prev_x);
  memset(p->prev_attr, 0, sizeof p->prev_attr);
  memset(p->seen, 0, sizeof p->seen);
  memset(p->motion, 0, sizeof p->motion);
}

/* The order CGRAM, OAM, high OAM, VRAM is part of the snapshot layout and must match
   copy_memories_in. */
static void copy_memories_out(uint8_t* dst, const Ppu* p) {
  memcpy(dst, p->cgram, sizeof p->cgram);
  dst += sizeof p->cgram;
  memcpy(dst, p->oam, sizeof p->oam);
  dst += sizeof p->oam;
  memcpy(dst, p->oam_hi, sizeof p->oam_hi);
  dst += sizeof p->oam_hi;
  memcpy(dst, p->vram, sizeof p->vram);
}

static void copy_memories_in(Ppu* p, const uint8_t* src) {
  memcpy(p->cgram, src, sizeof p->cgram);
  src += sizeof p->cgram;
  /* The same OAM and VRAM again (the journal's field snapshots) keep what
   * was kept of them. */
  if (memcmp(p->oam, src, sizeof p->oam) != 0 || memcmp(p->oam_hi, src + sizeof p->oam, sizeof p->oam_hi) != 0) {
    memcpy(p->oam, src, sizeof p->oam);
    memcpy(p->oam_hi, src + sizeof p->oam, sizeof p->oam_hi);
    ppu_oam_touch(p);
  }
  src += sizeof p->oam + sizeof p->oam_hi;
  ppu_vram_take(p, src);
}

/* Layout: registers at 0, memories at 64, 40 latch bytes at 66656, zeros from 66696, then two
   change counters at 67612 and 67616. Memories and counters are filled only in beam mode;
   otherwise they are zero. */
void ppu_snapshot_frame(PpuFrameSnapshot* s, const Ppu* p) {
  /* Every byte is written once: the parts left out are zero. */
  memcpy(s->bytes, &p->r, 64);
  PpuLatchState latches;
  ppu_save_latches(p, &latches);
  memcpy(s->bytes + 66656, latches.bytes, 40);
  memset(s->bytes + 66696, 0, 67612 - 66696);
  if (machine.journal_beam_mode && machine.journal_beam_mode()) {
    copy_memories_out(s->bytes + 64, p);
    put32(s->bytes, 67612, p->vram_write_count);
    put32(s->bytes, 67616, p->oam_change_count);
  } else {
    memset(s->bytes + 64, 0, 66656 - 64);
    memset(s->bytes + 67612, 0, 8);
  }
}

/* Loads the memories and counters unconditionally, so the snapshot must be one taken in beam mode.
   Sprite history, column settings and buffers are not part of it and stay as they are. */
void ppu_restore_snapshot(Ppu* p, const PpuFrameSnapshot* s) {
  memcpy(&p->r, s->bytes, 64);
  copy_memories_in(p, s->bytes + 64);
  load_first_40(p, s->bytes + 66656);
  p->vram_write_count = get32(s->bytes, 67612);
  p->oam_change_count = get32(s->bytes, 67616);
  p->brightness_cached = 255;
  p->palette_dirty = 1;
}

/* ---- scanline event ---- */

static void track_sprites(Ppu* p, int line) {
  /* Sprites are sampled once per pass over the screen: on the first call, or when the line number
     goes back. Going from 224 to 0 samples; going from 0 to 1 just notes the line. */
  if (!(p->last_tracked_line < 0 || line < p->last_tracked_line ||
        (line == 0 && p->last_tracked_line != 0))) {
    p->last_tracked_line = (int16_t)line;
    return;
  }
  for (int i = 0; i < 128; i++) {
    int x = sprite_x(p, 2 * i);
    /* Identifies a sprite by its second OAM word, the high byte of its first word and its size
       bit, but not by x. If any of these changes, the slot counts as holding a new sprite and its
       motion restarts at 0. */
    uint32_t sig = ((uint32_t)p->oam[2 * i + 1] << 8) | (p->oam[2 * i] >> 8) |
                   ((uint32_t)((p->oam_hi[i >> 2] >> (2 * (i & 3) + 1)) & 1) << 24);
    int seen = (p->seen[i >> 3] >> (i & 7)) & 1;
    if (seen && sig == p->prev_attr[i]) {
      /* A sideways move of 1 to 31 sets motion to 4; a still sprite or a larger jump counts it
         down by one per sample. A sprite that has stopped thus stays marked for three more
         samples. */
      int d = x - p->prev_x[i];
      if (d != 0 && d > -32 && d < 32)
        p->motion[i] = 4;
      else if (p->motion[i])
        p->motion[i]--;
    } else {
      p->motion[i] = 0;
      p->seen[i >> 3] |= (uint8_t)(1 << (i & 7));
    }
    p->prev_x[i] = (int16_t)x;
    p->prev_attr[i] = sig;
  }
  p->last_tracked_line = (int16_t)line;
}

void ppu_scanline(Ppu* p, int line, int draw, int event) {
  if (!p) return;
  if (event) {
    /* Stamped before the hook runs, so that register writes made from inside the hook enter the
       ring with this line. */
    event_line_plus1 = (int16_t)(line + 1);
    event_frame = current_frame();
    if (ppu_title.line_hook) ppu_title.line_hook(p, line, draw, event);
  }
  if (p->tracking_enabled) track_sprites(p, line);
  if (line == 0) {
    if (event && p == machine.main && machine.journal_record && !speculative &&
        machine.journal_beam_mode && machine.journal_beam_mode())
      machine.journal_record(0x2000, machine.beam_line ? machine.beam_line() : 0, 0);
    ppu_update_mosaic_table(p);
    p->mosaic_start_line = 1;
    p->range_over = 0;
    p->time_over = 0;
    p->field ^= 1;
    return;
  }
  if (line == 1) {
    memset(p->hires_flags, 0, sizeof p->hires_flags);
    p->hires_any = 0;
    p->interlace_any = 0;
  }
  /* Later lines are still stamped and tracked, but not rendered. */
  if (line <= 240) ppu_render_line(p, line, draw, event);
}

void ppu_scanline_draw(Ppu* p, int line) { ppu_scanline(p, line, 1, 1); }
void ppu_scanline_state(Ppu* p, int line) { ppu_scanline(p, line, 0, 1); }
/* Leaves the event stamp, the line hook and the journal mark alone, but still changes PPU state
   such as the field and the sprite history. */
void ppu_scanline_quiet(Ppu* p, int line, int draw) { ppu_scanline(p, line, draw, 0); }

/* ---- register-write ring ---- */

static PpuRegLogEntry reglog[PPU_REGLOG_SIZE];
/* Counts all entries ever appended and is masked only when indexing, which requires
   PPU_REGLOG_SIZE to be a power of two. */
static uint32_t reglog_count;

void ppu_set_speculative(int on) { speculative = on != 0; }
int ppu_speculative(void) { return speculative; }

void ppu_reglog_append(uint16_t address, uint8_t value) {
  if (speculative || ppu_write_source == 3) return;
  uint32_t frame = current_frame();
  PpuRegLogEntry* e = &reglog[reglog_count & (PPU_REGLOG_SIZE - 1)];
  e->frame = frame;
  e->line = frame == event_frame ? event_line_plus1 : 0;
  e->address = address;
  e->value = value;
  e->source = ppu_write_source;
  reglog_count++;
}

uint32_t ppu_reglog_collect_frame(uint32_t frame, PpuRegLogEntry* out, uint32_t capacity,
                                  int* overflow) {
  uint32_t retained = reglog_count < PPU_REGLOG_SIZE ? reglog_count : PPU_REGLOG_SIZE;
  uint32_t first = reglog_count - retained;
  uint32_t n = 0;
  for (uint32_t i = 0; i < retained && n < capacity; i++) {
    const PpuRegLogEntry* e = &reglog[(first + i) & (PPU_REGLOG_SIZE - 1)];
    if (e->frame == frame - 1 && e->line > 224) {
      out[n] = *e;
      out[n].frame = frame;
      out[n].line = -1;
      n++;
    } else if (e->frame == frame && e->line <= 224) {
      out[n++] = *e;
    }
  }
  if (overflow) {
    *overflow = 0;
    if (reglog_count > PPU_REGLOG_SIZE) {
      const PpuRegLogEntry* oldest = &reglog[first & (PPU_REGLOG_SIZE - 1)];
      /* Once the ring has wrapped, finding that its oldest entry already belongs to this frame
         means earlier ones may be gone. The flag speaks of the ring alone; a full output array
         shows as n == capacity. */
      if (oldest->frame >= frame || (oldest->frame == frame - 1 && oldest->line > 224))
        *overflow = 1;
    }
  }
  return n;
}

/* Either pointer may be NULL. The line is the stamped value, line + 1, or 0 if this frame has had
   no event yet. */
void ppu_beam_position(uint32_t* frame, int16_t* line) {
  uint32_t f = current_frame();
  if (frame) *frame = f;
  if (line) *line = f == event_frame ? event_line_plus1 : 0;
}

/* Writes one JSON object on a single line and leaves the counters running, so repeated reports
   show running totals. */
void ppu_frame_services_report(FILE* out) {
  fprintf(out,
          "{\"quillon_frame_services\":{\"provider\":\"span-ppu\",\"span_lines\":%llu,"
          "\"reference_lines\":%llu,\"state_only_lines\":%llu}}\n",
          (unsigned long long)ppu_frame_services.span_lines,
          (unsigned long long)ppu_frame_services.reference_lines,
          (unsigned long long)ppu_frame_services.state_only_lines);
}
