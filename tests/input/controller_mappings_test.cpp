// Controller mappings of the PlayStation, N64 and GBA titles over the pad
// binds store, and the input model's rows that now route to them.
#include "input/controller_mappings.h"
#include "launcher/record/launcher_model.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>

#include <string>

#include "input/model.h"
#include "input/n64_cfg.h"
#include "input/psx_keybinds.h"
#include "input_test_util.h"

namespace {

using ControllerMappings = InputTempDir;

GamepadInfo pad(uint32_t id, const char* name, const char* guid) {
  GamepadInfo g{};
  g.id = id;
  std::snprintf(g.name, sizeof g.name, "%s", name);
  std::snprintf(g.guid, sizeof g.guid, "%s", guid);
  return g;
}

// Index p counts from 0, while the psx_ functions and the bind setters take player numbers from 1:
// index 0 here is player 1 there. An empty guid makes a gamepad player with no particular pad yet.
void gamepad_player(Title& t, int p, const char* guid, const char* name = "Gamepad") {
  t->settings.input_source[p] = LAUNCHER_SOURCE_GAMEPAD;
  std::snprintf(t->settings.gamepad_guid[p], sizeof t->settings.gamepad_guid[p], "%s", guid);
  std::snprintf(t->player_device_name[p], sizeof t->player_device_name[p], "%s", name);
}

// Stdout is captured to keep the loader's messages out of the test log. GoogleTest allows one
// stdout capture at a time, so never call this inside another.
void load(Title& t, InputTempDir& dir) {
  testing::internal::CaptureStdout();
  load_bindings(t.get(), dir.kept("config.ini"), dir.kept("keybinds.ini"));
  testing::internal::GetCapturedStdout();
}

TEST_F(ControllerMappings, ForgettingSendsEveryPlayerOfThatControllerToTheKeyboard) {
  Title t("psx");
  load(t, *this);
  gamepad_player(t, 0, "aabbccdd11223344", "Pad");
  gamepad_player(t, 1, "aabbccdd11223344", "Pad");
  gamepad_player(t, 2, "other000", "Other");
  // Players 1 and 2 share a GUID, so this makes one mapping: the store is keyed by device, not by
  // player. Forgetting through player 1 therefore moves player 2 as well.
  psx_store_controller(t.get(), 1);
  EXPECT_EQ(psx_pad_mapping_count(), 1);
  psx_forget_controller(t.get(), 1);
  EXPECT_EQ(t->settings.input_source[0], LAUNCHER_SOURCE_KEYBOARD);
  EXPECT_EQ(t->settings.input_source[1], LAUNCHER_SOURCE_KEYBOARD);
  EXPECT_EQ(t->settings.input_source[2], LAUNCHER_SOURCE_GAMEPAD);
  EXPECT_EQ(psx_pad_mapping_count(), 0);
}

TEST_F(ControllerMappings, Ps2AssignsNothingButRenamesAndStores) {
  Title t("ps2");
  load(t, *this);
  gamepad_player(t, 0, "", "Gamepad");
  const GamepadInfo list[] = {pad(3, "Stick", "g3g3g3g3g3")};
  // The player has no GUID and a pad is connected, which on PlayStation would give the player that
  // pad. Here neither call fills in the GUID or stores a mapping.
  psx_assign_gamepads(t.get(), list, 1);
  psx_commit_controllers(t.get(), list, 1);
  EXPECT_STREQ(t->settings.gamepad_guid[0], "");
  EXPECT_EQ(psx_pad_mapping_count(), 0);
  gamepad_player(t, 0, "g3g3g3g3g3", "Stick");
  // With the GUID set by hand, renaming works as on PlayStation and in the same store, and it
  // marks the mapping as custom.
  psx_rename_controller(t.get(), 1, "Left");
  EXPECT_STREQ(t->player_device_name[0], "Left");
  EXPECT_EQ(psx_pad_mapping_is_custom("g3g3g3g3g3"), 1);
  t->settings.dead_zone[0] = 33;
  psx_store_controller(t.get(), 1);
  EXPECT_EQ(pad_binds_device_deadzone(&psx_pad_spec, psx_input_ini_path(), "g3g3g3g3g3"), 33);
}

TEST_F(ControllerMappings, AssigningPadsOnPsx) {
  Title t("psx");
  t->player_slots = 3;
  t->settings.multitap = 1;  // a third PlayStation player needs the multitap
  load(t, *this);
  // Players 1 and 2 hold both pads; player 3 without a GUID gets the first.
  gamepad_player(t, 0, "guid0000aaaa");
  gamepad_player(t, 1, "guid0000bbbb");
  gamepad_player(t, 2, "");
  const GamepadInfo list[] = {pad(10, "Alpha", "guid0000aaaa"), pad(11, "Beta", "guid0000bbbb")};
  // Must come before the assignment, which prefers a stored name to SDL's: without it player 2
  // would show Beta.
  psx_rename_controller(t.get(), 2, "My Beta");  // user-chosen name
  psx_assign_gamepads(t.get(), list, 2);
  EXPECT_STREQ(t->settings.gamepad_guid[2], "guid0000aaaa");
  EXPECT_EQ(t->player_device_id[2], 10);
  EXPECT_STREQ(t->player_device_name[0], "Alpha") << "SDL's name, remembered";
  EXPECT_STREQ(t->player_device_name[1], "My Beta") << "a chosen name survives";
  EXPECT_EQ(t->player_device_id[1], 11);
  char name[64];
  pad_binds_device_name(&psx_pad_spec, psx_input_ini_path(), "guid0000aaaa", name, sizeof name);
  EXPECT_STREQ(name, "Alpha");
  EXPECT_EQ(psx_pad_mapping_is_custom("guid0000aaaa"), 0) << "stored by the run loop only";

  // No pad connected: names from the store or the fallback label, id 0.
  gamepad_player(t, 0, "guid0000cccc", "Gamepad");
  psx_assign_gamepads(t.get(), nullptr, 0);
  EXPECT_EQ(t->player_device_id[0], 0);
  // guid0000cccc has no stored name, so the label is a UTF-8 ellipsis and the GUID's last eight
  // characters. The literal is split because a hex escape takes in every hex digit after it:
  // joined, \xA6 and 0000cccc would be read as one oversized escape.
  EXPECT_STREQ(t->player_device_name[0], "Controller \xE2\x80\xA6" "0000cccc");
  EXPECT_STREQ(t->player_device_name[1], "My Beta");
}

TEST_F(ControllerMappings, CommittingStoresEveryGamepadPlayer) {
  Title t("psx");
  load(t, *this);
  gamepad_player(t, 0, "");
  gamepad_player(t, 1, "");
  t->settings.dead_zone[1] = 120;
  const GamepadInfo list[] = {pad(20, "One", "g20g20g20"), pad(21, "Two", "g21g21g21")};
  // Neither player has a GUID, so the commit hands out the pads in list order before it stores
  // them.
  psx_commit_controllers(t.get(), list, 2);
  EXPECT_STREQ(t->settings.gamepad_guid[0], "g20g20g20");
  EXPECT_STREQ(t->settings.gamepad_guid[1], "g21g21g21");
  // Dead zones are limited to 100 on the way through the store: 120 went in.
  EXPECT_EQ(pad_binds_device_deadzone(&psx_pad_spec, psx_input_ini_path(), "g21g21g21"), 100);
  EXPECT_EQ(psx_pad_mapping_count(), 2);
  EXPECT_EQ(psx_pad_mapping_is_custom("g20g20g20"), 0);
  char guid[40], name[64];
  ASSERT_EQ(psx_pad_mapping_at(1, guid, sizeof guid, name, sizeof name), 1);
  EXPECT_STREQ(guid, "g21g21g21");
  EXPECT_STREQ(name, "Two");
}

TEST_F(ControllerMappings, TheRoutedRows) {
  {
    SCOPED_TRACE("GBA second slot");
    Title t("gba", 10);
    load(t, *this);
    gamepad_player(t, 0, "gbaguid1");
    set_pad_bind_slot(t.get(), 1, 3, 1, INPUT_PAD_BUTTON, SDL_GAMEPAD_BUTTON_SOUTH, 0);
    char out[32];
    // The second slot's entries follow the first's: with 10 controls, row 3 of slot 1 is entry 10
    // + 3 = 13, kept under the key right_alt.
    pad_binds_bind_text(&gba_pad_spec, gba_input_ini_path(), "gbaguid1", 13, out, sizeof out);
    EXPECT_STREQ(out, "a");
    EXPECT_STREQ(t->alt_pad_labels[0][3], "a");
    EXPECT_NE(read(gba_input_ini_path()).find("right_alt   = a\n"), std::string::npos);
  }
  {
    SCOPED_TRACE("SNES ignores slot 1");
    pad_binds_reset_for_test();
    Title t("snes");
    load(t, *this);
    const std::string before = read(path("config.ini"));
    // Button 0 is a real SDL button, the south one, so the unchanged file shows that the slot is
    // what was ignored.
    set_pad_bind_slot(t.get(), 1, 3, 1, INPUT_PAD_BUTTON, 0, 0);
    EXPECT_EQ(read(path("config.ini")), before);
  }
  {
    SCOPED_TRACE("PlayStation reset");
    Title t("psx");
    load(t, *this);
    gamepad_player(t, 0, "psxguid1");
    set_pad_bind(t.get(), 1, 7, INPUT_PAD_BUTTON, SDL_GAMEPAD_BUTTON_NORTH, 0);
    EXPECT_STREQ(t->pad_labels[0][7], "y");
    set_key_bind(t.get(), 2, 7, SDL_SCANCODE_P);
    EXPECT_EQ(psx_keybinds_key(1, 7, 0), SDL_SCANCODE_P);
    set_keyboard_key_bind(t.get(), 2, 7, 1, SDL_SCANCODE_O);
    EXPECT_STREQ(t->alt_key_labels[1][7], "O");
    // What a reset touches depends on the player's source. Player 1 is on a gamepad, so that
    // device's binds return to their defaults and player 2's keys stay; the later call for player
    // 2 restores the keyboard keys, P back to Z.
    reset_player_binds(t.get(), 1);
    EXPECT_STREQ(t->pad_labels[0][7], "x") << "the device is back at its defaults";
    EXPECT_EQ(psx_keybinds_key(1, 7, 0), SDL_SCANCODE_P) << "keys of the GUID player untouched";
    reset_player_binds(t.get(), 2);
    EXPECT_EQ(psx_keybinds_key(1, 7, 0), SDL_SCANCODE_Z);
    EXPECT_STREQ(t->key_labels[1][7], "Z");
  }
  {
    SCOPED_TRACE("N64 axis bind");
    std::remove(path("input.ini").c_str());  // the other titles' store sections
    Title t("n64", 18);
    testing::internal::CaptureStdout();
    // N64 passes no config file and gives input.cfg in the place of keybinds.ini, so load() does
    // not fit.
    load_bindings(t.get(), nullptr, kept("input.cfg"));
    testing::internal::GetCapturedStdout();
    gamepad_player(t, 0, "n64guid1");
    set_pad_bind(t.get(), 1, 10, INPUT_PAD_AXIS, SDL_GAMEPAD_AXIS_RIGHTX, -1);
    char out[32];
    pad_binds_bind_text(&n64_pad_spec, n64_input_ini_path(), "n64guid1", 10, out, sizeof out);
    EXPECT_STREQ(out, "rightx-");
    int kind = 0, code = 0;
    // A pad bind goes to the store, as rightx-, and also to input.cfg, where device 1 is the pad
    // and device 0 the keyboard. There the direction is part of the kind: 4 is written as axis-,
    // and code 2 is SDL's number for the right stick's x axis.
    n64_cfg_entry(input_cfg_path(), 1, 10, 0, &kind, &code);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(code, 2);
    EXPECT_NE(read(path("input.cfg")).find("pad.C_UP.0=axis-:2\n"), std::string::npos);
    set_key_bind(t.get(), 1, 0, SDL_SCANCODE_M);
    n64_cfg_entry(input_cfg_path(), 0, 0, 0, &kind, &code);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(code, (int)SDL_SCANCODE_M);
    EXPECT_STREQ(t->key_labels[3][0], "M") << "the keyboard device is shared by every player";
    // Setting the bind already created this device's entry, so storing the controller adds no
    // second one.
    n64_store_controller(t.get(), 1);
    EXPECT_EQ(pad_binds_device_count(&n64_pad_spec, n64_input_ini_path()), 1);
  }
}

TEST(SnesControlNames, Pairs) {
  EXPECT_STREQ(snes_control_to_pad_name("DpadUp"), "dpup");
  EXPECT_STREQ(snes_control_to_pad_name("LB"), "leftshoulder");
  EXPECT_STREQ(snes_control_to_pad_name("r2"), "righttrigger");
  EXPECT_EQ(snes_control_to_pad_name("Paddle"), nullptr);
  EXPECT_EQ(snes_control_to_pad_name(nullptr), nullptr);
  // Positions follow a different order from the control numbers: 4 maps to 6 and 11 to 4. Number
  // 12 is one past the last control.
  EXPECT_EQ(snes_control_position(4), 6);
  EXPECT_EQ(snes_control_position(11), 4);
  EXPECT_EQ(snes_control_position(12), -1);
}

}  // namespace
