// The player menu with the moderation and report dialogs, the automatch
// windows and the Player Name dialog over the fake netplay service in a
// headless frame.
#include "launcher/netplay/automatch_panel.h"
#include "launcher/netplay/moderation.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/netplay/player_name_dialog.h"
#include "tests/launcher/netplay/dialog_fixture.h"

namespace {

// Drives the netplay dialogs with simulated clicks, hovers and keys, then checks what is drawn,
// what the model m holds and which calls the fake service logged. A fixture keeps its draw calls
// in body, and the tests pass body to frames, because ImGui needs further frames to lay out a
// window or react to input. The fake's fields stand for the service's side, so changing them
// between frames plays a change of state. Dialogs are opened by flags in m, read while drawing, so
// a test may set a flag after body was made.
class PlayerMenu : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The moderation functions take no model, so their list lives outside m and a fresh m alone
    // does not reset it.
    moderation_load(".");
    offer_service();
    // Mode 1 is the LAN mode, in which the menu stays shut; the tests of its items need 2.
    m->netplay_front.network_mode = 2;
  }
  // A name the menu belongs to, then the menu.
  void menu_on(const char* account, const char* name, const char* message) {
    // The captures copy pointers, not text, so account, name and message must outlive every later
    // frame. The callers pass string literals or null.
    body = [=, this] {
      ImGui::SetCursorScreenPos(ImVec2(40, 40));
      // The menu call gets no item id, so it has to follow directly on the button it belongs to;
      // an item drawn between the two would take the button's place.
      ImGui::Button("##name", ImVec2(120, 20));
      draw_player_menu(m, &theme, account, name, message);
      // The menu only sets moderation_open or report_open. The two dialogs are drawn in the same
      // body so that a choice in the menu shows its window in the frames after it.
      draw_moderation_dialog(m, &theme);
      draw_report_message_dialog(m, &theme);
    };
    frames(body, 2);
  }
  void open_menu() {
    // ImGui counts mouse buttons from 0 for the left one, so 1 is a right click. The popup it
    // opens needs further frames before its items can be found.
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
  // The button's own label is hidden by its ## prefix, so "Bea" could only come from the menu's
  // header.
  EXPECT_FALSE(shows("Bea"));
}

TEST_F(PlayerMenu, WithoutAnAccountOnlyTheHeaderAndTheExplanation) {
  // Null and the empty string both mean that there is no account. The name is empty too, so the
  // header falls back to "Player".
  for (const char* account : {(const char*)nullptr, ""}) {
    menu_on(account, "", "msg-1");
    open_menu();
    EXPECT_TRUE(shows("Player")) << text();
    EXPECT_TRUE(shows("Signed-out players cannot be ignored:"));
    EXPECT_TRUE(shows("there is no account to remember."));
    EXPECT_FALSE(seen("Ignore Player"));
    EXPECT_FALSE(seen("Moderation list..."));
    EXPECT_FALSE(seen("Report Message..."));
    // Escape closes the menu before the next round right-clicks again. Press and release go into
    // separate frames, and the release is needed: a key still held down would give the next round
    // no new press.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
    frames(body, 1);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    frames(body, 1);
  }
}

// The stored state is one number, 0 for neither, 1 for ignored and 2 for blocked, so a player is
// never both. Picking the item that matches the state clears it, as in {1, "Ignore Player", 0},
// while Block on an ignored player goes from 1 straight to 2. Ignore on a blocked player has its
// own test, since that item is disabled.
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

// Block includes ignore, so a working Ignore item could only lower the state from 2 to 1 here. The
// tooltip has to appear on a disabled item, which ImGui's plain hover query does not report.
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

// Two conditions must both hold for the report item: a message id that is neither null nor empty,
// and a filled slot 98. The table breaks them one at a time. The moderation list item does not
// depend on either.
TEST_F(PlayerMenu, ReportIsOfferedOnlyForChatLinesOfAServiceThatTakesReports) {
  struct Case {
    const char* message;
    bool slot;
    bool offered;
  } cases[] = {{nullptr, true, false}, {"", true, false}, {"msg-9", false, false}, {"msg-9", true, true}};
  for (const Case& c : cases) {
    // The slots keep their contents from round to round, so slot 98 is emptied first and
    // script_dialogs fills it again where the row asks for it.
    fake.slots[98] = nullptr;
    if (c.slot) fake.script_dialogs();
    menu_on("acc-1", "Bea", c.message);
    open_menu();
    EXPECT_EQ(seen("Report Message..."), c.offered) << (c.message ? c.message : "none") << c.slot;
    EXPECT_TRUE(seen("Moderation list..."));
    click("Moderation list...");
    EXPECT_EQ(m->moderation_open, 1);
    frames(body, 2);
    // Without this the list window would still be open over the menu in the next round.
    click("Close");
  }
}

TEST_F(PlayerMenu, AReportFillsTheDialogAndItsOutcomes) {
  // Leftovers of an earlier report, to show that opening the dialog from the menu resets reason
  // and note. The empty name passed below also makes the target read "Player".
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

  // Written straight into the model, since the dialog takes reason and note from m when it sends.
  // Reason 5 goes out as the word cheating_claim, not as a number.
  m->report_reason = 5;
  launcher_copy_text(m->report_note, sizeof m->report_note, "spoilers");
  // Any call that returns 1 here counts as failed and 0 as sent.
  fake.report_result = 1;
  click("Send Report");
  // An assertion that ends the test, because log.back() below needs a log that is not empty.
  ASSERT_EQ(fake.logged("report_message(").size(), 1u);
  EXPECT_EQ(fake.log.back(), "report_message(msg-9,1,cheating_claim,spoilers)");
  EXPECT_STREQ(m->report_error, "Could not send the report. Are you still connected?");
  // A failed report keeps the dialog open with reason and note untouched, so the second click can
  // send the same report again.
  EXPECT_EQ(m->report_reason, 5);
  EXPECT_STREQ(m->report_note, "spoilers");
  EXPECT_EQ(m->report_open, 1);
  // The click stores the error; one more frame draws it.
  frames(body, 1);
  EXPECT_TRUE(shows("Could not send the report. Are you still connected?"));

  fake.report_result = 0;
  click("Send Report");
  EXPECT_EQ(m->report_open, 0);
  EXPECT_STREQ(m->netplay_status, "Report sent to the moderation queue.");
  frames(body, 2);
  EXPECT_FALSE(seen("Send Report"));
}

// 7 and -1 lie beyond the two ends of the reason table. Drawing the dialog already sets the index
// back to 0, so the text shown and the reason sent later agree.
TEST_F(PlayerMenu, AReasonOutsideTheTableReadsHarassment) {
  for (int32_t reason : {7, -1}) {
    menu_on("acc-1", "Bea", "msg-1");
    // Opened through the flag and not through the menu, which would set the reason to 0 itself and
    // hide the case under test.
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

// Each half lacks one thing: first the id is set and slot 98 is empty, then the slot is back and
// the id is empty. Either lack alone keeps the button disabled.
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

// Removing an entry shortens the list that is being drawn, so the rows end at the click. With Ann,
// (unknown) and Cid listed, the click's frame shows neither of the two behind Ann, and the next
// frame shows both.
TEST_F(PlayerMenu, TheModerationListRemovesTheFirstEntryAndDrawsNoMoreThatFrame) {
  menu_on("acc-x", "X", nullptr);
  m->moderation_open = 1;
  frames(body, 3);
  EXPECT_TRUE(shows("Nobody is ignored or blocked.")) << text();
  moderation_set("acc-1", "Ann", 1);
  // An entry stored without a name is still listed, as "(unknown)", so that it can be removed.
  moderation_set("acc-2", "", 2);
  moderation_set("acc-3", "Cid", 1);
  frames(body, 2);
  EXPECT_TRUE(shows("Ann") && shows("(unknown)") && shows("Cid")) << text();
  EXPECT_TRUE(shows("Blocked"));
  click("Remove#0");  // the first row's
  EXPECT_EQ(moderation_state("acc-1"), 0);
  EXPECT_EQ(moderation_count(), 2);
  EXPECT_FALSE(shows("(unknown)") || shows("Cid")) << "no further row in that frame: " << text();
  frames(body, 1);
  EXPECT_TRUE(shows("(unknown)") && shows("Cid")) << text();
  EXPECT_FALSE(shows("Ann"));
  click("Close");
  EXPECT_EQ(m->moderation_open, 0);
}

// Two windows with different owners: the queue window opens by m->automatch_open, while the match
// window follows the fake's automatch state. There 2 is an offer to answer, 3 an accepted one that
// waits for the other player, and 1 has no offer to show.
class Automatch : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    offer_service();
    body = [this] { draw_automatch_panel(m, &theme); };
    std::snprintf(fake.match.opponent_name, sizeof fake.match.opponent_name, "Bea");
    std::snprintf(fake.match.opponent_handle, sizeof fake.match.opponent_handle, "bea");
    fake.match.latency_ms = 40;
    fake.match.auto_decline_seconds = 12;
  }
  // Finds a text colour by looking for vertices of that colour in the window's draw list. A window
  // that is not drawn also gives false, so check its text first.
  bool match_window_has(const ThemeRgba& colour) {
    const ImDrawList* l = window_list("Match found");
    return l && has_vertex_of(l, qvx_color_u32(colour));
  }
  std::function<void()> body;
};

TEST_F(Automatch, WithoutAServiceNothingIsDrawnEvenWhenAsked) {
  m->netplay_offered = 0;
  m->netplay_service = nullptr;
  m->automatch_open = 1;
  frames(body);
  EXPECT_EQ(text(), "");
  // ImGui keeps a record of a window once it has been begun, so null shows that it was never
  // begun, not merely that it is hidden.
  EXPECT_EQ(ImGui::FindWindowByName("Automatch"), nullptr);
}

TEST_F(Automatch, QueuesShowTheirLabelOrIdAndJoinCloses) {
  // The empty label makes the row show the id instead. Joining sends the id in either case: a
  // click on "Casual" logs join_automatch(casual).
  fake.add_queue("ranked-1v1", "", "Best of 3", "1.1");
  fake.add_queue("casual", "Casual");
  m->automatch_open = 1;
  frames(body);
  EXPECT_TRUE(seen("ranked-1v1")) << text();
  EXPECT_TRUE(seen("Casual"));
  EXPECT_TRUE(shows("Best of 3") && shows("Release 1.1"));
  EXPECT_FALSE(shows("This server has no automatch queues."));
  click("Casual");
  EXPECT_EQ(fake.log.back(), "join_automatch(casual)");
  EXPECT_EQ(m->automatch_open, 0);
  frames(body, 2);
  EXPECT_FALSE(seen("Casual"));
}

// A service without slot 102 counts as one with 0 queues and gets the line. A count of -1 is told
// apart from 0 and shows no such line, yet the window still opens and can be cancelled.
TEST_F(Automatch, QueueCountsWithoutQueues) {
  struct Case {
    int32_t count;
    bool slot;
    bool no_queues_line;
  } cases[] = {{0, true, true}, {0, false, true}, {-1, true, false}};
  for (const Case& c : cases) {
    // Puts slot 102 back after a round that emptied it.
    fake.script_dialogs();
    fake.queue_count = c.count;
    if (!c.slot) fake.slots[102] = nullptr;
    m->automatch_open = 1;
    frames(body);
    EXPECT_EQ(shows("This server has no automatch queues."), c.no_queues_line) << c.count << c.slot;
    click("Cancel");
    EXPECT_EQ(m->automatch_open, 0);
  }
}

// The countdown changes colour between 6 and 5 seconds. A latency of 0 is a real value and reads
// "~0 ms", while anything below 0 in the table reads "unknown". Seconds are printed as they come,
// so -3 gives "Auto-declines in -3s".
TEST_F(Automatch, TheOfferShowsItsDetails) {
  struct Case {
    int32_t latency, seconds;
    const char* latency_line;
    bool warn;
  } cases[] = {{40, 6, "Estimated latency: ~40 ms", false},
               {0, 5, "Estimated latency: ~0 ms", true},
               {-1, 0, "Estimated latency: unknown", true},
               {-7, -3, "Estimated latency: unknown", true}};
  fake.automatch = 2;
  for (const Case& c : cases) {
    fake.match.latency_ms = c.latency;
    fake.match.auto_decline_seconds = c.seconds;
    frames(body);
    EXPECT_TRUE(shows(c.latency_line)) << text();
    EXPECT_TRUE(shows("Auto-declines in " + std::to_string(c.seconds) + "s")) << text();
    EXPECT_TRUE(shows("Bea") && shows("@bea"));
    EXPECT_EQ(match_window_has(theme.warn), c.warn) << c.seconds;
    // In a warning row no vertex of the whole window may have theme.text, so a further line drawn
    // in that colour would break these rows.
    EXPECT_EQ(match_window_has(theme.text), !c.warn) << c.seconds;
  }
  click("Accept");
  EXPECT_EQ(fake.log.back(), "answer_automatch(1)");
  click("Decline");
  EXPECT_EQ(fake.log.back(), "answer_automatch(0)");
  frames(body);
  EXPECT_TRUE(seen("Accept")) << "the window follows the service's state, not the answer";
}

TEST_F(Automatch, AcceptedWithoutDetailsWaitsForTheOtherPlayer) {
  fake.automatch = 3;
  for (int filled : {0, 1}) {
    // Without details from the service the panel says "An opponent is ready." in their place. With
    // filled at 1 there are details, though the name is empty, and that line stays away.
    fake.match_filled = filled;
    fake.match.opponent_name[0] = 0;
    frames(body);
    EXPECT_TRUE(shows("Waiting for the other player to accept...")) << text();
    EXPECT_FALSE(seen("Accept"));
    EXPECT_EQ(shows("An opponent is ready."), filled == 0);
  }
}

TEST_F(Automatch, ADroppedOfferClosesAndTheNextOpensAgain) {
  fake.automatch = 2;
  frames(body);
  ASSERT_TRUE(seen("Accept"));
  EXPECT_EQ(m->automatch_match_latch, 1);
  fake.automatch = 1;
  // The latch is checked directly after this draw, before more frames run: it has to drop to 0 as
  // soon as the offer is gone, ready for the next one.
  draw(body);
  EXPECT_EQ(m->automatch_match_latch, 0);
  frames(body, 2);
  EXPECT_FALSE(seen("Accept"));
  EXPECT_FALSE(shows("Bea"));
  fake.automatch = 2;
  frames(body);
  EXPECT_TRUE(seen("Accept")) << "the next offer opens the window again";
  fake.slots[106] = nullptr;  // no state slot: no offer
  frames(body);
  EXPECT_FALSE(seen("Accept"));
  EXPECT_EQ(m->automatch_match_latch, 0);
}

// Three texts matter here: the editor text in the field, the stored m->player_name, and the lobby
// name derived from it. The tests check which of them Save, Cancel and the sign-in state change.
class PlayerName : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    m->player_name_open = 1;
    body = [this] { draw_player_name_dialog(m, &theme); };
  }
  // Fills the buffer without a keystroke, so nothing that reacts to typing runs; use type for
  // that. An active ImGui text field works on its own copy, so call this while the field is not
  // being edited.
  void edit(const char* text) {
    launcher_copy_text(m->netplay_front.name_editor_text, sizeof m->netplay_front.name_editor_text, text);
  }
  std::function<void()> body;
};

TEST_F(PlayerName, WithoutAServiceOnlyTheNameAndSavingStoresIt) {
  frames(body);
  // Comparing the whole text also proves that no account or sign-in line is drawn.
  EXPECT_EQ(text(), "Player Name\nPlayer name\n{ }\n[ Cancel ] [ Save ]") << text();
  EXPECT_TRUE(disabled("Save"));
  press_enter("##player_name");
  EXPECT_EQ(m->player_name_open, 1) << "Enter on an empty field does nothing";
  edit("Ada");
  click("Save");
  EXPECT_STREQ(m->player_name, "Ada");
  EXPECT_EQ(m->player_name_open, 0);
  EXPECT_STREQ(m->lobby_name, "Ada's Lobby");
}

// Cancel depends on the stored name. Without one it leaves the netplay view, clears the forced
// flag and empties the field.
TEST_F(PlayerName, CancelWithoutANameReturnsToTheDashboard) {
  m->current_view = LAUNCHER_VIEW_NETPLAY;
  m->player_name_forced = 1;
  edit("typed");
  frames(body);
  click("Cancel");
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_DASHBOARD);
  EXPECT_EQ(m->player_name_forced, 0);
  EXPECT_STREQ(m->netplay_front.name_editor_text, "");

  // With a stored name Cancel leaves the view and the forced flag alone and only puts "Ada" back
  // over the typed text.
  launcher_copy_text(m->player_name, sizeof m->player_name, "Ada");
  m->current_view = LAUNCHER_VIEW_NETPLAY;
  m->player_name_forced = 1;
  m->player_name_open = 1;
  edit("typed");
  frames(body);
  click("Cancel");
  EXPECT_EQ(m->current_view, LAUNCHER_VIEW_NETPLAY);
  EXPECT_EQ(m->player_name_forced, 1);
  EXPECT_STREQ(m->netplay_front.name_editor_text, "Ada") << "the field is restored";
}

// A lobby name counts as the default when it is empty or matches the one made from the old player
// name. Going from Ada to Bea, "Ada's Lobby" becomes "Bea's Lobby", and "Friday" stays.
TEST_F(PlayerName, TheLobbyNameFollowsOnlyWhileItIsTheDefault) {
  offer_service();
  struct Case {
    const char* lobby;
    const char* after;
  } cases[] = {{"", "Bea's Lobby"}, {"Ada's Lobby", "Bea's Lobby"}, {"Friday", "Friday"}};
  for (const Case& c : cases) {
    // The round before stored "Bea"; without this reset "Ada's Lobby" would no longer be the old
    // name's default.
    launcher_copy_text(m->player_name, sizeof m->player_name, "Ada");
    launcher_copy_text(m->lobby_name, sizeof m->lobby_name, c.lobby);
    m->player_name_open = 1;
    edit("Bea");
    frames(body);
    click("Save");
    EXPECT_STREQ(m->lobby_name, c.after) << c.lobby;
    EXPECT_EQ(fake.log.back(), "set_player_name(Bea)");
  }
}

// The account's display name and the local player name are kept apart: Save sends Cleo to the
// service, and m->player_name stays Ada.
TEST_F(PlayerName, SignedInSavingRenamesTheAccountOnly) {
  offer_service();
  fake.accounts = 1;
  fake.sign_in = 2;
  fake.account = "Bea";
  fake.handle = "bea";
  launcher_copy_text(m->player_name, sizeof m->player_name, "Ada");
  edit("Cleo");
  frames(body);
  EXPECT_TRUE(shows("Signed in as") && shows("@bea") && shows("Display name (other players see this)")) << text();
  fake.rename_result = 1;
  click("Save");
  EXPECT_STREQ(m->player_name_error, "That name can't be used. Please pick another one.");
  EXPECT_EQ(m->player_name_open, 1);
  // The rename comes first, and a refused one must not reach set_player_name. After the second
  // click the log holds two rename attempts but ends with set_player_name(Cleo).
  EXPECT_TRUE(fake.logged("set_player_name").empty());
  fake.rename_result = 0;
  click("Save");
  EXPECT_EQ(fake.logged("set_account_display_name(Cleo)").size(), 2u);
  EXPECT_EQ(fake.log.back(), "set_player_name(Cleo)");
  EXPECT_STREQ(m->player_name, "Ada");
  EXPECT_EQ(m->player_name_open, 0);
}

TEST_F(PlayerName, SignInStartFailures) {
  offer_service();
  fake.accounts = 1;
  struct Case {
    int32_t result;
    const char* service_text;
    const char* message;
  } cases[] = {{1, "Browser missing", "Browser missing"},
               {1, "", "Could not start the sign-in."},
               {1, nullptr, "Could not start the sign-in."},
               {0, "ignored", ""}};
  for (const Case& c : cases) {
    fake.sign_in_start = c.result;
    fake.sign_in_error = c.service_text;
    // An old error, so that each row shows it being replaced, or cleared when the start succeeds.
    // Null and empty service texts both give the general message.
    launcher_copy_text(m->player_name_error, sizeof m->player_name_error, "stale");
    frames(body);
    click("Sign in with Discord");
    EXPECT_STREQ(m->player_name_error, c.message);
  }
  // From here the sign-in's state changes, not the result of starting it. State 3 shows the
  // service's error without a click, and state 1 takes the button away while the browser step is
  // pending.
  fake.sign_in = 3;
  fake.sign_in_error = "Denied by the user";
  frames(body);
  EXPECT_TRUE(shows("Denied by the user"));
  fake.sign_in = 1;
  frames(body);
  EXPECT_TRUE(shows("Waiting for Discord")) << text();
  EXPECT_FALSE(seen("Sign in with Discord"));
}

TEST_F(PlayerName, AnEditHidesTheErrorAtOnce) {
  offer_service();
  fake.rejected = {"Rude"};
  edit("Rude");
  frames(body);
  click("Save");
  EXPECT_STREQ(m->player_name_error, "That name can't be used. Please pick another one.");
  frames(body, 1);
  EXPECT_TRUE(shows("That name can't be used."));
  // Typed and not set through edit, because the keystroke is what clears the error. The text is
  // gone in the same frame, without another Save.
  type("##player_name", "x");
  EXPECT_STREQ(m->player_name_error, "");
  EXPECT_FALSE(shows("That name can't be used.")) << text();
  EXPECT_EQ(m->player_name_open, 1);
}

TEST_F(PlayerName, EveryDialogInEveryStateWithoutAsserts) {
  // One frame of all the dialogs together in each service state; the
  // fixture fails on any library assert or recovered error.
  for (int service = 0; service < 2; ++service)
    for (int32_t sign_in = 0; sign_in < 4; ++sign_in)
      for (int32_t automatch = 0; automatch < 4; ++automatch) {
        // The offer is not taken back, so the order of the outer loop matters: the first 16 rounds
        // run without a service, the next 16 with one.
        if (service) offer_service();
        fake.accounts = 1;
        fake.sign_in = sign_in;
        fake.automatch = automatch;
        m->netplay_front.network_mode = 2;
        frames([this] {
          draw_player_name_dialog(m, &theme);
          draw_automatch_panel(m, &theme);
          draw_moderation_dialog(m, &theme);
          draw_report_message_dialog(m, &theme);
          ImGui::Button("##name");
          draw_player_menu(m, &theme, "acc", "Bea", "msg");
        }, 2);
      }
}

}  // namespace
