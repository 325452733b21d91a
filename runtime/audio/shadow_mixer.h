/* The shadow mixer: an optional floating-point re-mix of the eight voices
 * with cubic interpolation in place of the chip's gaussian filter. It keeps
 * comparing the loudness envelope of its mix with the hardware mix and
 * replaces the hardware mix only while the two agree; on divergence it
 * reverts and says so. Switched on by QUILLON_AUDIO_SHADOW; owned by the
 * Dsp, which calls shadow_mix once per native sample after the main volume
 * and before the echo. Not part of save states. */
#ifndef QUILLON_AUDIO_SHADOW_MIXER_H
#define QUILLON_AUDIO_SHADOW_MIXER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Dsp Dsp;

#define SHADOW_WINDOW_ENTRIES 1024
#define SHADOW_DECIMATION 64

typedef struct ShadowMixer {
  /* Level envelopes of |hardware left|, |hardware right|, |shadow left|,
   * |shadow right|, on samples scaled to -1..1. */
  float hw_env[2];
  float shadow_env[2];
  float hw_window[SHADOW_WINDOW_ENTRIES][2];
  float shadow_window[SHADOW_WINDOW_ENTRIES][2];
  uint32_t window_index;
  uint32_t decimation;
  uint32_t strikes;
  float gain;
  uint8_t calibrated;
  float ratios[3];
  uint32_t calibration_count;
  uint8_t active; /* the shadow output is in use */
  uint32_t streak;          /* consecutive good windows */
  uint32_t required_streak; /* doubles on each degradation, at most 16 */
  uint64_t degradations;
  char pending[160];        /* a DEGRADED message not yet printed */
  uint8_t armed;
} ShadowMixer;

/* Null when QUILLON_AUDIO_SHADOW is unset or exactly "0" (or on allocation
 * failure); otherwise an armed mixer, announced on stderr. */
ShadowMixer* shadow_create(void);
void shadow_free(ShadowMixer* m);
/* Zeroes the mixer: gain 1, required streak 1, not armed. */
void shadow_reset(ShadowMixer* m);

/* One native sample: *left and *right hold the hardware mix after the main
 * volume; they are replaced by the shadow mix while it is armed and active. */
void shadow_mix(Dsp* d, int* left, int* right);

/* The envelope comparison for one sample, on values scaled to -1..1; makes
 * a decision at the end of every window of 65,536 samples. */
void shadow_analyse(ShadowMixer* m, float hw_left, float hw_right, float shadow_left,
                    float shadow_right);

#ifdef __cplusplus
}
#endif

#endif
