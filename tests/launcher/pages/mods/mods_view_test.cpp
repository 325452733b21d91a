// The mods view over plain fake providers: the ROM patch section, the
// preset row, the load errors and the features/packages choice.
#include <gtest/gtest.h>

#include <string>

#include "launcher/frame/frame_neighbours.h"
#include "launcher/frame/mods_view.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/pages/mods/mod_test_provider.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// Joins a model, a fake provider and a headless page. Tests fill mods or the model first, then
// pass body() to the page, which runs it once per frame; click alone takes seven.
class ModsView : public testing::Test {
 protected:
  // The model keeps a pointer to the table, so slots dropped or records added later are seen at
  // the next draw.
  ModsView() { model.m->mod_provider = &mods.table; }
  void draw() { draw_mods_view(model.m, &parts_theme()); }
  std::function<void()> body() {
    return [this] { draw(); };
  }
  ImU32 colour(const ThemeRgba& c) { return ImGui::ColorConvertFloat4ToU32(qvx_color_vec4(c)); }

  PartsModel model;
  ModTestProvider mods;
  PartsPage page;
};

// Packs a load error into the generic issue record that the provider's slot hands out. The copy
// takes sizeof out bytes from e, so e has to be at least that large and both types plain data.
RecompLauncherCModIssue load_error(const char* package, const char* message) {
  LauncherModLoadError e{};
  put_text(e.package, package);
  put_text(e.message, message);
  RecompLauncherCModIssue out;
  std::memcpy(&out, &e, sizeof out);
  return out;
}

TEST_F(ModsView, NoProviderAndNoPatchOfferDrawNothing) {
  model.m->mod_provider = nullptr;
  model.m->rom_patch_offered = 0;
  float y = 0;
  page.frame([&] {
    // The cursor's movement reveals spacing or empty items that the text check would miss.
    const float before = ImGui::GetCursorPosY();
    draw();
    y = ImGui::GetCursorPosY() - before;
  });
  EXPECT_EQ(page.text(), "");
  EXPECT_EQ(y, 0.0f);
}

TEST_F(ModsView, APatchOfferWithoutProviderEndsAtTheSection) {
  model.m->mod_provider = nullptr;
  model.m->rom_patch_offered = 1;
  float y = 0;
  page.frame([&] {
    const float before = ImGui::GetCursorPosY();
    draw();
    y = ImGui::GetCursorPosY() - before;
  });
  EXPECT_TRUE(page.drew("Enable ROM patch"));
  EXPECT_TRUE(page.drew("No patch selected"));
  // The section is 170 pixels high, and one item spacing follows it as after an ordinary item.
  EXPECT_EQ(y, 170.0f + ImGui::GetStyle().ItemSpacing.y) << "no gap below the section";
}

TEST_F(ModsView, EnablingWithoutAFileStaysOffAndSaysWhy) {
  model.m->rom_patch_offered = 1;
  model.m->settings.rom_patch_path[0] = 0;
  // The click ends frames after the release, so the text check below also shows that the message
  // stays on screen.
  page.click("Enable ROM patch", body());
  EXPECT_EQ(model.m->settings.rom_patch_enabled, 0);
  EXPECT_STREQ(model.m->rom_patch_message, "Select a patch file first.");
  EXPECT_TRUE(page.drew("Select a patch file first."));
  // Looks for accent-coloured vertices within the section's area: the page's 1100 pixels of width
  // by the section's 170 of height.
  EXPECT_GT(page.vertices_in(ImRect(0, 0, 1100, 170), colour(parts_theme().accent)), 0);
}

TEST_F(ModsView, ALongPathShowsItsEndAndTheWholeOnHover) {
  model.m->rom_patch_offered = 1;
  // Grows by 17 characters from 5 to 413, and the file name brings it to 427, far too long for one
  // line.
  std::string path = "/very";
  while (path.size() < 400) path += "/long-folder-name";
  path += "/the-patch.ips";
  launcher_copy_text(model.m->settings.rom_patch_path, sizeof model.m->settings.rom_patch_path, path.c_str());
  page.frames(2, body());
  EXPECT_FALSE(page.drew(path)) << "the beginning is elided";
  EXPECT_TRUE(page.drew("the-patch.ips"));
  ImRect r;
  ASSERT_TRUE(page.rect("Clear", &r));
  // The path line sits below the buttons at the section's left.
  page.hover_at(ImVec2(200, r.Max.y + ImGui::GetTextLineHeight()), 40, body());
  EXPECT_TRUE(page.drew(path)) << page.text();
}

TEST_F(ModsView, AnUnlistedCurrentPresetShowsCustom) {
  RecompLauncherCModPreset p{};
  put_text(p.id, "fast");
  put_text(p.label, "Fast");
  // One preset is listed and the test makes none current, so the row has to fall back to "Custom".
  mods.presets = {p};
  page.frame(body());
  EXPECT_TRUE(page.drew("Preset"));
  EXPECT_TRUE(page.drew("Custom"));
  EXPECT_TRUE(page.drew("Individual options remain editable."));
}

TEST_F(ModsView, LoadErrorHeadersCountThePackages) {
  mods.load_errors = {load_error("broken.tarmod", "bad manifest")};
  page.frame(body());
  EXPECT_TRUE(page.drew("1 mod package could not be loaded"));
  EXPECT_TRUE(page.drew("broken.tarmod"));
  EXPECT_TRUE(page.drew("bad manifest"));
  // Empty messages suffice, as just the count and the plural form matter here.
  mods.load_errors.push_back(load_error("b", ""));
  mods.load_errors.push_back(load_error("c", ""));
  page.frame(body());
  EXPECT_TRUE(page.drew("3 mod packages could not be loaded"));
}

// A folder that failed to load is removed as its id and version, after
// the question; a bare name offers no removal.
TEST_F(ModsView, AFailedFolderCanBeRemoved) {
  mods.load_errors = {load_error("/home/u/mods/packages/bad.pack/1.0", "invalid manifest line 3")};
  page.click("Remove", body());  // opens the question
  EXPECT_TRUE(page.drew("Remove the folder /home/u/mods/packages/bad.pack/1.0 from this installation?"));
  page.click("Remove", body());  // the question's own button, drawn last
  ASSERT_FALSE(mods.log.empty());
  // The last two parts of the folder's path become id and version. The fake has no such package,
  // yet its remove logs the call and succeeds.
  EXPECT_EQ(mods.log.back(), "remove bad.pack@1.0");
  mods.load_errors = {load_error("broken.tarmod", "bad manifest")};
  page.frame(body());
  // drew matches substrings, so this also proves that the question, which begins with "Remove", is
  // closed.
  EXPECT_FALSE(page.drew("Remove"));
}

// The start's notices: a line each; an enabled feature whose package is
// gone has the way to turn it off.
TEST_F(ModsView, NoticesShowAndAMissingFeatureCanBeTurnedOff) {
  RecompLauncherCModIssue cleared{}, missing{};
  // Without a package and feature named in the record, a notice is plain text and gets no button.
  put_text(cleared.message, "cleared what 1 cut-short install left (29.0 MB given back)");
  put_text(missing.message, "enabled feature \"music\" of package \"demo.msu\" is left out");
  put_text(missing.other_package, "demo.msu");
  put_text(missing.other_feature, "music");
  mods.notices = {cleared};
  page.frame(body());
  EXPECT_TRUE(page.drew("cleared what 1 cut-short install left (29.0 MB given back)"));
  EXPECT_FALSE(page.drew("Turn off"));
  mods.notices.push_back(missing);
  page.click("Turn off", body());
  ASSERT_FALSE(mods.log.empty());
  // No feature "music" was added, so the fake's slot returns 0; the line is there because it logs
  // before looking the feature up.
  EXPECT_EQ(mods.log.back(), "disable music");
}

TEST_F(ModsView, WithoutFeatureOperationsThePackagesShow) {
  mods.add_package("pkg.one", "Package One");
  mods.drop_feature_slots();
  // Selection 0 means the features and 1 the packages. Starting at 0 shows that the view itself
  // moves the selection when the feature slots are null.
  model.m->mods_page_selection = 0;
  page.frame(body());
  EXPECT_EQ(model.m->mods_page_selection, 1);
  EXPECT_FALSE(page.drew("Features"));
  EXPECT_TRUE(page.drew("Package One"));
}

TEST_F(ModsView, TheChoiceSwitchesBetweenTheTwoLists) {
  mods.add_package("pkg.one", "Package One");
  mods.add_feature("pkg.one", "f", "Feature F");
  page.frame(body());
  EXPECT_TRUE(page.drew("Feature F"));
  // The click needs both lists to be on offer, which is why the test adds a feature as well as a
  // package.
  page.click("Installed packages", body());
  EXPECT_EQ(model.m->mods_page_selection, 1);
  EXPECT_TRUE(page.drew("Package One"));
}

TEST_F(ModsView, PlayStation2ForcesTheFeatures) {
  // Works on a copy, so the descriptor the model pointed to before keeps its id for other users.
  SystemDescriptor ps2 = *model.m->system;
  ps2.id = "ps2";
  model.m->system = &ps2;
  mods.add_feature("pkg.one", "f", "Feature F");
  // Starts on the packages, so the 0 expected below can come just from the view resetting it.
  model.m->mods_page_selection = 1;
  page.frame(body());
  EXPECT_EQ(model.m->mods_page_selection, 0);
  EXPECT_FALSE(page.drew("Installed packages"));
  EXPECT_TRUE(page.drew("Feature F"));
}

}  // namespace
