// The pace watch over fields fed at chosen times and costs: the one line
// and what it names, and what is no slowness.
#include "host/loop/pace_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kRate = 60.098811862;

// Fields one interval apart for the seconds given; the lines said.
std::vector<std::string> feed(PaceWatch* w, double* now, double seconds, double interval, double field,
                              double picture, double vsync_hz) {
  std::vector<std::string> said;
  for (const double end = *now + seconds; *now < end;) {
    *now += interval;
    if (const char* line = pace_watch_field(w, *now, field, picture, vsync_hz)) said.push_back(line);
  }
  return said;
}

TEST(PaceWatch, SaysOnceWhatCostsTheTime) {
  struct Case {
    const char* what;
    double interval, field, picture, vsync_hz;
    const char* line;  // null: nothing said
  } const cases[] = {
      {"a costly picture", 0.025, 0.002, 0.023, 0,
       "Running slow: 40.0 of 60.10 fields/s; a picture takes 23.0 ms, a field 2.0 ms, of 16.6 ms. A smaller "
       "window (Ctrl+Down) or fewer pictures per second would help"},
      {"a costly field", 0.025, 0.020, 0.005, 0,
       "Running slow: 40.0 of 60.10 fields/s; a field takes 20.0 ms, a picture 5.0 ms, of 16.6 ms. Fewer programs "
       "running beside the game would help"},
      {"VSync waits for a 50 Hz display", 0.020, 0.002, 0.018, 50.0,
       "Running slow: 50.0 of 60.10 fields/s; VSync waits for the display's 50.00 Hz. VSync = 0 in config.ini or a "
       "60 Hz display mode would help"},
      {"VSync on a 60 Hz display, the picture costly", 0.025, 0.002, 0.023, 60.0,
       "Running slow: 40.0 of 60.10 fields/s; a picture takes 23.0 ms, a field 2.0 ms, of 16.6 ms. A smaller "
       "window (Ctrl+Down) or fewer pictures per second would help"},
      {"the console's rate", 1.0 / kRate, 0.004, 0.006, 0, nullptr},
      {"4 % behind", 1.04 / kRate, 0.004, 0.013, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaceWatch w;
    double now = 100;
    pace_watch_reset(&w, now, kRate);
    const std::vector<std::string> said = feed(&w, &now, 12, c.interval, c.field, c.picture, c.vsync_hz);
    if (!c.line) {
      EXPECT_TRUE(said.empty()) << said[0];
      continue;
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.line);
  }
}

// Slow for less than the seconds it takes, slow again after a pause (a gap
// between fields) restarts the count; once said, never again.
TEST(PaceWatch, CountsSecondsInARowAndSaysItOnlyOnce) {
  PaceWatch w;
  double now = 5;
  pace_watch_reset(&w, now, kRate);
  // Whole seconds of each, so that no second is half slow, half not.
  const double short_of_it = PACE_WATCH_SECONDS - 1 + 0.01;
  EXPECT_TRUE(feed(&w, &now, short_of_it, 0.025, 0.002, 0.023, 0).empty());
  now += 2.0;  // a pause
  EXPECT_TRUE(feed(&w, &now, short_of_it, 0.025, 0.002, 0.023, 0).empty());
  EXPECT_TRUE(feed(&w, &now, 2, 1.0 / kRate, 0.002, 0.004, 0).empty());  // on time again
  EXPECT_EQ(feed(&w, &now, PACE_WATCH_SECONDS + 1.5, 0.025, 0.002, 0.023, 0).size(), 1u);
  pace_watch_restart(&w, now, kRate);
  EXPECT_TRUE(feed(&w, &now, 10, 0.025, 0.002, 0.023, 0).empty());
  pace_watch_reset(&w, now, kRate);
  EXPECT_EQ(feed(&w, &now, 10, 0.025, 0.002, 0.023, 0).size(), 1u);
}

}  // namespace
