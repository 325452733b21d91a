/* The span renderer: window span lists, background layers of modes 0-3 and
 * plain mode 7, sprites, and the composition of main and sub screen with
 * colour maths and brightness. */
#include <immintrin.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"

uint8_t ppu_layer_mask = 0xFF;
_Thread_local int ppu_side_depth;
static _Thread_local int draw_enabled;

int ppu_set_draw_enabled(int flag) {
  int old = draw_enabled;
  draw_enabled = flag != 0;
  return old;
}
int ppu_draw_enabled(void) { return draw_enabled; }
int ppu_span_renderer_active(void) { return 1; }

void ppu_set_output(Ppu* p, uint32_t* picture, uint32_t pitch, uint32_t render_flags) {
  static int mask_read;
  if (!mask_read) {
    mask_read = 1;
    const char* e = getenv("QUILLON_LAYER_MASK");
    if (e && e[0]) ppu_layer_mask = (uint8_t)strtoul(e, NULL, 0);
  }
  p->picture = picture;
  p->pitch = pitch;
  p->render_flags = render_flags;
  p->interlace_any = 0;
  if (p->hires) {
    memset(p->hires_flags, 0, sizeof p->hires_flags);
    p->hires_any = 0;
  }
}

int ppu_set_hires_output(Ppu* p, uint32_t* buffer, uint32_t pitch) {
  if (buffer) {
    if (pitch < 1024 || pitch > 5376 || (pitch & 3)) return 0;
    p->hires = buffer;
    p->hires_pitch = pitch;
    return 1;
  }
  p->hires = NULL;
  p->hires_pitch = 0;
  memset(p->hires_flags, 0, sizeof p->hires_flags);
  p->hires_any = 0;
  return 1;
}

int ppu_hires_lines_present(const Ppu* p) { return p ? p->hires_any : 0; }
int ppu_interlace_field(const Ppu* p) { return p && p->interlace_any ? p->interlace_field : -1; }
int ppu_hires_line_flag(const Ppu* p, int line) {
  if (!p || line < 1 || line > 240) return 0;
  return p->hires_flags[line % 240];
}

static void fill_line(uint16_t* line, int left, int right);

/* ---- caches ---- */

/* Entry L: the first line of the vertical mosaic block that holds line L.
 * Blocks count from the mosaic start line (the first visible line at the
 * start of a field). */
void ppu_update_mosaic_table(Ppu* p) {
  int size = (p->r.mosaic >> 4) + 1;
  if (p->mosaic_built_size == size && p->mosaic_built_start == p->mosaic_start_line) return;
  for (int y = 0; y < 256; y++) {
    int first = ppu_mosaic_block_line(p, y);
    p->mosaic_table[y] = (uint8_t)(first < 0 ? 0 : first); /* line 0 is never drawn */
  }
  p->mosaic_built_size = (uint8_t)size;
  p->mosaic_built_start = p->mosaic_start_line;
}

static inline uint32_t spread(uint16_t c) {
  return (uint32_t)(c & 31) | ((uint32_t)((c >> 5) & 31) << 10) | ((uint32_t)((c >> 10) & 31) << 20);
}

static void update_colour_tables(Ppu* p) {
  unsigned b = p->r.inidisp & 15;
  if (p->brightness_cached != b) {
    for (int c = 0; c < 63; c++) p->clamp_table[c] = ppu_colour_value(c < 32 ? c : 31, b);
    for (int m = 0; m < 64; m++) p->half_table[m] = ppu_colour_value((unsigned)m >> 1, b);
    p->brightness_cached = (uint8_t)b;
    p->palette_dirty = 1;
  }
  if (p->palette_dirty) {
    const uint8_t* t = p->clamp_table;
    uint32_t changed = 0;
    for (int i = 0; i < 256; i++) {
      uint16_t c = p->cgram[i];
      p->out_palette[i] = ((uint32_t)t[c & 31] << 16) | ((uint32_t)t[(c >> 5) & 31] << 8) | t[(c >> 10) & 31];
      changed |= p->spread_palette[i] ^ spread(c);
      p->spread_palette[i] = spread(c);
    }
    p->palette_dirty = 0;
    /* Kept composed spans hold for the colours they were composed with
     * (the brightness is in their key). */
    if (changed && p->row_cache) p->row_cache->colour_stamp++;
  }
}

/* ---- window span lists ---- */

static inline int in_lines(const uint8_t r[2], int line) {
  return (r[0] || r[1]) && line >= r[0] && line <= r[1];
}

int ppu_layer_cut(const Ppu* p, int layer, int line) {
  if (p->bg_left == 0 && p->bg_right == 0) return 1;
  if (p->column_layer_mask && !((p->column_layer_mask >> layer) & 1)) return 1;
  if (((p->blank_mask | p->mirror_mask | p->wrap_mask) >> layer) & 1) return 1;
  if (in_lines(p->blank_lines[layer], line) || in_lines(p->mirror_lines[layer], line) ||
      in_lines(p->stretch_lines[layer], line))
    return 1;
  if (layer == 2 && (p->bg3_first_line == 0 || p->bg3_first_line > line)) return 1;
  return 0;
}

static void span_range(const Ppu* p, int layer, int line, int* start, int* end) {
  *start = -(int)p->bg_left;
  *end = 256 + p->bg_right;
  if (layer < 4 && ppu_layer_cut(p, layer, line)) {
    *start = 0;
    *end = 256;
  }
}

void layer_spans_unwindowed(const Ppu* p, int layer, int line, SpanList* out) {
  int start, end;
  span_range(p, layer, line, &start, &end);
  memset(out, 0, sizeof *out);
  out->points[0] = (int16_t)start;
  out->points[1] = (int16_t)end;
  out->count = 1;
}

static void insert_point(SpanList* s, int v, int start, int end, int* n) {
  if (v <= start || v >= end) return;
  int i = 0;
  while (i < *n && s->points[i] < v) i++;
  if (i < *n && s->points[i] == v) return;
  for (int j = *n; j > i; j--) s->points[j] = s->points[j - 1];
  s->points[i] = (int16_t)v;
  (*n)++;
}

/* The window span list over [start, end). */
static void layer_spans_in(const Ppu* p, int layer, int start, int end, SpanList* out) {
  memset(out, 0, sizeof *out);
  uint32_t sel = (uint32_t)p->r.w12sel | ((uint32_t)p->r.w34sel << 8) | ((uint32_t)p->r.wobjsel << 16);
  unsigned nib = (sel >> (4 * layer)) & 15;
  int en1 = (nib >> 1) & 1, inv1 = nib & 1, en2 = (nib >> 3) & 1, inv2 = (nib >> 2) & 1;
  int l1 = p->r.wh[0], r1 = p->r.wh[1], l2 = p->r.wh[2], r2 = p->r.wh[3];
  if (!(start == 0 && end == 256)) {
    if (l1 == 0) l1 = start;
    if (r1 == 255) r1 = end - 1;
    if (l2 == 0) l2 = start;
    if (r2 == 255) r2 = end - 1;
  }
  if ((p->stretch_layers >> layer) & 1) {
    if (p->stretch_windows & 1) {
      l1 -= p->bg_left;
      r1 += p->bg_right;
    }
    if (p->stretch_windows & 2) {
      l2 -= p->bg_left;
      r2 += p->bg_right;
    }
  }
  int n = 2;
  out->points[0] = (int16_t)start;
  out->points[1] = (int16_t)end;
  if (en1 && r1 >= l1) {
    insert_point(out, l1, start, end, &n);
    insert_point(out, r1 + 1, start, end, &n);
  }
  if (en2 && r2 >= l2) {
    insert_point(out, l2, start, end, &n);
    insert_point(out, r2 + 1, start, end, &n);
  }
  out->count = (uint8_t)(n - 1);
  unsigned logic;
  if (layer < 4)
    logic = (p->r.wbglog >> (2 * layer)) & 3;
  else if (layer == 4)
    logic = p->r.wobjlog & 3;
  else
    logic = (p->r.wobjlog >> 2) & 3;
  for (int i = 0; i < out->count; i++) {
    int x = out->points[i];
    int w1 = (x >= l1 && x <= r1) ^ inv1;
    int w2 = (x >= l2 && x <= r2) ^ inv2;
    int m;
    if (en1 && en2) {
      switch (logic) {
        case 0: m = w1 | w2; break;
        case 1: m = w1 & w2; break;
        case 2: m = w1 ^ w2; break;
        default: m = !(w1 ^ w2); break;
      }
    } else if (en1) {
      m = w1;
    } else if (en2) {
      m = w2;
    } else {
      m = 0;
    }
    if (m) out->mask |= (uint8_t)(1u << i);
  }
}

void layer_spans(const Ppu* p, int layer, int line, SpanList* out) {
  int start, end;
  span_range(p, layer, line, &start, &end);
  layer_spans_in(p, layer, start, end, out);
}

/* HUD strip lines: BG3's status bar keeps to the picture edges. */
static inline int hud_strip_line(const Ppu* p, int L) {
  return p->hud_strip_limit && p->configured && L < p->hud_strip_limit;
}

/* The picture reaches past the BG columns on at least one side. */
static inline int picture_wider(const Ppu* p) {
  return p->pic_left > p->bg_left || p->pic_right > p->bg_right;
}

void span_mask_fill(uint8_t* line, const SpanList* s, uint8_t bit, int visible) {
  const __m128i b16 = _mm_set1_epi8((char)bit);
  uint8_t* d = line + PPU_LINE_ORIGIN;
  for (int i = 0; i < s->count; i++) {
    int hidden = (s->mask >> i) & 1;
    if (hidden == (visible != 0)) continue;
    int x = s->points[i];
    const int e = s->points[i + 1];
    for (; x + 16 <= e; x += 16)
      _mm_storeu_si128((__m128i*)(d + x), _mm_or_si128(_mm_loadu_si128((const __m128i*)(d + x)), b16));
    for (; x < e; x++) d[x] |= bit;
  }
}

static void spans_for(const Ppu* p, int layer, int line, int screen, SpanList* s) {
  uint8_t win = screen ? p->r.tsw : p->r.tmw;
  if ((win >> layer) & 1)
    layer_spans(p, layer, line, s);
  else
    layer_spans_unwindowed(p, layer, line, s);
}

/* ---- background layers ---- */

static inline uint16_t map_address(const Ppu* p, int layer, int tx, int ty) {
  uint8_t sc = p->r.bgsc[layer];
  unsigned a = ((unsigned)(sc & 0xFC) << 8) | (((unsigned)ty & 31) << 5) | ((unsigned)tx & 31);
  if ((ty & 32) && (sc & 2)) a += 0x400u * ((sc & 1) + 1);
  if ((tx & 32) && (sc & 1)) a += 0x400u;
  return (uint16_t)(a & 0x7FFF);
}

uint16_t tilemap_entry_address(const Ppu* p, int layer, int tx, int ty) {
  return map_address(p, layer, tx, ty);
}

uint16_t tilemap_entry(const Ppu* p, int layer, int tx, int ty) {
  return p->vram[tilemap_entry_address(p, layer, tx, ty)];
}

typedef struct Bg {
  int layer, bpp, big;
  unsigned charbase;
  int hofs, vofs;
  int wmask, hmask; /* map size in pixels - 1 */
  uint16_t depth_hi, depth_lo; /* compare values */
  uint16_t word_hi, word_lo;   /* depth byte << 8 */
  int colour_base;             /* mode 0: 32 x layer */
  int ws;                      /* ask the title layer for entries */
  int ws_column;               /* column handed to it instead of the tile's, unless INT32_MIN */
  int ws16;                    /* 16x16 tiles: ask it for the pixels off the screen */
  int ws_y;                    /* line after mosaic plus vertical scroll, before wrapping */
} Bg;

static void bg_setup(const Ppu* p, Bg* bg, int layer, int bpp, uint8_t hi, uint8_t lo, int mode) {
  bg->layer = layer;
  bg->bpp = bpp;
  bg->big = (p->r.bgmode >> (4 + layer)) & 1;
  unsigned nba = (unsigned)p->r.bg12nba | ((unsigned)p->r.bg34nba << 8);
  bg->charbase = ((nba >> (4 * layer)) & 15) << 12;
  bg->hofs = p->r.hofs[layer];
  bg->vofs = p->r.vofs[layer];
  int tile = bg->big ? 16 : 8;
  uint8_t sc = p->r.bgsc[layer];
  bg->wmask = tile * 32 * ((sc & 1) ? 2 : 1) - 1;
  bg->hmask = tile * 32 * ((sc & 2) ? 2 : 1) - 1;
  bg->colour_base = mode == 0 ? 32 * layer : 0;
  bg->word_hi = (uint16_t)(hi << 8);
  bg->word_lo = (uint16_t)(lo << 8);
  bg->depth_hi = (uint16_t)(bg->word_hi + bg->colour_base);
  bg->depth_lo = (uint16_t)(bg->word_lo + bg->colour_base);
  bg->ws = 0;
  bg->ws16 = 0;
  bg->ws_column = INT32_MIN;
  bg->ws_y = INT32_MIN;
  if (layer < 2 && (bpp == 4 || bg->big) && ppu_title.ws_scene_has_source &&
      ppu_title.ws_fetch_columns && ppu_side_depth == 0) {
    int has = ppu_title.ws_scene_has_source(layer) != 0;
    if (bg->big)
      bg->ws16 = has;
    else
      bg->ws = has;
  }
}

/* Plane byte -> eight pixel bytes holding that plane's bit, in screen
 * order (bit 7 first) and mirrored. */
static uint64_t plane_spread[2][256];

static void build_plane_spread(void) {
  if (plane_spread[0][1]) return;
  for (int v = 0; v < 256; v++) {
    uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; i++) {
      if ((v >> (7 - i)) & 1) a |= 1ull << (8 * i);
      if ((v >> i) & 1) b |= 1ull << (8 * i);
    }
    plane_spread[0][v] = a;
    plane_spread[1][v] = b;
  }
}

/* One 8-pixel row of an 8x8 tile in screen order (flip applied), as eight
 * bytes of a little-endian word. */
static inline uint64_t decode8w(const uint16_t* vram, unsigned addr, int bpp, int hflip) {
  const uint64_t* t = plane_spread[hflip];
  unsigned w0 = vram[addr & 0x7FFF];
  uint64_t px = t[w0 & 0xFF] | (t[w0 >> 8] << 1);
  if (bpp > 2) {
    unsigned w1 = vram[(addr + 8) & 0x7FFF];
    px |= (t[w1 & 0xFF] << 2) | (t[w1 >> 8] << 3);
    if (bpp > 4) {
      unsigned w2 = vram[(addr + 16) & 0x7FFF], w3 = vram[(addr + 24) & 0x7FFF];
      px |= (t[w2 & 0xFF] << 4) | (t[w2 >> 8] << 5) | (t[w3 & 0xFF] << 6) | (t[w3 >> 8] << 7);
    }
  }
  return px;
}

static inline void decode8(const uint16_t* vram, unsigned addr, int bpp, int hflip, uint8_t* out) {
  uint64_t px = decode8w(vram, addr, bpp, hflip);
  memcpy(out, &px, 8);
}

/* Pixels of the tile row holding map pixel row py, for the tile whose entry
 * is given: 8 or 16 values in screen order. */
static inline void tile_pixels(const Ppu* p, const Bg* bg, uint16_t entry, int py, uint8_t* out) {
  int hf = (entry >> 14) & 1, vf = (entry >> 15) & 1;
  unsigned t = entry & 0x3FF;
  unsigned words = 4u * bg->bpp;
  if (!bg->big) {
    int r = vf ? 7 - (py & 7) : (py & 7);
    decode8(p->vram, bg->charbase + words * t + r, bg->bpp, hf, out);
    return;
  }
  int y16 = py & 15;
  if (vf) y16 = 15 - y16;
  unsigned row_tile = y16 >= 8 ? 16 : 0;
  unsigned ta = (t + (hf ? 1 : 0) + row_tile) & 0x3FF;
  unsigned tb = (t + (hf ? 0 : 1) + row_tile) & 0x3FF;
  decode8(p->vram, bg->charbase + words * ta + (y16 & 7), bg->bpp, hf, out);
  decode8(p->vram, bg->charbase + words * tb + (y16 & 7), bg->bpp, hf, out + 8);
}

static inline uint16_t fetch_entry(const Ppu* p, const Bg* bg, int px, int py, int column) {
  int sh = bg->big ? 4 : 3;
  uint16_t addr = map_address(p, bg->layer, px >> sh, py >> sh);
  uint16_t entry = p->vram[addr];
  if (bg->ws)
    entry = ppu_title.ws_fetch_columns(bg->layer, bg->ws_column != INT32_MIN ? bg->ws_column : column,
                                       bg->ws_y != INT32_MIN ? bg->ws_y : py, bg->hofs, addr, entry);
  return entry;
}

static inline int palette_add(const Bg* bg, uint16_t entry) {
  int pal = (entry >> 10) & 7;
  switch (bg->bpp) {
    case 2: return bg->colour_base + 4 * pal;
    case 4: return 16 * pal;
    default: return 0;
  }
}

/* Eight pixels of one tile row by the depth rule: a pixel c != 0 becomes
 * word + c where the line holds less than depth. */
static inline void write8(uint16_t* dst, uint64_t row, uint16_t depth, uint16_t word) {
  const __m128i bias = _mm_set1_epi16((short)0x8000);
  __m128i c = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)row), _mm_setzero_si128());
  __m128i d = _mm_loadu_si128((const __m128i*)dst);
  __m128i below = _mm_cmplt_epi16(_mm_xor_si128(d, bias), _mm_set1_epi16((short)(depth ^ 0x8000)));
  __m128i opaque = _mm_xor_si128(_mm_cmpeq_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(-1));
  __m128i take = _mm_and_si128(below, opaque);
  __m128i v = _mm_add_epi16(c, _mm_set1_epi16((short)word));
  _mm_storeu_si128((__m128i*)dst, _mm_or_si128(_mm_and_si128(take, v), _mm_andnot_si128(take, d)));
}

static int g_decode_reference;
static int g_row_cache_reference;

/* The decoded tile rows kept with the rows, unless drawing a reference
 * form. */
static inline PpuRowCache* tile_row_cache(const Ppu* p) {
  return g_decode_reference || g_row_cache_reference ? NULL : p->row_cache;
}

static inline PpuTileRow* tile_rows_of(PpuRowCache* c, int bpp) {
  return c ? c->tile_rows[bpp == 2 ? 0 : bpp == 4 ? 1 : 2] : NULL;
}

/* Row r of the tile at word `tile` (aligned, so the row lies in its
 * region) in screen order with the entry's flip: from the kept rows where
 * its region has not changed since the decode. */
static inline __attribute__((always_inline)) uint64_t tile_row(const uint16_t* vram, PpuRowCache* c,
                                                               PpuTileRow* rows, unsigned tile, unsigned r,
                                                               const int bpp, uint16_t entry) {
  if (!rows) return decode8w(vram, tile + r, bpp, (entry >> 14) & 1);
  PpuTileRow* e = &rows[tile + r];
  uint64_t row;
  if (c->region_changed[tile >> PPU_VRAM_REGION_SHIFT] < e->at && c->all_changed < e->at) {
    row = e->px;
  } else {
    row = decode8w(vram, tile + r, bpp, 0);
    e->px = row;
    e->at = ++c->clock;
  }
  return (entry & 0x4000) ? __builtin_bswap64(row) : row;
}

/* 8x8 tiles: one entry and one row fetch per tile, eight pixels from one
 * word. The map row and the tile row are the same for the run. Inlined per
 * bit depth and title source so the tile loop has no such tests. */
static inline __attribute__((always_inline)) void draw_run8(const Ppu* p, uint16_t* line,
                                                            const Bg* bg, int x, int b, int hofs,
                                                            int py, const int bpp, const int ws) {
  const unsigned words = 4u * (unsigned)bpp;
  uint8_t sc = p->r.bgsc[bg->layer];
  int ty = py >> 3;
  unsigned row_base = ((unsigned)(sc & 0xFC) << 8) | (((unsigned)ty & 31) << 5);
  if ((ty & 32) && (sc & 2)) row_base += 0x400u * ((sc & 1) + 1);
  const unsigned right_half = (sc & 1) ? 0x400u : 0;
  const unsigned fine_y = (unsigned)(py & 7);
  const unsigned pal_shift = bpp == 2 ? 2 : 4;
  const unsigned pal_mask = bpp == 8 ? 0 : 7;
  const unsigned charbase = bg->charbase;
  const int wmask = bg->wmask;
  const uint16_t* vram = p->vram;
  const uint16_t word_hi = (uint16_t)(bg->word_hi + bg->colour_base);
  const uint16_t word_lo = (uint16_t)(bg->word_lo + bg->colour_base);
  PpuRowCache* c = tile_row_cache(p);
  PpuTileRow* rows = tile_rows_of(c, bpp);
  while (x < b) {
    int px = (x + hofs) & wmask;
    int fine = px & 7;
    int run = 8 - fine;
    if (run > b - x) run = b - x;
    int tx = px >> 3;
    uint16_t addr = (uint16_t)((row_base + ((unsigned)tx & 31) + ((tx & 32) ? right_half : 0)) & 0x7FFF);
    uint16_t entry = vram[addr];
    if (ws)
      entry = ppu_title.ws_fetch_columns(bg->layer, bg->ws_column != INT32_MIN ? bg->ws_column : x - fine,
                                         bg->ws_y != INT32_MIN ? bg->ws_y : py, bg->hofs, addr, entry);
    unsigned r = (entry & 0x8000) ? 7 - fine_y : fine_y;
    uint64_t row = tile_row(vram, c, rows, (charbase + words * (entry & 0x3FF)) & 0x7FFF, r, bpp, entry);
    uint16_t* dst = line + x + PPU_LINE_ORIGIN;
    x += run;
    if (!row) continue;
    int hi = (entry & 0x2000) != 0;
    uint16_t depth = hi ? bg->depth_hi : bg->depth_lo;
    uint16_t word = (uint16_t)((hi ? word_hi : word_lo) +
                               ((((unsigned)entry >> 10) & pal_mask) << pal_shift));
    if (run == 8) {
      write8(dst, row, depth, word);
    } else {
      row >>= 8 * fine;
      for (int i = 0; i < run; i++) {
        unsigned c = (unsigned)(row >> (8 * i)) & 0xFF;
        if (c && dst[i] < depth) dst[i] = (uint16_t)(word + c);
      }
    }
  }
}

/* One pixel off the screen of a 16x16-tile layer with a widescreen source:
 * the title supplies a tile of its world, and the pixel's place in that
 * tile comes from the world position (its own place where that is
 * negative). */
static void draw_ws_pixel16(const Ppu* p, uint16_t* line, const Bg* bg, int x, int hofs, int py) {
  int px = (x + hofs) & bg->wmask;
  uint16_t addr = map_address(p, bg->layer, px >> 4, py >> 4);
  int ly = bg->ws_y != INT32_MIN ? bg->ws_y : py;
  int fx = px & 15, fy = py & 15;
  if (ppu_title.ws_scene_origin_x && ppu_title.ws_scene_origin_y && ppu_title.ws_scene_base_y) {
    int32_t wx = x + ppu_title.ws_scene_origin_x(bg->layer);
    int32_t wy = ppu_title.ws_scene_origin_y(bg->layer) +
                 ((ly - ppu_title.ws_scene_base_y(bg->layer)) & 0x3FF);
    if (wx >= 0) fx = wx & 15;
    if (wy >= 0) fy = wy & 15;
  }
  uint16_t entry = ppu_title.ws_fetch_columns(bg->layer, x - fx, ly, hofs, addr, p->vram[addr]);
  uint8_t pix[16];
  tile_pixels(p, bg, entry, fy, pix);
  unsigned c = pix[fx];
  if (!c) return;
  int hi = (entry & 0x2000) != 0;
  uint16_t* dst = line + x + PPU_LINE_ORIGIN;
  if (*dst < (hi ? bg->depth_hi : bg->depth_lo))
    *dst = (uint16_t)((hi ? bg->word_hi : bg->word_lo) + palette_add(bg, entry) + c);
}

/* A run of columns [a, b) with one scroll pair. */
static void draw_run(const Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int hofs, int py) {
  int tw = bg->big ? 16 : 8;
  uint8_t pix[16];
  int x = a;
  if (!bg->big) {
    if (bg->ws) {
      draw_run8(p, line, bg, a, b, hofs, py, 4, 1);
      return;
    }
    switch (bg->bpp) {
      case 2: draw_run8(p, line, bg, a, b, hofs, py, 2, 0); break;
      case 4: draw_run8(p, line, bg, a, b, hofs, py, 4, 0); break;
      default: draw_run8(p, line, bg, a, b, hofs, py, 8, 0); break;
    }
    return;
  }
  while (x < b) {
    if (bg->ws16 && (x < 0 || x >= 256)) {
      draw_ws_pixel16(p, line, bg, x, hofs, py);
      x++;
      continue;
    }
    int px = (x + hofs) & bg->wmask;
    int fine = px & (tw - 1);
    int run = tw - fine;
    if (run > b - x) run = b - x;
    if (bg->ws16 && x + run > 256) run = 256 - x;
    uint16_t entry = fetch_entry(p, bg, px, py, x - fine);
    tile_pixels(p, bg, entry, py, pix);
    int hi = (entry & 0x2000) != 0;
    uint16_t depth = hi ? bg->depth_hi : bg->depth_lo;
    uint16_t word = (uint16_t)((hi ? bg->word_hi : bg->word_lo) + palette_add(bg, entry));
    uint16_t* dst = line + x + PPU_LINE_ORIGIN;
    const uint8_t* src = pix + fine;
    if (run == 8) {
      for (int i = 0; i < 8; i++) {
        unsigned c = src[i];
        dst[i] = (c && dst[i] < depth) ? (uint16_t)(word + c) : dst[i];
      }
    } else {
      for (int i = 0; i < run; i++) {
        unsigned c = src[i];
        if (c && dst[i] < depth) dst[i] = (uint16_t)(word + c);
      }
    }
    x += run;
  }
}

/* ---- kept layer rows ---- */

void ppu_set_row_cache_reference(int on) { g_row_cache_reference = on != 0; }

/* The values draw_run8 writes over columns [a, b) where the line lets it,
 * at v[x] (0 where transparent), without the depth rule: whole tiles, so
 * v[a - 7] .. v[b + 6] are written. Returns the VRAM regions it read (a
 * tile row lies in its tile's aligned block, so in the region of its first
 * word). */
static inline __attribute__((always_inline)) uint64_t decode_run8(const Ppu* p, const Bg* bg, int a, int b,
                                                                  int hofs, int py, const int bpp,
                                                                  uint16_t* v, PpuRowCache* c) {
  const unsigned words = 4u * (unsigned)bpp;
  uint8_t sc = p->r.bgsc[bg->layer];
  int ty = py >> 3;
  unsigned row_base = ((unsigned)(sc & 0xFC) << 8) | (((unsigned)ty & 31) << 5);
  if ((ty & 32) && (sc & 2)) row_base += 0x400u * ((sc & 1) + 1);
  const unsigned right_half = (sc & 1) ? 0x400u : 0;
  const unsigned fine_y = (unsigned)(py & 7);
  const unsigned pal_shift = bpp == 2 ? 2 : 4;
  const unsigned pal_mask = bpp == 8 ? 0 : 7;
  const unsigned charbase = bg->charbase;
  const int wmask = bg->wmask;
  const uint16_t* vram = p->vram;
  const uint16_t word_hi = (uint16_t)(bg->word_hi + bg->colour_base);
  const uint16_t word_lo = (uint16_t)(bg->word_lo + bg->colour_base);
  const __m128i zero = _mm_setzero_si128();
  PpuTileRow* rows = tile_rows_of(c, bpp);
  uint64_t regions = 0;
  for (int x = a - ((a + hofs) & 7); x < b; x += 8) {
    int tx = ((x + hofs) & wmask) >> 3;
    const unsigned map = (row_base + ((unsigned)tx & 31) + ((tx & 32) ? right_half : 0)) & 0x7FFF;
    uint16_t entry = vram[map];
    unsigned r = (entry & 0x8000) ? 7 - fine_y : fine_y;
    const unsigned tile = (charbase + words * (entry & 0x3FF)) & 0x7FFF;
    regions |= (1ull << (map >> PPU_VRAM_REGION_SHIFT)) | (1ull << (tile >> PPU_VRAM_REGION_SHIFT));
    uint64_t row = tile_row(vram, c, rows, tile, r, bpp, entry);
    uint16_t word = (uint16_t)(((entry & 0x2000) ? word_hi : word_lo) +
                               ((((unsigned)entry >> 10) & pal_mask) << pal_shift));
    __m128i px = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)row), zero);
    __m128i w = _mm_add_epi16(px, _mm_set1_epi16((short)word));
    _mm_storeu_si128((__m128i*)(v + x), _mm_andnot_si128(_mm_cmpeq_epi16(px, zero), w));
  }
  return regions;
}

/* Kept values over a line by the depth rule. A value's depth follows from
 * it: its high byte is the layer's depth byte (colour base, palette and
 * pixel stay below 256) and the compare value adds the colour base. */
static void merge_row_sse2(uint16_t* line, const uint16_t* v, int a, int b, uint16_t colour_base) {
  const __m128i bias = _mm_set1_epi16((short)0x8000);
  const __m128i high = _mm_set1_epi16((short)0xFF00);
  const __m128i base = _mm_set1_epi16((short)colour_base);
  const __m128i zero = _mm_setzero_si128();
  uint16_t* dst = line + PPU_LINE_ORIGIN;
  int x = a;
  for (; x + 8 <= b; x += 8) {
    __m128i w = _mm_loadu_si128((const __m128i*)(v + x));
    __m128i d = _mm_loadu_si128((const __m128i*)(dst + x));
    __m128i depth = _mm_add_epi16(_mm_and_si128(w, high), base);
    __m128i below = _mm_cmplt_epi16(_mm_xor_si128(d, bias), _mm_xor_si128(depth, bias));
    __m128i take = _mm_andnot_si128(_mm_cmpeq_epi16(w, zero), below);
    _mm_storeu_si128((__m128i*)(dst + x), _mm_or_si128(_mm_and_si128(take, w), _mm_andnot_si128(take, d)));
  }
  for (; x < b; x++) {
    uint16_t w = v[x];
    if (w && dst[x] < (uint16_t)((w & 0xFF00) + colour_base)) dst[x] = w;
  }
}

/* The same sixteen columns at a time. */
__attribute__((target("avx2"))) static void merge_row_avx2(uint16_t* line, const uint16_t* v, int a, int b,
                                                           uint16_t colour_base) {
  const __m256i high = _mm256_set1_epi16((short)0xFF00);
  const __m256i base = _mm256_set1_epi16((short)colour_base);
  const __m256i zero = _mm256_setzero_si256();
  uint16_t* dst = line + PPU_LINE_ORIGIN;
  int x = a;
  for (; x + 16 <= b; x += 16) {
    __m256i w = _mm256_loadu_si256((const __m256i*)(v + x));
    __m256i d = _mm256_loadu_si256((const __m256i*)(dst + x));
    __m256i depth = _mm256_add_epi16(_mm256_and_si256(w, high), base);
    /* d < depth unsigned: d differs from max(d, depth) */
    __m256i not_below = _mm256_cmpeq_epi16(_mm256_max_epu16(d, depth), d);
    __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi16(w, zero), not_below);
    _mm256_storeu_si256((__m256i*)(dst + x), _mm256_blendv_epi8(w, d, keep));
  }
  merge_row_sse2(line, v, x, b, colour_base);
}

void ppu_set_decode_reference(int on) { g_decode_reference = on != 0; }

static void merge_row(uint16_t* line, const uint16_t* v, int a, int b, uint16_t colour_base) {
  static int wide = -1;
  if (wide < 0) wide = __builtin_cpu_supports("avx2") != 0;
  if (wide && !g_decode_reference)
    merge_row_avx2(line, v, a, b, colour_base);
  else
    merge_row_sse2(line, v, a, b, colour_base);
}

/* memcmp of two keys as three words: a call per layer and line costs more
 * than the compare. */
static inline int row_key_same(const PpuRowKey* x, const PpuRowKey* y) {
  _Static_assert(sizeof(PpuRowKey) == 24, "the row key is three words");
  uint64_t u[3], v[3];
  memcpy(u, x, sizeof u);
  memcpy(v, y, sizeof v);
  return ((u[0] ^ v[0]) | (u[1] ^ v[1]) | (u[2] ^ v[2])) == 0;
}

/* Whether none of the VRAM regions has changed since the clock read `at`. */
static inline int vram_same_since(const PpuRowCache* c, uint64_t regions, uint64_t at) {
  if (c->last_change <= at) return 1; /* nothing changed since */
  if (c->all_changed > at) return 0;
  for (uint64_t m = regions; m; m &= m - 1)
    if (c->region_changed[__builtin_ctzll(m)] > at) return 0;
  return 1;
}

/* draw_run for a plain 8x8 layer (no title source) over [a, b) inside the
 * console's columns, through the row kept for the screen, layer and line:
 * decoded again only when a VRAM region it read or what it depends on has
 * changed. */
static void draw_run_kept(Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int py, int screen, int L) {
  PpuRowCache* c = p->row_cache;
  PpuRowKey key;
  memset(&key, 0, sizeof key);
  key.filled = 1;
  key.a = (int16_t)a;
  key.b = (int16_t)b;
  key.hofs = (uint16_t)bg->hofs;
  key.py = (uint16_t)py;
  key.charbase = (uint16_t)bg->charbase;
  key.word_hi = bg->word_hi;
  key.word_lo = bg->word_lo;
  key.sc = p->r.bgsc[bg->layer];
  key.bpp = (uint8_t)bg->bpp;
  key.colour_base = (uint8_t)bg->colour_base;
  PpuRowSlot* slot = &c->slots[(screen * 4 + bg->layer) * 256 + (L & 255)];
  if (!row_key_same(&slot->key, &key) || !vram_same_since(c, slot->regions, slot->decoded_at)) {
    uint16_t buf[8 + 256 + 16];
    uint16_t* v = buf + 8;
    switch (bg->bpp) {
      case 2: slot->regions = decode_run8(p, bg, a, b, bg->hofs, py, 2, v, tile_row_cache(p)); break;
      case 4: slot->regions = decode_run8(p, bg, a, b, bg->hofs, py, 4, v, tile_row_cache(p)); break;
      default: slot->regions = decode_run8(p, bg, a, b, bg->hofs, py, 8, v, tile_row_cache(p)); break;
    }
    memcpy(slot->v + a, v + a, sizeof(uint16_t) * (size_t)(b - a));
    memcpy(&slot->key, &key, sizeof key);
    /* A change from now on stamps later than this decode. */
    slot->decoded_at = c->clock++;
    c->line_decodes[L & 255]++;
  }
  PpuLineSlot* rec = c->recording;
  if (rec) {
    rec->regions |= slot->regions;
    if (slot->decoded_at < rec->decoded_at) rec->decoded_at = slot->decoded_at;
  }
  merge_row(line, slot->v, a, b, (uint16_t)bg->colour_base);
}

/* A BG layer of the line drawn otherwise than from a kept row: the line is
 * not kept. */
static inline void line_not_kept(Ppu* p) {
  if (p->row_cache && p->row_cache->recording) p->row_cache->recording->ok = 0;
}

/* Mosaic: blocks aligned from column 0 repeat their first column's pixel. */
static void draw_run_mosaic(const Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int py,
                            int size) {
  uint8_t pix[16];
  int tw = bg->big ? 16 : 8;
  int x = a;
  while (x < b) {
    int block = x - ppu_floor_mod(x, size);
    int end = block + size;
    if (end > b) end = b;
    int px = (block + bg->hofs) & bg->wmask;
    uint16_t entry = fetch_entry(p, bg, px, py, block - (px & (tw - 1)));
    tile_pixels(p, bg, entry, py, pix);
    int c = pix[px & (tw - 1)];
    if (c) {
      uint16_t depth = (entry & 0x2000) ? bg->depth_hi : bg->depth_lo;
      uint16_t word = (uint16_t)(((entry & 0x2000) ? bg->word_hi : bg->word_lo) +
                                 palette_add(bg, entry) + c);
      for (int i = x; i < end; i++) {
        uint16_t* d = line + i + PPU_LINE_ORIGIN;
        if (*d < depth) *d = word;
      }
    }
    x = end;
  }
}

/* While a post-layer callback is installed, the clip bytes keep the 4-bit
 * and mode-2 layers inside a column range. */
static void clip_columns(const Ppu* p, int layer, int* a, int* b) {
  if (!p->post_layer) return;
  int l = p->clip[layer][0], r = p->clip[layer][1];
  if (l == 0 && r == 0 && layer != 0) return;
  if (*a < l) *a = l;
  if (*b > 256 - r) *b = 256 - r;
}

static const PpuRemapSlot* remap_for_line(const Ppu* p, int layer, int L) {
  for (int k = 0; k < 6; k++) {
    const PpuRemapSlot* r = &p->remap[layer][k];
    if (r->count && L >= r->start_line && L <= r->end_line) return r;
  }
  return NULL;
}

/* Centre column a remap slot shows at column x, or -1. */
static int remap_source(const PpuRemapSlot* r, int x) {
  for (int i = 0; i < r->count; i++) {
    const PpuRemapSegment* g = &r->seg[i];
    if (x < g->dst_x0 || x >= g->dst_x1) continue;
    int k = x - g->dst_x0;
    int from = g->src_x0 + ((2 * k + 1) * (g->src_x1 - g->src_x0)) / (2 * (g->dst_x1 - g->dst_x0));
    return from >= 0 && from <= 255 ? from : -1;
  }
  return -1;
}

/* The edge record of a layer that covers line L, or null. */
static const PpuEdgeRecord* edge_for(const Ppu* p, int layer, int L) {
  for (int k = 0; k < 2; k++) {
    const PpuEdgeRecord* e = &p->edge[layer][k];
    if (e->start_line && L >= e->start_line && L <= e->end_line) return e;
  }
  return NULL;
}

/* The screen columns [a, b) an edge record's map range shows. */
static void edge_columns(const Ppu* p, const PpuEdgeRecord* e, int layer, int* a, int* b) {
  int src = e->source ? e->source - 1 : layer;
  int hofs = src < 4 ? p->r.hofs[src] : 0;
  *a = e->x0 - hofs;
  *b = e->x1 - hofs;
}

/* Centre column an edge record fills extra column x from, or -1. */
static int edge_source(const PpuEdgeRecord* e, int a, int b, int x) {
  int from;
  if (e->period) {
    if (x < a)
      from = a + ppu_floor_mod(x - a, e->period);
    else if (x >= b)
      from = b - e->period + ppu_floor_mod(x - b, e->period);
    else
      return -1;
  } else if (e->mode) {
    from = x >= a && x < b ? x : -1;
  } else {
    if (x < a)
      from = 2 * a - x - 1;
    else if (x >= b)
      from = 2 * b - x - 1;
    else
      return -1;
  }
  return from >= a && from < b && from >= 0 && from <= 255 ? from : -1;
}

/* Copies a layer drawn alone into the screen line, filling the extra
 * columns from the centre ones by the remap, edge, stretch, mirror or wrap
 * rule. */
static void fill_extra_columns(Ppu* p, uint16_t* line, int layer, int L) {
  const uint16_t* src = p->bg_scratch + PPU_LINE_ORIGIN;
  uint16_t* dst = line + PPU_LINE_ORIGIN;
  for (int x = 0; x < 256; x++)
    if (src[x] > dst[x]) dst[x] = src[x];
  int mirror_line = in_lines(p->mirror_lines[layer], L);
  int stretch = in_lines(p->stretch_lines[layer], L);
  int wrap = ((p->wrap_mask >> layer) & 1) || mirror_line;
  int left = mirror_line ? p->pic_left : p->bg_left;
  int right = mirror_line ? p->pic_right : p->bg_right;
  int width = p->pic_left + 256 + p->pic_right;
  int cut = ppu_layer_cut(p, layer, L);
  const PpuRemapSlot* remap = cut ? NULL : remap_for_line(p, layer, L);
  const PpuEdgeRecord* edge = cut ? NULL : edge_for(p, layer, L);
  int ea = 0, eb = 0;
  if (edge) edge_columns(p, edge, layer, &ea, &eb);
  for (int x = -left; x < 256 + right; x++) {
    if (x >= 0 && x < 256) continue;
    int from;
    if (remap) {
      from = remap_source(remap, x);
    } else if (edge) {
      from = edge_source(edge, ea, eb, x);
    } else if (stretch) {
      from = (256 * (x + p->pic_left)) / width;
      if (from < 0) from = 0;
      if (from > 255) from = 255;
    } else if (wrap) {
      from = x < 0 ? x + 256 : x - 256;
    } else {
      from = x < 0 ? -x : 510 - x;
    }
    if (from < 0 || from > 255) continue;
    if (src[from] > dst[x]) dst[x] = src[from];
  }
}

/* The HUD rectangle of a layer on a line: its x range, or 0. */
static int hud_rect_for(const Ppu* p, int layer, int L, int* x0, int* x1) {
  for (int k = 0; k < 2; k++) {
    const uint8_t* r = p->hud_rect[layer][k];
    if (r[0] && L >= r[0] && L <= r[1] && r[2] != 0) {
      *x0 = r[2];
      *x1 = r[3];
      return 1;
    }
  }
  return 0;
}

/* Column counts a HUD rectangle moves its edges by. */
static void hud_counts(const Ppu* p, int* left, int* right) {
  int pic = p->hud_picture_edges && p->configured;
  *left = pic ? p->pic_left : p->bg_left;
  *right = pic ? p->pic_right : p->bg_right;
}

/* Columns [a, b) of a span drawn normally, or by mosaic blocks. */
static inline void draw_piece(const Ppu* p, uint16_t* target, const Bg* bg, int a, int b, int py,
                              int mosaic, int size) {
  if (a >= b) return;
  if (mosaic)
    draw_run_mosaic(p, target, bg, a, b, py, size);
  else
    draw_run(p, target, bg, a, b, bg->hofs, py);
}

static void draw_layer(Ppu* p, uint16_t* line, int screen, int L, int layer, int bpp, uint8_t hi,
                       uint8_t lo, int mode) {
  Bg bg;
  bg_setup(p, &bg, layer, bpp, hi, lo, mode);
  int size = (p->r.mosaic >> 4) + 1;
  int mosaic = size > 1 && ((p->r.mosaic >> layer) & 1);
  int y = mosaic ? p->mosaic_table[L & 255] : L;
  int py = (y + bg.vofs) & bg.hmask;
  bg.ws_y = y + bg.vofs;
  SpanList s;
  spans_for(p, layer, L, screen, &s);
  int wide = p->bg_left || p->bg_right;
  if (!wide && !p->hud_strip_limit) {
    /* The console's own columns: no extra-column rules can apply. */
    if (p->row_cache && !g_row_cache_reference && !mosaic && !bg.big && !bg.ws && s.count == 1 &&
        !(s.mask & 1)) {
      int a = s.points[0], b = s.points[1];
      if (bpp == 4) clip_columns(p, layer, &a, &b);
      if (a >= 0 && b <= 256) {
        if (a < b) draw_run_kept(p, line, &bg, a, b, py, screen, L);
        return;
      }
    }
    line_not_kept(p);
    for (int i = 0; i < s.count; i++) {
      if ((s.mask >> i) & 1) continue;
      int a = s.points[i], b = s.points[i + 1];
      if (bpp == 4) clip_columns(p, layer, &a, &b);
      draw_piece(p, line, &bg, a, b, py, mosaic, size);
    }
    return;
  }
  line_not_kept(p);
  int cut = ppu_layer_cut(p, layer, L);
  int remapped = !cut && remap_for_line(p, layer, L) != NULL;
  const PpuEdgeRecord* edge = !cut && mode <= 1 ? edge_for(p, layer, L) : NULL;
  int hx0, hx1;
  if (bpp == 4 && !bg.big && !mosaic && !cut && !remapped && s.count == 1 && !(s.mask & 1) &&
      hud_rect_for(p, layer, L, &hx0, &hx1)) {
    /* The HUD's edges move out to the picture's edges. */
    int left, right;
    hud_counts(p, &left, &right);
    draw_run(p, line, &bg, -left, hx0 - left, bg.hofs + left, py);
    draw_run(p, line, &bg, hx0, hx1, bg.hofs, py);
    draw_run(p, line, &bg, hx1 + right, 256 + right, bg.hofs - right, py);
    return;
  }
  if (layer == 2 && screen == 0 && hud_strip_line(p, L)) {
    /* The status strip: its sides go to the picture edges. */
    const int from[3] = {0, p->hud_left_x, p->hud_right_x};
    const int to[3] = {p->hud_left_x, p->hud_right_x, 256};
    const int shift[3] = {-(int)p->pic_left, (int)p->configured - (int)p->pic_left, p->pic_right};
    for (int i = 0; i < s.count; i++) {
      if ((s.mask >> i) & 1) continue;
      for (int k = 0; k < 3; k++) {
        int a = s.points[i] > from[k] ? s.points[i] : from[k];
        int b = s.points[i + 1] < to[k] ? s.points[i + 1] : to[k];
        Bg moved = bg;
        moved.hofs -= shift[k];
        draw_piece(p, line, &moved, a + shift[k], b + shift[k], py, mosaic, size);
      }
    }
    return;
  }
  if (edge && edge->mode && !remapped) {
    /* Drawn natively, with the extra columns limited to the record's range. */
    int ea, eb;
    edge_columns(p, edge, layer, &ea, &eb);
    int lo_[2], hi_[2], n = 0;
    if (ea <= 256 && eb >= 0) {
      lo_[n] = ea < 0 ? ea : 0;
      hi_[n++] = eb > 256 ? eb : 256;
    } else {
      lo_[n] = 0;
      hi_[n++] = 256;
      lo_[n] = ea;
      hi_[n++] = eb;
    }
    for (int i = 0; i < s.count; i++) {
      if ((s.mask >> i) & 1) continue;
      for (int k = 0; k < n; k++) {
        int a = s.points[i] > lo_[k] ? s.points[i] : lo_[k];
        int b = s.points[i + 1] < hi_[k] ? s.points[i + 1] : hi_[k];
        if (bpp == 4) clip_columns(p, layer, &a, &b);
        draw_piece(p, line, &bg, a, b, py, mosaic, size);
      }
    }
    return;
  }
  int fill = mode <= 1 && wide &&
             ((((p->mirror_mask | p->wrap_mask) >> layer) & 1) || in_lines(p->mirror_lines[layer], L) ||
              in_lines(p->stretch_lines[layer], L) || remapped || edge);
  uint16_t* target = line;
  if (fill) {
    fill_line(p->bg_scratch, p->pic_left, p->pic_right);
    target = p->bg_scratch;
  }
  int nudge = !bg.big && wide && (p->nudge[layer][0] || p->nudge[layer][1]);
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int a = s.points[i], b = s.points[i + 1];
    if (bpp == 4) clip_columns(p, layer, &a, &b);
    if (fill) { /* drawn over the centre columns only */
      if (a < 0) a = 0;
      if (b > 256) b = 256;
    }
    if (a >= b) continue;
    if (mosaic || !nudge) {
      draw_piece(p, target, &bg, a, b, py, mosaic, size);
    } else {
      /* Nudged layers scroll their left and right columns apart. */
      int cuts[4] = {a, a < 0 ? (b < 0 ? b : 0) : a, b > 256 ? (a > 256 ? a : 256) : b, b};
      int hofs[3] = {bg.hofs - p->nudge[layer][0], bg.hofs, bg.hofs + p->nudge[layer][1]};
      for (int k = 0; k < 3; k++)
        if (cuts[k] < cuts[k + 1]) draw_run(p, target, &bg, cuts[k], cuts[k + 1], hofs[k], py);
    }
  }
  if (fill) fill_extra_columns(p, line, layer, L);
}

/* Offset-per-tile state of one mode-2 layer on one line. */
typedef struct Opt {
  Bg bg;
  int ts3, w3, hrow, vrow, own, tw, ws;
  uint16_t enable;
} Opt;

static void opt_setup(const Ppu* p, Opt* o, int layer, uint8_t hi, uint8_t lo) {
  bg_setup(p, &o->bg, layer, 4, hi, lo, 2);
  int big3 = (p->r.bgmode >> 6) & 1;
  o->ts3 = big3 ? 16 : 8;
  uint8_t sc3 = p->r.bgsc[2];
  o->w3 = o->ts3 * 32 * ((sc3 & 1) ? 2 : 1) - 1;
  int h3 = o->ts3 * 32 * ((sc3 & 2) ? 2 : 1) - 1;
  o->hrow = (((int)p->r.vofs[2] - 1) & h3) / o->ts3;
  o->vrow = (((int)p->r.vofs[2] + 7) & h3) / o->ts3;
  o->enable = layer == 0 ? 0x2000 : 0x4000;
  o->tw = o->bg.big ? 16 : 8;
  o->own = 8 - (o->bg.hofs & 7);
  o->ws = layer < 2 && ppu_title.ws_scene_has_source && ppu_title.ws_fetch_columns &&
          ppu_side_depth == 0 && ppu_title.ws_scene_has_source(layer);
}

/* The scroll pair of content column c. */
static inline void opt_scroll(const Ppu* p, const Opt* o, int c, int* hs, int* vs) {
  *hs = o->bg.hofs;
  *vs = o->bg.vofs;
  if (c < o->own) return;
  int col3 = ((c + (int)p->r.hofs[2] - 1) & o->w3) / o->ts3;
  uint16_t he = tilemap_entry(p, 2, col3, o->hrow);
  uint16_t ve = tilemap_entry(p, 2, col3, o->vrow);
  if (he & o->enable) *hs = (he & 0xFFF8) | (o->bg.hofs & 7);
  if (ve & o->enable) *vs = (uint16_t)(ve + 1);
}

/* Screen columns [x, b) showing content columns [x + off, b + off). */
static void opt_span(const Ppu* p, uint16_t* line, const Opt* o, int L, int x, int b, int off) {
  while (x < b) {
    int c = x + off;
    int hs, vs;
    opt_scroll(p, o, c, &hs, &vs);
    int px = (c + hs) & o->bg.wmask;
    int run = o->tw - (px & (o->tw - 1));
    if (c < o->own && c + run > o->own) run = o->own - c;
    if (run > b - x) run = b - x;
    int py = (L + vs) & o->bg.hmask;
    /* The title layer is asked only for runs outside the console's columns. */
    Bg run_bg = o->bg;
    run_bg.ws = o->ws && (x < 0 || x + run > 256);
    run_bg.ws_column = x < 0 ? x : (x < 256 ? 256 : x);
    run_bg.ws_y = L + vs;
    draw_run(p, line, &run_bg, x, x + run, hs + off, py);
    x += run;
  }
}

/* Mosaic blocks over screen columns [x, b): each block repeats the pixel of
 * its aligned first column, scrolled by that column's offset-per-tile
 * entries. */
static void opt_span_mosaic(const Ppu* p, uint16_t* line, const Opt* o, int L, int x, int b,
                            int size) {
  uint8_t pix[16];
  while (x < b) {
    int block = x - ppu_floor_mod(x, size);
    int end = block + size;
    if (end > b) end = b;
    int hs, vs;
    opt_scroll(p, o, block, &hs, &vs);
    int px = (block + hs) & o->bg.wmask;
    int py = (L + vs) & o->bg.hmask;
    Bg run_bg = o->bg;
    run_bg.ws = o->ws && (block < 0 || block >= 256);
    run_bg.ws_column = block < 0 ? block : (block < 256 ? 256 : block);
    run_bg.ws_y = L + vs;
    uint16_t entry = fetch_entry(p, &run_bg, px, py, block - (px & (o->tw - 1)));
    tile_pixels(p, &run_bg, entry, py, pix);
    int c = pix[px & (o->tw - 1)];
    if (c) {
      uint16_t depth = (entry & 0x2000) ? o->bg.depth_hi : o->bg.depth_lo;
      uint16_t word = (uint16_t)(((entry & 0x2000) ? o->bg.word_hi : o->bg.word_lo) +
                                 palette_add(&o->bg, entry) + c);
      for (int i = x; i < end; i++) {
        uint16_t* d = line + i + PPU_LINE_ORIGIN;
        if (*d < depth) *d = word;
      }
    }
    x = end;
  }
}

/* Mode 2: BG3's tilemap supplies per-tile scroll values. */
static void draw_layer_opt(Ppu* p, uint16_t* line, int screen, int L, int layer, uint8_t hi,
                           uint8_t lo) {
  Opt o;
  opt_setup(p, &o, layer, hi, lo);
  int size = (p->r.mosaic >> 4) + 1;
  int mosaic = size > 1 && ((p->r.mosaic >> layer) & 1);
  if (mosaic) L = p->mosaic_table[L & 255];
  SpanList s;
  spans_for(p, layer, L, screen, &s);
  int hx0, hx1;
  if ((p->bg_left || p->bg_right) && s.count == 1 && !(s.mask & 1) && !ppu_layer_cut(p, layer, L) &&
      !remap_for_line(p, layer, L) && hud_rect_for(p, layer, L, &hx0, &hx1)) {
    int left, right;
    hud_counts(p, &left, &right);
    opt_span(p, line, &o, L, -left, hx0 - left, left);
    opt_span(p, line, &o, L, hx0, hx1, 0);
    opt_span(p, line, &o, L, hx1 + right, 256 + right, -right);
    return;
  }
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int x = s.points[i], b = s.points[i + 1];
    clip_columns(p, layer, &x, &b);
    if (mosaic)
      opt_span_mosaic(p, line, &o, L, x, b, size);
    else
      opt_span(p, line, &o, L, x, b, 0);
  }
}

/* Tile capture: palette and pixel of the captured layer for columns 0-255,
 * and BG1's palette, into row L - 1 of the capture planes. */
static void tile_capture_pass(Ppu* p, int L, int mode) {
  uint8_t* pix_row = p->tile_pixel_plane ? p->tile_pixel_plane + (size_t)(L - 1) * 256 : NULL;
  uint8_t* attr_row = p->tile_attr_plane ? p->tile_attr_plane + (size_t)(L - 1) * 256 : NULL;
  if (pix_row) memset(pix_row, 0, 256);
  if (attr_row) memset(attr_row, 0, 256);
  for (int layer = 0; layer < 2; layer++) {
    int chosen = layer == p->tile_capture - 1;
    if (!chosen && !(layer == 0 && attr_row)) continue;
    Opt o;
    opt_setup(p, &o, layer, 0, 0);
    o.bg.ws = 0;
    for (int x = 0; x < 256; x++) {
      int hs = o.bg.hofs, vs = o.bg.vofs;
      if (mode == 2) opt_scroll(p, &o, x, &hs, &vs);
      int px = (x + hs) & o.bg.wmask, py = (L + vs) & o.bg.hmask;
      uint16_t entry = fetch_entry(p, &o.bg, px, py, x);
      uint8_t tp[16];
      tile_pixels(p, &o.bg, entry, py, tp);
      unsigned pal16 = 16u * ((entry >> 10) & 7);
      unsigned c = tp[px & (o.tw - 1)];
      if (chosen && pix_row && c) pix_row[x] = (uint8_t)(pal16 + c);
      if (layer == 0 && attr_row) attr_row[x] = (uint8_t)pal16;
    }
  }
}

/* Plain mode 7 over BG1's visible spans. */
static void draw_mode7(Ppu* p, uint16_t* line, int screen, int L) {
  const PpuRegs* g = &p->r;
  int32_t hofs = sext13(g->m7hofs), vofs = sext13(g->m7vofs);
  int32_t cx = sext13(g->m7x), cy = sext13(g->m7y);
  int32_t dx = hofs - cx, dy = vofs - cy;
  dx = (dx & 0x2000) ? (dx | ~0x3FF) : (dx & 0x3FF);
  dy = (dy & 0x2000) ? (dy | ~0x3FF) : (dy & 0x3FF);
  int y = (g->mosaic & 1) ? p->mosaic_table[L & 255] : L;
  if (g->m7sel & 2) y = 255 - y;
  int32_t A = (int16_t)g->m7a, B = (int16_t)g->m7b, C = (int16_t)g->m7c, D = (int16_t)g->m7d;
  int32_t X0 = ((dx * A) & ~63) + cx * 256 + ((dy * B) & ~63) + ((y * B) & ~63);
  int32_t Y0 = ((dx * C) & ~63) + cy * 256 + ((dy * D) & ~63) + ((y * D) & ~63);
  int flip = g->m7sel & 1;
  int outside_mode = g->m7sel >> 6; /* bit 1: clip, bit 0: tile 0 */
  int size = (g->mosaic >> 4) + 1;
  int mosaic = (g->mosaic & 1) && size > 1;
  SpanList s;
  spans_for(p, 0, L, screen, &s);
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int w = s.points[i], b = s.points[i + 1];
    int32_t X, Y, sa, sc;
    if (!flip) {
      X = X0 + w * A;
      Y = Y0 + w * C;
      sa = A;
      sc = C;
    } else {
      X = X0 + (255 - w) * A;
      Y = Y0 + (255 - w) * C;
      sa = -A;
      sc = -C;
    }
    int x = w;
    while (x < b) {
      int run = 1;
      int32_t TX = X, TY = Y;
      if (mosaic) {
        /* The block's pixel is the one at its aligned first column, also
         * when the span starts inside the block. */
        int into = ppu_floor_mod(x, size);
        run = size - into;
        if (run > b - x) run = b - x;
        TX -= sa * into;
        TY -= sc * into;
      }
      int pix = -1;
      int inside = !(outside_mode & 2) || ((uint32_t)TX <= 0x3FFFF && (uint32_t)TY <= 0x3FFFF);
      if (inside) {
        unsigned tile = p->vram[((TY >> 4) & 0x3F80) | ((TX >> 11) & 0x7F)] & 0xFF;
        pix = p->vram[(((TX >> 8) & 7) | ((TY >> 5) & 0x38) | (tile << 6)) & 0x7FFF] >> 8;
      } else if (outside_mode & 1) {
        pix = p->vram[((TX >> 8) & 7) | ((TY >> 5) & 0x38)] >> 8;
      }
      if (pix > 0)
        for (int k = 0; k < run; k++) line[x + k + PPU_LINE_ORIGIN] = (uint16_t)(0x5000 + pix);
      X += sa * run;
      Y += sc * run;
      x += run;
    }
  }
}

static void sprite_copy(Ppu* p, uint16_t* line, int screen, int L, int merge) {
  SpanList s;
  if (p->hud_picture_edges && hud_strip_line(p, L) && picture_wider(p)) {
    /* HUD sprites may stand at the picture edges, past the BG columns. */
    int start = -(int)p->pic_left, end = 256 + p->pic_right;
    if (((screen ? p->r.tsw : p->r.tmw) >> 4) & 1) {
      layer_spans_in(p, 4, start, end, &s);
    } else {
      memset(&s, 0, sizeof s);
      s.points[0] = (int16_t)start;
      s.points[1] = (int16_t)end;
      s.count = 1;
    }
  } else {
    spans_for(p, 4, L, screen, &s);
  }
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int a = s.points[i] + PPU_LINE_ORIGIN, b = s.points[i + 1] + PPU_LINE_ORIGIN;
    if (!merge) {
      memcpy(line + a, p->obj_line + a, (size_t)(b - a) * 2);
    } else {
      for (int x = a; x < b; x++)
        if (p->obj_line[x] > line[x]) line[x] = p->obj_line[x];
    }
  }
}

/* A row of a layer plane, with the picture's column origin. */
static inline uint32_t* plane_row(const PpuLayerPlane* pl, int L) {
  return pl->buffer + (size_t)(L - 1) * (pl->pitch / 4);
}

/* Writes the rectangle's columns of a scratch line into the plane row:
 * opaque colours through the current colour table, 0 where transparent. */
static void plane_write(const Ppu* p, const PpuLayerPlane* pl, const uint16_t* scratch, int L) {
  uint32_t* row = plane_row(pl, L);
  int cols = (int)(pl->pitch / 4);
  int a = pl->x < -544 ? -544 : pl->x, b = pl->x + pl->width > 800 ? 800 : pl->x + pl->width;
  for (int x = a; x < b; x++) {
    int i = p->pic_left + x;
    if (i < 0 || i >= cols) continue;
    uint16_t w = scratch[x + PPU_LINE_ORIGIN];
    row[i] = w ? 0xFF000000u | p->out_palette[w & 0xFF] : 0;
  }
}

/* A layer drawn for its plane: into the plane (main screen), then into the
 * screen line by keeping the higher word, outside an exclusive rectangle. */
static void plane_finish(Ppu* p, uint16_t* line, int layer, int screen, int L) {
  const PpuLayerPlane* pl = &p->plane[layer];
  const uint16_t* src = p->plane_scratch[layer];
  if (screen == 0) plane_write(p, pl, src, L);
  int a = -(int)p->pic_left, b = 256 + p->pic_right;
  for (int x = a; x < b; x++) {
    if (pl->exclusive && x >= pl->x && x < pl->x + pl->width) continue;
    uint16_t w = src[x + PPU_LINE_ORIGIN];
    if (w > line[x + PPU_LINE_ORIGIN]) line[x + PPU_LINE_ORIGIN] = w;
  }
}

/* Draws BG layer `layer` of the current mode, through its plane when one
 * covers the line. */
static void draw_bg(Ppu* p, uint16_t* line, int screen, int L, int layer, int mode) {
  int planed = layer_plane_active(p, layer, L);
  uint16_t* target = line;
  if (planed) {
    target = p->plane_scratch[layer];
    memset(target, 0, sizeof p->plane_scratch[layer]);
  }
  switch (mode) {
    case 0: {
      static const uint8_t hi[4] = {0xC0, 0xB1, 0x32, 0x31}, lo[4] = {0x80, 0x71, 0x12, 0x11};
      draw_layer(p, target, screen, L, layer, 2, hi[layer], lo[layer], 0);
      break;
    }
    case 1:
      if (layer < 2)
        draw_layer(p, target, screen, L, layer, 4, layer ? 0xB1 : 0xC0, layer ? 0x71 : 0x80, 1);
      else
        draw_layer(p, target, screen, L, 2, 2, (p->r.bgmode & 8) ? 0xF2 : 0x32, 0x12, 1);
      break;
    case 2:
      draw_layer_opt(p, target, screen, L, layer, layer ? 0x81 : 0xC0, layer ? 0x11 : 0x40);
      break;
    case 3:
      draw_layer(p, target, screen, L, layer, layer ? 4 : 8, layer ? 0x81 : 0xC0, layer ? 0x11 : 0x40,
                 3);
      break;
    default:
      draw_mode7(p, target, screen, L);
      break;
  }
  if (planed) plane_finish(p, line, layer, screen, L);
}

void ppu_render_bgs(Ppu* p, int L, int screen) {
  uint16_t* line = screen ? p->sub_line : p->main_line;
  uint8_t en = (screen ? p->r.ts : p->r.tm) & ppu_layer_mask;
  int mode = p->r.bgmode & 7;
  int sprites = p->sprites_present && (en & 0x10);
  if (mode <= 3 && sprites) sprite_copy(p, line, screen, L, 0);
  if ((mode == 1 || mode == 2) && screen == 0 && p->tile_capture && L <= 224)
    tile_capture_pass(p, L, mode);
  static const uint8_t layers_of[8] = {15, 7, 3, 3, 0, 0, 0, 1};
  uint8_t draw = en & layers_of[mode];
  for (int layer = 0; layer < 4; layer++)
    if ((draw >> layer) & 1) draw_bg(p, line, screen, L, layer, mode);
  if (mode == 7 && sprites) sprite_copy(p, line, screen, L, 1);
}

/* ---- sprites ---- */

/* Widths and heights by OBSEL size; sizes 6 and 7 are twice as tall as
 * wide (7's large size is square). */
static const uint8_t sprite_small[8] = {8, 8, 8, 16, 16, 32, 16, 16};
static const uint8_t sprite_large[8] = {16, 32, 64, 32, 64, 64, 32, 32};
static const uint8_t sprite_small_h[8] = {8, 8, 8, 16, 16, 32, 32, 32};
static const uint8_t sprite_large_h[8] = {16, 32, 64, 32, 64, 64, 64, 32};

static inline int mask_bit(const uint8_t* mask, int n) { return (mask[n >> 3] >> (n & 7)) & 1; }

int sprite_x(const Ppu* p, int word_index) {
  int n = (word_index >> 1) & 127;
  int high = (p->oam_hi[n >> 2] >> (2 * (n & 3))) & 1;
  int c = (high << 8) | (p->oam[word_index & 255] & 0xFF);
  if (p->x_override_enabled && mask_bit(p->x_override_valid, n) && (p->x_override[n] & 0x1FF) == c)
    return p->x_override[n];
  if (c > 255 + p->bg_right || (high && p->right_enabled && !mask_bit(p->right_mask, n)))
    return c - 512;
  return c;
}

/* QUILLON_WS_OBJ_EDGE_CLIP: on unless it begins with "0". */
static int edge_clip_enabled(void) {
  static int cached = -1;
  if (cached < 0) {
    const char* e = getenv("QUILLON_WS_OBJ_EDGE_CLIP");
    cached = !(e && e[0] == '0');
  }
  return cached;
}

void sprite_attributes(const Ppu* p, int n, int* x, int* y, int* width, int* height) {
  n &= 127;
  int big = (p->oam_hi[n >> 2] >> (2 * (n & 3) + 1)) & 1;
  int sz = p->r.obsel >> 5;
  int c = (((p->oam_hi[n >> 2] >> (2 * (n & 3))) & 1) << 8) | (p->oam[2 * n] & 0xFF);
  if (x) *x = c >= 256 ? c - 512 : c;
  if (y) *y = p->oam[2 * n] >> 8;
  if (width) *width = big ? sprite_large[sz] : sprite_small[sz];
  if (height) *height = big ? sprite_large_h[sz] : sprite_small_h[sz];
}

int sprite_fetch_at_dot(const Ppu* p, int line, int step, int fallback) {
  int first = (p->r.oamaddh & 0x80) ? ((p->oam_addr >> 1) & 127) : 0;
  int list[32], xs[32], ws[32];
  int n = 0;
  for (int k = 0; k < 128 && n < 32; k++) {
    int i = (first + k) & 127;
    int x, y, w, h;
    sprite_attributes(p, i, &x, &y, &w, &h);
    if (((line - 1 - y) & 0xFF) >= h) continue;
    if (x != -256 && (x + w <= 0 || x > 255)) continue;
    list[n] = i;
    xs[n] = x;
    ws[n] = w;
    n++;
  }
  if (n == 0) return fallback;
  int cur = n - 1, fresh = 1, slices = 0, skipped = 0, k = 0;
  for (int s = 0; s < step; s++) {
    if (cur < 0) return fallback;
    if ((s & 1) == 0) {
      if (fresh) {
        skipped = (xs[cur] < -7 && xs[cur] != -256) ? (-xs[cur]) / 8 : 0;
        slices = ws[cur] / 8 - skipped;
        k = 0;
        fresh = 0;
      }
    } else {
      k++;
      if (k >= slices || xs[cur] + 8 * (skipped + k) >= 256) {
        cur--;
        fresh = 1;
      }
    }
  }
  return cur < 0 ? fallback : list[cur];
}

void ppu_set_sprite_overlay(Ppu* p, const PpuOverlaySprite* list, int count) {
  if (!p) return;
  p->overlay = count > 0 ? list : NULL;
  p->overlay_count = list && count > 0 ? count : 0;
}

/* Overlay sprites: a lower ordering key wins a column; they write the
 * sprite line and their own colour line. Returns whether any pixel was
 * written. */
static int draw_overlay(Ppu* p, int L, int first) {
  p->overlay_line = 0;
  if (!p->overlay_count) return 0;
  for (int i = 0; i < PPU_LINE_WORDS; i++) {
    p->overlay_colour[i] = 0;
    p->overlay_key[i] = ~0ull;
  }
  int wrote = 0;
  for (int n = 0; n < p->overlay_count; n++) {
    const PpuOverlaySprite* o = &p->overlay[n];
    int row = L - 1 - o->y;
    if (!o->bitmap || row < 0 || row >= o->height) continue;
    uint64_t key = ((uint64_t)((o->order - first) & 127) << 32) | o->key;
    uint16_t word = (uint16_t)((o->priority & 3) * 0x4000 + (o->colour_maths ? 0x24C0 : 0x2680));
    const uint16_t* src = o->bitmap + (size_t)row * o->stride;
    for (int k = 0; k < o->width; k++) {
      int col = o->x + k;
      if (col < -544 || col > 799 || !(src[k] & 0x8000)) continue;
      int i = col + PPU_LINE_ORIGIN;
      if (key >= p->overlay_key[i]) continue;
      p->overlay_key[i] = key;
      p->obj_line[i] = word;
      p->obj_dirty = 1;
      p->overlay_colour[i] = src[k];
      wrote = 1;
    }
  }
  p->overlay_line = (uint8_t)wrote;
  return wrote;
}

/* HUD sprite sets: membership while the HUD sprite rule is on. */
static inline int hud_sprite(const Ppu* p, int n) {
  for (int k = 0; k < 2; k++)
    if (n >= p->hud_set_first[k] && n < p->hud_set_first[k] + p->hud_set_count[k]) return 1;
  return 0;
}

/* X of a HUD sprite moved with the strip: its sides go to the edges. */
static int hud_sprite_x(const Ppu* p, int x, int y) {
  if (!(y < p->hud_sprite_limit || y >= 224)) return x;
  int pic = p->hud_picture_edges;
  if (x < p->hud_left_x) return x - (pic ? p->pic_left : p->bg_left);
  if (x < p->hud_right_x) return x + ((int)p->configured - (int)p->pic_left);
  if (x < 256) return x + (pic ? p->pic_right : p->bg_right);
  return x;
}

/* Whether a sprite's Y may cover row `row` at height `tallest`; most lines
 * of most fields have none, and the OAM rarely changes within a field. */
static int sprite_row_possible(Ppu* p, unsigned row, int tallest) {
  if (p->sprite_rows_height != tallest ||
      memcmp(p->sprite_rows_oam, p->oam, sizeof p->oam) != 0) {
    memcpy(p->sprite_rows_oam, p->oam, sizeof p->oam);
    p->sprite_rows_height = (uint8_t)tallest;
    memset(p->sprite_rows, 0, sizeof p->sprite_rows);
    for (int i = 0; i < 128; i++) {
      unsigned a = p->oam[2 * i] >> 8, left = (unsigned)tallest;
      while (left) {
        const unsigned bit = a & 63, take = left < 64 - bit ? left : 64 - bit;
        p->sprite_rows[a >> 6] |= (take == 64 ? ~0ull : ((1ull << take) - 1)) << bit;
        a = (a + take) & 255;
        left -= take;
      }
    }
  }
  return (int)((p->sprite_rows[row >> 6] >> (row & 63)) & 1);
}

/* Test seam: 1 stores sprite slices pixel by pixel (the reference form of
 * the eight-word store). */
static int g_sprite_slice_reference;
void ppu_set_sprite_slice_reference(int on) { g_sprite_slice_reference = on != 0; }

/* Test seam: 1 makes lines that are not drawn fetch and draw their sprites
 * too, as drawn lines do. */
static int g_sprite_state_lines_draw;
void ppu_set_sprite_state_lines_draw(int on) { g_sprite_state_lines_draw = on != 0; }

/* The sprite pass of a line; with draw 0 (a line that is only kept in step)
 * it makes the same decisions, flags and result but fetches no pixels: the
 * sprite line is filled again before any line is drawn. */
static int sprite_pass(Ppu* p, int L, int draw);

static int sprite_pass_run(Ppu* p, int L, int draw, uint64_t* regions);

int ppu_sprite_pass(Ppu* p, int L) { return sprite_pass_run(p, L, 1, NULL); }

static int g_kept_line_reference;
void ppu_set_kept_line_reference(int on) { g_kept_line_reference = on != 0; }

/* Whether the sprite decisions of a line that is not drawn may be kept:
 * none of the widescreen sprite rules is in force. */
static int sprite_decisions_keepable(const Ppu* p) {
  return p->row_cache && !g_kept_line_reference && !(p->bg_left | p->bg_right) && !p->hud_sprite_limit &&
         !p->x_override_enabled && !p->right_enabled && !p->exempt_enabled && !p->plane[4].buffer &&
         !p->overlay_count;
}

/* Kept decisions applied: the flags they set, set again; their result. */
static int sprite_decisions_put(Ppu* p, const PpuSpriteSlot* d) {
  p->range_over |= d->range_over;
  p->time_over |= d->time_over;
  p->obj_dirty |= d->listed;
  p->overlay_line = 0;
  return d->drawn;
}

/* The pass run and its decisions kept: it only ever sets these flags, so it
 * runs from clear ones to see which, and the ones set before are set again. */
static int sprite_pass_kept(Ppu* p, int L, int draw, uint64_t* regions, PpuSpriteSlot* d,
                            const PpuSpriteKey* key) {
  const uint8_t range_over = p->range_over, time_over = p->time_over, dirty = p->obj_dirty;
  p->range_over = p->time_over = p->obj_dirty = 0;
  const int drawn = sprite_pass_run(p, L, draw, regions);
  d->key = *key;
  d->drawn = (uint8_t)drawn;
  d->range_over = p->range_over;
  d->time_over = p->time_over;
  d->listed = p->obj_dirty;
  p->range_over |= range_over;
  p->time_over |= time_over;
  p->obj_dirty |= dirty;
  return drawn;
}

/* A drawn line under the same key, in the same field where sprite interlace
 * tells fields apart, with no VRAM region its tiles lie in changed since:
 * the same flags, result and sprite line words. */
static int kept_sprite_line(Ppu* p, int L, const PpuSpriteKey* key) {
  PpuRowCache* c = p->row_cache;
  PpuSpriteLineSlot* slot = &c->sprite_drawn[L & 255];
  const uint8_t field = key->interlace ? p->field : 0;
  uint16_t* line = p->obj_line + PPU_LINE_ORIGIN + PPU_SPRITE_FIRST_COLUMN;
  if (memcmp(&slot->decisions.key, key, sizeof *key) == 0 && slot->field == field &&
      vram_same_since(c, slot->regions, slot->decoded_at)) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < PPU_SPRITE_COLUMNS; x += 8) {
      const __m128i w = _mm_loadu_si128((const __m128i*)(slot->words + x));
      const __m128i none = _mm_cmpeq_epi16(w, zero);
      const __m128i old = _mm_loadu_si128((const __m128i*)(line + x));
      _mm_storeu_si128((__m128i*)(line + x), _mm_or_si128(_mm_and_si128(none, old), w));
    }
    c->sprite_serial = slot->decoded_at;
    return sprite_decisions_put(p, &slot->decisions);
  }
  /* Drawn over words no sprite writes, to see which it writes. */
  uint16_t before[PPU_SPRITE_COLUMNS];
  memcpy(before, line, sizeof before);
  memset(line, 0, sizeof before);
  uint64_t regions = 0;
  const int drawn = sprite_pass_kept(p, L, 1, &regions, &slot->decisions, key);
  memcpy(slot->words, line, sizeof slot->words);
  for (int x = 0; x < PPU_SPRITE_COLUMNS; x++)
    if (!line[x]) line[x] = before[x];
  slot->field = field;
  slot->regions = regions;
  slot->decoded_at = c->clock++;
  c->sprite_serial = slot->decoded_at;
  return drawn;
}

/* A line kept in step only, with the same OAM and sprite registers as when
 * its decisions were kept, sets the same flags and gives the same result;
 * a drawn line takes kept_sprite_line. */
static int sprite_pass(Ppu* p, int L, int draw) {
  if (!sprite_decisions_keepable(p)) return sprite_pass_run(p, L, draw, NULL);
  const PpuRegs* g = &p->r;
  PpuSpriteKey key;
  memset(&key, 0, sizeof key);
  key.oam_stamp = p->row_cache->oam_stamp;
  key.configured = p->configured;
  key.obsel = g->obsel;
  key.oamaddl = g->oamaddl;
  key.oamaddh = g->oamaddh;
  key.interlace = (g->setini >> 1) & 1;
  key.unlimited = (p->render_flags >> 3) & 1;
  key.filled = 1;
  if (draw) return kept_sprite_line(p, L, &key);
  PpuSpriteSlot* slot = &p->row_cache->sprite_lines[L & 255];
  if (memcmp(&slot->key, &key, sizeof key) == 0) return sprite_decisions_put(p, slot);
  return sprite_pass_kept(p, L, 0, NULL, slot, &key);
}

static int sprite_pass_run(Ppu* p, int L, int draw, uint64_t* regions) {
  const PpuRegs* g = &p->r;
  int first = (g->oamaddh & 0x80) ? (g->oamaddl >> 1) : 0;
  int interlace = (g->setini >> 1) & 1;
  int unlimited = (p->render_flags >> 3) & 1;
  int left = p->bg_left, right = p->bg_right;
  int hud = p->hud_sprite_limit != 0;
  int sz = g->obsel >> 5;
  uint8_t list[128];
  int16_t xs[128];
  int n = 0, counted = 0;
  const int size_of[2] = {sprite_small[sz], sprite_large[sz]};
  const int tall_of[2] = {sprite_small_h[sz], sprite_large_h[sz]};
  const int height_of[2] = {interlace ? tall_of[0] >> 1 : tall_of[0],
                            interlace ? tall_of[1] >> 1 : tall_of[1]};
  const unsigned row_line = (unsigned)(L - 1);
  /* Sprites whose Y may cover the line, sixteen at a time, by the taller
   * size; the exact test follows in visiting order. Each 32-bit lane of OAM
   * is one sprite's X/Y word and attribute word. */
  const __m128i rowv = _mm_set1_epi16((short)(row_line & 0xFF));
  const __m128i low8_32 = _mm_set1_epi32(0xFF);
  const __m128i low8_16 = _mm_set1_epi16(0xFF);
  const int tallest_height = height_of[0] > height_of[1] ? height_of[0] : height_of[1];
  uint64_t cand_half[2] = {0, 0};
  const int any = sprite_row_possible(p, row_line & 0xFF, tallest_height);
  const __m128i tallest = _mm_set1_epi16((short)tallest_height);
  for (int q = 0; any && q < 8; q++) {
    const __m128i* o = (const __m128i*)(p->oam + 32 * q);
    __m128i y0 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(o), 8), low8_32),
                                 _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(o + 1), 8), low8_32));
    __m128i y1 = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(o + 2), 8), low8_32),
                                 _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(o + 3), 8), low8_32));
    __m128i m0 = _mm_cmplt_epi16(_mm_and_si128(_mm_sub_epi16(rowv, y0), low8_16), tallest);
    __m128i m1 = _mm_cmplt_epi16(_mm_and_si128(_mm_sub_epi16(rowv, y1), low8_16), tallest);
    uint64_t bits = (uint64_t)(unsigned)_mm_movemask_epi8(_mm_packs_epi16(m0, m1));
    cand_half[q >> 2] |= bits << (16 * (q & 3));
  }
  unsigned __int128 cand = (unsigned __int128)cand_half[1] << 64 | cand_half[0];
  if (first) cand = (cand >> first) | (cand << (128 - first));
  while (cand) {
    uint64_t lo = (uint64_t)cand;
    int k = lo ? __builtin_ctzll(lo) : 64 + __builtin_ctzll((uint64_t)(cand >> 64));
    cand &= cand - 1;
    int i = (first + k) & 127;
    unsigned y = p->oam[2 * i] >> 8;
    unsigned big = (p->oam_hi[i >> 2] >> (2 * (i & 3) + 1)) & 1;
    if (((row_line - y) & 0xFF) >= (unsigned)height_of[big]) continue;
    int size = size_of[big];
    int x = sprite_x(p, 2 * i);
    int xm = x, edge_left = left;
    if (hud && hud_sprite(p, i)) {
      xm = hud_sprite_x(p, x, (int)y);
      if (p->hud_picture_edges) edge_left = p->pic_left;
    }
    if (xm + size <= -edge_left) continue;
    if (p->exempt_enabled && x + size <= 0 && !mask_bit(p->exempt_mask, i) &&
        !(p->tracking_enabled && p->motion[i]))
      continue;
    if (x <= 255 && x + size > 0) {
      counted++;
      if (counted > 32 && !unlimited) {
        p->range_over = 1;
        if (p->configured == 0) break;
        continue;
      }
    }
    xs[n] = (int16_t)xm;
    list[n++] = (uint8_t)i;
  }
  if (n == 0) return draw_overlay(p, L, first);
  p->obj_dirty = 1;
  unsigned base = (unsigned)(g->obsel & 7) << 13;
  unsigned name_offset = (((unsigned)(g->obsel >> 3) & 3) + 1) << 12;
  /* Columns outside 0-255 that an edge record of the sprite layer keeps. */
  const PpuEdgeRecord* edge = (left || right) ? edge_for(p, 4, L) : NULL;
  int ea = -544, eb = 800;
  if (edge) edge_columns(p, edge, 4, &ea, &eb);
  const PpuLayerPlane* pl = &p->plane[4];
  int planed = layer_plane_active(p, 4, L);
  int slices = 0, drawn = 0;
  for (int j = n - 1; j >= 0; j--) {
    int i = list[j];
    int big = (p->oam_hi[i >> 2] >> (2 * (i & 3) + 1)) & 1;
    int size = big ? sprite_large[sz] : sprite_small[sz];
    int y = p->oam[2 * i] >> 8;
    int x = xs[j];
    int edge_left = left, edge_right = right;
    if (hud && p->hud_picture_edges && hud_sprite(p, i)) {
      edge_left = p->pic_left;
      edge_right = p->pic_right;
    }
    uint16_t attr = p->oam[2 * i + 1];
    int row = (L - 1 - y) & 0xFF;
    if (interlace) row = 2 * row + (p->field ^ 1);
    /* A tall sprite flips each of its square halves in place. */
    if (attr & 0x8000) row = (row & ~(size - 1)) + (size - 1 - (row & (size - 1)));
    unsigned tile = attr & 0xFF;
    unsigned tbase = base + ((attr & 0x100) ? name_offset : 0);
    int pal = (attr >> 9) & 7, prio = (attr >> 12) & 3, hf = (attr >> 14) & 1;
    uint16_t word = (uint16_t)(((0x40 * prio + 0x24 + (pal < 4 ? 2 : 0)) << 8) | (0x80 + 16 * pal));
    int nsl = size / 8;
    /* Exemption masks in force: sprites outside the mask that do not move
     * smoothly are cut at column 0. */
    int clip_left = p->exempt_enabled && !mask_bit(p->exempt_mask, i) &&
                    !(p->tracking_enabled && p->motion[i]) && edge_clip_enabled();
    int to_plane = planed && i >= p->obj_plane_first && i < p->obj_plane_first + p->obj_plane_count;
    int special = edge || to_plane;
    for (int k = 0; k < nsl; k++) {
      int sx = x + 8 * k;
      if (!(-8 - edge_left < sx && sx <= edge_right + 255)) continue;
      if (sx >= -7 && sx <= 255) {
        slices++;
        if (slices > 34 && !unlimited) {
          p->time_over = 1;
          if (p->configured == 0) goto done;
          continue;
        }
      }
      if (!draw) {
        drawn = 1;
        continue;
      }
      int kk = hf ? nsl - 1 - k : k;
      /* The row of tiles wraps inside the 256-tile name table. */
      unsigned t = ((((unsigned)row >> 3) * 16 + (tile & 0xF0)) & 0xF0) | ((tile + kk) & 15);
      unsigned addr = (t * 16 + tbase + (row & 7)) & 0x7FFF;
      uint64_t px8 = decode8w(p->vram, addr, 4, hf);
      if (regions) *regions |= 1ull << (addr >> PPU_VRAM_REGION_SHIFT);
      drawn = 1;
      if (!px8) continue;
      if (!special && !clip_left && sx >= -544 && sx + 8 <= 800) {
        uint16_t* dst = p->obj_line + sx + PPU_LINE_ORIGIN;
        if (__builtin_expect(g_sprite_slice_reference, 0)) {
          for (int px = 0; px < 8; px++) {
            unsigned c = (unsigned)(px8 >> (8 * px)) & 0xFF;
            if (c) dst[px] = (uint16_t)(word | c);
          }
          continue;
        }
        /* The eight words at once: opaque pixels take the sprite's word. */
        const __m128i c16 = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)px8), _mm_setzero_si128());
        const __m128i clear = _mm_cmpeq_epi16(c16, _mm_setzero_si128());
        const __m128i mine = _mm_or_si128(c16, _mm_set1_epi16((short)word));
        const __m128i old = _mm_loadu_si128((const __m128i*)dst);
        _mm_storeu_si128((__m128i*)dst, _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, mine)));
        continue;
      }
      for (int px = 0; px < 8; px++) {
        unsigned c = (unsigned)(px8 >> (8 * px)) & 0xFF;
        int col = sx + px;
        if (!c || col < -544 || col > 799 || (clip_left && col < 0)) continue;
        if (edge && (col < 0 || col > 255) && (col < ea || col >= eb)) continue;
        uint16_t v = (uint16_t)(word | c);
        if (to_plane && col >= pl->x && col < pl->x + pl->width) {
          p->obj_scratch[col + PPU_LINE_ORIGIN] = v;
          if (pl->exclusive) continue;
        }
        p->obj_line[col + PPU_LINE_ORIGIN] = v;
      }
    }
  }
done:
  return draw_overlay(p, L, first) | drawn;
}

/* ---- the line ---- */

/* The backdrop words by vector stores: a block copy of a few hundred
 * bytes starts slowly, and three of these run for every drawn line (the
 * range ends one word past a multiple of four). */
static void fill_line(uint16_t* line, int left, int right) {
  if (left > 544) left = 544;
  if (right > 544) right = 544;
  int a = -left - ppu_floor_mod(-left, 4);
  int b = 255 + right;
  b += (4 - ppu_floor_mod(b, 4)) % 4;
  if (a < -544) a = -544;
  if (b > 799) b = 799;
  const __m128i backdrop = _mm_set1_epi16(0x0500);
  uint16_t* d = line + a + PPU_LINE_ORIGIN;
  uint16_t* const end = line + b + 1 + PPU_LINE_ORIGIN;
  for (; d + 8 <= end; d += 8) _mm_storeu_si128((__m128i*)d, backdrop);
  if (d + 4 <= end) {
    _mm_storel_epi64((__m128i*)d, backdrop);
    d += 4;
  }
  while (d < end) *d++ = 0x0500;
}

static inline int layer_id(int mode, uint16_t w) {
  int depth = w >> 8;
  if (mode == 0 && (depth == 0x31 || depth == 0x11)) return 3;
  return depth & 15;
}

/* The colour of a line word: overlay sprites bring their own. */
static inline uint16_t word_colour(const Ppu* p, uint16_t w, int i) {
  if ((p->overlay_colour[i] & 0x8000) && ((w >> 8) & 0xD) == 4) return p->overlay_colour[i] & 0x7FFF;
  return p->cgram[w & 0xFF] & 0x7FFF;
}

/* Composition of one span on a line with overlay sprites (plain code, no
 * caller in this program draws them). */
static void compose_overlay_span(const Ppu* p, uint32_t* out, int a, int b, unsigned m, int maths,
                                 int kept) {
  const PpuRegs* g = &p->r;
  int mode = g->bgmode & 7;
  int use_sub = (g->cgwsel >> 1) & 1, sub_op = g->cgadsub >> 7, half = (g->cgadsub >> 6) & 1;
  uint32_t fixed = spread(g->fixed_colour & 0x7FFF);
  for (int x = a; x < b; x++) {
    int i = x + PPU_LINE_ORIGIN;
    uint16_t M = p->main_line[i];
    uint32_t c = spread(word_colour(p, M, i)) & (m ? 0x1F07C1Fu : 0);
    int id = layer_id(mode, M);
    const uint8_t* T = p->clamp_table;
    uint32_t v = c;
    if (maths && id <= 5 && ((g->cgadsub >> id) & 1)) {
      uint32_t add = fixed;
      T = (half && kept) ? p->half_table : p->clamp_table;
      if (use_sub) {
        uint16_t S = p->sub_line[i];
        if (S & 0xFF)
          add = spread(word_colour(p, S, i));
        else
          T = p->clamp_table;
      }
      if (sub_op) {
        uint32_t d = (c | 0x20080200u) - add;
        v = d & (((d >> 9) & 0x100401u) * 0x1FFu);
      } else {
        v = c + add;
      }
    }
    out[x - a] = ((uint32_t)T[v & 0x3F] << 16) | ((uint32_t)T[(v >> 10) & 0x3F] << 8) | T[(v >> 20) & 0x3F];
  }
}

/* Which depth bytes colour maths takes on this line (CGADSUB bits 0-5 by
 * layer id; sprites of palettes 0-3 never). */
static const uint8_t* maths_layers(Ppu* p, int mode) {
  uint16_t key = (uint16_t)(0x100 | (p->r.cgadsub & 0x3F) | ((mode == 0) << 6));
  if (p->maths_key != key) {
    for (int d = 0; d < 256; d++) {
      int id = layer_id(mode == 0 ? 0 : 1, (uint16_t)(d << 8));
      p->maths_on[d] = id <= 5 && ((p->r.cgadsub >> id) & 1);
    }
    p->maths_key = key;
  }
  return p->maths_on;
}

/* One span through colour maths, without branches on the pixel data: a
 * pixel whose layer takes no maths adds nothing and uses the clamped table,
 * which is the plain path. */
static inline __attribute__((always_inline)) void maths_span(
    const Ppu* p, uint32_t* out, const uint16_t* mline, const uint16_t* sline, int n,
    const uint8_t* on, uint32_t keep, uint32_t fixed_spread, const uint8_t* T_sub, int use_sub,
    int sub_op) {
  const uint8_t* clamp = p->clamp_table;
  const uint32_t* pal = p->spread_palette;
  for (int x = 0; x < n; x++) {
    uint16_t M = mline[x];
    uint32_t use = on[M >> 8];
    uint32_t main_c = pal[M & 0xFF] & keep;
    uint32_t add = fixed_spread;
    const uint8_t* T = use ? T_sub : clamp;
    if (use_sub) {
      unsigned si = sline[x] & 0xFF;
      uint32_t sc = pal[si];
      add = si ? sc : fixed_spread;
      T = (use && si) ? T_sub : clamp;
    }
    add &= 0u - use;
    uint32_t v;
    if (sub_op) {
      /* Per-field subtraction with a guard bit; negative fields become 0. */
      uint32_t d = (main_c | 0x20080200u) - add;
      uint32_t ok = (d >> 9) & 0x100401u;
      v = d & (ok * 0x1FFu);
    } else {
      v = main_c + add;
    }
    out[x] = ((uint32_t)T[v & 0x3F] << 16) | ((uint32_t)T[(v >> 10) & 0x3F] << 8) | T[(v >> 20) & 0x3F];
  }
}

/* Test seam: 1 composes every span with the scalar loop above. */
static int g_compose_reference;
void ppu_set_compose_reference(int on) { g_compose_reference = on != 0; }

/* One 6-bit sum of every 32-bit lane (at `shift`) to its output byte: the
 * clamp table's or the half table's value, computed as the tables are
 * (ppu_colour_value: (15 + 2 b c) / 30 gives the top five bits, that / 4
 * the low three). */
static inline __m128i channel_value(__m128i v, int shift, __m128i half, __m128i twice_b) {
  const __m128i c = _mm_and_si128(_mm_srli_epi32(v, shift), _mm_set1_epi32(63));
  const __m128i over = _mm_cmpgt_epi32(c, _mm_set1_epi32(31));
  const __m128i clamped = _mm_or_si128(_mm_andnot_si128(over, c), _mm_and_si128(over, _mm_set1_epi32(31)));
  const __m128i sel = _mm_or_si128(_mm_andnot_si128(half, clamped), _mm_and_si128(half, _mm_srli_epi32(c, 1)));
  const __m128i t = _mm_add_epi32(_mm_mullo_epi16(sel, twice_b), _mm_set1_epi32(15));
  const __m128i q = _mm_mulhi_epu16(t, _mm_set1_epi32(2185)); /* t / 30 for t < 946 */
  return _mm_or_si128(_mm_slli_epi32(q, 3), _mm_srli_epi32(q, 2));
}

/* maths_span four pixels at a time with SSE2: the palette and layer look-ups
 * stay scalar, the sums, the guarded subtraction and the output tables are
 * computed in the lanes; the pixels left over go to maths_span. */
static inline __attribute__((always_inline)) void maths_span4(
    const Ppu* p, uint32_t* out, const uint16_t* mline, const uint16_t* sline, int n,
    const uint8_t* on, uint32_t keep, uint32_t fixed_spread, const uint8_t* T_sub, int use_sub,
    int sub_op) {
  const uint32_t* pal = p->spread_palette;
  const __m128i keepv = _mm_set1_epi32((int)keep), fixedv = _mm_set1_epi32((int)fixed_spread);
  const __m128i half_sub = _mm_set1_epi32(T_sub == p->half_table ? -1 : 0);
  const __m128i twice_b = _mm_set1_epi32(2 * (int)(p->brightness_cached & 15));
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const uint16_t* M = mline + x;
    const __m128i use = _mm_cmpgt_epi32(_mm_set_epi32(on[M[3] >> 8], on[M[2] >> 8], on[M[1] >> 8], on[M[0] >> 8]), zero);
    const __m128i main_c = _mm_and_si128(
        _mm_set_epi32((int)pal[M[3] & 0xFF], (int)pal[M[2] & 0xFF], (int)pal[M[1] & 0xFF], (int)pal[M[0] & 0xFF]), keepv);
    __m128i add = fixedv, half = _mm_and_si128(half_sub, use);
    if (use_sub) {
      const uint16_t* S = sline + x;
      const __m128i si = _mm_set_epi32(S[3] & 0xFF, S[2] & 0xFF, S[1] & 0xFF, S[0] & 0xFF);
      const __m128i sc = _mm_set_epi32((int)pal[S[3] & 0xFF], (int)pal[S[2] & 0xFF], (int)pal[S[1] & 0xFF],
                                       (int)pal[S[0] & 0xFF]);
      const __m128i none = _mm_cmpeq_epi32(si, zero);
      add = _mm_or_si128(_mm_andnot_si128(none, sc), _mm_and_si128(none, fixedv));
      half = _mm_andnot_si128(none, half);
    }
    add = _mm_and_si128(add, use);
    __m128i v;
    if (sub_op) {
      const __m128i d = _mm_sub_epi32(_mm_or_si128(main_c, _mm_set1_epi32(0x20080200)), add);
      const __m128i ok = _mm_and_si128(_mm_srli_epi32(d, 9), _mm_set1_epi32(0x100401));
      v = _mm_and_si128(d, _mm_sub_epi32(_mm_slli_epi32(ok, 9), ok));
    } else {
      v = _mm_add_epi32(main_c, add);
    }
    const __m128i r = channel_value(v, 0, half, twice_b), g = channel_value(v, 10, half, twice_b),
                  b = channel_value(v, 20, half, twice_b);
    _mm_storeu_si128((__m128i*)(out + x),
                     _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(g, 8)), b));
  }
  maths_span(p, out + x, mline + x, sline + x, n - x, on, keep, fixed_spread, T_sub, use_sub, sub_op);
}

static void compose(Ppu* p, int L, int sub_drawn, const SpanList* cw) {
  const PpuRegs* g = &p->r;
  uint32_t* row = p->picture + (size_t)(L - 1) * (p->pitch / 4);
  int mode = g->bgmode & 7;
  int width = p->pic_left + 256 + p->pic_right;
  int bg_first = p->pic_left - p->bg_left, bg_end = p->pic_left + 256 + p->bg_right;
  for (int i = 0; i < bg_first; i++) row[i] = 0;
  for (int i = bg_end; i < width; i++) row[i] = 0;
  unsigned math_sel = (g->cgwsel >> 4) & 3, keep_sel = (g->cgwsel >> 6) & 3;
  const uint8_t* clamp = p->clamp_table;
  uint16_t fixed = g->fixed_colour & 0x7FFF;
  int use_sub = (g->cgwsel >> 1) & 1;
  int sub_op = g->cgadsub >> 7, half = (g->cgadsub >> 6) & 1;
  for (int s = 0; s < cw->count; s++) {
    int w = (cw->mask >> s) & 1;
    int allowed = math_sel == 0 || (math_sel == 1 && w) || (math_sel == 2 && !w);
    int kept = keep_sel == 0 || (keep_sel == 1 && w) || (keep_sel == 2 && !w);
    unsigned m = kept ? 31 : 0;
    int maths = allowed && (g->cgadsub & 0x3F) && (fixed != 0 || half || sub_drawn);
    int a = cw->points[s], b = cw->points[s + 1];
    uint32_t* out = row + p->pic_left + a;
    const uint16_t* mline = p->main_line + PPU_LINE_ORIGIN + a;
    const uint16_t* sline = p->sub_line + PPU_LINE_ORIGIN + a;
    if (p->overlay_line) {
      compose_overlay_span(p, out, a, b, m, maths, kept);
      continue;
    }
    if (!maths) {
      if (m)
        for (int x = 0; x < b - a; x++) out[x] = p->out_palette[mline[x] & 0xFF];
      else
        memset(out, 0, (size_t)(b - a) * 4);
      continue;
    }
    const uint8_t* T_sub = (half && kept) ? p->half_table : clamp;
    const uint32_t keep = m ? 0x1F07C1Fu : 0;
    const uint32_t fixed_spread = spread(fixed);
    const uint8_t* on = maths_layers(p, mode);
    if (g_compose_reference) {
      maths_span(p, out, mline, sline, b - a, on, keep, fixed_spread, T_sub, use_sub, sub_op);
      continue;
    }
    /* The same words under the same colours and registers as the span
     * composed last time on this line: the same output. */
    PpuComposeSlot* slot = NULL;
    PpuComposeKey key;
    if (p->row_cache && s < 2 && a >= 0 && b <= 256) {
      slot = &p->row_cache->compose[(L & 255) * 2 + s];
      memset(&key, 0, sizeof key);
      key.colour_stamp = p->row_cache->colour_stamp;
      key.keep = keep;
      key.fixed_spread = fixed_spread;
      key.a = (int16_t)a;
      key.b = (int16_t)b;
      key.half = T_sub == p->half_table;
      key.use_sub = (uint8_t)use_sub;
      key.sub_op = (uint8_t)sub_op;
      key.layers = (uint8_t)((g->cgadsub & 0x3F) | ((mode == 0) << 6));
      key.brightness = p->brightness_cached;
      if (memcmp(&slot->key, &key, sizeof key) == 0 && memcmp(slot->main, mline, (size_t)(b - a) * 2) == 0 &&
          (!use_sub || memcmp(slot->sub, sline, (size_t)(b - a) * 2) == 0)) {
        memcpy(out, slot->out, (size_t)(b - a) * 4);
        continue;
      }
    }
    if (use_sub) {
      if (sub_op)
        maths_span4(p, out, mline, sline, b - a, on, keep, fixed_spread, T_sub, 1, 1);
      else
        maths_span4(p, out, mline, sline, b - a, on, keep, fixed_spread, T_sub, 1, 0);
    } else {
      if (sub_op)
        maths_span4(p, out, mline, sline, b - a, on, keep, fixed_spread, T_sub, 0, 1);
      else
        maths_span4(p, out, mline, sline, b - a, on, keep, fixed_spread, T_sub, 0, 0);
    }
    if (slot) {
      memcpy(&slot->key, &key, sizeof key);
      memcpy(slot->main, mline, (size_t)(b - a) * 2);
      if (use_sub) memcpy(slot->sub, sline, (size_t)(b - a) * 2);
      memcpy(slot->out, out, (size_t)(b - a) * 4);
    }
  }
}

/* Whether any BG layer's HUD rectangle covers line L. */
static int hud_rect_line(const Ppu* p, int L) {
  int x0, x1;
  for (int layer = 0; layer < 4; layer++)
    if (hud_rect_for(p, layer, L, &x0, &x1)) return 1;
  return 0;
}

/* Outside the BG columns the picture keeps only HUD pixels: layers whose
 * HUD rectangle covers the line and, on strip lines at the picture edges,
 * sprites. */
static void hud_outside_columns(Ppu* p, int L, int strip) {
  uint32_t* row = p->picture + (size_t)(L - 1) * (p->pitch / 4);
  int mode = p->r.bgmode & 7;
  int sprites = strip && p->hud_picture_edges;
  int hud[4], x0, x1;
  for (int layer = 0; layer < 4; layer++) hud[layer] = hud_rect_for(p, layer, L, &x0, &x1);
  for (int x = -(int)p->pic_left; x < 256 + p->pic_right; x++) {
    if (x >= -(int)p->bg_left && x < 256 + p->bg_right) continue;
    int id = layer_id(mode, p->main_line[x + PPU_LINE_ORIGIN]);
    int keep = (id < 4 && hud[id]) || (sprites && (id == 4 || id == 6));
    if (!keep) row[p->pic_left + x] = 0;
  }
}

static void note_reference(int mode, int extbg, int pseudo, int direct) {
  static uint64_t printed;
  unsigned key = (unsigned)mode | (extbg << 3) | (pseudo << 4) | (direct << 5);
  if ((printed >> key) & 1) return;
  printed |= 1ull << key;
  fprintf(stderr, "[frame] counted reference fallback: mode=%u extbg=%u pseudo_hires=%u\n",
          (unsigned)mode, (unsigned)extbg, (unsigned)pseudo);
}

/* ---- kept lines ---- */

/* Whether the line may be kept: the console's own columns in modes 0 and 1,
 * and nothing drawn besides the layers, the sprite line and the
 * composition. */
static int line_keepable(const Ppu* p) {
  if (!p->row_cache || g_row_cache_reference || g_kept_line_reference || ppu_side_depth != 0) return 0;
  if ((p->r.bgmode & 7) > 1) return 0;
  if (p->bg_left | p->bg_right | p->pic_left | p->pic_right | p->configured) return 0;
  if (p->hud_strip_limit || p->post_layer || p->tile_capture || p->overlay_count) return 0;
  for (int k = 0; k < 5; k++)
    if (p->plane[k].buffer) return 0;
  /* Layers with a widescreen tile source are drawn afresh. */
  if ((p->r.bgmode & 7) == 1 && ppu_title.ws_scene_has_source && ppu_title.ws_fetch_columns &&
      (ppu_title.ws_scene_has_source(0) || ppu_title.ws_scene_has_source(1)))
    return 0;
  return 1;
}

static void line_key(const Ppu* p, PpuLineKey* k) {
  memset(k, 0, sizeof *k);
  k->r = p->r;
  k->colour_stamp = p->row_cache->colour_stamp;
  k->filled = 1;
  k->sprites = p->sprites_present;
  k->sprite_serial = p->row_cache->sprite_serial;
  k->layer_mask = ppu_layer_mask;
}

/* The same registers, colours and sprite line, no row of the line decoded
 * again and no VRAM its rows read changed: the line gives what it gave. */
static int kept_line_same(const Ppu* p, int L, const PpuLineSlot* s, const PpuLineKey* k) {
  if (!s->ok || memcmp(&s->key, k, sizeof *k) != 0) return 0;
  const PpuRowCache* c = p->row_cache;
  if (c->line_decodes[L & 255] != s->decodes || !vram_same_since(c, s->regions, s->decoded_at)) return 0;
  return !k->sprites || k->sprite_serial || memcmp(s->obj, p->obj_line + PPU_LINE_ORIGIN, sizeof s->obj) == 0;
}

static inline uint32_t* picture_row(const Ppu* p, int L) {
  return p->picture + (size_t)(L - 1) * (p->pitch / 4);
}

static void kept_line_take(Ppu* p, int L, PpuLineSlot* s, const PpuLineKey* k) {
  if (k->sprites && !k->sprite_serial) memcpy(s->obj, p->obj_line + PPU_LINE_ORIGIN, sizeof s->obj);
  memcpy(s->out, picture_row(p, L), sizeof s->out);
  s->decodes = p->row_cache->line_decodes[L & 255];
  s->key = *k;
}

/* Steps 1-11 of the line: false when the line was kept in step only. */
static int render_line_pixels(Ppu* p, int L, int draw) {
  build_plane_spread();
  const PpuRegs* g = &p->r;
  ppu_update_mosaic_table(p);
  update_colour_tables(p);
  if (p->obj_dirty || p->obj_fill_left != p->pic_left || p->obj_fill_right != p->pic_right) {
    fill_line(p->obj_line, p->pic_left, p->pic_right);
    p->obj_fill_left = p->pic_left;
    p->obj_fill_right = p->pic_right;
    p->obj_dirty = 0;
  }
  if (p->plane[4].buffer) memset(p->obj_scratch, 0, sizeof p->obj_scratch);
  p->overlay_line = 0;
  const int drawing = draw && draw_enabled && p->picture;
  if (p->row_cache) p->row_cache->sprite_serial = 0;
  p->sprites_present =
      (g->inidisp & 0x80) ? 0 : (uint8_t)sprite_pass(p, L, drawing || g_sprite_state_lines_draw);
  if (!drawing) {
    if (ppu_side_depth == 0) ppu_frame_services.state_only_lines++;
    return 0;
  }
  if (g->setini & 1) {
    p->interlace_any = 1;
    p->interlace_field = p->field;
  }
  int mode = g->bgmode & 7;
  int extbg = (g->setini >> 6) & 1, pseudo = (g->setini >> 3) & 1;
  int direct = g->cgwsel & 1;
  if (mode >= 4 && mode <= 6) direct = 0;
  if ((mode >= 4 && mode <= 6) || (mode == 7 && (extbg || direct)) || (mode == 3 && direct) ||
      (p->hires && pseudo)) {
    if (ppu_side_depth == 0) {
      ppu_frame_services.reference_lines++;
      note_reference(mode, extbg, pseudo, mode == 3 && direct);
    }
    ppu_reference_line(p, L);
    return 1;
  }
  if (ppu_side_depth == 0) ppu_frame_services.span_lines++;
  for (int k = 0; k < 5; k++)
    if (p->plane[k].buffer && p->plane[k].pitch)
      memset(plane_row(&p->plane[k], L), 0, p->plane[k].pitch);
  if (g->inidisp & 0x80) {
    memset(p->picture + (size_t)(L - 1) * (p->pitch / 4), 0, (256u + 2u * p->configured) * 4u);
    return 1;
  }
  PpuLineSlot* keep = NULL;
  PpuLineKey key;
  if (line_keepable(p)) {
    keep = &p->row_cache->lines[L & 255];
    line_key(p, &key);
    if (kept_line_same(p, L, keep, &key)) {
      memcpy(picture_row(p, L), keep->out, sizeof keep->out);
      return 1;
    }
    keep->key.filled = 0;
    keep->ok = 1;
    keep->regions = 0;
    keep->decoded_at = UINT64_MAX;
    p->row_cache->recording = keep;
  }
  fill_line(p->main_line, p->pic_left, p->pic_right);
  ppu_render_bgs(p, L, 0);
  if (p->post_layer && (p->bg_left || p->bg_right)) p->post_layer(p, L, 0, p->post_layer_user);
  int sub_drawn = 0;
  if (((g->cgwsel >> 4) & 3) != 3 && (g->cgwsel & 2) && (g->cgadsub & 0x3F)) {
    fill_line(p->sub_line, p->pic_left, p->pic_right);
    if (g->ts) {
      ppu_render_bgs(p, L, 1);
      if (p->post_layer && (p->bg_left || p->bg_right)) p->post_layer(p, L, 1, p->post_layer_user);
      sub_drawn = 1;
    }
  }
  SpanList cw;
  int strip = hud_strip_line(p, L);
  int hud_edges = picture_wider(p) && (strip || hud_rect_line(p, L));
  if (strip || hud_edges)
    layer_spans_in(p, 5, -(int)p->pic_left, 256 + p->pic_right, &cw);
  else
    layer_spans(p, 5, L, &cw);
  compose(p, L, sub_drawn, &cw);
  if (hud_edges) hud_outside_columns(p, L, strip);
  if (layer_plane_active(p, 4, L)) plane_write(p, &p->plane[4], p->obj_scratch, L);
  if (keep) {
    p->row_cache->recording = NULL;
    if (keep->ok) kept_line_take(p, L, keep, &key);
  }
  return 1;
}

void ppu_render_line(Ppu* p, int L, int draw, int capture) {
  if (!p || L < 1 || L > 240) return;
  if (!render_line_pixels(p, L, draw)) return;
  /* Side renders and speculative fields leave the captures alone. */
  if (ppu_side_depth != 0 || ppu_speculative()) return;
  if (p->line_history) history_capture_line(p->line_history, (uint32_t)L - 1, p, L, 0, 0);
  if (p->line_capture && capture) history_capture_frame(p->line_capture, p, L);
}

void ppu_render_line_side(Ppu* p, int L) {
  if (!p || p == main_ppu() || !draw_enabled || L > 240) return;
  if (L == 0) {
    ppu_update_mosaic_table(p);
    p->mosaic_start_line = 1;
    return;
  }
  if (L < 1 || !p->picture) return;
  uint8_t range_over = p->range_over, time_over = p->time_over;
  PpuPostLayerFn post = p->post_layer;
  void* user = p->post_layer_user;
  ppu_side_depth++;
  ppu_render_line(p, L, 1, 0);
  ppu_side_depth--;
  p->range_over = range_over;
  p->time_over = time_over;
  p->post_layer = post;
  p->post_layer_user = user;
}

void ppu_draw_secondary_line(Ppu* p, int L, int draw) {
  if (!p || p == main_ppu()) return;
  ppu_side_depth++;
  ppu_scanline_quiet(p, L, draw);
  ppu_side_depth--;
}

void ppu_draw_line(Ppu* p, int L) {
  if (!p || L < 1 || L > 240 || !draw_enabled) return;
  ppu_render_line(p, L, 1, 0);
  if (p->line_capture && ppu_side_depth == 0 && !ppu_speculative()) history_capture_frame(p->line_capture, p, L);
}
