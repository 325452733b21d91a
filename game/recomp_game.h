/* What generated game code uses besides runtime/exec/contract/recomp_helpers.h: the
 * register and ALU effects of single instructions. The fixed sequences
 * (prologue, boundary, guards, calls, tail jumps, returns, aliases) come from
 * the helper header and are never re-implemented here.
 * The rules the generated code follows beyond those sequences are listed
 * at the top of the helper header.
 */
#ifndef QUILLON_GAME_RECOMP_GAME_H
#define QUILLON_GAME_RECOMP_GAME_H

#include <stdint.h>

#include "runtime/exec/contract/recomp_helpers.h"

static inline void gm_nz(CpuState* c, uint16_t v, int w) {
  if (w == 1)
    rh_set_nz8(c, (uint8_t)v);
  else
    rh_set_nz16(c, v);
}

/* A gets v (only its low byte with an 8-bit access; B stays). */
static inline void gm_load_a(CpuState* c, uint16_t v, int w) {
  if (w == 1) {
    c->a = (uint16_t)((c->a & 0xFF00) | (v & 0xFF));
  } else {
    c->a = v;
  }
  gm_nz(c, v, w);
}
/* 8-bit accumulator result of a shift or step of A. */
static inline void gm_acc(CpuState* c, uint16_t v) { c->a = (uint16_t)((c->a & 0xFF00) | (v & 0xFF)); }

/* X or Y gets v at the assumed index width. */
static inline void gm_load_x(CpuState* c, uint16_t* r, uint16_t v, int w) {
  *r = w == 1 ? (uint16_t)(v & 0xFF) : v;
  gm_nz(c, *r, w);
}

/* Register-only instructions: the widths are tested at run time. */
static inline void gm_transfer_x(CpuState* c, uint16_t* r, uint16_t v) {
  gm_load_x(c, r, v, c->flag_x ? 1 : 2);
}
static inline void gm_transfer_a(CpuState* c, uint16_t v) { gm_load_a(c, v, c->flag_m ? 1 : 2); }
static inline void gm_step_x(CpuState* c, uint16_t* r, int step) {
  gm_load_x(c, r, (uint16_t)(*r + step), c->flag_x ? 1 : 2);
}

static inline void gm_set_i(CpuState* c, uint8_t on) {
  c->flag_i = on;
  c->p = (uint8_t)((c->p & 0xFB) | on << 2);
}
static inline void gm_set_d(CpuState* c, uint8_t on) {
  c->flag_d = on;
  c->p = (uint8_t)((c->p & 0xF7) | on << 3);
}

static inline uint16_t gm_mask(int w) { return w == 1 ? 0xFF : 0xFFFF; }
static inline uint16_t gm_sign(int w) { return w == 1 ? 0x80 : 0x8000; }

static inline uint16_t gm_inc(CpuState* c, uint16_t v, int w) {
  v = (uint16_t)((v + 1) & gm_mask(w));
  gm_nz(c, v, w);
  return v;
}
static inline uint16_t gm_dec(CpuState* c, uint16_t v, int w) {
  v = (uint16_t)((v - 1) & gm_mask(w));
  gm_nz(c, v, w);
  return v;
}
static inline uint16_t gm_asl(CpuState* c, uint16_t v, int w) {
  v &= gm_mask(w);
  rh_set_c(c, (v & gm_sign(w)) != 0);
  v = (uint16_t)((v << 1) & gm_mask(w));
  gm_nz(c, v, w);
  return v;
}
static inline uint16_t gm_lsr(CpuState* c, uint16_t v, int w) {
  v &= gm_mask(w);
  rh_set_c(c, v & 1);
  v = (uint16_t)(v >> 1);
  gm_nz(c, v, w);
  return v;
}
static inline uint16_t gm_rol(CpuState* c, uint16_t v, int w) {
  v &= gm_mask(w);
  uint16_t in = c->flag_c ? 1 : 0;
  rh_set_c(c, (v & gm_sign(w)) != 0);
  v = (uint16_t)(((v << 1) | in) & gm_mask(w));
  gm_nz(c, v, w);
  return v;
}
static inline uint16_t gm_ror(CpuState* c, uint16_t v, int w) {
  v &= gm_mask(w);
  uint16_t in = c->flag_c ? gm_sign(w) : 0;
  rh_set_c(c, v & 1);
  v = (uint16_t)((v >> 1) | in);
  gm_nz(c, v, w);
  return v;
}

static inline void gm_compare(CpuState* c, uint16_t r, uint16_t v, int w) {
  uint16_t m = gm_mask(w);
  r &= m;
  v &= m;
  rh_set_c(c, r >= v);
  gm_nz(c, (uint16_t)((r - v) & m), w);
}

/* BIT: Z from A AND v; the memory forms also take N and V from v. */
static inline void gm_bit(CpuState* c, uint16_t v, int w, int immediate) {
  uint16_t m = gm_mask(w);
  uint16_t z = (uint16_t)(c->a & v & m) == 0;
  c->flag_z = (uint8_t)z;
  c->p = (uint8_t)((c->p & 0xFD) | z << 1);
  if (!immediate) {
    c->flag_n = (v & gm_sign(w)) != 0;
    c->p = (uint8_t)((c->p & 0x7F) | c->flag_n << 7);
    rh_set_v(c, (v & (w == 1 ? 0x40 : 0x4000)) != 0);
  }
}

/* TSB and TRB: Z from A AND v; the result sets or clears A's bits in v. */
static inline uint16_t gm_test_bits(CpuState* c, uint16_t v, int w, int set) {
  uint16_t m = gm_mask(w);
  uint16_t z = (uint16_t)(c->a & v & m) == 0;
  c->flag_z = (uint8_t)z;
  c->p = (uint8_t)((c->p & 0xFD) | z << 1);
  return (uint16_t)((set ? v | c->a : v & ~c->a) & m);
}

/* ADC and SBC (v already complemented for SBC): binary, or decimal digit by
 * digit when D is set (W65C816S data sheet; V from the sum before the top
 * digit's adjustment). */
static inline void gm_add(CpuState* c, uint16_t v, int w, int subtract) {
  uint32_t m = gm_mask(w), a = c->a & m, b = v & m, carry = c->flag_c ? 1 : 0, r;
  uint32_t sign = gm_sign(w);
  int overflow;
  if (!c->flag_d) {
    r = a + b + carry;
    overflow = (~(a ^ b) & (a ^ r) & sign) != 0;
    carry = r > m;
    r &= m;
  } else {
    int digits = w == 1 ? 2 : 4;
    uint32_t pre = 0;
    r = 0;
    for (int i = 0; i < digits; i++) {
      uint32_t shift = 4 * (uint32_t)i;
      uint32_t t = ((a >> shift) & 0xF) + ((b >> shift) & 0xF) + carry;
      if (i == digits - 1) pre = r | (t & 0xF) << shift | (t > 0xF) << (shift + 4);
      if (subtract) {
        carry = t > 0xF;
        if (!carry) t -= 6;
      } else {
        if (t > 9) t += 6;
        carry = t > 0xF;
      }
      r |= (t & 0xF) << shift;
    }
    overflow = (~(a ^ b) & (a ^ pre) & sign) != 0;
  }
  rh_set_c(c, (uint8_t)carry);
  rh_set_v(c, (uint8_t)overflow);
  gm_load_a(c, (uint16_t)r, w);
}
static inline void gm_adc(CpuState* c, uint16_t v, int w) { gm_add(c, v, w, 0); }
static inline void gm_sbc(CpuState* c, uint16_t v, int w) { gm_add(c, (uint16_t)~v, w, 1); }

#endif
