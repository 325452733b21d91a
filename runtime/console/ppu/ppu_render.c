/* The span renderer's line: the output, the colour tables, the
 * composition of main and sub screen with colour maths and brightness, and
 * kept lines. Its steps: window spans (ppu_render_windows.c), background
 * layers (ppu_render_bg.c) and sprites (ppu_render_obj.c). */
#include <immintrin.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"
#include "runtime/console/ppu/ppu_render_internal.h"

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
      p->colour_palette[i] = (uint16_t)(c & 0x7FFF);
    }
    p->palette_dirty = 0;
    /* Kept composed spans hold for the colours they were composed with
     * (the brightness is in their key). */
    if (changed && p->row_cache) p->row_cache->colour_stamp++;
  }
}

/* ---- the line ---- */

/* The backdrop words by vector stores: a block copy of a few hundred
 * bytes starts slowly, and three of these run for every drawn line (the
 * range ends one word past a multiple of four). */
void ppu_fill_line(uint16_t* line, int left, int right) {
  if (left > 544) left = 544;
  if (right > 544) right = 544;
  /* Rounded out to multiples of four by masks (a floor modulo of a power of two). */
  int a = -left - (-left & 3);
  int b = 255 + right;
  b += (4 - (b & 3)) & 3;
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

/* The 15-bit colours of n line words: scalar loads (the compiler's own
 * vector form of this loop extracts each index from a vector, slower). */
#if defined(__clang__)
#define PPU_SCALAR_LOOP
#else
#define PPU_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#endif
PPU_SCALAR_LOOP static void line_colours(const uint16_t* pal, const uint16_t* w,
                                                                        int n, uint16_t* out) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const uint16_t c0 = pal[w[x] & 0xFF], c1 = pal[w[x + 1] & 0xFF], c2 = pal[w[x + 2] & 0xFF],
                   c3 = pal[w[x + 3] & 0xFF];
    out[x] = c0;
    out[x + 1] = c1;
    out[x + 2] = c2;
    out[x + 3] = c3;
  }
  for (; x < n; x++) out[x] = pal[w[x] & 0xFF];
}

/* maths_span sixteen pixels at a time with AVX2, each colour channel in a
 * 16-bit lane: the 15-bit palette colours are read into a buffer first (a
 * vector load right after the scalar stores of its words would wait on
 * them), the
 * layers' maths bits come by a byte shuffle on the depth's low nibble, and
 * the guarded subtraction is a saturating one. The pixels left over go to
 * maths_span. */
static inline __attribute__((always_inline, target("avx2"))) void maths_span16_of(
    const Ppu* p, uint32_t* out, const uint16_t* mline, const uint16_t* sline, int n, const uint8_t* on,
    uint32_t keep, uint32_t fixed_spread, const uint8_t* T_sub, const int use_sub, const int sub_op, int mode0,
    const int full) {
  const uint16_t* pal = p->colour_palette;
  uint16_t mc[256], sc[256];
  uint8_t tab[16];
  for (int k = 0; k < 16; k++) tab[k] = on[k] ? 1 : 0;
  const __m256i on16 = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)tab));
  const __m256i on3 = _mm256_set1_epi16((short)(on[0x31] ? -1 : 0));
  const __m256i keepv = _mm256_set1_epi16((short)(keep ? -1 : 0));
  const __m256i c31 = _mm256_set1_epi16(31), nib = _mm256_set1_epi16(15), low = _mm256_set1_epi16(0xFF);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i f0 = _mm256_set1_epi16((short)(fixed_spread & 31));
  const __m256i f1 = _mm256_set1_epi16((short)((fixed_spread >> 10) & 31));
  const __m256i f2 = _mm256_set1_epi16((short)((fixed_spread >> 20) & 31));
  const __m256i half_on = _mm256_set1_epi16((short)(T_sub == p->half_table ? -1 : 0));
  const __m256i twice_b = _mm256_set1_epi16((short)(2 * (p->brightness_cached & 15)));
  const __m256i fifteen = _mm256_set1_epi16(15), by30 = _mm256_set1_epi16((short)2185);
  const __m256i d31 = _mm256_set1_epi16(0x31), d11 = _mm256_set1_epi16(0x11);
#define PPU_CHANNELS(src, x, c0, c1, c2)                                   \
  do {                                                                    \
    const __m256i v_ = _mm256_loadu_si256((const __m256i*)((src) + (x))); \
    c0 = _mm256_and_si256(v_, c31);                                       \
    c1 = _mm256_and_si256(_mm256_srli_epi16(v_, 5), c31);                 \
    c2 = _mm256_and_si256(_mm256_srli_epi16(v_, 10), c31);                \
  } while (0)
#define PPU_CHANNEL(m, a, o)                                                                           \
  do {                                                                                                 \
    const __m256i c_ = sub_op ? _mm256_subs_epu16(m, a) : _mm256_add_epi16(m, a);                      \
    const __m256i s_ = _mm256_blendv_epi8(_mm256_min_epu16(c_, c31), _mm256_srli_epi16(c_, 1), half);   \
    /* At full brightness (15 + 30 c) / 30 is c. */                                                   \
    const __m256i q_ =                                                                                 \
        full ? s_ : _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(s_, twice_b), fifteen), by30); \
    o = _mm256_or_si256(_mm256_slli_epi16(q_, 3), _mm256_srli_epi16(q_, 2));                           \
  } while (0)
  for (int c0 = 0; c0 < n; c0 += 256) {
    const int len = n - c0 < 256 ? n - c0 : 256, vec = len & ~15;
    const uint16_t* M = mline + c0;
    const uint16_t* S = sline + c0;
    uint32_t* o = out + c0;
    line_colours(pal, M, vec, mc);
    if (use_sub) line_colours(pal, S, vec, sc);
    for (int x = 0; x < vec; x += 16) {
      const __m256i m = _mm256_loadu_si256((const __m256i*)(M + x));
      const __m256i hi = _mm256_srli_epi16(m, 8);
      __m256i use = _mm256_sub_epi16(zero, _mm256_and_si256(_mm256_shuffle_epi8(on16, _mm256_and_si256(hi, nib)), low));
      if (mode0)
        use = _mm256_blendv_epi8(use, on3, _mm256_or_si256(_mm256_cmpeq_epi16(hi, d31), _mm256_cmpeq_epi16(hi, d11)));
      __m256i m0, m1, m2, a0 = f0, a1 = f1, a2 = f2;
      PPU_CHANNELS(mc, x, m0, m1, m2);
      m0 = _mm256_and_si256(m0, keepv);
      m1 = _mm256_and_si256(m1, keepv);
      m2 = _mm256_and_si256(m2, keepv);
      __m256i half = _mm256_and_si256(half_on, use);
      if (use_sub) {
        const __m256i s = _mm256_loadu_si256((const __m256i*)(S + x));
        const __m256i none = _mm256_cmpeq_epi16(_mm256_and_si256(s, low), zero);
        __m256i s0, s1, s2;
        PPU_CHANNELS(sc, x, s0, s1, s2);
        a0 = _mm256_blendv_epi8(s0, f0, none);
        a1 = _mm256_blendv_epi8(s1, f1, none);
        a2 = _mm256_blendv_epi8(s2, f2, none);
        half = _mm256_andnot_si256(none, half);
      }
      a0 = _mm256_and_si256(a0, use);
      a1 = _mm256_and_si256(a1, use);
      a2 = _mm256_and_si256(a2, use);
      __m256i o0, o1, o2;
      PPU_CHANNEL(m0, a0, o0);
      PPU_CHANNEL(m1, a1, o1);
      PPU_CHANNEL(m2, a2, o2);
      /* The unpacks interleave within halves: quarters 1 and 2 change
       * places first. */
      const __m256i gb = _mm256_permute4x64_epi64(_mm256_or_si256(_mm256_slli_epi16(o1, 8), o2), 0xD8);
      const __m256i rq = _mm256_permute4x64_epi64(o0, 0xD8);
      _mm256_storeu_si256((__m256i*)(o + x), _mm256_unpacklo_epi16(gb, rq));
      _mm256_storeu_si256((__m256i*)(o + x + 8), _mm256_unpackhi_epi16(gb, rq));
    }
    maths_span(p, o + vec, M + vec, S + vec, len - vec, on, keep, fixed_spread, T_sub, use_sub, sub_op);
  }
#undef PPU_CHANNELS
#undef PPU_CHANNEL
}

/* maths_span16 with its screen, operation and brightness fixed. */
__attribute__((target("avx2"))) static void maths_span16(const Ppu* p, uint32_t* out, const uint16_t* mline,
                                                         const uint16_t* sline, int n, const uint8_t* on,
                                                         uint32_t keep, uint32_t fixed_spread,
                                                         const uint8_t* T_sub, int use_sub, int sub_op,
                                                         int mode0) {
  const int full = (p->brightness_cached & 15) == 15;
#define PPU_MATHS(u, o, f) maths_span16_of(p, out, mline, sline, n, on, keep, fixed_spread, T_sub, u, o, mode0, f)
  switch ((use_sub ? 4 : 0) | (sub_op ? 2 : 0) | full) {
    case 0: PPU_MATHS(0, 0, 0); break;
    case 1: PPU_MATHS(0, 0, 1); break;
    case 2: PPU_MATHS(0, 1, 0); break;
    case 3: PPU_MATHS(0, 1, 1); break;
    case 4: PPU_MATHS(1, 0, 0); break;
    case 5: PPU_MATHS(1, 0, 1); break;
    case 6: PPU_MATHS(1, 1, 0); break;
    default: PPU_MATHS(1, 1, 1); break;
  }
#undef PPU_MATHS
}

int ppu_simd = -1;
static int simd_wanted = -1;

void ppu_simd_resolve(void) {
  int best = __builtin_cpu_supports("avx2") ? 2 : 1;
  ppu_simd = simd_wanted < 0 || simd_wanted > best ? best : simd_wanted;
}

int ppu_set_simd_level(int level) {
  simd_wanted = level;
  ppu_simd_resolve();
  return ppu_simd;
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
      if (m) {
        const uint32_t* pal = p->out_palette;
        const int n = b - a;
        int x = 0;
        for (; x + 4 <= n; x += 4) {
          const uint32_t c0 = pal[mline[x] & 0xFF], c1 = pal[mline[x + 1] & 0xFF];
          const uint32_t c2 = pal[mline[x + 2] & 0xFF], c3 = pal[mline[x + 3] & 0xFF];
          out[x] = c0;
          out[x + 1] = c1;
          out[x + 2] = c2;
          out[x + 3] = c3;
        }
        for (; x < n; x++) out[x] = pal[mline[x] & 0xFF];
      }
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
    if (ppu_simd >= 2) {
      maths_span16(p, out, mline, sline, b - a, on, keep, fixed_spread, T_sub, use_sub, sub_op, mode == 0);
    } else if (use_sub) {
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
    if (ppu_hud_rect_for(p, layer, L, &x0, &x1)) return 1;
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
  for (int layer = 0; layer < 4; layer++) hud[layer] = ppu_hud_rect_for(p, layer, L, &x0, &x1);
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
  if (!p->row_cache || ppu_row_cache_reference_on || ppu_kept_line_reference_on || ppu_side_depth != 0) return 0;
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
  ppu_build_plane_spread();
  if (ppu_simd < 0) ppu_simd_resolve();
  const PpuRegs* g = &p->r;
  ppu_update_mosaic_table(p);
  update_colour_tables(p);
  if (p->obj_dirty || p->obj_fill_left != p->pic_left || p->obj_fill_right != p->pic_right) {
    ppu_fill_line(p->obj_line, p->pic_left, p->pic_right);
    p->obj_fill_left = p->pic_left;
    p->obj_fill_right = p->pic_right;
    p->obj_dirty = 0;
  }
  if (p->plane[4].buffer) memset(p->obj_scratch, 0, sizeof p->obj_scratch);
  p->overlay_line = 0;
  const int drawing = draw && draw_enabled && p->picture;
  if (p->row_cache) p->row_cache->sprite_serial = 0;
  p->sprites_present =
      (g->inidisp & 0x80) ? 0 : (uint8_t)ppu_sprite_pass_draw(p, L, drawing || ppu_sprite_state_lines_drawn);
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
  ppu_fill_line(p->main_line, p->pic_left, p->pic_right);
  ppu_render_bgs(p, L, 0);
  if (p->post_layer && (p->bg_left || p->bg_right)) p->post_layer(p, L, 0, p->post_layer_user);
  int sub_drawn = 0;
  if (((g->cgwsel >> 4) & 3) != 3 && (g->cgwsel & 2) && (g->cgadsub & 0x3F)) {
    ppu_fill_line(p->sub_line, p->pic_left, p->pic_right);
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
    ppu_layer_spans_in(p, 5, -(int)p->pic_left, 256 + p->pic_right, &cw);
  else
    layer_spans(p, 5, L, &cw);
  compose(p, L, sub_drawn, &cw);
  if (hud_edges) hud_outside_columns(p, L, strip);
  if (layer_plane_active(p, 4, L)) ppu_plane_write(p, &p->plane[4], p->obj_scratch, L);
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
