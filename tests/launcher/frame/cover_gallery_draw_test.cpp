// The cover gallery headless: pictures of known sizes in an artwork folder
// per serial, loaded through a fake loader, with the strip's arrows,
// counter and scaling, the pixel budget and the enlarged view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/frame/cover_gallery.h"
#include "launcher/shell/pictures.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"
#include "tests/launcher/fakes/fake_textures.h"
#include "tests/launcher/frame/screens_fixture.h"

namespace {

// Runs the real gallery against PNG headers on disk and the fake loader. A test writes files with
// pictures(), chooses a folder with serial(), draws with show(), and then checks the drawn items,
// the gallery's view and the fake's counts.
class CoverGallery : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    FakeTextures::install();
    // The gallery and the box art slot are global and outlive a test, so both are emptied before
    // the first draw.
    cover_gallery_release();
    launcher_set_picture(kPictureBoxArt, UiTexture{});
    fake_host_playstation(host_);
    m_ = f_.init(host_.get());
    // The model keeps only a pointer into dir_, so dir_ must not change while the model is in use.
    m_->cover_picture_path = dir_.c_str();
  }
  void TearDown() override {
    // The gallery is released before the fake loader is uninstalled, so the release happens while
    // the loader that made its textures is still set.
    cover_gallery_release();
    launcher_set_picture(kPictureBoxArt, UiTexture{});
    FakeTextures::uninstall();
    HostTempDir::TearDown();
  }
  // Pictures under the serial's folder, named so they sort in this order.
  void pictures(const char* serial, std::initializer_list<std::pair<int, int>> sizes) {
    const std::string folder = path(serial);
    std::filesystem::create_directories(folder);
    // One name per size, so a test can pass at most five sizes.
    const char* names[] = {"front.png", "back.png", "disc.png", "extra1.png", "extra2.png"};
    int i = 0;
    for (const auto& s : sizes) cover_fixtures::write_bytes(folder + "/" + names[i++], cover_fixtures::png_header(s.first, s.second));
  }
  void serial(const char* s) { launcher_copy_text(m_->disc_identity.serial, sizeof m_->disc_identity.serial, s); }
  std::function<void()> panel(float height = 300, float width = 360) {
    return [this, height, width] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 600));
      ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration);
      // The cursor position just before the gallery draws is its top left corner. The scaling test
      // measures the picture's offsets from here.
      origin_ = ImGui::GetCursorScreenPos();
      draw_cover_gallery(m_, &f_.theme(), height, width);
      ImGui::End();
    };
  }
  void show(float height = 300, float width = 360) { f_.frames(2, panel(height, width)); }
  ScreensFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
  ImVec2 origin_;
};

TEST_F(CoverGallery, NoFilesAndNoBoxArtGiveThePlaceholder) {
  serial("SLUS-00001");
  show();
  EXPECT_TRUE(f_.drew("No readable cover images in this folder.")) << f_.text();
  EXPECT_FALSE(f_.has("##enlarge_cover"));
  // The box art stands in as the only picture.
  launcher_set_picture(kPictureBoxArt, UiTexture{7, 100, 140});
  show();
  EXPECT_FALSE(f_.drew("No readable cover images"));
  EXPECT_TRUE(f_.has("##enlarge_cover"));
  EXPECT_FALSE(f_.has("##cover_next"));
}

TEST_F(CoverGallery, OnePictureHasNoArrowsAndNoCounter) {
  pictures("SLUS-00001", {{200, 280}});
  serial("SLUS-00001");
  show();
  EXPECT_TRUE(f_.has("##enlarge_cover"));
  EXPECT_FALSE(f_.has("##cover_previous"));
  EXPECT_FALSE(f_.has("##cover_next"));
  EXPECT_FALSE(f_.drew("1 / 1"));
}

TEST_F(CoverGallery, PreviousFromTheFirstSelectsTheThird) {
  pictures("SLUS-00001", {{200, 280}, {210, 280}, {220, 280}});
  serial("SLUS-00001");
  show();
  EXPECT_TRUE(f_.drew("1 / 3")) << f_.text();
  // Selection wraps both ways: previous from index 0 of three pictures gives 2, and next from 2
  // gives 0. The counter is one higher than the index, hence "3 / 3".
  ASSERT_TRUE(f_.click("##cover_previous", panel()));
  EXPECT_EQ(cover_gallery_view().selected, 2u);
  f_.frame(panel());
  EXPECT_TRUE(f_.drew("3 / 3")) << f_.text();
  ASSERT_TRUE(f_.click("##cover_next", panel()));
  EXPECT_EQ(cover_gallery_view().selected, 0u);
  // Loaded once for the serial, whatever the frames and the selection.
  EXPECT_EQ(FakeTextures::get().load_count(), 3);
}

// The budget works on a running total and not on each picture alone. The first takes 25 million
// pixels. The second, though smaller, would bring the total to 41 million and is skipped, while
// the third brings it to just 26 million and is kept. The files list still names all three.
TEST_F(CoverGallery, AnOversizedPictureIsSkippedAndALaterSmallerOneKept) {
  pictures("SLUS-00001", {{5000, 5000}, {4000, 4000}, {1000, 1000}});
  serial("SLUS-00001");
  show();
  const CoverGalleryView v = cover_gallery_view();
  ASSERT_EQ(v.files.size(), 3u);
  ASSERT_EQ(v.pictures.size(), 2u);
  EXPECT_EQ(v.pictures[0].width, 5000);
  EXPECT_EQ(v.pictures[1].width, 1000);
  EXPECT_EQ(FakeTextures::get().live.size(), 2u) << "the skipped one is released at once";
  EXPECT_TRUE(f_.drew("1 / 2"));
}

TEST_F(CoverGallery, ANewSerialReleasesEveryTexture) {
  pictures("SLUS-00001", {{200, 280}, {210, 280}});
  pictures("SLUS-00002", {{300, 300}});
  serial("SLUS-00001");
  show();
  // Moves the selection off 0 first, so the check after the change of serial proves that the
  // selection was reset.
  ASSERT_TRUE(f_.click("##cover_next", panel()));
  EXPECT_EQ(FakeTextures::get().live.size(), 2u);
  serial("SLUS-00002");
  show();
  const CoverGalleryView v = cover_gallery_view();
  EXPECT_EQ(v.serial, "SLUS-00002");
  EXPECT_EQ(v.selected, 0u);
  ASSERT_EQ(v.pictures.size(), 1u);
  EXPECT_EQ(v.pictures[0].width, 300);
  EXPECT_EQ(FakeTextures::get().live.size(), 1u);
  // An empty serial has no pictures of its own, and the textures of the previous serial must still
  // be released.
  serial("");
  show();
  EXPECT_TRUE(FakeTextures::get().live.empty());
}

// Scaled by min(height / h, area / w): a wide one to the area's width, a
// small one grown to the height.
TEST_F(CoverGallery, PicturesAreShrunkToTheWidthOrGrownToTheHeight) {
  // The scale is min(300 / 100, 360 / 2000) = 0.18, which gives 360 by 18, centred with (300 - 18)
  // / 2 = 141 pixels above it.
  pictures("SLUS-00001", {{2000, 100}});
  // The scale is min(300 / 20, 360 / 10) = 15, which gives 150 by 300, centred with (360 - 150) /
  // 2 = 105 pixels to its left.
  pictures("SLUS-00002", {{10, 20}});
  serial("SLUS-00001");
  show(300, 360);
  const ScreenItem* wide = f_.item("##enlarge_cover");
  ASSERT_TRUE(wide);
  EXPECT_FLOAT_EQ(wide->rect.GetWidth(), 360);
  EXPECT_FLOAT_EQ(wide->rect.GetHeight(), 18);
  EXPECT_FLOAT_EQ(wide->rect.Min.y - origin_.y, (300 - 18) / 2.0f);
  serial("SLUS-00002");
  show(300, 360);
  const ScreenItem* tall = f_.item("##enlarge_cover");
  ASSERT_TRUE(tall);
  EXPECT_FLOAT_EQ(tall->rect.GetHeight(), 300);
  EXPECT_FLOAT_EQ(tall->rect.GetWidth(), 150);
  EXPECT_FLOAT_EQ(tall->rect.Min.x - origin_.x, (360 - 150) / 2.0f);
}

TEST_F(CoverGallery, TheEnlargedViewIs80By85PercentOfTheDisplay) {
  pictures("SLUS-00001", {{200, 280}, {210, 280}});
  serial("SLUS-00001");
  show();
  ASSERT_TRUE(f_.click("##enlarge_cover", panel()));
  EXPECT_TRUE(cover_gallery_view().enlarged);
  // The click only sets the enlarged state in the view. The window is looked up after two more
  // frames have drawn it.
  f_.frames(2, panel());
  ImGuiWindow* w = ImGui::FindWindowByName("Cover gallery");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Active);
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  EXPECT_FLOAT_EQ(w->Size.x, 0.8f * d.x);
  EXPECT_FLOAT_EQ(w->Size.y, 0.85f * d.y);
  EXPECT_TRUE(f_.has("##large_cover"));
  ASSERT_TRUE(f_.click("Close", panel()));
  EXPECT_FALSE(cover_gallery_view().enlarged);
}

TEST_F(CoverGallery, TheFolderDefaultsToTheAssetsArtwork) {
  m_->cover_picture_path = nullptr;
  const std::string folder = cover_gallery_folder(m_);
  EXPECT_EQ(std::filesystem::path(folder).filename(), "artwork") << folder;
  EXPECT_NE(folder.find("artwork"), std::string::npos);
  // A folder set on the model is returned unchanged, with no "artwork" or serial added to it.
  m_->cover_picture_path = "/covers";
  EXPECT_EQ(cover_gallery_folder(m_), "/covers");
}

}  // namespace
