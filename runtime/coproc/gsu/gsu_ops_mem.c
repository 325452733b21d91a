/* Loads and stores through the RAM buffer, and the reads of the ROM
 * buffer. Words keep their high byte at the address XOR 1. */
#include "runtime/coproc/gsu/gsu_ops.h"

static uint16_t read_word(SuperFx* g, uint16_t address) {
  g->r.ramAddr = address;
  const uint8_t lo = gsu_ram_read(g, address);
  return (uint16_t)(lo | gsu_ram_read(g, address ^ 1) << 8);
}

static void write_word(SuperFx* g, uint16_t address, uint16_t v) {
  g->r.ramAddr = address;
  gsu_ram_write(g, address, (uint8_t)v);
  gsu_ram_write(g, address ^ 1, (uint8_t)(v >> 8));
}

/* STW (Rn) ; with ALT1, STB. */
void gsu_op_store(SuperFx* g, uint8_t op) {
  const uint16_t address = g->r.r[op & 15].value;
  const uint16_t v = gsu_sreg(g);
  if (gsu_alt1(g)) {
    g->r.ramAddr = address;
    gsu_ram_write(g, address, (uint8_t)v);
  } else {
    write_word(g, address, v);
  }
  gsu_clear_prefix(g);
}

/* LDW (Rn); with ALT1, LDB. Flags unchanged. */
void gsu_op_load(SuperFx* g, uint8_t op) {
  const uint16_t address = g->r.r[op & 15].value;
  uint16_t v;
  if (gsu_alt1(g)) {
    g->r.ramAddr = address;
    v = gsu_ram_read(g, address);
  } else {
    v = read_word(g, address);
  }
  gsu_write_reg(g, g->r.dreg, v);
  gsu_clear_prefix(g);
}

void gsu_op_sbk(SuperFx* g, uint8_t op) {
  (void)op;
  const uint16_t v = gsu_sreg(g);
  gsu_ram_write(g, g->r.ramAddr, (uint8_t)v);
  gsu_ram_write(g, g->r.ramAddr ^ 1, (uint8_t)(v >> 8));
  gsu_clear_prefix(g);
}

/* IBT; with ALT1 (or ALT3), LMS; with ALT2, SMS: the short address is the
 * immediate times 2. */
void gsu_op_ibt(SuperFx* g, uint8_t op) {
  const unsigned alt = gsu_alt(g);
  const uint8_t imm = gsu_immediate(g);
  if (alt == 0) gsu_write_reg(g, op & 15, (uint16_t)(int16_t)(int8_t)imm);
  else if (alt == 2) write_word(g, (uint16_t)(imm * 2), g->r.r[op & 15].value);
  else gsu_write_reg(g, op & 15, read_word(g, (uint16_t)(imm * 2)));
  gsu_clear_prefix(g);
}

/* IWT; with ALT1 (or ALT3), LM; with ALT2, SM. */
void gsu_op_iwt(SuperFx* g, uint8_t op) {
  const unsigned alt = gsu_alt(g);
  const uint16_t imm = gsu_immediate16(g);
  if (alt == 0) gsu_write_reg(g, op & 15, imm);
  else if (alt == 2) write_word(g, imm, g->r.r[op & 15].value);
  else gsu_write_reg(g, op & 15, read_word(g, imm));
  gsu_clear_prefix(g);
}

/* GETC (ALT0, ALT1), RAMB (ALT2), ROMB (ALT3). */
void gsu_op_getc(SuperFx* g, uint8_t op) {
  (void)op;
  switch (gsu_alt(g)) {
    case 2:
      gsu_wait_ram(g);
      g->r.rambr = gsu_sreg(g) & 1;
      break;
    case 3:
      gsu_wait_rom(g);
      g->r.rombr = gsu_sreg(g) & 0x7F;
      break;
    default:
      gsu_wait_rom(g);
      gsu_set_colour(g, g->r.romByte);
      break;
  }
  gsu_clear_prefix(g);
}

/* GETB, GETBH (ALT1), GETBL (ALT2), GETBS (ALT3). Flags unchanged. */
void gsu_op_getb(SuperFx* g, uint8_t op) {
  (void)op;
  gsu_wait_rom(g);
  const uint8_t b = g->r.romByte;
  const uint16_t s = gsu_sreg(g);
  uint16_t v;
  switch (gsu_alt(g)) {
    case 0: v = b; break;
    case 1: v = (uint16_t)(b << 8 | (s & 0xFF)); break;
    case 2: v = (uint16_t)((s & 0xFF00) | b); break;
    default: v = (uint16_t)(int16_t)(int8_t)b; break;
  }
  gsu_write_reg(g, g->r.dreg, v);
  gsu_clear_prefix(g);
}
