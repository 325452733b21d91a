// The NES keybinds.ini, the Vezirez input sections of settings.ini and the
// Game Boy keys of runtime_prefs.ini, and the input model's rows for them.
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>

#include <string>

#include "input/gb_prefs.h"
#include "launcher/record/launcher_model.h"
#include "input/model.h"
#include "input/nes_keybinds.h"
#include "input/vezirez.h"
#include "input_test_util.h"

namespace {

using NesKeybinds = InputTempDir;
using VezirezSettings = InputTempDir;
using GbPrefs = InputTempDir;

// The file written for a new user is compared with this text byte for byte, so a change to the
// template's wording, order or blank lines has to be made here as well. In "select = \\\nstart"
// the escapes stand for one backslash followed by a line end.
const char kNesTemplate[] =
    "# NES Controller Keybinds\n"
    "# Edit key names to customize. Use SDL key names.\n"
    "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
    "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
    "\n"
    "[player1]\na = Z\nb = X\nselect = \\\nstart = Return\nup = Up\ndown = Down\nleft = Left\nright = Right\n\n"
    "[player2]\na = K\nb = L\nselect = Right Shift\nstart = \\\nup = W\ndown = S\nleft = A\nright = D\n\n"
    "[zapper]\n"
    "# Mouse as the Zapper light gun (default on for Zapper games):\n"
    "# left click = trigger, mouse position = aim.  Set false to disable.\n"
    "mouse = true\n"
    "# Show a crosshair at the aim point (and hide the OS cursor).\n"
    "crosshair = true\n"
    "\n"
    "[camera]\n"
    "# Optional Voxel/3D camera keys. Gamepad look defaults to the right stick.\n"
    "look_up = Keypad 8\nlook_down = Keypad 2\nlook_left = Keypad 4\nlook_right = Keypad 6\nroll_left = Keypad 7\n"
    "roll_right = Keypad 9\nzoom_in = Keypad +\nzoom_out = Keypad -\nsprite_smaller = Keypad 1\n"
    "sprite_larger = Keypad 3\nreset = Keypad 5\ntoggle = Keypad 0\n"
    "\n"
    "# Gamepad bindings (SDL game-controller button names).\n"
    "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
    "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
    "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
    "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
    "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
    "\n"
    "[gamepad1]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
    "right = dpright\ndeadzone = 16000\nanalog = true\n\n"
    "[gamepad2]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
    "right = dpright\ndeadzone = 16000\nanalog = true\n\n";

TEST_F(NesKeybinds, AMissingFileGetsTheTemplate) {
  const std::string file = path("keybinds.ini");
  nes_keybinds_load(file.c_str());
  EXPECT_EQ(read(file), kNesTemplate);
  // Key indexes run up, down, left, right, a, b, start, select, which is not the order of the
  // lines in the template. Index 7 is therefore player 1's select and index 6 player 2's start,
  // both on the backslash key. Player 3 has no section in the template and reads as 0.
  EXPECT_EQ(nes_keybinds_key(0, 7), SDL_SCANCODE_BACKSLASH);
  EXPECT_EQ(nes_keybinds_key(1, 6), SDL_SCANCODE_BACKSLASH);
  EXPECT_EQ(nes_keybinds_key(2, 0), 0);
}

TEST_F(NesKeybinds, ReadingRules) {
  const std::string file = path("keybinds.ini");
  // [camera] holds nine of its twelve keys, and the other sections use odd letter case and an
  // unusual value, so that one file covers several rules.
  const std::string before =
      "[camera]\nlook_up = W\nlook_down = Keypad 2\nlook_left = Keypad 4\nlook_right = Keypad 6\n"
      "roll_left = Keypad 7\nroll_right = Keypad 9\nzoom_in = Keypad +\nzoom_out = Keypad -\n"
      "sprite_smaller = Keypad 1\n\n[zapper]\nmouse = YES\ncrosshair = 2\n[Player1]\na = Q\n[player2]\nA = tab\n";
  write(file, before);
  nes_keybinds_load(file.c_str());
  // Loading completes [camera] in the file itself: the three absent keys go after its last line,
  // before the blank one. The rest is kept as typed, and the short player sections are not filled
  // up.
  EXPECT_EQ(read(file),
            "[camera]\nlook_up = W\nlook_down = Keypad 2\nlook_left = Keypad 4\nlook_right = Keypad 6\n"
            "roll_left = Keypad 7\nroll_right = Keypad 9\nzoom_in = Keypad +\nzoom_out = Keypad -\n"
            "sprite_smaller = Keypad 1\nsprite_larger = Keypad 3\nreset = Keypad 5\ntoggle = Keypad 0\n\n"
            "[zapper]\nmouse = YES\ncrosshair = 2\n[Player1]\na = Q\n[player2]\nA = tab\n");
  // Both start at -1, so an option that was not written can't pass for 0 or 1. "YES" counts as
  // true in any case, but "2" does not.
  int mouse = -1, crosshair = -1;
  nes_zapper_options(&mouse, &crosshair);
  EXPECT_EQ(mouse, 1);
  EXPECT_EQ(crosshair, 0);
  EXPECT_EQ(nes_keybinds_key(0, 4), SDL_SCANCODE_Z) << "[Player1] is not [player1]";
  // Unlike section names, key names are matched without regard to case: "A = tab" under [player2]
  // sets a to Tab.
  EXPECT_EQ(nes_keybinds_key(1, 4), SDL_SCANCODE_TAB);
  EXPECT_EQ(nes_camera_key(0), SDL_SCANCODE_W);
  EXPECT_EQ(nes_key_code("mouse1"), 0) << "no mouse buttons here";
  EXPECT_EQ(nes_key_code("rshift"), SDL_SCANCODE_RSHIFT);
}

TEST_F(NesKeybinds, ResettingPlayerThreeCreatesItsSection) {
  const std::string file = path("keybinds.ini");
  nes_keybinds_load(file.c_str());
  // Index 2 is player 3. A key is set first so that the reset has something to clear; with no
  // defaults for this player, all eight keys end up as None.
  nes_keybinds_set_key(file.c_str(), 2, 0, SDL_SCANCODE_I);
  nes_keybinds_reset_player(file.c_str(), 2);
  const std::string text = read(file);
  EXPECT_NE(text.find("[player3]\nup = None\ndown = None\nleft = None\nright = None\na = None\nb = None\n"
                      "start = None\nselect = None\n"),
            std::string::npos)
      << text;
  // The first number is the mouse, the second the crosshair. Searching for the comment line after
  // the value shows that the rewrite keeps the comments in place.
  nes_set_zapper_options(file.c_str(), 0, 1);
  EXPECT_NE(read(file).find("mouse = false\n# Show"), std::string::npos);
  // 11 is the last of the twelve camera keys, counted from look_up as 0.
  nes_set_camera_key(file.c_str(), 11, SDL_SCANCODE_F1);
  EXPECT_NE(read(file).find("toggle = F1\n"), std::string::npos);
}

TEST_F(VezirezSettings, ASectionIsAppendedAndRewrittenInPlace) {
  const std::string file = path("settings.ini");
  // This line is 600 characters long (7 + 593) and must come through a rewrite whole, neither cut
  // nor split.
  const std::string long_line = "note = " + std::string(593, 'x');
  write(file, "[General]\nfoo = 1\n" + long_line + "\n");
  vezirez_settings_load(file.c_str());
  // Player index 1 is [input.p2], and key 0 is Up.
  vezirez_set_key(file.c_str(), 1, 0, SDL_SCANCODE_Y);
  // Setting one key writes the player's whole section, with the defaults for the other keys and
  // pad buttons. Keys are stored as SDL scancode numbers, so Y appears as 28. A blank line sets
  // the new section apart from the text before it.
  const std::string p2 =
      "[input.p2]\nkey.Up = 28\nkey.Down = 14\nkey.Left = 13\nkey.Right = 15\nkey.A = 17\nkey.B = 16\nkey.C = 54\n"
      "key.Start = 229\nkey.X = 24\nkey.Y = 18\nkey.Z = 19\nkey.Mode = 56\npad.Up = button:11\npad.Down = button:12\n"
      "pad.Left = button:13\npad.Right = button:14\npad.A = button:1\npad.B = button:0\npad.C = button:2\n"
      "pad.Start = button:6\npad.X = button:3\npad.Y = button:9\npad.Z = button:10\npad.Mode = button:4\n";
  EXPECT_EQ(read(file), "[General]\nfoo = 1\n" + long_line + "\n\n" + p2);

  // Rewritten in place: foreign lines, a long line and an unknown key stay.
  write(file, "[input.p1]\n  key.up = 5\npad.A = axis:1:-\n" + long_line + "\n\n[other]\nx = 1\n");
  vezirez_settings_load(file.c_str());
  int kind = 0, code = 0, dir = 0;
  // Index 4 is A, the fifth name in the section. "axis:1:-" splits into kind 2 (axis), code 1 and
  // direction -1.
  vezirez_pad(0, 4, &kind, &code, &dir);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(dir, -1);
  vezirez_set_pad(file.c_str(), 0, 5, 2, SDL_GAMEPAD_AXIS_LEFTY, 1);
  const std::string text = read(file);
  // The first 30 characters are the header line (11), the indented key line (13 with its line end)
  // and "pad.A " (6). They must stay as they were.
  EXPECT_EQ(text.compare(0, 30, "[input.p1]\n  key.up = 5\npad.A "), 0) << text;
  // Names in this file are case-sensitive, so "key.up = 5" is a foreign line: it stays, and a
  // proper "key.Up" with the default 82 is added. Added lines go at the end of the section, after
  // the long line.
  EXPECT_NE(text.find("pad.A = axis:1:-\n" + long_line + "\nkey.Up = 82\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pad.B = axis:1:+\n"), std::string::npos);
  // The blank line before [other] still separates the two sections, because the new lines were put
  // in above it.
  EXPECT_NE(text.find("pad.Mode = button:4\n\n[other]\nx = 1\n"), std::string::npos) << text;
}

TEST_F(VezirezSettings, ReadingRules) {
  const std::string file = path("settings.ini");
  write(file, "[input.p1]\nkey.A = Z\npad.B = axis:1\npad.C = trigger\n[input.p7]\nkey.A = 9\n[input.p2\nkey.B = 3\n");
  vezirez_settings_load(file.c_str());
  // A value that can't be read as a number unbinds the key; it does not fall back to the default.
  EXPECT_EQ(vezirez_key(0, 4), 0) << "a key name is no number";
  int kind = 0, code = 0, dir = 0;
  vezirez_pad(0, 5, &kind, &code, &dir);
  // An axis without a sign means the positive direction, so "axis:1" reads as +1.
  EXPECT_EQ(dir, 1);
  // "trigger" is no known kind of binding and leaves C unbound. The three result pointers may be
  // null when just the return value matters.
  EXPECT_EQ(vezirez_pad(0, 6, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(vezirez_key(0, 5), SDL_SCANCODE_X) << "the line after a broken header belongs to no player";
  const std::string before = read(file);
  // Players run from index 0 to 5, so index 6 is refused and the file must not be touched.
  vezirez_set_key(file.c_str(), 6, 0, 4);  // player 7
  EXPECT_EQ(read(file), before);
  char label[32];
  // Kind 2 is an axis, whose label ends in the sign of its direction; kind 1 is a button, and 99
  // has no name.
  vezirez_pad_label(2, SDL_GAMEPAD_AXIS_RIGHTX, -1, label, sizeof label);
  EXPECT_STREQ(label, "rightx-");
  vezirez_pad_label(1, 99, 0, label, sizeof label);
  EXPECT_STREQ(label, "(unbound)");
}

// Loading settles clashes where two places hold the same key. A place that is not the key's
// default one wins: key 29 on up clears it from a, where it belongs by default. If neither place
// is the default, the lower button wins. The rule also holds within one button: 82 in up's second
// slot empties its first.
TEST_F(GbPrefs, OneKeyDrivesOneButton) {
  struct Case {
    const char* what;
    const char* file;
    int button, slot;
    int32_t kept;
    int cleared_button, cleared_slot;
  } cases[] = {
      {"not a's default place wins", "keyboard.up.0=key:29\n", 0, 0, 29, 4, 0},
      {"lower button", "keyboard.up.1=key:20\nkeyboard.down.1=key:20\n", 0, 1, 20, 1, 1},
      {"not the default slot", "keyboard.up.1=key:82\n", 0, 1, 82, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("runtime_prefs.ini");
    write(file, c.file);
    gb_prefs_load(file.c_str());
    EXPECT_EQ(gb_key(c.button, c.slot), c.kept);
    EXPECT_EQ(gb_key(c.cleared_button, c.cleared_slot), 0);
  }
}

TEST_F(GbPrefs, SettingAKeyAndTheFlatLines) {
  const std::string file = path("runtime_prefs.ini");
  // The input mixes a CRLF line end, an indented line with spaces around the equals sign, and a
  // last line without an end, all of which the reader must accept.
  write(file, "audio.volume=3\r\n  keyboard.up.0 = key:4\nvideo=1");
  gb_prefs_load(file.c_str());
  EXPECT_EQ(gb_key(0, 0), 4);
  EXPECT_EQ(gb_key(2, 1), 0) << "A (4) left the left button's second slot";
  // Button 5 is b and button 6 is start. Return is start's default key, so giving it to b's second
  // slot empties start's first one.
  gb_set_key(file.c_str(), 5, 1, SDL_SCANCODE_RETURN);
  EXPECT_EQ(gb_key(6, 0), 0);
  EXPECT_EQ(gb_key(5, 1), SDL_SCANCODE_RETURN);
  gb_set_key(file.c_str(), 5, 1, 513);
  EXPECT_EQ(gb_key(5, 1), SDL_SCANCODE_RETURN) << "mouse buttons are refused";
  // Writing tidies the file: line ends become plain, the known line is normalised where it stands,
  // and the remaining keys follow after the foreign lines. Emptied slots are written as "none", so
  // a later load doesn't bring their defaults back.
  EXPECT_EQ(read(file),
            "audio.volume=3\nkeyboard.up.0=key:4\nvideo=1\nkeyboard.up.1=key:26\nkeyboard.down.0=key:81\n"
            "keyboard.down.1=key:22\nkeyboard.left.0=key:80\nkeyboard.left.1=none\nkeyboard.right.0=key:79\n"
            "keyboard.right.1=key:7\nkeyboard.a.0=key:29\nkeyboard.a.1=key:13\nkeyboard.b.0=key:27\n"
            "keyboard.b.1=key:40\nkeyboard.start.0=none\nkeyboard.start.1=none\nkeyboard.select.0=key:42\n"
            "keyboard.select.1=key:229\n");
  // The stores go back to their defaults before reading, so up's first slot changes from 4 to the
  // Up key even without a file.
  gb_prefs_load(nullptr);
  EXPECT_EQ(gb_key(0, 0), SDL_SCANCODE_UP) << "a null path reads nothing";
}

// The three blocks share one directory but use different file names, so none of them reads a file
// another has written.
TEST_F(GbPrefs, TheModelRowsReachTheirStores) {
  {
    SCOPED_TRACE("NES, players 1-4");
    Title t("nes", 8);
    testing::internal::CaptureStdout();
    load_bindings(t.get(), kept("config.ini"), kept("keybinds.ini"));
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(t->key_labels[1][6], "\\");
    EXPECT_STREQ(t->camera_key_labels[0], "Keypad 8");
    EXPECT_EQ(t->zapper_mouse, 1);
    // The model counts players from 1 and the store from 0, so player 4 is read back at index 3.
    set_key_bind(t.get(), 4, 0, SDL_SCANCODE_G);
    EXPECT_EQ(nes_keybinds_key(3, 0), SDL_SCANCODE_G);
    EXPECT_STREQ(t->key_labels[3][0], "G");
    // Player 5 is past the NES's four: his label stays empty, not "(unbound)", because his row is
    // not filled in at all.
    set_key_bind(t.get(), 5, 0, SDL_SCANCODE_G);
    EXPECT_STREQ(t->key_labels[4][0], "");
    // Player 4 has no default keys, so resetting him clears G and the label becomes "(unbound)".
    reset_player_binds(t.get(), 4);
    EXPECT_STREQ(t->key_labels[3][0], "(unbound)");
    set_nes_camera_key(t.get(), 2, SDL_SCANCODE_H);
    EXPECT_STREQ(t->camera_key_labels[2], "H");
  }
  {
    SCOPED_TRACE("Vezirez, players 1-6");
    Title t("vezirez", 12);
    testing::internal::CaptureStdout();
    load_bindings(t.get(), nullptr, kept("settings.ini"));
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(t->pad_labels[0][0], "dpup");
    set_key_bind(t.get(), 6, 11, SDL_SCANCODE_V);
    EXPECT_EQ(vezirez_key(5, 11), SDL_SCANCODE_V);
    // Button 11 is Mode, the last of the twelve, and player 6 is the last player, so this reaches
    // the far corner of the store.
    set_pad_bind(t.get(), 6, 11, INPUT_PAD_AXIS, SDL_GAMEPAD_AXIS_LEFTX, -1);
    EXPECT_STREQ(t->pad_labels[5][11], "leftx-");
    // Player 7 has no section, so this is ignored. Player 6 has no default for Mode, so his reset
    // leaves 0 there.
    set_key_bind(t.get(), 7, 0, SDL_SCANCODE_V);
    reset_player_binds(t.get(), 6);
    EXPECT_EQ(vezirez_key(5, 11), 0);
  }
  {
    SCOPED_TRACE("Game Boy, player 1");
    Title t("gb", 8);
    testing::internal::CaptureStdout();
    load_bindings(t.get(), nullptr, kept("runtime_prefs.ini"));
    testing::internal::GetCapturedStdout();
    // Each Game Boy button has two keys: key_labels shows slot 0 and alt_key_labels slot 1.
    // Select's second key is Right Shift by default.
    EXPECT_STREQ(t->alt_key_labels[0][7], "Right Shift");
    set_key_bind(t.get(), 1, 6, SDL_SCANCODE_SPACE);
    EXPECT_EQ(gb_key(6, 0), SDL_SCANCODE_SPACE);
    // set_key_bind writes the first slot; this call names the slot, here 1, and leaves Space in
    // slot 0.
    set_keyboard_key_bind(t.get(), 1, 6, 1, SDL_SCANCODE_TAB);
    EXPECT_STREQ(t->alt_key_labels[0][6], "Tab");
    // The Game Boy has a single player, so a key for player 2 must not end up in the shared store.
    set_key_bind(t.get(), 2, 6, SDL_SCANCODE_M);
    EXPECT_NE(gb_key(6, 0), SDL_SCANCODE_M);
    reset_player_binds(t.get(), 1);
    EXPECT_EQ(gb_key(6, 0), SDL_SCANCODE_RETURN);
    EXPECT_STREQ(t->key_labels[0][6], "Return");
  }
}

}  // namespace
