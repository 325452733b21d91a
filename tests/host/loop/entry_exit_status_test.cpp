// The host's start-up and shutdown as a process sees them: exit statuses,
// the messages that go with them, and headless capture end to end over a
// fake machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"
#include "tests/host/json_check.h"

namespace {

class EntryProcess : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    write(path("t.ini"), entry_test_config());
    write(path("image.sfc"), std::string(65536, '\0'));
  }
  ChildResult run(std::vector<std::string> args, const std::vector<std::pair<std::string, const char*>>& env = {}) {
    return run_child(ENTRY_FAKE_HOST, args, dir_, env);
  }
  std::vector<std::string> capture_args(int frames) {
    return {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224", "--exit-at-frame",
            std::to_string(frames), "image.sfc"};
  }
};

TEST_F(EntryProcess, ExitStatuses) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, const char*>> env;
    int status;
    const char* text;  // expected in stdout + stderr
  };
  const std::vector<std::string> cap = capture_args(3);
  std::vector<std::string> load_state = cap;
  load_state.insert(load_state.begin(), {"--load-state", "missing.state"});
  write(path("m7.ini"), "[Graphics]\nMode7Enabled = 1\n[Sound]\nEnableAudio = 0\n");
  std::vector<std::string> m7 = cap;
  m7[1] = "m7.ini";
  std::vector<std::string> framedump = cap;
  framedump.insert(framedump.begin(), {"--framedump", "image.sfc/fd"});
  std::vector<std::string> bad_script = cap;
  bad_script.insert(bad_script.begin(), {"--input-script", "missing.txt"});
  const Case cases[] = {
      {"descriptor without game_info", cap, {{"QUILLON_TEST_DESCRIPTOR", "no_game_info"}}, 2,
       "quillon_desktop_main: descriptor needs display_name and game_info"},
      {"help", {"--help"}, {}, 0, "--capture-out"},
      {"help wins over a leftover option", {"--help", "--bogus"}, {}, 0, "--capture-out"},
      {"unknown option", {"--config", "t.ini", "--bogus"}, {}, 2, "unknown option: --bogus"},
      {"a second image", {"--config", "t.ini", "image.sfc", "other.sfc"}, {}, 2,
       "unexpected argument: other.sfc (only one game image can be named)\n\nusage: "},
      {"missing image file", {"--config", "t.ini", "--capture-wav", "a.wav", "no/such/image.sfc"}, {}, 1,
       "Error: unable to load rom"},
      // No image, no rom.cfg and no file chooser on PATH.
      {"no image at all", {"--config", "t.ini", "--capture-wav", "a.wav"}, {{"PATH", "/nonexistent"}}, 1,
       "You must legally own a copy of Entry Test."},
      {"unreadable input script", bad_script, {}, 3, "input-script: cannot open '"},
      {"load state fails in capture mode", load_state, {}, 3, "load state FAILED to load: "},
      {"lua port", cap, {{"QUILLON_LUA_PORT", "0"}}, 1, "[lua] This build does not include local scripting control"},
      {"capture runs to its exit frame", cap, {}, 0, "exit: RUN_FRAMES reached after 3 frames"},
      // A frame dump that could write nothing does not start.
      {"framedump folder that cannot be made", framedump, {}, 1, "/image.sfc/fd': Not a directory\n"},
      // Mode 7 on (the default) makes capture choose the OpenGL presenter,
      // which reads its window back: the offscreen driver gives it one, the
      // dummy driver none, and then capture never falls back: it names the
      // setting that would.
      {"capture with the OpenGL presenter", m7, {{"SDL_VIDEODRIVER", "offscreen"}}, 0,
       "exit: RUN_FRAMES reached after 3 frames"},
      {"OpenGL capture on the dummy video driver names the setting", m7, {}, 1,
       "capture: the OpenGL output cannot start here; to capture through the SDL output, set Mode7Enabled = 0 "
       "under [Graphics] in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove(path("rom.cfg").c_str());  // each case chooses its image afresh
    const ChildResult r = run(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
  }
}

TEST_F(EntryProcess, ConfigOptionLeavesDirectoryAlone) {
  // With --config no default config.ini is written and nothing anchors.
  const ChildResult r = run(capture_args(1));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(path("config.ini")));
  // Without it the default file is created in the anchored directory (the
  // executable's directory is this one through APPIMAGE).
  const ChildResult r2 = run({"--capture-wav", "b.wav", "--exit-at-frame", "1", "image.sfc"},
                             {{"QUILLON_NO_LAUNCHER", "1"}});
  EXPECT_TRUE(exists(path("config.ini"))) << r2.out << r2.err;
}

TEST_F(EntryProcess, WrongImageForcedWarnsAndLoads) {
  const ChildResult r = run(capture_args(1), {{"QUILLON_TEST_DESCRIPTOR", "expected_sha"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("continuing anyway with an unverified ROM"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("SnesInit: ok"), std::string::npos) << r.err;
}

// Every chip is built, yet a board's chip can still fail to be created: a
// machine that reports one missing makes start-up name it, and a capture of
// it ends with status 1 before any field runs.
TEST_F(EntryProcess, MissingCoprocessorIsNamedAndCaptureExitsOne) {
  const ChildResult r = run(capture_args(10), {{"QUILLON_TEST_MISSING_CHIP", "SuperFX (GSU)"}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string line = "capture: the image needs the SuperFX (GSU) coprocessor, which this build lacks\n";
  const size_t at = r.err.find(line);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "said once";
  EXPECT_NE(r.out.find("capture: 0 frames written"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("exit: RUN_FRAMES reached"), std::string::npos) << r.err;
  // A machine that lacks nothing says nothing of the kind.
  const ChildResult plain = run(capture_args(2));
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ((plain.out + plain.err).find("coprocessor"), std::string::npos) << plain.out << plain.err;
}

TEST_F(EntryProcess, CapturesFramesSoundAndScriptedInput) {
  write(path("s.txt"), "# press A from field 60\n60 1:A\n");
  const ChildResult r = run({"--config", "t.ini", "--capture-out", "d", "--capture-wav", "a.wav", "--input-script",
                             "s.txt", "--capture-size", "256x224", "--exit-at-frame", "120", "image.sfc"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // 120 frames: blue before the press, green from the field that sees it.
  for (int f = 1; f <= 120; ++f) {
    char name[64];
    snprintf(name, sizeof name, "d/frame_%06d.png", f);
    ASSERT_TRUE(exists(path(name))) << name;
  }
  EXPECT_FALSE(exists(path("d/frame_000121.png")));
  struct Pixel {
    int frame;
    uint32_t rgb;
  };
  for (const Pixel& p : {Pixel{1, 0x0000FF}, Pixel{59, 0x0000FF}, Pixel{60, 0x00FF00}, Pixel{120, 0x00FF00}}) {
    char name[64];
    snprintf(name, sizeof name, "d/frame_%06d.png", p.frame);
    uint32_t w, h;
    const std::string rgb = entry_png_rgb(read(path(name)), &w, &h);
    ASSERT_EQ(w, 256u);
    ASSERT_EQ(h, 224u);
    ASSERT_EQ(rgb.size(), 256u * 224u * 3u);
    for (size_t at : {size_t(0), (size_t)(112 * 256 + 128) * 3, rgb.size() - 3}) {
      const uint32_t got = (uint32_t)(uint8_t)rgb[at] << 16 | (uint32_t)(uint8_t)rgb[at + 1] << 8 | (uint8_t)rgb[at + 2];
      EXPECT_EQ(got, p.rgb) << name << " at " << at;
    }
  }
  // The WAV holds round(120 x 48000 / 60.0988) sample frames.
  const std::string wav = read(path("a.wav"));
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(entry_le32(wav, 40), 383368u);
  EXPECT_EQ(wav.size(), 44u + 383368u);
  EXPECT_NE(r.out.find("capture: 120 frames written, 95842 audio samples, present size 256x224"), std::string::npos)
      << r.out;
}

// A resume state that loads is deleted; one that fails is kept, and stops
// the capture (status 3) as a load state that fails does. A load state is
// always kept.
TEST_F(EntryProcess, ResumeAndLoadStates) {
  struct Case {
    const char* option;
    const char* content;
    const char* log;
    bool kept;
    int status;
  };
  const Case cases[] = {
      {"--resume-state", "OK state", "resume state loaded: ", false, 0},
      {"--resume-state", "broken", "resume state FAILED to load (kept): ", true, 3},
      {"--load-state", "OK state", "load state loaded: ", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.content);
    write(path("x.state"), c.content);
    std::vector<std::string> args = capture_args(1);
    args.insert(args.begin(), {c.option, "x.state"});
    const ChildResult r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.log), std::string::npos) << r.err;
    EXPECT_EQ(exists(path("x.state")), c.kept);
  }
}

// The launcher decision in a windowed run. SDL's dummy video driver alone
// skips the launcher, so these runs use the offscreen one; where the
// launcher opens, it either draws one frame and quits (KVT_SMOKE_FRAMES) or,
// without OpenGL, leaves the choice to the resolver.
TEST_F(EntryProcess, LauncherDecision) {
  write(path("w.ini"), std::string(entry_test_config()) + "[General]\nSkipLauncher = 1\n");
  write(path("n.ini"), entry_test_config());
  write(path("s.txt"), "1 1:A\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* no_launcher;  // QUILLON_NO_LAUNCHER
    const char* want;
    const char* unwanted;
  };
  const char* kOpen = "launcher: opening GUI";
  const char* kCached = "launcher skipped (SkipLauncher=1, cached rom)";
  const Case cases[] = {
      {"SkipLauncher with a remembered image", {"--config", "w.ini"}, nullptr, kCached, kOpen},
      {"QUILLON_NO_LAUNCHER=0 still skips", {"--config", "w.ini"}, "0", "rom resolved", kCached},
      {"no image, no SkipLauncher", {"--config", "n.ini"}, nullptr, kOpen, kCached},
      {"an image without --launcher", {"--config", "n.ini", "image.sfc"}, nullptr, "rom resolved", kOpen},
      {"--launcher with an image", {"--config", "n.ini", "--launcher", "image.sfc"}, nullptr, kOpen, kCached},
      {"an input script never opens it", {"--config", "n.ini", "--input-script", "s.txt"}, nullptr, "rom resolved",
       kOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(path("rom.cfg"), path("image.sfc") + "\n");
    const ChildResult r = run(c.args, {{"SDL_VIDEODRIVER", "offscreen"},
                                       {"QUILLON_RUN_FRAMES", "2"},
                                       {"KVT_SMOKE_FRAMES", "1"},
                                       {"QUILLON_NO_LAUNCHER", c.no_launcher}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find(c.want), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.unwanted), std::string::npos) << r.err;
    const bool quit = r.err.find("exit: player quit from the launcher") != std::string::npos;
    if (c.want == kOpen && quit) continue;  // the launcher ran and the player quit
    EXPECT_FALSE(quit) << r.err;
    EXPECT_NE(r.err.find("rom resolved: " + path("image.sfc")), std::string::npos) << r.err;
  }
}

// Refused command lines are answers: status 2, their line, and no file
// written or removed (the state --resume-state names stays).
TEST_F(EntryProcess, RefusedSwitchPairsWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{"--rom", ""}, "--rom requires a path\n"},
      {{"--load-state", "a.sav", "--resume-state", "b.sav", "image.sfc"},
       "--load-state and --resume-state cannot be used together\n"},
      {{"--paused", "--capture-wav", "a.wav", "image.sfc"},
       "--paused cannot be used with headless capture (--capture-out, --capture-wav): no window can resume the game\n"},
      {{"--paused", "--no-launcher", "image.sfc"},
       "--paused cannot be used with the dummy video driver: no window can resume the game\n"},
  };
  write(path("a.sav"), "A");
  write(path("b.sav"), "B");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--config", "t.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.sav", "b.sav", "child.err", "child.out", "image.sfc", "t.ini"}));
  }
  EXPECT_EQ(read(path("b.sav")), "B");
}

// A usage that cannot be written is no answer: a line and status 1.
TEST_F(EntryProcess, HelpThatCannotBeWrittenFails) {
  const std::string err_path = path("help.err");
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    child_prepare(dir_, {});
    if (!freopen("/dev/full", "w", stdout) || !freopen(err_path.c_str(), "w", stderr)) _exit(121);
    child_exec(ENTRY_FAKE_HOST, {"--help"});
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  EXPECT_EQ(read(err_path), "cannot write the usage to stdout: No space left on device\n");
}

// The crash drill fires on the 120th pass of the loop: a crash ends the
// process from the signal handler (no exit handlers) and leaves its report;
// the fatal drill exits 1 and keeps the report.
TEST_F(EntryProcess, CrashDrillLeavesAReport) {
  struct Case {
    const char* mode;
    int status;
    const char* text;
  };
  for (const Case& c : {Case{"segv", 128 + 11, "*** CRASH (signal 11)"}, Case{"die", 1, "Error: QUILLON_CRASH_TEST=die drill"}}) {
    SCOPED_TRACE(c.mode);
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind("crash_report_", 0) == 0) std::filesystem::remove(e.path());
    const ChildResult r = run(capture_args(200), {{"QUILLON_CRASH_TEST", c.mode}, {"ASAN_OPTIONS", "handle_segv=0:detect_leaks=0"}});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.err;
    std::string report;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind("crash_report_", 0) == 0) report = read(e.path().string());
    ASSERT_FALSE(report.empty()) << r.err;
    EXPECT_TRUE(JsonCheck::valid(report)) << report;
    // No field after the drill ran: the run stopped at the 120th pass.
    EXPECT_EQ(r.err.find("exit: RUN_FRAMES reached"), std::string::npos);
  }
}

// A numeric option that is not a number ends the run before anything starts
// (status 2, with the usage); a setting out of its range is named with the
// value used, and the run goes on.
TEST_F(EntryProcess, NumbersAreChecked) {
  for (const char* option : {"--exit-at-frame", "--capture-from", "--capture-to", "--capture-every"}) {
    SCOPED_TRACE(option);
    const ChildResult r = run({"--config", "t.ini", "--capture-wav", "a.wav", option, "banana", "image.sfc"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(std::string(option) + " expects a number, got 'banana'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("a.wav")));
  }
  write(path("t.ini"), std::string(entry_test_config()) + "[Sound]\nVolume = 250\n");
  const ChildResult r = run(capture_args(3));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("t.ini:12: Can't parse 'Volume' = '250' (out of range: 0 to 100); using 100"), std::string::npos)
      << r.err;
}

}  // namespace
