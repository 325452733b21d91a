/* The per-pixel reference renderer: every BG mode, hi-res, EXTBG, direct
 * colour and pseudo-hires, composed pixel by pixel from the registers. */
#include <string.h>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"

/* Priority rows, front to back: layer (0-3 BG, 4 OBJ) and priority
 * (2 = either, for mode-7 BG1). */
typedef struct RefEntry {
  uint8_t layer, prio;
} RefEntry;

/* Row 10 of this kind never exists: the row number is the BG mode, or 8 and 9 for the two variants
   that reference_pixel picks. The lists need no backdrop entry, since falling off the end means
   the backdrop. */
static const RefEntry row0[] = {{4, 3}, {0, 1}, {1, 1}, {4, 2}, {0, 0}, {1, 0},
                                {4, 1}, {2, 1}, {3, 1}, {4, 0}, {2, 0}, {3, 0}};
static const RefEntry row1[] = {{4, 3}, {0, 1}, {1, 1}, {4, 2}, {0, 0},
                                {1, 0}, {4, 1}, {2, 1}, {4, 0}, {2, 0}};
/* Mode 1 with BGMODE bit 3 set: BG3's priority-1 tiles move in front of everything, the rest keeps
   the order of row1. */
static const RefEntry row8[] = {{2, 1}, {4, 3}, {0, 1}, {1, 1}, {4, 2},
                                {0, 0}, {1, 0}, {4, 1}, {4, 0}, {2, 0}};
/* Shared by modes 2 to 5, which differ only in their bit depths in row_bpp. */
static const RefEntry row2[] = {{4, 3}, {0, 1}, {4, 2}, {1, 1}, {4, 1}, {0, 0}, {4, 0}, {1, 0}};
static const RefEntry row6[] = {{4, 3}, {0, 1}, {4, 2}, {4, 1}, {0, 0}, {4, 0}};
static const RefEntry row7[] = {{4, 3}, {4, 2}, {4, 1}, {0, 2}, {4, 0}};
static const RefEntry row9[] = {{4, 3}, {4, 2}, {1, 1}, {4, 1}, {0, 2}, {4, 0}, {1, 0}};

/* Bits per pixel of BG1-BG4 by row (0 = no such layer). */
static const uint8_t row_bpp[10][4] = {
    {2, 2, 2, 2}, {4, 4, 2, 0}, {4, 4, 0, 0}, {8, 4, 0, 0}, {8, 2, 0, 0},
    {4, 2, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}, {4, 4, 2, 0}, {8, 7, 0, 0}};

/* Returns 1 where the window masks column x. Layers 0-3 are the BGs, 4 the sprites and 5 the
   colour window; each has four select bits: invert and enable of window 1, then invert and enable
   of window 2. */
int window_test(const Ppu* p, int layer, int x) {
  uint32_t sel = (uint32_t)p->r.w12sel | ((uint32_t)p->r.w34sel << 8) | ((uint32_t)p->r.wobjsel << 16);
  unsigned nib = (sel >> (4 * layer)) & 15;
  int en1 = (nib >> 1) & 1, inv1 = nib & 1, en2 = (nib >> 3) & 1, inv2 = (nib >> 2) & 1;
  /* Both edges are inclusive: 10 and 20 cover eleven columns. A left edge beyond the right one
     covers nothing, so its inverted form covers every column. */
  int w1 = (x >= p->r.wh[0] && x <= p->r.wh[1]) ^ inv1;
  int w2 = (x >= p->r.wh[2] && x <= p->r.wh[3]) ^ inv2;
  /* With neither window enabled the invert bits count for nothing and no column is masked. */
  if (!en1 && !en2) return 0;
  if (en1 && !en2) return w1;
  if (en2 && !en1) return w2;
  unsigned logic;
  if (layer < 4)
    logic = (p->r.wbglog >> (2 * layer)) & 3;
  else if (layer == 4)
    logic = p->r.wobjlog & 3;
  else
    logic = (p->r.wobjlog >> 2) & 3;
  switch (logic) {
    case 0: return w1 | w2;
    case 1: return w1 & w2;
    case 2: return w1 ^ w2;
    default: return !(w1 ^ w2);
  }
}

/* Rounds towards minus infinity, as columns left of the picture are negative: -1 and -8 give -1,
   -9 gives -2, where plain division would give 0 for -1. */
static inline int floor_div8(int v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

/* Tilemap word address for layer n at a (wrapped) pixel column and line. */
static uint16_t ref_map_address(const Ppu* p, int n, int column, int line, int tw, int th) {
  uint8_t sc = p->r.bgsc[n];
  unsigned a = (unsigned)(sc >> 2) * 1024u + (unsigned)((line / th) % 32) * 32u +
               (unsigned)((column / tw) % 32);
  /* A screen is 32 tiles wide and high, so the bit that selects the next screen is 256 for 8-pixel
     tiles and 512 for 16-pixel ones. */
  int hbit = tw == 16 ? 0x200 : 0x100, vbit = th == 16 ? 0x200 : 0x100;
  if (column & hbit) a += (sc & 1) * 1024u;
  if ((sc & 2) && (line & vbit)) a += (sc & 1) * 1024u + 1024u;
  return (uint16_t)(a & 0x7FFF);
}

/* Reads the BG3 map word that steers tile column t + 1 of an offset-per-tile layer. Row 1 lies
   eight lines below row 0, so with 16-pixel BG3 tiles both rows can come from the same map entry. */
uint16_t bg3_offset_entry(const Ppu* p, int t, int row) {
  int big = (p->r.bgmode >> 6) & 1;
  int ts = big ? 16 : 8;
  int column = (p->r.hofs[2] + 8 * t) & 0x3FF;
  int line = (p->r.vofs[2] + 8 * row) & 0x3FF;
  return p->vram[ref_map_address(p, 2, column, line, ts, ts)];
}

typedef struct BgPixel {
  int index; /* 0 transparent */
  int prio;
  int palette;
} BgPixel;

/* Takes one pixel of BG layer n through the HUD shift, mosaic, scroll, offset-per-tile, map and
   tile look-ups, in that order. Mosaic comes before scroll so that its blocks stay fixed to the
   screen. A transparent pixel returns all zeroes. */
static BgPixel bg_pixel(const Ppu* p, int n, int bpp, int x, int y, int screen) {
  BgPixel out = {0, 0, 0};
  const PpuRegs* g = &p->r;
  int mode = g->bgmode & 7;
  int X = x, Y = y;
  uint8_t win = screen ? g->tsw : g->tmw;
  if ((p->bg_left || p->bg_right) && !((win >> n) & 1) && n < 4) {
    /* HUD rectangles anchor the layer's edges to the picture's edges. */
    const uint8_t* rect = NULL;
    for (int k = 0; k < 2 && !rect; k++) {
      const uint8_t* r = p->hud_rect[n][k];
      /* A rectangle whose first line is 0 is unused; the last line is inclusive and the first
         match wins. */
      if (r[0] && y >= r[0] && y <= r[1]) rect = r;
    }
    if (rect && rect[2] != 0 && rect[2] < rect[3]) {
      /* With I = 64, J = 192 and 40 extra columns each side, x from -40 to 23 shows layer columns
         0-63, 64 to 191 stay in place, 232 to 295 show 192-255, and the gaps between are
         transparent. */
      int I = rect[2], J = rect[3], Lc = p->bg_left, Rc = p->bg_right;
      if (x < I - Lc)
        X = x + Lc;
      else if ((x >= I - Lc && x < I) || (x >= J && x < J + Rc))
        return out;
      else if (x >= J + Rc)
        X = x - Rc;
    }
  }
  int s = g->mosaic >> 4;
  int mos = ((g->mosaic >> n) & 1) && s != 0;
  int hires = mode == 5 || mode == 6;
  /* Hi-res column 2X + 1 is the main screen's, 2X the sub screen's. */
  int half = hires && screen == 0;
  if (mos) {
    int blk = s + 1;
    Y = ppu_mosaic_block_line(p, y);
    if (hires) {
      /* Blocks are blk columns of the 512-wide picture. */
      int h = 2 * X + half;
      /* For blocks of 3, X = 2 with half = 1 is h = 5, which snaps to 3, giving half = 1 and X =
         1. A block may therefore begin in either half of a column. */
      h -= ppu_floor_mod(h, blk);
      half = h & 1;
      X = (h - half) / 2;
    } else {
      /* The floor modulo keeps blocks aligned to column 0 in the left extra columns too: for size
         4, column -1 snaps to -4. */
      X = X - ppu_floor_mod(X, blk);
    }
  }
  int hscroll = g->hofs[n], vscroll = g->vofs[n];
  int column, line;
  if (hires) {
    column = 2 * (X + hscroll) + half;
    /* Each interlaced field shows (and is mosaicked over) its own lines. */
    int ly = Y;
    if (g->setini & 1) ly = p->field ? 2 * Y : 2 * Y + 1;
    line = ly + vscroll;
  } else {
    column = X + hscroll;
    line = Y + vscroll;
  }
  if (mode == 2 || mode == 4 || mode == 6) {
    /* t counts the tile edges crossed since screen column 0. With a scroll of 3, columns 0-4 give
       0 and column 5 gives 1. Only t > 0 reads an offset, so the leftmost tile and columns left of
       it keep the plain scroll. */
    int t = floor_div8(X + hscroll) - floor_div8(hscroll);
    if (t > 0) {
      uint16_t applies = n == 0 ? 0x2000 : 0x4000;
      uint16_t w0 = bg3_offset_entry(p, t - 1, 0);
      /* Mode 4 has a single word per tile, whose bit 15 says whether it replaces the vertical or
         the horizontal position; the other modes read one word for each. */
      if (mode == 4) {
        if (w0 & applies) {
          if (w0 & 0x8000)
            line = (w0 & 0x3FF) + Y;
          else
            column = ((w0 & 0x3F8) + 8 * t) | (column & 7);
        }
      } else {
        uint16_t w1 = bg3_offset_entry(p, t - 1, 1);
        if (w1 & applies) line = (w1 & 0x3FF) + Y + (mode == 6 ? vscroll : 0);
        if (w0 & applies) {
          /* The horizontal offset moves whole tiles only: the low bits of the old column survive,
             three for 8-pixel steps and four for the 16-pixel steps of hi-res. */
          if (mode == 2)
            column = ((w0 & 0x3F8) + 8 * t) | (column & 7);
          else
            column = ((t + ((w0 >> 3) & 0x7F)) * 16) | (column & 15);
        }
      }
    }
  }
  /* Wrapping here also makes negative positions non-negative, which the divisions in
     ref_map_address rely on. */
  column &= 0x3FF;
  line &= 0x3FF;
  int big = (g->bgmode >> (4 + n)) & 1;
  int th = big ? 16 : 8;
  int tw = (hires || big) ? 16 : 8;
  uint16_t word = p->vram[ref_map_address(p, n, column, line, tw, th)];
  int prio = (word >> 13) & 1;
  int hf = (word >> 14) & 1, vf = (word >> 15) & 1;
  unsigned tile = word & 0x3FF;
  /* A 16-pixel tile is built from neighbours, +1 to the right and +16 below. A flip swaps the
     halves as well as their pixels: flipped, the left half takes tile + 1. */
  if (tw == 16 && hf != ((column >> 3) & 1)) tile = (tile + 1) & 0x3FF;
  if (th == 16 && vf != ((line >> 3) & 1)) tile = (tile + 16) & 0x3FF;
  unsigned nba = (unsigned)g->bg12nba | ((unsigned)g->bg34nba << 8);
  unsigned charbase = (nba >> (4 * n)) & 15;
  /* A tile takes 4 words per bit of depth, so 8, 16 or 32 words; the character base moves in steps
     of 4096 words. */
  unsigned addr = tile * bpp * 4 + charbase * 4096 + (unsigned)(vf ? 7 - (line & 7) : (line & 7));
  int bit = hf ? (column & 7) : 7 - (column & 7);
  unsigned c = 0;
  /* Each word holds one row of two bit planes, the even plane in its low byte and the odd one in
     its high byte; the next pair lies 8 words on. */
  for (int plane = 0; plane < bpp; plane += 2) {
    uint16_t w = p->vram[(addr + 4 * plane) & 0x7FFF];
    c |= ((w >> bit) & 1u) << plane;
    c |= ((w >> (bit + 8)) & 1u) << (plane + 1);
  }
  /* Must be tested before the palette is added, or colour 0 of palette 3 would become a visible
     index. */
  if (!c) return out;
  /* In mode 0 each layer has its own 32 colours: colour 1 of palette 3 on BG3 is 1 + 3 * 4 + 2 *
     32 = 77. */
  int pal = (word >> 10) & 7;
  out.prio = prio;
  out.palette = pal;
  /* An 8-bit pixel is its own CGRAM index; the palette bits only feed
   * direct colour. */
  if (bpp == 8)
    out.index = (int)c;
  else
    out.index = (int)c + pal * (bpp == 2 ? 4 : 16) + (mode == 0 ? 32 * n : 0);
  return out;
}

/* Mode-7 texel at screen column X (after mosaic), 0 = transparent. */
static int mode7_texel(const Ppu* p, int X) {
  const PpuRegs* g = &p->r;
  int c = (g->m7sel & 1) ? 255 - X : X;
  int32_t A = (int16_t)g->m7a, C = (int16_t)g->m7c;
  /* Positions carry 8 fraction bits, and each column adds A and C to the line's start, so
     mode7_start must have run for this line. */
  int32_t X7 = p->m7_start_x + c * A, Y7 = p->m7_start_y + c * C;
  int xs = X7 >> 8, ys = Y7 >> 8;
  if (!(g->m7sel & 0x80) || (xs >= 0 && xs <= 1023 && ys >= 0 && ys <= 1023)) {
    /* The low bytes of VRAM hold the 128x128 tile map and the high bytes the texels. X7 = $1234 is
       tile column 2 (>> 11), pixel 2 within it (>> 8, AND 7). The masks wrap positions outside the
       field. */
    unsigned tile = p->vram[(((Y7 >> 11) & 127) * 128 + ((X7 >> 11) & 127)) & 0x7FFF] & 0xFF;
    return p->vram[(tile * 64 + ((Y7 >> 8) & 7) * 8 + ((X7 >> 8) & 7)) & 0x7FFF] >> 8;
  }
  /* Outside the 1024x1024 field, with wrapping off, this bit repeats tile 0; without it the
     outside is transparent. */
  if (g->m7sel & 0x40) return p->vram[((Y7 >> 8) & 7) * 8 + ((X7 >> 8) & 7)] >> 8;
  return 0;
}

static int mode7_column(const Ppu* p, int x, int mosaic_bit) {
  int s = p->r.mosaic >> 4;
  if (((p->r.mosaic >> mosaic_bit) & 1) && s != 0) x -= ppu_floor_mod(x, s + 1);
  return x;
}

static void mode7_start(Ppu* p, int y) {
  const PpuRegs* g = &p->r;
  int32_t X0 = sext13(g->m7x), Y0 = sext13(g->m7y);
  int32_t H = sext13(g->m7hofs), V = sext13(g->m7vofs);
  int32_t dx = H - X0, dy = V - Y0;
  /* Keeps ten bits and the sign from bit 13, so 1500 becomes 476 and -1500 becomes -476. */
  dx = (dx & 0x2000) ? (dx | ~0x3FF) : (dx & 0x3FF);
  dy = (dy & 0x2000) ? (dy | ~0x3FF) : (dy & 0x3FF);
  int l = y;
  int s = g->mosaic >> 4;
  /* BG1's bit gives the vertical mosaic of EXTBG's BG2 as well. */
  if ((g->mosaic & 1) && s != 0) l = ppu_mosaic_block_line(p, y);
  l &= 0xFF;
  /* The flip follows the mosaic, so blocks are formed in screen lines. */
  if (g->m7sel & 2) l = 255 - l;
  int32_t A = (int16_t)g->m7a, B = (int16_t)g->m7b, C = (int16_t)g->m7c, D = (int16_t)g->m7d;
  /* Each product loses its low six bits on its own before the sum: two products of 63 add 0,
     whereas masking their sum would leave 64. */
  p->m7_start_x = ((dx * A) & ~63) + ((B * l) & ~63) + ((dy * B) & ~63) + X0 * 256;
  p->m7_start_y = ((dx * C) & ~63) + ((l * D) & ~63) + ((dy * D) & ~63) + Y0 * 256;
}

static void colour_of(uint16_t c, uint32_t* r, uint32_t* g, uint32_t* b) {
  *r = c & 31;
  *g = (c >> 5) & 31;
  *b = (c >> 10) & 31;
}

/* Walks the priority row front to back and returns the first opaque pixel's colour and its layer
   id: 0-3 for a BG, 4 or 6 for sprites, 5 for the backdrop. The sprite line must already hold this
   line's sprites. */
int reference_pixel(const Ppu* p, int x, int y, int screen, uint32_t* r, uint32_t* g,
                    uint32_t* b) {
  const PpuRegs* rg = &p->r;
  int mode = rg->bgmode & 7;
  int rowno = mode;
  if ((rg->bgmode & 15) == 9) rowno = 8;
  if (mode == 7 && (rg->setini & 0x40)) rowno = 9;
  const RefEntry* row;
  int count;
  switch (rowno) {
    case 0: row = row0; count = (int)(sizeof row0 / sizeof row0[0]); break;
    case 1: row = row1; count = (int)(sizeof row1 / sizeof row1[0]); break;
    case 8: row = row8; count = (int)(sizeof row8 / sizeof row8[0]); break;
    case 6: row = row6; count = (int)(sizeof row6 / sizeof row6[0]); break;
    case 7: row = row7; count = (int)(sizeof row7 / sizeof row7[0]); break;
    case 9: row = row9; count = (int)(sizeof row9 / sizeof row9[0]); break;
    default: row = row2; count = (int)(sizeof row2 / sizeof row2[0]); break;
  }
  uint8_t en = (screen ? rg->ts : rg->tm) & ppu_layer_mask;
  uint8_t win = screen ? rg->tsw : rg->tmw;
  /* Most BG layers stand in the row twice, once per priority, so their pixel is fetched once and
     then compared with each entry. */
  BgPixel cache[4];
  uint8_t have[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; i++) {
    int n = row[i].layer;
    if (!((en >> n) & 1)) continue;
    if (((win >> n) & 1) && window_test(p, n, x)) continue;
    if (n == 4) {
      uint16_t e = p->obj_line[x + PPU_LINE_ORIGIN];
      /* The top four bits are 2, 6, 10 or 14 for sprite priorities 0 to 3. The fill word $0500 has
         0 there and so matches no entry. */
      if ((e >> 12) != 4u * row[i].prio + 2u) continue;
      int index = e & 0xFF;
      uint16_t over = p->overlay_line ? p->overlay_colour[x + PPU_LINE_ORIGIN] : 0;
      if ((over & 0x8000) && (e & 0x400) && !(e & 0x900))
        colour_of(over & 0x7FFF, r, g, b);
      else
        colour_of(p->cgram[index], r, g, b);
      /* Sprites of palettes 0-3 (indices 128-191) get id 6, which the caller's test for ids below
         6 keeps out of colour maths. */
      return index < 192 ? 6 : 4;
    }
    if (!have[n]) {
      have[n] = 1;
      if (mode == 7) {
        int t = mode7_texel(p, mode7_column(p, x, n));
        BgPixel px = {0, 0, 0};
        if (n == 0) {
          px.index = t;
        } else {
          /* BG2 of EXTBG reads the same texel as BG1, with bit 7 as its priority instead of part
             of the colour. */
          px.index = t & 0x7F;
          px.prio = t >> 7;
        }
        cache[n] = px;
      } else {
        int bpp = row_bpp[rowno][n];
        BgPixel none = {0, 0, 0};
        cache[n] = bpp ? bg_pixel(p, n, bpp, x, y, screen) : none;
      }
    }
    BgPixel px = cache[n];
    if (!px.index) continue;
    if (row[i].prio != 2 && px.prio != row[i].prio) continue;
    int bpp = row_bpp[rowno][n];
    if (bpp == 8 && (rg->cgwsel & 1)) {
      /* Direct colour unpacks the pixel as BBGGGRRR: $E5 gives red 20, green 16 and blue 24, and
         an odd palette number adds 2 to red. */
      unsigned c = (unsigned)px.index;
      unsigned pal = mode == 7 ? 0u : (unsigned)px.palette;
      *r = ((c & 7) << 2) | ((pal & 1) << 1);
      *g = (((c >> 3) & 7) << 2) | (((pal >> 1) & 1) << 1);
      *b = (((c >> 6) & 3) << 3) | (((pal >> 2) & 1) << 2);
    } else {
      colour_of(p->cgram[px.index & 0xFF], r, g, b);
    }
    return n;
  }
  colour_of(p->cgram[0], r, g, b);
  return 5;
}

static inline uint32_t out_pixel(uint32_t r, uint32_t g, uint32_t b, unsigned bright) {
  return ((uint32_t)ppu_colour_value(r, bright) << 16) |
         ((uint32_t)ppu_colour_value(g, bright) << 8) | ppu_colour_value(b, bright);
}

/* 5-bit components of one pixel. */
typedef struct Rgb5 {
  uint32_t r, g, b;
} Rgb5;

static inline uint32_t clamp5(int32_t c) { return (uint32_t)(c < 0 ? 0 : (c > 31 ? 31 : c)); }

/* CGADSUB's operation on a pixel and its operand, halved when asked. */
static Rgb5 colour_maths(uint8_t cgadsub, Rgb5 a, Rgb5 op, int halve) {
  int32_t r, g, b;
  if (cgadsub & 0x80) {
    r = (int32_t)a.r - (int32_t)op.r;
    g = (int32_t)a.g - (int32_t)op.g;
    b = (int32_t)a.b - (int32_t)op.b;
  } else {
    r = (int32_t)(a.r + op.r);
    g = (int32_t)(a.g + op.g);
    b = (int32_t)(a.b + op.b);
  }
  /* Halving comes before the clamp: 20 + 20 gives 20, where clamping first would give 15. */
  if (halve) {
    r >>= 1;
    g >>= 1;
    b >>= 1;
  }
  Rgb5 out = {clamp5(r), clamp5(g), clamp5(b)};
  return out;
}

/* Writes line y (from 1) to the picture and, on a hi-res line with a hi-res buffer, the sub-screen
   halves to that buffer. */
void ppu_reference_line(Ppu* p, int y) {
  const PpuRegs* g = &p->r;
  int mode = g->bgmode & 7;
  int pseudo = (g->setini >> 3) & 1;
  int hires_line = pseudo || mode == 5 || mode == 6;
  int flagged = 0;
  if (p->hires && y >= 1 && y <= 240 && hires_line) {
    p->hires_flags[y % 240] = 1;
    p->hires_any = 1;
    flagged = 1;
  }
  if (mode == 7) mode7_start(p, y);
  uint32_t* row = p->picture + (size_t)(y - 1) * (p->pitch / 4);
  uint32_t* hrow = flagged ? p->hires + (size_t)(y - 1) * (p->hires_pitch / 4) : NULL;
  unsigned bright = g->inidisp & 15;
  int L = p->bg_left, R = p->bg_right;
  unsigned keep_sel = (g->cgwsel >> 6) & 3, math_sel = (g->cgwsel >> 4) & 3;
  int use_sub = (g->cgwsel >> 1) & 1;
  const Rgb5 fixed = {g->fixed_colour & 31u, (g->fixed_colour >> 5) & 31u, (g->fixed_colour >> 10) & 31u};
  /* Picture columns beyond the drawn ones are black. */
  int width = p->pic_left + 256 + p->pic_right;
  for (int i = 0; i < width; i++)
    if (i < p->pic_left - L || i >= p->pic_left + 256 + R) {
      row[i] = 0;
      if (hrow) hrow[i] = 0;
    }
  /* The hi-res sub-screen half of a column is output between the main
   * pixels of the column to its left and its own, and the colour-maths
   * stage is still set up for the left one: its decision (maths on, clip,
   * operand kind, halving) applies, with this column's sub-screen pixel in
   * place of the main pixel and the left main pixel (before clipping and
   * maths) as the screen operand. Left of the first column the stage is
   * idle: no maths, no clip. */
  Rgb5 prev_main = {0, 0, 0};
  int prev_maths = 0, prev_clipped = 0, prev_fixed = 0, prev_halve = 0;
  for (int x = -L; x <= 255 + R; x++) {
    Rgb5 main = {0, 0, 0}, sub = {0, 0, 0};
    /* Under forced blank both colours stay black and no layer is read. */
    if (!(g->inidisp & 0x80)) {
      Rgb5 raw;
      int ml = reference_pixel(p, x, y, 0, &raw.r, &raw.g, &raw.b);
      main = raw;
      int in = window_test(p, 5, x);
      /* Values 1 and 2 black out the main colour outside and inside the colour window, 3
         everywhere, 0 nowhere. */
      int clipped = keep_sel == 3 || (keep_sel == 2 && in) || (keep_sel == 1 && !in);
      if (clipped) main.r = main.g = main.b = 0;
      /* A math_sel of 3 matches none of the cases, so maths is off for the whole line. */
      int maths = ml < 6 && ((g->cgadsub >> ml) & 1) &&
                  (math_sel == 0 || (math_sel == 1 && in) || (math_sel == 2 && !in));
      int sl = 5;
      if (hires_line || (maths && use_sub)) sl = reference_pixel(p, x, y, 1, &sub.r, &sub.g, &sub.b);
      int fixed_operand = !use_sub || sl == 5;
      /* No halving for a clipped pixel, nor where the sub screen shows only its backdrop and the
         fixed colour stands in for it. */
      int halve = (g->cgadsub & 0x40) && !clipped && !(use_sub && sl == 5);
      if (maths) main = colour_maths(g->cgadsub, main, fixed_operand ? fixed : sub, halve);
      if (!hires_line) {
        sub = main;
      } else if (hrow) {
        if (prev_clipped) sub.r = sub.g = sub.b = 0;
        if (prev_maths) sub = colour_maths(g->cgadsub, sub, prev_fixed ? fixed : prev_main, prev_halve);
      }
      /* Saved only after the sub-screen half has used the left column's values; raw is the main
         colour before clipping and maths. */
      prev_main = raw;
      prev_maths = maths;
      prev_clipped = clipped;
      prev_fixed = fixed_operand;
      prev_halve = halve;
    }
    row[p->pic_left + x] = out_pixel(main.r, main.g, main.b, bright);
    if (hrow) hrow[p->pic_left + x] = out_pixel(sub.r, sub.g, sub.b, bright);
  }
}
