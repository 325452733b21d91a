// S-DSP switches read from the environment once: a key-on delay of 0,
// per-voice rate counters and the retired per-clock switch. They run in a process of their own so the
// cached values of the other tests stay at their defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/audio/dsp.h"
#include "tests/runtime/audio/dsp_test_util.h"

namespace {

// Before any S-DSP use: the switches are read at first use. The per-clock
// switch is left alone when a death test's child inherits it.
const bool g_env = [] {
  setenv("QUILLON_DSP_KON_DELAY", "0", 1);
  setenv("QUILLON_DSP_GLOBAL_COUNTER", "0", 1);
  setenv("QUILLON_DSP_PER_CLOCK", "", 0);
  return true;
}();

TEST(DspKnobs, ZeroKonDelayStartsAtOnceAndLoadsAtFirstOverflow) {
  ASSERT_TRUE(g_env);
  dsptest::Machine m;
  m.basic_setup();
  int8_t a[16];
  for (int i = 0; i < 16; ++i) a[i] = 3;
  m.block(0x1000, 0xC3, a);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x1000, 0x8F, 0xE0, 0);
  m.key_on(0x01);
  EXPECT_EQ(m.d->kon_delay[0], 0);
  EXPECT_GT(dsp_read(m.d, 0x08), 0);  // the envelope runs from the key-on sample
  EXPECT_EQ(m.d->miss.block_loaded & 1, 0);
  int samples = 0;
  while (!(m.d->miss.block_loaded & 1) && samples < 100) {
    dsp_run(m.d);
    ++samples;
  }
  // The pitch counter ran on from where it was; 16 steps of $1000 overflow it.
  EXPECT_LE(samples, 16);
  EXPECT_EQ(m.d->voices[0].brr_address, 0x1009);
}

// Per-voice counters: a period fires when the voice's own count reaches it,
// whatever the global counter says.
TEST(DspKnobs, PerVoiceCountersFireEveryPeriodFromTheVoicesCount) {
  dsptest::Machine m;
  m.basic_setup();
  int8_t a[16] = {};
  m.block(0x1000, 0x03, a);
  m.directory(0, 0x1000, 0x1000);
  m.voice(0, 0, 0x1000, 0x8A, 0xE0, 0);  // attack rate 21: period 20
  m.w(0x6C, 0x20 | 29);                  // noise rate 29: period 3
  m.key_on(0x01);
  std::vector<int> steps;
  int level = m.d->voices[0].envelope_level;
  int16_t noise = m.d->g.noise;
  int noise_changes = 0;
  for (int s = 1; s <= 200; ++s) {
    dsp_run(m.d);
    if (m.d->voices[0].envelope_level != level) steps.push_back(s);
    level = m.d->voices[0].envelope_level;
    if (m.d->g.noise != noise) ++noise_changes;
    noise = m.d->g.noise;
  }
  ASSERT_EQ(steps.size(), 10u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 20);
  EXPECT_EQ(level, 10 * 32);
  EXPECT_NEAR(noise_changes, 200 / 3, 1);
}

TEST(DspKnobs, EmptyPerClockSwitchIsIgnored) {
  dsptest::Machine m;
  EXPECT_FALSE(dsp_step_core_active(m.d));  // runs the provider check
}

TEST(DspKnobsDeathTest, RetiredPerClockSwitchExitsWithTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("QUILLON_DSP_PER_CLOCK", "1", 1);
  EXPECT_EXIT(dsp_provider_check(), ::testing::ExitedWithCode(2),
              "QUILLON_DSP_PER_CLOCK is retired; select the named hle or lle build");
  setenv("QUILLON_DSP_PER_CLOCK", "", 1);
}

}  // namespace
