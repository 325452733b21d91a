// The main frame headless over the fake hosts: the header's texts, the
// navigation rows of the views, the lobby follower, the body's floor and
// the dialogs held back while the play-time commit runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/base/declined_folder_note.h"
#include "host/base/write_failure.h"
#include "launcher/frame/main_frame.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/shell/entry_state.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/frame/frame_fixture.h"

namespace {

// Tests set up the model or launcher-wide settings, draw whole frames through the fixture, then
// read back the recorded texts, item rectangles and the model's current_view. A click on a
// recorded item changes current_view, and the view it leads to is drawn by a later frame. The
// version text, credits, assist offer and published jobs are set outside the model, so TearDown
// resets them. The header and body tests need no such reset and run without this fixture.
class MainFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    // The mod table goes into the config before init is handed the host; m_ can be used only after
    // init.
    host_.config.mod_provider = &host_.mods.table;
    m_ = f_.init(host_.get());
    launcher_set_version_text("");
  }
  void TearDown() override {
    launcher_set_version_text("");
    launcher_frame_set_credits(nullptr);
    launcher_frame_set_assist_tools_offered(false);
    // The published job is a local of the test that made it, so the pointer is dropped here before
    // another test draws a frame.
    launcher_publish_jobs(nullptr, nullptr);
  }
  // Right end of the button row in a window 1100 pixels wide. The padding is read from the live
  // ImGui style, so a context must exist.
  float right() const { return 1100.0f - ImGui::GetStyle().WindowPadding.x; }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
};

TEST_F(MainFrame, TheHeaderDrawsTheTitleAndTheVersionLineOnlyWhenThereIsOne) {
  f_.frame();
  EXPECT_TRUE(f_.drew("Host Test")) << f_.text();
  EXPECT_TRUE(f_.drew("(USA)"));
  EXPECT_FALSE(f_.drew("Version"));
  launcher_set_version_text("1.4.2");
  // A null title must not break the header: it is drawn as the text "(null)".
  m_->title = nullptr;
  f_.frame();
  EXPECT_TRUE(f_.drew("(null)")) << f_.text();
  EXPECT_TRUE(f_.drew("Version 1.4.2"));
}

// A settings or binding file that could not be written is said at the top
// of every view, with the file and the reason, until another failure
// replaces the line.
TEST_F(MainFrame, AFailedWriteOfTheUsersFilesIsShownWithItsReason) {
  // The failure line is shared by the whole process, so it is cleared before the first check and
  // again at the end.
  write_failure_clear();
  f_.frame();
  EXPECT_FALSE(f_.drew("Could not write")) << f_.text();
  testing::internal::CaptureStderr();
  write_failure_tell("[Keybinds] Could not write %s: %s", "/ro/keybinds.ini", "Permission denied");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Keybinds] Could not write /ro/keybinds.ini: Permission denied\n");
  // The failure is told once and must still be there in three frames of different views.
  for (LauncherView view : {LAUNCHER_VIEW_DASHBOARD, LAUNCHER_VIEW_SETTINGS, LAUNCHER_VIEW_CONTROLLER}) {
    m_->current_view = view;
    f_.frame();
    EXPECT_TRUE(f_.drew("[Keybinds] Could not write /ro/keybinds.ini: Permission denied")) << view << f_.text();
  }
  write_failure_clear();
}

// The user's own files in a folder the start declined are named at the top
// of the launcher too, beside a failed write.
TEST_F(MainFrame, TheUsersFilesInADeclinedFolderAreNamedAtTheTop) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/main_frame_declined_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // mkdtemp creates the folder for its owner alone; the mode is opened up to match the reason
  // offered below.
  ASSERT_EQ(chmod(dir, 0777), 0);
  const std::string config = std::string(dir) + "/config.ini";
  std::fclose(std::fopen(config.c_str(), "w"));
  declined_folder_offer(dir, "is writable by every user");
  testing::internal::CaptureStdout();
  // Settling turns the offer into the note. The file has to exist by now, since the note names it.
  declined_folder_note_settle("/home/u/.local/share/quillon");
  testing::internal::GetCapturedStdout();
  const std::string note = declined_folder_note();
  ASSERT_NE(note.find("(config.ini) are not used"), std::string::npos) << note;
  testing::internal::CaptureStderr();
  write_failure_tell("[Keybinds] Could not write %s: %s", "/ro/keybinds.ini", "Permission denied");
  testing::internal::GetCapturedStderr();
  f_.frame();
  EXPECT_TRUE(f_.drew(note.c_str())) << f_.text();
  EXPECT_TRUE(f_.drew("[Keybinds] Could not write /ro/keybinds.ini: Permission denied")) << f_.text();
  write_failure_clear();
  // Settling with null withdraws the note, which the last frame confirms.
  declined_folder_note_settle(nullptr);
  std::remove(config.c_str());
  rmdir(dir);
  f_.frame();
  EXPECT_FALSE(f_.drew("are not used")) << f_.text();
}

// The brand picture is centred on the header's text lines; an empty
// version adds none.
TEST(MainFrameHeader, AnEmptyVersionDoesNotEnlargeTheHeightTheBrandIsCentredOn) {
  // With these values the text is 27.9 + 4 + 18 = 49.9 high, and a version line adds 22 to make
  // 71.9. A brand 32 high then starts at 8.95 or 19.95, which is 11 lower, half the added height.
  const float f = 18, s = 4;
  EXPECT_FLOAT_EQ(frame_header_text_height(f, s, nullptr), 1.55f * f + s + f);
  EXPECT_FLOAT_EQ(frame_header_text_height(f, s, ""), 1.55f * f + s + f);
  EXPECT_FLOAT_EQ(frame_header_text_height(f, s, "1.0"), 1.55f * f + s + f + f + s);
  EXPECT_FLOAT_EQ(frame_brand_top(f, s, "", 32), (1.55f * f + s + f - 32) / 2);
  EXPECT_FLOAT_EQ(frame_brand_top(f, s, "1.0", 32) - frame_brand_top(f, s, "", 32), (f + s) / 2);
}

// For this title: "Settings" and "Mods", the row ending at the right edge.
TEST_F(MainFrame, TheDashboardRowOfThisTitleHoldsSettingsAndMods) {
  f_.frame();
  ASSERT_TRUE(f_.has("Settings"));
  ASSERT_TRUE(f_.has("Mods"));
  for (const char* absent : {"Custom Content", "Assist Tools", "Credits", "< Back"})
    EXPECT_FALSE(f_.has(absent)) << absent;
  // Two buttons of 110 and one gap of 6 put the left edge 226 pixels from the right end.
  EXPECT_NEAR(f_.rect("Settings").Min.x, right() - (110 * 2 + 6), 0.5f);
  EXPECT_NEAR(f_.rect("Mods").Max.x, right(), 0.5f);
  EXPECT_TRUE(f_.click("Settings"));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_SETTINGS);
}

TEST_F(MainFrame, EveryOptionalButtonMakesARowOfFiveStarting619PixelsLeftOfTheEdge) {
  FakeContent content;
  m_->content_provider = &content.table;
  launcher_frame_set_credits("Made by the team.");
  launcher_frame_set_assist_tools_offered(true);
  f_.frame();
  for (const char* b : {"Settings", "Mods", "Custom Content", "Assist Tools", "Credits"})
    ASSERT_TRUE(f_.has(b)) << b;
  // Four buttons of 110, one of 155 and four gaps of 6: 440 + 155 + 24 = 619.
  EXPECT_NEAR(f_.rect("Settings").Min.x, right() - 619.0f, 0.5f);
  EXPECT_NEAR(f_.rect("Credits").Max.x, right(), 0.5f);
  EXPECT_NEAR(f_.rect("Custom Content").GetWidth(), 155.0f, 0.5f);
  EXPECT_TRUE(f_.click("Credits"));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_CREDITS);
  f_.frame();
  EXPECT_TRUE(f_.drew("Made by the team."));
}

TEST_F(MainFrame, LockedModsAreDisabledAndOnlyShowTheirTooltip) {
  m_->disc_identity_by_host = 1;  // no verified disc yet
  f_.frame();
  f_.hover(f_.rect("Mods").GetCenter(), [&] { f_.draw(); });
  EXPECT_TRUE(f_.drew("Please select a valid game disc first.")) << f_.text();
  // The click reports success even on the disabled button, so the unchanged view below is the real
  // check.
  EXPECT_TRUE(f_.click("Mods"));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_DASHBOARD);
  m_->disc_identity_by_host = 0;
  f_.hover(f_.rect("Mods").GetCenter(), [&] { f_.draw(); });
  EXPECT_FALSE(f_.drew("Please select a valid game disc first."));
}

TEST_F(MainFrame, BackGoesToTheNetplayModeFromTheLobbiesAndSignInElseToTheDashboard) {
  // Views by number: 3 and 9 lead back to 8, the others to 0.
  const struct {
    int from, to;
  } cases[] = {{1, 0}, {2, 0}, {3, 8}, {4, 0}, {5, 0}, {6, 0}, {8, 0}, {9, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    m_->current_view = c.from;
    // Drops the items recorded for the previous case, so that the checks below speak of this view
    // alone.
    f_.forget_items();
    f_.frame();
    ASSERT_TRUE(f_.has("< Back"));
    EXPECT_NEAR(f_.rect("< Back").Min.x, right() - 110.0f, 0.5f);
    EXPECT_FALSE(f_.has("Settings"));
    EXPECT_TRUE(f_.click("< Back"));
    EXPECT_EQ(m_->current_view, c.to);
  }
}

TEST_F(MainFrame, TheLobbyRoomShowsTheMatchsModsInsteadOfButtons) {
  FakeModProvider& mods = host_.mods;
  // The test indexes features 0 and 1 directly.
  ASSERT_GE(mods.features.size(), 2u);
  char line[192];
  for (FakeModFeature& x : mods.features) x.enabled = false;
  format_lobby_mods_summary(m_, line, sizeof line);
  EXPECT_STREQ(line, "Mods: vanilla match");
  mods.features[1].enabled = true;
  format_lobby_mods_summary(m_, line, sizeof line);
  EXPECT_EQ(std::string(line), "Mods: " + mods.features[1].name);
  // Feature 1 was enabled first, yet feature 0 is now the one named: the summary follows the
  // provider's order and counts the rest as "+1 more".
  mods.features[0].enabled = true;
  format_lobby_mods_summary(m_, line, sizeof line);
  EXPECT_EQ(std::string(line), "Mods: " + mods.features[0].name + " +1 more");
  m_->current_view = LAUNCHER_VIEW_LOBBY;
  f_.frame();
  EXPECT_TRUE(f_.drew(line)) << f_.text();
  EXPECT_FALSE(f_.has("< Back"));
  // Without a provider the summary falls back to the plain heading.
  m_->mod_provider = nullptr;
  format_lobby_mods_summary(m_, line, sizeof line);
  EXPECT_STREQ(line, "LOBBY");
}

// At namespace scope because the callback below must be a plain function pointer, which cannot
// capture.
int32_t g_in_lobby = 0;

TEST_F(MainFrame, TheLobbyFollowerSwitchesInTheFrameThatSeesTheServiceChange) {
  host_.netplay.set(16, +[](void*) -> int32_t { return g_in_lobby; });
  m_->netplay_service = host_.netplay.table();
  m_->netplay_offered = 1;
  g_in_lobby = 1;
  f_.frame();
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_LOBBY);
  // Set by hand to show that leaving the lobby also clears it.
  m_->lan_lobby = 1;
  g_in_lobby = 0;
  // One frame only: the view has to switch before the room is drawn, or its "Mods:" line would
  // turn up here.
  f_.frame();
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m_->lan_lobby, 0);
  EXPECT_FALSE(f_.drew("Mods:")) << "nothing of the room was drawn in that frame";
}

TEST(MainFrameBody, AShortWindowStillGetsAnEightyPixelBody) {
  for (float h : {150.0f, 200.0f, 600.0f}) {
    SCOPED_TRACE(h);
    // Each height needs a window of its own.
    FrameFixture f(1100, h);
    FakeHost host;
    fake_host_snes(host);
    f.init(host.get());
    f.frame();
    ImGuiWindow* body = child_window("body");
    ASSERT_NE(body, nullptr);
    ImGuiWindow* top = body->ParentWindow;
    const float available = top->ContentRegionRect.Max.y - body->Pos.y;
    // 92 pixels are kept free below the body, so the floor of 80 takes over once less than 172 are
    // available.
    EXPECT_NEAR(body->Size.y, std::max(80.0f, available - 92.0f), 1.0f);
    EXPECT_GE(body->Size.y, 80.0f);
  }
}

TEST_F(MainFrame, NoDialogIsDrawnWhileThePlayCommitRunsAndItOpensAfterwards) {
  LauncherModCommitJob job;
  launcher_publish_jobs(&job, nullptr);
  // The job is already published, so the frame sees this change through the pointer.
  job.running = true;
  m_->skip_launcher_confirm_pending = 1;
  f_.frame();
  EXPECT_FALSE(f_.drew("The launcher will no longer appear"));
  EXPECT_FALSE(f_.has("Skip on Boot"));
  // The pending flag is not set again: the request must have survived the frame that held it back.
  job.running = false;
  f_.frame();
  f_.frame();
  EXPECT_TRUE(f_.drew("The launcher will no longer appear")) << f_.text();
  EXPECT_TRUE(f_.has("Skip on Boot"));
}

}  // namespace
