// The window host-test opens on a private 1920x1080 Xvfb screen: a window
// scale whose window the display cannot hold opens at the largest scale
// that fits, says so in the log and keeps the setting; a missing or
// unusable scale is the scale a new config.ini is written with.
#include <gtest/gtest.h>

#include <string>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

class WindowFitE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
  }
  ChildResult run(const std::string& graphics) {
    write(path("t.ini"), "[Graphics]\n" + graphics + "OutputMethod = SDL\n[Sound]\nEnableAudio = 0\n");
    return run_child(HOST_TEST_EXE, {"--config", "t.ini", ENTRY_CAPTURE_IMAGE}, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"QUILLON_NO_LAUNCHER", "1"},
                      {"QUILLON_WINDOW_HIDDEN", "1"},
                      {"QUILLON_RUN_FRAMES", "3"}});
  }
};

TEST_F(WindowFitE2E, TheWindowFitsTheDisplayAndAnUnsetScaleIsTheWrittenDefault) {
  const std::string fitted =
      "window: scale 10 (3200x2400) and room for a window frame do not fit the display's usable area 1920x1080; opening "
      "at scale 4 (1280x960)";
  struct Case {
    const char* graphics;
    const char* window;  // the "window created" size
    bool fitted;
    const char* warning;  // on stderr, or null
  } const cases[] = {
      {"WindowScale = 10\n", "1280x960", true, nullptr},
      {"WindowScale = 4\n", "1280x960", false, nullptr},
      {"WindowScale = 2\n", "640x480", false, nullptr},
      {"WindowScale = banana\n", "960x720", false, "Can't parse 'WindowScale' = 'banana' (not a number); using 3"},
      {"", "960x720", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graphics);
    const ChildResult r = run(c.graphics);
    const std::string all = r.out + r.err;
    EXPECT_EQ(r.status, 0) << all;
    EXPECT_NE(all.find(std::string("window created: ") + c.window + " "), std::string::npos) << all;
    EXPECT_EQ(all.find(fitted) != std::string::npos, c.fitted) << all;
    if (c.warning) {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    }
    EXPECT_NE(read(path("t.ini")).find(c.graphics), std::string::npos) << "the setting is kept\n"
                                                                        << read(path("t.ini"));
  }
}

}  // namespace
