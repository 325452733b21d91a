// A settings file nobody changed keeps its bytes: quitting host-test's and
// vornhollow's launchers, and host-test's PLAY, with nothing changed, over a
// file of two lines, one with both dead-zone keys (the launcher's older one
// and the game's) and one with values the game cannot use, on a private Xvfb
// screen as an ordinary start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/host_copy.h"

namespace {

class UnchangedFileE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    host_test_ = host_copy_in(HOST_TEST_EXE, path("game"));
    vornhollow_ = host_copy_in(VORNHOLLOW_EXE, path("game"));
  }
  ChildResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& script) {
    return run_child(exe, args, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"QUILLON_NO_LAUNCHER", nullptr},
                      {"SDL_VIDEO_DRIVER", "x11"},
                      {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"KVT_SCRIPT", script.c_str()},
                      {"KVT_SMOKE_FRAMES", "0"},
                      {"QUILLON_RUN_FRAMES", "20"},
                      {"QUILLON_WINDOW_HIDDEN", "1"}});
  }
  std::string host_test_, vornhollow_;
};

TEST_F(UnchangedFileE2E, QuitAndPlayWithNothingChangedKeepTheFilesBytes) {
  const char* const files[] = {
      "[Sound]\nEnableAudio = 0\n",
      "[Sound]\nEnableAudio = 0\n[GamepadMap]\nDeadzone = 25\n[Controller]\nDeadzoneP1 = 60\n",
      "# mine\n[Graphics]\nWindowScale = 9\n[Sound]\nEnableAudio = 0\nAudioFreq = 96000\n[General]\nRunAhead = 9\n"
      "[KeyMap]\nReset = Ctlr+F7\n",
  };
  const struct {
    const char* what;
    bool vornhollow;
    const char* script;
  } runs[] = {{"host-test, quit", false, "wait:3;quit"},
              {"host-test, PLAY", false, "wait:3;play"},
              {"vornhollow, quit", true, "wait:3;quit"}};
  for (const char* text : files) {
    for (const auto& r : runs) {
      SCOPED_TRACE(std::string(r.what) + " over " + text);
      write(path("c.ini"), text);
      std::vector<std::string> args = {"--config", "c.ini", "--launcher"};
      if (!r.vornhollow) args.push_back(ENTRY_CAPTURE_IMAGE);
      const ChildResult result = run(r.vornhollow ? vornhollow_ : host_test_, args, r.script);
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_EQ(read(path("c.ini")), text);
    }
  }
}

}  // namespace
