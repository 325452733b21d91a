/* The SA-1's arithmetic unit, run by the write of $2254: a signed 16 x 16
 * multiply, a signed-by-unsigned divide, or the cumulative sum of products
 * into a 40-bit accumulator. */
#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

#define SUM_MASK 0xFFFFFFFFFFull

/* Remainder made non-negative, quotient rounded down to match; a divisor
 * of 0 gives 0. */
static uint32_t divide(int16_t dividend, uint16_t divisor) {
  if (!divisor) return 0;
  int32_t r = dividend % (int32_t)divisor;
  if (r < 0) r += divisor;
  const int32_t q = (dividend - r) / (int32_t)divisor;
  return ((uint32_t)q & 0xFFFF) | (uint32_t)r << 16;
}

void sa1_math_run(Sa1* s) {
  const int16_t a = (int16_t)sa1_field(s, SA1_R_MATH_A, 2);
  const uint16_t b = (uint16_t)sa1_field(s, SA1_R_MATH_B, 2);
  const int32_t product = (int32_t)a * (int16_t)b;
  if (s->reg[SA1_R_MATH_SUM]) {
    /* The flag is this addition's own (not sticky; see math_mode in
     * sa1_units.c); a multiply or divide leaves it as it is. */
    const uint64_t sum = sa1_field(s, SA1_R_RESULT, 8) + (uint64_t)(int64_t)product;
    s->reg[SA1_R_OVERFLOW] = sum > SUM_MASK;
    sa1_set_field(s, SA1_R_RESULT, 8, sum & SUM_MASK);
  } else if (s->reg[SA1_R_MATH_DIVIDE]) {
    sa1_set_field(s, SA1_R_RESULT, 8, divide(a, b));
    sa1_set_field(s, SA1_R_MATH_A, 2, 0);
  } else {
    sa1_set_field(s, SA1_R_RESULT, 8, (uint32_t)product);
  }
  /* The multiplicand stays for the next product. */
  sa1_set_field(s, SA1_R_MATH_B, 2, 0);
}
