/* The GSU's instruction handlers, one family per file (gsu_ops_*.c,
 * gsu_plot.c), and what they share. gsu_ops.c lays them out in the
 * dispatch table. Every handler ends by clearing the prefix unless the
 * instruction keeps it (branches, TO/FROM without B, WITH, ALT1-3). */
#ifndef QUILLON_COPROC_GSU_OPS_H
#define QUILLON_COPROC_GSU_OPS_H

#include "runtime/coproc/gsu/gsu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ALT0-ALT3 from the ALT1 (bit 0) and ALT2 (bit 1) flags. */
static inline unsigned gsu_alt(const SuperFx* g) { return (g->r.sfr >> 8) & 3u; }
/* "With ALT1": ALT1 or ALT3. */
static inline bool gsu_alt1(const SuperFx* g) { return g->r.sfr & GSU_SFR_ALT1; }
static inline uint16_t gsu_sreg(const SuperFx* g) { return g->r.r[g->r.sreg].value; }
static inline void gsu_flag(SuperFx* g, uint16_t bit, bool on) {
  g->r.sfr = (uint16_t)(on ? g->r.sfr | bit : g->r.sfr & ~bit);
}
/* S and Z of a 16-bit result. */
static inline void gsu_sz(SuperFx* g, uint16_t v) {
  gsu_flag(g, GSU_SFR_S, v & 0x8000);
  gsu_flag(g, GSU_SFR_Z, v == 0);
}
/* Dreg <- v with S/Z, then the prefix cleared: the common tail. */
static inline void gsu_result(SuperFx* g, uint16_t v) {
  gsu_write_reg(g, g->r.dreg, v);
  gsu_sz(g, v);
  gsu_clear_prefix(g);
}
uint16_t gsu_immediate16(SuperFx* g);
/* COLOR and GETC: the plot option's nibble rules. */
void gsu_set_colour(SuperFx* g, uint8_t v);
/* PLOT's transparency rule for the current colour and plot option. */
bool gsu_plot_transparent(const SuperFx* g);
/* Both pixel caches into RAM, secondary first. */
void gsu_plot_flush(SuperFx* g);
/* The pixel at (x, y) in RAM, read plane by plane without cost or caches. */
uint8_t gsu_plot_peek(const SuperFx* g, uint8_t x, uint8_t y);

/* Control, prefixes, branches and moves (gsu_ops.c). */
void gsu_op_stop(SuperFx* g, uint8_t op);
void gsu_op_nop(SuperFx* g, uint8_t op);
void gsu_op_cache(SuperFx* g, uint8_t op);
void gsu_op_branch(SuperFx* g, uint8_t op);
void gsu_op_to(SuperFx* g, uint8_t op);
void gsu_op_with(SuperFx* g, uint8_t op);
void gsu_op_from(SuperFx* g, uint8_t op);
void gsu_op_alt(SuperFx* g, uint8_t op);
void gsu_op_loop(SuperFx* g, uint8_t op);
void gsu_op_link(SuperFx* g, uint8_t op);
void gsu_op_jmp(SuperFx* g, uint8_t op);
void gsu_op_inc(SuperFx* g, uint8_t op);
void gsu_op_dec(SuperFx* g, uint8_t op);

/* The ALU: arithmetic, logic, shifts, byte moves, multiplication
 * (gsu_ops_alu.c). */
void gsu_op_lsr(SuperFx* g, uint8_t op);
void gsu_op_rol(SuperFx* g, uint8_t op);
void gsu_op_swap(SuperFx* g, uint8_t op);
void gsu_op_not(SuperFx* g, uint8_t op);
void gsu_op_add(SuperFx* g, uint8_t op);
void gsu_op_sub(SuperFx* g, uint8_t op);
void gsu_op_merge(SuperFx* g, uint8_t op);
void gsu_op_and(SuperFx* g, uint8_t op);
void gsu_op_mult(SuperFx* g, uint8_t op);
void gsu_op_sex(SuperFx* g, uint8_t op);
void gsu_op_asr(SuperFx* g, uint8_t op);
void gsu_op_ror(SuperFx* g, uint8_t op);
void gsu_op_lob(SuperFx* g, uint8_t op);
void gsu_op_fmult(SuperFx* g, uint8_t op);
void gsu_op_hib(SuperFx* g, uint8_t op);
void gsu_op_or(SuperFx* g, uint8_t op);

/* Loads, stores and the ROM buffer (gsu_ops_mem.c). */
void gsu_op_store(SuperFx* g, uint8_t op);
void gsu_op_load(SuperFx* g, uint8_t op);
void gsu_op_sbk(SuperFx* g, uint8_t op);
void gsu_op_ibt(SuperFx* g, uint8_t op);
void gsu_op_iwt(SuperFx* g, uint8_t op);
void gsu_op_getc(SuperFx* g, uint8_t op);
void gsu_op_getb(SuperFx* g, uint8_t op);

/* The plotting unit (gsu_plot.c). */
void gsu_op_plot(SuperFx* g, uint8_t op);
void gsu_op_color(SuperFx* g, uint8_t op);

#ifdef __cplusplus
}
#endif

#endif
