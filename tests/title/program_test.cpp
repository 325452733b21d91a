// The program itself: vornhollow boots a test image in a window (SDL's
// offscreen driver, GL through EGL) with the default comfort settings. The
// screen set-up asks for the OpenGL presenter for this session, which
// presents, and the guest worker runs the fields.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/entry_test_util.h"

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
                           "second core: guest worker thread started", "exit: RUN_FRAMES reached after 30 frames"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  EXPECT_EQ(r.err.find("desktop GL unavailable"), std::string::npos) << r.err;
  // The switch to OpenGL was for this session only.
  EXPECT_EQ(read(path("t.ini")), ini);
}

}  // namespace
