// End to end on a private Xvfb screen: the host's launcher decision with a
// test launcher run in its seam, and host-test's own (no launcher yet).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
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
  ChildResult run(const char* exe, const std::vector<std::string>& args,
                  std::vector<std::pair<std::string, const char*>> env) {
    env.push_back({"SDL_VIDEODRIVER", nullptr});
    env.push_back({"QUILLON_NO_LAUNCHER", nullptr});
    return run_child(exe, args, dir_, env);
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

// host-test's own seam answers no result: the image comes from the command
// line's resolver as before, nothing is applied and config.ini stays.
TEST_F(LauncherE2E, WithoutALauncherTheStartIsUnchanged) {
  write(path("t.ini"), kConfig);
  write(path("c.ini"), kConfig);
  capture("c.ini", "cap");
  const ChildResult r = run(HOST_TEST_EXE, {"--config", "t.ini", "--launcher", ENTRY_CAPTURE_IMAGE},
                            {{"QUILLON_WINDOW_HIDDEN", "1"},
                             {"QUILLON_RUN_FRAMES", "3"},
                             {"QUILLON_SCREENSHOT", "first.ppm"},
                             {"QUILLON_SCREENSHOT_FRAME", "1"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("launcher: not part of this build; choosing the image without it"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("launcher: action=2 rom=(none)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(std::string("rom resolved: ") + ENTRY_CAPTURE_IMAGE), std::string::npos) << r.err;
  expect_same_picture("first.ppm", "cap/frame_000001.png");
  EXPECT_EQ(read(path("t.ini")), kConfig);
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
