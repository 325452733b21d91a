// The lobby room, its seat tables and its windows drawn headless over the
// fake netplay service (put into the model before the first draw), and
// the room's rules alone.
#include "launcher/netplay/lobby_room.h"

#include <gtest/gtest.h>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/netplay/lobby_mods_windows.h"
#include "launcher/netplay/match_settings.h"
#include "launcher/netplay/member_rows.h"
#include "launcher/netplay/moderation.h"
#include "tests/launcher/fakes/fake_mod_provider.h"
#include "tests/launcher/netplay/dialog_fixture.h"

namespace {

// Tests of the room a player sits in after joining a lobby. Most tests fill the room through
// seats(), draw it for two or three frames and read back the texts, the windows' places or the
// calls logged by the fake; a few call the rule functions directly, without drawing. The room's
// modules remember answers such as Later or a declined seat swap outside the model, so SetUp
// resets each of them. Tests about mods must also put the mod provider into the model themselves.
class LobbyRoom : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    fake.script_lobby();
    offer_service();
    moderation_load(".");
    lobby_room_reset();
    lobby_mods_windows_reset();
    lobby_room_reset_match_settings();
    launcher_copy_text(m->player_name, sizeof m->player_name, "Ada");
    m->game_image_chosen = 1;
    fake.room_in_lobby = 1;
  }
  // The browser's state is shared by the whole process. TearDown also runs when an ASSERT ends a
  // test early, so an open browser cannot hold back the prompts of the next test.
  void TearDown() override {
    builtin_browser_state().open = 0;
    DialogTest::TearDown();
  }
  // The lobby is exactly full after this call; a test that wants open places raises lobby_size
  // afterwards. As in any guest's room, host false needs at least two players, since the second
  // one is then marked as the user.
  void seats(int players, bool host, int spectators = 0) {
    fake.members.clear();
    fake.lobby_size = players;
    fake.room_host = host;
    fake.add_member(0, "Ada", true, host).is_host = 1;
    for (int i = 1; i < players; ++i) fake.add_member(i, "Guest" + std::to_string(i), true, !host && i == 1);
    fake.spectators_on = spectators > 0;
    fake.spectator_slots = spectators;
    // Watchers are numbered from 8, past the highest player seat 7, so even a room of eight
    // players does not collide with them. Only one watcher is added, so two slots leave one open.
    fake.spectator_base = 8;
    if (spectators > 0) fake.add_member(8, "Watcher").spectator = 1;
  }
  std::function<void()> room(float w = 1100, float h = 800) {
    return [=, this] {
      ImGui::BeginChild("host", ImVec2(w, h));
      draw_lobby_room(m, &theme);
      ImGui::EndChild();
    };
  }
  static ImGuiWindow* child(const char* id) {
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::strstr(w->Name, id) && w->Active) return w;
    return nullptr;
  }
  FakeModProvider mods;
};

TEST_F(LobbyRoom, NarrowLayoutStacksTheSidePanel) {
  seats(2, true);
  // The layout changes between 919 and 920. Below it the side panel moves under the seats and
  // takes the full width; from 920 on both start at the same height and the seats get 520, which
  // leaves 400 for the rest.
  frames(room(919), 2);
  ASSERT_TRUE(child("lobby_seats") && child("lobby_side"));
  EXPECT_GT(child("lobby_side")->Pos.y, child("lobby_seats")->Pos.y + 40);
  EXPECT_FLOAT_EQ(child("lobby_side")->Size.x, 919.0f);
  frames(room(920), 2);
  EXPECT_FLOAT_EQ(child("lobby_side")->Pos.y, child("lobby_seats")->Pos.y);
  EXPECT_FLOAT_EQ(child("lobby_seats")->Size.x, 520.0f);
}

TEST_F(LobbyRoom, ATwoSeatLinkedRoomStartsAsARace) {
  seats(2, true);
  fake.kind = 1;
  // The size set by seats() is replaced, giving two members in four places. Seats 0 and 1 leave
  // Console B empty, and the member added at seat 2 ends that.
  fake.lobby_size = 4;
  frames(room(), 2);
  EXPECT_TRUE(shows("PSX-Link lobby"));
  EXPECT_TRUE(shows("Console B is empty"));
  fake.add_member(2, "Third");
  frames(room(), 2);
  EXPECT_FALSE(shows("Console B is empty"));
}

// A missing port becomes 7777, even for an empty text. The bracketed case shows that the split is
// not at the first colon: that would leave only "[" as the address.
TEST_F(LobbyRoom, LanAddressSplit) {
  struct Case {
    const char* text;
    const char* address;
    const char* port;
  } cases[] = {{"10.0.0.2:7790", "10.0.0.2", "7790"}, {"10.0.0.2", "10.0.0.2", "7777"}, {"", "", "7777"},
               {"[::1]:9", "[::1]", "9"}};
  for (const Case& c : cases) {
    char address[64], port[16];
    lobby_split_lan_address(c.text, address, sizeof address, port, sizeof port);
    EXPECT_STREQ(address, c.address) << c.text;
    EXPECT_STREQ(port, c.port) << c.text;
  }
}

TEST_F(LobbyRoom, KeepMySeatDeclinesFurtherRequestsForThirtySeconds) {
  seats(2, false);
  fake.swap_name = "Guest1";
  // Seats count from 0 in the service and from 1 on screen, so seat 0 reads P1.
  fake.swap_seat = 0;
  frames(room(), 2);
  ASSERT_TRUE(seen("Keep my seat"));
  EXPECT_TRUE(shows("They are in P1; you would move there."));
  click("Keep my seat");
  EXPECT_EQ(fake.logged("answer_swap_request"), std::vector<std::string>{"answer_swap_request(0)"});
  // The check leaves a second of slack for the time that passes in the frames between the click
  // and here.
  EXPECT_GT(lobby_swap_decline_until(), ImGui::GetTime() + 29.0);
  // A second request arrives while the decline still holds. The room answers it by itself, so the
  // dialog does not show but the log grows to two answers.
  fake.swap_name = "Guest1";
  frames(room(), 2);
  EXPECT_FALSE(seen("Keep my seat")) << "answered keep, never opened";
  EXPECT_EQ(fake.logged("answer_swap_request").size(), 2u);
  EXPECT_TRUE(shows("Declining seat requests for another"));
}

// The prompt must not cover an open file browser, so it waits. Later then holds for as long as the
// image is missing and is forgotten once the need is met.
TEST_F(LobbyRoom, GameRomNeededWaitsForTheBrowserAndForLater) {
  seats(2, false);
  m->game_image_chosen = 0;  // this player still needs the game image
  builtin_browser_state().open = 1;
  frames(room(), 2);
  EXPECT_FALSE(seen("Later"));
  builtin_browser_state().open = 0;
  frames(room(), 2);
  ASSERT_TRUE(seen("Later"));
  click("Later");
  frames(room(), 2);
  EXPECT_FALSE(seen("Later")) << "put off";
  m->game_image_chosen = 1;
  // This draw is needed: the room notices that the image was chosen only while drawing, and
  // without it the need would seem never to have gone away.
  frames(room(), 2);
  m->game_image_chosen = 0;
  frames(room(), 2);
  EXPECT_TRUE(seen("Later")) << "the need came back";
}

TEST_F(LobbyRoom, AMemberWithoutBiosFactsCountsAsOpenBios) {
  m->system = launcher_system_profile("psx");
  ASSERT_NE(m->system, nullptr);
  seats(2, true);
  frames(room(), 2);
  EXPECT_TRUE(shows("Host has selected OpenBIOS for this session."));
  // Both fields are set, because a member who has reported nothing counts as OpenBIOS. Clearing
  // only the dump afterwards gives a member who has reported but lacks it, which leads to a
  // different text.
  for (NetplayMember& mem : fake.members) mem.bios_reported = mem.has_bios_dump = 1;
  frames(room(), 2);
  EXPECT_TRUE(shows("All users agree on proprietary BIOS SCPH1001.bin"));
  fake.members[1].has_bios_dump = 0;
  frames(room(), 2);
  EXPECT_TRUE(shows("1 or more users lacks proprietary BIOS"));
  EXPECT_TRUE(seen("##p2_memcard")) << "P2 of a PlayStation lobby";
}

// No PlayStation profile is set here, so the drawn room has no icon. The tooltips are then read
// from the rule function itself with a hand-made member.
TEST_F(LobbyRoom, TheCardIconIsOnlyOnP2OfAPlayStationLobby) {
  seats(4, true);
  frames(room(), 2);
  EXPECT_FALSE(seen("##p2_memcard"));
  NetplayMember mem{};
  std::snprintf(mem.name, sizeof mem.name, "%s", "Bo");
  mem.can_bring_card = mem.has_card = 1;
  const CardIcon other = member_card_icon(fake.table(), mem, true, false, false, false);
  EXPECT_EQ(other.tooltip, "Bo has a memory card but has not offered it. Only Bo can turn\nthat on.");
  mem.offers_card = 1;
  EXPECT_TRUE(member_card_icon(fake.table(), mem, true, false, true, false).active);
  // The member still offers the card, but guest cards are off for the room, so the tooltip turns
  // into an invitation to allow it.
  fake.guest_cards = 0;
  EXPECT_NE(member_card_icon(fake.table(), mem, true, false, true, false).tooltip.find("Click to allow P2's card."),
            std::string::npos);
  // Not being able to bring a card outweighs the room's setting, which is on again here.
  mem.can_bring_card = mem.offers_card = 0;
  fake.guest_cards = 1;
  EXPECT_EQ(member_card_icon(fake.table(), mem, true, false, true, false).tooltip,
            "Bo's launcher cannot bring a memory card (older build).");
}

// The mark is for unseen lines that another member wrote and that the chat would show. The user's
// own lines and those of ignored members do not raise it.
TEST_F(LobbyRoom, ChatMarkFollowsOtherMembersLines) {
  moderation_set("acct-ig", "Ig", MODERATION_IGNORED);
  EXPECT_FALSE(lobby_chat_mark(m, fake.table()));
  fake.add_chat(fake.lobby_lines, "Ada", "acct-self", "mine", true);
  EXPECT_FALSE(lobby_chat_mark(m, fake.table())) << "own lines";
  fake.add_chat(fake.lobby_lines, "Ig", "acct-ig", "hidden");
  EXPECT_FALSE(lobby_chat_mark(m, fake.table())) << "hidden member";
  fake.add_chat(fake.lobby_lines, "Bo", "acct-bo", "hello");
  EXPECT_TRUE(lobby_chat_mark(m, fake.table()));
  seats(2, true);
  frames(room(), 2);  // the chat is shown: its last-seen number moves on
  EXPECT_FALSE(lobby_chat_mark(m, fake.table()));
  // The log restarts with smaller numbers. The seen number must drop to 0 with it, or new lines
  // would count as read until they passed the old number.
  fake.lobby_lines.clear();
  fake.next_line = 1;
  EXPECT_FALSE(lobby_chat_mark(m, fake.table()));
  EXPECT_EQ(m->lobby_chat_seen, 0) << "the numbers started over";
}

// Without a service nothing is drawn. With one, but outside a lobby, the room shows only that it
// is being left.
TEST_F(LobbyRoom, NothingWithoutAServiceAndLeavingOutOfTheLobby) {
  m->netplay_service = nullptr;
  draw(room());
  EXPECT_EQ(child("lobby_seats"), nullptr);
  offer_service();
  fake.room_in_lobby = 0;
  draw(room());
  EXPECT_TRUE(shows("Leaving lobby"));
}

TEST_F(LobbyRoom, KickBoxesAndOpenRows) {
  seats(2, true, 2);
  // Two players in four seats and one watcher in two slots leave open rows in both tables.
  fake.lobby_size = 4;
  frames(room(), 2);
  EXPECT_TRUE(shows("Open slot"));
  EXPECT_TRUE(shows("Open seat"));
  EXPECT_TRUE(shows("Watching"));
  EXPECT_TRUE(shows("Drag a row to move a player; drag between the tables"));
  click("##kick");
  EXPECT_FALSE(fake.logged("kick_member").empty());
}

TEST_F(LobbyRoom, LobbySettingsShowsTheRoomAddressesAndMatchSettings) {
  seats(2, true);
  m->lan_lobby = 1;
  launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, "192.168.1.4");
  fake.public_address = "203.0.113.7";
  // Flag 0 opens the settings window, as the menu bar does. The three frames after it show that
  // the public address is fetched once and then kept in the model.
  m->netplay_front.room_flags[0] = 1;
  frames(room(), 3);
  EXPECT_TRUE(shows("MATCH SETTINGS"));
  EXPECT_TRUE(shows("LAN IP Address"));
  EXPECT_STREQ(m->public_address, "203.0.113.7");
  EXPECT_EQ(fake.logged("get_public_address").size(), 1u) << "asked once";
  click("Close");
  EXPECT_EQ(m->netplay_front.room_flags[0], 0);
}

TEST_F(LobbyRoom, GuestPlanTexts) {
  m->mod_provider = &mods.table;
  seats(2, false);
  // Flag 1 opens the mods window. An empty plan is called vanilla and must not also claim that the
  // player has every mod.
  m->netplay_front.room_flags[1] = 1;
  frames(room(), 3);
  EXPECT_TRUE(shows("The host has not enabled any mods \xE2\x80\x94 vanilla match."));
  EXPECT_FALSE(shows("You have every mod"));
  fake.add_lobby_mod("a.pkg", "Alpha", false).reason[0] = 0;
  // For a mod that is not installed, a reason that speaks of the image brings up the note about a
  // different dump.
  std::snprintf(fake.lobby_mods[0].reason, sizeof fake.lobby_mods[0].reason, "%s", "built for another image");
  fake.missing_mods = 1;
  frames(room(), 3);
  EXPECT_TRUE(shows("different dump"));
  EXPECT_TRUE(seen("Download"));
  fake.add_lobby_mod("b.pkg", "Beta", false);
  // The button's wording follows the number of missing mods: one gives Download, two give Download
  // All.
  fake.missing_mods = 2;
  frames(room(), 3);
  EXPECT_TRUE(seen("Download All"));
  fake.slots[61] = nullptr;  // no mod_downloads_supported: able to download
  frames(room(), 3);
  EXPECT_TRUE(seen("Download All"));
  // This result means a download is already running; the player is told so in the status line.
  fake.download_result = -2;
  click("##get");
  EXPECT_NE(std::string(m->status_line).find("Already downloading \xE2\x80\x94 let it finish, then get"),
            std::string::npos);
}

// The first mod is installed, so the word image in its reason must not bring up the note about a
// different dump. The second shares its package but is built in, which shows as a suffix behind
// the version.
TEST_F(LobbyRoom, InstalledReasonAndBuiltInSuffix) {
  m->mod_provider = &mods.table;
  seats(2, false);
  m->netplay_front.room_flags[1] = 1;
  NetplayLobbyMod& mod = fake.add_lobby_mod("fake.pkg", "Fake", true);
  std::snprintf(mod.reason, sizeof mod.reason, "%s", "image note");
  fake.add_lobby_mod("fake.pkg", "Builtin", true).built_in = 1;
  frames(room(), 3);
  EXPECT_FALSE(shows("different dump")) << "the word in an installed mod's reason";
  EXPECT_TRUE(shows("1.0  [built-in]"));
  EXPECT_TRUE(shows("You have every mod this lobby needs."));
}

TEST_F(LobbyRoom, HostToggleTellsTheServiceAndPrompts) {
  m->mod_provider = &mods.table;
  seats(2, true);
  m->netplay_front.room_flags[1] = 1;
  frames(room(), 3);
  ASSERT_TRUE(seen("##en"));
  click("##en");
  // One click gives exactly one call, so the frames drawn before it have told the service nothing.
  EXPECT_EQ(fake.logged("lobby_mods_changed").size(), 1u);
}

TEST_F(LobbyRoom, ModFilesNeededFollowsItsSignature) {
  auto need = [](const char* id) {
    LobbyFileNeed n{"m", "f", "Mod", {}};
    std::snprintf(n.resource.id, sizeof n.resource.id, "%s", id);
    return n;
  };
  // After Later for a and b, having only b left stays quiet because nothing new is asked. Then c
  // is new, so the window opens again, and an empty list closes it.
  EXPECT_TRUE(mod_files_needed_update({need("a"), need("b")}));
  mod_files_needed_later();
  EXPECT_FALSE(mod_files_needed_update({need("b")})) << "one need met after Later";
  EXPECT_TRUE(mod_files_needed_update({need("b"), need("c")})) << "a new need";
  EXPECT_FALSE(mod_files_needed_update({})) << "the last need met";

  m->mod_provider = &mods.table;
  seats(2, false);
  fake.add_lobby_mod("fake.pkg", "Fake", true, "hd");
  // The calls above left their answers in the module; without this reset they could affect the
  // drawn half.
  lobby_mods_windows_reset();
  frames(room(), 3);
  EXPECT_TRUE(shows("Mod files needed"));
  // Giving the resource a path meets the only need, so the window must close without a click.
  mods.find("hd")->resources[0].path = "/games/other.sfc";
  frames(room(), 3);
  EXPECT_FALSE(shows("Select them so the match can start")) << "closed by itself";
}

// No expectations, only that each layout can be drawn: 3 player counts, 2 spectator counts and
// both roles make 12 rooms, each drawn with the settings window, with the mods window and narrow.
// A flag is cleared before the next is set, so one window is open at a time.
TEST_F(LobbyRoom, EveryRoomDraws) {
  m->mod_provider = &mods.table;
  for (int players : {2, 4, 8})
    for (int spectators : {0, 2})
      for (bool host : {true, false}) {
        seats(players, host, spectators);
        m->netplay_front.room_flags[0] = 1;
        frames(room(), 2);
        m->netplay_front.room_flags[0] = 0;
        m->netplay_front.room_flags[1] = 1;
        frames(room(), 2);
        m->netplay_front.room_flags[1] = 0;
        frames(room(700), 2);
      }
}

}  // namespace
