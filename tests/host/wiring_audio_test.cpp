// The paused open the host's start-up uses: the real SDL stream on the
// "dummy" driver stays paused (no callback) until resumed, and a failed
// open returns instead of ending the process.
#include <SDL3/SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/audio/out/audio_out_host.h"
#include "runtime/audio/out/audio_out_sdl.h"
#include "runtime/audio/audio_stats.h"

namespace {

std::mutex g_log_mutex;
std::vector<std::string> g_log;
void record_log(const char* text) {
  std::lock_guard<std::mutex> g(g_log_mutex);
  g_log.emplace_back(text);
}

uint64_t underflows() {
  AudioStats s;
  audio_stats_snapshot(&s);
  return s.underflows;
}

// Waits up to two seconds for a callback.
bool callback_seen(uint64_t before) {
  for (int i = 0; i < 200; ++i) {
    if (underflows() > before) return true;
    SDL_Delay(10);
  }
  return false;
}

TEST(WiringAudio, PausedOpenThenResume) {
  setenv("SDL_AUDIO_DRIVER", "dummy", 1);
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
  AudioHostOps ops{};
  ops.log = record_log;
  audio_host_set_ops(&ops);
  EXPECT_EQ(audio_device_stream(), nullptr);
  const int rate = audio_device_open_paused(48000, 1024);
  ASSERT_GT(rate, 0);
  SDL_AudioStream* stream = audio_device_stream();
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(SDL_AudioStreamDevicePaused(stream));
  const uint64_t before = underflows();
  SDL_Delay(150);
  EXPECT_EQ(underflows(), before) << "a paused device ran the callback";
  audio_device_pause(false);
  EXPECT_FALSE(SDL_AudioStreamDevicePaused(stream));
  EXPECT_TRUE(callback_seen(before));
  audio_device_close();
  EXPECT_EQ(audio_device_stream(), nullptr);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(WiringAudio, FailedOpenReturnsZero) {
  // Without the audio subsystem no stream can open.
  AudioHostOps ops{};
  ops.log = record_log;
  audio_host_set_ops(&ops);
  {
    std::lock_guard<std::mutex> g(g_log_mutex);
    g_log.clear();
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(audio_device_open_paused(48000, 1024), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Failed to open audio device: ", 0), 0u) << out;
  EXPECT_EQ(audio_device_stream(), nullptr);
  std::lock_guard<std::mutex> g(g_log_mutex);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].rfind("audio device open FAILED: ", 0), 0u) << g_log[0];
}

}  // namespace
