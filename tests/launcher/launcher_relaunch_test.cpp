/*
 * Checks the single recorded relaunch path: setting replaces or forgets it, and reading succeeds
 * only when the buffer holds the text and its terminator.
 */
#include "launcher/record/launcher_relaunch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LauncherRelaunch, RecordsOnePathThatFits) {
  char buffer[LAUNCHER_RELAUNCH_PATH_SIZE];
  // Null forgets the path, which gives the test a known start whatever was recorded before.
  launcher_set_relaunch_path(nullptr);
  EXPECT_FALSE(launcher_relaunch_path(buffer, sizeof buffer));
  ASSERT_TRUE(launcher_set_relaunch_path("/build/program"));
  EXPECT_FALSE(launcher_relaunch_path(nullptr, sizeof buffer));
  // "/build/program" has 14 characters, so 14 bytes are one short and 15 fit exactly.
  char small[14];
  EXPECT_FALSE(launcher_relaunch_path(small, sizeof small));  // no room for the terminator
  char exact[15];
  ASSERT_TRUE(launcher_relaunch_path(exact, sizeof exact));
  EXPECT_STREQ(exact, "/build/program");
  // A path that does not fit is refused and forgets the old one.
  const std::string too_long(LAUNCHER_RELAUNCH_PATH_SIZE, 'p');
  EXPECT_FALSE(launcher_set_relaunch_path(too_long.c_str()));
  EXPECT_FALSE(launcher_relaunch_path(buffer, sizeof buffer));
  const std::string longest(LAUNCHER_RELAUNCH_PATH_SIZE - 1, 'p');
  EXPECT_TRUE(launcher_set_relaunch_path(longest.c_str()));
  ASSERT_TRUE(launcher_relaunch_path(buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer), longest);
  // An empty path counts as none, just like null.
  launcher_set_relaunch_path("");
  EXPECT_FALSE(launcher_relaunch_path(buffer, sizeof buffer));
}

}  // namespace
