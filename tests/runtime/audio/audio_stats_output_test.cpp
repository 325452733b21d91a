// The once-a-second statistics line: its own process, because the switch
// is read once at the first produced sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/audio/audio_stats.h"

TEST(AudioStatsOutput, FirstSampleWritesHeaderAndALine) {
  std::string path = "audio_stats_output_test.txt";
  std::remove(path.c_str());
  setenv("QUILLON_AUDIO_STATS", path.c_str(), 1);
  audio_stats_produce(1, 1, false, 7);
  audio_stats_produce(1, 1, false, 8);  // within the second: no line
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  EXPECT_EQ(s.rfind("# ms produced consumed dropped dropped_audible drop_runs underflows "
                    "consume_calls occupancy hiwater prod_cpu prod_audio missing_frames priming\n",
                    0),
            0u);
  size_t lines = 0;
  for (char c : s) lines += c == '\n';
  EXPECT_EQ(lines, 2u);
  unsigned long long ms, produced;
  ASSERT_EQ(std::sscanf(s.c_str() + s.find('\n') + 1, "%llu %llu", &ms, &produced), 2);
  EXPECT_EQ(produced, 1u);
  std::remove(path.c_str());
}
