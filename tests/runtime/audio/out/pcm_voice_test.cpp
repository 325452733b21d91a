// Host PCM voices: the sample bank's limits, handles, voice stealing, and
// the mix with interpolation, looping, speed and clamping.
#include <vector>

#include <gtest/gtest.h>

#include "runtime/audio/out/pcm_voice.h"

namespace {

class PcmVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { pcm_voice_reset_all(); }
  void TearDown() override {
    pcm_voice_reset_all();
    for (int id : ids) pcm_sample_free(id);
  }
  int load(const std::vector<int16_t>& frames, uint32_t rate = 48000, uint32_t ch = 1) {
    int id = pcm_sample_load(frames.data(), (uint32_t)(frames.size() / ch), rate, ch);
    if (id) ids.push_back(id);
    return id;
  }
  std::vector<int16_t> mix(int frames, int channels = 2, int16_t start = 0, int rate = 48000) {
    std::vector<int16_t> out((size_t)frames * channels, start);
    pcm_voice_mix(out.data(), frames, rate, channels);
    return out;
  }
  std::vector<int> ids;
};

TEST_F(PcmVoiceTest, LoadRefusals) {
  std::vector<int16_t> one(16, 100);
  EXPECT_EQ(pcm_sample_load(nullptr, 16, 48000, 1), 0);
  EXPECT_EQ(pcm_sample_load(one.data(), 0, 48000, 1), 0);
  EXPECT_EQ(pcm_sample_load(one.data(), 16, 7999, 1), 0);
  EXPECT_EQ(pcm_sample_load(one.data(), 16, 192001, 1), 0);
  EXPECT_EQ(pcm_sample_load(one.data(), 8, 48000, 3), 0);
  // Over 16 MiB alone, or together with what is loaded: refused before any
  // copy is made.
  EXPECT_EQ(pcm_sample_load(one.data(), 8u * 1024 * 1024 + 1, 48000, 1), 0);
  std::vector<int16_t> big(5u * 1024 * 1024, 1);  // 10 MiB
  ASSERT_NE(load(big), 0);
  EXPECT_EQ(pcm_sample_load(one.data(), 3u * 1024 * 1024 + 1, 48000, 1), 0);
  // 64 slots in all.
  int loaded = 1;
  while (load(one)) loaded++;
  EXPECT_EQ(loaded, 64);
}

TEST_F(PcmVoiceTest, StaleHandlesAreRefused) {
  int id = load(std::vector<int16_t>(100, 1000));
  int h1 = pcm_voice_play_once(id, 100);
  ASSERT_NE(h1, 0);
  EXPECT_TRUE(pcm_voice_playing(h1));
  EXPECT_TRUE(pcm_voice_stop(h1));
  int h2 = pcm_voice_play_once(id, 100);
  ASSERT_NE(h2, 0);
  EXPECT_EQ(h2 & 15, h1 & 15);  // the same slot
  EXPECT_NE(h2, h1);
  EXPECT_FALSE(pcm_voice_playing(h1));
  EXPECT_FALSE(pcm_voice_set_volume(h1, 50));
  EXPECT_FALSE(pcm_voice_set_speed(h1, 2048));
  EXPECT_FALSE(pcm_voice_stop(h1));
  EXPECT_TRUE(pcm_voice_set_volume(h2, 50));
  for (int bad : {0, -5, 9, 15, (h2 & ~15) | 9}) EXPECT_FALSE(pcm_voice_playing(bad)) << bad;
  // Freeing the sample stops its voices.
  pcm_sample_free(id);
  EXPECT_FALSE(pcm_voice_playing(h2));
}

TEST_F(PcmVoiceTest, NinthVoiceStealing) {
  int id = load(std::vector<int16_t>(100, 1));
  // Slots 0-1 loop, 2-7 play once: the 9th takes slot 2, the 10th slot 3.
  for (int i = 0; i < 8; ++i)
    ASSERT_NE(i < 2 ? pcm_voice_play_loop(id, 100, 0, 0) : pcm_voice_play_once(id, 100), 0);
  EXPECT_EQ(pcm_voice_play_once(id, 100) & 15, 3);
  EXPECT_EQ(pcm_voice_play_once(id, 100) & 15, 4);
  // All eight loop: the cursor's voice goes, and the cursor moves on.
  pcm_voice_reset_all();
  for (int i = 0; i < 8; ++i) ASSERT_NE(pcm_voice_play_loop(id, 100, 0, 0), 0);
  EXPECT_EQ(pcm_voice_play_loop(id, 100, 0, 0) & 15, 1);
  EXPECT_EQ(pcm_voice_play_loop(id, 100, 0, 0) & 15, 2);
}

TEST_F(PcmVoiceTest, VolumeClampsAndSaturates) {
  int id = load(std::vector<int16_t>(10, 10000));
  int h = pcm_voice_play_once(id, 500);
  std::vector<int16_t> out = mix(1);
  EXPECT_EQ(out[0], 20000);  // 500 % clamps to 200 %
  EXPECT_EQ(out[1], 20000);
  pcm_voice_stop(h);
  int full = load(std::vector<int16_t>(10, 32767));
  pcm_voice_play_once(full, 200);
  out = mix(1, 2, 32767);
  EXPECT_EQ(out[0], 32767);
  // A stereo sample into mono output adds the average of its channels.
  pcm_voice_reset_all();
  int st = load({1000, 3000, 1000, 3000}, 48000, 2);
  pcm_voice_play_once(st, 50);
  out = mix(1, 1);
  EXPECT_EQ(out[0], 1000);
}

TEST_F(PcmVoiceTest, LoopingOneShotAndSpeed) {
  int ramp = load({0, 100, 200, 300});
  // Loop end past the sample becomes its end; the loop repeats the frames.
  ASSERT_NE(pcm_voice_play_loop(ramp, 100, 0, 99), 0);
  std::vector<int16_t> out = mix(9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[2 * i], (i % 4) * 100) << i;
  pcm_voice_reset_all();
  // Start at or past the end restarts at 0; a loop shorter than 2 frames fails.
  EXPECT_EQ(pcm_voice_play_loop(ramp, 100, 2, 3), 0);
  ASSERT_NE(pcm_voice_play_loop(ramp, 100, 7, 3), 0);
  out = mix(4);
  EXPECT_EQ(out[2 * 3], 0);  // frames 0, 100, 200, then back to 0
  pcm_voice_reset_all();
  // A one-shot voice stops after its last frame.
  int h = pcm_voice_play_once(ramp, 100);
  out = mix(6);
  EXPECT_EQ(out[2 * 3], 300);
  EXPECT_EQ(out[2 * 4], 0);
  EXPECT_FALSE(pcm_voice_playing(h));
  // Speed 4096 plays four times as fast; 100 is raised to 256 (a quarter),
  // interpolating between frames.
  int long_ramp = load({0, 100, 200, 300, 400, 500, 600, 700, 800, 900});
  h = pcm_voice_play_once(long_ramp, 100);
  ASSERT_TRUE(pcm_voice_set_speed(h, 4096));
  out = mix(3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 400);
  EXPECT_EQ(out[4], 800);
  h = pcm_voice_play_once(long_ramp, 100);
  ASSERT_TRUE(pcm_voice_set_speed(h, 100));
  out = mix(5);
  EXPECT_EQ(out[2], 25);
  EXPECT_EQ(out[8], 100);
  // The sample rate against the output rate sets the pace too.
  pcm_voice_reset_all();
  int slow = load({0, 100, 200, 300}, 24000);
  pcm_voice_play_once(slow, 100);
  out = mix(3);
  EXPECT_EQ(out[2], 50);
  EXPECT_EQ(out[4], 100);
}

TEST_F(PcmVoiceTest, ResetStopsEverythingAndCounts) {
  int id = load(std::vector<int16_t>(100, 1));
  int h = pcm_voice_play_loop(id, 100, 0, 0);
  uint32_t resets = pcm_voice_reset_count();
  pcm_voice_reset_all();
  EXPECT_EQ(pcm_voice_reset_count(), resets + 1);
  EXPECT_FALSE(pcm_voice_playing(h));
  std::vector<int16_t> out = mix(4, 2, 7);
  for (int16_t v : out) EXPECT_EQ(v, 7);
  // Bad mix arguments leave the buffer alone.
  pcm_voice_play_once(id, 100);
  out = std::vector<int16_t>(8, 7);
  pcm_voice_mix(out.data(), 4, 7999, 2);
  pcm_voice_mix(out.data(), 4, 48000, 3);
  pcm_voice_mix(out.data(), 0, 48000, 2);
  for (int16_t v : out) EXPECT_EQ(v, 7);
}

}  // namespace
