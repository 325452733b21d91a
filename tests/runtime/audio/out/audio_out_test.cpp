// The output path: resampler and pull, the host callback through a fake
// stream, volume, and the back-pressure wait.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/audio_out_host.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/global_lock.h"

namespace {

struct FakeStream {
  std::vector<uint8_t> bytes;
  int clears = 0;
  int hud = -1;
  int changed = 0;
} g_fake;

uint64_t g_ms;
int g_delays;

void fake_put(void*, const void* data, int n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  g_fake.bytes.insert(g_fake.bytes.end(), p, p + n);
}
void fake_clear(void*) { g_fake.clears++; }
uint64_t fake_ticks() { return g_ms; }
void fake_delay(uint32_t ms) {
  g_ms += ms;
  g_delays++;
}
void fake_hud(int v) { g_fake.hud = v; }
void fake_changed() { g_fake.changed++; }

class AudioOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dsp = dsp_create(aram.data());
    ASSERT_NE(dsp, nullptr);
    audio_output_set_dsp(dsp);
    audio_set_output_rate(48000);
    audio_set_speed(1);
    AudioHostOps ops{};
    ops.put = fake_put;
    ops.clear = fake_clear;
    ops.ticks_ms = fake_ticks;
    ops.delay_ms = fake_delay;
    ops.hud_show_volume = fake_hud;
    ops.settings_changed = fake_changed;
    audio_host_set_ops(&ops);
    g_fake = FakeStream{};
    volume_set_setting(100);
    settle();
  }
  void TearDown() override {
    audio_host_stream_closed();
    audio_output_set_dsp(nullptr);
    dsp_free(dsp);
  }
  // Resampler back to its reset state with the reset's fade-out run off.
  void settle() {
    audio_resample_reset();
    int16_t tmp[2 * 64];
    audio_resample(dsp, tmp, 64);
  }
  void fill(uint32_t frames, int16_t l, int16_t r) {
    for (uint32_t i = 0; i < frames; ++i) {
      DspFrame& f = dsp->ring[dsp->ring_write & (DSP_RING_FRAMES - 1)];
      f.left = l;
      f.right = r;
      dsp->ring_write++;
    }
  }
  void fill_to(uint32_t frames, int16_t l) {
    uint32_t have = dsp_ring_fill(dsp);
    if (have < frames) fill(frames - have, l, (int16_t)-l);
  }
  std::vector<int16_t> resample(int n) {
    std::vector<int16_t> out(2 * (size_t)n);
    audio_resample(dsp, out.data(), n);
    return out;
  }
  AudioStats stats() {
    AudioStats s;
    audio_stats_snapshot(&s);
    return s;
  }

  std::vector<uint8_t> aram = std::vector<uint8_t>(65536);
  Dsp* dsp = nullptr;
};

TEST_F(AudioOutTest, StepFollowsTheRateAndIsClamped) {
  fill(2136, 0, 0);
  resample(1);
  EXPECT_NEAR(audio_resample_last_step(), 0.6675, 1e-12);
  // A ring far above target is held to +0.5 %.
  settle();
  fill_to(8000, 0);
  resample(1);
  EXPECT_NEAR(audio_resample_last_step(), 32040.0 / 48000 * 1.005, 1e-12);
  // A ring that stays low drifts the smoothed fill down to the -0.5 % clamp.
  settle();
  dsp_ring_drop_to(dsp, 0);
  fill(2136, 0, 0);
  resample(1);
  dsp_ring_drop_to(dsp, 100);
  for (int i = 0; i < 300; ++i) {
    resample(1);
    fill_to(100, 0);
  }
  EXPECT_NEAR(audio_resample_last_step(), 32040.0 / 48000 * 0.995, 1e-12);
}

TEST_F(AudioOutTest, RateAndSpeedSettings) {
  struct {
    double set;
    double expect;
  } rates[] = {{44100, 44100}, {7999, 44100}, {192001, 44100}, {8000, 8000}, {192000, 192000}};
  for (auto& c : rates) {
    audio_set_output_rate(c.set);
    EXPECT_EQ(audio_output_rate(), c.expect) << c.set;
  }
  struct {
    int set, expect;
  } speeds[] = {{0, 1}, {-3, 1}, {2, 2}, {4, 4}, {9, 4}};
  for (auto& c : speeds) {
    audio_set_speed(c.set);
    EXPECT_EQ(audio_speed(), c.expect) << c.set;
  }
}

TEST_F(AudioOutTest, SpeedFourConsumesFourTimesTheRingFrames) {
  audio_set_speed(4);
  fill(8000, 1000, -1000);
  std::vector<int16_t> out(2 * 800);
  audio_output_pull(out.data(), 800, 2);
  uint32_t consumed = 8000 - dsp_ring_fill(dsp);
  double step = audio_resample_last_step();  // 0.6675 x 1.005 at this fill
  EXPECT_NEAR(step, 0.6675 * 1.005, 1e-9);
  EXPECT_NEAR((double)consumed, 4 * 800 * step, 1.0);
  // Averages of four frames of a constant level are that level after the
  // ramp-in.
  EXPECT_EQ(out[2 * 799], 1000);
  EXPECT_EQ(out[2 * 799 + 1], -1000);
}

TEST_F(AudioOutTest, RampInFadeOutAndTheOneFrameRing) {
  const int16_t L = 6400;
  fill(2136, L, (int16_t)-L);
  std::vector<int16_t> out = resample(100);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(out[2 * i], L / 64 * i) << i;
    EXPECT_EQ(out[2 * i + 1], -L / 64 * i) << i;
  }
  for (int i = 64; i < 100; ++i) ASSERT_EQ(out[2 * i], L) << i;
  // The ring down to one frame: the request is a 64-frame fade, then silence.
  dsp_ring_drop_to(dsp, 1);
  uint64_t underruns = audio_underrun_count();
  out = resample(100);
  EXPECT_EQ(audio_underrun_count(), underruns + 1);
  EXPECT_EQ(out[0], L * 63 / 64);
  EXPECT_EQ(out[1], -L * 63 / 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out[2 * i], L * (63 - i) / 64) << i;
  for (int i = 63; i < 100; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  EXPECT_EQ(dsp_ring_fill(dsp), 1u);  // nothing consumed
  // Sound resumes only once 2,136 frames are back, with a ramp-in.
  fill_to(2135, L);
  out = resample(10);
  for (int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(dsp_ring_fill(dsp), 2135u);
  fill_to(2136, L);
  out = resample(3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], L / 64);
  EXPECT_EQ(out[4], L / 64 * 2);
}

TEST_F(AudioOutTest, UnmuteCrossfadesFromTheLastFrameAndTrimsTheRing) {
  const int16_t L = 8000, M = 800;
  fill(4000, L, L);
  std::vector<int16_t> out(2 * 200);
  audio_output_pull(out.data(), 200, 2);  // ramp-in done, last frame L
  ASSERT_EQ(out[2 * 199], L);
  audio_output_mute(true);
  EXPECT_TRUE(audio_output_muted());
  audio_output_mute(false);
  EXPECT_FALSE(audio_output_muted());
  dsp_ring_drop_to(dsp, 0);
  fill(3000, M, M);
  audio_output_pull(out.data(), 200, 2);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(out[2 * i], (L * (127 - i) + M * (1 + i)) / 128) << i;
  for (int i = 128; i < 200; ++i) ASSERT_EQ(out[2 * i], M) << i;
  // Later unmute calls trim the ring back to 2,136 frames.
  fill_to(5000, M);
  audio_output_mute(false);
  EXPECT_EQ(dsp_ring_fill(dsp), 2136u);
  audio_output_mute(false);
  EXPECT_EQ(dsp_ring_fill(dsp), 2136u);
}

TEST_F(AudioOutTest, RingMarkAndTruncate) {
  fill(100, 1, 1);
  uint32_t mark = audio_ring_mark();
  EXPECT_EQ(mark, dsp_ring_write_count(dsp));
  fill(50, 2, 2);
  audio_ring_truncate(mark);
  EXPECT_EQ(dsp_ring_fill(dsp), 100u);
  dsp_ring_advance(dsp, 80);
  audio_ring_truncate(mark - 60);  // never below the read count
  EXPECT_EQ(dsp_ring_fill(dsp), 0u);
  audio_output_set_dsp(nullptr);
  EXPECT_EQ(audio_ring_mark(), 0u);
  audio_output_set_dsp(dsp);
}

class AudioCallbackTest : public AudioOutTest {
 protected:
  void SetUp() override {
    AudioOutTest::SetUp();
    ASSERT_EQ(audio_host_stream_opened(&stream_tag, 48000, 48000, 1024), 1);
    ASSERT_EQ(audio_frames_per_block(), 800);
  }
  int stream_tag = 0;
  static constexpr int kBlockBytes = 800 * 4;
};

TEST_F(AudioCallbackTest, FramesPerBlockForCommonRates) {
  EXPECT_EQ(audio_frames_per_block_for(48000), 800);
  EXPECT_EQ(audio_frames_per_block_for(44100), 735);
  EXPECT_EQ(audio_frames_per_block_for(32000), 533);
}

TEST_F(AudioCallbackTest, PrimingStartsAt2136Frames) {
  fill(2135, 3000, 3000);
  AudioStats s0 = stats();
  audio_stream_callback(nullptr, &stream_tag, kBlockBytes, kBlockBytes);
  AudioStats s1 = stats();
  ASSERT_EQ(g_fake.bytes.size(), (size_t)kBlockBytes);
  for (uint8_t b : g_fake.bytes) ASSERT_EQ(b, 0);
  EXPECT_EQ(s1.underflows - s0.underflows, 1u);
  EXPECT_EQ(s1.missing_frames - s0.missing_frames, 800u);
  EXPECT_EQ(dsp_ring_fill(dsp), 2135u);
  fill(1, 3000, 3000);
  audio_stream_callback(nullptr, &stream_tag, kBlockBytes, kBlockBytes);
  uint32_t after_first = dsp_ring_fill(dsp);
  EXPECT_LT(after_first, 2136u);
  // Streaming goes on below the threshold until the ring is nearly dry.
  audio_stream_callback(nullptr, &stream_tag, kBlockBytes, kBlockBytes);
  EXPECT_LT(dsp_ring_fill(dsp), after_first);
  AudioStats s2 = stats();
  EXPECT_EQ(s2.underflows, s1.underflows);
}

TEST_F(AudioCallbackTest, MultiBlockAndOneByteRequests) {
  // An empty ring: two and a half blocks in one request refill three times.
  AudioStats s0 = stats();
  audio_stream_callback(nullptr, &stream_tag, kBlockBytes * 5 / 2, 0);
  EXPECT_EQ(g_fake.bytes.size(), (size_t)kBlockBytes * 5 / 2);
  EXPECT_EQ(stats().underflows - s0.underflows, 3u);
  audio_stream_clear();
  // One-byte requests walk through a single block.
  fill(4000, 0x1234, 0x5678);
  g_fake.bytes.clear();
  settle();
  std::vector<int16_t> ramp_free(2 * 64);
  audio_resample(dsp, ramp_free.data(), 64);  // ramp-in done: constant output
  audio_stream_callback(nullptr, &stream_tag, 1, 1);
  uint32_t fill_after_pull = dsp_ring_fill(dsp);
  for (int i = 0; i < 7; ++i) audio_stream_callback(nullptr, &stream_tag, 1, 1);
  EXPECT_EQ(dsp_ring_fill(dsp), fill_after_pull);  // no further pull
  const uint8_t want[8] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x78, 0x56};
  ASSERT_EQ(g_fake.bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(g_fake.bytes.data(), want, 8), 0);
}

TEST_F(AudioCallbackTest, ClearThenSilenceNotTheOldBlock) {
  fill(4000, 2000, 2000);
  audio_stream_callback(nullptr, &stream_tag, 400, 400);
  audio_stream_clear();
  EXPECT_EQ(g_fake.clears, 1);
  dsp_ring_drop_to(dsp, 0);
  g_fake.bytes.clear();
  audio_stream_callback(nullptr, &stream_tag, 400, 400);
  ASSERT_EQ(g_fake.bytes.size(), 400u);
  for (uint8_t b : g_fake.bytes) ASSERT_EQ(b, 0);
}

TEST_F(AudioCallbackTest, VolumeLevels) {
  struct {
    int setting, level;
  } cases[] = {{100, 128}, {50, 64}, {1, 1}, {0, 0}, {130, 128}, {-5, 0}};
  for (auto& c : cases) {
    volume_set_setting(c.setting);
    EXPECT_EQ(volume_level(), c.level) << c.setting;
  }
  volume_set_setting(3);
  volume_step(-1);
  EXPECT_EQ(volume_setting(), 0);
  volume_set_setting(98);
  volume_step(+1);
  EXPECT_EQ(volume_setting(), 100);
  EXPECT_EQ(g_fake.hud, 100);
  EXPECT_EQ(g_fake.changed, 2);
  // At 50 the block is mixed at half level.
  volume_set_setting(50);
  fill(4000, 4000, -4000);
  std::vector<int16_t> skip(2 * 64);
  audio_resample(dsp, skip.data(), 64);
  audio_stream_callback(nullptr, &stream_tag, 8, 8);
  int16_t got[4];
  std::memcpy(got, g_fake.bytes.data(), 8);
  EXPECT_EQ(got[0], 2000);
  EXPECT_EQ(got[1], -2000);
}

TEST_F(AudioCallbackTest, BackPressureWaitsOnceForAStalledDevice) {
  global_lock_set_audio_producer(1);
  fill(5000, 0, 0);
  g_delays = 0;
  for (int field = 0; field < 4; ++field) audio_backpressure_wait();  // one per field
  EXPECT_EQ(g_delays, 250);
  // The device consumes a little: the next end of a hold waits again.
  dsp_ring_advance(dsp, 10);
  g_delays = 0;
  audio_backpressure_wait();
  EXPECT_EQ(g_delays, 250);
  // A device that drains below 4,096 frames ends the wait at once.
  g_delays = 0;
  dsp_ring_drop_to(dsp, 4096);
  audio_backpressure_wait();
  EXPECT_EQ(g_delays, 0);
  // Without the producer flag (headless, turbo, no frame delay) never.
  fill(2000, 0, 0);
  global_lock_set_audio_producer(0);
  audio_backpressure_wait();
  EXPECT_EQ(g_delays, 0);
}

// A device that takes a whole large buffer at once (SDL's
// SDL_AUDIO_DEVICE_SAMPLE_FRAMES of 16384) gets the stream kept up to two
// of its buffers ahead from the ring: the producer goes on without waiting
// while the stream has room, and waits as before once it is full.
size_t g_taken = 0;  // bytes the fake device took from its queue
int fake_queued(void*) { return (int)(g_fake.bytes.size() - g_taken); }

TEST_F(AudioCallbackTest, ALargeDeviceBufferIsKeptFullAheadOfTheDevice) {
  AudioHostOps ops = *audio_host_ops();
  ops.queued = fake_queued;
  audio_host_set_ops(&ops);
  audio_host_device_frames_set(16384);
  g_taken = 0;
  global_lock_set_audio_producer(1);
  const size_t target = 2 * 16384 * 4;
  size_t produced = 0;
  for (int field = 0; field < 60; ++field) {
    fill(534, 1000, -1000);  // a field's sound
    g_delays = 0;
    audio_backpressure_wait();
    EXPECT_EQ(g_delays, 0) << "field " << field;
    EXPECT_LE(fake_queued(nullptr), (int)target);
    EXPECT_EQ(g_fake.bytes.size() % kBlockBytes, 0u);
    produced = g_fake.bytes.size();
    // The device takes its whole buffer every 20 fields (a third of a second).
    if (field % 20 == 19) g_taken = std::min(g_taken + 16384 * 4, g_fake.bytes.size());
  }
  EXPECT_GT(produced, 16384u * 4);
  EXPECT_LE(dsp_ring_fill(dsp), 2136u + 534u + 534u) << "the ring is kept at its aim";
  // A full stream and a full ring: the producer waits for the device again.
  while (fake_queued(nullptr) + kBlockBytes <= (int)target) {
    fill(534, 0, 0);
    audio_backpressure_wait();
  }
  fill(5000, 0, 0);
  g_delays = 0;
  audio_backpressure_wait();
  EXPECT_EQ(g_delays, 250);
  global_lock_set_audio_producer(0);
  audio_host_device_frames_set(0);
}

}  // namespace
