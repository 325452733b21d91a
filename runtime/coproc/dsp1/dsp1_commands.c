/* The DSP-1's command table and the formulas of every command. Words are
 * signed 16-bit; a product "a * b >> 15" is the 32-bit product shifted
 * arithmetically and taken as 16 bits, and sums wrap to 16 bits. */
#include <stddef.h>

#include "runtime/coproc/dsp1/dsp1_math.h"

/* Computes the results of the DSP-1 commands from their parameter words in 16-bit fixed point.
   dsp1_hle_execute checks the counts against the size table, lets compute pick the formula and
   hands the results over only on success. Command 0x02 fills a Dsp1Projection and marks it valid;
   0x06 and 0x0A read it and refuse while it is not. dsp1_run_command takes the same path without a
   projection, so those three commands are refused there. */
static int16_t w16(int64_t v) { return (int16_t)(uint16_t)(uint64_t)v; }
/* 16384 * 16384 gives 8192. The one product out of range is -32768 * -32768, which wraps to
   -32768. */
static int16_t mul15(int32_t a, int32_t b) { return w16((int32_t)(a * b) >> 15); }
/* 16-bit negation: -(-32768) stays -32768. */
static int16_t neg16(int16_t v) { return w16(-(int32_t)v); }

typedef struct CommandSize {
  uint8_t command, inputs, outputs;
} CommandSize;

/* A command needs a row here as well as a case in compute. No row has more than 4 outputs, the
   size of the result array in dsp1_hle_execute. */
static const CommandSize k_sizes[] = {
    {0x00, 2, 1}, {0x20, 2, 1}, {0x02, 7, 4}, {0x04, 2, 2}, {0x06, 3, 3}, {0x08, 3, 2},
    {0x0A, 1, 4}, {0x0C, 3, 2}, {0x10, 2, 2}, {0x18, 4, 1}, {0x28, 3, 1}, {0x80, 0, 0},
};

/* Either pointer may be null. An unknown command returns 0 and leaves both untouched; 0x80 is
   known although both its counts are 0. */
int dsp1_command_sizes(uint8_t command, int* inputs, int* outputs) {
  for (size_t i = 0; i < sizeof k_sizes / sizeof k_sizes[0]; i++) {
    if (k_sizes[i].command != command) continue;
    if (inputs) *inputs = k_sizes[i].inputs;
    if (outputs) *outputs = k_sizes[i].outputs;
    return 1;
  }
  return 0;
}

/* 64 bits are needed because three squares can add up to 3 * 2^30, beyond a signed 32-bit value. */
static int64_t square(int16_t v) { return (int64_t)v * v; }

static int vector_length(const int16_t* w, int16_t* out) {
  const int32_t s = (int32_t)(uint32_t)(square(w[0]) + square(w[1]) + square(w[2]));
  if (s == 0) {
    out[0] = 0;
    return 1;
  }
  int16_t m, n;
  dsp1_normalize32(s, &m, &n);
  /* An odd exponent is made even by halving the mantissa, so that the root's exponent is exactly n
     >> 1. For example m = 16384 becomes 8192, and q is then 16 instead of 32. */
  if (n & 1) m = (int16_t)(m >> 1);
  const int32_t q = m >> 9;
  if (q < 16 || q > 63) return 0;
  /* The two roots bracket the mantissa, and its low 9 bits place the result between them. q = 16
     gives u = 16383, about half of full scale. */
  const int64_t u = (int64_t)dsp1_isqrt64(((uint64_t)q * 0x3FFF0005ull) >> 6);
  const int64_t v = (int64_t)dsp1_isqrt64(((uint64_t)(q + 1) * 0x3FFF0005ull) >> 6);
  /* The interpolation between the square roots at q and q + 1 alone: taking
   * one more step off for odd q would put the result a whole step low. */
  const int64_t r = ((((int64_t)(m & 0x1FF)) * (v - u)) >> 9) + u;
  out[0] = w16(r >> (n >> 1));
  return 1;
}

static int projection_setup(Dsp1Projection* p, const int16_t* w, int16_t* out) {
  int16_t* P = p->p;
  /* Cleared before the range test, so a refused 0x02 also invalidates the projection of an earlier
     one. */
  p->valid = 0;
  if (w[6] < -0x3800 || w[6] > 0x3800) return 0;
  P[0] = dsp1_sin(w[5]);
  P[1] = dsp1_cos(w[5]);
  P[2] = dsp1_sin(w[6]);
  P[3] = dsp1_cos(w[6]);
  P[4] = mul15(P[2], neg16(P[0]));
  P[5] = mul15(P[2], P[1]);
  P[6] = mul15(P[3], 32767);
  /* The point w[0..2] is moved by w[3] along the direction P[4..6] to give t0-t2; P[7..9] is that
     point moved back by w[4]. */
  const int16_t t0 = w16(mul15(w[3], P[4]) + w[0]);
  const int16_t t1 = w16(mul15(P[5], w[3]) + w[1]);
  const int16_t t2 = w16(mul15(w[3], P[6]) + w[2]);
  P[7] = w16(t0 - mul15(P[4], w[4]));
  P[8] = w16(t1 - mul15(w[4], P[5]));
  P[9] = w16(t2 - mul15(w[4], P[6]));
  P[12] = w[4];
  P[11] = 0;
  dsp1_normalize16(w[4], &P[10], &P[11]);
  P[14] = 0;
  dsp1_normalize16(t2, &P[13], &P[14]);

  int16_t ic, ie, m2, e2 = P[14];
  dsp1_inverse(P[3], 0, &ic, &ie);
  dsp1_normalize16(mul15(ic, P[13]), &m2, &e2);
  /* q is t2 * P[2] / P[3], the sideways distance from t to where the line along P[4..6] reaches
     height 0. out[2] and out[3] are that spot. */
  const int16_t q = mul15(dsp1_denormalize(m2, w16(ie + e2)), P[2]);

  P[15] = mul15(w[4], P[3]);
  int16_t ic2, ie2, m3, m4;
  dsp1_inverse(P[2], 0, &ic2, &ie2);
  int16_t e3 = ie2;
  dsp1_normalize16(P[15], &m3, &e3);
  /* Each normalization starts from the exponent of the step before, so the scales of the chain add
     up in e4. */
  int16_t e4 = e3;
  dsp1_normalize16(mul15(m3, ic2), &m4, &e4);

  out[0] = 0;
  /* This is -(w[4] * P[3] / P[2]), with mantissa and exponent brought together only at the end. */
  out[1] = dsp1_denormalize(neg16(m4), e4);
  out[2] = w16(mul15(P[0], q) + t0);
  out[3] = w16(t1 - mul15(P[1], q));
  dsp1_inverse(P[3], 0, &P[16], &P[17]);
  /* Set last, once every entry that 0x06 and 0x0A read is in place. */
  p->valid = 1;
  return 1;
}

static int point_transform(const Dsp1Projection* p, const int16_t* w, int16_t* out) {
  if (!p->valid) return 0;
  const int16_t* P = p->p;
  int16_t a[3], e[3], b[3];
  for (int k = 0; k < 3; k++) {
    int16_t m, n;
    /* The difference of two 16-bit words can need 17 bits, hence the 32-bit normalization. */
    dsp1_normalize32((int32_t)w[k] - (int32_t)P[7 + k], &m, &n);
    /* Halving the mantissa leaves headroom for the sums of three products below; the exponent
       drops by one to match. */
    a[k] = (int16_t)(m >> 1);
    e[k] = (int16_t)(n - 1);
  }
  /* The smallest exponent belongs to the component of the largest scale. The others are shifted
     down to it: exponents 3, 5, 3 shift the second by 2. */
  int16_t emin = e[0];
  for (int k = 1; k < 3; k++)
    if (e[k] < emin) emin = e[k];
  for (int k = 0; k < 3; k++) {
    const int diff = e[k] - emin;
    /* Multiplying by 32767 is not neutral: 16384 becomes 16383. Shifts of 16 or more give 0
       outright. */
    b[k] = diff == 0 ? mul15(a[k], 32767) : (diff < 16 ? (int16_t)(a[k] >> diff) : 0);
  }
  const int sh = 16 - emin;
  const int16_t x = neg16(w16(mul15(P[4], b[0]) + mul15(P[5], b[1]) + mul15(P[6], b[2])));
  /* The left shift is done unsigned, because shifting a negative signed value left is undefined in
     C. */
  int64_t y = sh >= 0 ? (int64_t)((uint64_t)(int64_t)x << sh) : ((int64_t)x >> -sh);
  /* Shifting a small negative value right ends at -1, not 0, so that leftover is removed. */
  if (y == -1) y = 0;
  y >>= 1;
  /* P[12] is zero-extended here, so a stored -1 counts as 65535. */
  const int32_t z = (int32_t)(uint32_t)((uint64_t)(uint16_t)P[12] + (uint64_t)y);

  int16_t mz, nz, iz, iez;
  dsp1_normalize32(z, &mz, &nz);
  dsp1_inverse(mz, 0, &iz, &iez);
  const int16_t f = mul15(iz, P[10]);

  const int16_t h0 = w16(mul15(mul15(P[1], 32767), b[0]) + mul15(mul15(P[0], 32767), b[1]));
  int16_t m, ex = 0;
  dsp1_normalize16(mul15(h0, f), &m, &ex);
  /* sh undoes the common scale given to b[0..2]. out[2] has no sh, because it does not depend on
     those components directly. */
  out[0] = dsp1_denormalize(m, w16(nz - 15 + ex + P[11] + sh));

  const int16_t h1 = w16(mul15(mul15(neg16(P[0]), P[3]), b[0]) + mul15(mul15(P[1], P[3]), b[1]) +
                         mul15(mul15(neg16(P[2]), 32767), b[2]));
  ex = 0;
  dsp1_normalize16(mul15(h1, f), &m, &ex);
  out[1] = dsp1_denormalize(m, w16(nz - 15 + ex + P[11] + sh));

  ex = iez;
  dsp1_normalize16(f, &m, &ex);
  out[2] = dsp1_denormalize(m, w16(nz - 22 + ex + P[11]));
  return 1;
}

static int line_factors(const Dsp1Projection* p, const int16_t* w, int16_t* out) {
  if (!p->valid) return 0;
  const int16_t* P = p->p;
  const int16_t x = w16(mul15(w[0], P[2]) + P[15]);
  int16_t ic, ie;
  dsp1_inverse(x, 7, &ic, &ie);
  /* P[13] and P[14] are the mantissa and exponent of the height t2 from command 0x02, so v below
     is t2 divided by x. */
  const int16_t e = w16(ie + P[14]);
  const int16_t t = mul15(ic, P[13]);

  int16_t m, e1 = e;
  dsp1_normalize16(t, &m, &e1);
  const int16_t v = dsp1_denormalize(m, e1);
  out[0] = mul15(P[1], v);
  out[2] = mul15(P[0], v);

  /* The second pair is also divided by P[3], through the inverse kept in P[16] and P[17]. */
  int16_t e2 = w16(e + P[17]);
  dsp1_normalize16(mul15(P[16], t), &m, &e2);
  const int16_t u = dsp1_denormalize(m, e2);
  out[1] = mul15(neg16(P[0]), u);
  out[3] = mul15(P[1], u);
  return 1;
}

static int compute(Dsp1Projection* p, uint8_t command, const int16_t* w, int16_t* out) {
  switch (command) {
    case 0x00: out[0] = mul15(w[0], w[1]); return 1;
    /* The lowest bit is forced on: a product of 8192 is returned as 8193. */
    case 0x20: out[0] = (int16_t)(mul15(w[0], w[1]) | 1); return 1;
    case 0x04:
      out[0] = mul15(dsp1_sin(w[0]), w[1]);
      out[1] = mul15(dsp1_cos(w[0]), w[1]);
      return 1;
    case 0x08: {
      /* The doubled sum can pass 32 bits and wraps there; the low word goes out first. w = (16384,
         0, 0) gives 0x20000000, so the outputs are 0 and 0x2000. */
      const uint32_t v = (uint32_t)(uint64_t)(2 * (square(w[0]) + square(w[1]) + square(w[2])));
      out[0] = (int16_t)(uint16_t)v;
      out[1] = (int16_t)(uint16_t)(v >> 16);
      return 1;
    }
    case 0x0C: {
      const int16_t s = dsp1_sin(w[0]), c = dsp1_cos(w[0]);
      out[0] = w16(mul15(w[2], s) + mul15(w[1], c));
      out[1] = w16(mul15(w[2], c) - mul15(w[1], s));
      return 1;
    }
    case 0x10: dsp1_inverse(w[0], w[1], &out[0], &out[1]); return 1;
    case 0x18:
      /* The shift is done on the 64-bit sum, and only its result wraps to 16 bits. */
      out[0] = w16((square(w[0]) + square(w[1]) + square(w[2]) - square(w[3])) >> 15);
      return 1;
    case 0x28: return vector_length(w, out);
    case 0x80: return 1;
    case 0x02: return p ? projection_setup(p, w, out) : 0;
    case 0x06: return p ? point_transform(p, w, out) : 0;
    case 0x0A: return p ? line_factors(p, w, out) : 0;
    default: return 0;
  }
}

int dsp1_hle_execute(Dsp1Projection* projection, uint8_t command, const int16_t* inputs,
                     int input_count, int16_t* outputs, int output_capacity, int* output_count) {
  if (!output_count) return 0;
  *output_count = 0;
  int in, out;
  if (!dsp1_command_sizes(command, &in, &out)) return 0;
  /* The input count must match exactly, while the output array may be larger than needed. */
  if (input_count != in || output_capacity < out) return 0;
  /* Null arrays are accepted where the count is 0, as for both arrays of 0x80. */
  if ((in && !inputs) || (out && !outputs)) return 0;
  /* Commands write their outputs in place; work on a copy so that a refusal
   * leaves the caller's words as they were. */
  int16_t result[4] = {0, 0, 0, 0};
  /* Only the output words are shielded from a refusal; the projection is worked on in place. */
  if (!compute(projection, command, inputs, result)) return 0;
  for (int i = 0; i < out; i++) outputs[i] = result[i];
  *output_count = out;
  return 1;
}

int dsp1_run_command(uint8_t command, const int16_t* inputs, int input_count, int16_t* outputs,
                     int output_capacity, int* output_count) {
  return dsp1_hle_execute(NULL, command, inputs, input_count, outputs, output_capacity,
                          output_count);
}
