/* Fixed S-DSP tables shared by the native mixer and the step core. */
#ifndef QUILLON_AUDIO_DSP_TABLES_H
#define QUILLON_AUDIO_DSP_TABLES_H

#include <stdint.h>

/* Envelope/noise rate periods in samples, by 5-bit rate index (index 0
 * never fires). Values from the public S-DSP documentation (anomie's S-DSP
 * notes; nocash fullsnes, "SNES APU DSP ADSR/Gain Envelope"). */
extern const uint16_t dsp_rate_period[32];
/* The counter offset of each rate index (same documents): rates whose
 * period is a power of two use 0, the 3 x 2^n family 1040, the 5 x 2^n
 * family 536; indexes 30 and 31 use 0. */
extern const uint16_t dsp_rate_offset[32];

/* The chip's 512-entry interpolation table (see dsp_tables.cpp for its source). */
extern const int16_t* dsp_gauss_table(void);

/* Offset of a period as stored in a voice record (periods are unique per
 * rate index). */
static inline uint16_t dsp_period_offset(uint16_t period) {
  if ((period & (period - 1)) == 0) return 0;
  return (period % 3 == 0) ? 1040 : 536;
}

#endif
