/* The DSP-1's fixed-point helpers: sine and cosine from a coarse table with
 * a linear step, normalisation, the reciprocal's seed and Newton steps, and
 * the integer square root. */
#include <math.h>

#include "runtime/coproc/dsp1/dsp1_math.h"

/* Gives the command formulas their sines, mantissa and exponent pairs, reciprocals and roots,
   without keeping any state. dsp1_sin and dsp1_cos each combine two dsp1_sin_table entries a
   quarter turn apart, and dsp1_denormalize undoes the shift that dsp1_normalize16 counted into its
   exponent. */
#define DSP1_PI 3.14159265358979323846

int16_t dsp1_sin_table(uint16_t x) {
  /* Only the high byte selects an entry, so 0x1234 and 0x12FF both use 0x1200; fine_step accounts
     for the rest. */
  const int16_t coarse = (int16_t)(x & 0xFF00);
  const double v = sin((double)coarse * DSP1_PI / 32768.0) * 32768.0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return (int16_t)v;
}

/* 102944 is pi * 32768 rounded: the slope of one low-byte step. */
static int32_t fine_step(int16_t x) { return ((int32_t)(x & 0xFF) * 102944) >> 15; }

int16_t dsp1_sin(int16_t x) {
  /* -INT16_MIN wraps back to INT16_MIN, so the recursion below would never end. */
  if (x == INT16_MIN) return 0;
  if (x < 0) return (int16_t)-dsp1_sin((int16_t)-x);
  const int32_t s = dsp1_sin_table((uint16_t)x);
  const int32_t c = dsp1_sin_table((uint16_t)(x + 0x4000));
  const int32_t r = s + ((fine_step(x) * c) >> 15);
  /* Near the peak the linear step overshoots: 0x3FFF gives 32758 + 19 = 32777. */
  return (int16_t)(r > 32767 ? 32767 : r);
}

int16_t dsp1_cos(int16_t x) {
  if (x == INT16_MIN) return INT16_MIN;
  if (x < 0) x = (int16_t)-x;
  const int32_t s = dsp1_sin_table((uint16_t)x);
  const int32_t c = dsp1_sin_table((uint16_t)(x + 0x4000));
  const int32_t r = c - ((fine_step(x) * s) >> 15);
  return (int16_t)(r < -32768 ? -32767 : r);
}

/* *e must be set beforehand. 0x0100 becomes 0x4000 with *e lowered by 6; 0 and -1 take all 15
   places. */
void dsp1_normalize16(int16_t v, int16_t* m, int16_t* e) {
  const int sign = (v >> 15) & 1;
  int n = 0;
  while (n < 15 && ((v >> (14 - n)) & 1) == sign) n++;
  *m = (int16_t)(uint16_t)((uint32_t)(uint16_t)v << n);
  *e = (int16_t)(*e - n);
}

void dsp1_normalize32(int32_t v, int16_t* m, int16_t* n) {
  /* Folds negative values so that the highest set bit marks the magnitude for either sign. */
  const uint32_t r = (uint32_t)(v ^ (v >> 31));
  const uint32_t u = (uint32_t)v;
  if (r & (1u << 29)) {
    *n = 0;
    *m = (int16_t)(uint16_t)(u >> 15);
    return;
  }
  for (int k = 1; k <= 29; k++) {
    if (r & (1u << (29 - k))) {
      uint16_t w = (uint16_t)((u << k) >> 15);
      /* Clears the mantissa's low four bits: u = 0x02007800 gives 0x400F - 15 = 0x4000. */
      if (k == 4) w = (uint16_t)(w - ((u & 0x7FFF) >> 11));
      *n = (int16_t)k;
      *m = (int16_t)w;
      return;
    }
  }
  *n = 30;
  *m = (int16_t)(uint16_t)((u << 30) >> 15);
}

int16_t dsp1_denormalize(int16_t m, int16_t e) {
  if (e > 0) return m > 0 ? 32767 : (m == 0 ? 0 : -32767);
  if (e == 0) return m;
  /* Shifts of 16 or more give 0 for negative m too, not -1. */
  return -e < 16 ? (int16_t)(m >> -e) : 0;
}

void dsp1_inverse(int16_t a, int16_t b, int16_t* coefficient, int16_t* exponent) {
  if (a == 0) {
    *coefficient = 32767;
    *exponent = 47;
    return;
  }
  if (a == INT16_MIN) {
    *coefficient = -16384;
    *exponent = (int16_t)(1 - b);
    return;
  }
  const int32_t sign = a < 0 ? -1 : 1;
  int32_t d = a < 0 ? -a : a;
  while (d < 0x4000) {
    d <<= 1;
    b = (int16_t)(b - 1);
  }
  /* The reciprocal of one half is 2. The positive side uses 32767 for 1.0, which does not fit,
     while the negative side is exactly -0.5 with one more exponent. */
  if (d == 0x4000) {
    *coefficient = sign > 0 ? 32767 : -16384;
    *exponent = (int16_t)(sign > 0 ? 1 - b : 2 - b);
    return;
  }
  const uint32_t ud = (uint32_t)d;
  /* Rounded 2^29 / d with d's low seven bits dropped; d = 0x6000 gives 21845. */
  uint32_t g = ((((ud >> 1) - 0x2000u) & 0x7FFFFFC0u) + 0x20002000u) /
               (((ud - 0x4000u) & 0xFFFFFF80u) + 0x4000u);
  /* d from 0x4001 to 0x407F gives 32768, one too many for 16 bits. */
  if (g > 32767) g = 32767;
  const int32_t gs = (int32_t)g;
  const int16_t h = (int16_t)(uint16_t)((uint32_t)(((((d * gs) >> 15) * -gs) >> 15) + gs) << 1);
  const int32_t k = ((((d * h) >> 15) * -h) >> 15) + h;
  *coefficient = (int16_t)(uint16_t)(uint32_t)(k * sign * 2);
  *exponent = (int16_t)(1 - b);
}

uint64_t dsp1_isqrt64(uint64_t v) {
  uint64_t bit = 1ull << 62;
  while (bit > v) bit >>= 2;
  uint64_t root = 0;
  while (bit) {
    /* For v = 10, bits 4 and 1 both fit and root goes 4, then 3, the root rounded down. */
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}
