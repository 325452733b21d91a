// The game panel's image sources over a game-image provider with three
// images (one unreadable) and a save-import source, and its system files
// over a system-files host; pictures through the fake texture loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/frame/game_panel.h"
#include "launcher/frame/game_panel_sources.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/shell/pictures.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/fakes/fake_textures.h"
#include "tests/launcher/frame/screens_fixture.h"

namespace {

// Looks for a vertex of exactly this packed colour, alpha included, in the last rendered frame; a
// dimmed or blended shade does not count. The draw data is valid from Render until the next
// NewFrame, so call it after a frame has been drawn.
bool drew_colour(ImU32 colour) {
  for (const ImDrawList* l : ImGui::GetDrawData()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.col == colour) return true;
  return false;
}

// Draws the panel over a fake host whose image list, save source and pictures the test controls.
// The order is: fill host_, let f_.init build the model from it, set the selection in the model,
// then show(). The cover, the box art and the body height live outside the fixture, so SetUp puts
// them in a known state.
class GamePanelSources : public HostTempDir {
 protected:
  void SetUp() override {
    // The base comes first: path() below needs the temporary directory.
    HostTempDir::SetUp();
    FakeTextures::install();
    // Drops a cover that an earlier test may have left, so the load counts start from nothing
    // held.
    game_panel_sources_release();
    launcher_set_picture(kPictureBoxArt, UiTexture{});
    dashboard_body_height = 880;
    // The height of 400 is what the cover test reads back.
    cover_fixtures::write_bytes(path("cover.png"), cover_fixtures::png_header(300, 400));
  }
  void TearDown() override {
    // Released while the fake loader that made the texture is still installed, and before the
    // directory with the cover file goes.
    game_panel_sources_release();
    FakeTextures::uninstall();
    HostTempDir::TearDown();
  }
  // A cartridge title with three required images: the base game (primary,
  // verified), an unreadable one and a third sharing the first's cover.
  LauncherModel* three_images() {
    // The host is filled completely before init, which sets up the model from it.
    fake_host_snes(host_);
    host_.images.add("Base game", "/games/base.bin", true, true, 1);
    host_.images.add("Broken", "", true, false, 3);
    host_.images.add("Extra", "", true, false, 0);
    // Entries 0 and 2 name the same file and entry 1 gets no cover, which gives the cover test a
    // load, a reuse and a release.
    std::snprintf(host_.images.entries[0].further_text, 1024, "%s", path("cover.png").c_str());
    std::snprintf(host_.images.entries[2].further_text, 1024, "%s", path("cover.png").c_str());
    host_.config.game_image_provider = &host_.images.provider;
    saves_.info.kind = 0;
    std::snprintf(saves_.info.path, sizeof saves_.info.path, "%s", "/saves/base.srm");
    host_.config.save_import_provider = &saves_.table;
    return m_ = f_.init(host_.get());
  }
  // A small height makes the content taller than the window, which the scroll test needs.
  std::function<void()> panel(float height = 880) {
    return [this, height] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(420, height));
      ImGui::Begin("##host", nullptr, ImGuiWindowFlags_NoDecoration);
      draw_game_panel(m_, &f_.theme(), true);
      ImGui::End();
    };
  }
  void show(float height = 880) { f_.frames(3, panel(height)); }
  ScreensFixture f_;
  FakeHost host_;
  FakeSaveImports saves_;
  LauncherModel* m_ = nullptr;
};

TEST_F(GamePanelSources, AnUnreadableEntryIsGameTwoInRedAndNotSupported) {
  three_images();
  m_->selected_game_image = 1;
  show();
  // The entry was added as "Broken", but an unreadable image is named by its place, index 1 giving
  // "Game 2"; the readable one keeps its own name.
  EXPECT_STREQ(game_panel_source_entry(m_, 1, nullptr).name, "Game 2");
  EXPECT_EQ(game_panel_source_entry(m_, 1, nullptr).state, 2);
  EXPECT_STREQ(game_panel_source_entry(m_, 0, nullptr).name, "Base game");
  EXPECT_TRUE(f_.drew("This game image is not supported"));
  // Times 255 and rounded: 242.25 gives 242, 71.4 gives 71 and 76.5 gives 77.
  EXPECT_TRUE(drew_colour(IM_COL32(242, 71, 77, 255)));  // (0.95, 0.28, 0.30)
  EXPECT_TRUE(f_.drew("No file selected"));
  EXPECT_FALSE(f_.has("Patch ROM")) << "a further image: no extras";
}

TEST_F(GamePanelSources, AStoredIndexOfFiveIsClampedToTheLastImage) {
  three_images();
  m_->selected_game_image = 5;
  // Drawing is what clamps: with three images the 5 becomes 2, and the corrected index is written
  // back to the model.
  f_.frame(panel());
  EXPECT_EQ(m_->selected_game_image, 2);
  EXPECT_TRUE(f_.drew("Choose this game image")) << f_.text();
}

TEST_F(GamePanelSources, TheSameCoverPathDoesNotReloadAndAnEmptyOneReleases) {
  three_images();
  m_->selected_game_image = 0;
  show();
  EXPECT_EQ(FakeTextures::get().load_count(), 1);
  EXPECT_EQ(game_panel_sources_cover().height, 400);
  // Image 2 has the same cover path as image 0, so the count stays at 1 and the one texture stays
  // live.
  m_->selected_game_image = 2;
  show();
  EXPECT_EQ(FakeTextures::get().load_count(), 1);
  EXPECT_EQ(FakeTextures::get().live.size(), 1u);
  // Image 1 has no cover path, so the held texture is freed and the remembered path is emptied.
  m_->selected_game_image = 1;
  show();
  EXPECT_TRUE(FakeTextures::get().live.empty());
  EXPECT_EQ(game_panel_sources_cover().texture, 0u);
  EXPECT_STREQ(game_panel_sources_cover_path(), "");
}

TEST_F(GamePanelSources, TheSaveImportScrollWaitsForTheJob) {
  three_images();
  m_->selected_game_image = 0;
  show(300);
  ASSERT_TRUE(f_.has("Choose Save"));
  m_->save_import_source = 0;
  // The scroll is a request flag that the panel clears once it has acted on it. With a job running
  // it has to outlast all three frames.
  m_->save_import_scroll = 1;
  m_->job_running = 1;
  show(300);
  EXPECT_TRUE(m_->save_import_scroll);
  EXPECT_TRUE(f_.disabled("Choose Save"));
  m_->job_running = 0;
  f_.frame(panel(300));
  EXPECT_FALSE(m_->save_import_scroll);
  // One frame takes the request, and ImGui applies a scroll target when the window begins again,
  // so the offset shows one frame later.
  f_.frame(panel(300));
  ImGuiWindow* game = nullptr;
  // ImGui names a child window after its parent, a slash, its own name and an id, so the test
  // searches for the middle part.
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::string(w->Name).find("/game_") != std::string::npos) game = w;
  ASSERT_NE(game, nullptr);
  EXPECT_GT(game->Scroll.y, 0.0f);
}

TEST_F(GamePanelSources, PlayWaitsForEveryRequiredImage) {
  three_images();
  show();
  // The base image is verified, yet the other two required ones are not ready, so the panel shows
  // both the verdict and the reason to wait.
  EXPECT_TRUE(f_.drew("Select every required game image to enable Play.")) << f_.text();
  EXPECT_TRUE(f_.drew("Original game image verified"));
  EXPECT_TRUE(f_.has("Browse For ROM"));
  EXPECT_TRUE(f_.has("Clear"));
}

TEST_F(GamePanelSources, NoImagesListed) {
  fake_host_snes(host_);
  // The provider is there but no image was added to it, which is a different case from having no
  // provider.
  host_.config.game_image_provider = &host_.images.provider;
  m_ = f_.init(host_.get());
  show();
  EXPECT_TRUE(f_.drew("The required game images could not be listed.")) << f_.text();
}

// Swaps the image list for a system-files source. source_ and keys_ are members because the host
// configuration and the source hold pointers to them, so they must outlive the init call.
class SystemFiles : public GamePanelSources {
 protected:
  LauncherModel* system_files(bool hook) {
    fake_host_snes(host_);
    source_.title = "Console system files";
    source_.show_picture = 1;
    // An empty function is enough: the tests look at whether a hook is set and press neither
    // import button.
    source_.media_hook = hook ? reinterpret_cast<LauncherHostHook>(+[] {}) : nullptr;
    source_.folder_offered = 1;
    source_.keys_offered = 1;
    source_.keys_path = keys_;
    source_.keys_path_size = sizeof keys_;
    host_.config.system_source = &source_;
    return m_ = f_.init(host_.get());
  }
  LauncherSystemSource source_{};
  char keys_[256] = "";
};

TEST_F(SystemFiles, WithoutTheMediaHookBothImportsAreDisabled) {
  system_files(false);
  ASSERT_TRUE(game_panel_uses_system_files(m_));
  show();
  EXPECT_TRUE(f_.drew("Console system files")) << f_.text();
  EXPECT_TRUE(f_.drew("System files have not been imported."));
  EXPECT_TRUE(f_.disabled("Import NAND backup..."));
  EXPECT_TRUE(f_.disabled("Import extracted folder..."));
  // A second init builds a fresh model from the same host, now with the hook, so the hook is what
  // makes the difference.
  system_files(true);
  show();
  EXPECT_FALSE(f_.disabled("Import NAND backup..."));
  EXPECT_FALSE(f_.disabled("Import extracted folder..."));
}

// Without box art: a drawn console of three rows of four keys, each key but
// the first holding a tile coloured by its row and column.
TEST_F(SystemFiles, TheDrawnConsoleHasThreeRowsOfFourKeys) {
  system_files(true);
  show();
  // The loops go one row and one column past the grid, so an extra key would fail as well as a
  // missing one. Row 0, column 1 expects (146, 180, 216); row 3, column 0 would be (126, 225, 208)
  // and must be absent.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 5; ++col) {
      if (row == 0 && col == 0) continue;
      const bool key = row < 3 && col < 4;
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
      EXPECT_EQ(drew_colour(IM_COL32(126 + 20 * col, 180 + 15 * row, 208 + 8 * col, 255)), key);
    }
  EXPECT_TRUE(drew_colour(IM_COL32(54, 183, 221, 255)));
  // With box art the picture stands in.
  launcher_set_picture(kPictureBoxArt, UiTexture{9, 100, 100});
  show();
  // This is the tile of row 0, column 1 from the loop above, standing for the drawn console as a
  // whole.
  EXPECT_FALSE(drew_colour(IM_COL32(146, 180, 216, 255)));
  // The picture is kept outside the fixture, so it is emptied again.
  launcher_set_picture(kPictureBoxArt, UiTexture{});
}

}  // namespace
