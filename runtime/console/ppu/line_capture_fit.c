/* Fitting runs of mode-7 lines, and the mode-7 sampling of a fractional
 * line. A perspective floor has M7A-M7D = k / (a y + b), so their
 * reciprocals are fitted as linear functions of the line number. */
#include <math.h>
#include <string.h>

#include "runtime/console/ppu/line_capture.h"

/* Splits a field into runs of continuous mode-7 lines, fits each run's matrix registers, and later
   evaluates them between line centres. history_fit_affine must come first: it stores the
   coefficients in the lines and sets complete, without which history_affine_at refuses. Where a
   run has no fit, sampling blends neighbouring lines, using the same continuity test that formed
   the runs. */
static bool close_registers(double a, double b) {
  /* The limit is half the larger magnitude, at least 64: 1000 and 600 pass (400 against 500), 100
     and 300 do not (200 against 150). */
  const double limit = fmax(0.5 * fmax(fabs(a), fabs(b)), 64.0);
  return fabs(a - b) <= limit;
}

bool history_lines_continuous(const HistoryLine* a, const HistoryLine* b) {
  if (a->kind != HISTORY_MODE7_REGS || b->kind != HISTORY_MODE7_REGS) return false;
  if (a->group != b->group || a->m7sel != b->m7sel || a->flags != b->flags) return false;
  if (b->number != a->number + 1) return false;
  /* Centre and scroll must match exactly, since only the four matrix registers are fitted or
     blended. */
  for (int r = 4; r < 8; r++)
    if (a->regs[r] != b->regs[r]) return false;
  for (int r = 0; r < 4; r++)
    if (!close_registers(a->regs[r], b->regs[r])) return false;
  return true;
}

enum { FIT_TWO_POINT, FIT_LEAST_SQUARES };

/* Zero has no sign here, so it matches nothing, not even another zero. */
static bool same_sign(double r, double v) { return (r > 0 && v > 0) || (r < 0 && v < 0); }

/* Whether the reciprocal line r(y) = slope y + intercept stands for every
 * line of the run. */
static bool fit_holds(const HistoryLine* line, int s, int e, int cs, int ce, int reg, double slope,
                      double intercept) {
  const double tiny = ldexp(1.0, -16);
  for (int i = s; i < e; i++) {
    const double v = line[i].regs[reg], y = line[i].number;
    const double r = slope * y + intercept;
    if (!isfinite(r) || !same_sign(r, v)) return false;
    /* history_affine_at samples up to half a line either side of the centre. Equal signs at both
       ends mean the linear reciprocal has no zero between them, so its inverse cannot blow up. */
    const double lo = r - slope / 2, hi = r + slope / 2;
    if (!same_sign(lo, v) || !same_sign(hi, v)) return false;
    if (fabs(r) < tiny || fabs(lo) < tiny || fabs(hi) < tiny) return false;
    /* Only the middle lines are held to their values, within 2.5% or 2: a register of 200 may be
       off by 5, one of 40 by 2. */
    if (i >= cs && i < ce && fabs(1.0 / r - v) > fmax(0.025 * fabs(v), 2.0)) return false;
  }
  return true;
}

/* Fits run [s, e) with one method; the mask of fitted registers, 0 when
 * the fit fails (also when nothing varies). */
static int history_fit_run(const HistoryLine* line, int s, int e, int method, double intercept[4],
                           double slope[4]) {
  const int n = e - s;
  /* An eighth is dropped at each end: a run of 40 lines is fitted on its middle 30. */
  const int cs = s + n / 8, ce = e - n / 8;
  if (ce - cs <= 3) return 0;
  int mask = 0;
  for (int reg = 0; reg < 4; reg++) {
    const double first = line[cs].regs[reg];
    bool constant = true, crosses = false;
    for (int i = cs; i < ce; i++) {
      const double v = line[i].regs[reg];
      if (v != first) constant = false;
      if (v == 0 || !same_sign(v, first)) crosses = true;
    }
    /* Comes before the crossing test so that a register constantly zero is accepted. Its mask bit
       stays clear, so sampling uses each line's own value. */
    if (constant) {
      intercept[reg] = first;
      slope[reg] = 0;
      continue;
    }
    if (crosses) return 0;
    double k, b;
    const double yf = line[cs].number, yl = line[ce - 1].number;
    if (method == FIT_TWO_POINT) {
      k = (1.0 / line[ce - 1].regs[reg] - 1.0 / first) / (yl - yf);
      b = 1.0 / first - k * yf;
    } else {
      /* Line numbers in a run are consecutive, so the midpoint is their mean and the deviations
         sum to zero, which reduces least squares to these sums. */
      const double ym = (yf + yl) / 2;
      double num = 0, den = 0, sum = 0;
      for (int i = cs; i < ce; i++) {
        const double d = line[i].number - ym, inv = 1.0 / line[i].regs[reg];
        num += inv * d;
        den += d * d;
        sum += inv;
      }
      k = num / den;
      b = sum / (ce - cs) - k * ym;
    }
    if (!fit_holds(line, s, e, cs, ce, reg, k, b)) return 0;
    intercept[reg] = b;
    slope[reg] = k;
    mask |= 1 << reg;
  }
  return mask;
}

bool history_fit_affine(LineHistory* h) {
  if (!h || h->complete || h->overflow) return false;
  /* One empty line refuses the whole field, before anything is changed. */
  for (uint32_t i = 0; i < h->lines; i++)
    if (h->line[i].kind == HISTORY_EMPTY) return false;
  for (uint32_t i = 0; i < h->lines; i++) h->line[i].fit_mask = 0;
  HistoryLine* line = h->line;
  const int lines = (int)h->lines;
  for (int b = 0; b < lines;) {
    int c = b + 1;
    while (c < lines && history_lines_continuous(&line[c - 1], &line[c])) c++;
    if (line[b].kind == HISTORY_MODE7_REGS) {
      double intercept[4], slope[4];
      int mask = history_fit_run(line, b, c, FIT_TWO_POINT, intercept, slope);
      if (!mask) mask = history_fit_run(line, b, c, FIT_LEAST_SQUARES, intercept, slope);
      if (mask)
        for (int i = b; i < c; i++) {
          /* Coefficients are in terms of the absolute line number, so every line of the run shares
             them. */
          memcpy(line[i].fit_intercept, intercept, sizeof intercept);
          memcpy(line[i].fit_slope, slope, sizeof slope);
          line[i].fit_mask = (uint8_t)mask;
        }
    }
    b = c;
  }
  h->complete = 1;
  return true;
}

/* A difference of 13-bit values whose integer part is reduced to 10-bit
 * signed as the hardware does, the fraction kept. */
static double reduce10_keep_fraction(double v) {
  /* floor keeps the fraction non-negative: -3.25 splits into -4 and 0.75 and comes back as -3.25,
     while 1500.5 wraps to 476.5. */
  const double whole = floor(v);
  int32_t i = (int32_t)whole;
  i = (i & 0x2000) ? (i | ~0x3FF) : (i & 0x3FF);
  return i + (v - whole);
}

bool history_affine_at(const LineHistory* h, uint32_t i, double x, Mode7LineAffine* out) {
  if (!h || !out || !h->complete || i >= h->lines || !(x >= 0.0 && x < 1.0)) return false;
  const HistoryLine* l = &h->line[i];
  if (l->kind == HISTORY_GIVEN_AFFINE) {
    out->uStart = l->given[0] + x * l->given[4];
    out->vStart = l->given[1] + x * l->given[5];
    out->uStep = l->given[2] + x * l->given[6];
    out->vStep = l->given[3] + x * l->given[7];
    return true;
  }
  if (l->kind != HISTORY_MODE7_REGS) return false;
  const double t = l->number + x - 0.5;
  double m[4];
  if (l->fit_mask) {
    for (int r = 0; r < 4; r++)
      m[r] = ((l->fit_mask >> r) & 1) ? 1.0 / (l->fit_slope[r] * t + l->fit_intercept[r]) : l->regs[r];
  } else {
    const HistoryLine* other = NULL;
    /* The nearer neighbour weighs up to one half at the line's edge, so adjoining lines meet
       there. With 100 here and 120 below, x = 0.75 gives 105. */
    if (x < 0.5 && i > 0 && history_lines_continuous(&h->line[i - 1], l)) other = &h->line[i - 1];
    if (x >= 0.5 && i + 1 < h->lines && history_lines_continuous(l, &h->line[i + 1])) other = &h->line[i + 1];
    const double w = fabs(x - 0.5);
    for (int r = 0; r < 4; r++) m[r] = other ? l->regs[r] + w * (other->regs[r] - l->regs[r]) : l->regs[r];
  }
  const double A = m[0], B = m[1], C = m[2], D = m[3];
  const double X0 = l->regs[4], Y0 = l->regs[5], H = l->regs[6], V = l->regs[7];
  const double dx = reduce10_keep_fraction(H - X0);
  const double e = reduce10_keep_fraction(V - Y0) + ((l->m7sel & 2) ? 255.0 - t : t);
  Mode7LineAffine a = {256.0 * X0 + A * dx + B * e, 256.0 * Y0 + C * dx + D * e, A, C};
  /* A horizontal flip starts 255 columns along and steps backwards. */
  if (l->m7sel & 1) {
    a.uStart += 255.0 * A;
    a.vStart += 255.0 * C;
    a.uStep = -A;
    a.vStep = -C;
  }
  /* The sum so far belongs to column 0's centre; half a step back gives its left edge, which the
     caller expects. */
  a.uStart -= a.uStep / 2;
  a.vStart -= a.vStep / 2;
  *out = a;
  return true;
}
