/*
 * Turns the S-DSP's ring into stereo frames at the device rate. audio_output_pull takes the global
 * lock, lets audio_resample fill the buffer, mixes the MSU and PCM voices over it and then applies
 * the unmute crossfade. The resampler alternates between priming, where it fades out the last
 * frame and waits for the ring to fill, and playing, where the ring's fill steers its step; an
 * underrun sends it back to priming. Position, fade and ramp counters are statics that carry over
 * between calls, so audio_resample relies on its caller holding the lock.
 */
#include "runtime/audio/out/audio_out.h"

#include <stdlib.h>
#include <string.h>

#include "runtime/audio/audio_stats.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/global_lock.h"
#include "runtime/audio/out/msu.h"
#include "runtime/audio/out/pcm_voice.h"

/* With this gain a smoothed fill 10 per cent over the target (about 2,350 frames) gives 1 + 0.05 *
   0.1 = 1.005, so beyond that the step limits hold the rate change to half a per cent. */
#define SMOOTHING 0.05
#define GAIN 0.05
#define STEP_MIN 0.995
#define STEP_MAX 1.005
#define TRIM_PASSES 30

static Dsp* g_dsp;
static double g_rate = 32040.0;
static int g_speed = 1;

/* Resampler. */
static double g_fraction;
/* Negative while there is no measurement; the first call that leaves priming seeds it with the
   current fill. */
static double g_smoothed = -1.0;
static bool g_priming = true;
static bool g_ramp;
static int g_ramp_counter;
static int g_fade = 0;
static int16_t g_last[2];
static uint64_t g_underruns;
static double g_last_step;

/* Unmute crossfade. */
static bool g_muted;
static int g_trim_passes;
static int16_t g_held[2];
static int16_t g_out_last[2];
static int g_crossfade;

/* Fast-forward scratch. */
static int16_t* g_scratch;
static size_t g_scratch_frames;

void audio_output_set_dsp(Dsp* dsp) { g_dsp = dsp; }
Dsp* audio_output_dsp(void) { return g_dsp; }

void audio_set_output_rate(double hz) {
  if (hz >= 8000.0 && hz <= 192000.0) g_rate = hz;
}
double audio_output_rate(void) { return g_rate; }

void audio_set_speed(int s) { g_speed = s <= 0 ? 1 : s > 4 ? 4 : s; }
int audio_speed(void) { return g_speed; }
uint64_t audio_underrun_count(void) { return g_underruns; }
double audio_resample_last_step(void) { return g_last_step; }

void audio_resample_reset(void) {
  g_fraction = 0.0;
  g_smoothed = -1.0;
  g_priming = true;
  g_ramp = true;
  g_ramp_counter = 0;
  g_fade = AUDIO_RAMP_FRAMES;
}

/* Decays the last output frame to silence over 64 frames. */
static void fade_fill(int16_t* out, int m) {
  for (int i = 0; i < m; ++i) {
    /* One less than the counter, so the first frame plays at 63/64 and the 64th at 0. Once the
       counter reaches 0 the last frame is cleared and later calls give silence. */
    int scale = g_fade - 1 > 0 ? g_fade - 1 : 0;
    out[2 * i] = (int16_t)(g_last[0] * scale / AUDIO_RAMP_FRAMES);
    out[2 * i + 1] = (int16_t)(g_last[1] * scale / AUDIO_RAMP_FRAMES);
    if (g_fade > 0) {
      g_fade--;
      if (g_fade == 0) g_last[0] = g_last[1] = 0;
    }
  }
}

void audio_resample(Dsp* dsp, int16_t* out, int n) {
  if (n <= 0) return;
  uint32_t fill = dsp ? dsp_ring_fill(dsp) : 0;
  double F = (double)fill;
  if (g_priming) {
    /* Both conditions must clear: a ring that refills quickly still waits until the fade has run
       out. Nothing is taken from the ring here. */
    if (fill < AUDIO_TARGET_FILL || g_fade > 0) {
      fade_fill(out, n);
      audio_stats_priming(fill);
      return;
    }
    g_priming = false;
    g_ramp = true;
    g_ramp_counter = 0;
    g_smoothed = F;
  }
  if (g_smoothed >= 0.0) g_smoothed += SMOOTHING * (F - g_smoothed);
  double smoothed = g_smoothed >= 0.0 ? g_smoothed : (double)AUDIO_TARGET_FILL;
  double corr = 1.0 + GAIN * (smoothed - AUDIO_TARGET_FILL) / AUDIO_TARGET_FILL;
  if (corr < STEP_MIN) corr = STEP_MIN;
  if (corr > STEP_MAX) corr = STEP_MAX;
  double step = 32040.0 / g_rate * corr;
  g_last_step = step;

  int k = n;
  /* The last output frame interpolates between two ring frames, hence the + 2. At 48 kHz with no
     correction the step is 0.6675, so 800 frames need (int)(799 * 0.6675) + 2 = 535. */
  if (fill < (uint32_t)(int)((n - 1) * step + g_fraction) + 2) {
    double room = F - 2.0 - g_fraction;
    if (fill < 2 || room <= 0.0) k = 0;
    else {
      /* The largest count whose last frame still has its right-hand neighbour in the ring. */
      int can = (int)(room / step) + 1;
      k = can < n ? can : n;
    }
  }
  for (int i = 0; i < k; ++i) {
    double p = i * step + g_fraction;
    int g = (int)p;
    double t = p - g;
    DspFrame a = dsp_ring_peek(dsp, (uint32_t)g);
    DspFrame b = dsp_ring_peek(dsp, (uint32_t)g + 1);
    int l = (int)((b.left - a.left) * t + a.left);
    int r = (int)((b.right - a.right) * t + a.right);
    if (g_ramp) {
      int c = g_ramp_counter < AUDIO_RAMP_FRAMES ? g_ramp_counter : AUDIO_RAMP_FRAMES;
      l = l * c / AUDIO_RAMP_FRAMES;
      r = r * c / AUDIO_RAMP_FRAMES;
      if (++g_ramp_counter >= AUDIO_RAMP_FRAMES) g_ramp = false;
    }
    out[2 * i] = (int16_t)l;
    out[2 * i + 1] = (int16_t)r;
  }
  if (k > 0) {
    g_last[0] = out[2 * (k - 1)];
    g_last[1] = out[2 * (k - 1) + 1];
    /* The part of a ring frame left over is kept as the next call's start: an end of 534.25
       advances the ring by 534 and carries 0.25, so the blocks join without a jump. */
    double end = k * step + g_fraction;
    uint32_t consumed = (uint32_t)end;
    g_fraction = end - consumed;
    dsp_ring_advance(dsp, consumed);
    audio_stats_output_frames((uint32_t)k, dsp_ring_fill(dsp));
  }
  if (k == n) return;
  g_ramp = true;
  g_ramp_counter = 0;
  g_priming = true;
  g_fraction = 0.0;
  g_fade = AUDIO_RAMP_FRAMES;
  g_underruns++;
  audio_stats_underflow(fill, (uint32_t)(n - k));
  fade_fill(out + 2 * k, n - k);
}

static bool scratch_grow(size_t frames) {
  if (frames <= g_scratch_frames) return true;
  int16_t* p = (int16_t*)realloc(g_scratch, frames * 2 * sizeof *p);
  if (!p) return false;
  g_scratch = p;
  g_scratch_frames = frames;
  return true;
}

void audio_output_pull(int16_t* buffer, int n, int channels) {
  if (!buffer || n <= 0) return;
  global_lock();
  int s = g_speed;
  /* Fast-forward resamples s times as many frames and averages each group of s into one. If the
     scratch buffer cannot grow, this pull runs at normal speed instead. */
  if (s > 1 && scratch_grow((size_t)n * (size_t)s)) {
    audio_resample(g_dsp, g_scratch, n * s);
    for (int i = 0; i < n; ++i) {
      int sl = 0, sr = 0;
      for (int j = 0; j < s; ++j) {
        sl += g_scratch[2 * (i * s + j)];
        sr += g_scratch[2 * (i * s + j) + 1];
      }
      buffer[2 * i] = (int16_t)(sl / s);
      buffer[2 * i + 1] = (int16_t)(sr / s);
    }
  } else {
    audio_resample(g_dsp, buffer, n);
  }
  msu_mix(buffer, n);
  pcm_voice_mix(buffer, n, (int)(g_rate + 0.5), channels);
  for (int i = 0; i < n && g_crossfade > 0; ++i) {
    /* The two weights sum to 128: the first frame is 127 parts held and 1 part new, the last is
       all new. */
    int r = g_crossfade;
    for (int c = 0; c < 2; ++c)
      buffer[2 * i + c] =
          (int16_t)((g_held[c] * (r - 1) + buffer[2 * i + c] * (AUDIO_CROSSFADE_FRAMES + 1 - r)) /
                    AUDIO_CROSSFADE_FRAMES);
    g_crossfade--;
  }
  /* Taken after mixing and crossfading, so a later crossfade starts from what was really output. */
  g_out_last[0] = buffer[2 * (n - 1)];
  g_out_last[1] = buffer[2 * (n - 1) + 1];
  global_unlock();
}

uint32_t audio_ring_mark(void) {
  global_lock();
  uint32_t m = g_dsp ? dsp_ring_write_count(g_dsp) : 0;
  global_unlock();
  return m;
}

void audio_ring_truncate(uint32_t count) {
  global_lock();
  if (g_dsp) dsp_ring_set_write(g_dsp, count);
  global_unlock();
}

void audio_output_mute(bool mute) {
  global_lock();
  if (mute) {
    g_muted = true;
    g_trim_passes = 0;
    g_crossfade = 0;
  } else if (g_muted) {
    g_muted = false;
    g_held[0] = g_out_last[0];
    g_held[1] = g_out_last[1];
    g_crossfade = AUDIO_CROSSFADE_FRAMES;
    g_trim_passes = TRIM_PASSES;
  } else if (g_trim_passes > 0) {
    /* Reached by unmute calls made while already unmuted. A trim that drops frames hides the cut
       with a new crossfade and restarts the count, so trimming ends after 30 calls in a row that
       drop nothing. */
    uint32_t dropped = g_dsp ? dsp_ring_drop_to(g_dsp, AUDIO_TARGET_FILL) : 0;
    if (dropped) {
      g_held[0] = g_out_last[0];
      g_held[1] = g_out_last[1];
      g_crossfade = AUDIO_CROSSFADE_FRAMES;
      g_trim_passes = TRIM_PASSES;
    } else {
      g_trim_passes--;
    }
  }
  global_unlock();
}

bool audio_output_muted(void) { return g_muted; }

void audio_output_clear_mute(void) {
  global_lock();
  g_muted = false;
  global_unlock();
}

void audio_output_fade_reset(void) {
  global_lock();
  g_held[0] = g_held[1] = 0;
  g_out_last[0] = g_out_last[1] = 0;
  g_crossfade = 0;
  g_trim_passes = 0;
  global_unlock();
}
