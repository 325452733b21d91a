// The shadow mixer: the switch, the window decisions (activation, silence,
// calibration, strikes and degradation) and its place in the native mixer.
#include "runtime/audio/shadow_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/audio/dsp.h"
#include "tests/runtime/audio/dsp_test_util.h"

namespace {

constexpr int kWindow = 65536;  // samples per decision

struct EnvShadow {
  explicit EnvShadow(const char* v) {
    if (v) setenv("QUILLON_AUDIO_SHADOW", v, 1);
    else unsetenv("QUILLON_AUDIO_SHADOW");
  }
  ~EnvShadow() { unsetenv("QUILLON_AUDIO_SHADOW"); }
};

ShadowMixer* armed_mixer() {
  EnvShadow e("1");
  testing::internal::CaptureStderr();
  ShadowMixer* m = shadow_create();
  testing::internal::GetCapturedStderr();
  return m;
}

// A slowly swelling level, so the envelopes have shape to correlate.
float level_at(long n, float amplitude) {
  return amplitude * (0.6f + 0.4f * std::sin((float)n * 6.2831853f / 9000.0f));
}

// Feeds `windows` whole windows with the shadow at `ratio` times the
// hardware level; `n` carries the time across calls.
void feed(ShadowMixer* m, long* n, int windows, float ratio, float amplitude = 0.3f) {
  for (long k = 0; k < (long)windows * kWindow; ++k, ++*n) {
    float x = level_at(*n, amplitude) * ((*n & 1) ? 1.0f : -1.0f);
    shadow_analyse(m, x, x, ratio * x, ratio * x);
  }
}

TEST(ShadowMixer, SwitchValues) {
  struct Case {
    const char* value;
    bool armed;
  } cases[] = {{nullptr, false}, {"0", false}, {"00", true}, {"1", true}, {"", true}};
  for (const Case& c : cases) {
    EnvShadow e(c.value);
    testing::internal::CaptureStderr();
    ShadowMixer* m = shadow_create();
    std::string err = testing::internal::GetCapturedStderr();
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ASSERT_EQ(m != nullptr, c.armed);
    if (!m) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(err,
              "[audio] SNES S-DSP shadow mixer ARMED (verified-enhancement; reverts to hardware mix on "
              "divergence)\n");
    EXPECT_TRUE(m->armed);
    EXPECT_FALSE(m->active);
    EXPECT_EQ(m->gain, 1.0f);
    EXPECT_EQ(m->required_streak, 1u);
    shadow_free(m);
  }
}

TEST(ShadowMixer, IdenticalInputActivatesAfterTheFirstWindow) {
  ShadowMixer* m = armed_mixer();
  ASSERT_NE(m, nullptr);
  long n = 0;
  for (; n < kWindow - 1; ++n) {
    float x = level_at(n, 0.3f);
    shadow_analyse(m, x, -x, x, -x);
  }
  EXPECT_FALSE(m->active);
  float x = level_at(n++, 0.3f);
  shadow_analyse(m, x, -x, x, -x);
  EXPECT_TRUE(m->active);
  EXPECT_EQ(m->window_index, 0u);
  feed(m, &n, 2, 1.0f);
  EXPECT_TRUE(m->active);
  EXPECT_EQ(m->strikes, 0u);
  EXPECT_EQ(m->degradations, 0u);
  EXPECT_FALSE(m->calibrated);
  shadow_free(m);
}

TEST(ShadowMixer, SilenceNeverActivatesOrDegrades) {
  ShadowMixer* m = armed_mixer();
  ASSERT_NE(m, nullptr);
  long n = 0;
  feed(m, &n, 2, 1.0f, 0.001f);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(m->streak, 0u);
  // Active and then silent with a wild ratio: no strike either.
  m->active = 1;
  feed(m, &n, 3, 2.0f, 0.001f);
  EXPECT_TRUE(m->active);
  EXPECT_EQ(m->strikes, 0u);
  EXPECT_EQ(m->degradations, 0u);
  EXPECT_FALSE(m->calibrated);
  shadow_free(m);
}

TEST(ShadowMixer, LevelRatioTwoThreeTimesDegradesOnce) {
  ShadowMixer* m = armed_mixer();
  ASSERT_NE(m, nullptr);
  long n = 0;
  // Uncalibrated, a steady ratio of 2 is taken as calibration: three
  // windows bring the gain to 1/2 and decide nothing else.
  feed(m, &n, 3, 2.0f);
  EXPECT_TRUE(m->calibrated);
  EXPECT_NEAR(m->gain, 0.5f, 1e-3);
  EXPECT_FALSE(m->active);

  feed(m, &n, 1, 1.0f);
  ASSERT_TRUE(m->active);

  feed(m, &n, 2, 2.0f);
  EXPECT_TRUE(m->active);
  EXPECT_EQ(m->strikes, 2u);
  EXPECT_EQ(m->degradations, 0u);
  feed(m, &n, 1, 2.0f);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(m->degradations, 1u);
  EXPECT_EQ(m->strikes, 0u);
  EXPECT_EQ(m->required_streak, 2u);
  EXPECT_STREQ(m->pending,
               "shadow/canon correlation 1.00, level ratio 2.00 (driver variant or unsupported feature)");

  // Now two good windows in a row are needed.
  feed(m, &n, 1, 1.0f);
  EXPECT_FALSE(m->active);
  feed(m, &n, 1, 1.0f);
  EXPECT_TRUE(m->active);
  EXPECT_EQ(m->degradations, 1u);
  shadow_free(m);
}

TEST(ShadowMixer, StrikesHealOnGoodWindows) {
  ShadowMixer* m = armed_mixer();
  ASSERT_NE(m, nullptr);
  m->calibrated = 1;  // a ratio of 2 is a bad window, not a calibration
  long n = 0;
  feed(m, &n, 1, 1.0f);
  ASSERT_TRUE(m->active);
  feed(m, &n, 2, 2.0f);
  feed(m, &n, 1, 1.0f);  // takes one strike away
  EXPECT_EQ(m->strikes, 1u);
  feed(m, &n, 1, 2.0f);
  EXPECT_TRUE(m->active);
  feed(m, &n, 1, 2.0f);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(m->degradations, 1u);
  shadow_free(m);
}

// A voice on a constant sample (range 10, nibbles 4: 2,048), direct GAIN
// $7F (level 2,032), volumes 127, main volume 127, no echo.
struct ConstantVoice {
  dsptest::Machine m;
  ConstantVoice() {
    m.basic_setup();
    const int8_t fours[16] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    m.block(0x1000, 0xA3, fours);  // range 10, filter 0, loop + end
    m.directory(0, 0x1000, 0x1000);
    m.voice(0, 0, 0x1000, 0x00, 0x00, 0x7F);
    m.key_on(1);
    m.run(64);
  }
  DspFrame next() {
    dsp_ring_advance(m.d, dsp_ring_fill(m.d));
    dsp_run(m.d);
    return dsp_ring_peek(m.d, 0);
  }
};

TEST(ShadowMixer, ReplacesTheMixAfterTheMainVolumeOnlyWhileActive) {
  DspFrame plain;
  {
    EnvShadow e("0");
    ConstantVoice c;
    ASSERT_EQ(c.m.d->shadow, nullptr);
    plain = c.next();
  }
  EnvShadow e("1");
  testing::internal::CaptureStderr();
  ConstantVoice c;
  testing::internal::GetCapturedStderr();
  ASSERT_NE(c.m.d->shadow, nullptr);
  // Armed but not active: the hardware mix, unchanged.
  DspFrame f = c.next();
  EXPECT_EQ(f.left, plain.left);
  EXPECT_EQ(f.right, plain.right);
  // Active: 127/128 x (2032/2048 x 2048/2 x 127/64) = 2000.37, truncated.
  c.m.d->shadow->active = 1;
  f = c.next();
  EXPECT_EQ(f.left, 2000);
  EXPECT_EQ(f.right, 2000);
  EXPECT_NE(plain.left, 2000);
  // A pending message is printed once by the next sample.
  snprintf(c.m.d->shadow->pending, sizeof c.m.d->shadow->pending, "test");
  testing::internal::CaptureStderr();
  c.next();
  c.next();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[audio] SNES S-DSP shadow DEGRADED: test\n");
  // The mixer survives a reset of the S-DSP.
  dsp_reset(c.m.d);
  EXPECT_NE(c.m.d->shadow, nullptr);
  EXPECT_TRUE(c.m.d->shadow->active);
}

}  // namespace
