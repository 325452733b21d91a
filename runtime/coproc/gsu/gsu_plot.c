/* The plotting unit: PLOT and RPIX through the two pixel caches into the
 * game-pak RAM bitmap, in the console's planar character format, and the
 * colour register's nibble rules. */
#include "runtime/coproc/gsu/gsu_ops.h"
#include "runtime/coproc/gsu/gsu_replay.h"

/* Turns plotted pixels into planar bytes in the game-pak RAM and reads them back. A plot gathers
   up to eight pixels of one character row in the primary cache; when the row changes or fills up,
   the secondary cache is written out and the primary moves into its place. Reading a pixel first
   flushes both caches, since it takes its bits from RAM. Addresses follow SCMR, SCBR and POR as
   they stand at the flush, not at the plot. */
static unsigned depth(const SuperFx* g) { return g->r.scmr & 3; }
static unsigned planes(const SuperFx* g) {
  static const uint8_t k_planes[4] = {2, 4, 4, 8};
  return k_planes[depth(g)];
}

/* Plane 0's byte of the pixel row at (x, y); plane i is at + (i >> 1) * 16
 * + (i & 1). */
static uint32_t row_address(const SuperFx* g, uint8_t x, uint8_t y) {
  /* Height code from SCMR bits 5 and 2: 0, 1 and 2 give columns of 16, 20 and 24 characters, 3 the
     layout in blocks of 16 by 16. With code 1, x = 17 and y = 10 give character 2 * 20 + 1 = 41. */
  const unsigned h = (g->r.scmr >> 4 & 2) | (g->r.scmr >> 2 & 1);
  uint32_t c;
  if ((g->r.por & 0x10) || h == 3)
    c = (uint32_t)(y & 0x80) << 2 | (uint32_t)(x & 0x80) << 1 | (uint32_t)(y & 0x78) << 1 | ((x >> 3) & 0xF);
  else
    c = (uint32_t)(x >> 3) * (h == 0 ? 16 : h == 1 ? 20 : 24) + ((y >> 3) & 0x1F);
  return 0x700000u + (uint32_t)g->r.scbr * 1024 + c * 8 * planes(g) + (uint32_t)(y & 7) * 2;
}

static uint32_t plane_address(uint32_t row, unsigned i) { return row + (i >> 1) * 16 + (i & 1); }

static bool in_ram_banks(uint32_t a) { return (a >> 16) == 0x70 || (a >> 16) == 0x71; }

static void flush(SuperFx* g, GsuPixelCache* c) {
  if (!c->mask) return;
  const uint32_t row = row_address(g, (uint8_t)((c->key & 31) * 8), (uint8_t)(c->key >> 5));
  for (unsigned i = 0; i < planes(g); i++) {
    const uint32_t a = plane_address(row, i);
    uint8_t v = 0;
    for (unsigned j = 0; j < 8; j++) v |= (uint8_t)(((c->pixels[j] >> i) & 1) << j);
    /* A partly filled row keeps the RAM bits of its unplotted pixels, at the cost of one more
       access per plane. */
    if (c->mask != 0xFF) {
      gsu_spend(g, gsu_access(g));
      v = (uint8_t)((gsu_bus_read(g, a) & ~c->mask) | (v & c->mask));
    }
    gsu_spend(g, gsu_access(g));
    if (in_ram_banks(a) && g->ram) g->ram[a & g->ramMask] = v;
  }
  c->mask = 0;
}

/* The secondary is written out and the primary takes its place. */
static void move_primary(SuperFx* g) {
  GsuPixelCache* p = &g->r.pixel[0];
  flush(g, &g->r.pixel[1]);
  g->r.pixel[1] = *p;
  /* Only the mask is emptied: the key stays, so more pixels of the same row go on collecting
     without another move. */
  p->mask = 0;
}

bool gsu_plot_transparent(const SuperFx* g) {
  const uint8_t por = g->r.por, colr = g->r.colr;
  if (por & 1) return false;
  if (depth(g) != 3 || (por & 8)) return (colr & 0xF) == 0;
  return colr == 0;
}

static void plot(SuperFx* g) {
  const uint8_t x = (uint8_t)g->r.r[1].value, y = (uint8_t)g->r.r[2].value;
  /* The test sees COLR before dithering, and a skipped pixel still advances R1. */
  if (!gsu_plot_transparent(g)) {
    uint8_t v = g->r.colr;
    if ((g->r.por & 2) && depth(g) != 3) v = ((x ^ y) & 1) ? v >> 4 : v & 0xF;
    const uint16_t key = (uint16_t)(y << 5 | ((x >> 3) & 0x1F));
    GsuPixelCache* p = &g->r.pixel[0];
    if (key != p->key) {
      move_primary(g);
      p->key = key;
    }
    const unsigned j = 7 - (x & 7);
    p->pixels[j] = v;
    p->mask |= (uint8_t)(1u << j);
    if (p->mask == 0xFF) move_primary(g);
  }
  gsu_write_reg(g, 1, (uint16_t)(g->r.r[1].value + 1));
}

static void read_pixel(SuperFx* g) {
  /* The secondary holds the older pixels, so it goes first; where both caches cover the same row,
     the newer ones then win. */
  flush(g, &g->r.pixel[1]);
  flush(g, &g->r.pixel[0]);
  const uint8_t x = (uint8_t)g->r.r[1].value, y = (uint8_t)g->r.r[2].value;
  const uint32_t row = row_address(g, x, y);
  uint16_t v = 0;
  for (unsigned i = 0; i < planes(g); i++) {
    gsu_spend(g, gsu_access(g));
    v |= (uint16_t)(((gsu_bus_read(g, plane_address(row, i)) >> (7 - (x & 7))) & 1) << i);
  }
  gsu_write_reg(g, g->r.dreg, v);
  gsu_sz(g, v);
}

void gsu_plot_flush(SuperFx* g) {
  flush(g, &g->r.pixel[1]);
  flush(g, &g->r.pixel[0]);
}

/* Reads RAM only: pixels still in the caches are missed unless gsu_plot_flush ran first. */
uint8_t gsu_plot_peek(const SuperFx* g, uint8_t x, uint8_t y) {
  const uint32_t row = row_address(g, x, y);
  uint8_t v = 0;
  for (unsigned i = 0; i < planes(g); i++)
    v |= (uint8_t)(((gsu_bus_read(g, plane_address(row, i)) >> (7 - (x & 7))) & 1) << i);
  return v;
}

/* PLOT; with ALT1, RPIX. */
void gsu_op_plot(SuperFx* g, uint8_t op) {
  (void)op;
  const bool wide = gsu_in_replay(g);
  if (gsu_alt1(g)) wide ? gsu_replay_rpix(g) : read_pixel(g);
  else wide ? gsu_replay_plot(g) : plot(g);
  gsu_clear_prefix(g);
}

void gsu_set_colour(SuperFx* g, uint8_t v) {
  /* With COLR 0xA0 and v 0x5C, POR bit 2 gives 0xA5, bit 3 alone 0xAC, and neither 0x5C. */
  if (g->r.por & 4) g->r.colr = (uint8_t)((g->r.colr & 0xF0) | v >> 4);
  else if (g->r.por & 8) g->r.colr = (uint8_t)((g->r.colr & 0xF0) | (v & 0x0F));
  else g->r.colr = v;
}

/* COLOR; with ALT1, CMODE. */
void gsu_op_color(SuperFx* g, uint8_t op) {
  (void)op;
  if (gsu_alt1(g)) g->r.por = gsu_sreg(g) & 0x1F;
  else gsu_set_colour(g, (uint8_t)gsu_sreg(g));
  gsu_clear_prefix(g);
}
