#include "runtime/audio/dsp_tables.h"

#include <cmath>

const uint16_t dsp_rate_period[32] = {
    0,   2048, 1536, 1280, 1024, 768, 640, 512, 384, 320, 256, 192, 160, 128, 96, 80,
    64,  48,   40,   32,   24,   20,  16,  12,  10,  8,   6,   5,   4,   3,   2,  1,
};

const uint16_t dsp_rate_offset[32] = {
    0, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536,
    0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 0, 0,
};

/* The interpolation table. The chip's own table (listed in nocash
 * fullsnes, "SNES APU DSP BRR Pitch") is a bell-shaped kernel sampled at
 * 1/256 of a sample over two samples of distance, its four taps of a phase
 * summing to about 2048: about 1305 at the centre, about 370 one sample
 * away, near zero two samples away. This table is not a copy of it: it is
 * generated from a Gaussian of sigma 0.63 samples fitted to those values
 * and scaled so that the taps of phase 0 sum to 2048, so single entries
 * differ from the chip's. Entry k weighs a sample (511 - k) / 256 samples
 * away from the interpolation point. */
namespace {
struct GaussTable {
  int16_t v[512];
  GaussTable() {
    const double sigma = 0.63;
    auto kernel = [&](double d) { return std::exp(-(d * d) / (2.0 * sigma * sigma)); };
    /* Taps of phase 0: distances 0, 1, 1 - 1/256, 2 - 1/256. */
    double sum0 = kernel(0.0) + kernel(1.0) + kernel(255.0 / 256.0) + kernel(511.0 / 256.0);
    double scale = 2048.0 / sum0;
    for (int k = 0; k < 512; ++k) v[k] = (int16_t)std::floor(kernel((511 - k) / 256.0) * scale + 0.5);
  }
};
}  // namespace

const int16_t* dsp_gauss_table(void) {
  static const GaussTable table;
  return table.v;
}
