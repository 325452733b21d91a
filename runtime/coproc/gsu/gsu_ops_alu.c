/* The ALU instructions: arithmetic with carry and overflow, logic, shifts,
 * byte moves and the 8-bit and fixed-point multiplications. The "#n" forms
 * (ALT2, ALT3) take the opcode's register number itself as the operand. */
#include "runtime/coproc/gsu/gsu_ops.h"

static uint16_t operand(const SuperFx* g, uint8_t op) {
  return (g->r.sfr & GSU_SFR_ALT2) ? (uint16_t)(op & 15) : g->r.r[op & 15].value;
}

void gsu_op_lsr(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t s = gsu_sreg(g);
  gsu_flag(g, GSU_SFR_CY, s & 1);
  gsu_result(g, s >> 1);
}

void gsu_op_rol(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t s = gsu_sreg(g);
  const uint16_t v = (uint16_t)(s << 1 | ((g->r.sfr & GSU_SFR_CY) ? 1 : 0));
  gsu_flag(g, GSU_SFR_CY, s & 0x8000);
  gsu_result(g, v);
}

void gsu_op_ror(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t s = gsu_sreg(g);
  const uint16_t v = (uint16_t)(((g->r.sfr & GSU_SFR_CY) ? 0x8000 : 0) | s >> 1);
  gsu_flag(g, GSU_SFR_CY, s & 1);
  gsu_result(g, v);
}

/* ASR; with ALT1, DIV2, which differs only at $FFFF (giving 0). */
void gsu_op_asr(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t s = gsu_sreg(g);
  gsu_flag(g, GSU_SFR_CY, s & 1);
  const uint16_t v = (gsu_alt1(g) && s == 0xFFFF) ? 0 : (uint16_t)((int16_t)s >> 1);
  gsu_result(g, v);
}

void gsu_op_swap(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t s = gsu_sreg(g);
  gsu_result(g, (uint16_t)(s << 8 | s >> 8));
}

void gsu_op_not(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_result(g, (uint16_t)~gsu_sreg(g));
}

void gsu_op_sex(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_result(g, (uint16_t)(int16_t)(int8_t)gsu_sreg(g));
}

/* LOB and HIB: the byte's own bit 7 is the sign. */
static void byte_result(SuperFx* g, uint16_t v) {
  gsu_write_reg(g, g->r.dreg, v);
  gsu_flag(g, GSU_SFR_S, v & 0x80);
  gsu_flag(g, GSU_SFR_Z, v == 0);
  gsu_clear_prefix(g);
}

void gsu_op_lob(SuperFx* g, uint8_t op) {
  (void)op;
  byte_result(g, gsu_sreg(g) & 0xFF);
}

void gsu_op_hib(SuperFx* g, uint8_t op) {
  (void)op;
  byte_result(g, gsu_sreg(g) >> 8);
}

void gsu_op_add(SuperFx* g, uint8_t op) {
  const uint32_t s = gsu_sreg(g), o = operand(g, op);
  const uint32_t r = s + o + (gsu_alt1(g) && (g->r.sfr & GSU_SFR_CY) ? 1 : 0);
  gsu_flag(g, GSU_SFR_OV, (~(s ^ o) & (o ^ r)) & 0x8000);
  gsu_flag(g, GSU_SFR_CY, r > 0xFFFF);
  gsu_result(g, (uint16_t)r);
}

/* SUB, SBC (ALT1), SUB #n (ALT2) and CMP (ALT3, which keeps Dreg). */
void gsu_op_sub(SuperFx* g, uint8_t op) {
  const unsigned alt = gsu_alt(g);
  const int32_t s = gsu_sreg(g), o = alt == 2 ? op & 15 : g->r.r[op & 15].value;
  const int32_t r = s - o - (alt == 1 && !(g->r.sfr & GSU_SFR_CY) ? 1 : 0);
  gsu_flag(g, GSU_SFR_OV, ((s ^ o) & 0x8000) && ((s ^ r) & 0x8000));
  gsu_flag(g, GSU_SFR_CY, r >= 0);
  gsu_sz(g, (uint16_t)r);
  if (alt != 3) gsu_write_reg(g, g->r.dreg, (uint16_t)r);
  gsu_clear_prefix(g);
}

void gsu_op_merge(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t r = (uint16_t)((g->r.r[7].value & 0xFF00) | g->r.r[8].value >> 8);
  gsu_write_reg(g, g->r.dreg, r);
  gsu_flag(g, GSU_SFR_OV, r & 0xC0C0);
  gsu_flag(g, GSU_SFR_S, r & 0x8080);
  gsu_flag(g, GSU_SFR_CY, r & 0xE0E0);
  gsu_flag(g, GSU_SFR_Z, r & 0xF0F0);
  gsu_clear_prefix(g);
}

/* AND; with ALT1, BIC (Sreg AND NOT operand). */
void gsu_op_and(SuperFx* g, uint8_t op) {
  const uint16_t o = operand(g, op);
  gsu_result(g, gsu_sreg(g) & (gsu_alt1(g) ? (uint16_t)~o : o));
}

/* OR; with ALT1, XOR. */
void gsu_op_or(SuperFx* g, uint8_t op) {
  const uint16_t o = operand(g, op);
  gsu_result(g, gsu_alt1(g) ? gsu_sreg(g) ^ o : gsu_sreg(g) | o);
}

/* MULT (signed 8 x 8); with ALT1, UMULT. Without fast multiply one more
 * cycle. */
void gsu_op_mult(SuperFx* g, uint8_t op) {
  const uint8_t a = (uint8_t)gsu_sreg(g), b = (uint8_t)operand(g, op);
  const uint16_t p = gsu_alt1(g) ? (uint16_t)(a * b) : (uint16_t)((int8_t)a * (int8_t)b);
  gsu_result(g, p);
  if (!(g->r.cfgr & 0x20)) gsu_spend(g, gsu_cycle(g));
}

/* FMULT: the high word of Sreg x R6; with ALT1, LMULT also keeps the low
 * word in R4. */
void gsu_op_fmult(SuperFx* g, uint8_t op) {
  (void)op;
  const int32_t p = (int32_t)(int16_t)gsu_sreg(g) * (int16_t)g->r.r[6].value;
  if (gsu_alt1(g)) gsu_write_reg(g, 4, (uint16_t)p);
  gsu_flag(g, GSU_SFR_CY, p & 0x8000);
  gsu_result(g, (uint16_t)((uint32_t)p >> 16));
  gsu_spend(g, gsu_cycle(g) * ((g->r.cfgr & 0x20) ? 3 : 7));
}
