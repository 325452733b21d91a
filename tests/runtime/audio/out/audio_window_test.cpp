// Diagnostic audio windows: when the host is asked to report, and the
// report lines formatted from fixed counters.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/audio/out/audio_window.h"

namespace {

std::vector<std::string> g_lines;
// Copies the text, so a later comparison does not depend on the pointer staying valid.
void collect(const char* line) { g_lines.emplace_back(line); }

// The guest value is in seconds like the timestamp: 0.02 is printed as guest_ms=20.
AudioHostSample at(int frames, double seconds, double guest = 0.0) {
  return AudioHostSample{frames, seconds, guest, 48000};
}

TEST(AudioWindow, UpdateResults) {
  // Window state outlives a test; this disabled update makes the next enabled sample count as a
  // start, whatever ran before.
  audio_window_update(false, nullptr, 0, false);
  struct Step {
    const char* what;
    bool enabled;
    bool has_sample;
    AudioHostSample sample;
    uint32_t clock;
    bool final;
    int result;
    const char* reason;
  } steps[] = {
      {"first sample starts", true, true, at(10, 1.0), 1, false, 3, "start"},
      {"inside the window", true, true, at(70, 2.0, 0.016), 1, false, 0, "start"},
      {"negative seconds ignored", true, true, at(80, -1.0), 1, false, 0, "start"},
      {"non-finite seconds ignored", true, true, at(80, NAN), 1, false, 0, "start"},
      {"two seconds: report", true, true, at(130, 3.0), 1, false, 1, "window"},
      {"no sample, same clock", true, false, {}, 1, false, 0, "window"},
      {"seconds went backwards", true, true, at(140, 2.5), 1, false, 3, "state-reset"},
      {"frames went backwards", true, true, at(100, 2.6), 1, false, 3, "state-reset"},
      {"clock id changed", true, false, {}, 2, false, 3, "state-reset"},
      {"final", true, true, at(200, 9.0), 2, true, 3, "final"},
      {"after the final", true, true, at(300, 20.0), 2, false, 0, "final"},
      {"disabled", false, true, at(300, 20.0), 2, false, 0, "final"},
      {"enabled again starts", true, true, at(300, 20.0), 2, false, 3, "start"},
  };
  // The rows share one running state, so their order matters. The window opens at 1.0 s, and the
  // ignored rows must leave that start alone for 3.0 s to complete two seconds. The 100-frame row
  // is a reset because the row before it moved the baseline to 140.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(audio_window_update(s.enabled, s.has_sample ? &s.sample : nullptr, s.clock, s.final),
              s.result);
    // A result of 0 leaves the previous reason standing, even while disabled.
    EXPECT_STREQ(audio_window_reason(), s.reason);
  }
}

TEST(AudioWindow, ReportLinesFromFixedCounters) {
  audio_window_set_log(collect);
  audio_window_update(false, nullptr, 0, false);
  AudioHostSample s0 = at(100, 10.0);
  ASSERT_EQ(audio_window_update(true, &s0, 7, false), 3);
  uint32_t e = audio_window_epoch();
  // The largest guest time comes from this sample and the largest gap from the next (12.5 - 11.0 =
  // 1.5 s), so the report must keep maxima, not last values. Frames are 280 - 100 = 180 over 2.5
  // s, giving 72 fps.
  AudioHostSample s1 = at(220, 11.0, 0.02);
  AudioHostSample s2 = at(280, 12.5, 0.01);
  audio_window_update(true, &s1, 7, false);
  ASSERT_EQ(audio_window_update(true, &s2, 7, false), 1);
  AudioStats st{};
  st.produced = 96000;
  st.consumed = 95000;
  st.occupancy_last = 2100;
  st.underflows = 3;
  st.missing_frames = 2400;
  st.dropped = 5;
  // Two names are deliberately too long: the requested one is cut to 24 bytes and the audio driver
  // to 16.
  AudioBackendTexts t{"pulseaudio-requested-name-long", "opengl", "x11", "pulseaudio-driver-x",
                      "Speakers", 48000};
  g_lines.clear();
  audio_window_report(&st, &t);
  std::string E = std::to_string(e);
  std::vector<std::string> want = {
      "audio totals e=" + E + " f=280 p=96000 c=95000 fill=2100 hz=48000",
      "audio losses e=" + E + " uf=3 miss=2400 drop=5",
      "audio window e=" + E +
          " reason=window seconds=2.5 frames=180 fps=72 guest_ms=20 gap_ms=1500 (includes pauses)",
      "audio delta e=" + E + " valid=0 uf=0 miss=0 drop=0",
      "audio backend requested=pulseaudio-requested-nam actual=opengl video=x11 "
      "audio=pulseaudio-drive",
      "audio output device=Speakers rate=48000",
  };
  EXPECT_EQ(g_lines, want);
  // The next report gives the differences; counters going backwards restart
  // the window as a counter reset.
  st.underflows = 4;
  st.missing_frames = 3200;
  g_lines.clear();
  // Null texts drop the backend and device lines, leaving four, with the delta last. Missing
  // frames are 3200 - 2400 = 800.
  audio_window_report(&st, nullptr);
  ASSERT_EQ(g_lines.size(), 4u);
  EXPECT_EQ(g_lines[3], "audio delta e=" + E + " valid=1 uf=1 miss=800 drop=0");
  st.produced = 10;
  g_lines.clear();
  // Produced fell from 96000 to 10, so there is no usable baseline and the delta is marked invalid
  // under a new epoch.
  audio_window_report(&st, nullptr);
  EXPECT_STREQ(audio_window_reason(), "counter-reset");
  EXPECT_EQ(audio_window_epoch(), e + 1);
  EXPECT_EQ(g_lines[3], "audio delta e=" + std::to_string(e + 1) + " valid=0 uf=0 miss=0 drop=0");
  // Cuts never split a UTF-8 sequence.
  AudioBackendTexts u{nullptr, nullptr, "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                      nullptr, nullptr, 0};
  g_lines.clear();
  // The 19-byte video name is cut to 15 bytes, since a 16th would be half of the eighth two-byte
  // character. Null names print as unavailable.
  audio_window_report(&st, &u);
  EXPECT_EQ(g_lines[4],
            "audio backend requested=unavailable actual=unavailable "
            "video=a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 audio=unavailable");
  audio_window_set_log(nullptr);
}

}  // namespace
