// Where the host keeps the mod runtime's files: beside a program this user
// can write, else the shipped packages beside it and the user's root in
// the per-user data folder.
#include "host/loop/mods_roots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/mods/mods_tree.h"

namespace {

namespace fs = std::filesystem;

struct Roots {
  bool ok;
  std::string root, shipped;
};

Roots roots_beside(const std::string& exe_folder) {
  char root[1024], shipped[1024];
  const bool ok = mods_roots_beside(exe_folder.c_str(), root, sizeof root, shipped, sizeof shipped);
  return {ok, root, shipped};
}

TEST(ModsRoots, AWritableCopyKeepsOneRootBesideTheProgram) {
  mods_tree::Tree exe;
  Roots r = roots_beside(exe.root.native());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.root, (exe.root / "mods/preloaded").native()) << "made by the first install";
  EXPECT_EQ(r.shipped, "");
  fs::create_directories(exe.root / "mods/preloaded/packages");
  r = roots_beside(exe.root.native() + "/");
  EXPECT_EQ(r.root, (exe.root / "mods/preloaded").native());
  EXPECT_EQ(r.shipped, "");

  char root[1024], shipped[1024];
  ASSERT_TRUE(mods_roots(true, root, sizeof root, shipped, sizeof shipped));
  EXPECT_STREQ(root, "mods/preloaded") << "with its own settings file, the working folder";
  EXPECT_STREQ(shipped, "");
}

// A folder no user can write (not even root): the user's root goes to the
// per-user data folder.
TEST(ModsRoots, AnInstalledCopyKeepsTheUsersStateInThePerUserDataFolder) {
  mods_tree::Tree data;
  const char* old = getenv("XDG_DATA_HOME");
  const std::string kept = old ? old : "";
  setenv("XDG_DATA_HOME", data.root.c_str(), 1);
  const Roots r = roots_beside("/proc/self");
  if (old)
    setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.root, (data.root / "quillon/mods/preloaded").native());
  EXPECT_EQ(r.shipped, "") << "nothing shipped there";
  EXPECT_FALSE(fs::exists(data.root / "quillon")) << "named, not made";
}

}  // namespace
