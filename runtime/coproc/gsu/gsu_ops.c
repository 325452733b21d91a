/* The opcode table gsu_step dispatches through: the control and prefix
 * opcodes. An opcode without its handler yet runs as NOP and is counted. */
#include "runtime/coproc/gsu/gsu.h"

uint8_t gsu_immediate(SuperFx* g) {
  const uint8_t v = g->r.pipeline;
  g->r.r[15].value++;
  g->r.pipeline = gsu_fetch(g, g->r.r[15].value);
  return v;
}

void gsu_write_reg(SuperFx* g, unsigned n, uint16_t v) {
  g->r.r[n & 15].value = v;
  g->r.r[n & 15].written = 1;
}

void gsu_clear_prefix(SuperFx* g) {
  g->r.sfr &= (uint16_t)~(GSU_SFR_ALT1 | GSU_SFR_ALT2 | GSU_SFR_B);
  g->r.sreg = g->r.dreg = 0;
}

static void op_unfilled(SuperFx* g, uint8_t op) {
  (void)op;
  g->unfilledOps++;
  gsu_clear_prefix(g);
}

static void op_stop(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_stop(g);
  gsu_clear_prefix(g);
}

static void op_nop(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_clear_prefix(g);
}

static void op_cache(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t base = g->r.r[15].value & 0xFFF0;
  if (base != g->r.cbr) {
    g->r.cbr = base;
    gsu_invalidate_cache(g);
  }
  gsu_clear_prefix(g);
}

static void op_alt(SuperFx* g, uint8_t op) {
  static const uint16_t k_set[3] = {GSU_SFR_ALT1, GSU_SFR_ALT2, GSU_SFR_ALT1 | GSU_SFR_ALT2};
  g->r.sfr = (uint16_t)((g->r.sfr & ~GSU_SFR_B) | k_set[op - 0x3D]);
}

static void op_to(SuperFx* g, uint8_t op) {
  if (g->r.sfr & GSU_SFR_B) {
    gsu_write_reg(g, op & 15, g->r.r[g->r.sreg].value); /* MOVE */
    gsu_clear_prefix(g);
  } else {
    g->r.dreg = op & 15;
  }
}

static void op_with(SuperFx* g, uint8_t op) {
  g->r.sreg = g->r.dreg = op & 15;
  g->r.sfr |= GSU_SFR_B;
}

static void op_from(SuperFx* g, uint8_t op) {
  if (g->r.sfr & GSU_SFR_B) {
    const uint16_t v = g->r.r[op & 15].value; /* MOVES */
    gsu_write_reg(g, g->r.dreg, v);
    g->r.sfr &= (uint16_t)~(GSU_SFR_OV | GSU_SFR_S | GSU_SFR_Z);
    if (v & 0x80) g->r.sfr |= GSU_SFR_OV;
    if (v & 0x8000) g->r.sfr |= GSU_SFR_S;
    if (!v) g->r.sfr |= GSU_SFR_Z;
    gsu_clear_prefix(g);
  } else {
    g->r.sreg = op & 15;
  }
}

/* IWT in ALT0; LM and SM (ALT1-3) come with the rest of the instruction set. */
static void op_iwt(SuperFx* g, uint8_t op) {
  if (g->r.sfr & (GSU_SFR_ALT1 | GSU_SFR_ALT2)) {
    op_unfilled(g, op);
    return;
  }
  const uint8_t lo = gsu_immediate(g);
  const uint8_t hi = gsu_immediate(g);
  gsu_write_reg(g, op & 15, (uint16_t)(lo | hi << 8));
  gsu_clear_prefix(g);
}

GsuOp gsu_ops[256];

static void fill(unsigned from, unsigned to, GsuOp f) {
  for (unsigned i = from; i <= to; i++) gsu_ops[i] = f;
}

__attribute__((constructor)) static void gsu_ops_init(void) {
  fill(0x00, 0xFF, op_unfilled);
  gsu_ops[0x00] = op_stop;
  gsu_ops[0x01] = op_nop;
  gsu_ops[0x02] = op_cache;
  fill(0x10, 0x1F, op_to);
  fill(0x20, 0x2F, op_with);
  fill(0x3D, 0x3F, op_alt);
  fill(0xB0, 0xBF, op_from);
  fill(0xF0, 0xFF, op_iwt);
}
