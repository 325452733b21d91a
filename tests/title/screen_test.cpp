/*
 * Runs the screen settings code against a fake host and checks what comes out of it: rates,
 * second-core permission, presenter choice, scaling flags and the exact text on stderr. A case
 * clears state with SetUp, sets environment variables, calls setup() and then reads the getters,
 * the stub flags and the globals the fake host writes. That order matters, since SetUp wipes both
 * the variables and the fake host's answers. Table-driven tests call SetUp again by hand for every
 * row, so one TEST_F covers many independent start-ups.
 */
#include "title/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/presenter_fakes.h"

namespace {

// One entry per tv_mode_set call, so a test can check the number of calls as well as the value
// passed.
std::vector<int> g_tv_calls;
std::string g_renderer;
int g_switches = 0;

void fake_tv(bool on) { g_tv_calls.push_back(on); }
// The pointer is into g_renderer and goes stale once that string changes, so tests assign the name
// before setup() runs.
const char* fake_renderer() { return g_renderer.c_str(); }
int g_answer = SCREEN_GL_SWITCHED;  // the fake host's output rule
int fake_switch() {
  // A refusal is not counted: g_switches holds the switches made, not the times the host was
  // asked.
  if (g_answer != SCREEN_GL_KEPT_SOFTWARE) ++g_switches;
  return g_answer;
}

// SetUp unsets these names. A variable that a test sets but this list lacks would leak into later
// cases, because TearDown leaves the environment alone.
const char* const kEnv[] = {"VHLW_SCREEN", "VHLW_PPS", "VHLW_SECOND_CORE", "VHLW_WHOLE_PIXELS",
                            "VHLW_TV_LAYERS", "VHLW_LAYERS"};

// Holds no data of its own; the state lives in globals and the environment. That is why SetUp can
// be called repeatedly within one test without a TearDown in between.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kEnv) unsetenv(v);
    g_tv_calls.clear();
    g_renderer.clear();
    g_switches = 0;
    g_answer = SCREEN_GL_SWITCHED;
    // These two flags are outputs that the tests read after setup(). Clearing them keeps a true
    // left by an earlier case from passing for this one's result.
    g_gl_stub_whole_pixels = false;
    g_gl_stub_tv_fill = false;
    ScreenHost h{};
    h.tv_mode_set = fake_tv;
    h.renderer = fake_renderer;
    h.use_opengl_for_session = fake_switch;
    screen_host_set(&h);
    screen_reset_for_test();
  }
  void TearDown() override { screen_host_set(nullptr); }
  // Null leaves the variable as it is, which means unset right after SetUp. An empty string does
  // set it, so tables can tell "unset" from "set but empty".
  void env(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
  }
  // Returns what screen_setup printed. googletest allows one stderr capture at a time, so this
  // must not be called while a test has its own capture open.
  std::string setup() {
    ::testing::internal::CaptureStderr();
    screen_setup();
    return ::testing::internal::GetCapturedStderr();
  }
};

// One row of settings and the values expected from them; a null string means the variable is
// unset. The fraction is 60 / pictures, so 240 gives 0.25. The rate is fields times pictures per
// field: 59.94 * 4 = 239.76. At 120 the field rate reads 0, yet the rate is still 120.197623724,
// twice the 60.0988 that the start-up line prints for fields.
struct RateCase {
  const char* name;
  const char* screen;
  const char* pps;
  const char* second_core;
  bool tv, fill;
  int pictures;
  double field_rate;
  int use_second_core;
  double rate_unknown_display;
  double fraction;
};

TEST_F(Screen, EnvironmentToRates) {
  const RateCase cases[] = {
      {"monitor 240", nullptr, "240", nullptr, false, false, 240, 59.94, 1, 239.76, 0.25},
      {"monitor 120", "monitor", "120", nullptr, false, false, 120, 0, 1, 120.197623724, 0.5},
      {"monitor 60", nullptr, "60", nullptr, false, false, 60, 0, 0, 0, 1.0},
      {"100 is 60", nullptr, "100", "1", false, false, 60, 0, 0, 0, 1.0},
      {"abc is 60", nullptr, "abc", nullptr, false, false, 60, 0, 0, 0, 1.0},
      {"unset is 60", nullptr, nullptr, nullptr, false, false, 60, 0, 0, 0, 1.0},
      {"TV ignores 240", "tv", "240", nullptr, true, false, 60, 0, 1, 0, 1.0},
      {"TV fill", "tvfill", nullptr, nullptr, true, true, 60, 0, 1, 0, 1.0},
      {"upper-case TV is a monitor", "TV", "240", nullptr, false, false, 240, 59.94, 1, 239.76, 0.25},
      {"second core off", "tv", nullptr, "0", true, false, 60, 0, 0, 0, 1.0},
      {"second core empty keeps on", nullptr, "240", "", false, false, 240, 59.94, 1, 239.76, 0.25},
      {"second core any text is on", nullptr, "120", "yes", false, false, 120, 0, 1, 120.197623724, 0.5},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    env("VHLW_SCREEN", c.screen);
    env("VHLW_PPS", c.pps);
    env("VHLW_SECOND_CORE", c.second_core);
    setup();
    EXPECT_EQ(screen_tv_mode(), c.tv);
    EXPECT_EQ(screen_tv_fill(), c.fill);
    EXPECT_EQ(g_gl_stub_tv_fill, c.fill);
    EXPECT_EQ(screen_pictures_per_second(), c.pictures);
    EXPECT_DOUBLE_EQ(screen_field_rate(), c.field_rate);
    EXPECT_EQ(screen_use_second_core(), c.use_second_core);
    // Passing 0 stands for a display whose rate is not known; the rate asked for is then taken as
    // possible.
    EXPECT_DOUBLE_EQ(screen_presentation_rate(0), c.rate_unknown_display);
    EXPECT_DOUBLE_EQ(screen_picture_fraction(), c.fraction);
    // Exactly one call is expected, with false on a monitor too: the host is told the mode either
    // way.
    EXPECT_EQ(g_tv_calls, std::vector<int>{c.tv});
  }
}

TEST_F(Screen, SlowDisplayWarnsOnceAndShowsOnePicturePerField) {
  env("VHLW_PPS", "240");
  setup();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(screen_presentation_rate(144.0), 0.0);
  // The second call gives the same answer but must add no text; the exact comparison below would
  // fail on a repeated warning.
  EXPECT_EQ(screen_presentation_rate(144.0), 0.0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[vhlw] 240 pictures/s asked, but the display runs at 144.00 Hz: showing the game's "
            "own 60\n");
  // A display slightly under the target still qualifies: 239.0 is accepted for 239.76.
  EXPECT_DOUBLE_EQ(screen_presentation_rate(239.0), 239.76);

  SetUp();
  env("VHLW_PPS", "120");
  setup();
  // The limit follows the pictures asked: 144 Hz was too slow for 240 but is enough for 120.
  EXPECT_DOUBLE_EQ(screen_presentation_rate(144.0), 120.197623724);
}

// What follows the display: once it is found too slow for the pictures
// asked, no decoupling, no second core and 60 pictures shown (the GPU layers
// follow that count); a display fast enough again brings them back.
TEST_F(Screen, TheRateShownNotTheRateAsked) {
  env("VHLW_PPS", "240");
  setup();
  EXPECT_EQ(screen_pictures_shown(), 240);
  EXPECT_EQ(screen_use_second_core(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(screen_presentation_rate(60.0), 0.0);
  ::testing::internal::GetCapturedStderr();
  // With 0 the last finding stands: still 0.0 after the 60 Hz display, and 239.76 again once 240
  // Hz has been seen.
  EXPECT_EQ(screen_presentation_rate(0), 0.0);
  EXPECT_EQ(screen_pictures_shown(), 60);
  // The count asked for is unaffected by the display; the count shown is what drops to 60.
  EXPECT_EQ(screen_pictures_per_second(), 240);
  EXPECT_EQ(screen_use_second_core(), 0);
  EXPECT_DOUBLE_EQ(screen_picture_fraction(), 1.0);
  EXPECT_DOUBLE_EQ(screen_presentation_rate(240.0), 239.76);
  EXPECT_DOUBLE_EQ(screen_presentation_rate(0), 239.76);
  EXPECT_EQ(screen_pictures_shown(), 240);
  EXPECT_EQ(screen_use_second_core(), 1);

  // TV mode shows 60 whatever the display and keeps its second core.
  SetUp();
  env("VHLW_SCREEN", "tv");
  setup();
  EXPECT_EQ(screen_pictures_shown(), 60);
  EXPECT_EQ(screen_use_second_core(), 1);
}

TEST_F(Screen, StartUpLine) {
  env("VHLW_PPS", "240");
  // An explicit renderer prevents the OpenGL switch, whose own line would otherwise break the
  // exact match.
  g_renderer = "sdl";
  EXPECT_EQ(setup(),
            "[vhlw] screen: monitor, 240 pictures/s (fields 59.9400/s), second core allowed (used while fields run "
            "apart from the display)\n");
  SetUp();
  env("VHLW_SCREEN", "tvfill");
  env("VHLW_SECOND_CORE", "0");
  // TV mode with layers would also switch to OpenGL and print a line; turning layers off leaves
  // the start-up line alone.
  env("VHLW_LAYERS", "0");
  EXPECT_EQ(setup(),
            "[vhlw] screen: TV 60 Hz, fill, 60 pictures/s (fields 60.0988/s), second core off "
            "(used in TV mode / high refresh only)\n");
}

TEST_F(Screen, WholePixelsOnlyOnTheMonitor) {
  env("VHLW_WHOLE_PIXELS", "1");
  env("VHLW_LAYERS", "0");
  std::string out = setup();
  EXPECT_TRUE(g_gl_stub_whole_pixels);
  // rfind with position 0 is a starts-with test: this line must come first, and others may follow
  // it.
  EXPECT_EQ(out.rfind("[vhlw] whole-number scaling on the monitor (VHLW_WHOLE_PIXELS=1)\n", 0), 0u) << out;
  SetUp();
  env("VHLW_WHOLE_PIXELS", "1");
  env("VHLW_SCREEN", "tv");
  out = setup();
  EXPECT_FALSE(g_gl_stub_whole_pixels);  // TV mode scales by whole numbers through the host
  EXPECT_EQ(out.find("whole-number"), std::string::npos);
  SetUp();
  env("VHLW_WHOLE_PIXELS", "0");
  setup();
  EXPECT_FALSE(g_gl_stub_whole_pixels);
}

// Settings and whether they lead to a switch. Both "auto" and an empty renderer name count as no
// choice by the user.
struct PresenterCase {
  const char* name;
  const char* screen;
  const char* pps;
  const char* tv_layers;
  const char* layers;
  const char* renderer;
  bool switched;
};


TEST_F(Screen, OpenGlPresenterOnlyWhenLayersNeedItAndTheUserChoseNothing) {
  const PresenterCase cases[] = {
      {"240 with auto", nullptr, "240", nullptr, nullptr, "auto", true},
      {"120 with empty", nullptr, "120", nullptr, nullptr, "", true},
      {"explicit renderer kept", nullptr, "240", nullptr, nullptr, "sdl", false},
      {"layers off", nullptr, "240", nullptr, "0", "auto", false},
      {"60 on the monitor", nullptr, "60", nullptr, nullptr, "auto", false},
      {"TV with layers", "tv", nullptr, nullptr, nullptr, "auto", true},
      {"TV without layers", "tv", nullptr, "0", nullptr, "auto", false},
  };
  for (const PresenterCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    env("VHLW_SCREEN", c.screen);
    env("VHLW_PPS", c.pps);
    env("VHLW_TV_LAYERS", c.tv_layers);
    env("VHLW_LAYERS", c.layers);
    g_renderer = c.renderer;
    std::string out = setup();
    EXPECT_EQ(g_switches, c.switched ? 1 : 0);
    // Ties the message to the switch in both directions: present when it happened, absent when it
    // did not.
    EXPECT_EQ(out.find("[vhlw] OpenGL presenter for this session (GPU layers)\n") != std::string::npos,
              c.switched);
  }
}

// The host's output rule: OutputMethod = SDL-Software is kept, with one
// line naming it; the switch over OutputMethod = SDL with Mode7Enabled off
// names OutputMethod and the settings that keep the SDL renderer.
TEST_F(Screen, TheHostsOutputMethodKeptOrNamed) {
  const struct {
    int answer;
    int switches;
    const char* line;
  } cases[] = {
      {SCREEN_GL_KEPT_SOFTWARE, 0,
       "[vhlw] OutputMethod = SDL-Software in config.ini keeps the SDL software renderer: no GPU layers this "
       "session (OutputMethod = OpenGL gives them)\n"},
      {SCREEN_GL_OVER_SDL, 1,
       "[vhlw] OpenGL presenter for this session (GPU layers), over OutputMethod = SDL with Mode7Enabled = 0; "
       "[Comfort] PicturesPerSecond = 60 or OutputMethod = SDL-Software keeps the SDL renderer\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    env("VHLW_PPS", "240");
    g_renderer = "auto";
    // Must come after SetUp, which puts the answer back to SCREEN_GL_SWITCHED.
    g_answer = c.answer;
    const std::string out = setup();
    EXPECT_EQ(g_switches, c.switches);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

TEST_F(Screen, ExitReportLines) {
  env("VHLW_SCREEN", "tvfill");
  env("VHLW_SECOND_CORE", "0");
  setup();
  // Replaces the fixture's host after setup() with one that has just the two counters; its other
  // members stay null.
  ScreenHost h{};
  h.audio_underruns = [] { return (uint64_t)7; };
  h.idle_replay_counters = [](uint64_t c[4]) {
    // Four different values show which slot lands where in the report: 1 replay, 2 stopped, 3
    // replayed, and 4 printed as the total as it stands, not added to the 3.
    c[0] = 1;
    c[1] = 2;
    c[2] = 3;
    c[3] = 4;
  };
  screen_host_set(&h);
  ::testing::internal::CaptureStderr();
  screen_exit_report();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[vhlw] exit report: screen=tvfill pps=60 second_core=0 audio gaps (skips) while "
            "playing: 7\n"
            "[vhlw] idle replays: 1 (2 stopped at an IRQ latch), 3 replayed of 4 steps "
            "(interpreted + replayed)\n");
}

}  // namespace
