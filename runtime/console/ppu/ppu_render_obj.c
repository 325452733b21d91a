/* The span renderer's sprites: the sprite pass of a line with its
 * 32-sprite and 34-slice limits, the overlay sprites and kept sprite lines. */
#include <immintrin.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"
#include "runtime/console/ppu/ppu_render_internal.h"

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

/* Sprites whose Y may cover row `row` at height `tallest`, bit i for
 * sprite i, thirty-two at a time: OAM is read afresh on every line (title
 * code may change it in place), in fewer loads than comparing it with a
 * kept copy would take. Each 32-bit lane of OAM is one sprite's X/Y word and
 * attribute word; the Y bytes are gathered into bytes, whose difference
 * from the row wraps as the row count does. */
__attribute__((target("avx2"))) static void sprite_rows_avx2(const Ppu* p, unsigned row, int tallest,
                                                             uint64_t cand[2]) {
  const __m256i rowv = _mm256_set1_epi8((char)row);
  const __m256i most = _mm256_set1_epi8((char)(tallest - 1));
  /* Register k of a group puts its sprites' Y bytes at bytes 4k-4k+3 of each half. */
#define PPU_PICK(k)                                                                                      \
  _mm256_setr_epi8(k == 0 ? 1 : -1, k == 0 ? 5 : -1, k == 0 ? 9 : -1, k == 0 ? 13 : -1, k == 1 ? 1 : -1,   \
                   k == 1 ? 5 : -1, k == 1 ? 9 : -1, k == 1 ? 13 : -1, k == 2 ? 1 : -1, k == 2 ? 5 : -1,   \
                   k == 2 ? 9 : -1, k == 2 ? 13 : -1, k == 3 ? 1 : -1, k == 3 ? 5 : -1, k == 3 ? 9 : -1,   \
                   k == 3 ? 13 : -1, k == 0 ? 1 : -1, k == 0 ? 5 : -1, k == 0 ? 9 : -1, k == 0 ? 13 : -1, \
                   k == 1 ? 1 : -1, k == 1 ? 5 : -1, k == 1 ? 9 : -1, k == 1 ? 13 : -1, k == 2 ? 1 : -1,   \
                   k == 2 ? 5 : -1, k == 2 ? 9 : -1, k == 2 ? 13 : -1, k == 3 ? 1 : -1, k == 3 ? 5 : -1,   \
                   k == 3 ? 9 : -1, k == 3 ? 13 : -1)
  const __m256i pick[4] = {PPU_PICK(0), PPU_PICK(1), PPU_PICK(2), PPU_PICK(3)};
#undef PPU_PICK
  /* Dword 4h+k of the gathered bytes holds sprites 8k+4h to 8k+4h+3. */
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  uint32_t m[4];
  for (int q = 0; q < 4; q++) {
    const __m256i* o = (const __m256i*)(p->oam + 64 * q);
    __m256i y = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(_mm256_loadu_si256(o), pick[0]),
                        _mm256_shuffle_epi8(_mm256_loadu_si256(o + 1), pick[1])),
        _mm256_or_si256(_mm256_shuffle_epi8(_mm256_loadu_si256(o + 2), pick[2]),
                        _mm256_shuffle_epi8(_mm256_loadu_si256(o + 3), pick[3])));
    y = _mm256_permutevar8x32_epi32(y, order);
    const __m256i d = _mm256_sub_epi8(rowv, y);
    m[q] = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, most), d));
  }
  cand[0] = (uint64_t)m[1] << 32 | m[0];
  cand[1] = (uint64_t)m[3] << 32 | m[2];
}

/* Test seam: 1 stores sprite slices pixel by pixel (the reference form of
 * the eight-word store). */
static int g_sprite_slice_reference;
void ppu_set_sprite_slice_reference(int on) { g_sprite_slice_reference = on != 0; }

/* Test seam: 1 makes lines that are not drawn fetch and draw their sprites
 * too, as drawn lines do. */
int ppu_sprite_state_lines_drawn;
void ppu_set_sprite_state_lines_draw(int on) { ppu_sprite_state_lines_drawn = on != 0; }

/* The sprite pass of a line; with draw 0 (a line that is only kept in step)
 * it makes the same decisions, flags and result but fetches no pixels: the
 * sprite line is filled again before any line is drawn. */

static int sprite_pass_run(Ppu* p, int L, int draw, uint64_t* regions);

int ppu_sprite_pass(Ppu* p, int L) { return sprite_pass_run(p, L, 1, NULL); }

int ppu_kept_line_reference_on;
void ppu_set_kept_line_reference(int on) { ppu_kept_line_reference_on = on != 0; }

/* Whether the sprite decisions of a line that is not drawn may be kept:
 * none of the widescreen sprite rules is in force. */
static int sprite_decisions_keepable(const Ppu* p) {
  return p->row_cache && !ppu_kept_line_reference_on && !(p->bg_left | p->bg_right) && !p->hud_sprite_limit &&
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

/* A kept sprite line's words over the line: a word no sprite wrote (0)
 * leaves the line's own. */
_Static_assert(PPU_SPRITE_COLUMNS % 16 == 0, "kept sprite words go sixteen at a time");
__attribute__((target("avx2"))) static void sprite_words_put_avx2(uint16_t* line, const uint16_t* words) {
  const __m256i zero = _mm256_setzero_si256();
  for (int x = 0; x < PPU_SPRITE_COLUMNS; x += 16) {
    const __m256i w = _mm256_loadu_si256((const __m256i*)(words + x));
    const __m256i old = _mm256_loadu_si256((const __m256i*)(line + x));
    _mm256_storeu_si256((__m256i*)(line + x), _mm256_blendv_epi8(w, old, _mm256_cmpeq_epi16(w, zero)));
  }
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
    if (ppu_simd >= 2) {
      sprite_words_put_avx2(line, slot->words);
    } else {
      const __m128i zero = _mm_setzero_si128();
      for (int x = 0; x < PPU_SPRITE_COLUMNS; x += 8) {
        const __m128i w = _mm_loadu_si128((const __m128i*)(slot->words + x));
        const __m128i none = _mm_cmpeq_epi16(w, zero);
        const __m128i old = _mm_loadu_si128((const __m128i*)(line + x));
        _mm_storeu_si128((__m128i*)(line + x), _mm_or_si128(_mm_and_si128(none, old), w));
      }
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
int ppu_sprite_pass_draw(Ppu* p, int L, int draw) {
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

/* The pass with the line's candidates found (found: the AVX2 scan's bits),
 * or finding them itself (found NULL). */
static int sprite_pass_found(Ppu* p, int L, int draw, uint64_t* regions, const uint64_t* found);

/* The AVX2 scan first, with only what it needs: most lines of most fields
 * have no sprite, and the pass's own setup costs more than the scan. */
static int sprite_pass_run(Ppu* p, int L, int draw, uint64_t* regions) {
  if (ppu_simd < 2) return sprite_pass_found(p, L, draw, regions, NULL);
  const PpuRegs* g = &p->r;
  const int sz = g->obsel >> 5, interlace = (g->setini >> 1) & 1;
  const int small = sprite_small_h[sz] >> interlace, large = sprite_large_h[sz] >> interlace;
  uint64_t cand[2];
  sprite_rows_avx2(p, (unsigned)(L - 1) & 0xFF, small > large ? small : large, cand);
  if (cand[0] | cand[1]) return sprite_pass_found(p, L, draw, regions, cand);
  if (!p->overlay_count) {
    p->overlay_line = 0;
    return 0;
  }
  return draw_overlay(p, L, (g->oamaddh & 0x80) ? (g->oamaddl >> 1) : 0);
}

static int sprite_pass_found(Ppu* p, int L, int draw, uint64_t* regions, const uint64_t* found) {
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
  if (found) {
    cand_half[0] = found[0];
    cand_half[1] = found[1];
  } else if (!sprite_row_possible(p, row_line & 0xFF, tallest_height)) {
    /* Most lines of most fields have no sprite. */
    return draw_overlay(p, L, first);
  }
  const __m128i tallest = _mm_set1_epi16((short)tallest_height);
  for (int q = 0; q < 8 && !found; q++) {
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
  PpuRowCache* tiles = tile_row_cache(p);
  PpuTileRow* tile_rows = tile_rows_of(tiles, 4);
  unsigned base = (unsigned)(g->obsel & 7) << 13;
  unsigned name_offset = (((unsigned)(g->obsel >> 3) & 3) + 1) << 12;
  /* Columns outside 0-255 that an edge record of the sprite layer keeps. */
  const PpuEdgeRecord* edge = (left || right) ? ppu_edge_for(p, 4, L) : NULL;
  int ea = -544, eb = 800;
  if (edge) ppu_edge_columns(p, edge, 4, &ea, &eb);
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
      uint64_t px8 = tile_row(p->vram, tiles, tile_rows, addr & ~7u, row & 7, 4, (uint16_t)(hf << 14));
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

