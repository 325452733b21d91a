/* Capturing drawn lines: the LineCapture controller that follows a field,
 * and history_capture_line, which records one line of the Ppu. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu_internal.h"

/* ---- the controller ---- */

LineCapture* line_capture_create(void) { return (LineCapture*)calloc(1, sizeof(LineCapture)); }

bool line_capture_set_scale(LineCapture* c, uint32_t scale) {
  if (!c || scale < 1 || scale > 4) return false;
  c->scale = scale;
  return true;
}

void line_capture_clear(LineCapture* c) {
  if (!c) return;
  history_free(c->filling);
  history_free(c->completed);
  history_free(c->spare);
  free(c->reserve);
  c->filling = c->completed = c->spare = NULL;
  c->reserve = NULL;
  c->lines_captured = 0;
  c->failed = 0;
}

static void detach(LineCapture* c) {
  if (c->ppu && c->ppu->line_capture == c) c->ppu->line_capture = NULL;
  c->ppu = NULL;
}

bool line_capture_attach(LineCapture* c, Ppu* ppu, uint32_t lines) {
  if (!c) return false;
  if (!ppu) {
    detach(c);
    c->lines = 0;
    line_capture_clear(c);
    return true;
  }
  if (lines < 1 || lines > 240) return false;
  if (ppu->line_capture && ppu->line_capture != c) return false;
  if (c->ppu == ppu && c->lines == lines) {
    ppu->line_capture = c;
    return true;
  }
  detach(c);
  line_capture_clear(c);
  c->ppu = ppu;
  c->lines = lines;
  ppu->line_capture = c;
  return true;
}

LineHistory* line_capture_completed(const LineCapture* c) { return c ? c->completed : NULL; }

LineHistory* line_capture_take_completed(LineCapture* c) {
  if (!c) return NULL;
  LineHistory* h = c->completed;
  c->completed = NULL;
  return h;
}

void line_capture_free(LineCapture* c) {
  if (!c) return;
  line_capture_attach(c, NULL, 0);
  free(c);
}

bool ppu_set_line_history(Ppu* ppu, LineHistory* h) {
  if (!ppu) return false;
  if (h && (h->complete || h->overflow)) return false;
  ppu->line_history = h;
  return true;
}

/* ---- one line ---- */

static int widened_width(const Ppu* p) { return 256 + 2 * (int)p->configured; }

/* Reduced to a 10-bit signed value the way the mode-7 start position is. */
static int32_t reduce10(int32_t v) { return (v & 0x2000) ? (v | ~0x3FF) : (v & 0x3FF); }

/* Mode 7 whose pixels the registers alone explain (else the drawn row is
 * all the HD renderer gets). */
static int mode7_resamplable(const Ppu* p, int y, int plane_flag) {
  const PpuRegs* g = &p->r;
  if ((g->bgmode & 7) != 7 || (g->inidisp & 0x80) || (g->setini & 0x09)) return 0;
  const int mosaic_size = g->mosaic >> 4;
  if (mosaic_size && (g->mosaic & 1)) return 0;
  if ((g->setini & 0x40) && mosaic_size && (g->mosaic & 2)) return 0;
  if (p->post_layer || p->hud_picture_edges) return 0;
  for (int layer = 0; layer < 5; layer++) {
    if (plane_flag && (layer == 1 || layer == 4)) continue;
    if (layer_plane_active(p, layer, y)) return 0;
  }
  return 1;
}

static void mark_layer(const Ppu* p, uint8_t* wide, int layer, int y, int screen, uint8_t bit) {
  const uint8_t enabled = (uint8_t)((screen ? p->r.ts : p->r.tm) & ppu_layer_mask);
  if (!((enabled >> layer) & 1)) return;
  const uint8_t windowed = screen ? p->r.tsw : p->r.tmw;
  SpanList s;
  if ((windowed >> layer) & 1)
    layer_spans(p, layer, y, &s);
  else
    layer_spans_unwindowed(p, layer, y, &s);
  span_mask_fill(wide, &s, bit, 1);
}

/* Layer plane bits over the widened line, indexed column + PPU_LINE_ORIGIN. */
static void layer_plane_line(const Ppu* p, int y, uint8_t* wide) {
  memset(wide, 0, PPU_LINE_WORDS);
  for (int screen = 0; screen < 2; screen++) {
    mark_layer(p, wide, 0, y, screen, screen ? HISTORY_BG1_SUB : HISTORY_BG1_MAIN);
    mark_layer(p, wide, 4, y, screen, screen ? HISTORY_OBJ_SUB : HISTORY_OBJ_MAIN);
    if (p->r.setini & 0x40) mark_layer(p, wide, 1, y, screen, screen ? HISTORY_BG2_SUB : HISTORY_BG2_MAIN);
  }
  SpanList cw;
  layer_spans(p, 5, y, &cw);
  span_mask_fill(wide, &cw, HISTORY_COLOUR_WINDOW, 0); /* the spans the window covers */
}

/* The sprite entry's colour as the picture shows it: the override colour
 * where it applies, else CGRAM. */
static uint16_t obj_colour(const Ppu* p, int x, uint16_t entry) {
  const uint16_t over = p->overlay_line ? p->overlay_colour[x + PPU_LINE_ORIGIN] : 0;
  if ((over & 0x8000) && (entry & 0x400) && !(entry & 0x900)) return over & 0x7FFF;
  return p->cgram[entry & 0xFF];
}

/* The snapshot of VRAM for a line. A history's first may be the reserve
 * kept from an earlier field's, where VRAM still holds the same: the same
 * words and hash the store would give, without hashing them again. */
static int32_t snapshot_of(LineHistory* h, const Ppu* p, HistorySnapshot** reserve) {
  if (h->cached_vram == p->vram && h->cached_vram_writes == p->vram_write_count &&
      h->cached_snapshot >= 0 && (uint32_t)h->cached_snapshot < h->snapshot_count)
    return h->cached_snapshot;
  if (reserve && *reserve && h->snapshot_count == 0 &&
      memcmp((*reserve)->vram, p->vram, HISTORY_VRAM_BYTES) == 0) {
    h->snapshot[0] = *reserve;
    *reserve = NULL;
    h->snapshot_count = 1;
    h->cached_vram = p->vram;
    h->cached_vram_writes = p->vram_write_count;
    h->cached_snapshot = 0;
    return 0;
  }
  const int32_t index = history_store_vram(h, p->vram);
  if (index >= 0) {
    h->cached_vram = p->vram;
    h->cached_vram_writes = p->vram_write_count;
    h->cached_snapshot = index;
  }
  return index;
}

/* The integer per-line form: texture position at screen column 0 and its
 * steps, x 256. */
static void integer_affine(const Ppu* p, int y, int32_t out[6]) {
  const PpuRegs* g = &p->r;
  const int32_t X0 = sext13(g->m7x), Y0 = sext13(g->m7y);
  const int32_t dx = reduce10(sext13(g->m7hofs) - X0), dy = reduce10(sext13(g->m7vofs) - Y0);
  const int32_t A = (int16_t)g->m7a, B = (int16_t)g->m7b, C = (int16_t)g->m7c, D = (int16_t)g->m7d;
  const int32_t l = (g->m7sel & 2) ? 255 - y : y;
  int32_t x = dx * A + (dy + l) * B + X0 * 256, yy = dx * C + (dy + l) * D + Y0 * 256;
  int32_t sx = A, sy = C, lx = B, ly = D;
  if (g->m7sel & 1) {
    x += 255 * A;
    yy += 255 * C;
    sx = -A;
    sy = -C;
  }
  if (g->m7sel & 2) {
    lx = -B;
    ly = -D;
  }
  out[0] = x;
  out[1] = yy;
  out[2] = sx;
  out[3] = sy;
  out[4] = lx;
  out[5] = ly;
}

/* A line record of a renewed history holds zeros (kind empty), a drawn
 * row (its colours over the history's width and its kind), or what the
 * capture and the fit wrote of a mode-7 line: only what the next capture
 * leaves unwritten is cleared. */
static int line_clean(const HistoryLine* l) {
  return l->kind == HISTORY_EMPTY || l->kind == HISTORY_DRAWN || l->kind == HISTORY_MODE7_REGS;
}

/* A clean line made a drawn row: what a mode-7 capture wrote goes. */
static void line_drawn(HistoryLine* l, uint8_t was) {
  if (was == HISTORY_MODE7_REGS)
    memset(l->overlay, 0, sizeof *l - offsetof(HistoryLine, overlay));
  l->kind = HISTORY_DRAWN;
}

/* history_capture_line; `clean`: the line is clean, so not cleared whole;
 * `reserve`: a snapshot that may serve as the history's first. */
static bool capture_line(LineHistory* h, uint32_t i, Ppu* p, int y, int first, int plane_flag, int clean,
                         HistorySnapshot** reserve) {
  if (!h || !p || h->complete || h->overflow || i >= h->lines || y < 1 || y > 240 || !p->picture)
    return false;
  const int wide = widened_width(p);
  if (first < 0 || first > wide || (int)h->width > wide - first || p->pitch < 4u * (uint32_t)wide)
    return false;
  HistoryLine* l = &h->line[i];
  if (!clean || !line_clean(l)) memset(l, 0, sizeof *l);
  const uint8_t was = l->kind;
  const uint32_t* row = p->picture + (size_t)(y - 1) * (p->pitch / 4) + first;
  memcpy(l->colour, row, (size_t)h->width * 4);
  if (!mode7_resamplable(p, y, plane_flag)) {
    line_drawn(l, was);
    return true;
  }

  uint8_t plane[PPU_LINE_WORDS];
  layer_plane_line(p, y, plane);
  const int32_t snapshot = snapshot_of(h, p, reserve);
  if (snapshot < 0) {
    line_drawn(l, was);
    return true;
  }
  if (was == HISTORY_MODE7_REGS) {
    /* Everything else of a mode-7 line is written again below. */
    memset(l->fit_intercept, 0, sizeof l->fit_intercept);
    memset(l->fit_slope, 0, sizeof l->fit_slope);
    l->fit_mask = 0;
  }
  integer_affine(p, y, l->affine);

  const PpuRegs* g = &p->r;
  const int column0 = first - (int)p->pic_left;
  l->first_column = (int16_t)column0;
  l->valid_left = (int16_t)-(int)p->bg_left;
  l->valid_right = (int16_t)(256 + p->bg_right);
  l->m7sel = g->m7sel;
  l->snapshot = (uint16_t)snapshot;
  l->fixed_colour = g->fixed_colour;
  l->brightness = g->inidisp & 15;
  l->cgwsel = g->cgwsel;
  l->cgadsub = g->cgadsub;
  memcpy(l->cgram, p->cgram, sizeof l->cgram);
  memcpy(l->plane, plane + column0 + PPU_LINE_ORIGIN, h->width);
  memcpy(l->obj, p->obj_line + column0 + PPU_LINE_ORIGIN, (size_t)h->width * 2);
  if (p->overlay_line) {
    for (uint32_t j = 0; j < h->width; j++) l->obj_colour[j] = obj_colour(p, column0 + (int)j, l->obj[j]);
  } else {
    for (uint32_t j = 0; j < h->width; j++) l->obj_colour[j] = p->cgram[l->obj[j] & 0xFF];
  }
  l->regs[0] = (int16_t)g->m7a;
  l->regs[1] = (int16_t)g->m7b;
  l->regs[2] = (int16_t)g->m7c;
  l->regs[3] = (int16_t)g->m7d;
  l->regs[4] = sext13(g->m7x);
  l->regs[5] = sext13(g->m7y);
  l->regs[6] = sext13(g->m7hofs);
  l->regs[7] = sext13(g->m7vofs);
  l->number = (uint16_t)y;
  l->flags = (uint8_t)((g->cgwsel & 1) ? HISTORY_DIRECT_COLOUR : 0) |
             (uint8_t)((g->setini & 0x40) ? HISTORY_EXTBG : 0);
  l->kind = HISTORY_MODE7_REGS;
  return true;
}

bool history_capture_line(LineHistory* h, uint32_t i, Ppu* p, int y, int first, int plane_flag) {
  return capture_line(h, i, p, y, first, plane_flag, 0, NULL);
}

/* ---- one field ---- */

/* A history done with is kept for a later field (one at a time), and the
 * snapshot its last line used as the reserve. */
static void recycle(LineCapture* c, LineHistory* h) {
  if (!h) return;
  if (h->cached_snapshot >= 0 && (uint32_t)h->cached_snapshot < h->snapshot_count) {
    free(c->reserve);
    c->reserve = h->snapshot[h->cached_snapshot];
    h->snapshot[h->cached_snapshot] = NULL;
  }
  history_free(c->spare);
  c->spare = h;
}

/* A history for this field: the spare made new where it has the field's
 * size, else a new one. Its line records are clean. */
static LineHistory* field_history(LineCapture* c, uint32_t width) {
  LineHistory* h = c->spare;
  if (h && h->width == width && h->lines == c->lines) {
    c->spare = NULL;
    history_renew(h);
    return h;
  }
  return history_create(width, c->lines);
}

/* A clean line cleared whole, as a new history's line is. */
static void line_empty(HistoryLine* l) {
  if (l->kind != HISTORY_EMPTY) memset(l, 0, sizeof *l);
}

void history_capture_frame(LineCapture* c, Ppu* p, int y) {
  if (!c || !p || c->ppu != p || y < 1 || (uint32_t)y > c->lines) return;
  const uint32_t width = (uint32_t)widened_width(p);
  if (y == 1 || (uint32_t)y <= c->lines_captured || width != c->width) {
    recycle(c, c->filling);
    c->filling = NULL;
    c->failed = 0;
    c->width = width;
  }
  /* Lines the field skipped stay empty. */
  if (c->filling && !c->failed)
    for (uint32_t line = c->lines_captured + 1; line < (uint32_t)y; line++)
      line_empty(&c->filling->line[line - 1]);
  c->lines_captured = (uint32_t)y;
  if (!p->picture || width > HISTORY_MAX_WIDTH || p->pitch < 4u * width) {
    c->failed = 1;
  } else if (!c->failed) {
    if (c->filling) {
      if (!capture_line(c->filling, (uint32_t)y - 1, p, y, 0, 0, 1, &c->reserve)) c->failed = 1;
    } else if ((p->r.bgmode & 7) == 7) {
      /* The field's first mode-7 line: the lines before it are drawn rows. */
      LineHistory* h = field_history(c, width);
      if (!h || !history_set_scale(h, c->scale ? c->scale : 1)) {
        recycle(c, h);
        c->failed = 1;
      } else {
        for (int line = 1; line < y; line++) {
          HistoryLine* l = &h->line[line - 1];
          if (!line_clean(l)) memset(l, 0, sizeof *l);
          const uint8_t was = l->kind;
          memcpy(l->colour, p->picture + (size_t)(line - 1) * (p->pitch / 4), (size_t)width * 4);
          line_drawn(l, was);
        }
        c->filling = h;
        if (!capture_line(h, (uint32_t)y - 1, p, y, 0, 0, 1, &c->reserve)) c->failed = 1;
      }
    }
  }
  if ((uint32_t)y == c->lines) {
    recycle(c, c->completed);
    c->completed = NULL;
    if (c->filling && !c->failed && c->filling->snapshot_count >= 1 && history_fit_affine(c->filling)) {
      c->completed = c->filling;
      c->filling = NULL;
    }
    recycle(c, c->filling);
    c->filling = NULL;
  }
}
