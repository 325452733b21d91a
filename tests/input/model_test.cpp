/*
 * Checks how the launcher's input model sorts systems into families and where it keeps their key
 * and pad bindings. The usual path is to build a Title, let load_bindings remember the file paths
 * and fill the labels, change a binding through a setter, and then compare the labels,
 * host_keybinds_slot and the text on disk. The setters take no path, so load_bindings has to run
 * first wherever a file is expected to change. Players count from 1 in the calls and from 0 in the
 * record's arrays. Standard output is captured around loading because load_bindings can print a
 * line there.
 */
#include <SDL3/SDL_keyboard.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/base/host_keys.h"
#include "launcher/record/launcher_model.h"
#include "host/config/keybinds.h"
#include "input/host_keybinds.h"
#include "input/model.h"
#include "input_test_util.h"

namespace {

using InputModel = InputTempDir;

TEST(InputModelFamilies, SystemIdToFamily) {
  struct Case {
    const char* id;
    bool managed;
    int snes, nes, psx, n64, vez, gb, gba, wii;
  };
  // Matching for the Super Nintendo is case-sensitive ("SNES" matches no family), while the Wii
  // row accepts several spellings. "ps2" shares the PSX family and "gbc" the Game Boy one. "wiiu"
  // must not pass as a Wii, even though it starts with the same letters.
  const Case cases[] = {
      {"snes", false, 1, 0, 0, 0, 0, 0, 0, 0},     {"SNES", false, 0, 0, 0, 0, 0, 0, 0, 0},
      {"nes", false, 0, 1, 0, 0, 0, 0, 0, 0},      {"psx", false, 0, 0, 1, 0, 0, 0, 0, 0},
      {"ps2", false, 0, 0, 1, 0, 0, 0, 0, 0},      {"n64", false, 0, 0, 0, 1, 0, 0, 0, 0},
      {"vezirez", false, 0, 0, 0, 0, 1, 0, 0, 0},  {"gb", false, 0, 0, 0, 0, 0, 1, 0, 0},
      {"gbc", false, 0, 0, 0, 0, 0, 1, 0, 0},      {"gba", false, 0, 0, 0, 0, 0, 0, 1, 0},
      {"saturn", false, 0, 0, 0, 0, 0, 0, 0, 0},   {"Wii", true, 0, 0, 0, 0, 0, 0, 0, 1},
      {"Wii", false, 0, 0, 0, 0, 0, 0, 0, 0},      {"NintendoWII", true, 0, 0, 0, 0, 0, 0, 0, 1},
      {"GameCube", true, 0, 0, 0, 0, 0, 0, 0, 1},  {"gcn", true, 0, 0, 0, 0, 0, 0, 0, 1},
      {"wiiu", true, 0, 0, 0, 0, 0, 0, 0, 0},      {"", true, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Title t(c.id);
    t->host_managed_binds = c.managed;
    EXPECT_EQ(system_is_snes(t.get()), c.snes) << c.id;
    EXPECT_EQ(system_is_nes(t.get()), c.nes) << c.id;
    EXPECT_EQ(system_is_psx_family(t.get()), c.psx) << c.id;
    EXPECT_EQ(system_is_n64(t.get()), c.n64) << c.id;
    EXPECT_EQ(system_is_vezirez(t.get()), c.vez) << c.id;
    EXPECT_EQ(system_is_gameboy(t.get()), c.gb) << c.id;
    EXPECT_EQ(system_is_gba(t.get()), c.gba) << c.id;
    // This answer depends on the flag as well as the id: "Wii" gives 1 with the flag and 0 without
    // it, so the failure message prints both.
    EXPECT_EQ(host_mapped_wii_binds(t.get()), c.wii) << c.id << " " << c.managed;
  }
  // The id alone switches the NES keybinds on; host_managed_binds switches them off again without
  // the id changing.
  Title nes("nes");
  EXPECT_EQ(nes_keybinds_active(nes.get()), 1);
  nes->host_managed_binds = 1;
  EXPECT_EQ(nes_keybinds_active(nes.get()), 0);
  EXPECT_EQ(system_is_snes(nullptr), 0);
  EXPECT_EQ(host_mapped_wii_binds(nullptr), 0);
}

TEST(InputModelFamilies, SlotTables) {
  struct Case {
    const char* id;
    std::vector<int> slots;
  };
  // The position is the button number and the value is the slot in the keybinds file. Button 4
  // therefore maps to slot 0, and button 0 to slot 8. A system with fewer buttons leaves slots
  // out, which shifts the later ones: slot 4 is button 8 here but button 6 on "gba".
  const std::vector<int> kDefault = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
  const Case cases[] = {
      {"snes", kDefault},
      {"saturn", kDefault},
      {"3do", {8, 9, 10, 11, 0, 1, 2, 4, 5, 6, 7}},
      {"gba", {8, 9, 10, 11, 0, 1, 4, 5, 6, 7}},
      {nullptr, kDefault},
  };
  for (const Case& c : cases) {
    Title t(c.id);
    int n = -1;
    const int* table = system_button_codes(t.get(), &n);
    EXPECT_EQ(std::vector<int>(table, table + n), c.slots) << (c.id ? c.id : "(none)");
  }
  // A null record still gets the default table, so callers can read twelve entries without
  // checking for one.
  int n = -1;
  system_button_codes(nullptr, &n);
  EXPECT_EQ(n, 12);
}

TEST_F(InputModel, RememberedPaths) {
  struct Case {
    const char* settings;
    const char* binds;
    const char* config, *keybinds, *cfg, *prefs, *settings_ini, *psx_ini, *gba_ini, *n64_ini;
  };
  // Null and empty paths both fall back to the plain names. A given binds path is returned as it
  // is by the next four getters, but the last three keep its directory and put input.ini there. A
  // backslash counts as a separator too: "win\x.cfg" gives "win\input.ini".
  const Case cases[] = {
      {nullptr, nullptr, "config.ini", "keybinds.ini", "input.cfg", "runtime_prefs.ini", "settings.ini", "input.ini",
       "input.ini", "input.ini"},
      {"", "", "config.ini", "keybinds.ini", "input.cfg", "runtime_prefs.ini", "settings.ini", "input.ini",
       "input.ini", "input.ini"},
      {"/c/config.ini", "/b/dir/binds.ini", "/c/config.ini", "/b/dir/binds.ini", "/b/dir/binds.ini",
       "/b/dir/binds.ini", "/b/dir/binds.ini", "/b/dir/input.ini", "/b/dir/input.ini", "/b/dir/input.ini"},
      {"cfg.ini", "win\\x.cfg", "cfg.ini", "win\\x.cfg", "win\\x.cfg", "win\\x.cfg", "win\\x.cfg", "win\\input.ini",
       "win\\input.ini", "win\\input.ini"},
  };
  for (const Case& c : cases) {
    Title t("saturn");
    t->host_controller_flag = 1;  // loads nothing
    // The paths are remembered even though the flag stops the loading, so made-up paths that exist
    // nowhere can be used here.
    load_bindings(t.get(), c.settings, c.binds);
    EXPECT_STREQ(bindings_config_path(), c.config);
    EXPECT_STREQ(keybinds_file_path(), c.keybinds);
    EXPECT_STREQ(input_cfg_path(), c.cfg);
    EXPECT_STREQ(runtime_prefs_path(), c.prefs);
    EXPECT_STREQ(settings_ini_path(), c.settings_ini);
    EXPECT_STREQ(psx_input_ini_path(), c.psx_ini);
    EXPECT_STREQ(gba_input_ini_path(), c.gba_ini);
    EXPECT_STREQ(n64_input_ini_path(), c.n64_ini);
  }
}

TEST_F(InputModel, HostMappedWiiStoresInTheSettingsRecord) {
  Title t("Wii");
  t->host_managed_binds = 1;
  // Player 2 lands in row 1. The highest mouse code, 517, is accepted, while 518 is refused and
  // leaves the earlier value standing.
  set_key_bind(t.get(), 2, 3, 517);
  EXPECT_EQ(t->settings.key_bindings[1][3], 517);
  set_key_bind(t.get(), 2, 3, 518);
  EXPECT_EQ(t->settings.key_bindings[1][3], 517);
  set_key_bind(t.get(), 2, 12, 5);  // past the button count
  EXPECT_EQ(t->settings.key_bindings[1][12], 0);
  // A pad binding is packed into one number. Button 4 is stored as 5, which leaves 0 free to mean
  // unbound. Axis 2 is stored as 105 for the positive direction and 104 for the negative, which
  // fits 100 + 2 * axis, plus 1 when positive.
  set_pad_bind(t.get(), 1, 0, INPUT_PAD_BUTTON, 4, 0);
  set_pad_bind(t.get(), 1, 1, INPUT_PAD_AXIS, 2, 1);
  set_pad_bind(t.get(), 1, 2, INPUT_PAD_AXIS, 2, -1);
  // Button 32 and axis 6 are out of range (SDL's gamepad axes run from 0 to 5), so their entries
  // stay 0.
  set_pad_bind(t.get(), 1, 3, INPUT_PAD_BUTTON, 32, 0);
  set_pad_bind(t.get(), 1, 4, INPUT_PAD_AXIS, 6, 1);
  EXPECT_EQ(t->settings.pad_bindings[0][0], 5);
  EXPECT_EQ(t->settings.pad_bindings[0][1], 105);
  EXPECT_EQ(t->settings.pad_bindings[0][2], 104);
  EXPECT_EQ(t->settings.pad_bindings[0][3], 0);
  EXPECT_EQ(t->settings.pad_bindings[0][4], 0);
  set_pad_bind(t.get(), 1, 0, INPUT_PAD_NONE, 0, 0);
  EXPECT_EQ(t->settings.pad_bindings[0][0], 0);
  // A text planted by hand shows whether the refresh touches the labels: for host-mapped binds it
  // must leave them alone.
  std::strcpy(t->key_labels[1][3], "mine");
  refresh_all_binding_texts(t.get());
  EXPECT_STREQ(t->key_labels[1][3], "mine");
  EXPECT_FALSE(exists(path("keybinds.ini")));

  // With has_default_settings set, a reset takes the player's keys from default_settings, so 517
  // gives way to 40.
  t->has_default_settings = 1;
  t->default_settings.key_bindings[1][3] = 40;
  reset_player_binds(t.get(), 2);
  EXPECT_EQ(t->settings.key_bindings[1][3], 40);
}

// The same id without the host flag takes the ordinary route: the key goes to the keybinds file
// and the labels, and the settings record stays at 0.
TEST_F(InputModel, WiiWithoutHostBindsWritesKeybinds) {
  Title t("Wii");
  testing::internal::CaptureStdout();
  load_bindings(t.get(), nullptr, kept("keybinds.ini"));
  set_key_bind(t.get(), 1, 4, SDL_SCANCODE_K);  // button A: slot a
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_keybinds_slot(1, 0), SDL_SCANCODE_K);
  EXPECT_NE(read(path("keybinds.ini")).find("a       = K\n"), std::string::npos);
  EXPECT_STREQ(t->key_labels[0][4], "K");
  EXPECT_EQ(t->settings.key_bindings[0][4], 0);
}

TEST_F(InputModel, SnesPlayersOutsideOneToEightIgnored) {
  Title t("snes");
  testing::internal::CaptureStdout();
  load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
  testing::internal::GetCapturedStdout();
  // Read after loading, so that whatever loading itself writes is part of the text compared later.
  std::string file = read(path("keybinds.ini"));
  // A copy of the whole record lets memcmp catch a stray write to any field, such as a label row
  // reached with player - 1 when the player is 0.
  std::unique_ptr<LauncherModel> before = std::make_unique<LauncherModel>(*t.get());
  for (int player : {0, 9, -1}) {
    set_key_bind(t.get(), player, 4, SDL_SCANCODE_K);
    set_pad_bind(t.get(), player, 4, INPUT_PAD_BUTTON, 1, 0);
    set_pad_bind_slot(t.get(), player, 4, 0, INPUT_PAD_BUTTON, 1, 0);
    reset_player_binds(t.get(), player);
    refresh_player_binding_texts(t.get(), player);
  }
  EXPECT_EQ(std::memcmp(before.get(), t.get(), sizeof(LauncherModel)), 0);
  EXPECT_EQ(read(path("keybinds.ini")), file);
  EXPECT_EQ(host_keybinds_slot(1, 0), SDL_SCANCODE_X);
  // Buttons past the slot table too.
  set_key_bind(t.get(), 1, 12, SDL_SCANCODE_K);
  // The table has twelve entries, numbered 0 to 11, so 12 and -1 lie just outside its two ends.
  set_key_bind(t.get(), 1, -1, SDL_SCANCODE_K);
  EXPECT_EQ(read(path("keybinds.ini")), file);
}

TEST_F(InputModel, SnesLoadSetAndReset) {
  Title t("snes");
  // One line is enough to show that the file is laid over the defaults: player 2's start becomes
  // Tab, while player 1 keeps his arrow keys.
  write(path("keybinds.ini"), "[player2]\nstart = Tab\n");
  testing::internal::CaptureStdout();
  load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Loaded " + path("keybinds.ini") + "\n");
  EXPECT_EQ(t->key_labels[1][10], std::string(SDL_GetScancodeName(SDL_SCANCODE_TAB)));
  EXPECT_EQ(t->key_labels[0][0], std::string(SDL_GetScancodeName(SDL_SCANCODE_UP)));
  EXPECT_STREQ(t->key_labels[2][0], "(unbound)");
  EXPECT_STREQ(t->hotkey_labels[0], "Alt+Return");
  testing::internal::CaptureStdout();
  // Button 11 is slot 7, select, and 514 is Mouse2. Resetting player 1 straight afterwards must
  // not disturb player 2's change.
  set_key_bind(t.get(), 2, 11, 514);
  reset_player_binds(t.get(), 1);
  EXPECT_EQ(host_keybinds_slot(2, 7), 514);
  EXPECT_STREQ(t->key_labels[1][11], "Mouse2");
  // This time player 1 has a change to undo: Up moves to W, and the reset brings slot 8 and its
  // label back.
  set_key_bind(t.get(), 1, 0, SDL_SCANCODE_W);
  reset_player_binds(t.get(), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_keybinds_slot(1, 8), SDL_SCANCODE_UP);
  EXPECT_EQ(t->key_labels[0][0], std::string(SDL_GetScancodeName(SDL_SCANCODE_UP)));
  EXPECT_NE(read(path("keybinds.ini")).find("select  = Mouse2\n"), std::string::npos);
}

// A key moved to another button leaves the button that had it, on the page
// and in the file: player 1's A set to B's Z leaves B unbound; the other
// player keeps his own.
TEST_F(InputModel, AKeyMovedLeavesTheButtonThatHadIt) {
  Title t("snes");
  testing::internal::CaptureStdout();
  load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
  set_key_bind(t.get(), 1, 4, SDL_SCANCODE_Z);  // button A: slot a; Z is b's
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_keybinds_slot(1, 0), SDL_SCANCODE_Z);
  EXPECT_EQ(host_keybinds_slot(1, 1), 0);
  EXPECT_EQ(t->key_labels[0][4], std::string(SDL_GetScancodeName(SDL_SCANCODE_Z)));
  EXPECT_STREQ(t->key_labels[0][5], "(unbound)");
  EXPECT_EQ(host_keybinds_slot(2, 1), SDL_SCANCODE_Z);
  const std::string file = read(path("keybinds.ini"));
  // Cut out player 1's section first, because the same key names occur under [player2] and a
  // search of the whole file could match there.
  const std::string p1 = file.substr(file.find("[player1]"), file.find("[player2]") - file.find("[player1]"));
  EXPECT_NE(p1.find("a       = Z\n"), std::string::npos) << file;
  EXPECT_NE(p1.find("b       = None\n"), std::string::npos) << file;
  // Parsing the written file again shows that the word None reads back as 0, not as a key.
  keybinds_load_file(path("keybinds.ini").c_str());
  EXPECT_EQ(keybinds_get(1, 1), 0);
}

// A play key chosen on a hotkey's key takes it from the hotkey, which the
// hotkeys page then shows without it, and one line names it; a chord on
// the key (Shift+P) and another row's keys stay.
TEST_F(InputModel, APlayKeyOnAHotkeysKeyTakesItFromTheHotkey) {
  Title t("snes");
  write(path("config.ini"), "[KeyMap]\nPauseDimmed = p, F3\n");
  testing::internal::CaptureStdout();
  load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
  // Standard error is captured just around the setter, so the comparison below sees the message of
  // this one change and nothing from loading.
  testing::internal::CaptureStderr();
  set_key_bind(t.get(), 1, 4, SDL_SCANCODE_P);  // button A
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "[launcher] The key 'P' now plays a button; the hotkey PauseDimmed no longer has it\n");
  EXPECT_STREQ(t->hotkey_labels[3], "F3");
  EXPECT_STREQ(t->hotkey_labels[2], "Shift+P");
  EXPECT_EQ(read(path("config.ini")), "[KeyMap]\nPauseDimmed = F3\n");
  // Bit n stands for hotkey_labels[n]; PauseDimmed is entry 3, so the mask is 8.
  EXPECT_EQ(t->key_taken_hotkeys, 1u << 3);  // for the page's line
  EXPECT_STREQ(t->key_taken_name, "P");
  testing::internal::CaptureStderr();
  // Each change starts the mask afresh: a key that no hotkey uses sets it back to 0, so an old
  // notice doesn't linger on the page.
  set_key_bind(t.get(), 1, 5, SDL_SCANCODE_K);  // no hotkey there
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(t->key_taken_hotkeys, 0u);
}

TEST_F(InputModel, GbaKeysThroughItsTenSlots) {
  Title t("gba", 10);
  testing::internal::CaptureStdout();
  load_bindings(t.get(), nullptr, kept("keybinds.ini"));
  set_key_bind(t.get(), 1, 6, SDL_SCANCODE_J);  // button 6 is l
  // The table for "gba" ends at button 9, so this is ignored. The default table would have sent
  // button 10 to slot 6, which is why Return is checked there.
  set_key_bind(t.get(), 1, 10, SDL_SCANCODE_J);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_keybinds_slot(1, 4), SDL_SCANCODE_J);
  EXPECT_EQ(host_keybinds_slot(1, 6), SDL_SCANCODE_RETURN);
  EXPECT_STREQ(t->key_labels[0][6], "J");
  EXPECT_STREQ(t->key_labels[0][8], "Return");
}

TEST_F(InputModel, SaturnWithHostFlagLoadsNothing) {
  for (const char* id : {"saturn", "Sega Saturn"}) {
    Title t(id);
    t->host_controller_flag = 1;
    // The labels are filled with a visible byte because in an empty record a load that merely
    // cleared them would go unnoticed.
    std::memset(t->key_labels, 'q', sizeof t->key_labels);
    std::memset(t->hotkey_labels, 'q', sizeof t->hotkey_labels);
    std::unique_ptr<LauncherModel> before = std::make_unique<LauncherModel>(*t.get());
    testing::internal::CaptureStdout();
    load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::memcmp(before.get(), t.get(), sizeof(LauncherModel)), 0) << id;
    EXPECT_FALSE(exists(path("keybinds.ini")));
  }
  Title plain("saturn");
  testing::internal::CaptureStdout();
  load_bindings(plain.get(), kept("config.ini"), kept("keybinds.ini"));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(exists(path("keybinds.ini")));  // the generic row
}

TEST(InputModelLabels, KeyDisplayNames) {
  EXPECT_STREQ(key_display_name(0), "(unbound)");
  EXPECT_STREQ(key_display_name(513), "Mouse1");
  EXPECT_STREQ(key_display_name(517), "Mouse5");
  // 512 sits just below the mouse codes, which start at 513, so it is looked up as an SDL
  // scancode. SDL has no name for it, and an empty name is shown as "(unbound)".
  const char* sdl512 = SDL_GetScancodeName((SDL_Scancode)512);
  EXPECT_STREQ(key_display_name(512), sdl512 && sdl512[0] ? sdl512 : "(unbound)");
  EXPECT_STREQ(key_display_name(512), "(unbound)");
  EXPECT_STREQ(key_display_name(SDL_SCANCODE_F5), SDL_GetScancodeName(SDL_SCANCODE_F5));
}

TEST(InputModelLabels, ControllerFallback) {
  // At most the last eight characters of the id are shown: "0123456789abcdef" ends up as
  // "89abcdef". The ellipsis already appears at a length of exactly eight, while five characters
  // are shown without it.
  const struct {
    const char* guid;
    const char* label;
  } cases[] = {
      {"", "Controller"},
      {nullptr, "Controller"},
      {"abcde", "Controller abcde"},
      {"abcdefgh", "Controller \u2026abcdefgh"},
      {"0123456789abcdef", "Controller \u202689abcdef"},
  };
  for (const auto& c : cases) {
    char out[64];
    controller_fallback_label(c.guid, out, sizeof out);
    EXPECT_STREQ(out, c.label);
  }
}

TEST(InputModelLabels, GuidsOfPlayers) {
  Title t("snes");
  std::strcpy(t->settings.gamepad_guid[0], "guid-a");
  std::strcpy(t->settings.gamepad_guid[2], "guid-a");
  EXPECT_STREQ(player_guid(t.get(), 1), "guid-a");
  EXPECT_STREQ(player_guid(t.get(), 9), "");
  EXPECT_STREQ(player_guid(nullptr, 1), "");
  EXPECT_EQ(gamepad_guid_taken(t.get(), 0, "guid-a"), 0);  // player 3 is not on a gamepad
  // A stored id counts as taken when its player's source is a gamepad. The index passed in is the
  // player who is asking and is skipped, so player 3 (index 2) doesn't block himself. An empty id
  // is not taken by anyone.
  t->settings.input_source[2] = LAUNCHER_SOURCE_GAMEPAD;
  EXPECT_EQ(gamepad_guid_taken(t.get(), 0, "guid-a"), 1);
  EXPECT_EQ(gamepad_guid_taken(t.get(), 2, "guid-a"), 0);
  EXPECT_EQ(gamepad_guid_taken(t.get(), 0, ""), 0);
}

TEST_F(InputModel, HostReadsWhatTheModelWrote) {
  Title t("snes");
  testing::internal::CaptureStdout();
  load_bindings(t.get(), nullptr, kept("keybinds.ini"));
  // The codes must all differ, since giving a player the same key twice would take it from the
  // earlier button. They include keypad, backslash and mouse codes, whose names differ from plain
  // letters.
  const int codes[12] = {SDL_SCANCODE_I, SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_L, SDL_SCANCODE_F1,
                         SDL_SCANCODE_KP_2, SDL_SCANCODE_SPACE, SDL_SCANCODE_RCTRL, 513, 517,
                         SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_PAGEDOWN};
  for (int b = 0; b < 12; ++b) set_key_bind(t.get(), 2, b, codes[b]);
  host_key_names_set(nullptr);  // the host's own name table, as the game runs it
  keybinds_load((dir_ + "/game").c_str());
  testing::internal::GetCapturedStdout();
  int n = 0;
  const int* slots = system_button_codes(t.get(), &n);
  // keybinds_get wants a slot, not a button, so each button goes through the table first: button 0
  // is read from slot 8.
  for (int b = 0; b < 12; ++b) EXPECT_EQ(keybinds_get(2, slots[b]), codes[b]) << "button " << b;
}

}  // namespace
