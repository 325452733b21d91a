/* The span renderer: window span lists, background layers of modes 0-3 and
 * plain mode 7, sprites, and the composition of main and sub screen with
 * colour maths and brightness. */
#include <emmintrin.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu.h"
#include "runtime/console/ppu_internal.h"

/* Renders one scanline at a time into a 32-bit picture, with ppu_render_line as the hub. It
   refreshes the cached tables, runs the sprite pass, draws the layers into 16-bit line buffers and
   composes those into pixels. A line word holds priority and layer id in its high byte and a
   palette index in its low byte, so layers are mostly ordered by plain comparison of words. The
   sprite pass must come before the layers, which copy from its line. Display settings that the
   span path does not handle go to ppu_reference_line. */
uint8_t ppu_layer_mask = 0xFF;
_Thread_local int ppu_side_depth;
/* Per thread and zero at the start, so a thread draws nothing until it calls ppu_set_draw_enabled
   with a non-zero flag. */
static _Thread_local int draw_enabled;

/* Returns the previous setting so that a caller can restore it afterwards. */
int ppu_set_draw_enabled(int flag) {
  int old = draw_enabled;
  draw_enabled = flag != 0;
  return old;
}
int ppu_draw_enabled(void) { return draw_enabled; }
int ppu_span_renderer_active(void) { return 1; }

void ppu_set_output(Ppu* p, uint32_t* picture, uint32_t pitch, uint32_t render_flags) {
  static int mask_read;
  /* The environment is read on the first call only. Base 0 lets the value be written as 31, 0x1F
     or 037. */
  if (!mask_read) {
    mask_read = 1;
    const char* e = getenv("QUILLON_LAYER_MASK");
    if (e && e[0]) ppu_layer_mask = (uint8_t)strtoul(e, NULL, 0);
  }
  p->picture = picture;
  p->pitch = pitch;
  p->render_flags = render_flags;
  /* The high-resolution line flags describe one output picture, so they start empty each time a
     new one is set. */
  if (p->hires) {
    memset(p->hires_flags, 0, sizeof p->hires_flags);
    p->hires_any = 0;
  }
}

int ppu_set_hires_output(Ppu* p, uint32_t* buffer, uint32_t pitch) {
  if (buffer) {
    /* The pitch is in bytes and must be a multiple of 4. A refused pitch leaves the earlier buffer
       in place. */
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
int ppu_hires_line_flag(const Ppu* p, int line) {
  if (!p || line < 1 || line > 240) return 0;
  return p->hires_flags[line % 240];
}

static void fill_line(uint16_t* line, int left, int right);

/* ---- caches ---- */

void ppu_update_mosaic_table(Ppu* p) {
  /* Block sizes run from 1 to 16. Each entry is the first position of its block: with size 4,
     position 10 maps to 8. The layer code looks up line numbers here. */
  int size = (p->r.mosaic >> 4) + 1;
  if (p->mosaic_built_size == size) return;
  for (int x = 0; x < 256; x++) p->mosaic_table[x] = (uint8_t)(x - x % size);
  p->mosaic_built_size = (uint8_t)size;
}

/* Moves the three 5-bit channels to bits 0, 10 and 20. The gaps let one 32-bit addition or
   subtraction handle all channels at once without a carry reaching the next: 31 + 31 = 62 still
   fits. */
static inline uint32_t spread(uint16_t c) {
  return (uint32_t)(c & 31) | ((uint32_t)((c >> 5) & 31) << 10) | ((uint32_t)((c >> 10) & 31) << 20);
}

/* Brightness goes first, because out_palette is built through clamp_table; a new level therefore
   marks the palette dirty as well. */
static void update_colour_tables(Ppu* p) {
  unsigned b = p->r.inidisp & 15;
  if (p->brightness_cached != b) {
    /* Indexed by the sum of two channels, 0..62, so everything above 31 saturates at full
       intensity. */
    for (int c = 0; c < 63; c++) p->clamp_table[c] = ppu_colour_value(c < 32 ? c : 31, b);
    /* Indexed by the same sum but halved: 62 reads the value for 31. */
    for (int m = 0; m < 64; m++) p->half_table[m] = ppu_colour_value((unsigned)m >> 1, b);
    p->brightness_cached = (uint8_t)b;
    p->palette_dirty = 1;
  }
  if (p->palette_dirty) {
    const uint8_t* t = p->clamp_table;
    for (int i = 0; i < 256; i++) {
      uint16_t c = p->cgram[i];
      /* out_palette holds finished pixels with brightness applied, while spread_palette keeps raw
         channels, because colour maths must run before brightness. */
      p->out_palette[i] = ((uint32_t)t[c & 31] << 16) | ((uint32_t)t[(c >> 5) & 31] << 8) | t[(c >> 10) & 31];
      p->spread_palette[i] = spread(c);
    }
    p->palette_dirty = 0;
  }
}

/* ---- window span lists ---- */

static inline int in_lines(const uint8_t r[2], int line) {
  /* Both bounds are inclusive, and a pair of zeros marks an unused range. */
  return (r[0] || r[1]) && line >= r[0] && line <= r[1];
}

int ppu_layer_cut(const Ppu* p, int layer, int line) {
  if (p->bg_left == 0 && p->bg_right == 0) return 1;
  if (p->column_layer_mask && !((p->column_layer_mask >> layer) & 1)) return 1;
  /* Blanked layers have nothing to show in the extra columns, and mirrored or wrapped ones get
     theirs from fill_extra_columns, so the direct drawing of all three stops at the centre. */
  if (((p->blank_mask | p->mirror_mask | p->wrap_mask) >> layer) & 1) return 1;
  if (in_lines(p->blank_lines[layer], line) || in_lines(p->mirror_lines[layer], line) ||
      in_lines(p->stretch_lines[layer], line))
    return 1;
  if (layer == 2 && (p->bg3_first_line == 0 || p->bg3_first_line > line)) return 1;
  return 0;
}

/* Sprites (layer 4) and the colour window (layer 5) are outside the cut rules and always span the
   full background width. */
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
  /* Clearing the list also zeroes the mask, so the single span counts as visible. */
  memset(out, 0, sizeof *out);
  out->points[0] = (int16_t)start;
  out->points[1] = (int16_t)end;
  out->count = 1;
}

/* *n counts points, not spans. Two windows can add at most four points to the two ends, giving
   five spans, which fits the 8-bit mask. */
static void insert_point(SpanList* s, int v, int start, int end, int* n) {
  if (v <= start || v >= end) return;
  int i = 0;
  while (i < *n && s->points[i] < v) i++;
  if (i < *n && s->points[i] == v) return;
  for (int j = *n; j > i; j--) s->points[j] = s->points[j - 1];
  s->points[i] = (int16_t)v;
  (*n)++;
}

void layer_spans(const Ppu* p, int layer, int line, SpanList* out) {
  int start, end;
  span_range(p, layer, line, &start, &end);
  memset(out, 0, sizeof *out);
  uint32_t sel = (uint32_t)p->r.w12sel | ((uint32_t)p->r.w34sel << 8) | ((uint32_t)p->r.wobjsel << 16);
  /* Each layer owns four bits: layers 0 and 1 in w12sel, 2 and 3 in w34sel, 4 and 5 in wobjsel. */
  unsigned nib = (sel >> (4 * layer)) & 15;
  int en1 = (nib >> 1) & 1, inv1 = nib & 1, en2 = (nib >> 3) & 1, inv2 = (nib >> 2) & 1;
  int l1 = p->r.wh[0], r1 = p->r.wh[1], l2 = p->r.wh[2], r2 = p->r.wh[3];
  /* Without this step a window set to 0..255 would stop short of the extra columns. With margins
     of 32 it becomes -32..287. */
  if (!(start == 0 && end == 256)) {
    if (l1 == 0) l1 = start;
    if (r1 == 255) r1 = end - 1;
    if (l2 == 0) l2 = start;
    if (r2 == 255) r2 = end - 1;
  }
  /* Bit 0 of stretch_windows widens window 1 and bit 1 widens window 2, by the margins. An edge
     already moved out above goes further still, which is harmless because insert_point drops
     values outside the line. */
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
    /* The right edge is inclusive in the register, so the next span begins one column later. */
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
    /* With a window enabled and inverted, the spans outside it are the ones in force. An empty
       inverted window is in force across the whole line. */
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

void span_mask_fill(uint8_t* line, const SpanList* s, uint8_t bit, int visible) {
  for (int i = 0; i < s->count; i++) {
    int hidden = (s->mask >> i) & 1;
    /* Skips spans of the wrong kind; the others get the bit ORed in, so marks from earlier calls
       stay. */
    if (hidden == (visible != 0)) continue;
    for (int x = s->points[i]; x < s->points[i + 1]; x++) line[x + PPU_LINE_ORIGIN] |= bit;
  }
}

static void spans_for(const Ppu* p, int layer, int line, int screen, SpanList* s) {
  /* tmw and tsw say per layer whether windows apply on the main and the sub screen. With the bit
     clear, the window registers are ignored. */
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
  /* Each 32x32 map takes 0x400 words. The lower half follows one map later if the layer is one map
     wide and two if it is two wide. With sc = 3, tile (33, 33) is at 0x21 + 0x800 + 0x400 = 0xC21. */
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

/* Settings of one layer, worked out once per line and shared by all its runs. The depth values
   decide whether a pixel may be written, and the word values are the base of what is written. */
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
} Bg;

static void bg_setup(const Ppu* p, Bg* bg, int layer, int bpp, uint8_t hi, uint8_t lo, int mode) {
  bg->layer = layer;
  bg->bpp = bpp;
  bg->big = (p->r.bgmode >> (4 + layer)) & 1;
  unsigned nba = (unsigned)p->r.bg12nba | ((unsigned)p->r.bg34nba << 8);
  /* Tile data starts at multiples of 0x1000 words: a nibble of 3 gives 0x3000. */
  bg->charbase = ((nba >> (4 * layer)) & 15) << 12;
  bg->hofs = p->r.hofs[layer];
  bg->vofs = p->r.vofs[layer];
  int tile = bg->big ? 16 : 8;
  uint8_t sc = p->r.bgsc[layer];
  /* Map sizes are powers of two, so masking with size - 1 wraps a coordinate, negative ones
     included. Tiles of 8 pixels on a map two screens wide give 511. */
  bg->wmask = tile * 32 * ((sc & 1) ? 2 : 1) - 1;
  bg->hmask = tile * 32 * ((sc & 2) ? 2 : 1) - 1;
  bg->colour_base = mode == 0 ? 32 * layer : 0;
  bg->word_hi = (uint16_t)(hi << 8);
  bg->word_lo = (uint16_t)(lo << 8);
  bg->depth_hi = (uint16_t)(bg->word_hi + bg->colour_base);
  bg->depth_lo = (uint16_t)(bg->word_lo + bg->colour_base);
  bg->ws = 0;
  bg->ws_column = INT32_MIN;
  /* The title hooks serve just the first two layers, at 4 bits per pixel with 8x8 tiles, and stay
     out of side renders. Both hooks must be installed. */
  if (layer < 2 && bpp == 4 && !bg->big && ppu_title.ws_scene_has_source &&
      ppu_title.ws_fetch_columns && ppu_side_depth == 0)
    bg->ws = ppu_title.ws_scene_has_source(layer) != 0;
}

/* Plane byte -> eight pixel bytes holding that plane's bit, in screen
 * order (bit 7 first) and mirrored. */
static uint64_t plane_spread[2][256];

static void build_plane_spread(void) {
  /* Entry [0][1] is non-zero once the table is built, so it doubles as the done flag. */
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
  /* One word carries two bit planes, the lower in its low byte. Table bytes are 0 or 1, so
     shifting by a plane number up to 7 stays within each pixel's byte. Further planes follow at
     8-word steps. */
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
  /* A tile takes 8, 16 or 32 words at 2, 4 or 8 bits per pixel. */
  unsigned words = 4u * bg->bpp;
  if (!bg->big) {
    int r = vf ? 7 - (py & 7) : (py & 7);
    decode8(p->vram, bg->charbase + words * t + r, bg->bpp, hf, out);
    return;
  }
  int y16 = py & 15;
  if (vf) y16 = 15 - y16;
  unsigned row_tile = y16 >= 8 ? 16 : 0;
  /* A 16x16 tile is made of t, t + 1, t + 16 and t + 17. Horizontal flip swaps left and right
     tiles here, and decode8 mirrors the pixels inside each; both are needed for a full flip. */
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
                                       py, bg->hofs, addr, entry);
  return entry;
}

/* Offset of the entry's palette. In mode 0, layer 1 with palette 3 starts at 32 + 12 = 44. At 8
   bits per pixel the pixel value alone picks the colour. */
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
  /* SSE2 has only a signed 16-bit compare, so the top bit is flipped on both sides. Without that,
     depths from 0x8000 up would rank below the backdrop. */
  __m128i below = _mm_cmplt_epi16(_mm_xor_si128(d, bias), _mm_set1_epi16((short)(depth ^ 0x8000)));
  __m128i opaque = _mm_xor_si128(_mm_cmpeq_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(-1));
  __m128i take = _mm_and_si128(below, opaque);
  __m128i v = _mm_add_epi16(c, _mm_set1_epi16((short)word));
  _mm_storeu_si128((__m128i*)dst, _mm_or_si128(_mm_and_si128(take, v), _mm_andnot_si128(take, d)));
}

/* A run of columns [a, b) with one scroll pair. */
static void draw_run(const Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int hofs, int py) {
  int tw = bg->big ? 16 : 8;
  uint8_t pix[16];
  int x = a;
  if (!bg->big) {
    /* 8x8 tiles: one entry and one row fetch per tile, eight pixels from
     * one word. The map row and the tile row are the same for the run. */
    unsigned words = 4u * (unsigned)bg->bpp;
    uint8_t sc = p->r.bgsc[bg->layer];
    int ty = py >> 3;
    /* Same address rule as map_address, with the row part taken out of the loop and the column
       part added per tile. */
    unsigned row_base = ((unsigned)(sc & 0xFC) << 8) | (((unsigned)ty & 31) << 5);
    if ((ty & 32) && (sc & 2)) row_base += 0x400u * ((sc & 1) + 1);
    unsigned right_half = (sc & 1) ? 0x400u : 0;
    unsigned fine_y = (unsigned)(py & 7);
    unsigned pal_shift = bg->bpp == 2 ? 2 : 4;
    unsigned pal_mask = bg->bpp == 8 ? 0 : 7;
    while (x < b) {
      /* x may be negative in the left margin; the mask still wraps it. Column -8 with no scroll on
         a 256-pixel map reads 248. */
      int px = (x + hofs) & bg->wmask;
      int fine = px & 7;
      int run = 8 - fine;
      /* The first and last tiles of a run may be partial, so neighbouring spans can meet in the
         middle of a tile. */
      if (run > b - x) run = b - x;
      int tx = px >> 3;
      uint16_t addr = (uint16_t)((row_base + ((unsigned)tx & 31) + ((tx & 32) ? right_half : 0)) & 0x7FFF);
      uint16_t entry = p->vram[addr];
      if (bg->ws)
        entry = ppu_title.ws_fetch_columns(bg->layer, bg->ws_column != INT32_MIN ? bg->ws_column : x - fine,
                                           py, bg->hofs, addr, entry);
      unsigned r = (entry & 0x8000) ? 7 - fine_y : fine_y;
      uint64_t row = decode8w(p->vram, bg->charbase + words * (entry & 0x3FF) + r, bg->bpp,
                              (entry >> 14) & 1);
      /* x moves on before the test for an empty row, so skipping a transparent tile cannot stall
         the loop. The destination below subtracts run again for that reason. */
      x += run;
      if (!row) continue;
      int hi = (entry & 0x2000) != 0;
      uint16_t depth = hi ? bg->depth_hi : bg->depth_lo;
      uint16_t word = (uint16_t)((hi ? bg->word_hi : bg->word_lo) + bg->colour_base +
                                 ((((unsigned)entry >> 10) & pal_mask) << pal_shift));
      uint16_t* dst = line + (x - run) + PPU_LINE_ORIGIN;
      /* The leftmost pixel is in the lowest byte, so this shift drops the pixels left of the run's
         start. */
      row >>= 8 * fine;
      /* write8 loads and stores eight whole words, so shorter runs go pixel by pixel and leave the
         columns beyond them alone. */
      if (run == 8) {
        write8(dst, row, depth, word);
      } else {
        for (int i = 0; i < run; i++) {
          unsigned c = (unsigned)(row >> (8 * i)) & 0xFF;
          if (c && dst[i] < depth) dst[i] = (uint16_t)(word + c);
        }
      }
    }
    return;
  }
  /* General path for 16x16 tiles. It follows the same depth rule, but a full tile here is a run of
     16. */
  while (x < b) {
    int px = (x + hofs) & bg->wmask;
    int fine = px & (tw - 1);
    int run = tw - fine;
    if (run > b - x) run = b - x;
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

/* Mosaic: blocks aligned from column 0 repeat their first column's pixel. */
static void draw_run_mosaic(const Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int py,
                            int size) {
  uint8_t pix[16];
  int tw = bg->big ? 16 : 8;
  int x = a;
  while (x < b) {
    /* Columns left of 0 need a floored remainder: with size 4, column -3 belongs to the block at
       -4. */
    int block = x - ppu_floor_mod(x, size);
    int end = block + size;
    if (end > b) end = b;
    /* The sample comes from the block's first column even when the span begins inside the block,
       so a window edge does not change the mosaic's colours. */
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
  /* Two zeros mean no clipping for layers 1 and up. On layer 0 they still limit drawing to columns
     0..255. */
  if (l == 0 && r == 0 && layer != 0) return;
  if (*a < l) *a = l;
  if (*b > 256 - r) *b = 256 - r;
}

/* The first matching slot wins; a slot with no segments is unused, and its line bounds are
   inclusive. */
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
    /* Samples at the centre of the destination pixel, which spreads rounding evenly. Source 10..12
       shown on 256..260 gives 10, 10, 11, 11. */
    int from = g->src_x0 + ((2 * k + 1) * (g->src_x1 - g->src_x0)) / (2 * (g->dst_x1 - g->dst_x0));
    return from >= 0 && from <= 255 ? from : -1;
  }
  return -1;
}

/* Copies a layer drawn alone into the screen line, filling the extra
 * columns from the centre ones by the mirror, wrap or stretch rule. */
static void fill_extra_columns(Ppu* p, uint16_t* line, int layer, int L) {
  const uint16_t* src = p->bg_scratch + PPU_LINE_ORIGIN;
  uint16_t* dst = line + PPU_LINE_ORIGIN;
  for (int x = 0; x < 256; x++)
    if (src[x] > dst[x]) dst[x] = src[x];
  int mirror_line = in_lines(p->mirror_lines[layer], L);
  int stretch = in_lines(p->stretch_lines[layer], L);
  int wrap = ((p->wrap_mask >> layer) & 1) || mirror_line;
  /* Lines in the mirror range reach out to the picture's edges, and the rest stop at the
     background margins. */
  int left = mirror_line ? p->pic_left : p->bg_left;
  int right = mirror_line ? p->pic_right : p->bg_right;
  int width = p->pic_left + 256 + p->pic_right;
  const PpuRemapSlot* remap = ppu_layer_cut(p, layer, L) ? NULL : remap_for_line(p, layer, L);
  for (int x = -left; x < 256 + right; x++) {
    if (x >= 0 && x < 256) continue;
    int from;
    /* The rules are tried in a fixed order: remap, stretch, wrap, then mirror. */
    if (remap) {
      from = remap_source(remap, x);
    } else if (stretch) {
      /* Squeezes the 256 centre columns across the picture width. With 64 extra columns on each
         side the width is 384, and column -1 reads 256 * 63 / 384 = 42. */
      from = (256 * (x + p->pic_left)) / width;
      if (from < 0) from = 0;
      if (from > 255) from = 255;
    } else if (wrap) {
      /* Column -1 repeats 255 and column 256 repeats 0. */
      from = x < 0 ? x + 256 : x - 256;
    } else {
      /* Reflects about the outermost centre column without repeating it: -1 reads 1, and 256 reads
         254. */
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
    /* A first line of 0 or an x end-point of 0 in r[2] disables the rectangle. The line bounds are
       inclusive, and the caller uses r[3] as an exclusive end. */
    if (r[0] && L >= r[0] && L <= r[1] && r[2] != 0) {
      *x0 = r[2];
      *x1 = r[3];
      return 1;
    }
  }
  return 0;
}

static void draw_layer(Ppu* p, uint16_t* line, int screen, int L, int layer, int bpp, uint8_t hi,
                       uint8_t lo, int mode) {
  Bg bg;
  bg_setup(p, &bg, layer, bpp, hi, lo, mode);
  int size = (p->r.mosaic >> 4) + 1;
  int mosaic = mode <= 1 && size > 1 && ((p->r.mosaic >> layer) & 1);
  /* Vertical mosaic repeats the first line of each block by replacing the line number before
     scroll is added. */
  int y = mosaic ? p->mosaic_table[L & 255] : L;
  int py = (y + bg.vofs) & bg.hmask;
  int cut = ppu_layer_cut(p, layer, L);
  int remapped = !cut && remap_for_line(p, layer, L) != NULL;
  int fill = mode <= 1 && (p->bg_left || p->bg_right) &&
             ((((p->mirror_mask | p->wrap_mask) >> layer) & 1) || in_lines(p->mirror_lines[layer], L) ||
              in_lines(p->stretch_lines[layer], L) || remapped);
  uint16_t* target = line;
  /* The layer is drawn alone into bg_scratch when its margins are copied from its centre. Copying
     from the shared line would drag sprites and other layers along. */
  if (fill) {
    fill_line(p->bg_scratch, p->pic_left, p->pic_right);
    target = p->bg_scratch;
  }
  SpanList s;
  spans_for(p, layer, L, screen, &s);
  int hx0, hx1;
  /* Splitting is limited to an unwindowed, uncut and unremapped layer, because the three runs
     below cover the line without consulting the span list. */
  if (bpp == 4 && !bg.big && !mosaic && !cut && !remapped && s.count == 1 && !(s.mask & 1) &&
      hud_rect_for(p, layer, L, &hx0, &hx1)) {
    /* The HUD's edges move out to the picture's edges. */
    int left = p->bg_left, right = p->bg_right;
    /* Scroll changes by as much as the columns move, so the picture content is kept. With a margin
       of 64, columns -64 up to hx0 - 64 show what was at 0 up to hx0. */
    draw_run(p, target, &bg, -left, hx0 - left, bg.hofs + left, py);
    draw_run(p, target, &bg, hx0, hx1, bg.hofs, py);
    draw_run(p, target, &bg, hx1 + right, 256 + right, bg.hofs - right, py);
    return;
  }
  int nudge = !bg.big && (p->bg_left || p->bg_right) && (p->nudge[layer][0] || p->nudge[layer][1]);
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int a = s.points[i], b = s.points[i + 1];
    if (bpp == 4) clip_columns(p, layer, &a, &b);
    if (fill && remapped) {  /* drawn over the centre columns only */
      if (a < 0) a = 0;
      if (b > 256) b = 256;
    }
    if (a >= b) continue;
    if (mosaic) {
      draw_run_mosaic(p, target, &bg, a, b, py, size);
    } else if (!nudge) {
      draw_run(p, target, &bg, a, b, bg.hofs, py);
    } else {
      /* Nudged layers scroll their left and right columns apart. */
      int cuts[4] = {a, a < 0 ? (b < 0 ? b : 0) : a, b > 256 ? (a > 256 ? a : 256) : b, b};
      int hofs[3] = {bg.hofs - p->nudge[layer][0], bg.hofs, bg.hofs + p->nudge[layer][1]};
      for (int k = 0; k < 3; k++)
        if (cuts[k] < cuts[k + 1]) draw_run(p, target, &bg, cuts[k], cuts[k + 1], hofs[k], py);
    }
  }
  /* Must follow the loop, since it reads the finished centre columns from bg_scratch. */
  if (fill) fill_extra_columns(p, line, layer, L);
}

/* Mode 2: BG3's tilemap supplies per-tile scroll values. */
static void draw_layer_opt(Ppu* p, uint16_t* line, int screen, int L, int layer, uint8_t hi,
                           uint8_t lo) {
  Bg bg;
  bg_setup(p, &bg, layer, 4, hi, lo, 2);
  int big3 = (p->r.bgmode >> 6) & 1;
  int ts3 = big3 ? 16 : 8;
  uint8_t sc3 = p->r.bgsc[2];
  int w3 = ts3 * 32 * ((sc3 & 1) ? 2 : 1) - 1;
  int h3 = ts3 * 32 * ((sc3 & 2) ? 2 : 1) - 1;
  /* Two rows of layer 2's map are used: hrow holds the horizontal values and vrow, eight lines
     further down, the vertical ones. */
  int hrow = (((int)p->r.vofs[2] - 1) & h3) / ts3;
  int vrow = (((int)p->r.vofs[2] + 7) & h3) / ts3;
  /* Bit 13 of an entry applies it to layer 0 and bit 14 to layer 1. */
  uint16_t enable = layer == 0 ? 0x2000 : 0x4000;
  int tw = bg.big ? 16 : 8;
  /* Columns before this one keep the layer's own scroll. With hofs & 7 equal to 3, that is
     everything below column 5. */
  int own = 8 - (bg.hofs & 7);
  int ws = layer < 2 && ppu_title.ws_scene_has_source && ppu_title.ws_fetch_columns &&
           ppu_side_depth == 0 && ppu_title.ws_scene_has_source(layer);
  SpanList s;
  spans_for(p, layer, L, screen, &s);
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int x = s.points[i], b = s.points[i + 1];
    clip_columns(p, layer, &x, &b);
    while (x < b) {
      int hs = bg.hofs, vs = bg.vofs;
      if (x >= own) {
        int col3 = (((x + (int)p->r.hofs[2] - 1) & w3)) / ts3;
        uint16_t he = tilemap_entry(p, 2, col3, hrow);
        uint16_t ve = tilemap_entry(p, 2, col3, vrow);
        /* The entry replaces the coarse scroll only; the low three bits stay with the layer, so
           tile edges keep their alignment. */
        if (he & enable) hs = (he & 0xFFF8) | (bg.hofs & 7);
        if (ve & enable) vs = (uint16_t)(ve + 1);
      }
      int px = (x + hs) & bg.wmask;
      int run = tw - (px & (tw - 1));
      /* Ends the run where per-tile scroll starts, so that one run does not mix two scroll
         sources. */
      if (x < own && x + run > own) run = own - x;
      if (run > b - x) run = b - x;
      int py = (L + vs) & bg.hmask;
      /* The title layer is asked only for runs outside the console's columns. */
      Bg run_bg = bg;
      run_bg.ws = ws && (x < 0 || x + run > 256);
      /* A run that begins in the centre and crosses the right edge is reported to the hook as
         column 256. */
      run_bg.ws_column = x < 0 ? x : (x < 256 ? 256 : x);
      draw_run(p, line, &run_bg, x, x + run, hs, py);
      x += run;
    }
  }
}

/* Plain mode 7 over BG1's visible spans. */
static void draw_mode7(Ppu* p, uint16_t* line, int screen, int L) {
  const PpuRegs* g = &p->r;
  int32_t hofs = sext13(g->m7hofs), vofs = sext13(g->m7vofs);
  int32_t cx = sext13(g->m7x), cy = sext13(g->m7y);
  int32_t dx = hofs - cx, dy = vofs - cy;
  /* Bit 13 acts as the sign and ten low bits are kept, so a difference of -1025 becomes -1. */
  dx = (dx & 0x2000) ? (dx | ~0x3FF) : (dx & 0x3FF);
  dy = (dy & 0x2000) ? (dy | ~0x3FF) : (dy & 0x3FF);
  int y = (g->mosaic & 1) ? p->mosaic_table[L & 255] : L;
  if (g->m7sel & 2) y = 255 - y;
  int32_t A = (int16_t)g->m7a, B = (int16_t)g->m7b, C = (int16_t)g->m7c, D = (int16_t)g->m7d;
  /* Start of the line in map space with 8 fraction bits. Each product loses its low six bits
     separately, so adding the terms first and masking once would give other results. */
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
      /* A flipped line starts from the opposite column and steps backwards through the map. */
      X = X0 + (255 - w) * A;
      Y = Y0 + (255 - w) * C;
      sa = -A;
      sc = -C;
    }
    int x = w;
    while (x < b) {
      int run = 1;
      if (mosaic) {
        run = size - ppu_floor_mod(x, size);
        if (run > b - x) run = b - x;
      }
      int pix = -1;
      /* The map is 1024 pixels square, which is 0x3FFFF with the fraction. The unsigned casts make
         negative coordinates fail the same test. */
      int inside = !(outside_mode & 2) || ((uint32_t)X <= 0x3FFFF && (uint32_t)Y <= 0x3FFFF);
      if (inside) {
        /* Video memory is interleaved: the low byte of a word is a map entry and the high byte a
           tile pixel. The map is 128 tiles wide. */
        unsigned tile = p->vram[((Y >> 4) & 0x3F80) | ((X >> 11) & 0x7F)] & 0xFF;
        pix = p->vram[(((X >> 8) & 7) | ((Y >> 5) & 0x38) | (tile << 6)) & 0x7FFF] >> 8;
      } else if (outside_mode & 1) {
        pix = p->vram[((X >> 8) & 7) | ((Y >> 5) & 0x38)] >> 8;
      }
      /* Neither 0 (transparent) nor -1 (outside the map) is drawn. No depth test is needed,
         because the line holds just the backdrop here and sprites are merged afterwards. */
      if (pix > 0)
        for (int k = 0; k < run; k++) line[x + k + PPU_LINE_ORIGIN] = (uint16_t)(0x5000 + pix);
      /* Stepping by the whole run keeps the map position in line with x under mosaic. */
      X += sa * run;
      Y += sc * run;
      x += run;
    }
  }
}

static void sprite_copy(Ppu* p, uint16_t* line, int screen, int L, int merge) {
  SpanList s;
  spans_for(p, 4, L, screen, &s);
  for (int i = 0; i < s.count; i++) {
    if ((s.mask >> i) & 1) continue;
    int a = s.points[i] + PPU_LINE_ORIGIN, b = s.points[i + 1] + PPU_LINE_ORIGIN;
    if (!merge) {
      /* A plain copy replaces everything in the span, so it is valid only while the line still
         holds just the backdrop. */
      memcpy(line + a, p->obj_line + a, (size_t)(b - a) * 2);
    } else {
      for (int x = a; x < b; x++)
        if (p->obj_line[x] > line[x]) line[x] = p->obj_line[x];
    }
  }
}

void ppu_render_bgs(Ppu* p, int L, int screen) {
  uint16_t* line = screen ? p->sub_line : p->main_line;
  uint8_t en = (screen ? p->r.ts : p->r.tm) & ppu_layer_mask;
  int mode = p->r.bgmode & 7;
  /* Sprites take part if the sprite pass drew something and their enable bit is set for this
     screen. */
  int sprites = p->sprites_present && (en & 0x10);
  /* In modes 0 to 3 sprites go down first, and each background pixel then has to beat the word
     already there. */
  if (mode <= 3 && sprites) sprite_copy(p, line, screen, L, 0);
  switch (mode) {
    case 0:
      /* The two bytes are the depths for priority tiles and normal tiles. Their low digit is the
         layer id that colour maths reads later, and their high digit sets the order against
         sprites. */
      if (en & 1) draw_layer(p, line, screen, L, 0, 2, 0xC0, 0x80, 0);
      if (en & 2) draw_layer(p, line, screen, L, 1, 2, 0xB1, 0x71, 0);
      if (en & 4) draw_layer(p, line, screen, L, 2, 2, 0x32, 0x12, 0);
      if (en & 8) draw_layer(p, line, screen, L, 3, 2, 0x31, 0x11, 0);
      break;
    case 1:
      if (en & 1) draw_layer(p, line, screen, L, 0, 4, 0xC0, 0x80, 1);
      if (en & 2) draw_layer(p, line, screen, L, 1, 4, 0xB1, 0x71, 1);
      /* Bit 3 of bgmode lifts priority tiles of this layer to 0xF2, above the highest sprite depth
         of 0xE6. */
      if (en & 4)
        draw_layer(p, line, screen, L, 2, 2, (p->r.bgmode & 8) ? 0xF2 : 0x32, 0x12, 1);
      break;
    case 2:
      if (en & 1) draw_layer_opt(p, line, screen, L, 0, 0xC0, 0x40);
      if (en & 2) draw_layer_opt(p, line, screen, L, 1, 0x81, 0x11);
      break;
    case 3:
      if (en & 1) draw_layer(p, line, screen, L, 0, 8, 0xC0, 0x40, 3);
      if (en & 2) draw_layer(p, line, screen, L, 1, 4, 0x81, 0x11, 3);
      break;
    case 7:
      if (en & 1) draw_mode7(p, line, screen, L);
      if (sprites) sprite_copy(p, line, screen, L, 1);
      break;
    default: break;
  }
}

/* ---- sprites ---- */

static const uint8_t sprite_small[8] = {8, 8, 8, 16, 16, 32, 16, 16};
static const uint8_t sprite_large[8] = {16, 32, 64, 32, 64, 64, 32, 32};

static inline int mask_bit(const uint8_t* mask, int n) { return (mask[n >> 3] >> (n & 7)) & 1; }

int sprite_x(const Ppu* p, int word_index) {
  int n = (word_index >> 1) & 127;
  int high = (p->oam_hi[n >> 2] >> (2 * (n & 3))) & 1;
  int c = (high << 8) | (p->oam[word_index & 255] & 0xFF);
  /* An override counts only while its low nine bits still equal the position in sprite memory, so
     one left from an earlier position is ignored. */
  if (p->x_override_enabled && mask_bit(p->x_override_valid, n) && (p->x_override[n] & 0x1FF) == c)
    return p->x_override[n];
  /* Positions past the right margin are read as negative. With bg_right = 64, 330 becomes -182,
     whereas 300 stays on the right unless right_mask is enabled and lacks the sprite. */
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
  static const uint8_t ws[8] = {8, 8, 8, 16, 16, 32, 16, 16}, wl[8] = {16, 32, 64, 32, 64, 64, 32, 32};
  static const uint8_t hs[8] = {8, 8, 8, 16, 16, 32, 32, 32}, hl[8] = {16, 32, 64, 32, 64, 64, 64, 32};
  n &= 127;
  int big = (p->oam_hi[n >> 2] >> (2 * (n & 3) + 1)) & 1;
  int sz = p->r.obsel >> 5;
  int c = (((p->oam_hi[n >> 2] >> (2 * (n & 3))) & 1) << 8) | (p->oam[2 * n] & 0xFF);
  /* Plain signed 9-bit position, without the widescreen rules that sprite_x applies. Each output
     pointer may be null. */
  if (x) *x = c >= 256 ? c - 512 : c;
  if (y) *y = p->oam[2 * n] >> 8;
  if (width) *width = big ? wl[sz] : ws[sz];
  if (height) *height = big ? hl[sz] : hs[sz];
}

int sprite_fetch_at_dot(const Ppu* p, int line, int step, int fallback) {
  int first = (p->r.oamaddh & 0x80) ? ((p->oam_addr >> 1) & 127) : 0;
  int list[32], xs[32], ws[32];
  int n = 0;
  for (int k = 0; k < 128 && n < 32; k++) {
    int i = (first + k) & 127;
    int x, y, w, h;
    sprite_attributes(p, i, &x, &y, &w, &h);
    /* A sprite's first row appears on the line after its y value. The 8-bit wrap lets one near the
       bottom continue at the top. */
    if (((line - 1 - y) & 0xFF) >= h) continue;
    if (x != -256 && (x + w <= 0 || x > 255)) continue;
    list[n] = i;
    xs[n] = x;
    ws[n] = w;
    n++;
  }
  if (n == 0) return fallback;
  /* Walks the sprites found from last to first, spending two steps on each 8-pixel slice. */
  int cur = n - 1, fresh = 1, slices = 0, skipped = 0, k = 0;
  for (int s = 0; s < step; s++) {
    if (cur < 0) return fallback;
    if ((s & 1) == 0) {
      if (fresh) {
        /* Slices wholly left of the screen cost no steps: at x = -20, two are skipped. Position
           -256 is exempt and keeps them all. */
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
  /* The list is borrowed, not copied, so it must stay alive while lines are drawn. A null list or
     a count of 0 or less turns the overlay off. */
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
    /* The high part is the distance from the first sprite in priority order. With first = 10,
       order 9 becomes 127 and so ranks last; o->key settles ties. */
    uint64_t key = ((uint64_t)((o->order - first) & 127) << 32) | o->key;
    /* The depth byte ends in 4 when colour maths applies and in 6 when not, matching the ids of
       ordinary sprites. */
    uint16_t word = (uint16_t)((o->priority & 3) * 0x4000 + (o->colour_maths ? 0x24C0 : 0x2680));
    const uint16_t* src = o->bitmap + (size_t)row * o->stride;
    for (int k = 0; k < o->width; k++) {
      int col = o->x + k;
      if (col < -544 || col > 799 || !(src[k] & 0x8000)) continue;
      int i = col + PPU_LINE_ORIGIN;
      if (key >= p->overlay_key[i]) continue;
      p->overlay_key[i] = key;
      p->obj_line[i] = word;
      p->overlay_colour[i] = src[k];
      wrote = 1;
    }
  }
  p->overlay_line = (uint8_t)wrote;
  return wrote;
}

int ppu_sprite_pass(Ppu* p, int L) {
  const PpuRegs* g = &p->r;
  int first = (g->oamaddh & 0x80) ? (g->oamaddl >> 1) : 0;
  int interlace = (g->setini >> 1) & 1;
  int unlimited = (p->render_flags >> 3) & 1;
  int left = p->bg_left, right = p->bg_right;
  int sz = g->obsel >> 5;
  uint8_t list[128];
  int n = 0, counted = 0;
  const int size_of[2] = {sprite_small[sz], sprite_large[sz]};
  const int height_of[2] = {interlace ? size_of[0] >> 1 : size_of[0],
                            interlace ? size_of[1] >> 1 : size_of[1]};
  const unsigned row_line = (unsigned)(L - 1);
  for (int k = 0; k < 128; k++) {
    int i = (first + k) & 127;
    int big = (p->oam_hi[i >> 2] >> (2 * (i & 3) + 1)) & 1;
    unsigned y = p->oam[2 * i] >> 8;
    if (((row_line - y) & 0xFF) >= (unsigned)height_of[big]) continue;
    int size = size_of[big];
    int x = sprite_x(p, 2 * i);
    /* Sprites that end before the left margin cannot show a pixel and are dropped before any
       counting. */
    if (x + size <= -left) continue;
    if (p->exempt_enabled && x + size <= 0 && !mask_bit(p->exempt_mask, i) &&
        !(p->tracking_enabled && p->motion[i]))
      continue;
    /* Sprites lying wholly in the extra columns do not use up the 32 per line, so a wider picture
       does not trigger the limit sooner. */
    if (x <= 255 && x + size > 0) {
      counted++;
      if (counted > 32 && !unlimited) {
        p->range_over = 1;
        if (p->configured == 0) break;
        /* On a widened picture the scan goes on, as later sprites may lie in the margins, which
           the limit does not cover. */
        continue;
      }
    }
    list[n++] = (uint8_t)i;
  }
  unsigned base = (unsigned)(g->obsel & 7) << 13;
  unsigned name_offset = (((unsigned)(g->obsel >> 3) & 3) + 1) << 12;
  int slices = 0, drawn = 0;
  /* Drawn from last to first, so sprites earlier in the list overwrite later ones. The slice limit
     therefore takes away the earliest ones first. */
  for (int j = n - 1; j >= 0; j--) {
    int i = list[j];
    int big = (p->oam_hi[i >> 2] >> (2 * (i & 3) + 1)) & 1;
    int size = big ? sprite_large[sz] : sprite_small[sz];
    int y = p->oam[2 * i] >> 8;
    int x = sprite_x(p, 2 * i);
    uint16_t attr = p->oam[2 * i + 1];
    int row = (L - 1 - y) & 0xFF;
    if (interlace) row = 2 * row + (p->field ^ 1);
    if (attr & 0x8000) row = size - 1 - row;
    unsigned tile = attr & 0xFF;
    unsigned tbase = base + ((attr & 0x100) ? name_offset : 0);
    int pal = (attr >> 9) & 7, prio = (attr >> 12) & 3, hf = (attr >> 14) & 1;
    /* Palettes 4 to 7 get layer id 4 and take part in colour maths; 0 to 3 get id 6, which is
       beyond the maths ids. Priority 2 with palette 5 gives 0xA4D0. */
    uint16_t word = (uint16_t)(((0x40 * prio + 0x24 + (pal < 4 ? 2 : 0)) << 8) | (0x80 + 16 * pal));
    int nsl = size / 8;
    /* Exemption masks in force: sprites outside the mask that do not move
     * smoothly are cut at column 0. */
    int clip_left = p->exempt_enabled && !mask_bit(p->exempt_mask, i) &&
                    !(p->tracking_enabled && p->motion[i]) && edge_clip_enabled();
    for (int k = 0; k < nsl; k++) {
      int sx = x + 8 * k;
      if (!(-8 - left < sx && sx <= right + 255)) continue;
      if (sx >= -7 && sx <= 255) {
        slices++;
        if (slices > 34 && !unlimited) {
          p->time_over = 1;
          /* Leaves the sprite loops but still reaches the overlay, which the limit does not
             affect. */
          if (p->configured == 0) goto done;
          continue;
        }
      }
      int kk = hf ? nsl - 1 - k : k;
      /* The row of tiles wraps inside the 256-tile name table. */
      unsigned t = ((((unsigned)row >> 3) * 16 + (tile & 0xF0)) & 0xF0) | ((tile + kk) & 15);
      unsigned addr = (t * 16 + tbase + (row & 7)) & 0x7FFF;
      uint8_t pix[8];
      decode8(p->vram, addr, 4, hf, pix);
      drawn = 1;
      for (int px = 0; px < 8; px++) {
        int col = sx + px;
        if (!pix[px] || col < -544 || col > 799 || (clip_left && col < 0)) continue;
        /* The low four bits of word are zero, so OR places the pixel value there. Columns are
           bounded to -544..799 before the write. */
        p->obj_line[col + PPU_LINE_ORIGIN] = (uint16_t)(word | pix[px]);
      }
    }
  }
done:
  return draw_overlay(p, L, first) | drawn;
}

/* ---- the line ---- */

static uint16_t backdrop_line[PPU_LINE_WORDS];

static void fill_line(uint16_t* line, int left, int right) {
  /* The backdrop word 0x0500 means layer id 5 and colour 0. Word 0 is non-zero once filled, so it
     serves as the done flag. */
  if (!backdrop_line[0])
    for (int i = 0; i < PPU_LINE_WORDS; i++) backdrop_line[i] = 0x0500;
  if (left > 544) left = 544;
  if (right > 544) right = 544;
  /* Rounds the range outwards to multiples of 4, and b is inclusive: margins of 5 give -8..260. */
  int a = -left - ppu_floor_mod(-left, 4);
  int b = 255 + right;
  b += (4 - ppu_floor_mod(b, 4)) % 4;
  if (a < -544) a = -544;
  if (b > 799) b = 799;
  memcpy(line + a + PPU_LINE_ORIGIN, backdrop_line, (size_t)(b - a + 1) * 2);
}

static inline int layer_id(int mode, uint16_t w) {
  int depth = w >> 8;
  /* In mode 0 the fourth layer's depths end in 1, like the second layer's. Comparing the whole
     byte tells them apart. */
  if (mode == 0 && (depth == 0x31 || depth == 0x11)) return 3;
  return depth & 15;
}

/* The colour of a line word: overlay sprites bring their own. */
static inline uint16_t word_colour(const Ppu* p, uint16_t w, int i) {
  /* The overlay colour counts only if the word still belongs to a sprite (id 4 or 6), so a
     background drawn over it shows its own colour. */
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

static void compose(Ppu* p, int L, int sub_drawn, const SpanList* cw) {
  const PpuRegs* g = &p->r;
  uint32_t* row = p->picture + (size_t)(L - 1) * (p->pitch / 4);
  int mode = g->bgmode & 7;
  int width = p->pic_left + 256 + p->pic_right;
  int bg_first = p->pic_left - p->bg_left, bg_end = p->pic_left + 256 + p->bg_right;
  /* Columns between the picture's edge and the background margin belong to no span and must be
     blacked out here. */
  for (int i = 0; i < bg_first; i++) row[i] = 0;
  for (int i = bg_end; i < width; i++) row[i] = 0;
  unsigned math_sel = (g->cgwsel >> 4) & 3, keep_sel = (g->cgwsel >> 6) & 3;
  const uint8_t* clamp = p->clamp_table;
  uint16_t fixed = g->fixed_colour & 0x7FFF;
  int use_sub = (g->cgwsel >> 1) & 1;
  int sub_op = g->cgadsub >> 7, half = (g->cgadsub >> 6) & 1;
  for (int s = 0; s < cw->count; s++) {
    int w = (cw->mask >> s) & 1;
    /* Both selectors read the same way: 0 everywhere, 1 inside the colour window, 2 outside it, 3
       nowhere. */
    int allowed = math_sel == 0 || (math_sel == 1 && w) || (math_sel == 2 && !w);
    int kept = keep_sel == 0 || (keep_sel == 1 && w) || (keep_sel == 2 && !w);
    unsigned m = kept ? 31 : 0;
    /* Adding or subtracting a zero fixed colour without halving or a sub screen changes nothing,
       so such spans take the quick path. */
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
    /* Sub-screen colours with the fixed colour standing in for the sub
     * backdrop, and which layer ids take part. */
    const uint8_t* T_sub = (half && kept) ? p->half_table : clamp;
    uint8_t on[16];
    for (int id = 0; id < 16; id++) on[id] = id <= 5 && ((g->cgadsub >> id) & 1);
    const uint32_t keep = m ? 0x1F07C1Fu : 0;
    const uint32_t fixed_spread = spread(fixed);
    for (int x = 0; x < b - a; x++) {
      uint16_t M = mline[x];
      int id = layer_id(mode, M);
      if (!on[id]) {
        out[x] = m ? p->out_palette[M & 0xFF] : 0;
        continue;
      }
      uint32_t main_c = p->spread_palette[M & 0xFF] & keep;
      uint32_t add = fixed_spread;
      const uint8_t* T = T_sub;
      if (use_sub) {
        unsigned si = sline[x] & 0xFF;
        /* Palette index 0 on the sub line means nothing was drawn there. */
        add = si ? p->spread_palette[si] : fixed_spread;
        T = si ? T_sub : clamp;
      }
      uint32_t v;
      if (sub_op) {
        /* Per-field subtraction with a guard bit; negative fields become 0. */
        uint32_t d = (main_c | 0x20080200u) - add;
        /* A channel that borrowed has lost its guard bit and is masked to 0. 9 - 5 keeps the guard
           and yields 4, while 5 - 9 yields 0. */
        uint32_t ok = (d >> 9) & 0x100401u;
        v = d & (ok * 0x1FFu);
      } else {
        v = main_c + add;
      }
      /* The table lookup finishes the sum by clamping or halving it, and applies brightness in the
         same step. */
      out[x] = ((uint32_t)T[v & 0x3F] << 16) | ((uint32_t)T[(v >> 10) & 0x3F] << 8) | T[(v >> 20) & 0x3F];
    }
  }
}

static void note_reference(int mode, int extbg, int pseudo, int direct) {
  static uint64_t printed;
  unsigned key = (unsigned)mode | (extbg << 3) | (pseudo << 4) | (direct << 5);
  /* Each combination of the four settings has its own bit, so it is reported once per process and
     not for every line. */
  if ((printed >> key) & 1) return;
  printed |= 1ull << key;
  fprintf(stderr, "[frame] counted reference fallback: mode=%u extbg=%u pseudo_hires=%u\n",
          (unsigned)mode, (unsigned)extbg, (unsigned)pseudo);
}

void ppu_render_line(Ppu* p, int L, int draw, int capture) {
  (void)capture;
  if (!p || L < 1 || L > 240) return;
  build_plane_spread();
  const PpuRegs* g = &p->r;
  ppu_update_mosaic_table(p);
  update_colour_tables(p);
  fill_line(p->obj_line, p->pic_left, p->pic_right);
  p->overlay_line = 0;
  /* Forced blank skips the sprite pass. Otherwise it runs even for lines that are not drawn,
     because it also sets the sprite limit flags. */
  p->sprites_present = (g->inidisp & 0x80) ? 0 : (uint8_t)ppu_sprite_pass(p, L);
  if (!draw || !draw_enabled || !p->picture) {
    if (ppu_side_depth == 0) ppu_frame_services.state_only_lines++;
    return;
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
    /* The reference renderer takes over after the tables and the sprite line have been prepared. */
    ppu_reference_line(p, L);
    return;
  }
  if (ppu_side_depth == 0) ppu_frame_services.span_lines++;
  if (g->inidisp & 0x80) {
    /* Forced blank writes a black row and skips layers and composition. */
    memset(p->picture + (size_t)(L - 1) * (p->pitch / 4), 0, (256u + 2u * p->configured) * 4u);
    return;
  }
  fill_line(p->main_line, p->pic_left, p->pic_right);
  ppu_render_bgs(p, L, 0);
  if (p->post_layer && (p->bg_left || p->bg_right)) p->post_layer(p, L, 0, p->post_layer_user);
  int sub_drawn = 0;
  /* The sub screen is built only if maths is not ruled out, the sub screen is its operand, and at
     least one layer takes part. */
  if (((g->cgwsel >> 4) & 3) != 3 && (g->cgwsel & 2) && (g->cgadsub & 0x3F)) {
    fill_line(p->sub_line, p->pic_left, p->pic_right);
    if (g->ts) {
      ppu_render_bgs(p, L, 1);
      if (p->post_layer && (p->bg_left || p->bg_right)) p->post_layer(p, L, 1, p->post_layer_user);
      /* Stays 0 when no sub layer is enabled; compose then sees just the prepared backdrop. */
      sub_drawn = 1;
    }
  }
  SpanList cw;
  /* Layer 5 is the colour window, whose spans drive compose. */
  layer_spans(p, 5, L, &cw);
  compose(p, L, sub_drawn, &cw);
}

void ppu_render_line_side(Ppu* p, int L) {
  if (!p || p == main_ppu() || !draw_enabled || L > 240) return;
  if (L == 0) {
    ppu_update_mosaic_table(p);
    p->mosaic_start_line = 1;
    return;
  }
  if (L < 1 || !p->picture) return;
  /* Saved and put back around the render, so a side picture leaves the sprite limit flags and the
     post-layer callback as they were. */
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
  /* The raised depth keeps title hooks and line counters out of this render; it must be lowered
     again on the same thread. */
  ppu_side_depth++;
  ppu_scanline_quiet(p, L, draw);
  ppu_side_depth--;
}

void ppu_draw_line(Ppu* p, int L) {
  if (!p || L < 1 || L > 240 || !draw_enabled) return;
  ppu_render_line(p, L, 1, 0);
}
