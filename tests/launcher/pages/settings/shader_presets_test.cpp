// The shader presets over a temporary assets tree: the list's names, order
// and skipped files, the stored form for the SNES title, the "Custom"
// preview and the Folder button.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/content/assets/asset_paths.h"
#include "launcher/pages/settings/shader_presets.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/open_url.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

namespace fs = std::filesystem;

// Runs the preset scan and the shader row over an assets root in a temporary folder. Tests add
// files with preset(), scan or draw the row, then compare the list, the stored path or the texts
// drawn. The root, the preset list and the open-URL hook are global, so they are set after the
// base class has set up and put back before it tears down. SetUp creates only "assets"; the
// shaders folder appears with the first preset() call.
class ShaderPresets : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    fs::create_directories(dir_ + "/assets");
    launcher_set_assets_root(dir_.c_str());
    shader_presets_reset_for_test();
    // The hook is a lambda without captures, so the list it fills travels as the user pointer.
    // TearDown unhooks it before that list is gone.
    launcher_set_open_url_hook([](const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                               &opened_);
  }
  void TearDown() override {
    launcher_set_open_url_hook(nullptr, nullptr);
    shader_presets_reset_for_test();
    launcher_set_assets_root(nullptr);
    HostTempDir::TearDown();
  }
  void preset(const std::string& relative) {
    const fs::path p = fs::path(dir_) / "assets/shaders" / relative;
    fs::create_directories(p.parent_path());
    write(p.string(), "shaders = 1\n");
  }
  std::vector<std::string> names() {
    std::vector<std::string> n;
    for (const ShaderPreset& p : shader_presets()) n.push_back(p.name);
    return n;
  }
  std::vector<std::string> opened_;
};

TEST_F(ShaderPresets, ListsPresetsByNameSortedAndSkipsHiddenFoldersAndOtherFiles) {
  preset("crt/royale_hq.glslp");
  preset("zfast-crt.glsl");
  preset("Bilinear.GLSL");
  preset("_x/hidden.glslp");
  preset(".y/hidden.glsl");
  preset("crt/_work.glslp");
  preset("notes.txt");
  preset("crt/royale.slangp");
  scan_shader_presets();
  // The name comes from the path below the shaders folder: "crt/royale_hq.glslp" loses its
  // extension, slash and underscore become spaces, and each word gets a capital. Extensions match
  // in either case, as "Bilinear.GLSL" shows. A leading "_" or "." on a folder hides what is in
  // it, and a leading "_" hides a file too.
  EXPECT_EQ(names(), (std::vector<std::string>{"Bilinear", "Crt Royale Hq", "Zfast Crt"}));
  EXPECT_EQ(shader_preset_display_name("a-b/c_d"), "A B C D");
  scan_shader_presets();
  EXPECT_EQ(names().size(), 3u) << "every scan starts afresh";
}

TEST_F(ShaderPresets, SnesStoresTheAssetsFormAndFindsItAgain) {
  preset("crt/royale_hq.glslp");
  PartsModel s;
  s.m->shader_offered = 1;
  scan_shader_presets();
  ASSERT_EQ(shader_presets().size(), 1u);
  // The scan yields a full path, while the setting keeps the part from "assets/" on. The match
  // below proves that the short form still leads back to the same preset.
  const std::string stored = shader_preset_stored_path(s.m, shader_presets()[0].path);
  EXPECT_EQ(stored, "assets/shaders/crt/royale_hq.glslp");
  EXPECT_TRUE(path_matches_stored_path(shader_presets()[0].path, stored.c_str()));

  PartsPage page;
  auto body = [&] { draw_shader_row(s.m, &parts_theme(), 0); };
  // The first click opens the list, the second picks an entry from it.
  page.click("##shader_preset", body);
  page.click("Crt Royale Hq", body);
  EXPECT_STREQ(s.m->settings.shader_path, "assets/shaders/crt/royale_hq.glslp");
  page.frame(body);
  EXPECT_TRUE(page.drew("Crt Royale Hq")) << "the preview names the stored preset";
}

TEST_F(ShaderPresets, OtherPlatformsStoreThePathRelativeToTheWorkingDirectory) {
  preset("crt/royale_hq.glslp");
  PartsModel s(true);
  scan_shader_presets();
  ASSERT_EQ(shader_presets().size(), 1u);
  EXPECT_EQ(shader_preset_stored_path(s.m, shader_presets()[0].path), "assets/shaders/crt/royale_hq.glslp");
  // Only the working directory changes, and the stored form of the same file loses its "assets/"
  // part.
  ASSERT_EQ(chdir((dir_ + "/assets").c_str()), 0);
  EXPECT_EQ(shader_preset_stored_path(s.m, shader_presets()[0].path), "shaders/crt/royale_hq.glslp");
}

TEST_F(ShaderPresets, AStoredPathOutsideTheRootPreviewsCustomWithADisabledSelectedItem) {
  preset("crt/royale_hq.glslp");
  write(dir_ + "/mine.glsl", "x");
  PartsModel s;
  s.m->shader_offered = 1;
  // The file exists but lies outside the shaders folder, so no listed preset can match it.
  std::snprintf(s.m->settings.shader_path, sizeof s.m->settings.shader_path, "%s", (dir_ + "/mine.glsl").c_str());
  PartsPage page;
  auto body = [&] { draw_shader_row(s.m, &parts_theme(), 0); };
  page.frame(body);
  EXPECT_TRUE(page.drew("Custom"));
  page.click("##shader_preset", body);
  EXPECT_TRUE(page.drew("Crt Royale Hq"));
  // Kept as a string of its own, because a pick would overwrite the settings buffer in place.
  const std::string before = s.m->settings.shader_path;
  page.click("Custom", body);
  EXPECT_EQ(before, s.m->settings.shader_path) << "the Custom item cannot be picked";
}

TEST_F(ShaderPresets, WithoutTheFolderOnlyNoneIsOfferedAndFolderCreatesIt) {
  PartsModel s;
  s.m->shader_offered = 1;
  PartsPage page;
  auto body = [&] { draw_shader_row(s.m, &parts_theme(), 0); };
  page.frame(body);
  // Drawing the row must not create the folder; only the button does.
  ASSERT_FALSE(fs::exists(dir_ + "/assets/shaders"));
  EXPECT_TRUE(shader_presets().empty());
  EXPECT_TRUE(page.drew("None")) << "the preview";
  page.click("Folder", body);
  EXPECT_TRUE(fs::is_directory(dir_ + "/assets/shaders"));
  page.click("##shader_preset", body);
  EXPECT_TRUE(page.drew("None"));
  EXPECT_TRUE(shader_presets().empty()) << "an empty folder lists nothing";
  ASSERT_EQ(opened_.size(), 1u);
  // The hook receives a file URL of the normalised path, and exactly one call was made.
  EXPECT_EQ(opened_[0], "file://" + fs::path(dir_ + "/assets/shaders").lexically_normal().string());
}

TEST_F(ShaderPresets, RowIsAbsentWithoutTheOffer) {
  PartsModel s;
  s.m->shader_offered = 0;
  PartsPage page;
  page.frame([&] { draw_shader_row(s.m, &parts_theme(), 0); });
  EXPECT_FALSE(page.drew("Shader"));
}

}  // namespace
