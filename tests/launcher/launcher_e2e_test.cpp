// End to end on a private Xvfb screen: the host's launcher decision with a
// test launcher run in its seam, and host-test's own (no launcher yet).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/entry_test_util.h"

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
  void capture(const std::string& config_file, const std::string& out) {
    const ChildResult r = run(HOST_TEST_EXE,
                              {"--config", config_file, "--capture-out", out, "--capture-size", "256x224",
                               "--exit-at-frame", "12", ENTRY_CAPTURE_IMAGE},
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

}  // namespace
