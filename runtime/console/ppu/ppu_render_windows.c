/* The span renderer's window span lists: where each layer and the colour
 * window are in force over a line. */
#include <immintrin.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"
#include "runtime/console/ppu/ppu_render_internal.h"

/* ---- window span lists ---- */


int ppu_layer_cut(const Ppu* p, int layer, int line) {
  /* With no extra columns on either side, a layer counts as cut and its range stays 0..255. */
  if (p->bg_left == 0 && p->bg_right == 0) return 1;
  /* A non-zero mask is an allow list: 0x05 lets layers 0 and 2 keep their extra columns and cuts
     the others. Zero restricts nothing. */
  if (p->column_layer_mask && !((p->column_layer_mask >> layer) & 1)) return 1;
  if (((p->blank_mask | p->mirror_mask | p->wrap_mask) >> layer) & 1) return 1;
  if (in_lines(p->blank_lines[layer], line) || in_lines(p->mirror_lines[layer], line) ||
      in_lines(p->stretch_lines[layer], line))
    return 1;
  /* Layer 2 widens from bg3_first_line downwards; a value of 0 keeps it cut on every line. */
  if (layer == 2 && (p->bg3_first_line == 0 || p->bg3_first_line > line)) return 1;
  return 0;
}

/* Ranges are half open. Margins of 24 on both sides give [-24, 280), and a cut layer falls back to
   [0, 256). Layers 4 and 5 skip the test and keep the margins. */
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

/* Keeps the points sorted and without duplicates. Values on or beyond the ends are dropped, since
   both ends are already in the list. */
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
void ppu_layer_spans_in(const Ppu* p, int layer, int start, int end, SpanList* out) {
  memset(out, 0, sizeof *out);
  uint32_t sel = (uint32_t)p->r.w12sel | ((uint32_t)p->r.w34sel << 8) | ((uint32_t)p->r.wobjsel << 16);
  unsigned nib = (sel >> (4 * layer)) & 15;
  /* From bit 0 up, the nibble holds invert 1, enable 1, invert 2, enable 2. So 0xB enables both
     windows and inverts the first. */
  int en1 = (nib >> 1) & 1, inv1 = nib & 1, en2 = (nib >> 3) & 1, inv2 = (nib >> 2) & 1;
  if (!(en1 | en2)) {
    /* Neither window: one span, never in force. */
    out->points[0] = (int16_t)start;
    out->points[1] = (int16_t)end;
    out->count = 1;
    return;
  }
  int l1 = p->r.wh[0], r1 = p->r.wh[1], l2 = p->r.wh[2], r2 = p->r.wh[3];
  /* On a widened line, an edge resting on column 0 or 255 moves out to the line's end, so a
     full-width window covers the extra columns too. */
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
  /* A window whose right edge lies before its left is empty: it adds no points, and the membership
     test below fails for every column. */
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
  /* Points sit on every edge, so testing a span's first column settles the whole span. Window 1 at
     40..99 on [0, 256) gives points 0, 40, 100, 256 and mask 2. */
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
  ppu_layer_spans_in(p, layer, start, end, out);
}



void span_mask_fill(uint8_t* line, const SpanList* s, uint8_t bit, int visible) {
  const __m128i b16 = _mm_set1_epi8((char)bit);
  uint8_t* d = line + PPU_LINE_ORIGIN;
  for (int i = 0; i < s->count; i++) {
    int hidden = (s->mask >> i) & 1;
    /* A non-zero visible marks the spans where the window is not in force; zero marks those where
       it is. */
    if (hidden == (visible != 0)) continue;
    int x = s->points[i];
    const int e = s->points[i + 1];
    /* Whole blocks of 16 go first and the byte loop finishes, so nothing at or past e is written. */
    for (; x + 16 <= e; x += 16)
      _mm_storeu_si128((__m128i*)(d + x), _mm_or_si128(_mm_loadu_si128((const __m128i*)(d + x)), b16));
    for (; x < e; x++) d[x] |= bit;
  }
}

void ppu_spans_for(const Ppu* p, int layer, int line, int screen, SpanList* s) {
  uint8_t win = screen ? p->r.tsw : p->r.tmw;
  if ((win >> layer) & 1)
    layer_spans(p, layer, line, s);
  else
    layer_spans_unwindowed(p, layer, line, s);
}

