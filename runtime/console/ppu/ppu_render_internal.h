/* Shared between the span renderer's source files (ppu_render*.c). */
#ifndef QUILLON_CONSOLE_PPU_RENDER_INTERNAL_H
#define QUILLON_CONSOLE_PPU_RENDER_INTERNAL_H

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"

/* Plane byte -> eight pixel bytes holding that plane's bit, in screen
 * order (bit 7 first) and mirrored; built by ppu_build_plane_spread. */
extern uint64_t ppu_plane_spread[2][256];
void ppu_build_plane_spread(void);

/* The vector width of the wide forms: 0 the plain forms (their reference),
 * 1 SSE2, 2 AVX2; -1 until the first line asks the processor. */
extern int ppu_simd;
void ppu_simd_resolve(void);

/* Test seams' forms, shared by the steps. */
extern int ppu_decode_reference_on;
extern int ppu_row_cache_reference_on;
extern int ppu_kept_line_reference_on;
extern int ppu_sprite_state_lines_drawn;

void ppu_fill_line(uint16_t* line, int left, int right);
void ppu_layer_spans_in(const Ppu* p, int layer, int start, int end, SpanList* out);
void ppu_spans_for(const Ppu* p, int layer, int line, int screen, SpanList* s);
int ppu_hud_rect_for(const Ppu* p, int layer, int L, int* x0, int* x1);
const PpuEdgeRecord* ppu_edge_for(const Ppu* p, int layer, int L);
void ppu_edge_columns(const Ppu* p, const PpuEdgeRecord* e, int layer, int* a, int* b);
void ppu_plane_write(const Ppu* p, const PpuLayerPlane* pl, const uint16_t* scratch, int L);
int ppu_sprite_pass_draw(Ppu* p, int L, int draw);

static inline int in_lines(const uint8_t r[2], int line) {
  return (r[0] || r[1]) && line >= r[0] && line <= r[1];
}

/* HUD strip lines: BG3's status bar keeps to the picture edges. */
static inline int hud_strip_line(const Ppu* p, int L) {
  return p->hud_strip_limit && p->configured && L < p->hud_strip_limit;
}

/* The picture reaches past the BG columns on at least one side. */
static inline int picture_wider(const Ppu* p) {
  return p->pic_left > p->bg_left || p->pic_right > p->bg_right;
}

/* Whether none of the VRAM regions has changed since the clock read `at`. */
static inline int vram_same_since(const PpuRowCache* c, uint64_t regions, uint64_t at) {
  if (c->last_change <= at) return 1; /* nothing changed since */
  if (c->all_changed > at) return 0;
  for (uint64_t m = regions; m; m &= m - 1)
    if (c->region_changed[__builtin_ctzll(m)] > at) return 0;
  return 1;
}

/* A row of a layer plane, with the picture's column origin. */
static inline uint32_t* plane_row(const PpuLayerPlane* pl, int L) {
  return pl->buffer + (size_t)(L - 1) * (pl->pitch / 4);
}

/* One 8-pixel row of an 8x8 tile in screen order (flip applied), as eight
 * bytes of a little-endian word. */
static inline uint64_t decode8w(const uint16_t* vram, unsigned addr, int bpp, int hflip) {
  const uint64_t* t = ppu_plane_spread[hflip];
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


/* The decoded tile rows kept with the rows, unless drawing a reference
 * form. */
static inline PpuRowCache* tile_row_cache(const Ppu* p) {
  return ppu_decode_reference_on || ppu_row_cache_reference_on ? NULL : p->row_cache;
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

#endif
