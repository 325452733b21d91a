// End to end: host-test boots a ca65 image on the real machine, an input
// script presses a button, and headless capture writes the PNG frames and
// the WAV file of what a player would see and hear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/pty_run.h"
#include "tests/host/json_check.h"

namespace {

double goertzel(const std::vector<double>& x, double freq, double rate) {
  const double c = 2.0 * std::cos(2.0 * M_PI * freq / rate);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

class CaptureE2E : public HostTempDir {};

// The last second holds the 32-sample square wave of the 32,040 Hz S-DSP
// (1,001.25 Hz), far above a frequency it does not have.
void expect_square_tone(const std::vector<double>& left) {
  ASSERT_GE(left.size(), 48000u);
  std::vector<double> tail(left.end() - 48000, left.end());
  const double tone = goertzel(tail, 32040.0 / 32.0, 48000.0);
  const double off = goertzel(tail, 1400.0, 48000.0);
  EXPECT_GT(tone, 1000.0 * off);
  double peak = 0;
  for (double v : tail) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 4000.0);
}

// Lines of `text` that hold `what`.
int count_lines_with(const std::string& text, const std::string& what) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
  return n;
}

TEST_F(CaptureE2E, FramesSoundAndAScriptedPress) {
  write(path("t.ini"), entry_test_config());
  write(path("s.txt"), "# A held from field 60 on\n60 1:A\n");
  const ChildResult r =
      run_child(HOST_TEST_EXE,
                {"--config", "t.ini", "--capture-out", "d", "--capture-wav", "a.wav", "--input-script", "s.txt",
                 "--capture-size", "256x224", "--exit-at-frame", "120", ENTRY_CAPTURE_IMAGE},
                dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("capture: 120 frames written, 95842 audio samples, present size 256x224"), std::string::npos)
      << r.out;

  // The backdrop: blue until the press, green while A is held. Every pixel
  // of the frame holds the colour.
  struct Frame {
    int frame;
    uint8_t r, g, b;
  };
  for (const Frame& f : {Frame{10, 0, 0, 255}, Frame{59, 0, 0, 255}, Frame{62, 0, 255, 0}, Frame{120, 0, 255, 0}}) {
    char name[64];
    snprintf(name, sizeof name, "d/frame_%06d.png", f.frame);
    uint32_t w = 0, h = 0;
    const std::string rgb = entry_png_rgb(read(path(name)), &w, &h);
    ASSERT_EQ(w, 256u) << name;
    ASSERT_EQ(h, 224u) << name;
    ASSERT_EQ(rgb.size(), 256u * 224u * 3u) << name;
    size_t wrong = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
      wrong += (uint8_t)rgb[i] != f.r || (uint8_t)rgb[i + 1] != f.g || (uint8_t)rgb[i + 2] != f.b;
    EXPECT_EQ(wrong, 0u) << name;
  }
  for (int f = 1; f <= 120; ++f) {
    char name[64];
    snprintf(name, sizeof name, "d/frame_%06d.png", f);
    EXPECT_TRUE(exists(path(name))) << name;
  }

  // The WAV: 95,842 stereo frames; silence while the program uploads, then
  // the 32-sample square wave of the 32,040 Hz S-DSP (1,001.25 Hz).
  const std::string wav = read(path("a.wav"));
  ASSERT_EQ(wav.size(), 44u + 383368u);
  EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(entry_le32(wav, 24), 48000u);
  EXPECT_EQ(entry_le32(wav, 40), 383368u);
  std::vector<double> left;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4)
    left.push_back((int16_t)((uint8_t)wav[at] | (uint8_t)wav[at + 1] << 8));
  ASSERT_EQ(left.size(), 95842u);
  EXPECT_EQ(left[0], 0.0);
  expect_square_tone(left);
}

#ifdef SA1_TONE_IMAGE
// The same program on an SA-1 board (its SA-1 held in reset) sounds the
// same: the bridge leaves the APU to the frame driver beside an SA-1.
TEST_F(CaptureE2E, ToneBesideAnSa1) {
  write(path("t.ini"), entry_test_config());
  const ChildResult r = run_child(HOST_TEST_EXE,
                                  {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                   "--exit-at-frame", "120", SA1_TONE_IMAGE},
                                  dir_);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("This image needs the"), std::string::npos) << r.out;
  const std::string wav = read(path("a.wav"));
  ASSERT_GT(wav.size(), 44u + 4u * 48000u);
  std::vector<double> left;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4)
    left.push_back((int16_t)((uint8_t)wav[at] | (uint8_t)wav[at + 1] << 8));
  expect_square_tone(left);
}
#endif

// The README's capture command (the same arguments), as a new user runs
// it on the settings a fresh checkout writes: no video driver named, with
// and without a display; through the SDL output its line points to; and
// with OpenGL named outright.
TEST_F(CaptureE2E, ReadmeCaptureCommandNeedsNoDisplay) {
  using Env = std::vector<std::pair<std::string, const char*>>;
  const Env no_display = {{"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
  struct Case {
    const char* name;
    const char* config;  // null: the defaults, written as config.ini
    Env env;
  } cases[] = {
      {"no display", nullptr, no_display},
      {"the test's own display", nullptr, {{"SDL_VIDEODRIVER", nullptr}}},
      {"SDL output, no display", "[Graphics]\nMode7Enabled = 0\n", no_display},
      {"OpenGL named outright, no display", "[Graphics]\nRenderer = opengl\nMode7Enabled = 0\n", no_display},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path("frames"));
    std::vector<std::string> args = {"--capture-out", "frames", "--capture-wav", "sound.wav", "--capture-size",
                                     "256x224", "--exit-at-frame", "60", ENTRY_CAPTURE_IMAGE};
    if (c.config) {
      write(path("sdl.ini"), c.config);
      args.insert(args.begin(), {"--config", "sdl.ini"});
    }
    const ChildResult r = run_child(HOST_TEST_EXE, args, dir_, c.env);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("capture: 60 frames written"), std::string::npos) << r.out;
    uint32_t w = 0, h = 0;
    EXPECT_EQ(entry_png_rgb(read(path("frames/frame_000060.png")), &w, &h).size(), 256u * 224u * 3u);
    EXPECT_EQ(entry_le32(read(path("sound.wav")), 24), 48000u);
  }
}

// Where the OpenGL output cannot start (the dummy video driver has no
// OpenGL), capture stops with one line naming the setting to change.
TEST_F(CaptureE2E, OpenGlOutputThatCannotStartNamesTheSetting) {
  struct Case {
    const char* config;  // null: none, the default config.ini is written
    std::string line;
  } cases[] = {
      {nullptr, "set Mode7Enabled = 0 under [Graphics] in " + dir_ + "/config.ini"},
      {"[Graphics]\nRenderer = opengl\nMode7Enabled = 0\n",
       "set Renderer = auto and Mode7Enabled = 0 under [Graphics] in " + dir_ + "/t.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--capture-out", "d", "--capture-size", "256x224", "--exit-at-frame", "5",
                                     ENTRY_CAPTURE_IMAGE};
    if (c.config) {
      write(path("t.ini"), c.config);
      args.insert(args.begin(), {"--config", "t.ini"});
    }
    const ChildResult r = run_child(HOST_TEST_EXE, args, dir_, {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(count_lines_with(r.err, c.line), 1) << r.err;
    EXPECT_EQ(count_lines_with(r.err, "capture:"), 1) << r.err;
    EXPECT_FALSE(exists(path("d/frame_000001.png")));
  }
  EXPECT_TRUE(exists(path("config.ini"))) << "the run without --config wrote the defaults";
}

// Autosave: shutdown saves the first slot and the next start loads it back
// on the real machine; the battery save is written at shutdown.
TEST_F(CaptureE2E, AutosaveRoundTrip) {
  write(path("t.ini"), std::string(entry_test_config()) + "[General]\nAutosave = 1\n");
  const std::vector<std::string> args = {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                         "--exit-at-frame", "5", ENTRY_CAPTURE_IMAGE};
  const ChildResult first = run_child(HOST_TEST_EXE, args, dir_);
  ASSERT_EQ(first.status, 0) << first.err;
  // host-test keeps each image's saves in a folder named after it.
  EXPECT_NE(first.out.find("*** Saving slot 1: saves/entry_capture/save0.sav"), std::string::npos) << first.out;
  // The first start finds no state to load and says so instead of naming a
  // file that is not there.
  EXPECT_NE(first.out.find("*** Slot 1 is empty (no state in saves/entry_capture/save0.sav); nothing loaded"),
            std::string::npos)
      << first.out;
  EXPECT_EQ(first.out.find("*** Loading slot 1"), std::string::npos) << first.out;
  ASSERT_TRUE(exists(path("saves/entry_capture/save0.sav")));
  const ChildResult second = run_child(HOST_TEST_EXE, args, dir_);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("*** Loading slot 1: saves/entry_capture/save0.sav"), std::string::npos) << second.out;
  EXPECT_EQ(second.err.find("FAILED"), std::string::npos) << second.err;
}

// --framedump on the real machine: each field's record and work RAM from
// the machine's per-frame hook, and the presented picture as a BMP.
TEST_F(CaptureE2E, FrameDumpFromTheMachine) {
  write(path("t.ini"), entry_test_config());
  const ChildResult r = run_child(HOST_TEST_EXE,
                                  {"--config", "t.ini", "--framedump", "fd", "--capture-wav", "a.wav", "--capture-size",
                                   "256x224", "--exit-at-frame", "20", ENTRY_CAPTURE_IMAGE},
                                  dir_, {{"QUILLON_FRAMEDUMP_PIXELS", "1"}, {"QUILLON_FRAMEDUMP_START", "0x10"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("/fd' frames 16..4294967295"), std::string::npos) << r.out;
  EXPECT_FALSE(exists(path("fd/frame_000015.json")));
  const std::string json = read(path("fd/frame_000016.json"));
  EXPECT_EQ(json.rfind("{\n  \"frame\": 16,\n  \"wram_size\": 131072,\n  \"crc32_wram\": \"0x", 0), 0u) << json;
  EXPECT_EQ(read(path("fd/frame_000016_wram.bin")).size(), 131072u);
  const std::string bmp = read(path("fd/frame_000016.bmp"));
  ASSERT_EQ(bmp.size(), 229430u);
  EXPECT_EQ((int32_t)entry_le32(bmp, 22), -224);
  // The picture is the blue backdrop: B, G, R, X.
  EXPECT_EQ((uint8_t)bmp[54], 255);
  EXPECT_EQ((uint8_t)bmp[55], 0);
  EXPECT_EQ((uint8_t)bmp[56], 0);
}

}  // namespace

namespace {

// The number after `key` in text, -1 when the key is missing.
long long number_after(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size()));
}

// A report's status counters are the machine's: the frame and the main
// CPU's cycles agree with the execution share beside them, and the core's
// sections follow the shadow stack in their order.
void expect_machine_status(const std::string& report) {
  const long long frame = number_after(report, "\"status\": {\n    \"frame\": ");
  EXPECT_GT(frame, 0) << report;
  EXPECT_EQ(frame, number_after(report, "\"execution_share\": {\"frame\": "));
  const long long cycles = number_after(report, "\n    \"main_cycles\": ");
  EXPECT_GT(cycles, 0) << report;
  EXPECT_EQ(cycles, number_after(report, "\"cpu_cycles\": "));
  size_t last = report.find("\"recomp_stack\": {");
  for (const char* member : {"\"stack_balance\": [],", "\"unresolved_abandons\": {\n    \"total_hits\": ",
                             "\"dispatch_log\": {\"disabled\":true", "\"ppu_frames\": ", "\"execution_share\": "}) {
    const size_t at = report.find(member);
    ASSERT_NE(at, std::string::npos) << member << "\n" << report;
    EXPECT_GT(at, last) << member;
    last = at;
  }
}

// A crash on the real machine: the report carries the execution core's view
// (registers, shadow stack, counters, sections), not just the host's, and
// the terminal the run was started from gets one line naming the crash, the
// report's absolute path and the battery save left on disk.
TEST_F(CaptureE2E, CrashReportFromTheMachine) {
  write(path("t.ini"), entry_test_config());
  const PtyRun r = run_on_terminal(HOST_TEST_EXE,
                                   {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                    "--exit-at-frame", "200", ENTRY_CAPTURE_IMAGE},
                                   dir_, false,
                                   {{"QUILLON_CRASH_TEST", "segv"}, {"ASAN_OPTIONS", "handle_segv=0:detect_leaks=0"}});
  EXPECT_EQ(r.status, 128 + 11) << r.tty;
  std::string name, report;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename().string().rfind("crash_report_", 0) == 0) {
      name = e.path().string();
      report = read(name);
    }
  ASSERT_FALSE(report.empty()) << r.tty;
  EXPECT_TRUE(JsonCheck::valid(report)) << report;
  expect_machine_status(report);
  EXPECT_NE(r.tty.find("Host Test crashed (signal 11, a segmentation fault). Crash report: " + name +
                       ". The battery save is the one from before this run.\n"),
            std::string::npos)
      << r.tty;
}

// An ordinary exit's report has the same true counters.
TEST_F(CaptureE2E, ExitReportCountsTheFields) {
  write(path("t.ini"), entry_test_config());
  const ChildResult r = run_child(HOST_TEST_EXE,
                                  {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                   "--exit-at-frame", "30", ENTRY_CAPTURE_IMAGE},
                                  dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = read(path("last_run_report.json"));
  ASSERT_TRUE(JsonCheck::valid(report)) << report;
  EXPECT_NE(report.find("\"reason\": \"atexit\""), std::string::npos);
  expect_machine_status(report);
}

}  // namespace
