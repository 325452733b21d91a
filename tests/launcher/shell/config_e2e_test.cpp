// What a user sees of the launcher's config.ini: settings changed in a
// model and saved by the schema open host-test's window at the saved size
// with the picture of the capture, and the host reads the file clean.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/config_schema.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/host_test_util.h"

namespace {

// Changes settings in a launcher model, saves them through the schema into config.ini and then
// runs two child programs on the result. The first captures frames as PNG files using a copy of
// the saved file, the second opens a window from config.ini itself and writes a screenshot, and
// the two pictures of frame 10 have to match. The saved text is checked before either child
// starts, so a wrong save isn't mistaken for a wrong picture. A last save with nothing changed
// must leave the file alone.
const char kConfig[] =
    "; the host's settings\n[Graphics]\nDisplayAspect = 8:7\nWindowScale = 2\nVSync = 1\n"
    "[Sound]\nEnableAudio = 0\nVolume = 100\n";

class LauncherConfigE2E : public HostTempDir {
 protected:
  // A fatal failure here, such as no display, makes GoogleTest skip the test body, so no child is
  // started without one.
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    host_.platform_name = "SUPER NINTENDO";
    host_.vsync_offered = 1;
    host_.renderer_row_offered = 1;
    host_.frame_blend_offered = 1;
    host_.run_ahead_offered = 1;
  }
  ChildResult run(const char* exe, const std::vector<std::string>& args,
                  std::vector<std::pair<std::string, const char*>> env) {
    env.push_back({"SDL_VIDEODRIVER", nullptr});
    env.push_back({"QUILLON_NO_LAUNCHER", nullptr});
    return run_child(exe, args, dir_, env);
  }
  LauncherHostConfig host_{};
};

TEST_F(LauncherConfigE2E, SavedSettingsOpenTheGameAsEdited) {
  write(path("config.ini"), kConfig);
  const std::string config_path = path("config.ini");
  host_.config_path = config_path.c_str();
  LauncherModel* model = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
  ASSERT_NE(model, nullptr);
  model->settings.vsync_mode = 1;
  model->settings.window_scale = 2;
  config_ini_load(&model->settings, &host_);
  // Taken after the load, so the save sees just the four edits below as changes.
  const LauncherSettings snapshot = model->settings;
  model->settings.window_scale = 3;
  model->settings.volume = 50;
  model->settings.vsync_mode = 2;
  model->settings.dead_zone[0] = 30;
  config_ini_save(&model->settings, &snapshot, &host_);
  const std::string saved = read(config_path);
  ASSERT_NE(saved.find("[Controller]\nDeadzoneP1 = 30\n"), std::string::npos) << saved;
  // Mode 2 in the model is written as 0 in the file; the two numberings differ.
  ASSERT_NE(saved.find("VSync = 0\n"), std::string::npos) << saved;
  write(path("c.ini"), saved);

  const ChildResult cap = run(HOST_TEST_EXE,
                              {"--config", "c.ini", "--capture-out", "cap", "--capture-size", "256x224",
                               "--exit-at-frame", "12", ENTRY_CAPTURE_IMAGE},
                              {});
  ASSERT_EQ(cap.status, 0) << cap.out << cap.err;
  const ChildResult r = run(LAUNCHER_E2E_HOST, {"--config", "config.ini", ENTRY_CAPTURE_IMAGE},
                            {{"QUILLON_WINDOW_HIDDEN", "1"},
                             {"QUILLON_RUN_FRAMES", "12"},
                             {"QUILLON_SCREENSHOT", "shot.ppm"},
                             {"QUILLON_SCREENSHOT_FRAME", "10"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Three times host-test's window unit of 320 x 240 (its 256-pixel picture
  // at the 4:3 unit, whatever the display aspect).
  EXPECT_NE(r.err.find("test window: 960x720"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Can't parse"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("test launcher:"), std::string::npos) << r.err;

  uint32_t w = 0, h = 0;
  const std::string rgb = entry_png_rgb(read(path("cap/frame_000010.png")), &w, &h);
  // Only the product is checked, 57,344 pixels, which at three bytes each is the 172,032 bytes
  // compared below.
  ASSERT_EQ(w * h, 256u * 224u);
  const std::string ppm = read(path("shot.ppm"));
  const std::string header = "P6\n256 224\n255\n";
  ASSERT_EQ(ppm.compare(0, header.size(), header), 0);
  // A plain comparison inside EXPECT_TRUE keeps the pixel bytes out of the failure text. Frame 10
  // lies within the 12 frames both runs are given.
  EXPECT_TRUE(ppm.substr(header.size()) == rgb) << "the screenshot at frame 10 against the capture";

  // The same model without a change: config.ini keeps its bytes, inode and
  // modification time.
  const std::string before = read(config_path);
  struct stat st_before{};
  ASSERT_EQ(stat(config_path.c_str(), &st_before), 0);
  // The snapshot equals the model, so no row counts as changed. A new inode would show a replaced
  // file, a new modification time one written in place.
  LauncherSettings again = model->settings;
  config_ini_save(&model->settings, &again, &host_);
  struct stat st_after{};
  ASSERT_EQ(stat(config_path.c_str(), &st_after), 0);
  EXPECT_EQ(read(config_path), before);
  EXPECT_EQ(st_after.st_ino, st_before.st_ino);
  EXPECT_EQ(st_after.st_mtim.tv_sec, st_before.st_mtim.tv_sec);
  EXPECT_EQ(st_after.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
  std::free(model);
}

}  // namespace
