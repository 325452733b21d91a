// From the guest's own code to the host's output: the e2e_tone image
// uploads an SPC700 program and a BRR square wave through the boot ROM's
// port protocol in its reset code; 120 fields through run_frame with an
// 800-frame pull at 48 kHz after each must carry the tone, in each APU
// clock mode. Also the output fade state that machine_reset zeroes.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/audio/apu.h"
#include "runtime/console/run_frame.h"
#include "tests/runtime/console/audio_e2e_util.h"

namespace {

class AudioE2eTest : public ::testing::TestWithParam<e2e::ClockMode> {
 protected:
  void TearDown() override { e2e::stop(); }
};

TEST_P(AudioE2eTest, UploadedSquareWavePlaysThroughRunFrame) {
  ASSERT_TRUE(e2e::start(GetParam()));
  std::vector<int16_t> out;
  int upload_fields = -1;
  for (int f = 0; f < 120; ++f) {
    e2e::field(&out);
    if (upload_fields < 0 && e2e::uploaded()) upload_fields = f + 1;
  }
  ASSERT_GT(upload_fields, 0) << "the image never finished its upload";
  EXPECT_LT(upload_fields, 40);
  ASSERT_EQ(out.size(), 2u * 120 * e2e::kPullFrames);
  EXPECT_EQ(runtime_frame_number(), 120);
  // Each field gives the APU at least one field's worth of cycles (the
  // paced mode credits at least 17,088; master-clock time is the CPU's).
  EXPECT_GE(g_snes->apu->counter, 120u * 17000u);
  EXPECT_LE(g_snes->apu->counter, 120u * 17200u);

  // Skip the upload's fields, the priming of 2,136 ring frames (4 fields)
  // and the 64-frame ramp-in.
  const size_t skip = (size_t)(upload_fields + 5) * e2e::kPullFrames + 64;
  std::vector<double> left, right;
  for (size_t i = skip; i < out.size() / 2; ++i) {
    left.push_back(out[2 * i]);
    right.push_back(out[2 * i + 1]);
  }
  ASSERT_GT(left.size(), 48000u);
  EXPECT_EQ(left, right);  // equal voice and main volumes on both sides
  double peak = 0;
  size_t silent = 0;
  for (double v : left) {
    peak = std::max(peak, std::fabs(v));
    if (v == 0) silent++;
  }
  EXPECT_GT(peak, 1000.0);
  EXPECT_LT(silent, left.size() / 100) << "gaps in the tone";

  const double tone = 32040.0 / 32;  // 1,001.25 Hz
  double best_f = 0, best_p = -1;
  for (double f = 500; f <= 2000; f += 2.5) {
    double p = e2e::goertzel_power(left, f, 48000);
    if (p > best_p) {
      best_p = p;
      best_f = f;
    }
  }
  EXPECT_NEAR(best_f, tone, 5.0);
  EXPECT_GT(e2e::goertzel_power(left, tone, 48000), 100 * e2e::goertzel_power(left, 1400, 48000));
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioE2eTest, ::testing::ValuesIn(e2e::kClockModes),
                         [](const auto& info) { return std::string(info.param.name); });

// Before a reset the tone plays and an unmute has armed its crossfade and
// ring trims; after the reset none of it may reach the new run: the output
// equals that of a run that was never muted.
std::vector<int16_t> after_reset(bool unmute_before_reset) {
  std::vector<int16_t> out;
  EXPECT_TRUE(e2e::start(e2e::kClockModes[0]));
  for (int f = 0; f < 30; ++f) e2e::field(&out);
  EXPECT_TRUE(e2e::uploaded());
  EXPECT_NE(out[out.size() - 2], 0) << "the last output frame should be a sound";
  if (unmute_before_reset) {
    audio_output_mute(true);
    audio_output_mute(false);
  }
  machine_reset(0);
  EXPECT_FALSE(audio_output_muted());
  out.clear();
  // The ring fills past its target without pulls, then an unmute call
  // (nothing is muted) and pulls.
  for (int f = 0; f < 8; ++f) e2e::field(nullptr);
  audio_output_mute(false);
  for (int f = 0; f < 10; ++f) e2e::field(&out);
  e2e::stop();
  return out;
}

TEST(AudioE2eResetTest, MachineResetZeroesTheOutputFadeState) {
  const std::vector<int16_t> plain = after_reset(false);
  const std::vector<int16_t> unmuted = after_reset(true);
  ASSERT_EQ(plain.size(), unmuted.size());
  size_t first = 0;
  while (first < plain.size() && plain[first] == unmuted[first]) first++;
  EXPECT_EQ(first, plain.size()) << "first difference at sample " << first;
  // The compared span is not silence.
  EXPECT_NE(*std::max_element(plain.begin(), plain.end()), 0);
}

}  // namespace
