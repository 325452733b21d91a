// End to end: host-test runs a ca65 image under --script. The script holds
// A, waits for the image to notice it, pokes the backdrop colour, saves a
// state, pokes another colour, loads the state back and quits; its dumps
// show each picture. An until that never holds ends the run with status 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/host/loop/entry_test_util.h"

namespace {

class ScriptE2E : public HostTempDir {};

// Every pixel of a 256 x 224 BGRX dump holds this colour.
::testing::AssertionResult uniform(const std::string& bgrx, uint8_t r, uint8_t g, uint8_t b) {
  if (bgrx.size() != 256u * 224u * 4u) return ::testing::AssertionFailure() << "size " << bgrx.size();
  size_t wrong = 0;
  for (size_t i = 0; i < bgrx.size(); i += 4)
    wrong += (uint8_t)bgrx[i] != b || (uint8_t)bgrx[i + 1] != g || (uint8_t)bgrx[i + 2] != r;
  if (wrong) return ::testing::AssertionFailure() << wrong << " pixels differ";
  return ::testing::AssertionSuccess();
}

TEST_F(ScriptE2E, PressPokeUntilStatesAndQuit) {
  write(path("t.ini"), entry_test_config());
  write(path("s.txt"),
        "press a 5\n"
        "until 12 == 01 600   # the image latched the press\n"
        "poke 20 E003         # green\n"
        "wait 5\n"
        "dump green1\n"
        "savestate 1\n"
        "poke 20 1F00         # red\n"
        "wait 5\n"
        "dump red\n"
        "loadstate 1\n"
        "wait 5\n"
        "dump green2\n"
        "quit\n");
  std::filesystem::create_directory(path("dumps"));
  const ChildResult r = run_child(HOST_TEST_EXE,
                                  {"--config", "t.ini", "--capture-out", "d", "--capture-size", "256x224",
                                   "--script", "s.txt", SCRIPT_E2E_IMAGE},
                                  dir_, {{"QUILLON_DUMP_DIR", "dumps"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("script: loaded 10 entries from '"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" until 00012 ok after "), std::string::npos) << r.out;
  for (const char* name : {"green1", "red", "green2"})
    EXPECT_NE(r.out.find(std::string(" dump ") + name + " ok\n"), std::string::npos) << name << r.out;
  EXPECT_NE(r.out.find(" quit\n"), std::string::npos) << r.out;
  EXPECT_TRUE(uniform(read(path("dumps/green1.fb.bgrx")), 0, 255, 0));
  EXPECT_TRUE(uniform(read(path("dumps/red.fb.bgrx")), 255, 0, 0));
  EXPECT_TRUE(uniform(read(path("dumps/green2.fb.bgrx")), 0, 255, 0));
}

TEST_F(ScriptE2E, AnUntilThatTimesOutEndsWithStatusThree) {
  write(path("t.ini"), entry_test_config());
  write(path("s.txt"), "until 30 == 01 100\nquit\n");
  const ChildResult r = run_child(
      HOST_TEST_EXE, {"--config", "t.ini", "--capture-out", "d", "--capture-size", "256x224", "--script", "s.txt",
                      SCRIPT_E2E_IMAGE},
      dir_);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_NE(r.out.find(" until 00030 timed out after 100 frames\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" quit\n"), std::string::npos) << r.out;
}

}  // namespace
