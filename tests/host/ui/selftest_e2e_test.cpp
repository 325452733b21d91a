// End to end: the virtual-pad self-test in a windowed run (SDL's offscreen
// driver) of a ca65 image. selftest-host's title opens the save-state menu
// with Select+R and a stand-in film strip with Select+R3; the binding host's
// title binds the menu to a pad input (the default binding, L3+R3).
#include "tests/host/ui/selftest_e2e_util.h"

namespace {

// The start frame is read as a C number: 0x4 is frame 4, so Select+R3
// follows at 64 and the verdict at 124.
TEST_F(SelftestE2E, GesturesOpenAndCloseBothScreens) {
  const ChildResult r = run(SELFTEST_HOST_EXE, "0x4", "126");
  EXPECT_EQ(r.status, 0) << r.err;
  const char* lines[] = {
      "[overlay_selftest_pad] virtual gamepad attached\n",
      "[overlay_selftest_pad] frame 4: holding Select+R on the pad\n",
      "save-state browser CLOSED after 16 pumps",
      "[overlay_selftest_pad] frame 64: holding Select+R3 on the pad\n",
      "rewind filmstrip CLOSED after 16 pumps",
      "[overlay_selftest_pad] ok: browser and rewind both opened and closed from the pad\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = r.err.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
    at = found;
  }
  EXPECT_FALSE(has(r.err, "FAIL")) << r.err;
}

// The program's own ring: by frame 160 it holds snapshots, so Select+R3
// opens the real film strip, and B closes it.
TEST_F(SelftestE2E, TheRealFilmStripOpensAndClosesFromThePad) {
  const ChildResult r = run(HOST_TEST_EXE, "100", "222");
  EXPECT_EQ(r.status, 0) << r.err;
  const char* lines[] = {
      "[overlay_selftest_pad] frame 160: holding Select+R3 on the pad\n",
      "rewind filmstrip CLOSED after 16 pumps",
      "[overlay_selftest_pad] ok: browser and rewind both opened and closed from the pad\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = r.err.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
    at = found;
  }
}

TEST_F(SelftestE2E, NegativeStartAttachesNothing) {
  const ChildResult r = run(HOST_TEST_EXE, "-1", "3");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has(r.err, "_selftest_pad")) << r.err;
  EXPECT_TRUE(has(r.err, "exit: RUN_FRAMES reached after 3 frames")) << r.err;
}

// With rewind switched off the gesture never opens the film strip, which
// fails the test (exit status 4) after the browser half worked. The pad is
// assigned as it attaches, so the script can start at frame 2.
TEST_F(SelftestE2E, AScreenThatNeverOpensFailsWithStatusFour) {
  rewind_ = "0";
  const ChildResult r = run(HOST_TEST_EXE, "2", "124");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_TRUE(has(r.err, "save-state browser CLOSED after 16 pumps")) << r.err;
  EXPECT_TRUE(has(r.err, "[overlay_selftest_pad] FAIL: rewind never opened from the pad gesture\n"
                         "[overlay_selftest_pad] FAIL\n"))
      << r.err;
}

}  // namespace
