/*
 * Recomputes the DSP-1 commands in plain integer arithmetic, as a yardstick for the tests. run
 * picks the formula by command byte and returns false for a refusal. Results are wrapped to 16
 * bits along the way because overflow is part of the answer, and values of wide range travel as a
 * mantissa and an exponent until denorm turns them back into a word. Command 0x02 fills the
 * caller's Projection, which 0x06 and 0x0A then read, so those two are refused unless the last
 * 0x02 on that object succeeded.
 */
#include "tests/runtime/coproc/dsp1_reference.h"

#include <cmath>

namespace dsp1ref {
namespace {

// The signed 16-bit value of the low 16 bits.
int s16(long long v) {
  int w = (int)(v & 0xFFFF);
  return w >= 0x8000 ? w - 0x10000 : w;
}
// a * b >> 15, arithmetic, as 16 bits.
int fx(int a, int b) { return s16((long long)a * b >> 15); }
int neg(int v) { return s16(-(long long)v); }

// The sine for the angle's high byte alone; sin_ and cos_ correct for the low byte. 1.0 is clamped
// to 32767.
int table(int x) {
  int coarse = s16(x & 0xFF00);
  double v = std::sin(coarse * M_PI / 32768.0) * 32768.0;
  if (v >= 32767) return 32767;
  if (v <= -32768) return -32768;
  return (int)std::trunc(v);
}

// The low byte of the angle in radians, with 32768 as 1.0: 102944 / 32768 is about pi, and 0xFF
// gives 801.
int step(int x) { return (x & 0xFF) * 102944 >> 15; }

// The meaning of e depends on the maker: norm16 subtracts its left shifts from the exponent, while
// norm32 returns them as a positive count.
struct Norm {
  int m, e;
};

Norm norm16(int v, int e) {
  v = s16(v);
  unsigned bits = (unsigned)v & 0xFFFF;
  unsigned sign = bits >> 15;
  int n = 0;
  for (int b = 14; b >= 0 && n < 15; --b) {
    if (((bits >> b) & 1) != sign) break;
    ++n;
  }
  return {s16((long long)bits << n), s16(e - n)};
}

Norm norm32(long long v64) {
  uint32_t v = (uint32_t)v64;
  uint32_t r = v ^ (uint32_t)((int32_t)v >> 31);
  if ((r >> 29) & 1) return {s16(v >> 15), 0};
  for (int n = 1; n <= 29; ++n) {
    if ((r >> (29 - n)) & 1) {
      int m = s16((uint32_t)(v << n) >> 15);
      // After four shifts the amount subtracted equals the mantissa's own low four bits, so they
      // end up clear: 0x02000800 gives 0x4000 and not 0x4001.
      if (n == 4) m = s16(m - (int)((v & 0x7FFF) >> 11));
      return {m, n};
    }
  }
  return {s16((uint32_t)(v << 30) >> 15), 30};
}

int denorm(int m, int e) {
  if (e > 0) return m > 0 ? 32767 : m < 0 ? -32767 : 0;
  if (e == 0) return m;
  // A shift alone would leave -1 for a negative m, however far it went.
  if (-e >= 16) return 0;
  return m >> -e;
}

Norm inverse(int a, int b) {
  if (a == 0) return {32767, 47};
  if (a == -32768) return {-16384, s16(1 - b)};
  int sign = a < 0 ? -1 : 1;
  int d = a < 0 ? -a : a;
  while (d < 0x4000) {
    d *= 2;
    b = s16(b - 1);
  }
  if (d == 0x4000) return sign > 0 ? Norm{32767, s16(1 - b)} : Norm{-16384, s16(2 - b)};
  uint32_t num = ((((uint32_t)d >> 1) - 0x2000u) & 0x7FFFFFC0u) + 0x20002000u;
  uint32_t den = (((uint32_t)d - 0x4000u) & 0xFFFFFF80u) + 0x4000u;
  long long g = num / den;
  if (g > 32767) g = 32767;
  // Two Newton steps towards 0.5 / d, each x' = 2x(1 - dx); the second one's doubling is in the
  // return. For a = 24576 and b = 0, g = 21845 becomes h = 21846 and the result is (21846, 1):
  // 0.75 * 0.6667 * 2 = 1.
  long long h = ((((long long)d * g >> 15) * -g) >> 15) + g;
  h = s16(h * 2);
  long long k = ((((long long)d * h >> 15) * -h) >> 15) + h;
  return {s16(k * sign * 2), s16(1 - b)};
}

uint64_t isqrt(uint64_t v) {
  // Bisection rather than the digit method: an independent route to the
  // same floor.
  uint64_t lo = 0, hi = 1ull << 32;
  // lo squared never exceeds v and hi squared always does, so lo is the floor once they are
  // neighbours.
  while (hi - lo > 1) {
    uint64_t mid = (lo + hi) / 2;
    if ((unsigned __int128)mid * mid <= v) lo = mid;
    else hi = mid;
  }
  return lo;
}

long long sq(int v) { return (long long)v * v; }

bool length3(const std::vector<int>& w, std::vector<int>& out) {
  int32_t S = (int32_t)(uint32_t)(uint64_t)(sq(w[0]) + sq(w[1]) + sq(w[2]));
  if (S == 0) {
    out = {0};
    return true;
  }
  Norm mn = norm32(S);
  int m = mn.m, n = mn.e;
  // The root is scaled back by half the shift count, so an odd count is first made even by halving
  // the mantissa.
  if (n % 2 == 1) m >>= 1;
  int q = m >> 9;
  if (q < 16 || q > 63) return false;
  long long u = (long long)isqrt((uint64_t)((long long)q * 0x3FFF0005LL) >> 6);
  long long v = (long long)isqrt((uint64_t)((long long)(q + 1) * 0x3FFF0005LL) >> 6);
  // Interpolates between the roots at q and q + 1 by the mantissa's low nine bits. (16384, 0, 0)
  // arrives with m = 8192, so q = 16, the low bits are 0 and the result is u = 16383.
  long long r = (((long long)(m & 0x1FF) * (v - u)) >> 9) + u;
  out = {s16(r >> (n >> 1))};
  return true;
}

bool setup(Projection& P, const std::vector<int>& w, std::vector<int>& out) {
  auto& p = P.p;
  P.valid = false;
  // Within this range the cosine in p[3] stays clear of zero, which its reciprocals below depend
  // on. valid is already false here, so a refusal also retires the previous state.
  if (w[6] < -0x3800 || w[6] > 0x3800) return false;
  p[0] = sin_(w[5]);
  p[1] = cos_(w[5]);
  p[2] = sin_(w[6]);
  p[3] = cos_(w[6]);
  p[4] = fx(p[2], neg(p[0]));
  p[5] = fx(p[2], p[1]);
  p[6] = fx(p[3], 32767);
  int t0 = s16(fx(w[3], p[4]) + w[0]);
  int t1 = s16(fx(p[5], w[3]) + w[1]);
  int t2 = s16(fx(w[3], p[6]) + w[2]);
  p[7] = s16(t0 - fx(p[4], w[4]));
  p[8] = s16(t1 - fx(w[4], p[5]));
  p[9] = s16(t2 - fx(w[4], p[6]));
  Norm a = norm16(w[4], 0);
  p[10] = a.m;
  p[11] = a.e;
  p[12] = w[4];
  Norm b = norm16(t2, 0);
  p[13] = b.m;
  p[14] = b.e;
  Norm inv = inverse(p[3], 0);
  Norm n2 = norm16(fx(inv.m, p[13]), p[14]);
  int Q = fx(denorm(n2.m, s16(inv.e + n2.e)), p[2]);
  p[15] = fx(w[4], p[3]);
  // The sine may be zero here. inverse then returns exponent 47 and the second output saturates:
  // w[4] = 0x100 with w[6] = 0 gives -32767.
  Norm inv2 = inverse(p[2], 0);
  Norm n3 = norm16(p[15], inv2.e);
  Norm n4 = norm16(fx(n3.m, inv2.m), n3.e);
  out = {0, denorm(neg(n4.m), n4.e), s16(fx(p[0], Q) + t0), s16(t1 - fx(p[1], Q))};
  Norm inv3 = inverse(p[3], 0);
  p[16] = inv3.m;
  p[17] = inv3.e;
  P.valid = true;
  return true;
}

bool transform(const Projection& P, const std::vector<int>& w, std::vector<int>& out) {
  if (!P.valid) return false;
  const auto& p = P.p;
  int a[3], e[3], b[3];
  for (int k = 0; k < 3; ++k) {
    Norm r = norm32((long long)w[k] - p[7 + k]);
    a[k] = r.m >> 1;
    e[k] = r.e - 1;
  }
  int emin = std::min(e[0], std::min(e[1], e[2]));
  // The smallest shift count belongs to the largest difference; the others are shifted right to
  // share its scale before they are summed.
  for (int k = 0; k < 3; ++k) {
    int d = e[k] - emin;
    b[k] = d == 0 ? fx(a[k], 32767) : d < 16 ? (a[k] >> d) : 0;
  }
  int sh = 16 - emin;
  int X = s16(-(long long)s16(fx(p[4], b[0]) + fx(p[5], b[1]) + fx(p[6], b[2])));
  long long Y = sh >= 0 ? (long long)X * (1LL << sh) : ((long long)X >> -sh);
  // Shifting -1 right arithmetically leaves -1, so it is set to 0 beforehand.
  if (Y == -1) Y = 0;
  Y >>= 1;
  long long Z = (long long)(int32_t)(uint32_t)(uint64_t)((long long)(p[12] & 0xFFFF) + Y);
  Norm z = norm32(Z);
  Norm iz = inverse(z.m, 0);
  int F = fx(iz.m, p[10]);
  int H0 = s16(fx(fx(p[1], 32767), b[0]) + fx(fx(p[0], 32767), b[1]));
  Norm r0 = norm16(fx(H0, F), 0);
  int H1 = s16(fx(fx(neg(p[0]), p[3]), b[0]) + fx(fx(p[1], p[3]), b[1]) + fx(fx(neg(p[2]), 32767), b[2]));
  Norm r1 = norm16(fx(H1, F), 0);
  Norm r2 = norm16(F, iz.e);
  out = {denorm(r0.m, s16(z.e - 15 + r0.e + p[11] + sh)), denorm(r1.m, s16(z.e - 15 + r1.e + p[11] + sh)),
         denorm(r2.m, s16(z.e - 22 + r2.e + p[11]))};
  return true;
}

bool raster(const Projection& P, const std::vector<int>& w, std::vector<int>& out) {
  if (!P.valid) return false;
  const auto& p = P.p;
  int x = s16(fx(w[0], p[2]) + p[15]);
  Norm inv = inverse(x, 7);
  int e = s16(inv.e + p[14]);
  int t = fx(inv.m, p[13]);
  Norm n1 = norm16(t, e);
  int v = denorm(n1.m, n1.e);
  // v is the quotient p[13] / x, and u is the same quotient times the reciprocal cosine from p[16]
  // and p[17].
  Norm n2 = norm16(fx(p[16], t), s16(e + p[17]));
  int u = denorm(n2.m, n2.e);
  out = {fx(p[1], v), fx(neg(p[0]), u), fx(p[0], v), fx(p[1], u)};
  return true;
}

}  // namespace

int sin_(int x) {
  x = s16(x);
  // -32768 negates to itself in 16 bits, so without this line the recursion below would not end.
  if (x == -32768) return 0;
  if (x < 0) return -sin_(-x);
  int r = table(x) + (step(x) * table(s16(x + 0x4000)) >> 15);
  return std::min(r, 32767);
}

int cos_(int x) {
  x = s16(x);
  if (x == -32768) return -32768;
  if (x < 0) x = -x;
  int r = table(s16(x + 0x4000)) - (step(x) * table(x) >> 15);
  // The correction can overshoot -1.0: 0x7FFF yields -32758 - 19 = -32777, which becomes -32767.
  return r < -32768 ? -32767 : r;
}

bool run(Projection* proj, int c, const std::vector<int>& w, std::vector<int>& out) {
  out.clear();
  switch (c) {
    case 0x00: out = {fx(w[0], w[1])}; return true;
    case 0x20: out = {fx(w[0], w[1]) | 1}; return true;
    case 0x04: out = {fx(sin_(w[0]), w[1]), fx(cos_(w[0]), w[1])}; return true;
    case 0x08: {
      uint32_t v = (uint32_t)(uint64_t)(2 * (sq(w[0]) + sq(w[1]) + sq(w[2])));
      out = {s16(v), s16(v >> 16)};
      return true;
    }
    case 0x0C: {
      int s = sin_(w[0]), k = cos_(w[0]);
      out = {s16(fx(w[2], s) + fx(w[1], k)), s16(fx(w[2], k) - fx(w[1], s))};
      return true;
    }
    case 0x10: {
      Norm r = inverse(w[0], w[1]);
      out = {r.m, r.e};
      return true;
    }
    case 0x18: out = {s16((sq(w[0]) + sq(w[1]) + sq(w[2]) - sq(w[3])) >> 15)}; return true;
    case 0x28: return length3(w, out);
    case 0x80: return true;
    case 0x02: return proj && setup(*proj, w, out);
    case 0x06: return proj && transform(*proj, w, out);
    case 0x0A: return proj && raster(*proj, w, out);
    default: return false;
  }
}

}  // namespace dsp1ref
