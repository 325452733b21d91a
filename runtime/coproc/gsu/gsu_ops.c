/* The opcode table gsu_step dispatches through, and the control, prefix,
 * branch and move instructions. */
#include "runtime/coproc/gsu/gsu_ops.h"

/* Runs the GSU's control, prefix, branch and move instructions and maps each opcode byte to its
   handler. The pipeline holds the byte at R15, so taking an immediate means consuming that byte,
   advancing R15 and fetching the next. Jumps only write R15 and leave the pipeline byte as it is.
   TO, WITH, FROM and ALT leave register choices and flags for the instruction that follows, and
   gsu_clear_prefix returns them to the defaults. */
uint8_t gsu_immediate(SuperFx* g) {
  const uint8_t v = g->r.pipeline;
  g->r.r[15].value++;
  g->r.pipeline = gsu_fetch(g, g->r.r[15].value);
  return v;
}

uint16_t gsu_immediate16(SuperFx* g) {
  /* Read in its own statement because C leaves the order of two calls within one expression open;
     bytes $34, $12 must give $1234. */
  const uint8_t lo = gsu_immediate(g);
  return (uint16_t)(lo | gsu_immediate(g) << 8);
}

void gsu_write_reg(SuperFx* g, unsigned n, uint16_t v) {
  g->r.r[n & 15].value = v;
  g->r.r[n & 15].written = 1;
}

void gsu_clear_prefix(SuperFx* g) {
  g->r.sfr &= (uint16_t)~(GSU_SFR_ALT1 | GSU_SFR_ALT2 | GSU_SFR_B);
  /* Without a prefix, both source and destination are R0. */
  g->r.sreg = g->r.dreg = 0;
}

void gsu_op_stop(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_stop(g);
  gsu_clear_prefix(g);
}

void gsu_op_nop(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_clear_prefix(g);
}

void gsu_op_cache(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t base = g->r.r[15].value & 0xFFF0;
  /* Repeating CACHE at the same base keeps the lines already loaded, so a loop containing it does
     not refetch them. */
  if (base != g->r.cbr) {
    g->r.cbr = base;
    gsu_invalidate_cache(g);
  }
  gsu_clear_prefix(g);
}

/* BRA and the ten conditions, by opcode - 5; the prefix is kept. */
void gsu_op_branch(SuperFx* g, uint8_t op) {
  /* Fetched even when the branch is not taken, since R15 must pass the offset byte. The target
     counts from the byte after it: an offset of $FE at $8001 leads to $8002 - 2 = $8000. */
  const int8_t offset = (int8_t)gsu_immediate(g);
  const uint16_t f = g->r.sfr;
  const bool s = f & GSU_SFR_S, ov = f & GSU_SFR_OV, z = f & GSU_SFR_Z, cy = f & GSU_SFR_CY;
  bool taken;
  switch (op) {
    case 0x05: taken = true; break;
    case 0x06: taken = s == ov; break;
    case 0x07: taken = s != ov; break;
    case 0x08: taken = !z; break;
    case 0x09: taken = z; break;
    case 0x0A: taken = !s; break;
    case 0x0B: taken = s; break;
    case 0x0C: taken = !cy; break;
    case 0x0D: taken = cy; break;
    case 0x0E: taken = !ov; break;
    default: taken = ov; break;
  }
  if (taken) gsu_write_reg(g, 15, (uint16_t)(g->r.r[15].value + offset));
}

void gsu_op_to(SuperFx* g, uint8_t op) {
  /* B, set by WITH, turns TO into a move that leaves S, Z, CY and OV alone; without B it only
     names the destination. */
  if (g->r.sfr & GSU_SFR_B) {
    gsu_write_reg(g, op & 15, gsu_sreg(g)); /* MOVE */
    gsu_clear_prefix(g);
  } else {
    g->r.dreg = op & 15;
  }
}

void gsu_op_with(SuperFx* g, uint8_t op) {
  g->r.sreg = g->r.dreg = op & 15;
  g->r.sfr |= GSU_SFR_B;
}

void gsu_op_from(SuperFx* g, uint8_t op) {
  if (g->r.sfr & GSU_SFR_B) {
    const uint16_t v = g->r.r[op & 15].value; /* MOVES */
    /* OV takes bit 7 while gsu_result takes S from bit 15, so $0080 sets OV and clears S. */
    gsu_flag(g, GSU_SFR_OV, v & 0x80);
    gsu_result(g, v);
  } else {
    g->r.sreg = op & 15;
  }
}

void gsu_op_alt(SuperFx* g, uint8_t op) {
  static const uint16_t k_set[3] = {GSU_SFR_ALT1, GSU_SFR_ALT2, GSU_SFR_ALT1 | GSU_SFR_ALT2};
  /* The ALT bits are ORed in, so ALT1 followed by ALT2 acts as ALT3. Clearing B makes a later TO
     or FROM a plain prefix again, while Sreg and Dreg stay as chosen. */
  g->r.sfr = (uint16_t)((g->r.sfr & ~GSU_SFR_B) | k_set[op - 0x3D]);
}

void gsu_op_loop(SuperFx* g, uint8_t op) {
  (void)op;
  /* The count is lowered before the test: R12 = 1 falls through, while R12 = 0 wraps to $FFFF and
     keeps looping. */
  const uint16_t v = (uint16_t)(g->r.r[12].value - 1);
  gsu_write_reg(g, 12, v);
  gsu_sz(g, v);
  if (v) gsu_write_reg(g, 15, g->r.r[13].value);
  gsu_clear_prefix(g);
}

void gsu_op_link(SuperFx* g, uint8_t op) {
  /* With R15 at $8001, LINK #4 stores the return address $8005 in R11. */
  gsu_write_reg(g, 11, (uint16_t)(g->r.r[15].value + (op & 15)));
  gsu_clear_prefix(g);
}

/* JMP Rn; with ALT1, LJMP: the bank from Rn, the address from Sreg. */
void gsu_op_jmp(SuperFx* g, uint8_t op) {
  const uint16_t rn = g->r.r[op & 15].value;
  if (gsu_alt1(g)) {
    const uint16_t pc = gsu_sreg(g);
    g->r.pbr = rn & 0x7F;
    gsu_write_reg(g, 15, pc);
    g->r.cbr = pc & 0xFFF0;
    /* Unconditional, unlike CACHE, because the bank may change while the base stays equal. */
    gsu_invalidate_cache(g);
  } else {
    gsu_write_reg(g, 15, rn);
  }
  gsu_clear_prefix(g);
}

/* INC and DEC work on Rn itself, not on Dreg. */
static void step_reg(SuperFx* g, uint8_t op, int delta) {
  const uint16_t v = (uint16_t)(g->r.r[op & 15].value + delta);
  gsu_write_reg(g, op & 15, v);
  /* Only S and Z change: $FFFF + 1 gives 0 with Z set and CY untouched. */
  gsu_sz(g, v);
  gsu_clear_prefix(g);
}

void gsu_op_inc(SuperFx* g, uint8_t op) { step_reg(g, op, 1); }
void gsu_op_dec(SuperFx* g, uint8_t op) { step_reg(g, op, -1); }

/* All 256 entries are filled, so no opcode finds a null handler. Handlers take the register from
   the low nibble, and ranges stop short where another instruction uses the slot: $DF is GETC, not
   INC R15. */
const GsuOp gsu_ops[256] = {
    [0x00] = gsu_op_stop,
    [0x01] = gsu_op_nop,
    [0x02] = gsu_op_cache,
    [0x03] = gsu_op_lsr,
    [0x04] = gsu_op_rol,
    [0x05 ... 0x0F] = gsu_op_branch,
    [0x10 ... 0x1F] = gsu_op_to,
    [0x20 ... 0x2F] = gsu_op_with,
    [0x30 ... 0x3B] = gsu_op_store,
    [0x3C] = gsu_op_loop,
    [0x3D ... 0x3F] = gsu_op_alt,
    [0x40 ... 0x4B] = gsu_op_load,
    [0x4C] = gsu_op_plot,
    [0x4D] = gsu_op_swap,
    [0x4E] = gsu_op_color,
    [0x4F] = gsu_op_not,
    [0x50 ... 0x5F] = gsu_op_add,
    [0x60 ... 0x6F] = gsu_op_sub,
    [0x70] = gsu_op_merge,
    [0x71 ... 0x7F] = gsu_op_and,
    [0x80 ... 0x8F] = gsu_op_mult,
    [0x90] = gsu_op_sbk,
    [0x91 ... 0x94] = gsu_op_link,
    [0x95] = gsu_op_sex,
    [0x96] = gsu_op_asr,
    [0x97] = gsu_op_ror,
    [0x98 ... 0x9D] = gsu_op_jmp,
    [0x9E] = gsu_op_lob,
    [0x9F] = gsu_op_fmult,
    [0xA0 ... 0xAF] = gsu_op_ibt,
    [0xB0 ... 0xBF] = gsu_op_from,
    [0xC0] = gsu_op_hib,
    [0xC1 ... 0xCF] = gsu_op_or,
    [0xD0 ... 0xDE] = gsu_op_inc,
    [0xDF] = gsu_op_getc,
    [0xE0 ... 0xEE] = gsu_op_dec,
    [0xEF] = gsu_op_getb,
    [0xF0 ... 0xFF] = gsu_op_iwt,
};
