/* The shadow mixer: cubic re-mix of the voices, envelope comparison with the
 * hardware mix, activation after a streak of agreeing windows and reversion
 * after three strikes. */
#include "runtime/audio/shadow_mixer.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/dsp.h"

namespace {

// Share of the gap to the new level that an envelope closes per sample, so it follows loudness
// rather than the waveform.
constexpr float kEnvelopeRate = 0.0075f;
constexpr int kMaxLag = 56;
constexpr int kSpan = SHADOW_WINDOW_ENTRIES - kMaxLag; /* 968 entries compared */

/* Pearson correlation of a[0..n) with b[0..n) (stride 2, one channel);
 * false when either side is flat. */
bool correlation(const float* a, const float* b, int n, double* r) {
  double ma = 0, mb = 0;
  for (int k = 0; k < n; ++k) {
    ma += a[2 * k];
    mb += b[2 * k];
  }
  ma /= n;
  mb /= n;
  double saa = 0, sbb = 0, sab = 0;
  for (int k = 0; k < n; ++k) {
    double x = a[2 * k] - ma, y = b[2 * k] - mb;
    saa += x * x;
    sbb += y * y;
    sab += x * y;
  }
  // A nearly constant side would make the division below meaningless, so the caller leaves that
  // channel out.
  if (saa <= 1e-12 || sbb <= 1e-12) return false;
  *r = sab / sqrt(saa * sbb);
  return true;
}

/* The best mean correlation over the lags 56, 54, ..., 0 of the shadow
 * window against the hardware window's entries 56 onwards. */
double best_correlation(const ShadowMixer* m) {
  double best = 0;
  bool any = false;
  // Lag 56 compares entries of the same age; smaller lags pair later hardware entries with earlier
  // shadow ones, which tolerates a hardware mix that runs behind.
  for (int lag = kMaxLag; lag >= 0; lag -= 2) {
    double sum = 0;
    int counted = 0;
    for (int c = 0; c < 2; ++c) {
      double r;
      if (correlation(&m->hw_window[kMaxLag][c], &m->shadow_window[lag][c], kSpan, &r)) {
        sum += r;
        counted++;
      }
    }
    if (!counted) continue;
    double score = sum / counted;
    // The first score is taken even when negative, so opposite envelopes are not reported as 0.
    if (!any || score > best) best = score;
    any = true;
  }
  return any ? best : 0;
}

// Judges one full window by level ratio and envelope shape. A window can feed the calibration,
// move the streak towards activation, or add or remove a strike, but it does only one of these.
void decide(ShadowMixer* m) {
  const int n = SHADOW_WINDOW_ENTRIES;
  double hw = 0, sh = 0;
  for (int k = 0; k < n; ++k) {
    hw += (double)m->hw_window[k][0] + m->hw_window[k][1];
    sh += (double)m->shadow_window[k][0] + m->shadow_window[k][1];
  }
  const double mean = hw / (2 * n);
  if (mean < 0.002) return; /* silence decides nothing */
  const double ratio = (sh / (2 * n)) / mean;

  double var = 0;
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 2; ++c) {
      double x = m->hw_window[k][c] - mean;
      var += x * x;
    }
  var /= 2 * n;
  // A steady level has no shape to correlate, so only the ratio counts then.
  const double corr = var <= 1e-10 ? 1.0 : best_correlation(m);

  const bool good = ratio >= 0.55 && ratio <= 1.6 && corr >= 0.5;

  // Catches a shadow with the right shape but the wrong level. At most six such windows are used;
  // after that, or once calibrated, a wrong level is judged like any other window.
  if (!m->calibrated && corr >= 0.7 && ((ratio >= 0.2 && ratio < 0.85) || (ratio > 1.15 && ratio <= 5)) &&
      m->calibration_count < 6) {
    m->ratios[m->calibration_count % 3] = (float)ratio;
    m->calibration_count++;
    if (m->calibration_count >= 3) {
      const double w = ((double)m->ratios[0] + m->ratios[1] + m->ratios[2]) / 3;
      bool close = true;
      // The last three ratios must lie within 10% of their mean. Ratios 0.48, 0.50 and 0.52 have
      // mean 0.5, so a gain of 1 becomes 2.
      for (int i = 0; i < 3; ++i)
        if (fabs(m->ratios[i] - w) > 0.1 * w) close = false;
      if (close) {
        double g = m->gain / w;
        m->gain = (float)(g < 0.25 ? 0.25 : g > 4 ? 4 : g);
        m->calibrated = 1;
        m->strikes = 0;
      }
    }
    return;
  }

  if (!m->active) {
    if (good) {
      m->streak++;
      if (m->streak >= m->required_streak) {
        m->active = 1;
        m->strikes = 0;
      }
    } else {
      m->streak = 0;
    }
    return;
  }
  if (good) {
    // A good window takes back one strike rather than all, so frequent bad windows still add up to
    // three.
    if (m->strikes) m->strikes--;
    return;
  }
  if (++m->strikes < 3) return;
  snprintf(m->pending, sizeof m->pending,
           "shadow/canon correlation %.2f, level ratio %.2f (driver variant or unsupported feature)", corr,
           ratio);
  m->active = 0;
  m->streak = 0;
  m->strikes = 0;
  // Each reversion doubles the good windows needed in a row before the shadow returns: 1, 2, 4, 8,
  // then 16 at most.
  m->required_streak = m->required_streak * 2 > 16 ? 16 : m->required_streak * 2;
  m->degradations++;
}

inline int to_output(float v) {
  if (v <= -32768.0f) return -32768;
  if (v >= 32767.0f) return 32767;
  return (int)v; /* toward zero */
}

}  // namespace

// Also clears armed, without which shadow_mix does nothing; shadow_create sets it after this call.
void shadow_reset(ShadowMixer* m) {
  memset(m, 0, sizeof *m);
  m->gain = 1.0f;
  m->required_streak = 1;
}

ShadowMixer* shadow_create(void) {
  const char* v = getenv("QUILLON_AUDIO_SHADOW");
  if (!v || strcmp(v, "0") == 0) return nullptr;
  ShadowMixer* m = (ShadowMixer*)malloc(sizeof(ShadowMixer));
  if (!m) return nullptr;
  shadow_reset(m);
  m->armed = 1;
  fputs("[audio] SNES S-DSP shadow mixer ARMED (verified-enhancement; reverts to hardware mix on divergence)\n",
        stderr);
  return m;
}

void shadow_free(ShadowMixer* m) { free(m); }

void shadow_analyse(ShadowMixer* m, float hw_left, float hw_right, float shadow_left, float shadow_right) {
  m->hw_env[0] += kEnvelopeRate * (fabsf(hw_left) - m->hw_env[0]);
  m->hw_env[1] += kEnvelopeRate * (fabsf(hw_right) - m->hw_env[1]);
  m->shadow_env[0] += kEnvelopeRate * (fabsf(shadow_left) - m->shadow_env[0]);
  m->shadow_env[1] += kEnvelopeRate * (fabsf(shadow_right) - m->shadow_env[1]);
  // The envelopes follow every sample, but only one in SHADOW_DECIMATION is stored, which
  // stretches the time a window covers.
  if (++m->decimation < SHADOW_DECIMATION) return;
  m->decimation = 0;
  uint32_t i = m->window_index % SHADOW_WINDOW_ENTRIES; /* a stray index cannot write outside */
  m->hw_window[i][0] = m->hw_env[0];
  m->hw_window[i][1] = m->hw_env[1];
  m->shadow_window[i][0] = m->shadow_env[0];
  m->shadow_window[i][1] = m->shadow_env[1];
  m->window_index = i + 1;
  if (m->window_index < SHADOW_WINDOW_ENTRIES) return;
  // The window is judged only when full, so its entries run from oldest to newest, as the lag
  // comparison requires.
  m->window_index = 0;
  decide(m);
}

void shadow_mix(Dsp* d, int* left, int* right) {
  ShadowMixer* m = d->shadow;
  if (!m || !m->armed) return;
  float sum_left = 0, sum_right = 0;
  for (int v = 0; v < 8; ++v) {
    const DspVoice* voice = &d->voices[v];
    float source;
    if (voice->non) {
      source = d->g.noise;
    } else {
      /* A cubic through the three samples after the position, the last
       * standing in for the fourth point. */
      const int at = voice->pitch_counter >> 12;
      const float t = (float)((voice->pitch_counter >> 4) & 255) / 256.0f;
      const float a = voice->samples[at + 1], b = voice->samples[at + 2], c = voice->samples[at + 3];
      // Gives b/2 at t = 0 and nears c/2 as t approaches 1, so one segment joins the next when the
      // position moves on a sample.
      source = 0.25f * (2 * b + (c - a) * t + (2 * a - 5 * b + 3 * c) * t * t + (3 * b - a - 2 * c) * t * t * t);
    }
    const float value = (float)voice->envelope_level / 2048.0f * source;
    sum_left += value * (float)voice->voll / 64.0f;
    sum_right += value * (float)voice->volr / 64.0f;
  }
  const float shadow_left = (float)d->g.mvoll / 128.0f * m->gain * sum_left;
  const float shadow_right = (float)d->g.mvolr / 128.0f * m->gain * sum_right;
  // Runs whether or not the shadow is active, and must read left and right before they are
  // replaced, as they still hold the hardware mix here.
  shadow_analyse(m, (float)*left / 32768.0f, (float)*right / 32768.0f, shadow_left / 32768.0f,
                 shadow_right / 32768.0f);
  // Set by decide on a reversion; clearing the text makes each reversion print once.
  if (m->pending[0]) {
    fprintf(stderr, "[audio] SNES S-DSP shadow DEGRADED: %s\n", m->pending);
    m->pending[0] = 0;
  }
  if (m->active) {
    *left = to_output(shadow_left);
    *right = to_output(shadow_right);
  }
}
