// The game panel headless: the cover's budget, the identity block, the
// pick buttons and their pickers, Copy details and the picker hint. PATH
// holds no desktop picker, so the built-in browser is offered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/frame/game_panel.h"
#include "launcher/model/identity.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/frame/frame_fixture.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// Runs the panel over the fake console host, with the built-in browser standing in for a desktop
// picker. Tests change the model, call show() and then read the drawn texts, item rectangles and
// colours; the browser's state and the body height live outside the fixture, so SetUp and TearDown
// look after them.
class GamePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
    dashboard_body_height = 880;
    // The tests expect the built-in button and its hint, so a desktop picker on the PATH stops
    // them here with a clear message.
    ASSERT_TRUE(offer_builtin_browser()) << "no desktop picker on the test's PATH";
  }
  void TearDown() override {
    // An open browser would carry over into the next test, as its state is not the fixture's; a
    // null result closes it without a choice.
    if (builtin_browser_state().open) builtin_browser_finish(nullptr);
  }
  std::function<void()> panel() {
    return [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 880));
      ImGui::Begin("##host", nullptr, ImGuiWindowFlags_NoDecoration);
      list_ = ImGui::GetWindowDrawList();
      draw_game_panel(m_, &f_.theme(), false);
      ImGui::End();
    };
  }
  // A few frames: the panel sizes itself to its content over them.
  void show() {
    for (int i = 0; i < 3; ++i) f_.frame(panel());
  }
  // The top of the pick button for a body height.
  float button_top(float body) {
    dashboard_body_height = body;
    // Without this a button that was no longer drawn would still answer with its old place.
    // Forgotten, it gives a zero rectangle and the comparison fails.
    f_.forget_items();
    show();
    return f_.rect("Browse For ROM").Min.y;
  }
  void verified() {
    m_->game_image_chosen = 1;
    m_->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "/roms/game.sfc");
    launcher_copy_text(m_->game_image_name, sizeof m_->game_image_name, "game.sfc");
  }
  // Searches the whole last frame, not one widget, so a match says that something in the panel
  // used the theme colour.
  bool has_colour(const ThemeRgba& c) const {
    const ImU32 want = qvx_color_u32(c);
    for (const ImDrawList* l : ImGui::GetDrawData()->CmdLists)
      if (has_vertex_of(l, want)) return true;
    return false;
  }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
  ImDrawList* list_ = nullptr;
};

// The cover takes min(368, body - 2 * padding - budget) and is left out
// below 96: the pick button moves down by the cover, its 10-pixel gap and
// their spacing.
TEST_F(GamePanel, TheCoverGetsWhatTheExtrasLeaveOfTheBody) {
  const float pad = ImGui::GetStyle().WindowPadding.y, spacing = ImGui::GetStyle().ItemSpacing.y;
  // A body of 100 is less than the budget alone, so this is the button's place without a cover,
  // the base the cases are measured from.
  const float none = button_top(100);
  // The budget is 198 + 84 = 282, plus 198 for the msu1 offer and 96 for the native save, so 576
  // with both. At 880 the room is 598 less the padding, above the cap of 368; at 700 with both
  // offers it is 124 less the padding. The last two cases sit on either side of the limit: 96 is
  // drawn, 95 is not.
  const struct {
    bool msu1, native_save;
    float body, cover;
  } cases[] = {
      {false, false, 880, 368},                           // capped
      {true, true, 700, 700 - 2 * pad - (198 + 198 + 96 + 84)},  // the offers and the built-in browser
      {false, false, 198 + 84 + 2 * pad + 96, 96},         // just enough
      {false, false, 198 + 84 + 2 * pad + 95, 0},          // too short: no cover
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    m_->msu1_offer = c.msu1;
    m_->native_save_available = c.native_save;
    EXPECT_FLOAT_EQ(game_panel_cover_budget(m_, 100), 198 + 84 + (c.msu1 ? 198 : 0) + (c.native_save ? 96 : 0));
    const float top = button_top(c.body);
    // Without a cover the button must be back at the base exactly, with no gap left behind. With
    // one, the cover and the gap below it each add an item spacing, hence the two.
    if (c.cover == 0)
      EXPECT_FLOAT_EQ(top, none);
    else
      EXPECT_FLOAT_EQ(top - none, c.cover + 10 + 2 * spacing);
  }
  // The body is still the short one of the last case: the cover gives way, but the offer's buttons
  // remain.
  m_->msu1_offer = 1;
  show();
  EXPECT_TRUE(f_.has("Patch ROM"));
  EXPECT_TRUE(f_.has("Skip (Play Unpatched)"));
}

TEST_F(GamePanel, NoImageShowsTheCrossInWarnAndNone) {
  show();
  EXPECT_TRUE(f_.drew("No ROM loaded")) << f_.text();
  EXPECT_TRUE(f_.drew("(none)"));
  EXPECT_TRUE(f_.drew("Region"));
  EXPECT_TRUE(f_.drew("USA"));
  EXPECT_TRUE(has_colour(f_.theme().warn));
  // The absence matters too: the good colour must not appear anywhere before an image is verified.
  EXPECT_FALSE(has_colour(f_.theme().good));
  verified();
  show();
  EXPECT_TRUE(f_.drew("ROM verified"));
  EXPECT_TRUE(f_.drew("game.sfc"));
  EXPECT_TRUE(has_colour(f_.theme().good));
}

TEST_F(GamePanel, AnEmptyMediaWordReadsRomInTheButtonAndThePickerTitle) {
  m_->media_word = "";
  show();
  ASSERT_TRUE(f_.has("Browse For ROM"));
  ASSERT_TRUE(f_.has("Browse For ROM (built-in)"));
  // Labels are matched whole, so this is the plain button and not the "(built-in)" one. With no
  // desktop picker it opens the built-in browser too.
  ASSERT_TRUE(f_.click("Browse For ROM", panel()));
  ASSERT_TRUE(builtin_browser_state().open);
  EXPECT_STREQ(builtin_browser_state().title, "Select ROM");
  // Closed in between, so that the browser found open below was opened by the second button.
  builtin_browser_finish(nullptr);
  ASSERT_TRUE(f_.click("Browse For ROM (built-in)", panel()));
  ASSERT_TRUE(builtin_browser_state().open);
  EXPECT_STREQ(builtin_browser_state().title, "Select ROM");
}

TEST_F(GamePanel, ALockedImageShowsTheNoteAndNoButton) {
  // Locked before the first frame: the recorder keeps labels from earlier frames, so a button
  // drawn once would still be found.
  m_->image_locked = 1;
  show();
  EXPECT_TRUE(f_.drew("This disc was chosen before the game started.")) << f_.text();
  EXPECT_FALSE(f_.has("Browse For ROM"));
  EXPECT_FALSE(f_.has("Browse For ROM (built-in)"));
}

TEST_F(GamePanel, CopyDetailsPutsTheReportOnTheClipboardWithItsTooltipOnlyOnHover) {
  verified();
  launcher_copy_text(m_->verdict_message, sizeof m_->verdict_message, "Matches the known dump.");
  show();
  ASSERT_TRUE(f_.has("Copy details"));
  const char* tip = "Copy this file's checksums and the required ROM";
  // A point in the window's lower right corner, away from the button, shows that the tooltip is
  // not part of the panel's normal text.
  f_.hover(ImVec2(390, 870), panel());
  EXPECT_FALSE(f_.drew(tip));
  f_.hover(f_.rect("Copy details").GetCenter(), panel());
  EXPECT_TRUE(f_.drew(tip));
  ASSERT_TRUE(f_.click("Copy details", panel()));
  char report[2048];
  launcher_format_media_details(m_, report, sizeof report);
  // The expected report is made by the same formatter from the unchanged model, so the two must
  // agree byte for byte; the checks below make sure it holds something useful.
  EXPECT_EQ(FrameFixture::clipboard(), report);
  // The first and the last newline differ when there are at least two; with one or none both
  // searches give the same result.
  EXPECT_NE(FrameFixture::clipboard().find('\n'), FrameFixture::clipboard().rfind('\n')) << "several lines";
  EXPECT_NE(FrameFixture::clipboard().find("/roms/game.sfc"), std::string::npos);
}

// Last: the failed mark is process-wide.
TEST_F(GamePanel, TheHintChangesAfterTheDesktopPickerFailed) {
  show();
  // Checked before the mark is set, since the test has no way to take the mark back.
  EXPECT_TRUE(f_.drew("No desktop file picker (zenity/kdialog) found."));
  desktop_picker_mark_failed();
  show();
  EXPECT_TRUE(f_.drew("The desktop file picker could not run."));
  EXPECT_FALSE(f_.drew("No desktop file picker"));
}

}  // namespace
