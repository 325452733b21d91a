/* The HG51B's arithmetic, logic, shifts, rotates and multiplier, with their
 * flags. Values are 24 bits; the flags of an addition or subtraction come
 * from the 32-bit intermediate. */
#include "runtime/coproc/cx4/cx4_ops.h"

static const unsigned kPreshift[4] = {0, 1, 8, 16};

uint32_t cx4_preshift(const Cx4* c, uint16_t w) {
  return (c->cpu.a << kPreshift[(w >> 8) & 3]) & CX4_WORD;
}

static void set_nz(Cx4Cpu* p, uint32_t r) {
  p->n = (uint8_t)((r >> 23) & 1);
  p->z = (uint8_t)((r & CX4_WORD) == 0);
}

static uint32_t add(Cx4Cpu* p, uint32_t a, uint32_t b) {
  const uint32_t r = a + b;
  set_nz(p, r);
  p->c = (uint8_t)(r > CX4_WORD);
  p->v = (uint8_t)(((~(a ^ b) & (a ^ r)) >> 23) & 1);
  return r & CX4_WORD;
}

/* V uses the addition-style term NOT(x XOR y) AND (x XOR r), as the chip
 * does; so 1 - 2 gives V = 1. */
static uint32_t sub(Cx4Cpu* p, uint32_t x, uint32_t y) {
  const uint32_t r = x - y;
  set_nz(p, r);
  p->c = (uint8_t)((int32_t)r >= 0);
  p->v = (uint8_t)(((~(x ^ y) & (x ^ r)) >> 23) & 1);
  return r & CX4_WORD;
}

static int32_t signed24(uint32_t v) { return (int32_t)(v << 8) >> 8; }

/* Counts of 25-31 leave A alone; 24 shifts everything out. */
static uint32_t shift(unsigned op, uint32_t a, unsigned n) {
  if (n == 0 || n > 24) return a;
  switch (op >> 1) {
    case 0x18: return n == 24 ? 0 : a >> n;                             /* logical right */
    case 0x19: return (uint32_t)(signed24(a) >> n) & CX4_WORD;          /* arithmetic */
    case 0x1A: return n == 24 ? a : ((a >> n) | (a << (24 - n))) & CX4_WORD; /* rotate */
    default: return n == 24 ? 0 : (a << n) & CX4_WORD;                  /* left */
  }
}

void cx4_alu(Cx4* c, unsigned op, uint16_t w, uint32_t b) {
  Cx4Cpu* p = &c->cpu;
  b &= CX4_WORD;
  switch (op) {
    case 0x12: case 0x13: (void)sub(p, b, cx4_preshift(c, w)); return;
    case 0x14: case 0x15: (void)sub(p, cx4_preshift(c, w), b); return;
    case 0x20: case 0x21: p->a = add(p, cx4_preshift(c, w), b); return;
    case 0x22: case 0x23: p->a = sub(p, b, cx4_preshift(c, w)); return;
    case 0x24: case 0x25: p->a = sub(p, cx4_preshift(c, w), b); return;
    case 0x26: case 0x27:
      p->product = (uint64_t)((int64_t)signed24(p->a) * signed24(b)) & 0xFFFFFFFFFFFFull;
      return;
    case 0x16: /* sign extension: high byte 0x59 from 8 bits, 0x5A from 16 */
      if (((w >> 8) & 3) == 1) p->a = (uint32_t)(int32_t)(int8_t)p->a & CX4_WORD;
      else if (((w >> 8) & 3) == 2) p->a = (uint32_t)(int32_t)(int16_t)p->a & CX4_WORD;
      else return;
      break;
    case 0x28: case 0x29: p->a = ~(cx4_preshift(c, w) ^ b) & CX4_WORD; break;
    case 0x2A: case 0x2B: p->a = cx4_preshift(c, w) ^ b; break;
    case 0x2C: case 0x2D: p->a = cx4_preshift(c, w) & b; break;
    case 0x2E: case 0x2F: p->a = cx4_preshift(c, w) | b; break;
    default: p->a = shift(op, p->a, b & 31); break; /* 0x30-0x37 */
  }
  set_nz(p, p->a);
}
