// The cover download button headless over a PlayStation host: the fetch
// runs through a fake download function (or the built-in curl path against
// a fake curl on PATH), the pictures through the fake texture loader.
// Nothing reaches the network.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/frame/cover_gallery.h"
#include "launcher/pages/dashboard/cover_fetch.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/content/covers/cover_fixtures.h"
#include "tests/launcher/fakes/fake_textures.h"
#include "tests/launcher/frame/screens_fixture.h"

namespace {

constexpr const char* kTemplate = "https://covers.example/{serial}.jpg";

// Shared between the test and the fetch, which calls fake_download while the test may be polling;
// the mutex guards the list and the answer for that time.
struct Downloads {
  std::mutex mutex;
  std::vector<std::string> urls;
  int32_t answer = COVER_DOWNLOAD_NOT_FOUND;
  std::string fixture;  // copied to the output when the answer is OK
};

// Notes the address before it answers, so a refused download is logged as well. Just an OK answer
// writes the output file.
int32_t fake_download(void* user, const char* url, const char* output) {
  Downloads* d = static_cast<Downloads*>(user);
  std::lock_guard<std::mutex> lock(d->mutex);
  d->urls.push_back(url);
  if (d->answer == COVER_DOWNLOAD_OK) cover_fixtures::write_bytes(output, cover_fixtures::read_bytes(d->fixture));
  return d->answer;
}

// A path that contains "disc1" is the first disc, anything else the second. This lets a test
// choose the serial through the file name without a real disc image.
int32_t disc_identity(const char* path, LauncherDiscIdentity* id) {
  const bool first = std::strstr(path, "disc1") != nullptr;
  std::snprintf(id->serial, sizeof id->serial, "%s", first ? "SLUS-00001" : "SLUS-00002");
  return 1;
}

// Replaces each outside part of the fetch: the download, the textures, the disc reader and PATH.
// Several of these are global, so TearDown has to put them back.
class CoverFetch : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    const char* p = std::getenv("PATH");
    // Kept before curl_on_path replaces it. getenv may return null, which is stored as an empty
    // string.
    old_path_ = p ? p : "";
    FakeTextures::install();
    cover_gallery_release();
    launcher_set_picture(kPictureBoxArt, UiTexture{});
    fake_host_playstation(host_);
    host_.config.cover_address_template = kTemplate;
    host_.config.disc_identity_hook = disc_identity;
    m_ = f_.init(host_.get());
    std::snprintf(m_->game_folder, sizeof m_->game_folder, "%s/", dir_.c_str());
    refresh_cover_texture(m_);  // as the run loop does at start
    curl_on_path(true);
    cover_fetch_set_download(fake_download, &downloads_);
    serial("SLUS-00002");
  }
  void TearDown() override {
    // Must come first: a fetch that is still running holds a pointer to downloads_ and writes into
    // the temporary folder, and both go away after this.
    wait_idle();
    cover_fetch_take_done();
    cover_fetch_set_download(nullptr, nullptr);
    cover_fetch_forget_curl();
    setenv("PATH", old_path_.c_str(), 1);
    cover_gallery_release();
    launcher_set_picture(kPictureBoxArt, UiTexture{});
    FakeTextures::uninstall();
    HostTempDir::TearDown();
  }
  // PATH holds only a folder with (or without) a fake curl.
  void curl_on_path(bool present, cover_fixtures::FakeCurl mode = cover_fixtures::FakeCurl::Print404, const std::string& fixture = "") {
    // Two separate folders, so switching to "no curl" does not have to delete the fake installed
    // earlier.
    const std::string bin = path(present ? "bin" : "nobin");
    std::filesystem::create_directories(bin);
    if (present) cover_fixtures::install_fake_curl(bin, cover_fixtures::fake_curl_script(mode, fixture));
    setenv("PATH", bin.c_str(), 1);
    // The search for curl is remembered, so it has to be dropped after each change of PATH or the
    // button would go by the old answer.
    cover_fetch_forget_curl();
  }
  void serial(const char* s) { launcher_copy_text(m_->disc_identity.serial, sizeof m_->disc_identity.serial, s); }
  // The returned function draws one frame and notes what it showed. The toast and the box art are
  // read after draw_cover_fetch in the same frame, so a test can tell whether both changed
  // together. It captures this and must not outlive the fixture.
  std::function<void()> panel() {
    return [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 600));
      ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration);
      const ImVec2 at = ImGui::GetCursorPos();
      cursor_before_ = at;
      draw_cover_fetch(m_, &f_.theme(), at.x, at.y, 360);
      cursor_after_ = ImGui::GetCursorPos();
      toast_ = qvx_toast_text();
      boxart_ = *launcher_picture(kPictureBoxArt);
      ImGui::End();
    };
  }
  void show() { f_.frames(2, panel()); }
  // Polls up to 5000 times with a millisecond between, so a stuck fetch fails the test after some
  // seconds instead of hanging it. The finished result is left for the next drawn frame to pick
  // up.
  bool wait_idle() {
    for (int i = 0; i < 5000; ++i) {
      if (cover_fetch_poll(nullptr) != COVER_FETCH_RUNNING) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Holds the mouse over the button for 40 frames so the tooltip has time to appear, collects the
  // text, then moves away so that no tooltip is left for later frames. With no button the answer
  // is a text that matches none of the expected ones.
  std::string tooltip() {
    const ScreenItem* b = f_.item("##cover_fetch");
    if (!b) return "(no button)";
    ImGui::GetIO().AddMousePosEvent(b->rect.GetCenter().x, b->rect.GetCenter().y);
    f_.frames(40, panel());
    const std::string t = f_.text();
    f_.move_away(panel());
    return t;
  }
  ScreensFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
  Downloads downloads_;
  std::string old_path_;
  ImVec2 cursor_before_, cursor_after_;
  std::string toast_;
  UiTexture boxart_{};
};

TEST_F(CoverFetch, NoButtonWhileABoxArtIsLoadedOrTheGalleryHasPictures) {
  show();
  ASSERT_TRUE(f_.has("##cover_fetch"));
  const ScreenItem* b = f_.item("##cover_fetch");
  EXPECT_FLOAT_EQ(b->rect.GetWidth(), 30);
  // The button ends at the right edge of the given width: 360 - 30 = 330 from the start of the
  // content, which lies at the window padding because the window is at 0, 0.
  EXPECT_FLOAT_EQ(b->rect.Min.x - ImGui::GetStyle().WindowPadding.x, 360 - 30);
  // The button lies over other content, so drawing it must leave the layout cursor where it was.
  EXPECT_EQ(cursor_after_.x, cursor_before_.x);
  EXPECT_EQ(cursor_after_.y, cursor_before_.y);
  launcher_set_picture(kPictureBoxArt, UiTexture{7, 100, 140});
  show();
  EXPECT_FALSE(f_.has("##cover_fetch"));
  // The box art is taken away again, so that from here on the gallery alone can hide the button.
  launcher_set_picture(kPictureBoxArt, UiTexture{});
  m_->cover_picture_path = dir_.c_str();
  std::filesystem::create_directories(path("SLUS-00002"));
  cover_fixtures::write_bytes(path("SLUS-00002/front.png"), cover_fixtures::png_header(200, 280));
  f_.frame([&] {
    ImGui::Begin("##gallery");
    draw_cover_gallery(m_, &f_.theme(), 200, 200);
    ImGui::End();
  });
  ASSERT_EQ(cover_gallery_loaded_count(), 1u);
  show();
  EXPECT_FALSE(f_.has("##cover_fetch"));
}

TEST_F(CoverFetch, ASavedCoverIsReloadedInTheFrameOfItsToast) {
  cover_fixtures::write_bytes(path("fixture.png"), cover_fixtures::png_header(200, 280));
  downloads_.answer = COVER_DOWNLOAD_OK;
  downloads_.fixture = path("fixture.png");
  show();
  ASSERT_TRUE(f_.click("##cover_fetch", panel()));
  ASSERT_TRUE(wait_idle());
  // The download is finished, but no frame has been drawn since, so the picture must still be
  // empty. The next frame brings both the toast and the texture.
  EXPECT_EQ(boxart_.texture, 0u);
  f_.frame(panel());
  EXPECT_EQ(toast_, "Cover saved.");
  EXPECT_NE(boxart_.texture, 0u);
  EXPECT_EQ(boxart_.width, 200);
  EXPECT_TRUE(std::filesystem::exists(path("launcher-cover.jpg")));
  EXPECT_EQ(std::string(cover_fetch_cover_path()), path("launcher-cover.jpg"));
  f_.frame(panel());
  EXPECT_FALSE(f_.has("##cover_fetch")) << "a cover is shown now";
}

TEST_F(CoverFetch, TheSecondDiscSendsBothSerialsTheCurrentFirst) {
  // Index 1 is the second disc, whose serial SetUp has already set. The path put into slot 0
  // contains "disc1", so the identity hook reports SLUS-00001 for it.
  m_->selected_disc = 1;
  launcher_copy_text(m_->disc_slot_paths[0], sizeof m_->disc_slot_paths[0], "/discs/disc1.cue");
  show();
  ASSERT_TRUE(f_.click("##cover_fetch", panel()));
  EXPECT_EQ(toast_, "Fetching the cover...");
  ASSERT_TRUE(wait_idle());
  f_.frame(panel());
  EXPECT_EQ(toast_, "No cover for this disc at the source.");
  std::lock_guard<std::mutex> lock(downloads_.mutex);
  // The default answer is "not found", so the fetch goes on to the second serial after the first
  // one fails.
  ASSERT_EQ(downloads_.urls.size(), 2u);
  EXPECT_EQ(downloads_.urls[0], "https://covers.example/SLUS-00002.jpg");
  EXPECT_EQ(downloads_.urls[1], "https://covers.example/SLUS-00001.jpg");
}

TEST_F(CoverFetch, AnInvalidTemplateNeverShowsTheButton) {
  // In turn: no {serial} to fill in, two schemes other than https, and an empty text. The null
  // pointer is tried after the loop.
  for (const char* t : {"https://covers.example/cover.jpg", "http://covers.example/{serial}.jpg",
                        "ftp://covers.example/{serial}.jpg", ""}) {
    SCOPED_TRACE(t);
    m_->cover_address_template = t;
    show();
    EXPECT_FALSE(f_.has("##cover_fetch"));
  }
  m_->cover_address_template = nullptr;
  show();
  EXPECT_FALSE(f_.has("##cover_fetch"));
}

TEST_F(CoverFetch, TheThreeTooltips) {
  show();
  EXPECT_NE(tooltip().find("Downloads this game's cover and saves it in the\ngame folder (launcher-cover.jpg)."),
            std::string::npos);
  curl_on_path(false);
  show();
  EXPECT_NE(tooltip().find("This system has no curl to fetch the cover with."), std::string::npos);
  // Brings curl back first, so the lacking game folder is the one reason left for the tooltip.
  curl_on_path(true);
  m_->game_folder[0] = 0;
  show();
  EXPECT_NE(tooltip().find("The game folder is not known, so a cover cannot be saved."), std::string::npos);
  // Disabled: a click starts nothing.
  f_.click("##cover_fetch", panel());
  EXPECT_NE(cover_fetch_poll(nullptr), COVER_FETCH_RUNNING);
  EXPECT_TRUE(downloads_.urls.empty());
}

TEST_F(CoverFetch, AClickWithoutASerialToastsIt) {
  // The button stays visible and can be clicked; the lack of a serial is reported in the frame of
  // the click and no download is started.
  serial("");
  show();
  ASSERT_TRUE(f_.click("##cover_fetch", panel()));
  EXPECT_EQ(toast_, "This disc has no serial to look up.");
  EXPECT_NE(cover_fetch_poll(nullptr), COVER_FETCH_RUNNING);
  EXPECT_TRUE(downloads_.urls.empty());
}

// Without a download function the fetch runs curl, here the fake on PATH.
TEST_F(CoverFetch, TheBuiltInCurlPathRunsTheFakeCurl) {
  ASSERT_TRUE(cover_fixtures::write_png(path("real.png"), 200, 280));
  curl_on_path(true, cover_fixtures::FakeCurl::Copy200, path("real.png"));
  // Undoes the fake that SetUp installed; with no function set, the fetch takes the curl path.
  cover_fetch_set_download(nullptr, nullptr);
  show();
  ASSERT_TRUE(f_.click("##cover_fetch", panel()));
  ASSERT_TRUE(wait_idle());
  f_.frame(panel());
  EXPECT_EQ(toast_, "Cover saved.");
  EXPECT_TRUE(cover_fixtures::read_bytes(path("launcher-cover.jpg")) == cover_fixtures::read_bytes(path("real.png")));
}

TEST_F(CoverFetch, RefreshTakesOnlyAnAcceptablePicture) {
  launcher_set_picture(kPictureBoxArt, UiTexture{7, 100, 140});
  // A file that is no picture must leave the current box art alone; texture 7 serves as the mark
  // that it was not replaced.
  cover_fixtures::write_bytes(path("launcher-cover.jpg"), "not a picture");
  refresh_cover_texture(m_);
  EXPECT_EQ(launcher_picture(kPictureBoxArt)->texture, 7u);
  cover_fixtures::write_bytes(path("launcher-cover.jpg"), cover_fixtures::png_header(300, 400));
  refresh_cover_texture(m_);
  EXPECT_NE(launcher_picture(kPictureBoxArt)->texture, 7u);
  EXPECT_EQ(launcher_picture(kPictureBoxArt)->height, 400);
  // game_folder ends in a slash already, and the joined path must not get a second one.
  EXPECT_EQ(game_folder_file_path(m_, "x.png"), dir_ + "/x.png");
  m_->game_folder[0] = 0;
  refresh_cover_texture(m_);
  EXPECT_STREQ(cover_fetch_cover_path(), "");
}

}  // namespace
