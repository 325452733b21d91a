// The real SDL3 stream once, on SDL's "dummy" audio driver: the device opens,
// the block size follows the obtained rate, and SDL's audio thread calls the
// callback, which fills silent blocks from an empty ring.
#include <SDL3/SDL.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/audio/out/audio_out.h"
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

TEST(AudioOutSdl, DummyDriverRunsTheCallback) {
  setenv("SDL_AUDIO_DRIVER", "dummy", 1);
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
  AudioHostOps ops{};
  ops.log = record_log;
  audio_host_set_ops(&ops);
  AudioStats before;
  audio_stats_snapshot(&before);
  int rate = audio_device_open(48000, 1024);
  EXPECT_EQ(audio_output_rate(), (double)rate);
  EXPECT_EQ(audio_frames_per_block(), audio_frames_per_block_for(rate));
  bool called = false;
  for (int i = 0; i < 200 && !called; ++i) {
    SDL_Delay(10);
    AudioStats now;
    audio_stats_snapshot(&now);
    called = now.underflows > before.underflows;
  }
  audio_device_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_TRUE(called);
  std::lock_guard<std::mutex> g(g_log_mutex);
  ASSERT_GE(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].rfind("audio device opened: freq=", 0), 0u) << g_log[0];
  bool first = false;
  for (const std::string& l : g_log) first |= l.rfind("first audio callback (len=", 0) == 0;
  EXPECT_TRUE(first);
}

}  // namespace
