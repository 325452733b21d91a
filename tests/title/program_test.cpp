// The program itself: vornhollow boots a test image in a window (SDL's
// offscreen driver, GL through EGL) with the default comfort settings. The
// screen set-up asks for the OpenGL presenter for this session, which
// presents; the display cannot show the 240 pictures a second asked (its
// rate is unknown, taken as 60 Hz), so one picture per field is shown and
// the fields run on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

class Program : public HostTempDir {};

TEST_F(Program, BootsWithTheTitleDefaults) {
  const std::string ini = std::string(entry_test_config()) + "[Graphics]\nRenderer = auto\nOutputMethod = SDL\n";
  write(path("t.ini"), ini);
  const ChildResult r = run_child(VORNHOLLOW_EXE, {"--config", "t.ini", ENTRY_CAPTURE_IMAGE}, dir_,
                                  {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_RUN_FRAMES", "30"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* line : {"[comfort] menu: Ctrl+M or Select+L. Settings: ",
                           "[vhlw] OpenGL presenter for this session (GPU layers)",
                           "video GL renderer: ", "renderer initialized: opengl",
                           "[vhlw] 240 pictures/s asked, but the display runs at 60.00 Hz: showing the game's own 60",
                           "exit: RUN_FRAMES reached after 30 frames"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  EXPECT_EQ(r.err.find("desktop GL unavailable"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("second core: guest worker thread started"), std::string::npos) << r.err;
  // Advice for this system when no pad is there.
  EXPECT_EQ(r.out.find("Windows"), std::string::npos) << r.out;
  if (r.out.find("[Gamepad] SDL reports 0 joystick(s)") != std::string::npos) {
    EXPECT_NE(r.out.find("[Gamepad] No joysticks detected. A pad plugged in later is picked up while the game runs; "
                         "if it is not, check that this user may read /dev/input/event*"),
              std::string::npos)
        << r.out;
  }
  // The switch to OpenGL was for this session only.
  EXPECT_EQ(read(path("t.ini")), ini);
}

// The title gives no replay descriptor: even when the environment asks for
// recording, no replay folder appears and nothing is recorded.
TEST_F(Program, ReplayStaysDormant) {
  write(path("t.ini"), std::string(entry_test_config()) + "[Graphics]\nRenderer = auto\nOutputMethod = SDL\n");
  const ChildResult r = run_child(VORNHOLLOW_EXE, {"--config", "t.ini", ENTRY_CAPTURE_IMAGE}, dir_,
                                  {{"SDL_VIDEODRIVER", "offscreen"}, {"QUILLON_RUN_FRAMES", "10"},
                                   {"QUILLON_REPLAY_RECORD", "1"}, {"QUILLON_REPLAY_DIR", "rep"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("-replay]"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(path("rep")));
}

// Headless capture of a scrolling mode 1 image on the GPU-layer path (TV
// mode: layers on at one picture per field, whatever the display) on the SDL
// path: every field is built and self-checked on the builder thread (nothing
// is shown without the OpenGL presenter), and the exit report says so; only
// the fields before the image turns the display on are refused.
TEST_F(Program, LayersBuildAndCheckEveryFieldOfAScrollingImage) {
  const std::string ini = std::string(entry_test_config()) + "[Graphics]\nRenderer = sdl\n";
  write(path("t.ini"), ini);
  const ChildResult r = run_child(VORNHOLLOW_EXE,
                                  {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                   "--exit-at-frame", "600", LAYERS_SCROLL_IMAGE},
                                  dir_, {{"VHLW_SCREEN", "tv"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("[vhlw_layers] GPU layers ON (field positions, self-checked every field; VHLW_LAYERS=0 = off)"),
            std::string::npos)
      << r.err;
  const size_t at = r.err.find("[vhlw_layers] fields ");
  ASSERT_NE(at, std::string::npos) << r.err;
  const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
  unsigned long long fields = 0, built = 0, exact = 0, wrong = 9, refused = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "[vhlw_layers] fields %llu: built %llu, self-check exact %llu, WRONG %llu, refused %llu",
                        &fields, &built, &exact, &wrong, &refused),
            5)
      << line;
  EXPECT_GE(fields, 590u) << line;
  EXPECT_EQ(wrong, 0u) << line;
  EXPECT_EQ(exact, built) << line;
  EXPECT_EQ(fields, built + refused) << line;
  EXPECT_LT(refused, 10u) << line;
  const size_t reasons = r.err.find("[vhlw_layers] refused:");
  ASSERT_NE(reasons, std::string::npos);
  const std::string refusals = r.err.substr(reasons, r.err.find('\n', reasons) - reasons);
  EXPECT_EQ(refusals, refused ? "[vhlw_layers] refused: forced blank " + std::to_string(refused) + ","
                              : std::string("[vhlw_layers] refused:"));
}

// TV mode on a window whose presents return at once (SDL's offscreen
// driver, no VSync to wait for), with and without sound: the fields keep
// the console's rate, one picture each at even spacing, as the program's
// own picture log shows. A busy machine may make a run a little slow, never
// fast; the faults were 10 % fast without sound and a quarter of the
// pictures under half a field apart with it.
TEST_F(Program, TvModeKeepsTheConsoleRateAndEvenPicturesWithAndWithoutSound) {
  constexpr double kRate = 60.098811862;
  for (const char* audio : {"0", "1"}) {
    SCOPED_TRACE(std::string("EnableAudio = ") + audio);
    write(path("t.ini"), std::string("[Graphics]\nRenderer = sdl\nOutputMethod = SDL\nWindowScale = 2\n[Sound]\n") +
                             "EnableAudio = " + audio + "\nAudioFreq = 48000\n[Comfort]\nScreen = TV 60 Hz\n");
    std::filesystem::remove(path("pictures.csv"));
    const ChildResult r = run_child(VORNHOLLOW_EXE, {"--config", "t.ini", ENTRY_CAPTURE_IMAGE}, dir_,
                                    {{"SDL_VIDEODRIVER", "offscreen"},
                                     {"QUILLON_NO_LAUNCHER", "1"},
                                     {"QUILLON_RUN_FRAMES", "420"},
                                     {"QUILLON_PICTURE_LOG", "pictures.csv"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.err.find("[tv] 60 Hz TV mode ON"), std::string::npos) << r.err;
    std::istringstream log(read(path("pictures.csv")));
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    ASSERT_EQ(line, "picture,frame,seconds,interval_ms,alpha");
    std::vector<double> times;
    std::vector<unsigned> frames;
    while (std::getline(log, line)) {
      unsigned picture = 0, frame = 0;
      double seconds = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%u,%u,%lf", &picture, &frame, &seconds), 3) << line;
      times.push_back(seconds);
      frames.push_back(frame);
    }
    ASSERT_GE(times.size(), 400u);
    // After the first two seconds: one picture per field, at the rate.
    size_t first = 0;
    while (first < times.size() && times[first] < 2.0) first++;
    ASSERT_LT(first + 200, times.size());
    const double rate = (double)(times.size() - 1 - first) / (times.back() - times[first]);
    EXPECT_LE(rate, kRate * 1.005);
    EXPECT_GE(rate, kRate * 0.97);
    std::vector<double> intervals;
    for (size_t i = first + 1; i < times.size(); i++) {
      EXPECT_EQ(frames[i], frames[i - 1] + 1) << i;
      intervals.push_back((times[i] - times[i - 1]) * 1000.0);
    }
    std::sort(intervals.begin(), intervals.end());
    const double period = 1000.0 / kRate;
    EXPECT_NEAR(intervals[intervals.size() / 2], period, 1.0);
    const size_t under_half = (size_t)std::count_if(intervals.begin(), intervals.end(),
                                                    [&](double v) { return v < 0.5 * period; });
    EXPECT_LT(under_half, intervals.size() / 10);
  }
}

}  // namespace
