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
                              double picture, double vsync_hz, bool fullscreen = false) {
  std::vector<std::string> said;
  for (const double end = *now + seconds; *now < end;) {
    *now += interval;
    w->fullscreen = fullscreen;
    if (const char* line = pace_watch_field(w, *now, field, picture, vsync_hz)) said.push_back(line);
  }
  return said;
}

TEST(PaceWatch, SaysOnceWhatCostsTheTime) {
  struct Case {
    const char* what;
    double interval, field, picture, vsync_hz;
    const char* line;  // null: nothing said
    bool fullscreen;
  } const cases[] = {
      {"a costly picture", 0.025, 0.002, 0.023, 0,
       "Slow: 40.0 of 60.10 fields/s; picture 23.0 ms, field 2.0 ms, of 16.6 ms. Ctrl+Down (smaller window) helps",
       false},
      {"a costly field", 0.025, 0.020, 0.005, 0,
       "Slow: 40.0 of 60.10 fields/s; field 20.0 ms, picture 5.0 ms, of 16.6 ms. Fewer programs beside it help", false},
      {"VSync waits for a 50 Hz display", 0.020, 0.002, 0.018, 50.0,
       "Slow: 50.0 of 60.10 fields/s; VSync waits for a 50.00 Hz display. VSync = 0 or a 60 Hz mode helps", false},
      {"VSync on a 60 Hz display, the picture costly", 0.025, 0.002, 0.023, 60.0,
       "Slow: 40.0 of 60.10 fields/s; picture 23.0 ms, field 2.0 ms, of 16.6 ms. Ctrl+Down (smaller window) helps",
       false},
      // A smaller window does nothing to a picture that covers the screen.
      {"a costly picture in fullscreen", 0.025, 0.002, 0.023, 0,
       "Slow: 40.0 of 60.10 fields/s; picture 23.0 ms, field 2.0 ms, of 16.6 ms. Alt+Return (leaving fullscreen) helps",
       true},
      {"a costly field in fullscreen", 0.025, 0.020, 0.005, 0,
       "Slow: 40.0 of 60.10 fields/s; field 20.0 ms, picture 5.0 ms, of 16.6 ms. Fewer programs beside it help", true},
      {"the console's rate", 1.0 / kRate, 0.004, 0.006, 0, nullptr, false},
      {"4 % behind", 1.04 / kRate, 0.004, 0.013, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaceWatch w;
    double now = 100;
    pace_watch_reset(&w, now, kRate);
    const std::vector<std::string> said = feed(&w, &now, 12, c.interval, c.field, c.picture, c.vsync_hz, c.fullscreen);
    if (!c.line) {
      EXPECT_TRUE(said.empty()) << said[0];
      continue;
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.line);
  }
}

// A field that waits for the sound device most of its time names the
// sound and its cure; a wait that is the lesser part does not.
TEST(PaceWatch, SaysWhenTheSoundHoldsThePaceBack) {
  struct Case {
    const char* what;
    double wait;
    const char* line;
  } const cases[] = {
      {"the sound waits", 0.018,
       "Slow: 40.0 of 60.10 fields/s; the sound device holds each field 18.0 ms, of 16.6 ms. A smaller "
       "sound buffer helps"},
      {"the field's own work", 0.004,
       "Slow: 40.0 of 60.10 fields/s; field 20.0 ms, picture 5.0 ms, of 16.6 ms. Fewer programs beside it help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaceWatch w;
    double now = 100;
    pace_watch_reset(&w, now, kRate);
    std::vector<std::string> said;
    for (const double end = now + 12; now < end;) {
      now += 0.025;
      pace_watch_sound_wait(&w, c.wait);
      if (const char* line = pace_watch_field(&w, now, 0.020, 0.005, 0)) said.push_back(line);
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], c.line);
  }
}

// The message box over the default window holds four lines of 31
// characters, broken at spaces: the whole line, with its remedy, fits even
// with the widest figures.
TEST(PaceWatch, TheLineFitsTheMessageBox) {
  struct Case {
    double interval, field, picture, vsync_hz;
    bool fullscreen;
  } const cases[] = {{0.125, 0.002, 0.123, 0, false},
                     {0.125, 0.123, 0.002, 0, false},
                     {0.125, 0.002, 0.123, 50.0, false},
                     {0.125, 0.002, 0.123, 0, true}};
  for (const Case& c : cases) {
    PaceWatch w;
    double now = 100;
    pace_watch_reset(&w, now, kRate);
    const std::vector<std::string> said = feed(&w, &now, 12, c.interval, c.field, c.picture, c.vsync_hz, c.fullscreen);
    ASSERT_EQ(said.size(), 1u);
    const std::string& line = said[0];
    SCOPED_TRACE(line);
    EXPECT_NE(line.find("help"), std::string::npos);
    constexpr size_t kColumns = 31;
    int rows = 0;
    for (size_t at = 0; at < line.size(); rows++) {
      while (at < line.size() && line[at] == ' ') at++;
      size_t n = line.size() - at;
      if (n > kColumns) {
        n = kColumns;
        while (n > 0 && line[at + n] != ' ') n--;
        ASSERT_GT(n, 0u);
      }
      at += n;
    }
    EXPECT_LE(rows, 4);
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
