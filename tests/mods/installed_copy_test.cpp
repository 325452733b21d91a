// An installed copy: the packages shipped with the program are read where
// they are and never written; the user's state and own packages live in a
// root of the user's own; a start and a commit that change nothing write
// nothing at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>

#include "mods/catalogue.h"
#include "mods/commit.h"
#include "mods/mod_runtime.h"
#include "mods/provider.h"
#include "mods/resolve.h"
#include "tests/mods/mods_tree.h"

namespace {

using namespace mods;
using mods_tree::feature;
using mods_tree::Tree;
namespace fs = std::filesystem;

// Every path under the folder with its modification time.
std::map<std::string, fs::file_time_type> snapshot(const fs::path& dir) {
  std::map<std::string, fs::file_time_type> out;
  std::error_code ec;
  if (!fs::exists(dir)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    out[it->path().native()] = fs::last_write_time(it->path());
  return out;
}

class InstalledCopy : public ::testing::Test {
 protected:
  InstalledCopy() {
    shipped.package("shipped.pack", "1.0", feature("f"));
    ::chmod((shipped.root / "packages").c_str(), 0555);
    ::chmod(shipped.root.c_str(), 0555);
    user_root = user.root / "mods" / "preloaded";
  }
  ~InstalledCopy() override {
    ::chmod(shipped.root.c_str(), 0755);
    ::chmod((shipped.root / "packages").c_str(), 0755);
  }
  void start() {
    std::string error;
    ASSERT_TRUE(mod_runtime_initialize(user_root, mods_tree::kGame, mods_tree::kSha, &error, shipped.root)) << error;
  }
  Tree shipped, user;
  fs::path user_root;
};

TEST_F(InstalledCopy, AStartWithNoFeatureEnabledWritesNothing) {
  const auto before = snapshot(shipped.root);
  start();
  ModRuntimeState& s = mod_runtime_state();
  ASSERT_EQ(s.packages.count("shipped.pack"), 1u);
  EXPECT_TRUE(s.load_errors.empty());
  EXPECT_EQ(snes_mod_runtime_commit_c(""), 1) << s.last_error;
  EXPECT_EQ(provider_commit(nullptr, ""), 1) << s.last_error;
  EXPECT_EQ(snapshot(shipped.root), before);
  EXPECT_FALSE(fs::exists(user_root)) << "nothing to remember, nothing written";
}

TEST_F(InstalledCopy, TheUsersStateGoesToTheUsersRoot) {
  start();
  ModRuntimeState& s = mod_runtime_state();
  const auto before = snapshot(shipped.root);
  ASSERT_EQ(provider_feature_enable(nullptr, "shipped.pack", "f", 1), 1);
  ASSERT_EQ(snes_mod_runtime_commit_c(""), 1) << s.last_error;
  EXPECT_TRUE(fs::is_regular_file(user_root / "state.toml"));
  EXPECT_EQ(snapshot(shipped.root), before);
  // The next commit would write the same text: it writes nothing.
  const auto written = fs::last_write_time(user_root / "state.toml");
  fs::last_write_time(user_root / "state.toml", written - std::chrono::hours(1));
  ASSERT_EQ(snes_mod_runtime_commit_c(""), 1);
  EXPECT_EQ(fs::last_write_time(user_root / "state.toml"), written - std::chrono::hours(1));

  // Read back from the user's root on the next start.
  start();
  EXPECT_TRUE(feature_enabled(mod_runtime_state(), mod_runtime_state().packages.at("shipped.pack").at("1.0"),
                              mod_runtime_state().packages.at("shipped.pack").at("1.0").features.at(0)));
}

TEST_F(InstalledCopy, AShippedPackageIsNotRemovableAndTheUsersOwnIs) {
  Tree own;
  own.root = user_root;
  fs::create_directories(own.root);
  own.package("own.pack", "2.0", feature("g"));
  start();
  ModRuntimeState& s = mod_runtime_state();
  ASSERT_EQ(s.packages.count("own.pack"), 1u);
  RecompLauncherCModPackage rec{};
  for (int32_t i = 0; i < provider_package_count(nullptr); ++i) {
    ASSERT_EQ(provider_package_get(nullptr, i, &rec), 1);
    EXPECT_EQ(rec.removable, std::string(rec.id) == "own.pack" ? 1u : 0u) << rec.id;
    if (std::string(rec.id) == "shipped.pack") {
      EXPECT_STREQ(rec.status, "Came with the program");
    }
  }
  EXPECT_EQ(provider_remove(nullptr, "shipped.pack", "1.0"), 0);
  EXPECT_EQ(s.last_error, "This package came with the program; it cannot be removed here.");
  EXPECT_TRUE(fs::exists(shipped.root / "packages/shipped.pack/1.0/manifest.toml"));
  EXPECT_EQ(provider_remove(nullptr, "own.pack", "2.0"), 1) << s.last_error;
  EXPECT_FALSE(fs::exists(user_root / "packages/own.pack/2.0"));
  own.root.clear();  // the user tree removes it
}

// A root that is one folder for both keeps today's single tree.
TEST_F(InstalledCopy, OneFolderForBothIsOneRoot) {
  std::string error;
  ASSERT_TRUE(mod_runtime_initialize(shipped.root, mods_tree::kGame, mods_tree::kSha, &error, shipped.root)) << error;
  EXPECT_TRUE(mod_runtime_state().shipped_root.empty());
  RecompLauncherCModPackage rec{};
  ASSERT_EQ(provider_package_get(nullptr, 0, &rec), 1);
  EXPECT_EQ(rec.removable, 1u);
}

}  // namespace

namespace {

// A broken package that came with the program says so, and its removal
// answers where it is from.
TEST_F(InstalledCopy, ABrokenShippedPackageSaysItCameWithTheProgram) {
  ::chmod(shipped.root.c_str(), 0755);
  ::chmod((shipped.root / "packages").c_str(), 0755);
  shipped.package("broken.pack", "1.0", feature("f"), true, "misnamed");
  start();
  ModRuntimeState& s = mod_runtime_state();
  ASSERT_EQ(s.load_errors.size(), 1u);
  EXPECT_EQ(s.load_errors[0].reason, "package directory does not match manifest: " +
                                         (shipped.root / "packages/misnamed/1.0/manifest.toml").native() +
                                         " (this package came with the program)");
  EXPECT_EQ(provider_remove(nullptr, "misnamed", "1.0"), 0);
  EXPECT_EQ(s.last_error, "This package came with the program; it cannot be removed here.");
  EXPECT_TRUE(fs::exists(shipped.root / "packages/misnamed/1.0/manifest.toml"));
}

}  // namespace
