// The SNES gamepad lists of config.ini: reading and writing them, labels,
// controller profiles, the assignment of connected pads, the input model's
// SNES pad rows, and what the host's [GamepadMap] reader makes of them.
#include "input/snes_pads.h"
#include "launcher/record/launcher_model.h"

#include <string>
#include <vector>

#include "host/config/host_config.h"
#include "input/ini_edit.h"
#include "input/model.h"
#include "input_test_util.h"

namespace {

using SnesPads = InputTempDir;

// Reads the list from config.ini anew on each call, so it shows what was written and not what the
// title holds in memory. The reader is given no path, so load must have run before. The index
// counts from 0, so 2 stands for the key ControlsP3.
std::vector<std::string> controls(int player_index) {
  SnesControls list;
  snes_read_controls(player_index, list);
  return std::vector<std::string>(list, list + SNES_PAD_ENTRIES);
}

// This is the order of the list in the file, which differs from the button numbers used for labels
// and binds. Button 4 is at list position 6, button 10 (Start) at 5 and button 11 (Select) at 4;
// kSnesButtonListPosition translates between the two.
const std::vector<std::string> kDefault = {"DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start",
                                           "B",      "A",        "Y",        "X",         "Lb",   "Rb"};

// Loads the bindings of a fresh SNES title against this folder's files.
void load(Title& t, InputTempDir& dir) {
  // GoogleTest permits one stdout capture at a time, so each capture has to be ended before
  // another starts. The captured text is thrown away.
  testing::internal::CaptureStdout();
  load_bindings(t.get(), dir.kept("config.ini"), dir.kept("keybinds.ini"));
  testing::internal::GetCapturedStdout();
}

// Positions the line does not give are filled from the default list at the same position: five
// entries replace positions 0 to 4, and position 5 is still "Start". An entry that is present but
// empty stays empty, and a thirteenth is dropped. Section and key names ignore case.
TEST_F(SnesPads, ReadingTheLists) {
  struct Case {
    const char* what;
    const char* file;
    int player_index;
    std::vector<std::string> want;
  } cases[] = {
      {"no file", nullptr, 2, kDefault},
      {"no section", "[Graphics]\nControlsP3 = A, A\n", 2, kDefault},
      {"five entries", "[GamepadMap]\nControlsP3 = A, B, X, Y, Guide\n", 2,
       {"A", "B", "X", "Y", "Guide", "Start", "B", "A", "Y", "X", "Lb", "Rb"}},
      {"comment cut", "  [gamepadmap] ; pads\ncontrols  =  R3 ,L3 # the rest\n", 0,
       {"R3", "L3", "DpadLeft", "DpadRight", "Back", "Start", "B", "A", "Y", "X", "Lb", "Rb"}},
      {"first line wins, empty entry kept", "[GamepadMap]\nControls = , A\nControls = B\n", 0,
       {"", "A", "DpadLeft", "DpadRight", "Back", "Start", "B", "A", "Y", "X", "Lb", "Rb"}},
      {"thirteen entries", "[GamepadMap]\nControls = A,A,A,A,A,A,A,A,A,A,A,B,X\n", 0,
       {"A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "B"}},
      {"other player's key", "[GamepadMap]\nControls = A\nControlsP2 = X\n", 1,
       {"X", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start", "B", "A", "Y", "X", "Lb", "Rb"}},
      {"bad index reads player 1", "[GamepadMap]\nControls = Y\n", 9,
       {"Y", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start", "B", "A", "Y", "X", "Lb", "Rb"}},
      {"semicolon is no comment", "[GamepadMap]\n;Controls = X\n", 0, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so the file of the previous case must go, or "no file" would
    // only be true by its place in the table.
    std::remove(path("config.ini").c_str());
    if (c.file) write(path("config.ini"), c.file);
    Title t("snes");
    load(t, *this);
    EXPECT_EQ(controls(c.player_index), c.want);
  }
}

TEST_F(SnesPads, SettingAnInputWritesTheListAndTheLabel) {
  Title t("snes");
  load(t, *this);
  // Button A <- SDL south, which B had: B loses it and shows so.
  ASSERT_EQ(snes_set_pad_bind(t.get(), 2, 4, INPUT_PAD_BUTTON, 0, 0), 1);
  std::vector<std::string> want = kDefault;
  // Button 4 is at list position 6 and button 5 at 7. SDL button 0 is written as "A", which
  // position 7 had by default, so it moves to 6 and leaves 7 empty.
  want[6] = "A";
  want[7] = "";
  EXPECT_EQ(controls(2), want);
  // The whole list is written although only one button was set. The freed entry remains as an
  // empty place between two commas, because dropping it would shift each later entry by one
  // button.
  EXPECT_NE(read(path("config.ini")).find("ControlsP3 = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, A, , Y, "
                                          "X, Lb, Rb"),
            std::string::npos)
      << read(path("config.ini"));
  EXPECT_STREQ(t->pad_labels[2][4], "A");
  EXPECT_STREQ(t->pad_labels[2][5], "(unbound)");

  // Accepted are the buttons up to 14 and the trigger axes 4 and 5 with direction 0 or 1. Refused
  // are a stick axis, a trigger with direction -1, button code 15, the unknown kind 3, and pad
  // button 12, as the buttons end at 11. INPUT_PAD_NONE is accepted and clears the button.
  struct Case {
    int button, kind, code, direction, accepted;
    const char* entry;
    const char* label;
  } cases[] = {
      {9, INPUT_PAD_AXIS, 5, 0, 1, "R2", "R2"},       {8, INPUT_PAD_AXIS, 4, 1, 1, "L2", "L2"},
      {9, INPUT_PAD_AXIS, 0, 1, 0, nullptr, nullptr}, {9, INPUT_PAD_AXIS, 5, -1, 0, nullptr, nullptr},
      {0, INPUT_PAD_BUTTON, 15, 0, 0, nullptr, nullptr}, {0, INPUT_PAD_BUTTON, 14, 0, 1, "DpadRight", "D-Pad Right"},
      {10, INPUT_PAD_NONE, 0, 0, 1, "", "(unbound)"}, {1, 3, 0, 0, 0, nullptr, nullptr},
      {12, INPUT_PAD_BUTTON, 0, 0, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.kind << " " << c.code);
    // The cases build on one another, so the expected list starts from what the previous case left
    // and not from the default.
    const std::vector<std::string> before = controls(0);
    EXPECT_EQ(snes_set_pad_bind(t.get(), 0, c.button, c.kind, c.code, c.direction), c.accepted);
    std::vector<std::string> after = before;
    if (c.accepted) {
      // The old holder must be cleared before the new entry is stored; the other way round, the
      // loop would wipe the new one as well. Giving DpadRight to button 0 empties position 3 and
      // fills position 0. A refused case has a null entry and skips this block, so its list must
      // stay as it was.
      for (std::string& e : after)
        if (c.entry[0] && e == c.entry) e = "";  // moved from the button that had it
      after[kSnesButtonListPosition[c.button]] = c.entry;
      EXPECT_STREQ(t->pad_labels[0][c.button], c.label);
    }
    EXPECT_EQ(controls(0), after);
  }
  Title other("nes");
  EXPECT_EQ(snes_set_pad_bind(other.get(), 0, 0, INPUT_PAD_BUTTON, 0, 0), 0);
  EXPECT_EQ(snes_set_pad_bind(nullptr, 0, 0, INPUT_PAD_BUTTON, 0, 0), 0);
}

// Entries are matched without regard to case, and "lb" and "L1" share one label. A name without a
// label of its own, such as "Paddle1", is shown as it is written.
TEST_F(SnesPads, Labels) {
  struct Case {
    const char* entry;
    const char* label;
  } cases[] = {{"", "(unbound)"},   {"dpadup", "D-Pad Up"}, {"DpadLeft", "D-Pad Left"}, {"lb", "L1"},
               {"L1", "L1"},       {"RB", "R1"},           {"r2", "R2"},               {"l3", "L3"},
               {"guide", "Guide"}, {"Start", "Start"},     {"Paddle1", "Paddle1"},     {"A", "A"}};
  for (const Case& c : cases) {
    char out[32];
    snes_pad_label(c.entry, out, sizeof out);
    EXPECT_STREQ(out, c.label) << c.entry;
  }
}

TEST_F(SnesPads, TheModelsPadRowsUseTheLists) {
  // The empty second entry has to survive as unbound instead of falling back to the default, while
  // the positions after "lb" do take their defaults.
  write(path("config.ini"), "[GamepadMap]\nControlsP2 = Y, , lb\n");
  Title t("snes");
  load(t, *this);
  EXPECT_STREQ(t->pad_labels[1][0], "Y");
  EXPECT_STREQ(t->pad_labels[1][1], "(unbound)");
  EXPECT_STREQ(t->pad_labels[1][2], "L1");
  EXPECT_STREQ(t->pad_labels[1][10], "Start") << "Start is list position 5";
  EXPECT_STREQ(t->pad_labels[1][11], "Back") << "Select is list position 4";
  EXPECT_STREQ(t->pad_labels[0][4], "B");
  // This function counts players from 1, whereas controls and pad_labels count from 0, so player 2
  // here is index 1 below. SDL button 6 is the entry "Start", which goes to Select's list position
  // 4.
  set_pad_bind(t.get(), 2, 11, INPUT_PAD_BUTTON, 6, 0);
  EXPECT_EQ(controls(1)[4], "Start");
  EXPECT_STREQ(t->pad_labels[1][11], "Start");
  testing::internal::CaptureStdout();
  // Resetting restores both the list in the file and the labels in memory, so the two checks that
  // follow look at different places.
  reset_player_binds(t.get(), 2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(controls(1), kDefault);
  EXPECT_STREQ(t->pad_labels[1][0], "D-Pad Up");
}

// Makes player index p a gamepad player without touching binds or dead zone. gamepad_device stores
// the instance id plus 1, so that 0 can mean none, while player_device_id stores the id itself.
// Passing -1 therefore gives a player with no remembered device.
void player_pad(Title& t, int p, const char* guid, int32_t id, const char* name = "Pad") {
  t->settings.input_source[p] = LAUNCHER_SOURCE_GAMEPAD;
  snprintf(t->settings.gamepad_guid[p], sizeof t->settings.gamepad_guid[p], "%s", guid);
  t->settings.gamepad_device[p] = id + 1;
  t->player_device_id[p] = id;
  snprintf(t->player_device_name[p], sizeof t->player_device_name[p], "%s", name);
}

// Profiles are keyed by the pad's GUID and not by player, so one stored for player 1 can be
// applied to player 2. The store, rename, forget and apply calls count players from 1.
TEST_F(SnesPads, ProfilesStoreRenameForgetAndApply) {
  Title t("snes");
  load(t, *this);
  player_pad(t, 0, "0300aa", 4, "Pro Pad");
  // 140 is above what a profile holds, so it is stored as 100, and player 2 later receives that
  // 100.
  t->settings.dead_zone[0] = 140;
  snes_set_pad_bind(t.get(), 0, 4, INPUT_PAD_BUTTON, 0, 0);
  EXPECT_EQ(snes_has_controller_profile(t.get(), 1), 0);
  snes_store_controller_profile(t.get(), 1);
  char v[800];
  ASSERT_EQ(controller_profile_value("0300AA", "controls", v, sizeof v), 1) << "section and key ignore case";
  EXPECT_STREQ(v, "DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, A, , Y, X, Lb, Rb");
  ASSERT_EQ(controller_profile_value("0300aa", "Deadzone", v, sizeof v), 1);
  EXPECT_STREQ(v, "100");
  ASSERT_EQ(controller_profile_value("0300aa", "Name", v, sizeof v), 1);
  EXPECT_STREQ(v, "Pro Pad");
  EXPECT_EQ(controller_profile_value("0300aa", "NameCustom", v, sizeof v), 0) << "store leaves it alone";
  EXPECT_EQ(snes_has_controller_profile(t.get(), 1), 1);

  // Renaming changes the shown name at once and also sets NameCustom to 1, which storing a profile
  // does not do.
  snes_rename_controller(t.get(), 1, "Left hand");
  EXPECT_STREQ(t->player_device_name[0], "Left hand");
  ASSERT_EQ(controller_profile_value("0300aa", "NameCustom", v, sizeof v), 1);
  EXPECT_STREQ(v, "1");

  // Another player takes the profile over.
  player_pad(t, 1, "0300aa", 5, "Gamepad");
  snes_apply_controller_profile(t.get(), 2);
  EXPECT_EQ(controls(1)[6], "A");
  EXPECT_EQ(t->settings.dead_zone[1], 100);
  EXPECT_STREQ(t->player_device_name[1], "Left hand");
  EXPECT_STREQ(t->pad_labels[1][4], "A");

  // Forgetting empties the keys but leaves the section in the file. Whether a profile exists must
  // therefore be judged by its values and not by the presence of the section.
  snes_forget_controller_profile(t.get(), 1);
  const std::string file = read(path("config.ini"));
  EXPECT_NE(file.find("[Controller.0300aa]\nControls = \nDeadzone = \nName = \nNameCustom = 0\n"), std::string::npos)
      << file;
  EXPECT_EQ(snes_has_controller_profile(t.get(), 1), 0);
  t->settings.dead_zone[1] = 55;
  snes_apply_controller_profile(t.get(), 2);
  EXPECT_EQ(t->settings.dead_zone[1], 55) << "no dead zone in the profile: the player's stays";
  EXPECT_STREQ(t->player_device_name[1], "Left hand") << "an empty name changes nothing";
}

TEST_F(SnesPads, ConnectedPadsAreAssignedToTheGamepadPlayers) {
  Title t("snes");
  load(t, *this);
  GamepadInfo pads[3] = {};
  auto set = [](GamepadInfo& g, uint32_t id, const char* name, const char* guid) {
    g.id = id;
    snprintf(g.name, sizeof g.name, "%s", name);
    snprintf(g.guid, sizeof g.guid, "%s", guid);
  };
  set(pads[0], 11, "Twin", "0500ff");
  set(pads[1], 12, "Twin", "0500ff");
  set(pads[2], 13, "Other", "0600ee");
  player_pad(t, 0, "0500ff", 0);
  player_pad(t, 1, "0500ff", 0);
  // player_pad with id 0 has stored 1 here. Setting both to 0 removes the remembered devices, so
  // only the GUID can decide.
  t->settings.gamepad_device[0] = t->settings.gamepad_device[1] = 0;
  snes_assign_gamepads(t.get(), pads, 3);
  // With two pads of the same GUID, the players take them in list order: 11, then 12. The stored
  // device is the id plus 1, hence 13 for pad 12.
  EXPECT_EQ(t->player_device_id[0], 11);
  EXPECT_EQ(t->player_device_id[1], 12);
  EXPECT_EQ(t->settings.gamepad_device[1], 13);
  EXPECT_STREQ(t->player_device_name[0], "Twin");
  EXPECT_STREQ(t->player_device_name[1], "Twin (2)") << "named as the source menu lists it";

  // A remembered pad that is still there is kept, even if listed later.
  t->settings.gamepad_device[0] = 13;  // pad 12
  t->settings.gamepad_device[1] = 0;
  snes_assign_gamepads(t.get(), pads, 3);
  // Player index 0 remembers device 13, which is pad 12, and keeps it although pad 11 comes first
  // in the list. The other player gets the twin that is left.
  EXPECT_EQ(t->player_device_id[0], 12);
  EXPECT_EQ(t->player_device_id[1], 11);

  // One pad of that GUID: the second player plays the pad of another model,
  // shown by its name, as the host hands it out.
  snes_assign_gamepads(t.get(), pads + 1, 2);
  EXPECT_EQ(t->player_device_id[0], 12);
  EXPECT_EQ(t->player_device_id[1], 13);
  EXPECT_EQ(t->settings.gamepad_device[1], 14);
  EXPECT_STREQ(t->player_device_name[1], "Other");
  EXPECT_STREQ(t->settings.gamepad_guid[1], "0500ff") << "the remembered model stays";

  // A gamepad player without a GUID plays a free pad under the name its
  // model's profile gives it, and remembers nothing new: neither the pad's
  // GUID nor the profile's dead zone (the file keeps its lines).
  ini_set_key(path("config.ini").c_str(), "Controller.0600ee", "Name", "Couch pad");
  ini_set_key(path("config.ini").c_str(), "Controller.0600ee", "Deadzone", "40");
  player_pad(t, 2, "", 0);
  t->settings.dead_zone[2] = 0;
  // Read after the two profile lines are written, so that any difference found later comes from
  // the assignment alone.
  const std::string before = read(path("config.ini"));
  snes_assign_gamepads(t.get(), pads, 3);
  EXPECT_STREQ(t->settings.gamepad_guid[2], "");
  // With pad 11 listed again, both pads of GUID 0500ff have players waiting for them, so 13 is the
  // one left over for this player.
  EXPECT_EQ(t->player_device_id[2], 13);
  EXPECT_STREQ(t->player_device_name[2], "Couch pad");
  EXPECT_EQ(t->settings.dead_zone[2], 0);
  EXPECT_EQ(read(path("config.ini")), before);

  // Keyboard players and players past the slot count take no part.
  t->settings.input_source[0] = LAUNCHER_SOURCE_KEYBOARD;
  t->player_slots = 1;
  // 77 is no connected pad, so finding it unchanged shows that the assignment did not touch a
  // player past the slot count. Player index 0, now on the keyboard, likewise keeps the 12 from
  // before.
  t->player_device_id[1] = 77;
  snes_assign_gamepads(t.get(), pads, 3);
  EXPECT_EQ(t->player_device_id[0], 12);
  EXPECT_EQ(t->player_device_id[1], 77);
}

// A pad goes first to the player who remembers its model, whatever order the
// pads arrive in; a stand-in only among the pads no other player waits for,
// and it goes back once the remembered pad is there.
TEST_F(SnesPads, RememberedPadsKeepTheirPlayersWhenOneArrivesLate) {
  struct Pad {
    uint32_t id;
    const char* guid;
  };
  struct Case {
    const char* what;
    const char* guid1;
    std::vector<Pad> first, later;
    // In the second case, pad 12 goes to player 2, who remembers 0b00, and player 1 plays 13
    // because 0a00 is absent. Once pad 11 arrives, player 1 changes from 13 to 11. In the first
    // case pad 12 is the only one and player 2 waits for it, so player 1 gets none.
    int32_t want_first[2], want_later[2];  // instance ids, 0 none
  } cases[] = {
      {"player 1's pad wakes up late", "0a00", {{12, "0b00"}}, {{12, "0b00"}, {11, "0a00"}}, {0, 12}, {11, 12}},
      {"a stand-in for an absent model goes back", "0a00", {{12, "0b00"}, {13, "0c00"}},
       {{12, "0b00"}, {13, "0c00"}, {11, "0a00"}}, {13, 12}, {11, 12}},
      {"no stand-in among the remembered pads", "", {{12, "0b00"}}, {{12, "0b00"}, {13, "0c00"}}, {0, 12},
       {13, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One title serves both steps, because the second assignment has to cope with what the first
    // one stored. A fresh title would not test the change of pads.
    Title t("snes");
    load(t, *this);
    player_pad(t, 0, c.guid1, -1);
    player_pad(t, 1, "0b00", -1);
    for (const std::vector<Pad>* step : {&c.first, &c.later}) {
      std::vector<GamepadInfo> list(step->size());
      for (size_t i = 0; i < list.size(); i++) {
        list[i].id = (*step)[i].id;
        snprintf(list[i].name, sizeof list[i].name, "pad %s", (*step)[i].guid);
        snprintf(list[i].guid, sizeof list[i].guid, "%s", (*step)[i].guid);
      }
      snes_assign_gamepads(t.get(), list.data(), (int)list.size());
      const int32_t* want = step == &c.first ? c.want_first : c.want_later;
      for (int p = 0; p < 2; p++) {
        // A player without a pad has 0 in both fields. For the others the stored device is one
        // above the id, such as 12 for pad 11.
        EXPECT_EQ(t->settings.gamepad_device[p], want[p] ? want[p] + 1 : 0) << "player " << p + 1;
        EXPECT_EQ(t->player_device_id[p], want[p]) << "player " << p + 1;
      }
    }
    EXPECT_STREQ(t->settings.gamepad_guid[0], c.guid1) << "what the player remembers stays";
  }
}

// Every entry the launcher writes binds, in the host's reader, the SDL button
// it meant; an unbound entry binds nothing and prints nothing.
TEST_F(SnesPads, TheHostReadsEveryEntryTheLauncherWrites) {
  Title t("snes");
  load(t, *this);
  struct Case {
    // The host numbers the two triggers 15 and 16, directly after the plain buttons 0 to 14, where
    // the launcher calls them axes 4 and 5.
    int kind, code, host_button;
  } cases[] = {{INPUT_PAD_BUTTON, 0, 0},   {INPUT_PAD_BUTTON, 1, 1},   {INPUT_PAD_BUTTON, 2, 2},
               {INPUT_PAD_BUTTON, 3, 3},   {INPUT_PAD_BUTTON, 4, 4},   {INPUT_PAD_BUTTON, 5, 5},
               {INPUT_PAD_BUTTON, 6, 6},   {INPUT_PAD_BUTTON, 7, 7},   {INPUT_PAD_BUTTON, 8, 8},
               {INPUT_PAD_BUTTON, 9, 9},   {INPUT_PAD_BUTTON, 10, 10}, {INPUT_PAD_BUTTON, 11, 11},
               {INPUT_PAD_BUTTON, 12, 12}, {INPUT_PAD_BUTTON, 13, 13}, {INPUT_PAD_BUTTON, 14, 14},
               {INPUT_PAD_AXIS, 4, 15},    {INPUT_PAD_AXIS, 5, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.code);
    // Each case starts from the default list again, so the bind of the previous one cannot remain.
    // With the other eleven entries then emptied, the check for silent stderr covers unbound
    // entries too.
    snes_reset_controls(0);
    // Everything unbound but button X (list position 8).
    for (int b = 0; b < SNES_PAD_ENTRIES; b++) snes_set_pad_bind(t.get(), 0, b, INPUT_PAD_NONE, 0, 0);
    // Button 6 is X. Direction 1 is what a trigger needs, and the plain buttons are accepted with
    // it as well.
    ASSERT_EQ(snes_set_pad_bind(t.get(), 0, 6, c.kind, c.code, 1), 1);
    testing::internal::CaptureStderr();
    config_load(path("config.ini").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The lookup gives the list position counted from 1, so position 8 is returned as 9.
    EXPECT_EQ(padmap_lookup_player(0, c.host_button, 0), 1 + 8);
  }
}

}  // namespace
