// Launcher asset paths against the assets root, and stored resource paths
// matched against files found on disk.
#include <SDL3/SDL.h>

#include <string>

#include "launcher/content/assets/asset_paths.h"
#include "launcher/ui/entry_points.h"
#include "tests/host/host_test_util.h"

namespace {

class AssetPaths : public HostTempDir {
 protected:
  // The assets root outlives a single test, so it is cleared here; otherwise the next test would
  // resolve paths against this test's folder.
  void TearDown() override {
    launcher_set_assets_root(nullptr);
    HostTempDir::TearDown();
  }
};

TEST_F(AssetPaths, TheAssetsRootDecidesWhereRelativePathsGo) {
  // One root contains an assets folder and the other does not, which is what decides how relative
  // paths are placed.
  const std::string with = dir_ + "/g", bare = dir_ + "/h/bare";
  std::filesystem::create_directories(with + "/assets");
  std::filesystem::create_directories(bare);
  struct Row {
    std::string root;
    const char* path;
    std::string resolved;
  };
  // Absolute and drive-letter paths ignore the root and only get forward slashes. A root that
  // contains "assets" is simply prefixed. A root without one is taken as the assets folder itself:
  // "assets/shaders" loses its first part, and "covers/front.png" goes beside the root, in its
  // parent folder.
  const Row rows[] = {
      {with, "/abs/x.png", "/abs/x.png"},
      {with, "\\abs\\x.png", "/abs/x.png"},
      {with, "C:\\games\\a.png", "C:/games/a.png"},
      {with, "d:/games/a.png", "d:/games/a.png"},
      {with, "assets/shaders", with + "/assets/shaders"},
      {with, "covers/front.png", with + "/covers/front.png"},
      {with + "/assets", "assets/shaders", with + "/assets/shaders"},
      {with + "/assets/", "covers/front.png", with + "/covers/front.png"},
      {bare, "assets/shaders", bare + "/shaders"},
      {bare, "covers/front.png", dir_ + "/h/covers/front.png"},
      {bare, "assets\\img\\pad.tga", bare + "/img/pad.tga"},
      {std::string(5000, 'r'), "assets/x", "assets/x"},  // an over-long root
  };
  for (const Row& r : rows) {
    launcher_set_assets_root(r.root.c_str());
    // The root is cut to 60 characters in the failure message because one row uses a root of 5000.
    EXPECT_EQ(resolve_asset_path(r.path), r.resolved) << r.root.substr(0, 60) << " " << r.path;
  }
  launcher_set_assets_root(nullptr);
  // With no root set, relative paths start at SDL's base path, which can be null; the expected
  // value then has no prefix.
  const char* base = SDL_GetBasePath();
  std::string folder = base ? base : "";
  if (!folder.empty() && folder.back() != '/') folder += '/';
  EXPECT_EQ(resolve_asset_path("assets/img/boxart.tga"), folder + "assets/img/boxart.tga");
  EXPECT_EQ(resolve_asset_path("/abs"), "/abs");
}

TEST_F(AssetPaths, AStoredRelativePresetMatchesTheFileFoundByScanning) {
  std::filesystem::create_directories(dir_ + "/assets/shaders");
  write(dir_ + "/assets/shaders/crt.glslp", "shaders = 1\n");
  launcher_set_assets_root(dir_.c_str());
  const std::string found = dir_ + "/assets/shaders/crt.glslp";
  EXPECT_TRUE(path_matches_stored_path(found, "assets/shaders/crt.glslp"));
  EXPECT_TRUE(path_matches_stored_path(found, found.c_str()));
  // Dot segments and backslashes are evened out before the comparison, so different spellings of
  // one file match.
  EXPECT_TRUE(path_matches_stored_path(dir_ + "/assets/shaders/../shaders/crt.glslp", "assets\\shaders\\crt.glslp"));
  EXPECT_FALSE(path_matches_stored_path(found, "assets/shaders/missing.glslp"));
  EXPECT_FALSE(path_matches_stored_path(found, ""));
  EXPECT_FALSE(path_matches_stored_path(found, nullptr));
  // The stored preset exists here but the scanned file does not, so a missing file on either side
  // means no match.
  EXPECT_FALSE(path_matches_stored_path(dir_ + "/gone.glslp", "assets/shaders/crt.glslp"));
}

}  // namespace
