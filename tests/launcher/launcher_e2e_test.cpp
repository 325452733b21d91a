// End to end on a private Xvfb screen: the host's launcher decision with a
// test launcher run in its seam, and host-test's own launcher window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/config/host_config.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/ui/hud_reader.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

const char kConfig[] =
    "[Graphics]\nMode7Enabled = 1\nMode7Scale = 1\nDisplayAspect = 8:7\nNoSpriteLimits = 1\nNewRenderer = 1\n"
    "WindowScale = 2\n[Sound]\nEnableAudio = 0\nVolume = 100\nAudioFreq = 48000\n";

class LauncherE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
  }
  // In the test's folder, or in cwd when one is given.
  ChildResult run(const char* exe, const std::vector<std::string>& args,
                  std::vector<std::pair<std::string, const char*>> env, const std::string& cwd = "") {
    env.push_back({"SDL_VIDEODRIVER", nullptr});
    env.push_back({"QUILLON_NO_LAUNCHER", nullptr});
    return run_child(exe, args, cwd.empty() ? dir_ : cwd, env);
  }
  // host-test's capture of frames 1-12 with the given settings file.
  void capture(const std::string& config_file, const std::string& out, const char* image = ENTRY_CAPTURE_IMAGE) {
    const ChildResult r = run(HOST_TEST_EXE,
                              {"--config", config_file, "--capture-out", out, "--capture-size", "256x224",
                               "--exit-at-frame", "12", image},
                              {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // The screenshot (a 256 x 224 PPM) equals the capture's PNG.
  void expect_same_picture(const std::string& shot, const std::string& png) {
    uint32_t w = 0, h = 0;
    const std::string rgb = entry_png_rgb(read(path(png)), &w, &h);
    ASSERT_EQ(w * h, 256u * 224u) << png;
    const std::string ppm = read(path(shot));
    const std::string header = "P6\n256 224\n255\n";
    ASSERT_EQ(ppm.compare(0, header.size(), header), 0) << shot;
    EXPECT_TRUE(ppm.substr(header.size()) == rgb) << shot << " against " << png;
  }
};

TEST_F(LauncherE2E, ALaunchAppliesTheEditedSettings) {
  write(path("t.ini"), kConfig);
  write(path("c.ini"), kConfig);
  capture("c.ini", "cap");
  const ChildResult r = run(LAUNCHER_E2E_HOST, {"--config", "t.ini", "--launcher"},
                            {{"LAUNCHER_TEST_IMAGE", ENTRY_CAPTURE_IMAGE},
                             {"QUILLON_WINDOW_HIDDEN", "1"},
                             {"QUILLON_RUN_FRAMES", "12"},
                             {"QUILLON_SCREENSHOT", "shot.ppm"},
                             {"QUILLON_SCREENSHOT_FRAME", "10"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("test launcher: title=Host Test \xE2\x80\x94 Launcher platform=SUPER NINTENDO"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(std::string("launcher: action=0 rom=") + ENTRY_CAPTURE_IMAGE), std::string::npos) << r.err;
  // Three times host-test's window unit of 320 x 240 (the 256-pixel picture
  // at the default 4:3 unit).
  EXPECT_NE(r.err.find("test window: 960x720"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("renderer initialized: opengl"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("audio disabled in config"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("audio device opened"), std::string::npos) << r.err;
  expect_same_picture("shot.ppm", "cap/frame_000010.png");
  const std::string ini = read(path("t.ini"));
  EXPECT_NE(ini.find("WindowScale = 3\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Volume = 50\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("EnableAudio = 0\n"), std::string::npos) << ini;
  EXPECT_EQ(read(path("rom.cfg")), std::string(ENTRY_CAPTURE_IMAGE) + "\n");
}

// A remembered image that is gone is handed to the launcher as a named one
// is, so that it shows the path and the reason instead of "No ROM loaded".
TEST_F(LauncherE2E, ARememberedImageThatIsGoneStillReachesTheLauncher) {
  write(path("t.ini"), kConfig);
  write(path("rom.cfg"), path("gone.sfc") + "\n");
  const ChildResult r =
      run(LAUNCHER_E2E_HOST, {"--config", "t.ini", "--launcher"}, {{"LAUNCHER_TEST_ACTION", "quit"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("test launcher: image=" + path("gone.sfc") + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(read(path("rom.cfg")), path("gone.sfc") + "\n");
}

TEST_F(LauncherE2E, QuitFromTheLauncherOpensNoWindow) {
  write(path("t.ini"), kConfig);
  const ChildResult r =
      run(LAUNCHER_E2E_HOST, {"--config", "t.ini", "--launcher"}, {{"LAUNCHER_TEST_ACTION", "quit"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("launcher: action=1 rom=(none)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("exit: player quit from the launcher"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("window created"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("test window:"), std::string::npos) << r.err;
}

// The launcher's own window as host-test opens it: the stand-in loop draws
// its smoke frames and closes, the host quits from the launcher. Nothing was
// edited, so config.ini reads back the same through the host's reader.
class LauncherWindowE2E : public LauncherE2E {
 protected:
  ChildResult run_launcher(const char* exe, const std::vector<std::string>& args,
                           std::vector<std::pair<std::string, const char*>> env, const std::string& cwd = "") {
    mkdir(path("bin").c_str(), 0755);  // no desktop pickers, no curl
    path_ = path("bin");
    for (auto kv : std::vector<std::pair<std::string, const char*>>{
             {"SDL_VIDEO_DRIVER", "x11"},
             {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
             {"QUORVEX_BUILTIN_FILE_PICKER", "1"},
             {"PATH", path_.c_str()},
             {"ASAN_OPTIONS", "detect_leaks=0"}})
      env.push_back(kv);
    return run(exe, args, env, cwd);
  }
  // The host's reading of a settings file.
  static HostSettings host_read(const std::string& file) {
    config_defaults(&g_host_settings);
    config_load(file.c_str());
    return g_host_settings;
  }
  std::string path_;
};

// A settings file that cannot be written is said when the launcher opens
// (on the terminal, in the log and at the top of the launcher), before a
// change could be lost at PLAY or close; the window size file's failure is
// a log line with its reason. A folder that does not exist stops root too.
TEST_F(LauncherWindowE2E, ASettingsFileThatCannotBeWrittenIsSaidWhenTheLauncherOpens) {
  const std::string ini = path("gone/t.ini");
  const ChildResult r =
      run_launcher(HOST_TEST_EXE, {"--config", ini, "--launcher", ENTRY_CAPTURE_IMAGE}, {{"KVT_SMOKE_FRAMES", "2"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const size_t told = r.err.find("Settings cannot be saved: " + ini + " cannot be written (No such file or directory)\n");
  EXPECT_NE(told, std::string::npos) << r.err;
  EXPECT_LT(told, r.err.find("launcher: action=1 ")) << r.err;
  EXPECT_NE(r.err.find("[launcher] Could not write " + path("gone/launcher-window.ini") + " (No such file or directory)\n"),
            std::string::npos)
      << r.err;
}

TEST_F(LauncherWindowE2E, HostTestOpensAndClosesTheLauncher) {
  write(path("t.ini"), kConfig);
  write(path("before.ini"), kConfig);
  const ChildResult r = run_launcher(HOST_TEST_EXE, {"--config", "t.ini", "--launcher", ENTRY_CAPTURE_IMAGE},
                                     {{"KVT_SMOKE_FRAMES", "2"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const size_t open = r.err.find("launcher: opening GUI");
  const size_t action = r.err.find("launcher: action=1 ");
  const size_t quit = r.err.find("exit: player quit from the launcher");
  ASSERT_NE(open, std::string::npos) << r.err;
  ASSERT_NE(action, std::string::npos) << r.err;
  ASSERT_NE(quit, std::string::npos) << r.err;
  EXPECT_LT(open, action);
  EXPECT_LT(action, quit);
  EXPECT_EQ(r.err.find("window created"), std::string::npos) << "the game never started\n" << r.err;
  EXPECT_EQ(read(path("launcher-window.ini")),
            "# Launcher dimensions in logical UI units.\nlogical_width=1100\nlogical_height=880\n");
  const HostSettings before = host_read(path("before.ini"));
  const HostSettings after = host_read(path("t.ini"));
  EXPECT_EQ(after.window_scale, before.window_scale);
  EXPECT_EQ(after.volume, before.volume);
  EXPECT_EQ(after.enable_audio, before.enable_audio);
  EXPECT_EQ(after.audio_freq, before.audio_freq);
  EXPECT_EQ(after.display_aspect, before.display_aspect);
  EXPECT_EQ(after.mode7_enabled, before.mode7_enabled);
  EXPECT_EQ(after.no_sprite_limits, before.no_sprite_limits);
  EXPECT_EQ(after.output_method, before.output_method);
  EXPECT_EQ(after.vsync, before.vsync);
  EXPECT_EQ(after.skip_launcher, before.skip_launcher);
}

// The launcher's assets (its fonts) come from beside the executable, not
// from the working folder: started from a folder without them, with or
// without --config, it builds its atlas from the build's faces. The
// executable's folder for settings (APPIMAGE) is a third folder.
TEST_F(LauncherWindowE2E, TheLauncherFindsItsFontsFromAnotherFolder) {
  const std::string exe = HOST_TEST_EXE;
  const std::string face = exe.substr(0, exe.rfind('/')) + "/assets/fonts/LatoLatin-Regular.ttf";
  if (!exists(face)) GTEST_SKIP() << "the build made no main face: " << face;
  mkdir(path("elsewhere").c_str(), 0755);
  mkdir(path("exe").c_str(), 0755);
  write(path("t.ini"), kConfig);
  const std::string app = path("exe/quillon.AppImage");
  for (const bool config : {true, false}) {
    SCOPED_TRACE(config ? "with --config" : "without --config");
    std::vector<std::string> args = {"--launcher", ENTRY_CAPTURE_IMAGE};
    if (config) args.insert(args.begin(), {"--config", path("t.ini")});
    const ChildResult r =
        run_launcher(HOST_TEST_EXE, args, {{"KVT_SMOKE_FRAMES", "2"}, {"APPIMAGE", app.c_str()}}, path("elsewhere"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("launcher: action=1 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[qvx] color emoji backend: "), std::string::npos) << "the atlas was built\n" << r.err;
    EXPECT_EQ(r.err.find("[qvx] main font"), std::string::npos) << r.err;
  }
}

// A quit event while the stand-in runs closes it: the host quits.
TEST_F(LauncherWindowE2E, AQuitEventClosesTheLauncher) {
  write(path("t.ini"), kConfig);
  const ChildResult r = run_launcher(LAUNCHER_E2E_HOST, {"--config", "t.ini"},
                                     {{"LAUNCHER_TEST_ACTION", "push-quit"}, {"KVT_SMOKE_FRAMES", "100000"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("test launcher: quit pushed at frame 2\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("test launcher: frame 5\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("launcher: action=1 rom=(none)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("exit: player quit from the launcher"), std::string::npos) << r.err;
}

// With an image and no --launcher, or with SkipLauncher and a remembered
// image, the game starts without the launcher.
TEST_F(LauncherWindowE2E, TheLauncherStaysClosedWhenTheStartSaysSo) {
  write(path("t.ini"), kConfig);
  write(path("s.ini"), std::string(kConfig) + "[General]\nSkipLauncher = 1\n");
  write(path("rom.cfg"), std::string(ENTRY_CAPTURE_IMAGE) + "\n");
  struct Case {
    std::vector<std::string> args;
    const char* log;
  };
  const Case cases[] = {{{"--config", "t.ini", ENTRY_CAPTURE_IMAGE}, "rom resolved: "},
                        {{"--config", "s.ini"}, "launcher skipped (SkipLauncher=1, cached rom)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const ChildResult r = run_launcher(HOST_TEST_EXE, c.args, {{"QUILLON_WINDOW_HIDDEN", "1"}, {"QUILLON_RUN_FRAMES", "2"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find(c.log), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("launcher: opening GUI"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[launcher] SDL runtime"), std::string::npos) << r.err;
  }
}

// The in-game launcher of a title that offers it: OpenLauncher hides the
// game window and opens the launcher's; closing that resumes the game, and
// the game's frame 10 is the same picture as without the launcher.
TEST_F(LauncherWindowE2E, TheInGameLauncherResumesTheGame) {
  write(path("t.ini"), kConfig);
  const std::vector<std::string> args = {"--config", "t.ini", ENTRY_CAPTURE_IMAGE};
  const ChildResult plain = run_launcher(HOST_TEST_EXE, args,
                                         {{"QUILLON_RUN_FRAMES", "12"},
                                          {"QUILLON_SCREENSHOT", "plain.ppm"},
                                          {"QUILLON_SCREENSHOT_FRAME", "10"}});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const ChildResult r = run_launcher(LAUNCHER_E2E_HOST, args,
                                     {{"LAUNCHER_TEST_ACTION", "ingame"},
                                      {"KVT_SMOKE_FRAMES", "100000"},
                                      {"QUILLON_RUN_FRAMES", "12"},
                                      {"QUILLON_SCREENSHOT", "resumed.ppm"},
                                      {"QUILLON_SCREENSHOT_FRAME", "10"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const char* order[] = {"test launcher: OpenLauncher at frame 5",
                         "in-game launcher OPEN - guest frozen until RESUME (or closing the launcher window)",
                         "test launcher: game window hidden while the launcher runs",
                         "in-game launcher: action=0 rom=",
                         "in-game launcher CLOSED - settings applied, guest resuming",
                         "exit: "};
  size_t at = 0;
  for (const char* line : order) {
    const size_t found = r.err.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
    at = found;
  }
  EXPECT_NE(r.err.find("after 12 frames"), std::string::npos) << r.err;
  EXPECT_EQ(read(path("resumed.ppm")), read(path("plain.ppm")));
  EXPECT_FALSE(read(path("plain.ppm")).empty());
}

// The bindings the in-game launcher left (keybinds.ini rewritten while it
// was open) are read again at its close, and what they give the player to
// act on reaches the resumed game's message line, as the start's do; a line
// of the start's that the launcher mended leaves it.
TEST_F(LauncherWindowE2E, TheInGameLaunchersCloseShowsTheBindingLinesReadAgain) {
  std::string utf32;
  for (const char c : std::string("[player1]\na = K\n")) utf32 += std::string(1, c) + std::string(3, '\0');
  const char kNokey[] = "[player1]\nx = Nokey\n";
  const char kNokeyLine[] = "keybinds.ini:2: Can't parse 'x' = 'Nokey' (no key named 'Nokey'); using None";
  const struct {
    std::string start;     // keybinds.ini at the start ("": none)
    std::string keybinds;  // what the launcher left
    std::string line;      // the resumed game's message line
  } cases[] = {
      {"", kNokey, kNokeyLine},
      {"", "[player1]\na = P\n",
       "keybinds.ini: key 'P' is bound to both player 1's a and the hotkey PauseDimmed; it presses a only"},
      {"", utf32,
       "[Keybinds] keybinds.ini: UTF-32 (little-endian) text, which this program does not read; using the default "
       "keys"},
      // The start's line, mended in the launcher, is no longer shown.
      {kNokey, "[player1]\nx = None\n", ""},
      {kNokey, kNokey, kNokeyLine},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    const std::string work = path("ingame" + std::to_string(n++));
    mkdir(work.c_str(), 0755);
    write(work + "/t.ini", kConfig);
    write(work + "/left.ini", c.keybinds);
    if (!c.start.empty()) write(work + "/keybinds.ini", c.start);
    const ChildResult r = run_launcher(LAUNCHER_E2E_HOST, {"--config", "t.ini", ENTRY_CAPTURE_IMAGE},
                                       {{"LAUNCHER_TEST_ACTION", "ingame"},
                                        {"LAUNCHER_TEST_KEYBINDS", "left.ini"},
                                        {"KVT_SMOKE_FRAMES", "100000"},
                                        {"QUILLON_RUN_FRAMES", "12"},
                                        {"QUILLON_SCREENSHOT", "resumed.ppm"},
                                        {"QUILLON_SCREENSHOT_FRAME", "10"}},
                                       work);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_NE(r.err.find("in-game launcher CLOSED"), std::string::npos) << r.err;
    EXPECT_EQ(hud_ppm_message_line(read(work + "/resumed.ppm")), c.line) << r.err;
  }
}

// The launcher's model over the bridge's records judges the image and the
// entry's settings hand-over remembers it; host-test then starts from
// rom.cfg with SkipLauncher = 1 and shows what the capture shows.
class LauncherRemembersTheImage : public LauncherE2E {
 protected:
  // The tool's verdict line for the image, after it ran over t.ini.
  std::string judge(const std::string& image) {
    const ChildResult r = run(LAUNCHER_INIT_TOOL, {"t.ini", image}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    last_message_ = r.err;
    const size_t at = r.err.find("init: verdict=");
    return at == std::string::npos ? r.err : r.err.substr(at, r.err.find('\n', at) - at);
  }
  // host-test started without an image boots the remembered one.
  void start_from_rom_cfg(const std::string& shot) {
    const ChildResult r = run(HOST_TEST_EXE, {"--config", "t.ini"},
                              {{"QUILLON_WINDOW_HIDDEN", "1"},
                               {"QUILLON_RUN_FRAMES", "12"},
                               {"QUILLON_SCREENSHOT", shot.c_str()},
                               {"QUILLON_SCREENSHOT_FRAME", "10"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("launcher skipped (SkipLauncher=1, cached rom)"), std::string::npos) << r.err;
    expect_same_picture(shot, "cap/frame_000010.png");
  }
  std::string last_message_;
};

TEST_F(LauncherRemembersTheImage, VerifiedPlainAndHeaderedCopiesBootAModifiedOneIsNotRemembered) {
  const std::vector<uint8_t> rom = tiny_rom();
  ASSERT_FALSE(rom.empty());
  write_bytes(path("game.sfc"), rom);
  write_bytes(path("game.smc"), with_copier_header(rom));
  std::vector<uint8_t> modified = rom;
  modified[0] ^= 0x01;  // the first byte of the reset code
  write_bytes(path("modified.sfc"), modified);
  write(path("c.ini"), kConfig);
  write(path("t.ini"), std::string(kConfig) + "[General]\nSkipLauncher = 1\n");
  capture("c.ini", "cap", TINY_LOROM_PATH);

  EXPECT_EQ(judge(path("game.sfc")), "init: verdict=1 status=ROM verified");
  EXPECT_EQ(read(path("rom.cfg")), path("game.sfc") + "\n");
  start_from_rom_cfg("plain.ppm");

  EXPECT_EQ(judge(path("game.smc")), "init: verdict=1 status=ROM verified");
  EXPECT_EQ(read(path("rom.cfg")), path("game.smc") + "\n");
  start_from_rom_cfg("headered.ppm");

  EXPECT_EQ(judge(path("modified.sfc")), "init: verdict=4 status=ROM not recognized");
  EXPECT_NE(last_message_.find("This file matches no known dump."), std::string::npos) << last_message_;
  EXPECT_EQ(read(path("rom.cfg")), path("game.smc") + "\n");
  start_from_rom_cfg("after_modified.ppm");
}

}  // namespace
