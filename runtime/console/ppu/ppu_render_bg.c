/* The span renderer's background layers: modes 0-3 with their kept rows
 * and decoded tile rows, offset-per-tile, the extra columns, plain mode 7
 * and the layer planes. */
#include <immintrin.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"
#include "runtime/console/ppu/ppu_render_internal.h"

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
uint64_t ppu_plane_spread[2][256];

void ppu_build_plane_spread(void) {
  if (ppu_plane_spread[0][1]) return;
  for (int v = 0; v < 256; v++) {
    uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; i++) {
      if ((v >> (7 - i)) & 1) a |= 1ull << (8 * i);
      if ((v >> i) & 1) b |= 1ull << (8 * i);
    }
    ppu_plane_spread[0][v] = a;
    ppu_plane_spread[1][v] = b;
  }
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

int ppu_decode_reference_on;
int ppu_row_cache_reference_on;

/* What a run of 8x8 tiles on one line shares: the map row it reads, and
 * the colour words of its two priorities before the palette is added. */
typedef struct MapRow {
  unsigned row_base, right_half, pal_shift, pal_mask;
  uint16_t word_hi, word_lo;
} MapRow;

static inline __attribute__((always_inline)) MapRow map_row_of(const Ppu* p, const Bg* bg, int py, int bpp) {
  MapRow m;
  const uint8_t sc = p->r.bgsc[bg->layer];
  const int ty = py >> 3;
  m.row_base = ((unsigned)(sc & 0xFC) << 8) | (((unsigned)ty & 31) << 5);
  if ((ty & 32) && (sc & 2)) m.row_base += 0x400u * ((sc & 1) + 1);
  m.right_half = (sc & 1) ? 0x400u : 0;
  m.pal_shift = bpp == 2 ? 2 : 4;
  m.pal_mask = bpp == 8 ? 0 : 7;
  m.word_hi = (uint16_t)(bg->word_hi + bg->colour_base);
  m.word_lo = (uint16_t)(bg->word_lo + bg->colour_base);
  return m;
}

/* The VRAM word of tile column tx's map entry. */
static inline unsigned map_row_address(const MapRow* m, int tx) {
  return (m->row_base + ((unsigned)tx & 31) + ((tx & 32) ? m->right_half : 0)) & 0x7FFF;
}

/* The colour word of a map entry: its priority's base plus its palette. */
static inline uint16_t tile_word(const MapRow* m, uint16_t entry) {
  return (uint16_t)(((entry & 0x2000) ? m->word_hi : m->word_lo) +
                    ((((unsigned)entry >> 10) & m->pal_mask) << m->pal_shift));
}

/* 8x8 tiles: one entry and one row fetch per tile, eight pixels from one
 * word. The map row and the tile row are the same for the run. Inlined per
 * bit depth and title source so the tile loop has no such tests. */
static inline __attribute__((always_inline)) void draw_run8(const Ppu* p, uint16_t* line,
                                                            const Bg* bg, int x, int b, int hofs,
                                                            int py, const int bpp, const int ws,
                                                            const int kept) {
  const unsigned words = 4u * (unsigned)bpp;
  const MapRow m = map_row_of(p, bg, py, bpp);
  const unsigned fine_y = (unsigned)(py & 7);
  const unsigned charbase = bg->charbase;
  const int wmask = bg->wmask;
  const uint16_t* vram = p->vram;
  PpuRowCache* c = kept ? tile_row_cache(p) : NULL;
  PpuTileRow* rows = kept ? tile_rows_of(c, bpp) : NULL;
  while (x < b) {
    int px = (x + hofs) & wmask;
    int fine = px & 7;
    int run = 8 - fine;
    if (run > b - x) run = b - x;
    int tx = px >> 3;
    uint16_t addr = (uint16_t)map_row_address(&m, tx);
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
    uint16_t word = tile_word(&m, entry);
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

/* The colour word (low half) and the compare value less one (high half) of
 * a map entry by its palette and priority bits (10-13). */
static inline __attribute__((always_inline)) void entry_words(const Bg* bg, const MapRow* m, uint32_t wd[16]) {
  for (unsigned k = 0; k < 16; k++) {
    const uint16_t depth = (k & 8) ? bg->depth_hi : bg->depth_lo;
    wd[k] = tile_word(m, (uint16_t)(k << 10)) | (uint32_t)(uint16_t)(depth - 1) << 16;
  }
}

/* The tile row of a map entry on map pixel row fine_y, in screen order. */
static inline __attribute__((always_inline)) uint64_t entry_row(const uint16_t* vram, unsigned charbase,
                                                               unsigned fine_y, uint16_t entry, const int bpp) {
  const unsigned r = (entry & 0x8000) ? 7 - fine_y : fine_y;
  return decode8w(vram, charbase + 4u * (unsigned)bpp * (entry & 0x3FFu) + r, bpp, (entry >> 14) & 1);
}

/* Whole tiles of a plain 8x8 layer without kept rows, from x (where a
 * tile starts) while a whole tile fits before b: returns where it stopped.
 * The entries' words come from a table of sixteen. */
static inline __attribute__((always_inline)) int tiles8_sse2(const Ppu* p, uint16_t* line, const Bg* bg, int x,
                                                            int b, int hofs, int py, const int bpp) {
  const MapRow m = map_row_of(p, bg, py, bpp);
  const unsigned fine_y = (unsigned)(py & 7), charbase = bg->charbase;
  const int wmask = bg->wmask;
  const uint16_t* vram = p->vram;
  uint32_t wd[16];
  entry_words(bg, &m, wd);
  for (; x + 8 <= b; x += 8) {
    const uint16_t entry = vram[map_row_address(&m, ((x + hofs) & wmask) >> 3)];
    const uint64_t row = entry_row(vram, charbase, fine_y, entry, bpp);
    if (!row) continue;
    const uint32_t w = wd[(entry >> 10) & 15];
    write8(line + x + PPU_LINE_ORIGIN, row, (uint16_t)((w >> 16) + 1), (uint16_t)w);
  }
  return x;
}

/* The multipliers bringing pixel i's bit of a plane to bit 7: 1 << i in
 * screen order, 1 << 7 - i for a flipped tile; by the two tiles' flips. */
static const uint16_t pixel_shift[4][16] __attribute__((aligned(32))) = {
    {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128},
    {128, 64, 32, 16, 8, 4, 2, 1, 1, 2, 4, 8, 16, 32, 64, 128},
    {1, 2, 4, 8, 16, 32, 64, 128, 128, 64, 32, 16, 8, 4, 2, 1},
    {128, 64, 32, 16, 8, 4, 2, 1, 128, 64, 32, 16, 8, 4, 2, 1},
};

/* The shuffle giving every 16-bit lane of the low half byte pair a of the
 * source, and of the high half pair b. */
__attribute__((target("avx2"))) static inline __m256i pair_pick(int a, int b) {
  return _mm256_set_m128i(_mm_set1_epi16((short)(b | (b + 1) << 8)), _mm_set1_epi16((short)(a | (a + 1) << 8)));
}

/* Bits 7 and 15 of each lane (plane 2k's and 2k+1's bit of the lane's
 * pixel, moved there by the multiply) to bit 2k of the lane's low and high
 * byte; a multiply-add of the bytes by 1 and 2 then gives the pixel. */
#define PPU_PLANE_PAIR(acc, src, pick, mul, k)                                                            \
  do {                                                                                                    \
    const __m256i s_ = _mm256_and_si256(_mm256_mullo_epi16(_mm256_shuffle_epi8(src, pick), mul), top);   \
    acc = _mm256_or_si256(acc, _mm256_srli_epi16(s_, 7 - 2 * (k)));                                       \
  } while (0)

/* The same two tiles at a time with AVX2, one tile to each half: the
 * planes' words are broadcast to the eight lanes of their tile, a multiply
 * by 1 << i (1 << 7 - i when the tile is flipped) brings pixel i's bits of
 * a plane pair to bits 7 and 15 (then gathered as above), and sixteen
 * columns are merged by one compare (the unsigned minimum against the
 * compare value less one) and one blend. A tile row lies inside its
 * tile's aligned block, so only its first word's address wraps. */
static inline __attribute__((always_inline, target("avx2"))) int tiles8_avx2_to(
    const Ppu* p, uint16_t* line, const Bg* bg, int x, int b, int hofs, int py, const int bpp, uint16_t* values,
    uint64_t* regions) {
  const MapRow m = map_row_of(p, bg, py, bpp);
  const unsigned fine_y = (unsigned)(py & 7), charbase = bg->charbase;
  const int wmask = bg->wmask;
  const uint16_t* vram = p->vram;
  /* The map row's 64 columns (a 32-column row twice), two more past the
   * end for a pair that wraps: each entry's row address, colour word and
   * compare value less one, sixteen at a time in the lanes. */
  const unsigned map0 = m.row_base & 0x7FFF, map1 = (m.row_base + m.right_half) & 0x7FFF;
  uint16_t ent[80], ad[80]; /* ent: each column's flip mask */
  uint32_t wdp[80]; /* colour word | compare value less one << 16 */
  {
    const uint16_t* half[2] = {vram + map0, vram + map1};
    const __m256i tile_mask = _mm256_set1_epi16(0x3FF), vram_mask = _mm256_set1_epi16(0x7FFF);
    const __m256i base = _mm256_set1_epi16((short)charbase), fy = _mm256_set1_epi16((short)fine_y);
    const __m256i seven = _mm256_set1_epi16(7), prio_bit = _mm256_set1_epi16(0x2000);
    const __m256i pal_mask = _mm256_set1_epi16((short)m.pal_mask);
    const __m256i word_hi = _mm256_set1_epi16((short)m.word_hi), word_lo = _mm256_set1_epi16((short)m.word_lo);
    const __m256i dep_hi = _mm256_set1_epi16((short)(bg->depth_hi - 1));
    const __m256i dep_lo = _mm256_set1_epi16((short)(bg->depth_lo - 1));
    /* A row of 32 columns is its first half twice. */
    const int quarters = wmask == 255 ? 2 : 4;
    for (int q = 0; q < quarters; q++) {
      const __m256i ev = _mm256_loadu_si256((const __m256i*)(half[q >> 1] + 16 * (q & 1)));
      const __m256i tile = _mm256_slli_epi16(_mm256_and_si256(ev, tile_mask), bpp == 2 ? 3 : bpp == 4 ? 4 : 5);
      const __m256i row = _mm256_xor_si256(fy, _mm256_and_si256(_mm256_srai_epi16(ev, 15), seven));
      const __m256i hi = _mm256_cmpeq_epi16(_mm256_and_si256(ev, prio_bit), prio_bit);
      const __m256i pal = _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(ev, 10), pal_mask), bpp == 2 ? 2 : 4);
      /* The horizontal flip as a lane mask. */
      _mm256_storeu_si256((__m256i*)(ent + 16 * q), _mm256_srai_epi16(_mm256_slli_epi16(ev, 1), 15));
      _mm256_storeu_si256((__m256i*)(ad + 16 * q),
                          _mm256_add_epi16(_mm256_and_si256(_mm256_add_epi16(tile, base), vram_mask), row));
      /* In column order: the unpacks interleave within halves. */
      const __m256i wq = _mm256_permute4x64_epi64(_mm256_add_epi16(_mm256_blendv_epi8(word_lo, word_hi, hi), pal), 0xD8);
      const __m256i dq = _mm256_permute4x64_epi64(_mm256_blendv_epi8(dep_lo, dep_hi, hi), 0xD8);
      _mm256_storeu_si256((__m256i*)(wdp + 16 * q), _mm256_unpacklo_epi16(wq, dq));
      _mm256_storeu_si256((__m256i*)(wdp + 16 * q + 8), _mm256_unpackhi_epi16(wq, dq));
    }
    if (quarters == 2) {
      memcpy(ent + 32, ent, 64);
      memcpy(ad + 32, ad, 64);
      memcpy(wdp + 32, wdp, 128);
    }
    for (int k = 0; k < 2; k++) {
      ent[64 + k] = ent[k];
      ad[64 + k] = ad[k];
      wdp[64 + k] = wdp[k];
    }
  }
  const __m256i pick_word = pair_pick(0, 4), pick_depth = pair_pick(2, 6), pick_flip = pair_pick(0, 2);
  const __m256i plain_shift = _mm256_load_si256((const __m256i*)pixel_shift[0]);
  const __m256i flipped_shift = _mm256_load_si256((const __m256i*)pixel_shift[3]);
  const __m256i pick0 = bpp == 2 ? pair_pick(0, 2) : bpp == 4 ? pair_pick(0, 4) : pair_pick(0, 8);
  const __m256i pick1 = bpp == 4 ? pair_pick(2, 6) : pair_pick(2, 10);
  const __m256i pick2 = pair_pick(4, 12), pick3 = pair_pick(6, 14);
  const __m256i top = _mm256_set1_epi16((short)0x8080), zero = _mm256_setzero_si256();
  const __m256i byte_weights = _mm256_set1_epi16(0x0201);
  /* Whole tiles from the one holding column x to the one holding b - 1,
   * the columns outside [x, b) left as they are. */
  const int first = x, x0 = x - ((x + hofs) & 7);
  const int pairs = ((b - x0 + 7) / 8 + 1) / 2, cm = wmask >> 3, t0 = ((x0 + hofs) & wmask) >> 3;
  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i from = _mm256_set1_epi16((short)(first - 1)), to = _mm256_set1_epi16((short)b);
  x = x0;
  for (int i = 0; i < pairs; i++, x += 16) {
    const int t = (t0 + 2 * i) & cm;
    const unsigned a0 = ad[t], a1 = ad[t + 1];
    if (values) {
      /* The kept row's form: its VRAM regions, and zero for pairs of
       * transparent tiles too. */
      const unsigned m0 = map0 + (t & 31) + (t & 32 ? map1 - map0 : 0);
      const unsigned m1 = map0 + ((t + 1) & 31) + ((t + 1) & 32 ? map1 - map0 : 0);
      *regions |= 1ull << (m0 >> PPU_VRAM_REGION_SHIFT) | 1ull << (a0 >> PPU_VRAM_REGION_SHIFT);
      if (x + 8 < b) *regions |= 1ull << (m1 >> PPU_VRAM_REGION_SHIFT) | 1ull << (a1 >> PPU_VRAM_REGION_SHIFT);
      _mm256_storeu_si256((__m256i*)(values + x), zero);
    }
    __m256i src;
    if (bpp == 2) {
      const uint32_t q = vram[a0] | (uint32_t)vram[a1] << 16;
      if (!q) continue;
      src = _mm256_set1_epi32((int)q);
    } else if (bpp == 4) {
      const uint64_t q = (vram[a0] | (uint64_t)vram[a0 + 8] << 16) |
                         (vram[a1] | (uint64_t)vram[a1 + 8] << 16) << 32;
      if (!q) continue;
      src = _mm256_set1_epi64x((long long)q);
    } else {
      const uint64_t qa = vram[a0] | (uint64_t)vram[a0 + 8] << 16 | (uint64_t)vram[a0 + 16] << 32 |
                          (uint64_t)vram[a0 + 24] << 48;
      const uint64_t qb = vram[a1] | (uint64_t)vram[a1 + 8] << 16 | (uint64_t)vram[a1 + 16] << 32 |
                          (uint64_t)vram[a1 + 24] << 48;
      if (!(qa | qb)) continue;
      src = _mm256_broadcastsi128_si256(_mm_set_epi64x((long long)qb, (long long)qa));
    }
    uint32_t flips;
    memcpy(&flips, ent + t, 4);
    const __m256i mv = _mm256_blendv_epi8(plain_shift, flipped_shift,
                                          _mm256_shuffle_epi8(_mm256_set1_epi32((int)flips), pick_flip));
    __m256i c = zero;
    PPU_PLANE_PAIR(c, src, pick0, mv, 0);
    if (bpp > 2) PPU_PLANE_PAIR(c, src, pick1, mv, 1);
    if (bpp > 4) {
      PPU_PLANE_PAIR(c, src, pick2, mv, 2);
      PPU_PLANE_PAIR(c, src, pick3, mv, 3);
    }
    c = _mm256_maddubs_epi16(c, byte_weights);
    uint64_t wp;
    memcpy(&wp, wdp + t, 8);
    const __m256i wv = _mm256_set1_epi64x((long long)wp);
    if (values) {
      const __m256i v = _mm256_add_epi16(c, _mm256_shuffle_epi8(wv, pick_word));
      _mm256_storeu_si256((__m256i*)(values + x), _mm256_andnot_si256(_mm256_cmpeq_epi16(c, zero), v));
      if (!line) continue;
    }
    uint16_t* dst = line + x + PPU_LINE_ORIGIN;
    const __m256i d = _mm256_loadu_si256((const __m256i*)dst);
    const __m256i below = _mm256_cmpeq_epi16(_mm256_min_epu16(d, _mm256_shuffle_epi8(wv, pick_depth)), d);
    const __m256i col = _mm256_add_epi16(_mm256_set1_epi16((short)x), lane);
    const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi16(col, from), _mm256_cmpgt_epi16(to, col));
    const __m256i take = _mm256_andnot_si256(_mm256_cmpeq_epi16(c, zero), _mm256_and_si256(below, inside));
    const __m256i v = _mm256_add_epi16(c, _mm256_shuffle_epi8(wv, pick_word));
    _mm256_storeu_si256((__m256i*)dst, _mm256_blendv_epi8(d, v, take));
  }
  return b;
}
#undef PPU_PLANE_PAIR

static inline __attribute__((always_inline, target("avx2"))) int tiles8_avx2(const Ppu* p, uint16_t* line,
                                                                            const Bg* bg, int x, int b, int hofs,
                                                                            int py, const int bpp) {
  return tiles8_avx2_to(p, line, bg, x, b, hofs, py, bpp, NULL, NULL);
}

/* decode_run8's values (whole tiles: v[a - 7] .. v[b + 15] may be
 * written) and VRAM regions by the AVX2 decode, straight from VRAM, merged
 * into the line at once (merging them after would wait on their stores). */
__attribute__((target("avx2"))) static uint64_t decode_run8_avx2(const Ppu* p, uint16_t* line, const Bg* bg, int a,
                                                               int b, int hofs, int py, uint16_t* v) {
  uint64_t regions = 0;
  switch (bg->bpp) {
    case 2: tiles8_avx2_to(p, line, bg, a, b, hofs, py, 2, v, &regions); break;
    case 4: tiles8_avx2_to(p, line, bg, a, b, hofs, py, 4, v, &regions); break;
    default: tiles8_avx2_to(p, line, bg, a, b, hofs, py, 8, v, &regions); break;
  }
  return regions;
}

/* A run: the part tile at each end as draw_run8 draws it, the whole tiles
 * between by `tiles`. */
#define PPU_TILES8(name, target_attr, tiles)                                                              \
  static inline __attribute__((always_inline)) target_attr void name##_bpp(                              \
      const Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int hofs, int py, const int bpp) {        \
    int x = a + ((8 - ((a + hofs) & 7)) & 7);                                                             \
    if (x > b) x = b;                                                                                     \
    if (a < x) draw_run8(p, line, bg, a, x, hofs, py, bpp, 0, 0);                                         \
    x = tiles(p, line, bg, x, b, hofs, py, bpp);                                                          \
    if (x < b) draw_run8(p, line, bg, x, b, hofs, py, bpp, 0, 0);                                         \
  }                                                                                                       \
  static target_attr void name(const Ppu* p, uint16_t* line, const Bg* bg, int a, int b, int hofs, int py) { \
    switch (bg->bpp) {                                                                                    \
      case 2: name##_bpp(p, line, bg, a, b, hofs, py, 2); break;                                          \
      case 4: name##_bpp(p, line, bg, a, b, hofs, py, 4); break;                                          \
      default: name##_bpp(p, line, bg, a, b, hofs, py, 8); break;                                         \
    }                                                                                                     \
  }
PPU_TILES8(draw_run8_sse2, , tiles8_sse2)

/* AVX2 draws the part tiles at the ends too, by a column mask. */
__attribute__((target("avx2"))) static void draw_run8_avx2(const Ppu* p, uint16_t* line, const Bg* bg, int a, int b,
                                                           int hofs, int py) {
  switch (bg->bpp) {
    case 2: tiles8_avx2(p, line, bg, a, b, hofs, py, 2); break;
    case 4: tiles8_avx2(p, line, bg, a, b, hofs, py, 4); break;
    default: tiles8_avx2(p, line, bg, a, b, hofs, py, 8); break;
  }
}
#undef PPU_TILES8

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
    /* Through the decoded tile rows where they are kept. */
    const int kept = tile_row_cache(p) != NULL;
    if (!kept && !bg->ws && ppu_simd >= 1) {
      /* The AVX2 runs read and write back whole tiles and pairs past the
       * run's ends: up to 7 columns before it and 15 after. */
      if (ppu_simd >= 2 && a - 7 >= -PPU_LINE_ORIGIN && b + 15 <= PPU_LINE_WORDS - PPU_LINE_ORIGIN)
        draw_run8_avx2(p, line, bg, a, b, hofs, py);
      else
        draw_run8_sse2(p, line, bg, a, b, hofs, py);
      return;
    }
    if (bg->ws) {
      if (kept)
        draw_run8(p, line, bg, a, b, hofs, py, 4, 1, 1);
      else
        draw_run8(p, line, bg, a, b, hofs, py, 4, 1, 0);
      return;
    }
    switch (bg->bpp * 2 + kept) {
      case 4: draw_run8(p, line, bg, a, b, hofs, py, 2, 0, 0); break;
      case 5: draw_run8(p, line, bg, a, b, hofs, py, 2, 0, 1); break;
      case 8: draw_run8(p, line, bg, a, b, hofs, py, 4, 0, 0); break;
      case 9: draw_run8(p, line, bg, a, b, hofs, py, 4, 0, 1); break;
      case 16: draw_run8(p, line, bg, a, b, hofs, py, 8, 0, 0); break;
      default: draw_run8(p, line, bg, a, b, hofs, py, 8, 0, 1); break;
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

void ppu_set_row_cache_reference(int on) { ppu_row_cache_reference_on = on != 0; }

/* The values draw_run8 writes over columns [a, b) where the line lets it,
 * at v[x] (0 where transparent), without the depth rule: whole tiles, so
 * v[a - 7] .. v[b + 6] are written. Returns the VRAM regions it read (a
 * tile row lies in its tile's aligned block, so in the region of its first
 * word). */
static inline __attribute__((always_inline)) uint64_t decode_run8(const Ppu* p, const Bg* bg, int a, int b,
                                                                  int hofs, int py, const int bpp,
                                                                  uint16_t* v, PpuRowCache* c) {
  const unsigned words = 4u * (unsigned)bpp;
  const MapRow m = map_row_of(p, bg, py, bpp);
  const unsigned fine_y = (unsigned)(py & 7);
  const unsigned charbase = bg->charbase;
  const int wmask = bg->wmask;
  const uint16_t* vram = p->vram;
  const __m128i zero = _mm_setzero_si128();
  PpuTileRow* rows = tile_rows_of(c, bpp);
  uint64_t regions = 0;
  for (int x = a - ((a + hofs) & 7); x < b; x += 8) {
    int tx = ((x + hofs) & wmask) >> 3;
    const unsigned map = map_row_address(&m, tx);
    uint16_t entry = vram[map];
    unsigned r = (entry & 0x8000) ? 7 - fine_y : fine_y;
    const unsigned tile = (charbase + words * (entry & 0x3FF)) & 0x7FFF;
    regions |= (1ull << (map >> PPU_VRAM_REGION_SHIFT)) | (1ull << (tile >> PPU_VRAM_REGION_SHIFT));
    uint64_t row = tile_row(vram, c, rows, tile, r, bpp, entry);
    uint16_t word = tile_word(&m, entry);
    __m128i px = _mm_unpacklo_epi8(_mm_cvtsi64_si128((long long)row), zero);
    __m128i w = _mm_add_epi16(px, _mm_set1_epi16((short)word));
    _mm_storeu_si128((__m128i*)(v + x), _mm_andnot_si128(_mm_cmpeq_epi16(px, zero), w));
  }
  return regions;
}

/* Kept values over a line by the depth rule. A value's depth follows from
 * it: its high byte is the layer's depth byte (colour base, palette and
 * pixel stay below 256) and the compare value adds the colour base. */
static void merge_row(uint16_t* line, const uint16_t* v, int a, int b, uint16_t colour_base) {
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

void ppu_set_decode_reference(int on) { ppu_decode_reference_on = on != 0; }

/* memcmp of two keys as three words: a call per layer and line costs more
 * than the compare. */
static inline int row_key_same(const PpuRowKey* x, const PpuRowKey* y) {
  _Static_assert(sizeof(PpuRowKey) == 24, "the row key is three words");
  uint64_t u[3], v[3];
  memcpy(u, x, sizeof u);
  memcpy(v, y, sizeof v);
  return ((u[0] ^ v[0]) | (u[1] ^ v[1]) | (u[2] ^ v[2])) == 0;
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
  int merged = 0;
  if (!row_key_same(&slot->key, &key) || !vram_same_since(c, slot->regions, slot->decoded_at)) {
    uint16_t buf[8 + 256 + 16];
    uint16_t* v = buf + 8;
    if (ppu_simd >= 2 && !ppu_decode_reference_on) {
      /* Decoding in the lanes costs less than looking the tile rows up. */
      slot->regions = decode_run8_avx2(p, line, bg, a, b, bg->hofs, py, v);
      merged = 1;
    } else {
      switch (bg->bpp) {
        case 2: slot->regions = decode_run8(p, bg, a, b, bg->hofs, py, 2, v, tile_row_cache(p)); break;
        case 4: slot->regions = decode_run8(p, bg, a, b, bg->hofs, py, 4, v, tile_row_cache(p)); break;
        default: slot->regions = decode_run8(p, bg, a, b, bg->hofs, py, 8, v, tile_row_cache(p)); break;
      }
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
  if (!merged) merge_row(line, slot->v, a, b, (uint16_t)bg->colour_base);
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
const PpuEdgeRecord* ppu_edge_for(const Ppu* p, int layer, int L) {
  for (int k = 0; k < 2; k++) {
    const PpuEdgeRecord* e = &p->edge[layer][k];
    if (e->start_line && L >= e->start_line && L <= e->end_line) return e;
  }
  return NULL;
}

/* The screen columns [a, b) an edge record's map range shows. */
void ppu_edge_columns(const Ppu* p, const PpuEdgeRecord* e, int layer, int* a, int* b) {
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
  const PpuEdgeRecord* edge = cut ? NULL : ppu_edge_for(p, layer, L);
  int ea = 0, eb = 0;
  if (edge) ppu_edge_columns(p, edge, layer, &ea, &eb);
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
int ppu_hud_rect_for(const Ppu* p, int layer, int L, int* x0, int* x1) {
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
  ppu_spans_for(p, layer, L, screen, &s);
  int wide = p->bg_left || p->bg_right;
  if (!wide && !p->hud_strip_limit) {
    /* The console's own columns: no extra-column rules can apply. */
    if (p->row_cache && !ppu_row_cache_reference_on && !mosaic && !bg.big && !bg.ws && s.count == 1 &&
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
  const PpuEdgeRecord* edge = !cut && mode <= 1 ? ppu_edge_for(p, layer, L) : NULL;
  int hx0, hx1;
  if (bpp == 4 && !bg.big && !mosaic && !cut && !remapped && s.count == 1 && !(s.mask & 1) &&
      ppu_hud_rect_for(p, layer, L, &hx0, &hx1)) {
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
    ppu_edge_columns(p, edge, layer, &ea, &eb);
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
    ppu_fill_line(p->bg_scratch, p->pic_left, p->pic_right);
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
  ppu_spans_for(p, layer, L, screen, &s);
  int hx0, hx1;
  if ((p->bg_left || p->bg_right) && s.count == 1 && !(s.mask & 1) && !ppu_layer_cut(p, layer, L) &&
      !remap_for_line(p, layer, L) && ppu_hud_rect_for(p, layer, L, &hx0, &hx1)) {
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
  ppu_spans_for(p, 0, L, screen, &s);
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
      ppu_layer_spans_in(p, 4, start, end, &s);
    } else {
      memset(&s, 0, sizeof s);
      s.points[0] = (int16_t)start;
      s.points[1] = (int16_t)end;
      s.count = 1;
    }
  } else {
    ppu_spans_for(p, 4, L, screen, &s);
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


/* Writes the rectangle's columns of a scratch line into the plane row:
 * opaque colours through the current colour table, 0 where transparent. */
void ppu_plane_write(const Ppu* p, const PpuLayerPlane* pl, const uint16_t* scratch, int L) {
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
  if (screen == 0) ppu_plane_write(p, pl, src, L);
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

