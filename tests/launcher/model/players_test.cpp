// The player operations over models the fake hosts initialise (the SNES
// title, a PlayStation-like and a Wii-like console): sources and devices,
// gamepad matching, pad types, the capture state machine with "Map All
// Bindings", and the small operations beside them.
#include "launcher/model/players.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "input/gamepads.h"
#include "launcher/model/job.h"
#include "launcher/model/model_init.h"
#include "launcher/model/peripherals.h"
#include "launcher/netplay/netplay_service.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_jobs.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

enum class Console { kSnes, kPlayStation, kWii };

// Holds one host and one model. Each open() replaces m_, which frees the model handed out before,
// so a test must be done with the old pointer before it opens another console.
class Players : public HostTempDir {
 public:
  void SetUp() override {
    HostTempDir::SetUp();
    // The fake jobs are reached through a free function, not through the fixture, so they are
    // reset here. DlcImportRunsOnThePrepareJob compares the complete list of calls.
    fake_jobs().reset();
  }
  // The order matters: the console's defaults are filled in first, adjust then changes them, and
  // only after that is the model initialised from the host. A change to host_ made after open()
  // comes too late for settings that initialisation reads, such as the player limit.
  LauncherModel* open(Console c, const std::function<void(FakeHost&)>& adjust = {}) {
    if (c == Console::kSnes) fake_host_snes(host_);
    if (c == Console::kPlayStation) fake_host_playstation(host_);
    if (c == Console::kWii) fake_host_wii(host_);
    if (adjust) adjust(host_);
    m_ = ModelPtr(launcher_model_new());
    launcher_model_init(m_.get(), nullptr, host_.get(), nullptr);
    return m_.get();
  }
  FakeHost host_;
  ModelPtr m_;
};

// Builds one entry of a gamepad list. The id is the raw one; the settings keep id + 1, so that 0
// can mean no device.
GamepadInfo pad(uint32_t id, const char* name, const char* guid, const char* identity = "") {
  GamepadInfo e{};
  e.id = id;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.guid, sizeof e.guid, "%s", guid);
  std::snprintf(e.identity, sizeof e.identity, "%s", identity);
  return e;
}

TEST_F(Players, SnesGamepadMovesToItsNewPlayer) {
  LauncherModel* m = open(Console::kSnes);
  // The same pad, id 3, is given to two players in turn. On this title the second choice takes it
  // away from the first player and empties that player's device fields.
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 3, "Pad", "g1");
  launcher_set_player_source(m, 1, LAUNCHER_SOURCE_GAMEPAD, 3, "Pad", "g1");
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_NONE);
  EXPECT_EQ(m->settings.gamepad_device[0], 0);
  EXPECT_STREQ(m->player_device_name[0], "");
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
  // Device number 4 is id 3 plus one.
  EXPECT_EQ(m->settings.gamepad_device[1], 4);
  // Another title keeps both players on the pad.
  LauncherModel* w = open(Console::kWii);
  launcher_set_player_source(w, 0, LAUNCHER_SOURCE_GAMEPAD, 3, "Pad", "g1");
  launcher_set_player_source(w, 1, LAUNCHER_SOURCE_GAMEPAD, 3, "Pad", "g1");
  EXPECT_EQ(w->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD);
}

// A source is first clamped to the range 0 to 4 and then checked against what the console offers.
// So 9 becomes 4, which is the GunCon on the PlayStation but None on the SNES, which has no
// GunCon. Sources other than a gamepad leave the device fields empty even when a name and GUID are
// passed.
TEST_F(Players, SourcesAndTheirDeviceFields) {
  struct Case {
    const char* what;
    Console console;
    int source;
    const char* name;
    int want_source;
    // The label shown and the stored name are separate: a gamepad without a name is labelled
    // "Gamepad" while its stored name stays empty.
    const char* want_label;
    const char* want_name;
  } cases[] = {
      {"gamepad without a name", Console::kSnes, 2, nullptr, 2, "Gamepad", ""},
      {"gamepad with a name", Console::kSnes, 2, "Pad", 2, "Pad", "Pad"},
      {"keyboard clears the device", Console::kSnes, 1, "Pad", 1, "", ""},
      {"PS1 Mouse on snes", Console::kSnes, 3, "Pad", 0, "", ""},
      {"9 clamps to a GunCon snes has not", Console::kSnes, 9, "Pad", 0, "", ""},
      {"-4 clamps to None", Console::kSnes, -4, "Pad", 0, "", ""},
      {"PS1 Mouse offered", Console::kPlayStation, 3, "Pad", 3, "", ""},
      {"9 clamps to the offered GunCon", Console::kPlayStation, 9, "Pad", 4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherModel* m = open(c.console);
    // Old values are planted so that the checks below prove they are overwritten or cleared,
    // rather than having been empty from the start.
    std::strcpy(m->settings.gamepad_name[2], "old");
    std::strcpy(m->settings.gamepad_identity[2], "id");
    launcher_set_player_source(m, 2, c.source, 5, c.name, "guid");
    EXPECT_EQ(m->settings.input_source[2], c.want_source);
    EXPECT_STREQ(m->player_device_name[2], c.want_label);
    EXPECT_STREQ(m->settings.gamepad_name[2], c.want_name);
    EXPECT_STREQ(m->settings.gamepad_identity[2], "");
    // The id passed in is 5, so a gamepad is stored as 6, and other sources store 0.
    EXPECT_EQ(m->settings.gamepad_device[2], c.want_source == 2 ? 6 : 0);
    EXPECT_STREQ(m->settings.gamepad_guid[2], c.want_source == 2 ? "guid" : "");
  }
}

TEST_F(Players, PadTypesFollowTheSource) {
  // A profile without a pad-type list: keyboard players get D-Pad, gamepad
  // players Analog, a NeGcon stays.
  SystemDescriptor plain{};
  plain.id = "saturn";
  plain.button_count = 12;
  LauncherModel* m = open(Console::kPlayStation);
  // The model only borrows this local descriptor. It has to outlive the model's use of it, which
  // ends when the next open() replaces the model.
  m->system = &plain;
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  EXPECT_EQ(m->settings.pad_type[0], LAUNCHER_PAD_DPAD);
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 1, "Pad", "g");
  EXPECT_EQ(m->settings.pad_type[0], LAUNCHER_PAD_ANALOG);
  m->settings.pad_type[0] = LAUNCHER_PAD_NEGCON;
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // A change of source leaves a NeGcon alone, while D-Pad and Analog follow the source as the
  // steps above show.
  EXPECT_EQ(m->settings.pad_type[0], LAUNCHER_PAD_NEGCON);
  // Choosing a type without a list: clamped, a keyboard player takes D-Pad only.
  launcher_set_pad_type(m, 0, 1);
  // A keyboard player's request for type 1 is ignored and the NeGcon stays. The out-of-range 7 in
  // the next call is clamped and ends as D-Pad.
  EXPECT_EQ(m->settings.pad_type[0], LAUNCHER_PAD_NEGCON);
  launcher_set_pad_type(m, 0, 7);
  EXPECT_EQ(m->settings.pad_type[0], LAUNCHER_PAD_DPAD);
  launcher_set_player_source(m, 1, LAUNCHER_SOURCE_GAMEPAD, 2, "Pad", "g");
  launcher_set_pad_type(m, 1, 0);
  EXPECT_EQ(m->settings.pad_type[1], LAUNCHER_PAD_ANALOG);
  // NeGcon needs the PlayStation profile and the offer.
  launcher_set_pad_type(m, 1, LAUNCHER_PAD_NEGCON);
  // The console was opened as a PlayStation, but its profile was swapped for the plain one above,
  // and that is enough to refuse the NeGcon.
  EXPECT_EQ(m->settings.pad_type[1], LAUNCHER_PAD_ANALOG);
  // The PlayStation profile lists Analog only.
  LauncherModel* p = open(Console::kPlayStation);
  launcher_set_pad_type(p, 0, LAUNCHER_PAD_DPAD);
  // The profile's list does not include D-Pad, so the request must not take effect. The check says
  // only what the type is not, leaving the default open.
  EXPECT_NE(p->settings.pad_type[0], LAUNCHER_PAD_DPAD);
  launcher_set_pad_type(p, 0, LAUNCHER_PAD_NEGCON);
  EXPECT_EQ(p->settings.pad_type[0], LAUNCHER_PAD_NEGCON);
  launcher_set_pad_type(p, 0, LAUNCHER_PAD_ANALOG);
  EXPECT_EQ(p->settings.pad_type[0], LAUNCHER_PAD_ANALOG);
  // Without the pad-type choice nothing changes.
  LauncherModel* s = open(Console::kSnes);
  launcher_set_pad_type(s, 0, LAUNCHER_PAD_DPAD);
  // The SNES offers no choice of pad type, so the field keeps its initial 0.
  EXPECT_EQ(s->settings.pad_type[0], 0);
}

TEST_F(Players, ButtonCountsAndNames) {
  SystemDescriptor twenty{};
  twenty.id = "x";
  twenty.button_count = 20;
  LauncherModel* m = open(Console::kSnes);
  EXPECT_EQ(launcher_button_count(m, 0), 12);
  EXPECT_STREQ(launcher_button_name(m, 4), "A");
  EXPECT_STREQ(launcher_button_name(m, 12), "?");
  m->system = &twenty;
  // 20 buttons and 8 extra ones would make 28, but the count stops at 24.
  m->extra_button_count = 8;
  EXPECT_EQ(launcher_button_count(m, 3), 24);
  LauncherModel* w = open(Console::kWii);
  // The Wii profile's 15 buttons are followed by 4 extra ones, at indices 15 to 18. Index 19 is
  // therefore the first without a name and gives "?", as a negative index does.
  EXPECT_EQ(launcher_button_count(w, 0), 15 + 4);
  EXPECT_STREQ(launcher_button_name(w, 15), "Nunchuk Shake");
  EXPECT_STREQ(launcher_button_name(w, 18), "Twist");
  EXPECT_STREQ(launcher_button_name(w, 19), "?");
  EXPECT_STREQ(launcher_button_name(w, -1), "?");
  // The PlayStation profile counts its pad type's buttons.
  LauncherModel* p = open(Console::kPlayStation);
  // On this profile the count depends on the player's pad type, so the type is set for the same
  // player that is then asked about.
  p->settings.pad_type[1] = LAUNCHER_PAD_ANALOG;
  EXPECT_EQ(launcher_button_count(p, 1), 24);
}

// The cycle starts from None. On the SNES it goes from Gamepad (2) straight back to None (0),
// because sources 3 and 4 are not offered; the PlayStation passes through all five before it
// wraps.
TEST_F(Players, CycleSkipsThePointersNotOffered) {
  LauncherModel* s = open(Console::kSnes);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    launcher_cycle_player_source(s, 0);
    seen.push_back(s->settings.input_source[0]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  LauncherModel* p = open(Console::kPlayStation);
  seen.clear();
  for (int i = 0; i < 5; ++i) {
    launcher_cycle_player_source(p, 1);
    seen.push_back(p->settings.input_source[1]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0}));
}

// Many rows write input_source directly, past the checks in launcher_set_player_source. The label
// function therefore has to cope by itself with a source the console does not offer, which reads
// "None", and with one above the range: 7 reads "GunCon" on the PlayStation.
TEST_F(Players, SourceLabels) {
  struct Case {
    const char* what;
    Console console;
    int player;
    std::function<void(LauncherModel*)> arrange;
    const char* want;
  } cases[] = {
      {"none", Console::kSnes, 1, [](LauncherModel*) {}, "None"},
      {"keyboard", Console::kSnes, 1, [](LauncherModel* m) { m->settings.input_source[1] = 1; }, "Keyboard"},
      {"keyboard + mouse", Console::kSnes, 0,
       [](LauncherModel* m) {
         // Three things are needed for this label: the option is offered, the player uses the
         // keyboard, and the mouse switch is on. The next two rows leave out the switch and then
         // ask about another player, and both fall back to "Keyboard".
         m->keyboard_mouse_offered = 1;
         m->settings.input_source[0] = 1;
         m->settings.keyboard_mouse = 1;
       },
       "Keyboard + Mouse"},
      {"keyboard, mouse off", Console::kSnes, 0,
       [](LauncherModel* m) {
         m->keyboard_mouse_offered = 1;
         m->settings.input_source[0] = 1;
       },
       "Keyboard"},
      {"mouse switch only for player 1", Console::kSnes, 1,
       [](LauncherModel* m) {
         m->keyboard_mouse_offered = 1;
         m->settings.input_source[1] = 1;
         m->settings.keyboard_mouse = 1;
       },
       "Keyboard"},
      {"gamepad label", Console::kSnes, 0,
       [](LauncherModel* m) { launcher_set_player_source(m, 0, 2, 1, "Pro Pad", "g"); }, "Pro Pad"},
      {"gamepad guid", Console::kSnes, 0,
       [](LauncherModel* m) { launcher_set_player_source(m, 0, 2, 1, nullptr, "030000ff"); }, "Gamepad"},
      {"gamepad bare", Console::kSnes, 0, [](LauncherModel* m) { launcher_set_player_source(m, 0, 2, 1, nullptr, nullptr); },
       "Gamepad"},
      {"wii name", Console::kWii, 0,
       [](LauncherModel* m) {
         launcher_set_player_source(m, 0, 2, 1, nullptr, "g");
         // Written after the source is chosen, because choosing a source sets the stored name
         // itself. On the Wii this stored name becomes the label; without it the player is asked
         // to choose a device.
         std::strcpy(m->settings.gamepad_name[0], "Remote");
       },
       "Remote"},
      {"wii without a device", Console::kWii, 0,
       [](LauncherModel* m) { launcher_set_player_source(m, 0, 2, 1, nullptr, "g"); }, "Gamepad (choose device)"},
      {"PS1 Mouse offered", Console::kPlayStation, 0, [](LauncherModel* m) { m->settings.input_source[0] = 3; },
       "PS1 Mouse"},
      {"GunCon offered", Console::kPlayStation, 0, [](LauncherModel* m) { m->settings.input_source[0] = 4; },
       "GunCon"},
      {"above GunCon", Console::kPlayStation, 0, [](LauncherModel* m) { m->settings.input_source[0] = 7; },
       "GunCon"},
      {"PS1 Mouse not offered", Console::kSnes, 0, [](LauncherModel* m) { m->settings.input_source[0] = 3; },
       "None"},
      {"GunCon not offered", Console::kSnes, 0, [](LauncherModel* m) { m->settings.input_source[0] = 4; }, "None"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherModel* m = open(c.console);
    c.arrange(m);
    EXPECT_STREQ(launcher_player_source_label(m, c.player), c.want);
  }
  // A null model is accepted and gives the same text as a player without a source.
  EXPECT_STREQ(launcher_player_source_label(nullptr, 0), "None");
}

TEST_F(Players, MousePortOnTheOnePlayerPlayStation) {
  // The limit of one player is what turns the port choice on. With it, player index 1 does not
  // stand for a second person but for the other controller port.
  LauncherModel* m = open(Console::kPlayStation, [](FakeHost& h) { h.config.player_limit = 1; });
  ASSERT_TRUE(launcher_has_mouse_port_choice(m));
  // Port 0 means that the mouse is on neither port, and -1 that no player holds the pad beside it.
  EXPECT_EQ(launcher_mouse_port(m), 0);
  EXPECT_EQ(launcher_mouse_layout_pad_player(m), -1);
  // Player 1 has a pad and player 2 none: the pad moves to port 2.
  launcher_set_single_player_source(m, LAUNCHER_SOURCE_GAMEPAD, 4, "Pad", "g");
  // Choosing the mouse while the pad sits on player index 0 moves the pad, with its device fields,
  // to index 1 and puts the mouse on port 1. Pad id 4 therefore turns up as device number 5 on the
  // second player.
  launcher_set_single_player_source(m, LAUNCHER_SOURCE_SPECIAL_A, 0, nullptr, nullptr);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_SPECIAL_A);
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_EQ(m->settings.gamepad_device[1], 5);
  EXPECT_EQ(launcher_mouse_port(m), 1);
  EXPECT_EQ(launcher_mouse_layout_pad_player(m), 1);
  // A second PS1 Mouse choice while a port is set does nothing.
  launcher_set_single_player_source(m, LAUNCHER_SOURCE_SPECIAL_A, 0, nullptr, nullptr);
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
  // Moving the mouse to port 2 swaps the two sides, so the pad comes back to player index 0. Its
  // GUID has to travel with it, or the pad could not be found again.
  launcher_set_mouse_port(m, 2);
  EXPECT_EQ(launcher_mouse_port(m), 2);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_STREQ(m->settings.gamepad_guid[0], "g");
  EXPECT_EQ(launcher_mouse_layout_pad_player(m), 0);
  launcher_set_mouse_port(m, 2);  // already there
  EXPECT_EQ(launcher_mouse_port(m), 2);
  // Another source with the mouse on port 2 frees player 2.
  launcher_set_single_player_source(m, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // The mouse was held by player index 1. It is dropped there, as it would otherwise keep port 2
  // although another source was chosen.
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_NONE);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD);
  // A pad on player 1 with the GUID player 2 holds takes it from player 2.
  launcher_set_player_source(m, 1, LAUNCHER_SOURCE_GAMEPAD, 6, "Pad", "same");
  // The two ids differ, 6 and 7, so it is the equal GUID that marks them as the same pad and frees
  // player index 1.
  launcher_set_single_player_source(m, LAUNCHER_SOURCE_GAMEPAD, 7, "Pad", "same");
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_NONE);
  // Eight players: no port choice, player 1 takes the source directly.
  LauncherModel* eight = open(Console::kPlayStation);
  EXPECT_FALSE(launcher_has_mouse_port_choice(eight));
  launcher_set_single_player_source(eight, LAUNCHER_SOURCE_SPECIAL_B, 0, nullptr, nullptr);
  // Without the port choice the source goes straight to player index 0, and the port stays 0 even
  // for a pointer source.
  EXPECT_EQ(eight->settings.input_source[0], LAUNCHER_SOURCE_SPECIAL_B);
  EXPECT_EQ(launcher_mouse_port(eight), 0);
}

TEST_F(Players, MatchingConnectedGamepads) {
  // The first two pads share name and GUID and differ only in identity, so they are told apart in
  // labels as "Pad (1)" and "Pad (2)", in list order. The third has a GUID of its own and no
  // identity.
  const GamepadInfo list[] = {pad(10, "Pad", "gA", "idA"), pad(11, "Pad", "gA", "idB"), pad(12, "Stick", "gS", "")};
  struct Setup {
    // The number is a pad's id plus one. 12 with identity "idB" means id 11 and fits at once,
    // while 11 means id 10, whose identity is "idA", so matching moves on to a scan that finds id
    // 11 by its identity.
    int32_t number;
    const char* guid;
    const char* identity;
    const char* name;
  };
  struct Case {
    const char* what;
    // Players are matched in order, and a pad that one has taken is gone for the next. In the last
    // row player 0 has no GUID, but player 1 claims "gA"; that rules out both such pads and leaves
    // "Stick" as the single candidate.
    std::vector<Setup> players;  // gamepad players 0, 1, ...
    int player;                  // the one looked at
    int32_t want_id;             // 0: no match
    const char* want_label;
    const char* want_identity;
  } cases[] = {
      {"device number with GUID and identity", {{12, "gA", "idB", ""}}, 0, 11, "Pad (2)", "idB"},
      {"device number, wrong identity falls to the scan", {{11, "gA", "idB", ""}}, 0, 11, "Pad (2)", "idB"},
      {"manual: no automatic match", {{0, "gA", "manual", "My pad"}}, 0, 0, "My pad", "manual"},
      {"manual with a device number matches", {{11, "gA", "manual", ""}}, 0, 10, "Pad (1)", "manual"},
      {"device number but no identity", {{99, "gA", "", "Named"}}, 0, 0, "Named", ""},
      {"exactly one candidate", {{0, "gS", "", ""}}, 0, 12, "Stick", "manual"},
      {"two candidates are ambiguous", {{0, "gA", "", ""}}, 0, 0, "Gamepad (choose device)", ""},
      {"identity picks one", {{0, "gA", "idA", ""}}, 0, 10, "Pad (1)", "idA"},
      {"taken by an earlier player", {{11, "gA", "idA", ""}, {11, "gA", "", ""}}, 1, 0, "Gamepad (choose device)", ""},
      {"another player's GUID drops the candidates", {{0, "", "", ""}, {0, "gA", "manual", ""}}, 0, 12, "Stick",
       "manual"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherModel* m = open(Console::kWii, [](FakeHost& h) { h.config.player_limit = 4; });
    for (size_t p = 0; p < c.players.size(); ++p) {
      LauncherSettings& s = m->settings;
      s.input_source[p] = LAUNCHER_SOURCE_GAMEPAD;
      s.gamepad_device[p] = c.players[p].number;
      std::strcpy(s.gamepad_guid[p], c.players[p].guid);
      std::strcpy(s.gamepad_identity[p], c.players[p].identity);
      std::strcpy(s.gamepad_name[p], c.players[p].name);
      // A made-up old id. Rows without a match expect 0, so matching has to clear an id left from
      // before and not merely skip the player.
      m->player_device_id[p] = 77;
    }
    launcher_match_gamepads(m, list, 3);
    const LauncherSettings& s = m->settings;
    EXPECT_EQ(m->player_device_id[c.player], c.want_id);
    EXPECT_STREQ(m->player_device_name[c.player], c.want_label);
    EXPECT_STREQ(s.gamepad_identity[c.player], c.want_identity);
    // Without a match the stored number and name are not checked here; the label, id and identity
    // above cover those rows.
    if (c.want_id) {
      EXPECT_EQ(s.gamepad_device[c.player], c.want_id + 1);
      EXPECT_STREQ(s.gamepad_name[c.player], c.want_id == 12 ? "Stick" : "Pad");
    }
  }
  // An empty identity takes the entry's, or "manual" when it has none.
  LauncherModel* m = open(Console::kWii);
  m->settings.input_source[0] = LAUNCHER_SOURCE_GAMEPAD;
  std::strcpy(m->settings.gamepad_guid[0], "gS");
  launcher_match_gamepads(m, list, 3);
  EXPECT_STREQ(m->settings.gamepad_identity[0], "manual");
  // A null list or more than eight entries change nothing.
  m->player_device_id[0] = 5;
  launcher_match_gamepads(m, nullptr, 1);
  // The list really has three entries, so a count of 9 has to be refused before any entry is read.
  launcher_match_gamepads(m, list, 9);
  EXPECT_EQ(m->player_device_id[0], 5);
}

TEST_F(Players, AssignGamepadKeepsItsIdentity) {
  LauncherModel* m = open(Console::kWii);
  const GamepadInfo a = pad(4, "Remote", "gR", "idR");
  launcher_assign_gamepad(m, 1, &a);
  EXPECT_EQ(m->settings.input_source[1], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_EQ(m->player_device_id[1], 4);
  EXPECT_STREQ(m->settings.gamepad_identity[1], "idR");
  const GamepadInfo b = pad(5, "Remote", "gR", "");
  launcher_assign_gamepad(m, 2, &b);
  // A pad that reports no identity is stored as "manual", the same word that matching uses for
  // such a pad.
  EXPECT_STREQ(m->settings.gamepad_identity[2], "manual");
  // Eight players have indices 0 to 7. Index 8 is dropped rather than clamped, which is why player
  // 7 must still have no source.
  launcher_assign_gamepad(m, 8, &b);  // not clamped
  EXPECT_EQ(m->settings.input_source[7], LAUNCHER_SOURCE_NONE);
  launcher_assign_gamepad(m, 0, nullptr);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_NONE);
}

TEST_F(Players, DeadZonesAndMouseOptions) {
  LauncherModel* m = open(Console::kSnes);
  launcher_set_deadzone(m, 9, 140);
  // Here an index that is too high is clamped, unlike in launcher_assign_gamepad: player 9 becomes
  // 7, and 140 becomes 100.
  EXPECT_EQ(m->settings.dead_zone[7], 100);
  EXPECT_EQ(launcher_adjust_deadzone(m, 7, -30), 70);
  // The sum is clamped to 0 to 100, even with steps near the ends of the int range: 70 falls to 0,
  // and from there the next call rises to 100.
  EXPECT_EQ(launcher_adjust_deadzone(m, 7, -2147483647), 0);
  EXPECT_EQ(launcher_adjust_deadzone(m, 7, 2147483647), 100);
  launcher_set_mouse_sensitivity(m, 0.7f);
  // Mouse sensitivity is kept between 0.01 and 0.5, so values outside move to the nearer end.
  EXPECT_FLOAT_EQ(m->settings.mouse_sensitivity, 0.5f);
  launcher_set_mouse_sensitivity(m, 0.001f);
  EXPECT_FLOAT_EQ(m->settings.mouse_sensitivity, 0.01f);
  launcher_toggle_mouse_invert_x(m);
  launcher_toggle_mouse_invert_y(m);
  launcher_toggle_mouse_invert_y(m);
  EXPECT_EQ(m->settings.mouse_invert_x, 1);
  EXPECT_EQ(m->settings.mouse_invert_y, 0);
  launcher_set_mouse_button(m, 2, -7);
  launcher_set_mouse_button(m, 1, 5);
  launcher_set_mouse_button(m, 3, 5);
  // A negative code is stored as -1, here from -7.
  EXPECT_EQ(m->settings.mouse_buttons[2], -1);
  EXPECT_EQ(m->settings.mouse_buttons[1], 5);
  launcher_set_gyro_sensitivity(m, 9.0f);  // not offered
  // While the gyro is not offered the call leaves the value at 0, which lies outside the 0.25 to 4
  // range enforced once it is offered.
  EXPECT_FLOAT_EQ(m->settings.gyro_sensitivity, 0.0f);
  m->gyro_offered = 1;
  launcher_set_gyro_sensitivity(m, 9.0f);
  EXPECT_FLOAT_EQ(m->settings.gyro_sensitivity, 4.0f);
  launcher_set_gyro_sensitivity(m, 0.1f);
  EXPECT_FLOAT_EQ(m->settings.gyro_sensitivity, 0.25f);
  launcher_use_keyboard_mouse(m, true);  // not offered
  EXPECT_EQ(m->settings.keyboard_mouse, 0);
  m->keyboard_mouse_offered = 1;
  launcher_set_player_source(m, 0, LAUNCHER_SOURCE_GAMEPAD, 1, "Pad", "g");
  // Turning the option on also moves the first player from the gamepad to the keyboard, since the
  // mouse goes together with keyboard play.
  launcher_use_keyboard_mouse(m, true);
  EXPECT_EQ(m->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD);
  EXPECT_EQ(m->settings.keyboard_mouse, 1);
}

// The capture fields as one comparable row.
struct CaptureState {
  // The order of these fields is the key to the rows of numbers in EachCaptureStartEndsTheOthers.
  // The rows are filled by position, so a field moved or inserted here shifts the meaning of each
  // row as well as of state_of.
  int active, pad, assist, shortcut, camera, map_all, wait, step, button, column, mouse, shortcut_index, camera_index;
  // The defaulted comparison covers every member, so a field added to the struct is compared
  // without further changes.
  bool operator==(const CaptureState&) const = default;
};
// GoogleTest finds this operator through the struct's namespace and uses it to print both states
// with field names when a comparison fails.
std::ostream& operator<<(std::ostream& o, const CaptureState& s) {
  return o << "{active " << s.active << " pad " << s.pad << " assist " << s.assist << " shortcut " << s.shortcut
           << " camera " << s.camera << " map_all " << s.map_all << " wait " << s.wait << " step " << s.step
           << " button " << s.button << " column " << s.column << " mouse " << s.mouse << " shortcut_index "
           << s.shortcut_index << " camera_index " << s.camera_index << "}";
}
// Copies the model's fields by position, so the list must follow the struct's order. The camera
// entries are read from the capture_hotkey fields.
CaptureState state_of(const LauncherModel* m) {
  return {m->capture_active, m->capture_pad,          m->capture_assist,       m->capture_shortcut,
          m->capture_hotkey, m->capture_map_all,      m->capture_wait_release, m->capture_auto_map_step,
          m->capture_button, m->capture_column,       m->capture_mouse_allowed, m->capture_shortcut_index,
          m->capture_hotkey_index};
}

TEST_F(Players, EachCaptureStartEndsTheOthers) {
  // Every start from a model in which all three other kinds run.
  auto busy = [](LauncherModel* m) {
    m->capture_active = m->capture_pad = m->capture_assist = 1;
    m->capture_shortcut = m->capture_hotkey = 1;
    m->capture_button = 9;
    m->capture_column = 1;
    m->capture_shortcut_index = 20;
    m->capture_hotkey_index = 11;
    m->capture_mouse_allowed = 0;
  };
  struct Case {
    const char* what;
    std::function<void(LauncherModel*)> start;
    // A refused start must leave the planted state whole, {1,1,1,1,1,0,0,0,9,1,0,20,11}. A binding
    // capture that starts ends the shortcut and camera captures, goes to its own column and allows
    // the mouse. Cancelling ends just the binding capture, and the two end functions stop only
    // their own kind.
    CaptureState want;
  } cases[] = {
      {"key", [](LauncherModel* m) { launcher_capture_key(m, 4); }, {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 20, 11}},
      {"pad", [](LauncherModel* m) { launcher_capture_pad(m, 5); }, {1, 1, 0, 0, 0, 0, 0, 0, 5, 0, 1, 20, 11}},
      {"second column", [](LauncherModel* m) { launcher_begin_capture(m, 2, 1); },
       {1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 20, 11}},
      {"column 5 is the first", [](LauncherModel* m) { launcher_begin_capture(m, 2, 5); },
       {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 20, 11}},
      {"assist key", [](LauncherModel* m) { launcher_capture_assist_binding(m, 1, false); },
       {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 20, 11}},
      {"assist pad", [](LauncherModel* m) { launcher_capture_assist_binding(m, 2, true); },
       {1, 1, 1, 0, 0, 0, 0, 0, 2, 0, 1, 20, 11}},
      {"host shortcut", [](LauncherModel* m) { launcher_capture_host_shortcut(m, 14); },
       {0, 0, 0, 1, 0, 0, 0, 0, 9, 1, 0, 14, 11}},
      {"camera key", [](LauncherModel* m) { launcher_capture_hotkey(m, 3); },
       {0, 0, 0, 0, 1, 0, 0, 0, 9, 1, 0, 20, 3}},
      {"button beyond the pad: nothing", [](LauncherModel* m) { launcher_capture_key(m, 12); },
       {1, 1, 1, 1, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"shortcut 21: nothing", [](LauncherModel* m) { launcher_capture_host_shortcut(m, 21); },
       {1, 1, 1, 1, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"camera key 12: nothing", [](LauncherModel* m) { launcher_capture_hotkey(m, 12); },
       {1, 1, 1, 1, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"assist beyond the count: nothing", [](LauncherModel* m) { launcher_capture_assist_binding(m, 3, true); },
       {1, 1, 1, 1, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"locked assist key: nothing", [](LauncherModel* m) { launcher_capture_assist_binding(m, 0, false); },
       {1, 1, 1, 1, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"locked assist pad", [](LauncherModel* m) { launcher_capture_assist_binding(m, 0, true); },
       {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 20, 11}},
      {"cancel", [](LauncherModel* m) { launcher_cancel_capture(m); }, {0, 0, 0, 1, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"end shortcut", [](LauncherModel* m) { launcher_end_host_shortcut_capture(m); },
       {1, 1, 1, 0, 1, 0, 0, 0, 9, 1, 0, 20, 11}},
      {"end camera key", [](LauncherModel* m) { launcher_end_hotkey_capture(m); },
       {1, 1, 1, 1, 0, 0, 0, 0, 9, 1, 0, 20, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherModel* m = open(Console::kSnes);
    // With a count of 3 the assist keys 0 to 2 exist, which makes control 3 the first one refused.
    m->host_shortcut_count = 3;
    // Bit 0 locks control 0. The lock refuses a key for it but still lets a pad input be captured,
    // as the two "locked" rows show.
    m->assist_lock_mask = 1u;
    // Must come after open(), which makes a new model, and before the start under test.
    busy(m);
    c.start(m);
    EXPECT_EQ(state_of(m), c.want);
  }
}

TEST_F(Players, StoringCapturedInputs) {
  LauncherModel* m = open(Console::kSnes);
  m->host_shortcut_count = 3;
  m->assist_lock_mask = 1u << 1;
  m->selected_player = 1;
  // A key for the selected player's button.
  launcher_capture_key(m, 4);
  // A press from the wrong kind of device neither stores anything nor ends the capture, so the key
  // on the next line still arrives.
  launcher_store_captured_pad(m, 9);  // waits for a key: ignored
  launcher_store_captured_key(m, 27);
  // Bindings are indexed by player and then by button. The player is the selected one, so this
  // lands in row 1, column 4.
  EXPECT_EQ(m->settings.key_bindings[1][4], 27);
  EXPECT_EQ(m->settings.pad_bindings[1][4], 0);
  launcher_capture_pad(m, 4);
  launcher_store_captured_pad(m, 2);
  EXPECT_EQ(m->settings.pad_bindings[1][4], 2);
  // Assist controls: a pad 0 on a locked one stores -1, on a free one 0.
  struct Case {
    // Control 1 is the locked one in this test and control 2 is free. A pad code of 0 becomes -1
    // on the locked control, while nonzero codes are stored as they are on both.
    int control;
    int32_t code;
    int32_t want;
  } pads[] = {{1, 0, -1}, {2, 0, 0}, {1, 5, 5}, {2, 1128, 1128}};
  for (const Case& c : pads) {
    // 77 is none of the expected results, so a capture that stores nothing is noticed.
    m->settings.assist_pads[c.control] = 77;
    launcher_capture_assist_binding(m, c.control, true);
    launcher_store_captured_pad(m, c.code);
    EXPECT_EQ(m->settings.assist_pads[c.control], c.want) << c.control << " " << c.code;
  }
  launcher_capture_assist_binding(m, 2, false);
  launcher_store_captured_key(m, 40);
  EXPECT_EQ(m->settings.assist_keys[2], 40);
  m->assist_all_locked = 1;
  launcher_capture_assist_binding(m, 2, false);  // refused: the last capture still runs
  launcher_store_captured_key(m, 41);
  // The earlier capture is still running, yet key 41 is not stored: the lock on all controls is
  // checked when storing too, not just when a capture starts.
  EXPECT_EQ(m->settings.assist_keys[2], 40);
}

// An ordinary action stores the button plus one, so button 7 gives 8 and 0 stays free for no
// input. The combo action stores 1000 plus a bit for the button: 1000 + (1 << 7) is 1128. Buttons
// below 0 or above 30 give 0; bit 30 is the highest that fits a signed 32-bit value, and 1000 + (1
// << 30) still fits.
TEST_F(Players, EncodingPadInputs) {
  LauncherModel* m = open(Console::kSnes);
  m->combo_index = 2;
  struct Case {
    int action, button;
    int32_t want;
  } cases[] = {{2, 7, 1128}, {1, 7, 8}, {2, 0, 1001}, {1, 0, 1}, {1, 30, 31},
               {2, 30, 1000 + (1 << 30)}, {1, 31, 0}, {2, 31, 0}, {1, 32, 0}, {2, 32, 0}, {1, -1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(launcher_encode_pad_input(m, c.action, c.button), c.want) << c.action << " " << c.button;
  // A combo index of -1 means there is no combo action. Action -1 equals it but must still be
  // encoded as an ordinary button, 7 to 8.
  m->combo_index = -1;
  EXPECT_EQ(launcher_encode_pad_input(m, -1, 7), 8);
}

// Keys and pads follow different rules. A key is reset only if its control lies below
// host_shortcut_count and is not locked, while pads are reset beyond the count, as control 15
// shows, and even when all controls are locked.
TEST_F(Players, ResettingAssistControls) {
  LauncherModel* m = open(Console::kSnes);
  m->host_shortcut_count = 3;
  m->assist_lock_mask = 1u << 1;
  for (int i = 0; i < LAUNCHER_ASSIST_CONTROLS; ++i) {
    m->host_shortcut_default_keys[i] = 100 + i;
    m->host_shortcut_default_pads[i] = 200 + i;
    // 1 matches none of the defaults, which start at 100 and 200, so a value still at 1 was not
    // reset.
    m->settings.assist_keys[i] = m->settings.assist_pads[i] = 1;
  }
  launcher_reset_assist_controls(m);
  EXPECT_EQ(m->settings.assist_keys[0], 100);
  EXPECT_EQ(m->settings.assist_keys[1], 1);  // locked
  EXPECT_EQ(m->settings.assist_keys[2], 102);
  EXPECT_EQ(m->settings.assist_keys[3], 1);  // beyond the count
  EXPECT_EQ(m->settings.assist_pads[15], 215);
  m->assist_all_locked = 1;
  m->settings.assist_keys[0] = 1;
  m->settings.assist_pads[0] = 1;
  launcher_reset_assist_controls(m);
  EXPECT_EQ(m->settings.assist_keys[0], 1);
  EXPECT_EQ(m->settings.assist_pads[0], 200);
}

// "Map All Bindings" on the PlayStation title: the selected player's chosen
// gamepad makes every step a pad capture waiting for release, a keyboard
// player's steps are key captures.
TEST_F(Players, MapAllBindingsInTheTablesOrder) {
  // Entry n is the button asked for at step n. The list names each index from 0 to 23 once, in an
  // order of its own: after 0 to 3 come 16 to 19, and button 13 is last.
  const std::vector<int> order = {0, 1, 2, 3, 16, 17, 18, 19, 6, 5, 7, 4, 20, 21, 22, 23, 8, 9, 10, 11, 14, 15, 12, 13};
  for (bool gamepad : {true, false}) {
    SCOPED_TRACE(gamepad ? "gamepad" : "keyboard");
    LauncherModel* m = open(Console::kPlayStation);
    m->selected_player = 2;
    // The analog pad type has 24 buttons on this profile, which matches the 24 steps below.
    m->settings.pad_type[2] = LAUNCHER_PAD_ANALOG;
    if (gamepad)
      launcher_set_player_source(m, 2, LAUNCHER_SOURCE_GAMEPAD, 3, "Pad", "g");
    else
      launcher_set_player_source(m, 2, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
    launcher_start_auto_map(m);
    std::vector<int> captured;
    for (int step = 0; step < 24; ++step) {
      ASSERT_TRUE(m->capture_active) << step;
      ASSERT_EQ(m->capture_map_all, 1);
      EXPECT_EQ(m->capture_pad, gamepad ? 1 : 0);
      // The first step starts at once. Later pad steps wait for a release first, because the
      // button that answered the step before may still be held and would otherwise be taken for
      // the next one too. Keyboard steps do not wait.
      EXPECT_EQ(m->capture_wait_release, gamepad && step > 0 ? 1 : 0);
      EXPECT_EQ(m->capture_auto_map_step, step);
      EXPECT_EQ(launcher_auto_map_button(step), order[(size_t)step]);
      captured.push_back(m->capture_button);
      if (gamepad)
        launcher_store_captured_pad(m, 100 + step);
      else
        launcher_store_captured_key(m, 4 + step);
      // No input loop runs in this test, so the release is reported by hand. Storing an input does
      // not move on to the next button by itself; the step call below does that.
      m->capture_wait_release = 0;
      launcher_auto_map_step(m);
    }
    EXPECT_EQ(captured, order);
    // After the last step the running flags and the step counter are back at 0, while button 13,
    // the first column and the mouse permission remain from the final capture.
    EXPECT_EQ(state_of(m), (CaptureState{0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 1, 0, 0}));
    // The last step has number 23, so the stored code is 100 + 23 = 123 for the gamepad and 4 + 23
    // = 27 for the keyboard.
    EXPECT_EQ(gamepad ? m->settings.pad_bindings[2][13] : m->settings.key_bindings[2][13], gamepad ? 123 : 27);
    // The extra step must not start the round again from the first button.
    launcher_auto_map_step(m);  // not running: nothing
    EXPECT_FALSE(m->capture_active);
  }
  // Only PlayStation titles, or the PS2 profile with its pad option, map all.
  LauncherModel* s = open(Console::kSnes);
  launcher_start_auto_map(s);
  EXPECT_FALSE(s->capture_map_all);
  EXPECT_FALSE(s->capture_active);
}

TEST_F(Players, NetplayRefusalTexts) {
  struct Case {
    const char* code;
    // Chooses between the two texts for "relay_unavailable": a guest without any connection yet,
    // or a guest who cannot reach the host's port.
    bool no_guest;
    const char* starts;  // null: no text
  } cases[] = {
      {"ice_not_connected", false, "Couldn't start: not every player has a connection to the host yet."},
      {"host_relay_unproven", true, "Couldn't start through the host: a guest hasn't proven it can reach you."},
      {"host_relay_spectators", false, "A match carried by the host can't include spectators."},
      {"relay_unavailable", true, "Couldn't start through the host. A guest has no connection to you yet."},
      {"relay_unavailable", false, "Couldn't start through the host. A guest can't reach your port"},
      {"something_else", true, nullptr},
      {"", true, nullptr},
      {nullptr, true, nullptr},
  };
  for (const Case& c : cases) {
    const char* text = netplay_start_refusal_text(c.code, c.no_guest);
    // Codes that are unknown, empty or null have no text of their own, and the function returns
    // null for them, so a caller needs another message ready.
    if (!c.starts) {
      EXPECT_EQ(text, nullptr) << (c.code ? c.code : "(null)");
      continue;
    }
    ASSERT_NE(text, nullptr) << c.code;
    // rfind with position 0 can match only at the very start, which makes this a prefix test; the
    // complete wording is compared further down.
    EXPECT_EQ(std::string(text).rfind(c.starts, 0), 0u) << text;
  }
  // The flag is the netplay service's answer (a fake here: no host of this
  // program supplies a service).
  LauncherModel* m = open(Console::kPlayStation, [](FakeHost& h) {
    h.netplay.set(123, +[](void*) -> int32_t { return 1; });
    // Set inside the adjust callback because the model picks the service up while it is
    // initialised. The table belongs to host_, which lives as long as the fixture.
    h.config.netplay_service = h.netplay.table();
  });
  const NetplayService* service = m->netplay_service;
  ASSERT_NE(service, nullptr);
  ASSERT_NE(service->relay_guest_unconnected, nullptr);
  // The service is a table of plain functions, so its user pointer has to be passed back on each
  // call. Its int32_t answer becomes the bool through the comparison with 0.
  EXPECT_EQ(std::string(netplay_start_refusal_text("relay_unavailable",
                                                   service->relay_guest_unconnected(service->user) != 0)),
            "Couldn't start through the host. A guest has no connection to you yet. Wait for each seat to show "
            "connected and remove any spectators.");
  EXPECT_STREQ(netplay_start_refusal_text("relay_unavailable", false),
               "Couldn't start through the host. A guest can't reach your port, or no public endpoint was found. "
               "Check port forwarding/UPnP and remove any spectators.");
}

// Switching the option on takes two calls: the toggle only raises the pending flag, and the
// confirmation then writes the setting. Cancelling drops the request without touching the setting.
TEST_F(Players, SkipLauncherWaitsForTheConfirmation) {
  LauncherModel* m = open(Console::kSnes);
  launcher_toggle_skip_launcher(m);
  EXPECT_EQ(m->settings.skip_launcher, 0);
  EXPECT_EQ(m->skip_launcher_confirm_pending, 1);
  launcher_cancel_skip_launcher(m);
  EXPECT_EQ(m->skip_launcher_confirm_pending, 0);
  EXPECT_EQ(m->settings.skip_launcher, 0);
  launcher_toggle_skip_launcher(m);
  launcher_confirm_skip_launcher(m);
  EXPECT_EQ(m->settings.skip_launcher, 1);
  EXPECT_EQ(m->skip_launcher_confirm_pending, 0);
  // Switching off needs no confirmation, so the pending flag must stay down here.
  launcher_toggle_skip_launcher(m);  // on: off at once
  EXPECT_EQ(m->settings.skip_launcher, 0);
  EXPECT_EQ(m->skip_launcher_confirm_pending, 0);
}

TEST_F(Players, NamesAndLabels) {
  EXPECT_STREQ(host_shortcut_name(0), "Fullscreen");
  EXPECT_STREQ(host_shortcut_name(14), "Rewind");
  EXPECT_STREQ(host_shortcut_name(20), "Screenshot");
  // Shortcuts run from 0 to 20 and camera keys from 0 to 11, so 21 and 12 are the first indices
  // past the end and give "?" instead of reading beyond a table.
  EXPECT_STREQ(host_shortcut_name(21), "?");
  EXPECT_STREQ(host_shortcut_name(-1), "?");
  EXPECT_STREQ(camera_key_name(0), "Look up");
  EXPECT_STREQ(camera_key_name(11), "Toggle Voxel 3D");
  EXPECT_STREQ(camera_key_name(12), "?");
  LauncherModel* m = open(Console::kSnes);
  // A scale of 0 is not shown as "0x"; the label starts at "1x".
  m->settings.window_scale = 0;
  EXPECT_STREQ(launcher_window_scale_label(m), "1x");
  m->settings.window_scale = 3;
  EXPECT_STREQ(launcher_window_scale_label(m), "3x");
  m->settings.sample_rate = 48000;
  EXPECT_STREQ(launcher_sample_rate_label(m), "48000 Hz");
}

int32_t g_attach_answer = 1;
const char* g_attach_message = "";
int g_attach_calls = 0;
// Stands in for the host's attach function. It writes its message before it answers, so a refusal
// can come with a reason or with an empty text, and in the second case the model has to supply its
// own.
int32_t attach(void*, int32_t, const RecompLauncherCPeripheralConfig*, char* message, size_t size) {
  ++g_attach_calls;
  std::snprintf(message, size, "%s", g_attach_message);
  return g_attach_answer;
}

TEST_F(Players, AttachingPeripherals) {
  // The number after the name tells whether the device needs an image: "None" can be attached with
  // an empty path, "Storage card" cannot.
  static const LauncherPeripheralDevice kDevices[] = {{"None", 0, {}}, {"Storage card", 1, {}}};
  LauncherPeripheralRow rows[1] = {};
  rows[0].devices = kDevices;
  rows[0].device_count = 2;
  LauncherModel* m = open(Console::kSnes);
  RecompLauncherCPeripheralConfig config{};
  config.device = 1;
  // The model has no peripheral rows at this point, so even index 0 is out of range.
  EXPECT_FALSE(launcher_attach_peripheral(m, 0, &config));  // no rows
  m->peripherals = rows;
  m->peripheral_count = 1;
  // The field has a general function pointer type. The cast is allowed as long as the function is
  // called through its real signature, so attach's parameters must match exactly what the launcher
  // casts back to.
  m->peripheral_attach_hook = reinterpret_cast<LauncherHostHook>(attach);
  struct Case {
    const char* what;
    int row;
    int32_t device;
    const char* path;
    // Marks the case whose path fills the array without a terminating zero; such a path is refused
    // like a missing one.
    bool unterminated;
    int32_t answer;
    const char* host_message;
    bool want;
    const char* want_message;
  } cases[] = {
      {"row out of range", 1, 1, "card.img", false, 1, "", false, ""},
      {"device out of range", 0, 2, "card.img", false, 1, "", false, "Select a valid device and image first."},
      {"image needed", 0, 1, "", false, 1, "", false, "Select a valid device and image first."},
      {"unterminated path", 0, 1, "x", true, 1, "", false, "Select a valid device and image first."},
      {"refused silently", 0, 1, "card.img", false, 0, "", false, "The device could not be attached."},
      {"refused with a reason", 0, 1, "card.img", false, 0, "Card is busy.", false, "Card is busy."},
      {"attached", 0, 1, "card.img", false, 1, "", true, ""},
      {"no image needed", 0, 0, "", false, 1, "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row is shared by the cases, so a message or attached flag from the previous one would
    // otherwise pass for this case's result. It also shows that an index out of range leaves row 0
    // untouched.
    rows[0].message[0] = 0;
    rows[0].attached = 0;
    rows[0].config = RecompLauncherCPeripheralConfig{};
    g_attach_answer = c.answer;
    g_attach_message = c.host_message;
    config = RecompLauncherCPeripheralConfig{};
    config.device = c.device;
    std::snprintf(config.image_path, sizeof config.image_path, "%s", c.path);
    // Has to follow the snprintf above, which would put the terminator back.
    if (c.unterminated) std::memset(config.image_path, 'x', sizeof config.image_path);
    EXPECT_EQ(launcher_attach_peripheral(m, c.row, &config), c.want);
    EXPECT_STREQ(rows[0].message, c.want_message);
    EXPECT_EQ(rows[0].attached, c.want ? 1u : 0u);
    if (c.want) {
      // After success the row keeps the configuration that was attached, so it can be read from
      // the model afterwards.
      EXPECT_EQ(rows[0].config.device, c.device);
    }
  }
}

TEST_F(Players, DlcImportRunsOnThePrepareJob) {
  LauncherModel* m = open(Console::kSnes);
  // The fake jobs are not installed yet, so no import is offered and the call does nothing.
  launcher_import_dlc(m, "pack.dlc");  // no import offered
  EXPECT_FALSE(m->job_running);
  fake_jobs_install(m);
  // 512 characters are too many for the path. The import is refused before a job starts, and the
  // reason is left in dlc_message.
  const std::string long_path(512, 'p');
  launcher_import_dlc(m, long_path.c_str());
  EXPECT_STREQ(m->dlc_message, "DLC path is too long.");
  EXPECT_EQ(m->dlc_failed, 1);
  EXPECT_FALSE(m->job_running);
  // Holding the job keeps it from finishing before the checks below have seen it running. It has
  // to be set before the import starts.
  fake_jobs().hold();
  launcher_import_dlc(m, "pack.dlc");
  EXPECT_TRUE(m->job_running);
  EXPECT_EQ(m->dlc_busy, 1);
  EXPECT_EQ(m->dlc_failed, 0);
  EXPECT_FLOAT_EQ(m->job_progress, -1.0f);
  EXPECT_STREQ(m->job_title, "Importing DLC");
  EXPECT_STREQ(m->job_status, "Checking and installing the DLC pack...");
  // A second import while the job runs does nothing.
  launcher_import_dlc(m, "other.dlc");
  // The job must be released before polling, or it would not finish and the model would not become
  // idle.
  fake_jobs().release();
  ASSERT_TRUE(fake_jobs_poll_until_idle(m));
  // Just one entry proves that "other.dlc" was dropped, not queued until the first import was
  // done.
  EXPECT_EQ(fake_jobs().calls, (std::vector<std::string>{"dlc:pack.dlc"}));
  EXPECT_EQ(m->dlc_busy, 0);
  EXPECT_STREQ(m->dlc_message, "DLC installed.");
}

// Has the signature of pthread_create and returns a nonzero error without starting a thread, which
// is how a failed start looks to the launcher.
int refuse_thread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return 11; }

TEST_F(Players, DlcImportWithoutAThread) {
  LauncherModel* m = open(Console::kSnes);
  fake_jobs_install(m);
  launcher_job_thread_start_set(refuse_thread);
  launcher_import_dlc(m, "pack.dlc");
  // The replacement is set without naming a model, so it would outlast this one. It is taken back
  // right after the import, before a failed check could leave it in place for later tests that
  // need a real thread.
  launcher_job_thread_start_set(nullptr);
  // When the thread cannot start, the running and busy flags must be down again. No job exists
  // that could clear them later, and a job marked as running makes further imports do nothing.
  EXPECT_FALSE(m->job_running);
  EXPECT_EQ(m->dlc_busy, 0);
  EXPECT_EQ(m->dlc_failed, 1);
  EXPECT_STREQ(m->dlc_message, "Failed to start prepare thread.");
}

}  // namespace
