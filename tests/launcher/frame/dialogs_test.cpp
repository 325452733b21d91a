// The frame's inline dialogs headless: each drawn alone in a window over a
// model of the fake hosts, its buttons pressed by their labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/content/review/content_review.h"
#include "launcher/frame/dialogs.h"
#include "launcher/model/gate.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/frame/frame_fixture.h"

namespace {

// Each test asks for a dialog through the model's own fields, builds a body with in_window, draws
// it with f_.frame and presses buttons by label. What a press did is then read back from the model
// and from open_, which the body refreshes in each frame it draws.
class Dialogs : public ::testing::Test {
 protected:
  // A null host is enough here: the tests set the model fields their dialogs need by hand.
  void SetUp() override { m_ = f_.init(nullptr); }
  // The dialog inside a plain window; whether its popup is open after it.
  std::function<void()> in_window(void (*dialog)(LauncherModel*, const LauncherTheme*), const char* popup) {
    // The closure reads m_ when it runs, not when it is built, and keeps the popup pointer as it
    // is; the callers pass string literals, which outlive it.
    return [this, dialog, popup] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1100, 880));
      ImGui::Begin("##host", nullptr, ImGuiWindowFlags_NoDecoration);
      dialog(m_, &f_.theme());
      // Asked before End, because ImGui hashes a popup's name with the id stack of the current
      // window: after End the same name would give another id and read as closed.
      open_ = ImGui::IsPopupOpen(popup);
      ImGui::End();
    };
  }
  FrameFixture f_;
  LauncherModel* m_ = nullptr;
  bool open_ = false;
};

TEST_F(Dialogs, SkipOnBootTurnsTheSettingOnAndCancelLeavesItOff) {
  for (const char* button : {"Cancel", "Skip on Boot"}) {
    SCOPED_TRACE(button);
    // Both fields are set anew in each round, since the round before has answered the dialog and
    // may have changed the setting.
    m_->settings.skip_launcher = 0;
    m_->skip_launcher_confirm_pending = 1;
    auto body = in_window(draw_skip_launcher_dialog, "Skip the launcher on boot?");
    // Two frames let the popup open and settle, so that click finds the button's rectangle
    // recorded.
    f_.frame(body);
    f_.frame(body);
    ASSERT_TRUE(open_);
    EXPECT_TRUE(f_.drew("Run with \"--launcher\" to bring it back.")) << f_.text();
    ASSERT_TRUE(f_.click(button, body));
    f_.frame(body);
    EXPECT_FALSE(open_);
    EXPECT_EQ(m_->skip_launcher_confirm_pending, 0);
    // strcmp gives 0 for "Cancel", so that round expects 0 and the "Skip on Boot" round expects 1.
    EXPECT_EQ(m_->settings.skip_launcher, std::strcmp(button, "Cancel") == 0 ? 0 : 1);
  }
}

TEST_F(Dialogs, RestoreDefaultsReplacesTheSettings) {
  m_->has_default_settings = 1;
  // The default 3 and the current 5 differ, so the value read afterwards tells which button acted.
  m_->default_settings.window_scale = 3;
  m_->settings.window_scale = 5;
  launcher_request_restore_defaults(m_);
  auto body = in_window(draw_restore_defaults_dialog, "Restore default settings?");
  f_.frame(body);
  f_.frame(body);
  ASSERT_TRUE(open_);
  ASSERT_TRUE(f_.click("Restore Defaults", body));
  EXPECT_EQ(m_->settings.window_scale, 3);
  // No extra frame is drawn here: open_ comes from the release frame of the click, so the dialog
  // has to close in the frame that takes the answer.
  EXPECT_FALSE(open_);
  m_->settings.window_scale = 5;
  launcher_request_restore_defaults(m_);
  f_.frame(body);
  f_.frame(body);
  ASSERT_TRUE(f_.click("Cancel", body));
  EXPECT_EQ(m_->settings.window_scale, 5) << "Cancel keeps the settings";
  EXPECT_EQ(m_->restore_defaults_requested, 0);
}

TEST_F(Dialogs, ImportStaysDisabledWithoutANameOrWhileAnImportRuns) {
  FakeContent content;
  m_->content_provider = &content.table;
  std::strcpy(m_->content_pending_type, "levels");
  std::strcpy(m_->content_pending_path, "/tmp/pack.zip");
  m_->content_pending_name[0] = 0;
  m_->content_naming_open = 1;
  auto body = in_window(draw_content_name_dialog, "Import custom content");
  f_.frame(body);
  f_.frame(body);
  ASSERT_TRUE(open_);
  EXPECT_TRUE(f_.drew("/tmp/pack.zip"));
  // click returns true when the label was drawn, even for a disabled button, so it is the empty
  // call list that shows the press had no effect.
  ASSERT_TRUE(f_.click("Import", body));
  EXPECT_TRUE(content.calls.empty()) << "no name";
  std::strcpy(m_->content_pending_name, "Mine");
  m_->content_status.state = 1;  // an import runs
  ASSERT_TRUE(f_.click("Import", body));
  EXPECT_TRUE(content.calls.empty()) << "an import runs";
  EXPECT_TRUE(open_);
  // The name is still "Mine", so the running import was the last thing that held the button back,
  // and the same press now goes through.
  m_->content_status.state = 0;
  ASSERT_TRUE(f_.click("Import", body));
  // An ASSERT, because the next lines index calls[0].
  ASSERT_EQ(content.calls.size(), 1u);
  EXPECT_NE(content.calls[0].find("levels|/tmp/pack.zip"), std::string::npos) << content.calls[0];
  EXPECT_NE(content.calls[0].find("Mine"), std::string::npos);
  f_.frame(body);
  EXPECT_FALSE(open_);
  EXPECT_EQ(m_->content_naming_open, 0);
}

TEST_F(Dialogs, GenerateIsDisabledWithTheBlockedReasonAndABiosRequestClearedByTheModelCloses) {
  m_->bios_required = 1;
  m_->bios_prompt_requested = 1;
  auto body = in_window(draw_bios_not_ready_dialog, "BIOS not ready to Play");
  f_.frame(body);
  f_.frame(body);
  ASSERT_TRUE(open_);
  EXPECT_TRUE(f_.drew("Current selection: OpenBIOS") || f_.drew("Current selection:")) << f_.text();
  // The label ends in the UTF-8 bytes of an ellipsis. Items are looked up by their whole label, so
  // three plain dots would not find the button.
  const char* generate = "Generate & rebuild\xE2\x80\xA6";
  ASSERT_TRUE(f_.has(generate));
  // The reason shows on hover although the button is disabled. The expected text comes from the
  // model's own function, so the test follows its wording.
  f_.hover(f_.rect(generate).GetCenter(), body);
  EXPECT_TRUE(f_.drew(launcher_generate_blocked_reason(m_))) << f_.text();
  ASSERT_TRUE(f_.click(generate, body));
  EXPECT_EQ(m_->job_running, 0) << "disabled: nothing started";
  EXPECT_TRUE(open_);
  m_->bios_prompt_requested = 0;  // the model cleared it
  f_.frame(body);
  EXPECT_FALSE(open_) << "closed in the frame that found the request clear";
}

// A 240-byte lobby row: the id text, and the player limit at byte 204.
std::vector<uint8_t> lobby_row(const char* id, int32_t limit) {
  std::vector<uint8_t> row(240, 0);
  std::memcpy(row.data(), id, std::strlen(id));
  // Copied in the machine's own byte order into bytes 204 to 207; memcpy avoids an int32_t access
  // through a byte buffer.
  std::memcpy(row.data() + 204, &limit, 4);
  return row;
}

TEST_F(Dialogs, JoinTellsWhyItFailedAndTakesTheLanLimitOnSuccess) {
  FakeNetplay net;
  net.script_session();
  m_->netplay_service = net.table();
  m_->netplay_offered = 1;
  m_->player_slots = 2;
  // The replacement answers 1 to each probe, so the test binds no real port through it. It is set
  // outside the fixture, hence the null that takes it out at the end.
  udp_probe_bind_set(+[](uint32_t, uint16_t, int) { return 1; });
  // The row says 1 player and the model has 2 slots, so the 4 expected at the end can come from
  // neither.
  net.lobbies.push_back(lobby_row("lan:127.0.0.1:7000", 1));
  m_->selected_lobby = 0;
  m_->join_password_prompt = 1;
  auto body = in_window(draw_join_lobby_dialog, "Join Lobby");
  // Two answers have a text of their own; -9 is one without, and gets the general text.
  const struct {
    int32_t answer;
    const char* status;
  } failures[] = {{-2, "Incorrect password."}, {-3, "No LAN/Direct IP lobby at that address."}, {-9, "Could not join lobby."}};
  for (const auto& c : failures) {
    SCOPED_TRACE(c.answer);
    net.join_result = c.answer;
    f_.frame(body);
    f_.frame(body);
    ASSERT_TRUE(f_.click("Join", body));
    EXPECT_STREQ(m_->netplay_status, c.status);
    // The press sets the status, and one more frame draws it: the dialog stays open, so the user
    // can try again.
    f_.frame(body);
    EXPECT_TRUE(open_);
    EXPECT_TRUE(f_.drew(c.status)) << "in warn below the field";
  }
  // The same open dialog now succeeds after three failures, which also shows that the last
  // failure's text is cleared.
  net.join_result = 0;
  ASSERT_TRUE(f_.click("Join", body));
  f_.frame(body);
  EXPECT_FALSE(open_);
  EXPECT_EQ(m_->join_password_prompt, 0);
  EXPECT_EQ(m_->lan_lobby, 1);
  // The address is the row's id without its "lan:" prefix.
  EXPECT_STREQ(m_->lan_lobby_address, "127.0.0.1:7000");
  EXPECT_EQ(launcher_lobby_player_limit(m_, true), 4) << "the service's limit";
  EXPECT_EQ(m_->lobby_player_limit, 4) << "a record of one player takes the limit";
  EXPECT_EQ(m_->netplay_status[0], 0);
  udp_probe_bind_set(nullptr);
}

}  // namespace
