// The page table and the launcher's asset paths.
#include "launcher/shell/page_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/content/assets/assets.h"
#include "launcher/ui/entry_points.h"
#include "tests/host/host_test_util.h"

namespace {

// Checks the launcher's page table and its asset lookups through their public functions. A page
// found by id is the very row in the table, and it counts as visible only when the caller's list
// names it and the model lets it show. Asset paths resolve against a root that outlives a test, so
// the fixture clears it afterwards.
TEST(LauncherPages, TwelveRowsInTheirOrderFoundById) {
  const char* ids[kLauncherPageCount] = {"game",  "controller", "identity", "save",   "tpak",    "video",
                                         "audio", "input",      "system",   "solar", "hotkeys", "controller_config"};
  const LauncherPage* table = launcher_page_table();
  for (int i = 0; i < kLauncherPageCount; ++i) {
    EXPECT_STREQ(table[i].id, ids[i]);
    EXPECT_EQ(launcher_find_page(ids[i]), &table[i]);
    EXPECT_NE(table[i].draw, nullptr);
  }
  EXPECT_EQ(launcher_find_page("credits"), nullptr);
  EXPECT_EQ(launcher_find_page(nullptr), nullptr);
  // By the ids above, row 11 is controller_config and row 10 is hotkeys.
  EXPECT_EQ(table[11].group, 2);
  EXPECT_EQ(table[10].column, 2);
}

TEST(LauncherPages, APageShowsOnlyWhenListedAndItsTestPasses) {
  // A zeroed model has no solar sensor, so "solar" is refused below even though the list names it.
  LauncherModel m{};
  const char* listed[] = {"game", "solar", "video"};
  EXPECT_EQ(find_visible_page(listed, 3, "game", &m), launcher_find_page("game"));
  EXPECT_EQ(find_visible_page(listed, 3, "audio", &m), nullptr) << "not in the system's list";
  EXPECT_EQ(find_visible_page(listed, 3, "solar", &m), nullptr) << "no solar sensor on this title";
  EXPECT_EQ(find_visible_page(nullptr, 0, "game", &m), nullptr);
}

class LauncherAssets : public HostTempDir {
 protected:
  void TearDown() override {
    launcher_set_assets_root(nullptr);
    HostTempDir::TearDown();
  }
};

TEST_F(LauncherAssets, RelativePathsResolveAgainstTheGamesAssetsFolder) {
  EXPECT_EQ(resolve_asset_path("/abs/x.tga"), "/abs/x.tga");
  // Without an assets folder the base itself is the assets folder.
  std::filesystem::create_directory(dir_ + "/plain");
  // /plain holds no assets folder, so the "assets/" prefix is dropped: assets/img/pad.tga becomes
  // /plain/img/pad.tga.
  launcher_set_assets_root((dir_ + "/plain").c_str());
  EXPECT_EQ(resolve_asset_path("assets/img/pad.tga"), dir_ + "/plain/img/pad.tga");
  std::filesystem::create_directory(dir_ + "/assets");
  launcher_set_assets_root(dir_.c_str());
  EXPECT_EQ(resolve_asset_path("assets/img/pad.tga"), dir_ + "/assets/img/pad.tga") << "no doubled assets/";
  // A path without the prefix lies beside the assets folder.
  EXPECT_EQ(resolve_asset_path("img\\pad.tga"), dir_ + "/img/pad.tga");
}

TEST_F(LauncherAssets, PngsAnd32BitTgasLoadDirectly) {
  const std::string png = dir_ + "/a.png", tga32 = dir_ + "/b.tga", tga24 = dir_ + "/c.tga";
  write(png, std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
  // A bare 18-byte TGA header with no pixels: byte 2 is the image type (2 is uncompressed true
  // colour) and byte 16 the bits per pixel. Only the depth differs between the two TGA files.
  std::string header(18, '\0');
  header[2] = 2;
  header[16] = 32;
  write(tga32, header);
  header[16] = 24;
  write(tga24, header);
  EXPECT_TRUE(asset_loads_directly(png.c_str()));
  EXPECT_TRUE(asset_loads_directly(tga32.c_str()));
  EXPECT_FALSE(asset_loads_directly(tga24.c_str()));
  EXPECT_FALSE(asset_loads_directly((dir_ + "/missing.tga").c_str()));
}

}  // namespace
