/* The reference sampler of a line history, and the helpers that build one
 * history from others. Nothing in this program calls them; they fix how
 * the captured data is meant to be read (the HD renderer samples the same
 * data on the GPU). */
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"

/* ---- caches ---- */

static int g_caches = 1;
/* Off makes cache_for return NULL, so history_sample looks up and composes each sample anew. An
   existing cache keeps its memory and contents for when it is turned on again. */
void history_sample_caches(int on) { g_caches = on != 0; }

/* Composed colours of one line by (plane bits & $73, colour index), for
 * columns without overlay and sprite input; and the last texel looked up. */
typedef struct SampleCache {
  /* The history and line whose results the cache holds; a request for another pair empties it
     first. */
  const LineHistory* history;
  uint32_t line;
  /* An entry here means something only where the matching have byte is 1. The first index is plane
     bits masked with 0x73, at most 115, so 128 rows are enough. */
  uint32_t colour[128][256];
  uint8_t have[128][256];
  int texel_valid;
  int64_t texel_x, texel_y;
  int texel_index;
} SampleCache;

/* There is one cache for the whole program, and it serves one line of one history at a time. NULL,
   when caching is off or the allocation fails, means the caller has to compute without it.
   Clearing have is enough on a change of line, as stale colours are then never read. */
static SampleCache* cache_for(const LineHistory* h, uint32_t line) {
  static SampleCache* cache;
  if (!g_caches) return NULL;
  if (!cache && !(cache = (SampleCache*)calloc(1, sizeof *cache))) return NULL;
  if (cache->history != h || cache->line != line) {
    memset(cache->have, 0, sizeof cache->have);
    cache->texel_valid = 0;
    cache->history = h;
    cache->line = line;
  }
  return cache;
}

/* A reallocated history may reuse the address of an old one. */
static void caches_forget(void) {
  /* No real line has this key, so the call empties whatever was cached before. */
  SampleCache* c = cache_for(NULL, UINT32_MAX);
  if (c) c->history = NULL;
}

/* ---- texels ---- */

/* floor(v), where a value this close to an integer counts as that integer. */
static int64_t snapped_floor(double v) {
  double f = floor(v);
  /* The tolerance is 2^-29 up to |v| = 2^20 and grows with |v| beyond that. For example
     4.9999999999 lies 1e-10 below 5, within the tolerance, and gives 5 instead of 4. Values just
     above an integer need no help. */
  const double tolerance = ldexp(1.0, -49) * fmax(fabs(v), ldexp(1.0, 20));
  if (v - f >= 1.0 - tolerance) f += 1.0;
  return (int64_t)f;
}

/* C division truncates towards zero, which would fold columns -1 and 0 together. For -1 / 8 the
   quotient is 0 with remainder -1, and the differing signs bring it down to -1. */
static int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

/* The mode-7 colour index of texel (X, Y), 0 transparent. */
static int texel_index(const LineHistory* h, const HistoryLine* l, int64_t X, int64_t Y) {
  const uint8_t* vram = h->snapshot[l->snapshot]->vram;
  unsigned tile;
  /* The store number is one-based: 0 means the line reads its tile numbers from VRAM. */
  if (l->store) {
    const HistoryStore* s = h->store[l->store - 1];
    const int64_t cx = (X + l->store_column) >> 3, cy = (Y + l->store_row) >> 3;
    /* The masks wrap the position around the stored map, which works only when its width and
       height are powers of two. */
    tile = s->tiles[(size_t)(cy & (s->height - 1)) * s->width + (size_t)(cx & (s->width - 1))];
  } else if ((l->m7sel & 0x80) && !(X >= 0 && X < 1024 && Y >= 0 && Y < 1024)) {
    /* Outside the 1024 x 1024 texel field with wrapping off, bit 6 chooses between transparent and
       a fill with tile 0. */
    if (!(l->m7sel & 0x40)) return 0;
    tile = 0;
  } else {
    /* Tile numbers sit in the even bytes, 128 to a row, and wrap every 1024 texels. For X = 1030,
       Y = 9 the tile column is 128 & 127 = 0 and the row 1, so byte 256 is read. */
    tile = vram[2u * (unsigned)(((Y >> 3) & 127) * 128 + ((X >> 3) & 127))];
  }
  /* Pixels sit in the odd bytes, 64 to a tile: tile 2 at X & 7 = 3, Y & 7 = 1 is entry 139, byte
     279. The mask keeps the read within 64 KB of VRAM. */
  return vram[2u * ((tile * 64u + (unsigned)(Y & 7) * 8u + (unsigned)(X & 7)) & 0x7FFFu) + 1u];
}

/* ---- composition ---- */

typedef struct Pick {
  int layer; /* 0 BG1, 1 BG2, 4/6 OBJ, 5 backdrop */
  uint16_t colour;
} Pick;

/* Red and green get three bits each and blue two, placed at the top of their 5-bit fields; $FF
   gives red 28, green 28, blue 24. */
static uint16_t direct_colour(int c) {
  return (uint16_t)(((c & 7) << 2) | (((c >> 3) & 7) << 2) << 5 | (((c >> 6) & 3) << 3) << 10);
}

/* The front pixel of one screen, by the codes the sprite line compares:
 * BG1 $5000 + index, backdrop $0500, BG2 $1100 + index (bit 15: its
 * priority bit). */
static Pick pick(const HistoryLine* l, uint32_t j, int index, int screen) {
  const uint8_t bits = l->plane[j];
  const uint8_t bg1 = screen ? HISTORY_BG1_SUB : HISTORY_BG1_MAIN;
  const uint8_t bg2 = screen ? HISTORY_BG2_SUB : HISTORY_BG2_MAIN;
  const uint8_t obj = screen ? HISTORY_OBJ_SUB : HISTORY_OBJ_MAIN;
  Pick p = {5, l->cgram[0]};
  unsigned code = 0x0500;
  if ((bits & bg1) && index) {
    code = 0x5000u + (unsigned)index;
    p.layer = 0;
    p.colour = (l->flags & HISTORY_DIRECT_COLOUR) ? direct_colour(index) : l->cgram[index];
  }
  /* BG2 reuses the same texel, with bit 7 as priority and the low seven bits as colour. Index $85
     gives $9105 and beats BG1's $5085; index $05 gives $1105, which loses to BG1 but still beats
     the backdrop. */
  if ((l->flags & HISTORY_EXTBG) && (bits & bg2) && (index & 0x7F)) {
    const unsigned c2 = (0x1100u + (unsigned)(index & 0x7F)) | ((index & 0x80) ? 0x8000u : 0);
    if (c2 > code) {
      code = c2;
      p.layer = 1;
      p.colour = l->cgram[index & 0x7F];
    }
  }
  const uint16_t e = l->obj[j];
  /* The whole entry is compared, so its upper bits act as the sprite's priority. Low bytes below
     192 become layer 6, which compose keeps out of colour maths. */
  if ((e & 0x2000) && (bits & obj) && e > code) {
    p.layer = (e & 0xFF) < 192 ? 6 : 4;
    p.colour = l->obj_colour[j];
  }
  return p;
}

static uint32_t out_pixel(int r, int g, int b, unsigned brightness) {
  return (uint32_t)ppu_colour_value((unsigned)r, brightness) << 16 |
         (uint32_t)ppu_colour_value((unsigned)g, brightness) << 8 | ppu_colour_value((unsigned)b, brightness);
}

static int clamp31(int v) { return v < 0 ? 0 : (v > 31 ? 31 : v); }

/* Takes the main screen's pixel, blackens it if the window says so, adds or subtracts the sub
   screen or fixed colour, then applies brightness and lastly the overlay. The overlay is therefore
   not dimmed by brightness. */
static uint32_t compose(const HistoryLine* l, uint32_t j, int index) {
  const int in = (l->plane[j] & HISTORY_COLOUR_WINDOW) != 0;
  const Pick m = pick(l, j, index, 0);
  int r = m.colour & 31, g = (m.colour >> 5) & 31, b = (m.colour >> 10) & 31;
  const unsigned keep_sel = (l->cgwsel >> 6) & 3, math_sel = (l->cgwsel >> 4) & 3;
  /* Selector 1 blackens outside the colour window, 2 inside it, 3 everywhere. The maths below
     still run on a blackened pixel. */
  const int clipped = keep_sel == 3 || (keep_sel == 2 && in) || (keep_sel == 1 && !in);
  if (clipped) r = g = b = 0;
  const int maths = m.layer < 6 && ((l->cgadsub >> m.layer) & 1) &&
                    (math_sel == 0 || (math_sel == 1 && in) || (math_sel == 2 && !in));
  if (maths) {
    const int use_sub = (l->cgwsel >> 1) & 1;
    const Pick s = use_sub ? pick(l, j, index, 1) : (Pick){5, 0};
    /* Where the sub screen shows nothing but backdrop, the fixed colour stands in for it. */
    const uint16_t operand = (!use_sub || s.layer == 5) ? l->fixed_colour : s.colour;
    const int ar = operand & 31, ag = (operand >> 5) & 31, ab = (operand >> 10) & 31;
    if (l->cgadsub & 0x80) {
      r -= ar;
      g -= ag;
      b -= ab;
    } else {
      r += ar;
      g += ag;
      b += ab;
    }
    /* Halving comes before the clamp so that the full sum counts: 20 + 20 = 40 gives 20, where
       clamping first would give 15. It is skipped for a blackened pixel and where the fixed colour
       replaced an empty sub screen. */
    if ((l->cgadsub & 0x40) && !clipped && !(use_sub && s.layer == 5)) {
      r >>= 1;
      g >>= 1;
      b >>= 1;
    }
    r = clamp31(r);
    g = clamp31(g);
    b = clamp31(b);
  }
  uint32_t c = out_pixel(r, g, b, l->brightness);
  const uint32_t o = l->overlay[j];
  const unsigned a = o >> 24;
  if (a) {
    uint32_t blended = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const unsigned cc = (c >> shift) & 255, oc = (o >> shift) & 255;
      /* The overlay colour is already multiplied by its alpha, so only the line's colour is
         weighted. With a = 128, 200 under 50 gives (25400 + 12750 + 127) / 255 = 150. Overlay
         channels must not exceed the alpha, or the sum can pass 255 and spill into the next
         channel. */
      blended |= (uint32_t)((cc * (255 - a) + oc * 255 + 127) / 255) << shift;
    }
    c = blended;
  }
  return c;
}

/* ---- sampling ---- */

uint32_t history_sample(const LineHistory* h, uint32_t index, int64_t col_num, int64_t row_num,
                        int64_t den, const Mode7LineAffine* affine) {
  if (!h || index >= h->lines || den <= 0) return 0;
  const HistoryLine* l = &h->line[index];
  /* Positions are fractions over den: the column counts from the left edge of the history, the row
     from the top of this line. */
  const int64_t j = floor_div(col_num, den);
  if (j < 0 || j >= (int64_t)h->width) return 0;
  /* These pixels exist only as final colours and are not resampled. */
  if (h->scale == 1 || l->kind == HISTORY_DRAWN || l->keep[j]) return l->colour[j];
  const int64_t screen_column = l->first_column + j;
  if (l->kind == HISTORY_EMPTY || screen_column < l->valid_left || screen_column >= l->valid_right)
    return 0;
  /* The store number may equal the count because it is one-based. */
  if (l->snapshot >= h->snapshot_count || l->store > h->store_count) return 0;
  int64_t X, Y;
  if (l->kind == HISTORY_INTEGER_AFFINE) {
    /* Exact rational sub-steps from the integer per-line form. */
    const int64_t column = (int64_t)l->first_column * den + col_num - den / 2, row = row_num - den / 2;
    /* Taking off den / 2 above puts a pixel's centre on the whole step: with den = 2 and col_num =
       1, column is first_column * 2, exactly the integer column. Both terms carry the factor den,
       which the division by 256 * den removes together with the 8 fraction bits. */
    const int64_t u = (int64_t)l->affine[0] * den + column * l->affine[2] + row * l->affine[4];
    const int64_t v = (int64_t)l->affine[1] * den + column * l->affine[3] + row * l->affine[5];
    X = floor_div(u, 256 * den);
    Y = floor_div(v, 256 * den);
  } else {
    if (!affine) return 0;
    const double x = (double)l->first_column + (double)col_num / (double)den;
    X = snapped_floor((x * affine->uStep + affine->uStart) / 256.0);
    Y = snapped_floor((x * affine->vStep + affine->vStart) / 256.0);
  }
  SampleCache* cache = cache_for(h, index);
  int colour_index;
  if (cache && cache->texel_valid && cache->texel_x == X && cache->texel_y == Y) {
    colour_index = cache->texel_index;
  } else {
    colour_index = texel_index(h, l, X, Y);
    if (cache) {
      cache->texel_valid = 1;
      cache->texel_x = X;
      cache->texel_y = Y;
      cache->texel_index = colour_index;
    }
  }
  /* Overlay and sprites differ from column to column, so such pixels are composed each time. For
     the rest, the key must hold every plane bit that compose reads without a sprite. */
  const int cacheable = cache && !l->overlay[j] && !(l->obj[j] & 0x2000);
  const unsigned key = l->plane[j] & 0x73u;
  if (cacheable && cache->have[key][colour_index]) return cache->colour[key][colour_index];
  const uint32_t c = compose(l, (uint32_t)j, colour_index);
  if (cacheable) {
    cache->colour[key][colour_index] = c;
    cache->have[key][colour_index] = 1;
  }
  return c;
}

bool history_render(const LineHistory* h, uint32_t scale, int32_t x0, int32_t y0, int32_t w, int32_t ht,
                    uint32_t* out, uint32_t stride_bytes) {
  if (!h || !out || !h->complete || h->overflow || scale < 1 || scale > 64 || w < 0 || ht < 0 ||
      stride_bytes < 4u * (uint32_t)w)
    return false;
  caches_forget();
  const int64_t s = h->scale, den = 2 * s * scale;
  for (int32_t Y = 0; Y < ht; Y++) {
    uint32_t* row = (uint32_t*)((uint8_t*)out + (size_t)Y * stride_bytes);
    const int64_t oy = (int64_t)y0 + Y;
    const int64_t line = floor_div(oy, scale);
    if (line < 0 || line >= (int64_t)h->lines) {
      memset(row, 0, (size_t)w * 4);
      continue;
    }
    const HistoryLine* l = &h->line[line];
    const int drawn = s == 1 || l->kind == HISTORY_DRAWN;
    /* One entry per row of sub-samples, so h->scale may be at most 4. An entry left NULL makes
       history_sample return 0 on lines that need it. */
    Mode7LineAffine affine[4];
    const Mode7LineAffine* row_affine[4] = {NULL, NULL, NULL, NULL};
    int64_t row_num[4];
    for (int64_t b = 0; !drawn && b < s; b++) {
      row_num[b] = 2 * s * oy + 2 * b + 1 - line * den;
      if (history_affine_at(h, (uint32_t)line, (double)row_num[b] / (double)den, &affine[b]))
        row_affine[b] = &affine[b];
    }
    for (int32_t X = 0; X < w; X++) {
      const int64_t ox = (int64_t)x0 + X;
      const int64_t column = floor_div(ox, scale);
      if (column < 0 || column >= (int64_t)h->width) {
        row[X] = 0;
        continue;
      }
      if (drawn) {
        row[X] = l->colour[column];
        continue;
      }
      uint32_t sum[3] = {0, 0, 0};
      for (int64_t b = 0; b < s; b++)
        for (int64_t a = 0; a < s; a++) {
          const uint32_t c =
              history_sample(h, (uint32_t)line, 2 * s * ox + 2 * a + 1, row_num[b], den, row_affine[b]);
          sum[0] += c & 255;
          sum[1] += (c >> 8) & 255;
          sum[2] += (c >> 16) & 255;
        }
      /* Adding n / 2 rounds to nearest: a sum of 10 over 4 samples gives 3. */
      const uint32_t n = (uint32_t)(s * s);
      row[X] = ((sum[0] + n / 2) / n) | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n) << 16;
    }
  }
  return true;
}

/* ---- building one history from others ---- */

static bool usable(const LineHistory* h) { return h && !h->complete && !h->overflow; }

/* Source column 0 lands at column offset of dst; columns without a source stay zero. */
bool history_copy_line(LineHistory* dst, uint32_t di, const LineHistory* src, uint32_t si, int32_t offset) {
  if (!usable(dst) || !src || si >= src->lines || di >= dst->lines) return false;
  const HistoryLine* from = &src->line[si];
  HistoryLine* l = (HistoryLine*)calloc(1, sizeof *l);
  if (!l) return false;
  for (uint32_t j = 0; j < dst->width; j++) {
    const int64_t sj = (int64_t)j - offset;
    if (sj < 0 || sj >= (int64_t)src->width) continue;
    l->colour[j] = from->colour[sj];
    l->overlay[j] = from->overlay[sj];
    l->obj[j] = from->obj[sj];
    l->obj_colour[j] = from->obj_colour[sj];
    l->plane[j] = from->plane[sj];
    l->keep[j] = from->keep[sj];
  }
  /* Everything after the per-column rows is the line's own. */
  const size_t head = offsetof(HistoryLine, cgram);
  /* Both block copies rely on the member order of HistoryLine: a new field must lie between cgram
     and plane or from affine on, or be copied by hand. */
  memcpy((uint8_t*)l + head, (const uint8_t*)from + head, offsetof(HistoryLine, plane) - head);
  const size_t tail = offsetof(HistoryLine, affine);
  memcpy((uint8_t*)l + tail, (const uint8_t*)from + tail, sizeof *l - tail);
  /* Moving first_column the other way keeps each pixel's screen column, and with it the mode-7
     position. */
  l->first_column = (int16_t)(from->first_column - offset);
  bool ok = true;
  /* Snapshot and store numbers index the source's own arrays, so the data is stored in dst and the
     line renumbered. */
  if (from->kind >= HISTORY_INTEGER_AFFINE) {
    const int32_t snapshot = from->snapshot < src->snapshot_count
                                 ? history_store_vram(dst, (const uint16_t*)src->snapshot[from->snapshot]->vram)
                                 : -1;
    ok = snapshot >= 0;
    l->snapshot = (uint16_t)(ok ? snapshot : 0);
  }
  if (ok && from->store) {
    const HistoryStore* s = from->store <= src->store_count ? src->store[from->store - 1] : NULL;
    const int32_t store = s ? history_store_tilemap(dst, s->tiles, s->width, s->height) : -1;
    ok = store >= 0;
    l->store = (uint16_t)(store + 1);
  }
  ok = ok && history_store_line(dst, di, l);
  free(l);
  return ok;
}

/* Lines copied before a failure stay in dst. The subtraction in the range check cannot wrap, as
   offset is tested first. */
bool history_merge(LineHistory* dst, const LineHistory* src, uint32_t offset) {
  if (!usable(dst) || !src || !src->complete || src->overflow || offset > dst->lines ||
      src->lines > dst->lines - offset)
    return false;
  for (uint32_t i = 0; i < src->lines; i++)
    if (!history_copy_line(dst, offset + i, src, i, 0)) return false;
  return true;
}

bool history_set_overlay(LineHistory* h, const uint32_t* pixels, uint32_t stride_bytes) {
  if (!usable(h) || !pixels || stride_bytes < 4u * h->width) return false;
  for (uint32_t i = 0; i < h->lines; i++)
    memcpy(h->line[i].overlay, (const uint8_t*)pixels + (size_t)i * stride_bytes, (size_t)h->width * 4);
  return true;
}

/* A nonzero top byte marks a pixel that history_sample returns as it is. */
bool history_set_pixels(LineHistory* h, const uint32_t* pixels, uint32_t stride_bytes) {
  if (!usable(h) || !pixels || stride_bytes < 4u * h->width) return false;
  for (uint32_t i = 0; i < h->lines; i++) {
    HistoryLine* l = &h->line[i];
    const uint32_t* row = (const uint32_t*)((const uint8_t*)pixels + (size_t)i * stride_bytes);
    for (uint32_t j = 0; j < h->width; j++) {
      l->colour[j] = row[j] & 0xFFFFFF;
      l->keep[j] = (row[j] >> 24) != 0;
    }
    /* Without this an empty line would still sample as 0 wherever keep is clear. */
    if (l->kind == HISTORY_EMPTY) l->kind = HISTORY_DRAWN;
  }
  return true;
}
