// The play footer drawn headless: in the main frame over this title's fake
// host (PLAY, its refusal, the side button, the dashboard and settings
// extras, the default focus and the focus shortcut), and the netplay view's
// actions without a service and over the fake netplay service, in bands of
// a chosen width.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/gate.h"
#include "launcher/netplay/play_footer_state.h"
#include "tests/launcher/frame/frame_fixture.h"

namespace {

// The id an item of the main frame's footer has.
ImGuiID launcher_item(const char* label) {
  // An item's id is hashed from its window's, so the label has to be looked up in the footer's
  // child window. Before the footer has been drawn there is no such window and the result is 0,
  // which is also NavId's value for no focus.
  ImGuiWindow* w = child_window("footer");
  return w ? w->GetID(label) : 0;
}

// Draws the launcher's whole main frame over the fake host, without a window on screen. Tests
// change the model that m_ points to directly, draw again and then ask f_ which items and texts
// appeared.
class Footer : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
  }
  // A fresh frame's items only.
  void fresh() {
    // The fixture keeps the items it has recorded. Without forgetting them, has() would still find
    // a button from before the model changed, and the checks for a missing item would mean
    // nothing.
    f_.forget_items();
    f_.frame();
  }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
};

TEST_F(Footer, AVerifiedImagePlaysFromTheRightEdgeOfTheBand) {
  verified_image(m_);
  f_.frame();
  ASSERT_TRUE(f_.has("##play"));
  const ImRect play = f_.rect("##play");
  const float pad = ImGui::GetStyle().WindowPadding.x;
  EXPECT_NEAR(play.Max.x, 1100.0f - pad, 0.5f);
  EXPECT_NEAR(play.GetWidth(), 210.0f, 0.5f);
  EXPECT_NEAR(play.GetHeight(), 46.0f, 0.5f);
  EXPECT_TRUE(f_.click("##play"));
  EXPECT_TRUE(launcher_launch_requested(m_)) << "the click went through launcher_try_play";
  // The pointer rests on the same button, which would explain itself if it were merely refused.
  f_.hover(play.GetCenter(), [&] { f_.draw(); });
  EXPECT_FALSE(f_.drew("Select")) << "a launch under way has no tooltip";
}

TEST_F(Footer, WithoutAnImageTheButtonSaysWhyAndAClickOpensTheOfferedSetup) {
  f_.frame();
  // Kept as a position because the later clicks go to the place, whatever the button does there.
  const ImVec2 at = f_.rect("##play").GetCenter();
  f_.hover(at, [&] { f_.draw(); });
  EXPECT_TRUE(f_.drew("Select a valid ROM first")) << f_.text();
  f_.click(at);
  EXPECT_FALSE(launcher_launch_requested(m_));
  EXPECT_EQ(m_->setup_wizard_open, 0) << "this title offers no first-run setup";
  // A click on the refused button has one effect, and only under this flag: it opens the setup
  // wizard. The same click a moment earlier changed nothing.
  m_->codegen_offered = 1;
  f_.click(at);
  EXPECT_EQ(m_->setup_wizard_open, 1);
  EXPECT_FALSE(launcher_launch_requested(m_));
}

TEST_F(Footer, AVerificationDetailGivesTheTwoLineTooltip) {
  verified_image(m_);
  // Overrides the verdict verified_image() has just set, so everything else about the image stays
  // in order and the verification is the one reason left.
  m_->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
  launcher_copy_text(m_->verdict_message, sizeof m_->verdict_message, "The dump's header was changed.");
  f_.frame();
  f_.hover(f_.rect("##play").GetCenter(), [&] { f_.draw(); });
  EXPECT_TRUE(f_.drew("ROM not verified")) << f_.text();
  EXPECT_TRUE(f_.drew("The dump's header was changed."));
}

TEST_F(Footer, InGameQuitGameStandsLeftOfPlayAndQuits) {
  verified_image(m_);
  m_->ingame_mode = 1;
  f_.frame();
  ASSERT_TRUE(f_.has("QUIT GAME"));
  EXPECT_FALSE(f_.has("NETPLAY"));
  // The gap of 12 and the width of 170 checked here make up, with PLAY's 210, the offset of 392
  // from the right edge that footer_geometry uses for the side button.
  EXPECT_NEAR(f_.rect("QUIT GAME").Max.x + 12.0f, f_.rect("##play").Min.x, 0.5f);
  EXPECT_NEAR(f_.rect("QUIT GAME").GetWidth(), 170.0f, 0.5f);
  EXPECT_FLOAT_EQ(f_.rect("QUIT GAME").Min.y, f_.rect("##play").Min.y) << "one row";
  EXPECT_TRUE(f_.click("QUIT GAME"));
  // Action 2 is how the model records that the player quits the game.
  EXPECT_EQ(m_->action, 2);
}

TEST_F(Footer, NetplayShowsOnlyInTheFirstViewsWithNetplayAndLeadsToTheModeView) {
  FakeNetplay net;
  m_->netplay_offered = 1;
  m_->netplay_service = net.table();
  // Named, so the lobby browser of view 3 does not ask for a name first.
  launcher_copy_text(m_->player_name, sizeof m_->player_name, "Ada");
  // Views 0 to 2 have both NETPLAY and PLAY, while 3 and 8 have neither. The items are forgotten
  // on each round, so a button from the view before cannot count.
  for (int view : {0, 1, 2, 3, 8}) {
    m_->current_view = view;
    fresh();
    EXPECT_EQ(f_.has("NETPLAY"), view <= 2) << view;
    EXPECT_EQ(f_.has("##play"), view != 3 && view != 8) << view;
  }
  m_->netplay_offered = 0;
  m_->current_view = 0;
  fresh();
  EXPECT_FALSE(f_.has("NETPLAY"));
  m_->netplay_offered = 1;
  fresh();
  EXPECT_TRUE(f_.click("NETPLAY"));
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_NETPLAY_MODE);
  fresh();
  EXPECT_FALSE(f_.has("##play")) << "the netplay mode view has no play button";
  // In game the side button becomes QUIT GAME even in this view, where PLAY stays away.
  m_->ingame_mode = 1;
  fresh();
  EXPECT_TRUE(f_.has("QUIT GAME"));
  EXPECT_FALSE(f_.has("##play"));
}

TEST_F(Footer, TheDashboardCheckboxesGoThroughTheirOperations) {
  f_.frame();
  ASSERT_TRUE(f_.has("Skip launcher on boot"));
  EXPECT_FALSE(f_.has("Record replay")) << "not offered";
  m_->replay_recording_offered = 1;
  fresh();
  ASSERT_TRUE(f_.has("Record replay"));
  EXPECT_NEAR(f_.rect("Record replay").Min.x - f_.rect("Skip launcher on boot").Max.x, 18.0f, 0.5f);
  EXPECT_TRUE(f_.click("Record replay"));
  EXPECT_EQ(m_->settings.record_replay, 1);
  // The pointer still rests on the checkbox after the click, so drawing on is enough to bring up
  // its tooltip.
  for (int i = 0; i < 60; ++i) f_.frame();  // the hover delay
  EXPECT_TRUE(f_.drew("Record this session's inputs to a replay file.")) << f_.text();
  // Starts from on because the two directions differ: the first click switches the setting off
  // directly, the second only raises the question and leaves the setting at 0 until it is
  // confirmed.
  m_->settings.skip_launcher = 1;
  EXPECT_TRUE(f_.click("Skip launcher on boot"));
  EXPECT_EQ(m_->settings.skip_launcher, 0) << "turning it off is at once";
  EXPECT_TRUE(f_.click("Skip launcher on boot"));
  EXPECT_EQ(m_->settings.skip_launcher, 0) << "turning it on asks first";
  EXPECT_EQ(m_->skip_launcher_confirm_pending, 1);
  // replay_recording_offered is still 1, so it is the change of system that removes both
  // checkboxes.
  m_->system = launcher_system_profile("ps2");
  fresh();
  EXPECT_FALSE(f_.has("Skip launcher on boot"));
  EXPECT_FALSE(f_.has("Record replay"));
}

TEST_F(Footer, RestoreDefaultsShowsOnTheSettingsViewWhenOffered) {
  // The button needs both the settings view and stored defaults. Each of the first two frames
  // lacks one of them, and the third has both.
  m_->has_default_settings = 1;
  f_.frame();
  EXPECT_FALSE(f_.has("Restore Defaults")) << "not on the dashboard";
  m_->current_view = LAUNCHER_VIEW_SETTINGS;
  m_->has_default_settings = 0;
  fresh();
  EXPECT_FALSE(f_.has("Restore Defaults"));
  m_->has_default_settings = 1;
  fresh();
  ASSERT_TRUE(f_.has("Restore Defaults"));
  EXPECT_NEAR(f_.rect("Restore Defaults").GetWidth(), 150.0f, 0.5f);
  EXPECT_TRUE(f_.click("Restore Defaults"));
  EXPECT_EQ(m_->restore_defaults_requested, 1);
}

TEST_F(Footer, PlayIsTheDefaultFocusWhenTheWindowFirstShows) {
  // Keyboard navigation has to be on before the window first appears, since the default focus is
  // settled at that moment.
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  f_.frame();
  // Dear ImGui applies a default focus at the start of the frame after the one that asked for it,
  // so a single frame would be too early to look.
  f_.frame();
  EXPECT_EQ(GImGui->NavId, launcher_item("##play"));
}

// Backspace with nothing else taking keys: the side button when shown, else
// PLAY.
TEST_F(Footer, BackspaceFocusesTheSideButtonElsePlay) {
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // Press and release get a frame each, so the footer sees the key go down in the first, and the
  // focus it asks for has taken effect by the end of the second.
  const auto press = [&] {
    io.AddKeyEvent(ImGuiKey_Backspace, true);
    f_.frame();
    io.AddKeyEvent(ImGuiKey_Backspace, false);
    f_.frame();
  };
  f_.frame();
  // PLAY may already have the focus by default. Clearing it makes sure that the key press is what
  // puts it there.
  GImGui->NavId = 0;
  press();
  EXPECT_EQ(GImGui->NavId, launcher_item("##play"));
  // After a click on an empty place of the body, as a user's.
  f_.click(ImVec2(700, 600));
  // Without this the next check could pass on a focus that had never left PLAY.
  EXPECT_NE(GImGui->NavId, launcher_item("##play"));
  press();
  EXPECT_EQ(GImGui->NavId, launcher_item("##play")) << "after a click elsewhere";
  EXPECT_FALSE(launcher_launch_requested(m_)) << "focused, not pressed";
  verified_image(m_);
  f_.click(ImVec2(700, 600));
  press();
  EXPECT_EQ(GImGui->NavId, launcher_item("##play")) << "an enabled PLAY";
  EXPECT_FALSE(launcher_launch_requested(m_)) << "focused, not pressed";
  m_->ingame_mode = 1;
  // QUIT GAME has to be drawn once before the key is pressed, so that the shortcut meets a button
  // that already exists.
  f_.frame();
  press();
  EXPECT_EQ(GImGui->NavId, launcher_item("QUIT GAME"));
}

TEST_F(Footer, BackspaceInATextFieldLeavesTheFocusThere) {
  ImGuiIO& io = ImGui::GetIO();
  static char text[32] = "abc";
  ImGuiID field = 0;
  // The focus is requested in the first frame only. Asking again in every frame would put it back
  // on the field and hide the very theft this test looks for.
  bool focus = true;
  const auto body = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1100, 300));
    ImGui::Begin("##host", nullptr, ImGuiWindowFlags_NoDecoration);
    if (focus) ImGui::SetKeyboardFocusHere();
    focus = false;
    ImGui::InputText("##field", text, sizeof text);
    // GetItemID reports the last item submitted, so it has to come directly after the field.
    field = ImGui::GetItemID();
    ImGui::SetCursorPosY(150);
    // The footer shares the window with the field and is drawn after it, so its shortcut is looked
    // at in the same frames in which the field is being edited.
    draw_play_footer(m_, &f_.theme(), 92.0f);
    ImGui::End();
  };
  f_.frame(body);
  // The requested focus reaches the field one frame later, and only then is it active and taking
  // keys.
  f_.frame(body);
  ASSERT_EQ(GImGui->ActiveId, field);
  io.AddKeyEvent(ImGuiKey_Backspace, true);
  f_.frame(body);
  io.AddKeyEvent(ImGuiKey_Backspace, false);
  f_.frame(body);
  // One frame more than the key needs, so that a focus request from the footer would have had time
  // to move the focus.
  f_.frame(body);
  EXPECT_EQ(GImGui->ActiveId, field);
  EXPECT_EQ(GImGui->NavId, field);
  EXPECT_STREQ(text, "") << "the key went to the field (its text was selected on focus)";
}

// The netplay view's band alone, W wide, at the top of a window.
class NetplayFooter : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_host_snes(host_);
    net_.script_dialogs();
    net_.script_automatch();
    // The service goes into the host's configuration before init(), which builds the model from
    // it. Tests that want no service clear the model's own fields afterwards.
    host_.config.netplay_requested = 1;
    host_.config.netplay_service = net_.table();
    m_ = f_.init(host_.get());
    m_->current_view = LAUNCHER_VIEW_NETPLAY;
    m_->player_name[0] = 0;  // no display name until a test gives one
    // The mode lives in the fake service and has to be carried into the model, here and again
    // after a test changes it.
    net_.apply_lobby_mode(m_);
  }
  void band(float width) { width_ = width; }
  void draw() {
    // The band's left edge is at x = 40, which is why the expected positions below are written as
    // 40 plus an offset.
    ImGui::SetNextWindowPos(ImVec2(40, 300));
    ImGui::SetNextWindowSize(ImVec2(width_, 92));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##band", nullptr, ImGuiWindowFlags_NoDecoration);
    // The window takes its padding in Begin, so the zero padding can be dropped at once and the
    // footer is drawn with the usual style.
    ImGui::PopStyleVar();
    draw_play_footer(m_, &f_.theme(), 92.0f);
    ImGui::End();
  }
  void frame() {
    f_.forget_items();
    // The result is dropped: the call is made for its effect on the fake, after a test has changed
    // its fields and before the footer reads them.
    net_.table();
    f_.frame([&] { draw(); });
  }
  bool click(const std::string& label) {
    // The band's own draw function is passed along, as the fixture would otherwise draw the whole
    // main frame.
    return f_.click(label, [&] { draw(); });
  }
  void hover(const std::string& label) {
    // The rectangle comes from an earlier frame, so frame() has to have drawn the item first.
    f_.hover(f_.rect(label).GetCenter(), [&] { draw(); });
  }
  FrameFixture f_;
  FakeHost host_;
  // Refers to a part of host_ and so has to be declared after it.
  FakeNetplay& net_ = host_.netplay;
  LauncherModel* m_ = nullptr;
  float width_ = 1100;
};

TEST_F(NetplayFooter, WithoutAServiceAutomatchIsRefusedAndHostLobbyExplains) {
  m_->netplay_offered = 0;
  m_->netplay_service = nullptr;
  // An old address, so that the check further down can tell a cleared field from one that was
  // never filled.
  launcher_copy_text(m_->lobby_server_address, sizeof m_->lobby_server_address, "old.example:1");
  frame();
  ASSERT_TRUE(f_.has("##np_automatch"));
  EXPECT_NEAR(f_.rect("##np_automatch").Max.x, 40 + 1100, 0.5f);
  hover("##np_automatch");
  EXPECT_TRUE(f_.drew("This build has no automatch support yet")) << f_.text();
  // True says that the item was there and took the click, not that it did something; the unchanged
  // automatch_open shows the refusal.
  EXPECT_TRUE(click("##np_automatch"));
  EXPECT_EQ(m_->automatch_open, 0);
  EXPECT_TRUE(click("##np_host"));
  EXPECT_STREQ(m_->netplay_status, "Mount the supported .cue dump before hosting.");
  EXPECT_EQ(m_->host_lobby_open, 0);
  // With no note the status is the general sentence about the .cue dump. Once the disc has a note
  // of its own, that is shown instead.
  launcher_copy_text(m_->disc_identity.note, sizeof m_->disc_identity.note, "This disc has no netplay identity.");
  EXPECT_TRUE(click("##np_host"));
  EXPECT_STREQ(m_->netplay_status, "This disc has no netplay identity.");
  EXPECT_TRUE(click("Network Settings"));
  EXPECT_EQ(m_->network_settings_open, 1);
  EXPECT_STREQ(m_->lobby_server_address, "") << "no service: an empty address";
  EXPECT_FALSE(f_.has("NETPLAY"));
}

TEST_F(NetplayFooter, At708TheRowIsWideAndAt707TheActionsPopup) {
  // The narrowest band that still holds the whole row. Automatch stands 190 from the right edge,
  // at 708 - 190 = 518 within the band, clear of Refresh at 380.
  band(708);
  frame();
  for (const char* item : {"##np_host", "Network Settings", "Refresh", "##np_automatch"})
    EXPECT_TRUE(f_.has(item)) << item;
  EXPECT_NEAR(f_.rect("Network Settings").Min.x, 40 + 200, 0.5f);
  EXPECT_NEAR(f_.rect("Refresh").Min.x, 40 + 380, 0.5f);
  EXPECT_NEAR(f_.rect("##np_automatch").Min.x, 40 + 708 - 190, 0.5f);
  EXPECT_FALSE(f_.has("Actions##np_footer"));
  band(707);
  frame();
  EXPECT_TRUE(f_.has("Actions##np_footer"));
  EXPECT_FALSE(f_.has("##np_automatch"));
  // The popup's rows exist only once it is open. They carry plain labels, such as "Host Lobby",
  // where the wide row has ids such as "##np_host".
  EXPECT_TRUE(click("Actions##np_footer"));
  for (const char* row : {"Host Lobby", "Network Settings", "Refresh", "\xE2\x9A\xA1 Automatch"})
    EXPECT_TRUE(f_.has(row)) << row << f_.text();
  EXPECT_TRUE(click("Host Lobby"));
  EXPECT_EQ(m_->player_name_open, 1) << "no display name yet";
}

TEST_F(NetplayFooter, QueuedShowsTheTimeAndTheWaitingCaptionOnlyWhenWide) {
  // 125 seconds appear as 2:05 in the label checked at the end.
  net_.automatch = 1;
  net_.automatch_seconds = 125;
  net_.automatch_waiting = 3;
  frame();
  EXPECT_TRUE(f_.drew("3 waiting")) << f_.text();
  hover("##np_automatch");
  EXPECT_TRUE(f_.drew("Others are waiting in this queue - click to leave"));
  // While queued the same button leaves the queue, so the log shows a leave and not a second join.
  EXPECT_TRUE(click("##np_automatch"));
  EXPECT_EQ(net_.logged("leave_automatch").size(), 1u);
  net_.automatch = 0;
  frame();
  EXPECT_FALSE(f_.drew("3 waiting")) << "only while queued";
  net_.automatch = 1;
  // Still queued with 3 waiting, but 600 is below the 708 the row needs, so the label moves into
  // the popup and the caption is left out.
  band(600);
  frame();
  EXPECT_TRUE(click("Actions##np_footer"));
  EXPECT_TRUE(f_.has("\xE2\x9A\xA1 Queued 2:05")) << f_.text();
  EXPECT_FALSE(f_.drew("3 waiting")) << "no caption in the narrow layout";
}

TEST_F(NetplayFooter, SeveralQueuesOpenThePanelAndOneOrNoneJoinsTheDefault) {
  for (int queues : {0, 1, 2, 3}) {
    net_.queues.clear();
    net_.queue_count = 0;
    for (int i = 0; i < queues; ++i) net_.add_queue(("q" + std::to_string(i)).c_str(), "Queue");
    // The log and the open flag carry over from the round before, and either could make this
    // round's check pass or fail wrongly.
    net_.log.clear();
    m_->automatch_open = 0;
    frame();
    EXPECT_TRUE(click("##np_automatch"));
    EXPECT_EQ(m_->automatch_open, queues > 1 ? 1 : 0) << queues;
    EXPECT_EQ(net_.logged("join_automatch").size(), queues > 1 ? 0u : 1u) << queues;
    if (queues <= 1 && !net_.logged("join_automatch").empty()) {
      // The empty parentheses show that no queue was named, even when exactly one, "q0", is on
      // offer.
      EXPECT_EQ(net_.logged("join_automatch")[0], "join_automatch()") << "the default queue";
    }
  }
}

TEST_F(NetplayFooter, AnOfferWaitingDisablesAutomatch) {
  // State 2 is an offer to be answered. The click must not join a queue behind it.
  net_.automatch = 2;
  frame();
  EXPECT_TRUE(click("##np_automatch"));
  EXPECT_TRUE(net_.logged("join_automatch").empty());
  hover("##np_automatch");
  EXPECT_TRUE(f_.drew("Answer the match offer to continue"));
}

TEST_F(NetplayFooter, LanModeOffersJoinDirectInsteadOfAutomatch) {
  // Set in the fake first and then applied, since the footer reads the mode from the model.
  net_.lobby_mode = 1;
  net_.apply_lobby_mode(m_);
  frame();
  EXPECT_FALSE(f_.has("##np_automatch"));
  ASSERT_TRUE(f_.has("Join Direct"));
  EXPECT_TRUE(click("Join Direct"));
  EXPECT_EQ(m_->join_direct_open, 1);
  // Hosting a LAN lobby: the dialog's LAN choice, no server connection.
  launcher_copy_text(m_->player_name, sizeof m_->player_name, "Ada");
  EXPECT_TRUE(click("##np_host"));
  // Type 1 is the dialog's LAN choice, taken over from the lobby mode; with a server the same
  // click leaves it at 0.
  EXPECT_EQ(m_->netplay_front.host_lobby_type, 1);
  EXPECT_EQ(m_->host_lobby_open, 1);
}

TEST_F(NetplayFooter, HostLobbyAsksForANameFirstThenFillsTheDialog) {
  frame();
  EXPECT_TRUE(click("##np_host"));
  EXPECT_EQ(m_->player_name_open, 1);
  EXPECT_EQ(m_->host_lobby_open, 0);
  // Nothing here answers the name dialog, so its flag is cleared by hand and the name is written
  // straight into the model.
  m_->player_name_open = 0;
  launcher_copy_text(m_->player_name, sizeof m_->player_name, "Ada");
  // A password left from an earlier lobby has to be gone when the dialog opens, while a lobby name
  // already given is kept. Only an empty name is filled in, "Ada" giving "Ada's Lobby".
  launcher_copy_text(m_->host_password, sizeof m_->host_password, "secret");
  EXPECT_TRUE(click("##np_host"));
  EXPECT_STREQ(m_->lobby_name, "Ada's Lobby");
  EXPECT_STREQ(m_->host_password, "");
  EXPECT_EQ(m_->host_lobby_open, 1);
  EXPECT_EQ(m_->netplay_front.host_lobby_type, 0);
  // A lobby name the user gave stays.
  launcher_copy_text(m_->lobby_name, sizeof m_->lobby_name, "Friday night");
  EXPECT_TRUE(click("##np_host"));
  EXPECT_STREQ(m_->lobby_name, "Friday night");
}

TEST_F(NetplayFooter, NetworkSettingsTakesTheServiceAddressAndRefreshReloads) {
  net_.server_url = "lobby.example:7000";
  frame();
  EXPECT_TRUE(click("Network Settings"));
  EXPECT_EQ(m_->network_settings_open, 1);
  EXPECT_STREQ(m_->lobby_server_address, "lobby.example:7000");
  hover("Refresh");
  EXPECT_TRUE(f_.drew("Reload server lobbies and rescan LAN/Direct IP"));
  // Drawing the view may already have asked for the list, so the flag is cleared to make sure the
  // click is what sets it.
  m_->netplay_front.lobby_list_requested = 0;
  EXPECT_TRUE(click("Refresh"));
  EXPECT_EQ(m_->netplay_front.lobby_list_requested, 1);
}

// Every view of the footer, in and out of game, with and without a
// service, through the main frame: the fixture fails on any library assert.
TEST(FooterViews, EveryViewDrawsWithoutAnAssert) {
  for (bool service : {false, true})
    for (bool in_game : {false, true})
      for (int view : {0, 1, 2, 3, 7, 8}) {
        // Each of the 24 combinations gets a fixture and a host of its own, so no focus, popup or
        // model state passes from one to the next.
        FrameFixture f;
        FakeHost host;
        fake_host_snes(host);
        host.netplay.script_dialogs();
        host.netplay.script_automatch();
        if (service) {
          host.config.netplay_requested = 1;
          host.config.netplay_service = host.netplay.table();
        }
        LauncherModel* m = f.init(host.get());
        m->ingame_mode = in_game;
        m->current_view = view;
        for (int i = 0; i < 3; ++i) f.frame();
        // Also sends the focus shortcut through each layout, including those with neither PLAY nor
        // a side button to take the focus.
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Backspace, true);
        f.frame();
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Backspace, false);
        f.frame();
        // PLAY depends on the view alone. The service and the game state are printed with a
        // failure but must make no difference.
        EXPECT_EQ(f.has("##play"), view != 3 && view != 7 && view != 8) << view << service << in_game;
      }
}

}  // namespace
