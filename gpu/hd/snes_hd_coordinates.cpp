// The renderer's coordinate maths in doubles. Built with -ffp-contract=off:
// a fused multiply-add would round differently from the coordinate program,
// whose expressions are `precise`, and the planes must be bit-equal.
#include <cmath>

#include "gpu/hd/snes_hd_internal.h"

double hd_canonical(double v) {
  const double n = std::floor(v + 0.5);
  // 2^-49 of the magnitude: the noise of a few roundings, not a real fraction.
  const double tolerance = std::fmax(1048576.0, std::fabs(v)) * 1.7763568394002505e-15;
  return std::fabs(v - n) <= tolerance ? n : v;
}

void hd_split_coordinate(double c, double d, int32_t* integer, int32_t* fraction) {
  const double i = std::floor(c);
  *integer = (int32_t)i;
  *fraction = (int32_t)std::floor((c - i) * 65536.0) | (d == 0.0 ? 65536 : 0);
}

void hd_coordinate_row(double u0, double v0, double du, double dv, int32_t x0, uint32_t width, int32_t* out) {
  for (uint32_t l = 0; l <= width; l++) {
    const double x = (double)(x0 + (int32_t)l);
    const double u = hd_canonical((x * du + u0) / 256.0);
    const double v = hd_canonical((x * dv + v0) / 256.0);
    int32_t* e = out + (size_t)l * 4;
    hd_split_coordinate(u, du, &e[0], &e[2]);
    hd_split_coordinate(v, dv, &e[1], &e[3]);
  }
}
