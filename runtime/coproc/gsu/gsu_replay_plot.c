/* PLOT and RPIX inside a widescreen replay: straight into the lent back
 * buffers, a pixel per column of the wider picture, without the caches. */
#include "runtime/coproc/gsu/gsu_ops.h"
#include "runtime/coproc/gsu/gsu_replay.h"

void gsu_replay_plot(SuperFx* g) {
  const GsuWide* w = &g->wide;
  const uint16_t x = g->r.r[1].value;
  const uint8_t y = (uint8_t)g->r.r[2].value;
  if (!gsu_plot_transparent(g) && x < w->width && y < w->rows) {
    uint8_t v = g->r.colr;
    if ((g->r.por & 2) && (g->r.scmr & 3) != 3) v = ((((uint16_t)(x - w->extra)) ^ y) & 1) ? v >> 4 : v & 0xF;
    const uint32_t i = (uint32_t)y * w->width + x;
    w->drawColour[i] = v;
    w->drawCoverage[i] = v != 0;
  }
  gsu_write_reg(g, 1, (uint16_t)(x + 1));
}

void gsu_replay_rpix(SuperFx* g) {
  const GsuWide* w = &g->wide;
  const uint16_t x = g->r.r[1].value;
  const uint8_t y = (uint8_t)g->r.r[2].value;
  const uint16_t v = (x < w->width && y < w->rows) ? w->drawColour[(uint32_t)y * w->width + x] : 0;
  gsu_write_reg(g, g->r.dreg, v);
  gsu_sz(g, v);
}
