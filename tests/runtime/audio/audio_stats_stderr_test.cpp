// QUILLON_AUDIO_STATS=1: the statistics line goes to stderr, the header and
// a line at the first sample, the next line once a second has passed. Its
// own process: the switch is read once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/audio/audio_stats.h"

namespace {
uint64_t g_ms = 5000;
uint64_t clock_ms() { return g_ms; }

size_t count_lines(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}
}  // namespace

TEST(AudioStatsStderr, LinesOncePerSecond) {
  setenv("QUILLON_AUDIO_STATS", "1", 1);
  audio_stats_set_clock(clock_ms);
  testing::internal::CaptureStderr();
  audio_stats_produce(1, 1, false, 7);
  g_ms += 999;
  audio_stats_produce(1, 1, false, 8);  // within the second
  std::string first = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first,
            "# ms produced consumed dropped dropped_audible drop_runs underflows consume_calls "
            "occupancy hiwater prod_cpu prod_audio missing_frames priming\n"
            "5000 1 0 0 0 0 0 0 7 7 0 0 0 0\n");
  testing::internal::CaptureStderr();
  g_ms += 1;
  audio_stats_produce(1, 1, true, 9);
  std::string second = testing::internal::GetCapturedStderr();
  EXPECT_EQ(second, "6000 3 0 1 0 1 0 0 9 9 0 0 0 0\n");
  EXPECT_EQ(count_lines(first) + count_lines(second), 3u);
  audio_stats_set_clock(nullptr);
}
