// The lobby browser, the chat panels and the lobby menu bar drawn headless
// over the fake netplay service (put into the model before the first
// draw), read back through the frame's items and texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "launcher/netplay/chat_panel.h"
#include "launcher/netplay/lobby_browser.h"
#include "launcher/netplay/lobby_menu_bar.h"
#include "launcher/netplay/moderation.h"
#include "launcher/text/emoji_text.h"
#include "tests/launcher/netplay/dialog_fixture.h"

namespace {

// Tests of the netplay pages that sit around a room. Each test scripts the fake service and the
// model, draws one or more frames through a helper that returns a draw function, and then checks
// the drawn items and texts, the model's buffers or the calls the fake logged. All state is shared
// through fake and m, so a test can change a value between two draws of the same page and see what
// the page makes of it. What the pages keep outside the model is reset in SetUp, before the first
// draw.
class LobbyPages : public DialogTest {
 protected:
  // The reset takes no model, so what it clears lives outside m and would otherwise carry over
  // into the next test. The values set after it describe a signed-in player with a game image, and
  // each test then takes away only what it is about.
  void SetUp() override {
    DialogTest::SetUp();
    fake.script_lobby();
    offer_service();
    moderation_load(".");
    lobby_browser_reset_for_test();
    launcher_copy_text(m->player_name, sizeof m->player_name, "Ada");
    m->game_image_chosen = 1;
    // Mode 2 is the one in which the online list and the server chat can show; the LAN test
    // switches to 1 and expects neither.
    m->netplay_front.network_mode = 2;
    fake.sign_in = 2;
    fake.account = "Ada";
  }
  // A region of the given size holding the browser.
  std::function<void()> browser(float w = 1000, float h = 700) {
    // The size is captured by value, because the function is drawn after browser() has returned.
    // The default 1000 by 700 is large enough for both the online panel and the chat.
    return [=, this] {
      ImGui::BeginChild("host", ImVec2(w, h));
      draw_lobby_browser(m, &theme);
      ImGui::EndChild();
    };
  }
  std::function<void()> server_chat() {
    return [=, this] {
      ImGui::BeginChild("chat_host", ImVec2(600, 300));
      // The service is read anew at each draw and used without a null check, so this helper needs
      // a service in the model.
      const NetplayService* s = m->netplay_service;
      const ChatOps ops{s->user, s->send_server_chat, s->server_chat_count, s->get_server_chat};
      draw_chat_panel(m, &theme, ops, "server_chat", "SERVER CHAT", "Nothing yet.", "Say something", "Chat failed.",
                      m->server_chat_input, sizeof m->server_chat_input, &m->server_chat_seen,
                      &m->server_chat_refocus);
      ImGui::EndChild();
    };
  }
  std::function<void()> menu_bar() {
    return [=, this] { draw_lobby_menu_bar(m, &theme, ImVec2(10, 0), 700, 46, 1000); };
  }
  // The child window whose name holds the id, or null.
  static ImGuiWindow* child(const char* id) {
    // ImGui keeps windows of earlier frames in this list, so Active is what tells a window drawn
    // now from one that has gone. A substring is compared because a child window's full name also
    // holds its parent's name and a hash.
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::strstr(w->Name, id) && w->Active) return w;
    return nullptr;
  }
  // The last argument of add_member is true for one member, Ada when host is set and Guest1
  // otherwise, so a guest's room needs at least one guest. Ada holds is_host in both cases.
  void room(int guests, bool host = true) {
    fake.room_in_lobby = 1;
    fake.room_host = host;
    fake.members.clear();
    fake.add_member(0, "Ada", true, host).is_host = 1;
    for (int i = 1; i <= guests; ++i) fake.add_member(i, "Guest" + std::to_string(i), true, !host && i == 1);
  }
  // Returns all the frame's text, not the tooltip alone, so callers search it with find.
  std::string tooltip_of(const std::string& label) {
    hover(label);
    return text();
  }
};

// Each step leaves a single obstacle standing, in turn too few players, no game image, a guest who
// is not ready and a guest with missing files, so the tooltip can name only that one.
TEST_F(LobbyPages, MenuBarPlayReasonsInTheirOrder) {
  room(0);
  draw(menu_bar());
  EXPECT_TRUE(disabled("##lobby_play"));
  EXPECT_NE(tooltip_of("##lobby_play").find("Waiting for another player to join"), std::string::npos);
  room(1);
  m->game_image_chosen = 0;
  draw(menu_bar());
  EXPECT_NE(tooltip_of("##lobby_play").find("Select your copy of the game first"), std::string::npos);
  m->game_image_chosen = 1;
  draw(menu_bar());
  EXPECT_FALSE(disabled("##lobby_play")) << "everyone ready";
  fake.members[1].ready = 0;
  draw(menu_bar());
  EXPECT_NE(tooltip_of("##lobby_play").find("Waiting for every player to be ready"), std::string::npos);
  fake.members[1].ready = 1;
  // Ready was put back to 1 first; otherwise the reason about readiness would still apply next to
  // the one about files.
  fake.members[1].missing_files = 1;
  std::snprintf(fake.members[1].missing_list, sizeof fake.members[1].missing_list, "%s", "p/f");
  draw(menu_bar());
  EXPECT_NE(tooltip_of("##lobby_play").find("Waiting for every player to select the files"), std::string::npos);
  EXPECT_TRUE(seen("Settings") && seen("Leave Lobby"));
  EXPECT_FALSE(seen("Mods")) << "no mod provider";
}

// A guest without the game image gets the select button; once it is chosen the button gives way to
// the waiting text. The play button is absent for a guest, not merely disabled.
TEST_F(LobbyPages, MenuBarForGuests) {
  room(1, false);
  m->game_image_chosen = 0;
  draw(menu_bar());
  EXPECT_TRUE(seen("##lobby_select_rom"));
  EXPECT_FALSE(seen("##lobby_play"));
  m->game_image_chosen = 1;
  draw(menu_bar());
  EXPECT_FALSE(seen("##lobby_select_rom"));
  EXPECT_TRUE(shows("Waiting for the host to start"));
  EXPECT_TRUE(seen("Room Info"));
  click("Room Info");
  // The bar only raises the flag. The window itself is drawn by the lobby room while the flag is
  // 1, and its Close button sets it back to 0.
  EXPECT_EQ(m->netplay_front.room_flags[0], 1);
  click("Leave Lobby");
  EXPECT_EQ(fake.logged("leave_lobby").size(), 1u);
}

// Blank input is dropped and the field emptied without a call. Other text loses its outer spaces
// before it is sent, and the field is emptied only if the service accepts it.
TEST_F(LobbyPages, ChatSendsTrimmedTextAndKeepsARefusal) {
  draw(server_chat());
  type("##chat_edit", "   ");
  press_enter("##chat_edit");
  EXPECT_TRUE(fake.logged("send_server_chat").empty());
  EXPECT_STREQ(m->server_chat_input, "");
  type("##chat_edit", "  hi  ");
  press_enter("##chat_edit");
  ASSERT_EQ(fake.logged("send_server_chat").size(), 1u);
  EXPECT_EQ(fake.logged("send_server_chat")[0], "send_server_chat(hi)");
  EXPECT_STREQ(m->server_chat_input, "");
  // A nonzero result stands for a refusal: the text stays so the player can try again, and the
  // status takes the failure text that was handed to draw_chat_panel.
  fake.send_result = 1;
  type("##chat_edit", "no");
  press_enter("##chat_edit");
  EXPECT_STREQ(m->server_chat_input, "no");
  EXPECT_STREQ(m->netplay_status, "Chat failed.");
}

TEST_F(LobbyPages, ChatHidesIgnoredAndBlockedButNeverOwnLines) {
  moderation_set("acct-ig", "Ig", MODERATION_IGNORED);
  moderation_set("acct-bl", "Bl", MODERATION_BLOCKED);
  // The user's own account is blocked on purpose, to show that the own-line flag wins over the
  // moderation entry.
  moderation_set("acct-self", "Me", MODERATION_BLOCKED);
  fake.add_chat(fake.server_lines, "Ig", "acct-ig", "ignored words");
  fake.add_chat(fake.server_lines, "Bl", "acct-bl", "blocked words");
  fake.add_chat(fake.server_lines, "Me", "acct-self", "my words", true);
  fake.add_chat(fake.server_lines, "Sys", "", "server notice", false, true);
  draw(server_chat());
  EXPECT_FALSE(shows("ignored words"));
  EXPECT_FALSE(shows("blocked words"));
  EXPECT_TRUE(shows("my words"));
  EXPECT_TRUE(shows("server notice"));
  EXPECT_FALSE(shows("Sys")) << "a system line has no name";
  // The seen number follows the newest line in the log, so the two hidden lines count as well:
  // four lines give 4, not 2.
  EXPECT_EQ(m->server_chat_seen, 4);
}

TEST_F(LobbyPages, EmptyLogShowsItsTextAndSeenBecomesZero) {
  // A number left from an earlier log has to go back to 0, or the first lines of a new log,
  // numbered from the start, would pass for lines already seen.
  m->server_chat_seen = 7;
  draw(server_chat());
  EXPECT_TRUE(shows("Nothing yet."));
  EXPECT_EQ(m->server_chat_seen, 0);
}

TEST_F(LobbyPages, LogScrollsOnlyForANewestNumber) {
  // Two hundred lines overflow the 300 pixel panel, so there is something to scroll. Several
  // frames are drawn because ImGui applies a scroll request only when the window begins again.
  for (int i = 0; i < 200; ++i) fake.add_chat(fake.server_lines, "Bo", "acct-bo", "line " + std::to_string(i));
  frames(server_chat(), 3);
  ImGuiWindow* log = child("##chat_log");
  ASSERT_NE(log, nullptr);
  EXPECT_GT(log->Scroll.y, 0.0f);
  ImGui::SetScrollY(log, 0.0f);
  frames(server_chat(), 2);
  EXPECT_EQ(child("##chat_log")->Scroll.y, 0.0f) << "no new line: the user's scroll stays";
  // The extra line raises the newest number, and that alone sends the log back down from the top
  // where the test had put it.
  fake.add_chat(fake.server_lines, "Bo", "acct-bo", "new");
  frames(server_chat(), 3);
  EXPECT_GT(child("##chat_log")->Scroll.y, 0.0f);
}

// Typed characters go through ImGui's input queue, so the field must have focus from the click
// first. The expected text comes from the same substitution function the launcher uses, which
// keeps the test free of fixed glyph codes.
TEST_F(LobbyPages, AnEmojiBecomesItsGlyphWithTheCursorAfterIt) {
  emoji_cache_set_size(18);
  draw(server_chat());
  click("##chat_edit");
  ImGui::GetIO().AddInputCharactersUTF8("a\xF0\x9F\x98\x80");
  frames(server_chat(), 2);
  char expected[64];
  substitute_emoji_glyphs("a\xF0\x9F\x98\x80", expected, sizeof expected);
  // Without this check the test would also pass if no substitution took place at all.
  ASSERT_STRNE(expected, "a\xF0\x9F\x98\x80") << "the fake emoji renders";
  EXPECT_STREQ(m->server_chat_input, expected);
  // The cursor is compared with strlen, so it counts bytes of UTF-8 and not characters; it must
  // land behind the whole glyph.
  EXPECT_EQ(GImGui->InputTextState.GetCursorPos(), (int)std::strlen(expected));
  // The cache size is not part of the model, so it is put back for the tests that follow.
  emoji_cache_set_size(0);
}

TEST_F(LobbyPages, LobbyChatWithoutSlotsSaysSo) {
  // A service may lack some functions. With this table entry null the panel has to show a notice
  // instead of calling it.
  fake.slots[80] = nullptr;
  draw([&] { draw_lobby_chat(m, &theme, fake.table(), false); });
  EXPECT_TRUE(shows("This build does not have lobby chat."));
}

TEST_F(LobbyPages, LanModeShowsNeitherPanelAndAsksForLanRooms) {
  m->netplay_front.network_mode = 1;
  // Someone is online, so an empty list cannot be the reason for the missing panel.
  fake.add_online("Bo", "acct-bo");
  frames(browser(), 2);
  EXPECT_EQ(child("netplay_online"), nullptr);
  EXPECT_EQ(child("netplay_server_chat"), nullptr);
  EXPECT_EQ(fake.lobby_source, 1);
  // The value is overwritten behind the browser's back; a single draw must set it again.
  fake.lobby_source = 0;
  draw(browser());
  EXPECT_EQ(fake.lobby_source, 1) << "every frame";
}

TEST_F(LobbyPages, OnlinePanelNeedsEightyPixelsMore) {
  fake.add_online("Bo", "acct-bo");
  // The limit is tested from both sides: 879 has no panel, 880 has one. At 880 the lobby list
  // keeps 560, leaving 320 for the panel and the space between.
  frames(browser(879, 700), 2);
  EXPECT_EQ(child("netplay_online"), nullptr);
  frames(browser(880, 700), 2);
  ASSERT_NE(child("netplay_online"), nullptr);
  EXPECT_FLOAT_EQ(child("netplay_lobbies")->Size.x, 560.0f);
}

TEST_F(LobbyPages, ChatTakesItsHeightOnlyAboveFourThirty) {
  frames(browser(1000, 700), 2);
  ASSERT_NE(child("netplay_server_chat"), nullptr);
  // The same gap the layout leaves between list and chat, never under 10 pixels. With a gap of 10
  // the list is 700 - 230 - 10 - 2 = 458 high; at a height of 430 the list gets all of it.
  const float gap = std::max(2.0f * ImGui::GetStyle().ItemSpacing.y, 10.0f);
  EXPECT_FLOAT_EQ(child("netplay_lobbies")->Size.y, 700.0f - 230.0f - gap - 2.0f);
  frames(browser(1000, 430), 2);
  EXPECT_FLOAT_EQ(child("netplay_lobbies")->Size.y, 430.0f) << "the remaining height";
}

TEST_F(LobbyPages, NetworkSettingsLinesAreReadOnce) {
  // The directory must exist, since ofstream does not create it, and the file must be complete
  // before the first draw because it is read only once. The temporary stream closes at the end of
  // its statement, which writes the text out.
  std::filesystem::create_directories("saves/netplay");
  std::ofstream("saves/netplay/network settings")
      << "lobby_url=\nno equals here\npreferred_ip=10.0.0.5\r\npreferred_port=7790\n";
  launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, "keep.example");
  frames(browser(), 2);
  // An empty value leaves the present address alone, the line without an equals sign is skipped,
  // and the carriage return after the address is cut off.
  EXPECT_STREQ(m->lobby_server_address, "keep.example");
  EXPECT_STREQ(m->host_address_choice, "10.0.0.5");
  EXPECT_STREQ(m->custom_host_address, "10.0.0.5");
  EXPECT_STREQ(m->host_port, "7790");
  EXPECT_EQ(fake.logged("set_lobby_server_url").size(), 1u);
  EXPECT_EQ(fake.once_calls[0], 1);
  EXPECT_EQ(fake.once_calls[1], 1);
}

// Entries are matched by account, as the listed names differ from the moderated ones. Blocked
// removes a player, ignored only adds a mark, and the user's own entry stays even when its account
// is blocked.
TEST_F(LobbyPages, BlockedPlayersAreLeftOutButTheUserNever) {
  moderation_set("acct-bl", "Bl", MODERATION_BLOCKED);
  moderation_set("acct-me", "Me", MODERATION_BLOCKED);
  moderation_set("acct-ig", "Ig", MODERATION_IGNORED);
  fake.add_online("Blocked", "acct-bl");
  fake.add_online("Myself", "acct-me", true);
  fake.add_online("Quiet", "acct-ig");
  frames(browser(), 2);
  EXPECT_FALSE(shows("Blocked"));
  EXPECT_TRUE(shows("Myself"));
  EXPECT_TRUE(shows("(you)"));
  EXPECT_TRUE(shows("(ignored)"));
}

TEST_F(LobbyPages, LockedLinkedRowTitle) {
  NetplayLobbyInfo row{};
  std::snprintf(row.name, sizeof row.name, "%s", "Friday");
  char out[96];
  struct Case {
    int32_t kind, password;
    const char* title;
  } cases[] = {{1, 1, "Friday  [PSX-Link] [locked]"}, {1, 0, "Friday  [PSX-Link]"}, {0, 1, "Friday  [locked]"},
               {0, 0, "Friday"}};
  for (const Case& c : cases) {
    row.kind = c.kind;
    row.needs_password = c.password;
    lobby_row_title(row, out);
    EXPECT_STREQ(out, c.title);
  }
  fake.add_lobby_row("l1", "", 1, 4);
  frames(browser(), 2);
  EXPECT_TRUE(shows("Unnamed lobby"));
}

TEST_F(LobbyPages, LostConnectionEndsConnecting) {
  fake.connected = 0;
  fake.connecting = 1;
  frames(browser(), 2);
  EXPECT_NE(std::string(m->netplay_status).find("Connecting"), std::string::npos);
  // Neither connected nor connecting is the state after a failed attempt. The browser has to
  // replace its own connecting text, or that would stay on screen for good.
  fake.connecting = 0;
  draw(browser());
  EXPECT_STREQ(m->netplay_status, "Could not reach lobby server.");
}

// Both the player name and the account name are emptied. The dialog is then closed by hand while
// the name is still missing, and the next draw must not open it again.
TEST_F(LobbyPages, AnEmptyNameOpensThePlayerNameDialogOnce) {
  m->player_name[0] = 0;
  fake.account = "";
  draw(browser());
  EXPECT_EQ(m->player_name_open, 1);
  EXPECT_EQ(m->player_name_forced, 1);
  m->player_name_open = 0;
  draw(browser());
  EXPECT_EQ(m->player_name_open, 0) << "the latch holds";
}

TEST_F(LobbyPages, ADoubleClickJoinsOnlyWhereJoinIsEnabled) {
  fake.add_lobby_row("l1", "First", 1, 4);
  fake.add_lobby_row("l2", "Second", 1, 4);
  // An ASSERT inside the lambda leaves only the lambda, so after a failure here the test itself
  // goes on.
  auto double_click = [&](const char* label) {
    draw(browser());
    ASSERT_TRUE(seen(label));
    for (int i = 0; i < 2; ++i) click(label);
  };
  m->netplay_offered = 1;
  m->disc_identity_by_host = 1;  // a disc title without a verified disc
  launcher_copy_text(m->disc_identity.note, sizeof m->disc_identity.note, "Mount the right disc.");
  // Row numbers start at 0, so this is the second lobby, l2. A refused double click still selects
  // the row and puts the disc note into the status.
  double_click("##lobby_row#1");
  EXPECT_TRUE(fake.logged("join_lobby").empty());
  EXPECT_STREQ(m->netplay_status, "Mount the right disc.");
  EXPECT_EQ(m->selected_lobby, 1);
  m->disc_identity_by_host = 0;
  m->netplay_status[0] = 0;  // the rows stay where the first click finds them
  frames(browser(), 30);  // past the double-click time: the next pair is a double click of its own
  double_click("##lobby_row#1");
  ASSERT_FALSE(fake.logged("join_lobby").empty()) << m->netplay_status;
  EXPECT_NE(fake.logged("join_lobby")[0].find("join_lobby(l2,"), std::string::npos);
}

// Mostly a check that drawing survives: both modes, connected or not, with long lists, then with
// lists that have become empty, and last with no service at all.
TEST_F(LobbyPages, EveryDrawWithAndWithoutAService) {
  for (int i = 0; i < 30; ++i) fake.add_lobby_row("l" + std::to_string(i), "Room", i % 4, 4).kind = i % 2;
  for (int i = 0; i < 200; ++i) fake.add_chat(fake.server_lines, "Bo", "acct-bo", "words");
  fake.add_chat(fake.lobby_lines, "Bo", "acct-bo", "room words");
  room(2);
  for (int mode : {1, 2}) {
    for (int connected : {0, 1}) {
      m->netplay_front.network_mode = mode;
      fake.connected = connected;
      frames(browser(), 2);
      frames(menu_bar(), 2);
      draw([&] { draw_lobby_chat(m, &theme, fake.table(), true); });
    }
  }
  // The lists shrink to nothing between frames, so whatever the browser kept from the earlier
  // draws must cope with rows that no longer exist.
  fake.lobby_rows.clear();
  fake.server_lines.clear();
  frames(browser(), 2);
  m->netplay_service = nullptr;
  frames(browser(), 2);
  frames(menu_bar(), 2);
  EXPECT_TRUE(text().empty() || !shows("LOBBIES"));
}

}  // namespace
