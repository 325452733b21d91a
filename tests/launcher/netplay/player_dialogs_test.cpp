// The player menu with the moderation and report dialogs, the automatch
// windows and the Player Name dialog over the fake netplay service in a
// headless frame.
#include "launcher/netplay/automatch_panel.h"
#include "launcher/netplay/moderation.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/netplay/player_name_dialog.h"
#include "tests/launcher/netplay/dialog_fixture.h"

namespace {

class PlayerMenu : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    moderation_load(".");
    offer_service();
    m->netplay_front.network_mode = 2;
  }
  // A name the menu belongs to, then the menu.
  void menu_on(const char* account, const char* name, const char* message) {
    body = [=, this] {
      ImGui::SetCursorScreenPos(ImVec2(40, 40));
      ImGui::Button("##name", ImVec2(120, 20));
      draw_player_menu(m, &theme, account, name, message);
      draw_moderation_dialog(m, &theme);
      draw_report_message_dialog(m, &theme);
    };
    frames(body, 2);
  }
  void open_menu() {
    click("##name", 1);
    frames(body, 2);
  }
  std::function<void()> body;
};

TEST_F(PlayerMenu, InLanModeARightClickOpensNothing) {
  m->netplay_front.network_mode = 1;
  menu_on("acc-1", "Bea", "msg-1");
  open_menu();
  EXPECT_FALSE(seen("Ignore Player"));
  EXPECT_FALSE(shows("Bea"));
}

TEST_F(PlayerMenu, WithoutAnAccountOnlyTheHeaderAndTheExplanation) {
  for (const char* account : {(const char*)nullptr, ""}) {
    menu_on(account, "", "msg-1");
    open_menu();
    EXPECT_TRUE(shows("Player")) << text();
    EXPECT_TRUE(shows("Signed-out players cannot be ignored:"));
    EXPECT_TRUE(shows("there is no account to remember."));
    EXPECT_FALSE(seen("Ignore Player"));
    EXPECT_FALSE(seen("Moderation list..."));
    EXPECT_FALSE(seen("Report Message..."));
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
    frames(body, 1);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    frames(body, 1);
  }
}

TEST_F(PlayerMenu, IgnoreAndBlockFollowTheStoredState) {
  struct Case {
    int32_t before;
    const char* item;
    int32_t after;
  } cases[] = {
      {0, "Ignore Player", 1}, {1, "Ignore Player", 0}, {0, "Block Player", 2},
      {1, "Block Player", 2},  {2, "Block Player", 0},
  };
  for (const Case& c : cases) {
    moderation_set("acc-1", "Bea", c.before);
    menu_on("acc-1", "Bea", nullptr);
    open_menu();
    click(c.item);
    EXPECT_EQ(moderation_state("acc-1"), c.after) << c.before << " " << c.item;
    frames(body, 2);
    EXPECT_FALSE(seen("Ignore Player")) << "a choice closes the menu";
  }
}

TEST_F(PlayerMenu, OnABlockedPlayerIgnoreIsCheckedDisabledAndExplains) {
  moderation_set("acc-1", "Bea", 2);
  menu_on("acc-1", "Bea", nullptr);
  open_menu();
  EXPECT_TRUE(disabled("Ignore Player"));
  hover("Ignore Player");
  EXPECT_TRUE(shows("Already blocked, which includes this")) << text();
  click("Ignore Player");
  EXPECT_EQ(moderation_state("acc-1"), 2) << "a disabled item changes nothing";
}

TEST_F(PlayerMenu, ReportIsOfferedOnlyForChatLinesOfAServiceThatTakesReports) {
  struct Case {
    const char* message;
    bool slot;
    bool offered;
  } cases[] = {{nullptr, true, false}, {"", true, false}, {"msg-9", false, false}, {"msg-9", true, true}};
  for (const Case& c : cases) {
    fake.slots[98] = nullptr;
    if (c.slot) fake.script_dialogs();
    menu_on("acc-1", "Bea", c.message);
    open_menu();
    EXPECT_EQ(seen("Report Message..."), c.offered) << (c.message ? c.message : "none") << c.slot;
    EXPECT_TRUE(seen("Moderation list..."));
    click("Moderation list...");
    EXPECT_EQ(m->moderation_open, 1);
    frames(body, 2);
    click("Close");
  }
}

TEST_F(PlayerMenu, AReportFillsTheDialogAndItsOutcomes) {
  m->report_reason = 3;
  launcher_copy_text(m->report_note, sizeof m->report_note, "old");
  menu_on("acc-1", "", "msg-9");
  open_menu();
  click("Report Message...");
  EXPECT_EQ(m->report_open, 1);
  EXPECT_STREQ(m->report_message_id, "msg-9");
  EXPECT_STREQ(m->report_target, "Player");
  EXPECT_EQ(m->report_reason, 0);
  EXPECT_STREQ(m->report_note, "");
  frames(body, 3);
  scope = "Report Message";
  EXPECT_FALSE(disabled("Send Report"));

  m->report_reason = 5;
  launcher_copy_text(m->report_note, sizeof m->report_note, "spoilers");
  fake.report_result = 1;
  click("Send Report");
  ASSERT_EQ(fake.logged("report_message(").size(), 1u);
  EXPECT_EQ(fake.log.back(), "report_message(msg-9,1,cheating_claim,spoilers)");
  EXPECT_STREQ(m->report_error, "Could not send the report. Are you still connected?");
  EXPECT_EQ(m->report_reason, 5);
  EXPECT_STREQ(m->report_note, "spoilers");
  EXPECT_EQ(m->report_open, 1);
  frames(body, 1);
  EXPECT_TRUE(shows("Could not send the report. Are you still connected?"));

  fake.report_result = 0;
  click("Send Report");
  EXPECT_EQ(m->report_open, 0);
  EXPECT_STREQ(m->netplay_status, "Report sent to the moderation queue.");
  frames(body, 2);
  EXPECT_FALSE(seen("Send Report"));
}

TEST_F(PlayerMenu, AReasonOutsideTheTableReadsHarassment) {
  for (int32_t reason : {7, -1}) {
    menu_on("acc-1", "Bea", "msg-1");
    m->report_open = 1;
    launcher_copy_text(m->report_message_id, sizeof m->report_message_id, "msg-1");
    m->report_reason = reason;
    frames(body, 3);
    EXPECT_TRUE(shows("Harassment")) << text();
    EXPECT_EQ(m->report_reason, 0);
    scope = "Report Message";
    click("Send Report");
    EXPECT_EQ(fake.log.back(), "report_message(msg-1,1,harassment,)");
    scope.clear();
  }
}

TEST_F(PlayerMenu, SendReportStaysDisabledWithoutTheSlotOrAMessage) {
  menu_on("acc-1", "Bea", nullptr);
  m->report_open = 1;
  scope = "Report Message";
  launcher_copy_text(m->report_message_id, sizeof m->report_message_id, "msg-1");
  fake.slots[98] = nullptr;
  frames(body, 3);
  EXPECT_TRUE(disabled("Send Report"));
  fake.script_dialogs();
  m->report_message_id[0] = 0;
  frames(body, 2);
  EXPECT_TRUE(disabled("Send Report"));
}

TEST_F(PlayerMenu, TheModerationListRemovesTheFirstEntryAndDrawsNoMoreThatFrame) {
  menu_on("acc-x", "X", nullptr);
  m->moderation_open = 1;
  frames(body, 3);
  EXPECT_TRUE(shows("Nobody is ignored or blocked.")) << text();
  moderation_set("acc-1", "Ann", 1);
  moderation_set("acc-2", "", 2);
  moderation_set("acc-3", "Cid", 1);
  frames(body, 2);
  EXPECT_TRUE(shows("Ann") && shows("(unknown)") && shows("Cid")) << text();
  EXPECT_TRUE(shows("Blocked"));
  click("Remove");  // the first row's
  EXPECT_EQ(moderation_state("acc-1"), 0);
  EXPECT_EQ(moderation_count(), 2);
  EXPECT_FALSE(shows("(unknown)") || shows("Cid")) << "no further row in that frame: " << text();
  frames(body, 1);
  EXPECT_TRUE(shows("(unknown)") && shows("Cid")) << text();
  EXPECT_FALSE(shows("Ann"));
  click("Close");
  EXPECT_EQ(m->moderation_open, 0);
}

}  // namespace
