/*
 * Checks the settings reader and writer against real files in a temporary folder, and a BPS patch
 * routine beside them. A typical test writes an ini text, captures stderr around config_load, then
 * looks at the global g_host_settings record, at key and pad lookups, and at the exact
 * diagnostics. Writer tests go on to change a field of that record and call host_config_save,
 * which compares it with what the load read, so the load has to come first. Settings, key and pad
 * maps and the feature switches are process-wide: a test that turns a switch on puts it back at
 * its end.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/base/game_descriptor.h"
#include "host/base/host_keys.h"
#include "host/base/text_util.h"
#include "host/base/write_failure.h"
#include "host/config/host_config.h"
#include "tests/host/host_test_util.h"
#include "runtime/file/atomic_file.h"
#include "tests/replay/write_fault_drill.h"
#include "tests/host/config/key_lines.h"

namespace {

using Config = HostTempDir;

// Turns a readable chord into the code the keymap is indexed by. Prefixes are stripped in a loop,
// so they may come in any order, and each adds its bit to mods: "Ctrl+Up" leaves mods 0x0040 and
// the name "Up". The match is case-sensitive and needs the plus sign directly after the modifier,
// so "Keypad +" passes through whole and "Shift+=" leaves "=".
uint16_t code(const char* name) {
  uint32_t mods = 0;
  std::string n = name;
  for (;;) {
    if (n.rfind("Shift+", 0) == 0) {
      mods |= 0x0001;
      n = n.substr(6);
    } else if (n.rfind("Ctrl+", 0) == 0) {
      mods |= 0x0040;
      n = n.substr(5);
    } else if (n.rfind("Alt+", 0) == 0) {
      mods |= 0x0100;
      n = n.substr(4);
    } else {
      break;
    }
  }
  return host_key_code(host_key_from_name(n.c_str()), mods);
}
// Asks the live keymap, so the answer belongs to the latest config_load or reload_keymap_section.
// The tests read 0 as "no action on this key".
int key_action(const char* name) { return keymap_lookup_code(code(name)); }

// One row of the table that CaseTable runs. The check gets the loaded settings, but many rows
// ignore them and ask the key and pad maps instead, which the same load has filled.
struct Case {
  const char* name;
  // A std::string and not a C string, because one row holds a NUL byte in the middle of its text.
  std::string config;
  // Keys are paths relative to the case's own folder. Only that folder and its "inc" subfolder are
  // made beforehand, so a file placed elsewhere could not be written.
  std::map<std::string, std::string> files;  // config.local.ini, included files
  std::function<void(const HostSettings&)> check;
  // Matched as substrings of stderr, so a row may give just the telling part of a line. An empty
  // list is a demand of its own: the load must then print nothing.
  std::vector<std::string> diagnostics;  // each must appear, in this order
};


std::string repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// Builds a chain of exactly `last` included files below config.ini, to sit on either side of the
// depth limit. With 10 the Volume in the last file is reached; with 11 the file inc/11.ini is
// refused and Volume stays at its default of 100.
std::map<std::string, std::string> include_chain(int last) {
  // inc/1.ini includes 2.ini ... up to <last>.ini, which sets Volume = 42.
  std::map<std::string, std::string> files;
  for (int i = 1; i <= last; ++i) {
    // The include names only "2.ini", without "inc/", because an include is looked up beside the
    // file that holds it. The quotes also exercise the quoted form of the name.
    std::string text = i < last ? "!include \"" + std::to_string(i + 1) + ".ini\"\n" : "[Sound]\nVolume = 42\n";
    files["inc/" + std::to_string(i) + ".ini"] = text;
  }
  return files;
}

// Each row is a complete config.ini with its expected settings, bindings and diagnostics. Rows do
// not build on one another: each is loaded in a new folder, and values not named in a row are
// expected at their defaults.
const Case kCases[] = {
    {"defaults when empty", "",
     {},
     [](const HostSettings& s) {
       // The values a first start writes.
       EXPECT_EQ(s.window_scale, 3);
       EXPECT_TRUE(s.new_renderer);
       EXPECT_TRUE(s.no_sprite_limits);
       EXPECT_EQ(s.audio_freq, 32000);
       EXPECT_TRUE(s.mode7_enabled);
       EXPECT_EQ(s.vsync, 1);
       EXPECT_EQ(s.gamepad_deadzone, 3277);
       EXPECT_EQ(s.source[0], 5);  // Keyboard + Gamepad
       EXPECT_EQ(s.source[1], 2);
       EXPECT_STREQ(s.rewind_gesture, "Select+R3");
       // Actions are plain numbers here. Player 1's buttons take 1 to 12 in the order of the
       // Controls row and player 2's 13 to 24; Load slots start at 25 and Save slots at 45. So
       // Shift+F3, the third Save slot, is 45 + 2 = 47, and "x", the seventh button, is 7.
       EXPECT_EQ(key_action("F11"), 77);
       EXPECT_EQ(key_action("Shift+F3"), 47);
       EXPECT_EQ(key_action("Keypad +"), 75);
       EXPECT_EQ(key_action("Alt+Return"), 65);
       EXPECT_EQ(key_action("Ctrl+Up"), 70);
       EXPECT_EQ(key_action("Ctrl+Down"), 71);
       EXPECT_EQ(key_action("x"), 7);
       // The arguments are the player counted from 0, the pad button, and a mask of the other
       // buttons held at that moment.
       EXPECT_EQ(padmap_lookup_player(0, 1, 0), 7);   // pad B position is SNES A
       EXPECT_EQ(padmap_lookup_player(1, 11, 0), 13); // player 2 up
       EXPECT_EQ(padmap_lookup_player(2, 11, 0), 0);  // only two players
     },
     {}},
    {"section aliases and case", "[graphics]\nWindowScale = 4\n[VIDEO]\nVsync = Adaptive\nLinearFilter = on\n"
     "RunAhead = 2\nSomethingElse = 1\n[Emulation]\nFrameBlend = yes\n[Comfort]\nAnything = x\n"
     "[Controller.P1]\nWhatever = 1\n[Rewind]\nDepth = 30\nUnknown = 1\n",
     {},
     [](const HostSettings& s) {
       // Section names match without regard to case, and [VIDEO] feeds the same settings as
       // [graphics]. The keys nobody knows under [VIDEO], [Comfort], [Controller.P1] and [Rewind]
       // must pass in silence, since this row lists no diagnostics; an unknown key under
       // [Graphics] itself is reported, as "parse problems" shows.
       EXPECT_EQ(s.window_scale, 4);
       EXPECT_EQ(s.vsync, 2);
       EXPECT_TRUE(s.linear_filtering);
       EXPECT_EQ(s.run_ahead, 2);
       EXPECT_TRUE(s.frame_blend);
       EXPECT_EQ(s.rewind_depth, 30);
     },
     {}},
    {"a byte-order mark before the first section", "\xEF\xBB\xBF[Graphics]\nWindowScale = 5\n",
     {},
     [](const HostSettings& s) { EXPECT_EQ(s.window_scale, 5); },
     {}},
    {"CRLF and comments", "[Graphics]\r\nWindowScale = 5\r\nShader = crt/a#b.glslp\r\n  # whole comment\r\n"
     "WindowSize = 640 x 480\r\n",
     {},
     [](const HostSettings& s) {
       EXPECT_EQ(s.window_scale, 5);
       // A "#" starts a comment even inside a value with no space before it, so "crt/a#b.glslp" is
       // cut to "crt/a". A shader path therefore cannot contain one.
       EXPECT_STREQ(s.shader, "crt/a");
       EXPECT_EQ(s.window_width, 640);
       EXPECT_EQ(s.window_height, 480);
     },
     {}},
    {"parse problems", "Stray = 1\n[Graphics]\nNoEquals\nMode7Scale = 0\nMode7Supersample = 5\nBogus = 1\n"
     "WindowSize = 640\n[Features]\nAnything = 1\n[Mystery]\nKey = 1\n[Diagnostics]\nExposeCoverageMod = 2\n",
     {},
     [](const HostSettings& s) {
       // A refused value leaves the default and is not pulled to the nearest bound: Mode7Scale = 0
       // gives 8, not 1. The key in front of the first section and the line without "=" are each
       // reported with their own wording, and reading goes on after them.
       EXPECT_EQ(s.mode7_scale, 8);
       EXPECT_EQ(s.mode7_supersample, 1);
       EXPECT_FALSE(s.expose_coverage_mod);
     },
     {"config.ini:1: Expecting [section]", "config.ini:3: Expecting 'key=value'", "config.ini:4: Can't parse 'Mode7Scale'",
      "config.ini:5: Can't parse 'Mode7Supersample'", "config.ini:6: Can't parse 'Bogus'",
      "config.ini:7: Can't parse 'WindowSize'", "config.ini:9: Can't parse 'Anything'",
      "config.ini:10: Invalid .ini section [Mystery]", "config.ini:13: Can't parse 'ExposeCoverageMod'"}},
    {"clamps and conversions", "[Sound]\nVolume = 150\n[Controller]\nDeadzoneP3 = 25\nDeadzoneP4 = 101\n"
     "GuidP1 = 0123456789abcdef\nGuidP2 = 0123456789ABCDEF0123456789ABCDEF\nSourceP2 = 2\nSaveStateMenuPad = -1\n"
     "Action1Pad = 1384 ; chord\nAction2Pad = 50\nAction1Key = 512\nAction3Key = 517\n[Graphics]\n"
     "DisplayAspect = squarepixels\nOutputMethod = OpenGL\n[GamepadMap]\nGamepadDeadzone = 10000\n",
     {},
     [](const HostSettings& s) {
       EXPECT_EQ(s.volume, 100);
       // The file holds a percentage and the record holds stick units: 25 percent of 32767 is
       // 8191.75, stored as 8192. DeadzoneP3 lands in index 2, as the record counts players from
       // 0.
       EXPECT_EQ(s.deadzone[2], 8192);
       // -1 marks a player without a dead zone of their own. DeadzoneP4 = 101 is refused, so
       // player_deadzone(3) on the next line falls back to the shared 3277.
       EXPECT_EQ(s.deadzone[3], -1);
       EXPECT_EQ(player_deadzone(3), 3277);
       EXPECT_STREQ(s.guid[0], "");
       // A GUID needs exactly 32 hexadecimal digits and is stored in lower case, so later
       // comparisons need not care how the user typed it. The 16 digits given for player 1 are
       // refused and leave the field empty.
       EXPECT_STREQ(s.guid[1], "0123456789abcdef0123456789abcdef");
       EXPECT_TRUE(player_source_explicit(1));
       EXPECT_FALSE(player_source_explicit(2));
       EXPECT_EQ(s.save_state_menu_pad, 0);
       // A ";" ends the value just as "#" does, so "1384 ; chord" reads as 1384.
       EXPECT_EQ(s.action_pad[0], 1384);
       EXPECT_EQ(s.action_pad[1], 0);
       EXPECT_EQ(s.action_key[0], 0);
       EXPECT_EQ(s.action_key[2], 517);
       EXPECT_EQ(s.display_aspect, 1);
       EXPECT_EQ(s.output_method, 2);
       // The value 10000 in the file is replaced by 3277 while reading, and
       // config_deadzone_migrated reports that this happened. The writer test "a migrated dead
       // zone is written" covers how the new value gets into the file.
       EXPECT_EQ(s.gamepad_deadzone, 3277);
       EXPECT_TRUE(config_deadzone_migrated());
     },
     {"Can't parse 'DeadzoneP4'", "Can't parse 'GuidP1'", "Can't parse 'Action2Pad'", "Can't parse 'Action1Key'"}},
    {"negative volume", "[Sound]\nVolume = -5\n", {}, [](const HostSettings& s) { EXPECT_EQ(s.volume, 0); },
     {"config.ini:2: Can't parse 'Volume' = '-5' (out of range: 0 to 100); using 0\n"}},
    {"key rows", "[KeyMap]\nLoad = F5\nReset = q\nPause = q\nSave = Shift+F1, Bogus\nVolumeUp = Shift+=\n"
     "Turbo = None, (unbound)\n",
     {},
     [](const HostSettings&) {
       // A row that is named replaces its whole default list. "Load = F5" puts F5 on slot 1 (25)
       // and leaves the other slots without a key, which is why F1 and F2 answer 0 below.
       EXPECT_EQ(key_action("F5"), 25);
       EXPECT_EQ(key_action("F1"), 0);
       EXPECT_EQ(key_action("F2"), 0);
       // When two rows claim one key, the first in the file wins: Reset (66) keeps "q" and Pause
       // gets a "Duplicate key" line.
       EXPECT_EQ(key_action("q"), 66);
       EXPECT_EQ(key_action("Shift+F2"), 0);
       // "VolumeUp = Shift+=" is not bound as written: the row is moved to Keypad +, and
       // config_volume_keys_migrated records the move. The same chord under another row stays
       // where it is, as KeymapDump shows for Pause.
       EXPECT_EQ(key_action("Keypad +"), 75);
       EXPECT_EQ(key_action("Shift+="), 0);
       EXPECT_EQ(key_action("Tab"), 0);
       EXPECT_TRUE(config_volume_keys_migrated());
     },
     {"Duplicate key: 'q'", "Can't parse 'Save' = 'Shift+F1, Bogus' (no key named 'Bogus'); using Shift+F1"}},
    {"menu keys win over slots", "[KeyMap]\nRewind = F2\nLoad = F11, F12\nSave = F2\n",
     {},
     [](const HostSettings&) {
       EXPECT_EQ(key_action("F11"), 77);  // the default SaveStateMenu key takes it from Load slot 1
       EXPECT_EQ(key_action("F12"), 26);  // Rewind was named, so its default is not bound
       EXPECT_EQ(key_action("F2"), 78);   // Rewind keeps its key against Save slot 1, silently
     },
     {}},
    {"pad rows and chords", "[GamepadMap]\nControls = DpadUp, DpadDown, dpadleft, DpadRight, Back, Start, A, B\n"
     "Turbo = Lb+Back+A, Rb\nPause = Guide\nReset = Nope\n",
     {},
     [](const HostSettings&) {
       // The row lists A before B, so pad button 0 becomes the seventh entry, SNES A. In the
       // default pads that place belongs to button 1, as the first case checks.
       EXPECT_EQ(padmap_lookup_player(0, 0, 0), 7);                           // A is SNES A now
       EXPECT_EQ(padmap_lookup_player(0, 0, (1u << 9) | (1u << 4)), 69);     // the chord comes first
       EXPECT_EQ(padmap_lookup_player(0, 0, 1u << 9), 7);                      // not fully held
       EXPECT_EQ(padmap_lookup_player(0, 10, 0), 0);                           // one-action row: first entry only
       EXPECT_EQ(padmap_lookup(5, 0), 67);
       // The Controls row of [GamepadMap] is player 1's alone. Player 2 still has the default
       // pads, where Start is the sixth button: 12 + 6 = 18.
       EXPECT_EQ(padmap_lookup_player(1, 6, 0), 18);                           // player 2 keeps the default pads
     },
     {"Can't parse 'Reset' = 'Nope' (no gamepad button named 'Nope'); using none"}},
    {"booleans in every spelling",
     "[Graphics]\nNewRenderer = TRUE\nIgnoreAspectRatio = Yes\nNoSpriteLimits = on\nWidescreen = 1\n"
     "Mode7Enabled = False\nLinearFiltering = NO\nFrameBlend = Off\n[General]\nSkipLauncher = 0\n"
     "DisplayPerfInTitle = maybe\n",
     {},
     [](const HostSettings& s) {
       EXPECT_TRUE(s.new_renderer);
       EXPECT_TRUE(s.ignore_aspect_ratio);
       EXPECT_TRUE(s.no_sprite_limits);
       EXPECT_TRUE(s.widescreen);
       EXPECT_FALSE(s.mode7_enabled);
       EXPECT_FALSE(s.linear_filtering);
       EXPECT_FALSE(s.frame_blend);
       EXPECT_FALSE(s.skip_launcher);
       EXPECT_FALSE(s.display_perf_in_title);
     },
     {"Can't parse 'DisplayPerfInTitle'"}},
    {"local overlay", "[Graphics]\nWindowScale = 4\nFullscreen = 0\n[KeyMap]\nReset = q\n",
     {{"config.local.ini", "[Graphics]\nFullscreen = 1\n[KeyMap]\nPause = q\nTurbo = F9\n"}},
     [](const HostSettings& s) {
       // config.local.ini is read after config.ini, so for plain settings the later value wins,
       // and what it does not name (WindowScale) stays. Key bindings go the other way round: a key
       // that is taken already is kept and the second claim is reported.
       EXPECT_EQ(s.fullscreen, 1);
       EXPECT_EQ(s.window_scale, 4);
       EXPECT_EQ(key_action("q"), 66);  // config.ini's binding stays
       EXPECT_EQ(key_action("F9"), 33);  // already taken by the default Load slot 9
     },
     {"Duplicate key: 'q'", "Duplicate key: 'F9'"}},
    {"include depth 10 is read", "!include inc/1.ini\n", include_chain(10),
     [](const HostSettings& s) { EXPECT_EQ(s.volume, 42); }, {}},
    {"include depth 11 is refused", "!include inc/1.ini\n", include_chain(11),
     [](const HostSettings& s) { EXPECT_EQ(s.volume, 100); }, {"Warning: Unable to read inc/11.ini"}},
    {"a NUL byte in line 3 costs only that line",
     std::string("[Sound]\nVolume = 7\nVol\0ume = 9\n[Graphics]\nWindowScale = 4\n", 58), {},
     [](const HostSettings& s) {
       // The text is built with an explicit length of 58 because a plain C string would end at the
       // NUL in "Vol\0ume". The value 7 shows that the damaged line neither changed Volume nor
       // stopped the reading of the lines after it.
       EXPECT_EQ(s.volume, 7);
       EXPECT_EQ(s.window_scale, 4);
     },
     {"config.ini:3: NUL byte in the line; line ignored"}},
    // A key where it does not belong names the section it belongs in, in
    // every section; [Controller] still takes keys of no other section.
    {"keys in the wrong section",
     "[General]\nVolume = 30\n[Controller]\nVolume = 5\nRenderer = vulkan\nNameP1 = pad\n[KeyMap]\n"
     "WindowScale = 2\n[Sound]\nFullscreen = 1\nBogus = 1\n",
     {},
     [](const HostSettings& s) {
       // The settings hold their defaults: a key in the wrong section is reported with its proper
       // section but not applied there.
       EXPECT_EQ(s.volume, 100);
       EXPECT_STREQ(s.renderer, "");
       EXPECT_EQ(s.window_scale, 3);
       EXPECT_EQ(s.fullscreen, 0);
     },
     {"config.ini:2: Can't parse 'Volume' = '30' (a key of [Sound], not of [General]); line ignored\n",
      "config.ini:4: Can't parse 'Volume' = '5' (a key of [Sound], not of [Controller]); line ignored\n",
      "config.ini:5: Can't parse 'Renderer' = 'vulkan' (a key of [Graphics], not of [Controller]); line ignored\n",
      "config.ini:8: Can't parse 'WindowScale' = '2' (a key of [Graphics], not of [KeyMap]); line ignored\n",
      "config.ini:10: Can't parse 'Fullscreen' = '1' (a key of [Graphics], [KeyMap] or [GamepadMap], not of "
      "[Sound]); line ignored\n",
      "config.ini:11: Can't parse 'Bogus' = '1' (no such key in [Sound]); line ignored\n"}},
    {"an unknown output method", "[Graphics]\nOutputMethod = Vulkan9\n", {},
     [](const HostSettings& s) { EXPECT_EQ(s.output_method, 0); },
     {"config.ini:2: Can't parse 'OutputMethod' = 'Vulkan9' (SDL, SDL-Software or OpenGL); using SDL\n"}},
    {"CR-only line ends are read by their lines", "# mine\r[Sound]\rVolume = 30\r[Graphics]\rWindowScale = 5\r", {},
     [](const HostSettings& s) {
       EXPECT_EQ(s.volume, 30);
       EXPECT_EQ(s.window_scale, 5);
     },
     {}},
    {"a row of twelve unknown names is named whole",
     "[KeyMap]\nControls = Nope1, Nope2, Nope3, Nope4, Nope5, Nope6, Nope7, Nope8, Nope9, Nope10, Nope11, Nope12\n", {},
     [](const HostSettings&) {},
     {"config.ini:2: Can't parse 'Controls' = 'Nope1, Nope2, Nope3, Nope4, Nope5, Nope6, Nope7, Nope8, Nope9, Nope10, "
      "Nope11, Nope12' (no key named 'Nope1', 'Nope2', 'Nope3', 'Nope4', 'Nope5', 'Nope6', 'Nope7', 'Nope8', "
      "'Nope9', 'Nope10', 'Nope11', 'Nope12'); using none\n"}},
    {"missing include", "[Sound]\n!include nothere.ini\nVolume = 7\n", {},
     [](const HostSettings& s) { EXPECT_EQ(s.volume, 7); }, {"Warning: Unable to read nothere.ini"}},
    // Found by host_config_fuzz: every path through a file that includes
    // itself was read again, down to depth 10 (8^10 reads here), so the
    // load never ended. A file being read is not read again inside itself.
    {"a file including itself is read once", "[Sound]\nVolume = 9\n" + repeat("!include config.ini\n", 8), {},
     [](const HostSettings& s) { EXPECT_EQ(s.volume, 9); },
     {"Warning: Unable to read config.ini", "Warning: Unable to read config.ini"}},
    {"files including each other", "!include inc/a.ini\n",
     {{"inc/a.ini", "[Sound]\nVolume = 11\n!include b.ini\n"}, {"inc/b.ini", "!include a.ini\n!include ../config.ini\n"}},
     [](const HostSettings& s) { EXPECT_EQ(s.volume, 11); },
     {"Warning: Unable to read inc/a.ini", "Warning: Unable to read inc/../config.ini"}},
    // Without a cycle, 12 x 12 x 12 includes of the same files: at most 100
    // included files are read for one settings file.
    {"repeated includes are bounded", repeat("!include inc/a.ini\n", 12),
     {{"inc/a.ini", repeat("!include b.ini\n", 12)}, {"inc/b.ini", repeat("!include c.ini\n", 12)},
      {"inc/c.ini", "[Sound]\nVolume = 13\n"}},
     [](const HostSettings& s) { EXPECT_EQ(s.volume, 13); }, {"Warning: Unable to read inc/c.ini"}},
};

// Runs the table. Each row gets a folder of its own, so no config.local.ini or include of an
// earlier row can be found by a later one.
TEST_F(Config, CaseTable) {
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case in a fresh directory of its own.
    std::string here = dir_ + "/case" + std::to_string(n++);
    std::filesystem::create_directories(here + "/inc");
    // The working folder matters twice: config.local.ini is found relative to it, and the
    // diagnostics repeat the name passed to config_load, so the expected "config.ini:2:" needs a
    // relative name.
    ASSERT_EQ(chdir(here.c_str()), 0);
    write("config.ini", c.config);
    for (const auto& f : c.files) write(f.first, f.second);
    testing::internal::CaptureStderr();
    config_load("config.ini");
    std::string err = testing::internal::GetCapturedStderr();
    c.check(g_host_settings);
    size_t at = 0;
    for (const std::string& d : c.diagnostics) {
      size_t hit = err.find(d, at);
      EXPECT_NE(hit, std::string::npos) << "missing '" << d << "' in:\n" << err;
      // The search goes on behind the last hit. This enforces the order of the list, and a text
      // listed twice must be printed twice, as in the case of the file that includes itself. After
      // a miss the position stays, so the remaining entries are still checked.
      if (hit != std::string::npos) at = hit + d.size();
    }
    if (c.diagnostics.empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

// Every numeric setting outside its range, or not a number, gives one line
// with the file, the line, the key, the value and the value used (the
// setting before the line, the nearest bound, or the rule start-up applies).
TEST_F(Config, BadNumbersSayWhatIsUsed) {
  struct Bad {
    const char* section;
    const char* line;  // key = value
    const char* message;
    std::function<void(const HostSettings&)> check;
  };
  // The value used differs by key. WindowScale, Volume and RunAhead go to the nearest bound, and
  // WindowSize does so for each side: 99999x480 becomes 8192x480. Mode7Scale = 65 goes back to its
  // default 8, and AudioFreq = 96000 becomes 44100, not 48000. A number too long for 64 bits
  // counts as out of range, not as "not a number".
  const Bad cases[] = {
      {"Graphics", "WindowScale = banana", "Can't parse 'WindowScale' = 'banana' (not a number); using 3",
       [](const HostSettings& s) { EXPECT_EQ(settings_window_scale(&s), 3); }},
      {"Graphics", "WindowScale = 99", "Can't parse 'WindowScale' = '99' (out of range: 1 to 10); using 10",
       [](const HostSettings& s) { EXPECT_EQ(s.window_scale, 10); }},
      {"Graphics", "WindowScale = -3", "Can't parse 'WindowScale' = '-3' (out of range: 1 to 10); using 1",
       [](const HostSettings& s) { EXPECT_EQ(s.window_scale, 1); }},
      {"Graphics", "WindowScale = 3x", "Can't parse 'WindowScale' = '3x' (not a number); using 3",
       [](const HostSettings& s) { EXPECT_EQ(s.window_scale, 3); }},
      {"Graphics", "WindowScale = 99999999999999999999",
       "Can't parse 'WindowScale' = '99999999999999999999' (out of range: 1 to 10); using 10",
       [](const HostSettings& s) { EXPECT_EQ(s.window_scale, 10); }},
      {"Graphics", "Fullscreen = 5", "Can't parse 'Fullscreen' = '5' (out of range: 0 to 2); using 0",
       [](const HostSettings& s) { EXPECT_EQ(s.fullscreen, 0); }},
      {"Graphics", "Fullscreen = yes", "Can't parse 'Fullscreen' = 'yes' (not a number); using 0",
       [](const HostSettings& s) { EXPECT_EQ(s.fullscreen, 0); }},
      {"Graphics", "WindowSize = 640 x big", "Can't parse 'WindowSize' = '640 x big' (not WIDTHxHEIGHT or Auto); using Auto",
       [](const HostSettings& s) { EXPECT_EQ(s.window_width, 0); }},
      {"Graphics", "WindowSize = 99999x480",
       "Can't parse 'WindowSize' = '99999x480' (out of range: 0 to 8192 each); using 8192x480",
       [](const HostSettings& s) { EXPECT_EQ(s.window_width, 8192); }},
      {"Graphics", "WindowSize = 16384x16384",
       "Can't parse 'WindowSize' = '16384x16384' (out of range: 0 to 8192 each); using 8192x8192",
       [](const HostSettings& s) { EXPECT_EQ(s.window_height, 8192); }},
      {"Graphics", "DisplayAspect = 5", "Can't parse 'DisplayAspect' = '5' (4:3, 8:7 or 1:1 (0, 1 or 2)); using 4:3",
       [](const HostSettings& s) { EXPECT_EQ(s.display_aspect, 0); }},
      {"Graphics", "VSync = 3", "Can't parse 'VSync' = '3' (0, 1 or adaptive); using 1",
       [](const HostSettings& s) { EXPECT_EQ(s.vsync, 1); }},
      {"Graphics", "Mode7Scale = 65", "Can't parse 'Mode7Scale' = '65' (out of range: 1 to 64); using 8",
       [](const HostSettings& s) { EXPECT_EQ(s.mode7_scale, 8); }},
      {"Graphics", "Mode7Supersample = two", "Can't parse 'Mode7Supersample' = 'two' (not a number); using 1",
       [](const HostSettings& s) { EXPECT_EQ(s.mode7_supersample, 1); }},
      {"Sound", "Volume = 250", "Can't parse 'Volume' = '250' (out of range: 0 to 100); using 100",
       [](const HostSettings& s) { EXPECT_EQ(s.volume, 100); }},
      {"Sound", "Volume = loud", "Can't parse 'Volume' = 'loud' (not a number); using 100",
       [](const HostSettings& s) { EXPECT_EQ(s.volume, 100); }},
      {"Sound", "AudioFreq = 96000", "Can't parse 'AudioFreq' = '96000' (out of range: 11025 to 48000); using 44100",
       [](const HostSettings& s) { EXPECT_EQ(s.audio_freq, 44100); }},
      {"Sound", "AudioChannels = 6", "Can't parse 'AudioChannels' = '6' (1 or 2); using 2",
       [](const HostSettings& s) { EXPECT_EQ(s.audio_channels, 2); }},
      {"Sound", "AudioSamples = 1000", "Can't parse 'AudioSamples' = '1000' (a power of two, 16 to 32768); using 512",
       [](const HostSettings& s) { EXPECT_EQ(s.audio_samples, 512); }},
      {"Sound", "AudioSamples = 1073741824",
       "Can't parse 'AudioSamples' = '1073741824' (a power of two, 16 to 32768); using 512",
       [](const HostSettings& s) { EXPECT_EQ(s.audio_samples, 512); }},
      {"Sound", "AudioSamples = 8", "Can't parse 'AudioSamples' = '8' (a power of two, 16 to 32768); using 512",
       [](const HostSettings& s) { EXPECT_EQ(s.audio_samples, 512); }},
      {"General", "RunAhead = -2", "Can't parse 'RunAhead' = '-2' (out of range: 0 to 4); using 0",
       [](const HostSettings& s) { EXPECT_EQ(s.run_ahead, 0); }},
      {"General", "RunAhead = 9", "Can't parse 'RunAhead' = '9' (out of range: 0 to 4); using 4",
       [](const HostSettings& s) { EXPECT_EQ(s.run_ahead, 4); }},
      {"Sound", "AudioFreq = 8000", "Can't parse 'AudioFreq' = '8000' (out of range: 11025 to 48000); using 44100",
       [](const HostSettings& s) { EXPECT_EQ(s.audio_freq, 44100); }},
      {"Graphics", "LinearFiltering = maybe",
       "Can't parse 'LinearFiltering' = 'maybe' (not 1, 0, true, false, yes, no, on or off); using 0",
       [](const HostSettings& s) { EXPECT_FALSE(s.linear_filtering); }},
      {"Sound", "EnableAudio = sometimes",
       "Can't parse 'EnableAudio' = 'sometimes' (not 1, 0, true, false, yes, no, on or off); using 1",
       [](const HostSettings& s) { EXPECT_TRUE(s.enable_audio); }},
      {"KeyMap", "Reset = Ctlr+F7", "Can't parse 'Reset' = 'Ctlr+F7' (no key named 'Ctlr+F7'); using none",
       [](const HostSettings&) { EXPECT_EQ(key_action("Ctrl+F7"), 0); }},
      {"KeyMap", "Load = F1, Fx2, F3", "Can't parse 'Load' = 'F1, Fx2, F3' (no key named 'Fx2'); using F1,F3",
       [](const HostSettings&) { EXPECT_EQ(key_action("F3"), 27); }},
      {"GamepadMap", "Pause = Nope", "Can't parse 'Pause' = 'Nope' (no gamepad button named 'Nope'); using none",
       [](const HostSettings&) {}},
      {"Controller", "GuidP1 = 0123", "Can't parse 'GuidP1' = '0123' (not 32 hexadecimal digits or empty); "
       "using no pad of its own",
       [](const HostSettings& s) { EXPECT_STREQ(s.guid[0], ""); }},
      {"General", "Autosave = yes", "Can't parse 'Autosave' = 'yes' (not a number); using 0",
       [](const HostSettings& s) { EXPECT_EQ(s.autosave, 0); }},
      {"GamepadMap", "GamepadDeadzone = 40000",
       "Can't parse 'GamepadDeadzone' = '40000' (out of range: 0 to 32767); using 32767",
       [](const HostSettings& s) { EXPECT_EQ(s.gamepad_deadzone, 32767); }},
      {"Controller", "SourceP2 = 3", "Can't parse 'SourceP2' = '3' (not 0, 1, 2 or 5); using 2",
       [](const HostSettings& s) { EXPECT_EQ(s.source[1], 2); }},
      {"Controller", "SourceP2 = 6", "Can't parse 'SourceP2' = '6' (out of range: 0 to 5); using 2",
       [](const HostSettings& s) { EXPECT_EQ(s.source[1], 2); }},
      {"Controller", "DeadzoneP1 = 150", "Can't parse 'DeadzoneP1' = '150' (out of range: 0 to 100); using 10",
       [](const HostSettings&) { EXPECT_EQ(player_deadzone_percent(0), 10); }},
      {"Controller", "Action1Pad = 50",
       "Can't parse 'Action1Pad' = '50' (not a pad code: 1-32, 100-111 or 1001 and above); using 0",
       [](const HostSettings& s) { EXPECT_EQ(s.action_pad[0], 0); }},
      {"Rewind", "Depth = 100000", "Can't parse 'Depth' = '100000' (out of range: 4 to 240); using 240",
       [](const HostSettings& s) { EXPECT_EQ(s.rewind_depth, 240); }},
      {"Rewind", "Interval = 0", "Can't parse 'Interval' = '0' (out of range: 1 to 60); using 1",
       [](const HostSettings& s) { EXPECT_EQ(s.rewind_interval, 1); }},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.line);
    write(path("t.ini"), std::string("[") + c.section + "]\n" + c.line + "\n");
    testing::internal::CaptureStderr();
    config_load(path("t.ini").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // Compares the whole of stderr, so a second line about the same mistake fails the test as well
    // as a wrong one.
    EXPECT_EQ(err, path("t.ini") + ":2: " + c.message + "\n");
    // A load starts again from the defaults. "WindowScale = 3x" expects 3 although the load before
    // it ended with 1, so the rows can be reordered freely.
    c.check(g_host_settings);
  }
  // Good values say nothing.
  write(path("t.ini"), "[Graphics]\nWindowScale = 10\nFullscreen = 2\nWindowSize = 800 x 600\n[Sound]\nVolume = 0\n"
                       "AudioFreq = 11025 \n[Rewind]\nDepth = 4\n");
  // These values sit on the edges of their ranges, or carry harmless spaces as in "800 x 600" and
  // the blank after 11025. None of them may cause a line.
  testing::internal::CaptureStderr();
  config_load(path("t.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_host_settings.window_scale, 10);
  EXPECT_EQ(g_host_settings.window_width, 800);
  EXPECT_EQ(g_host_settings.audio_freq, 11025);
  // The largest window and device buffer a user could mean.
  write(path("t.ini"), "[Graphics]\nWindowSize = 8192x8192\n[Sound]\nAudioSamples = 32768\n");
  testing::internal::CaptureStderr();
  config_load(path("t.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_host_settings.window_width, 8192);
  EXPECT_EQ(g_host_settings.window_height, 8192);
  EXPECT_EQ(g_host_settings.audio_samples, 32768);
  // 0 and a missing key are the unset scale (the written default, 3, at
  // start-up), not a value out of range.
  for (const char* text : {"[Graphics]\nWindowScale = 0\n", "[Graphics]\nFullscreen = 0\n"}) {
    write(path("t.ini"), text);
    testing::internal::CaptureStderr();
    config_load(path("t.ini").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(settings_window_scale(&g_host_settings), 3) << text;
  }
}

// A settings file that is missing gives the settings a first start writes
// into a new config.ini, not the reader's own starting values.
TEST_F(Config, MissingFileGetsTheFirstStartDefaults) {
  testing::internal::CaptureStderr();
  config_load(path("nope.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: Unable to read config file " + path("nope.ini") + " (No such file or directory)\n");
  // A copy is needed because the next config_load overwrites the global record.
  const HostSettings missing = g_host_settings;
  write(path("first.ini"), default_config_text_get());
  testing::internal::CaptureStderr();
  config_load(path("first.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Compares the records byte by byte, so a field added later is covered without a change here. It
  // also means that both loads must leave the same bytes in parts that no single check below looks
  // at.
  EXPECT_EQ(std::memcmp(&missing, &g_host_settings, sizeof missing), 0);
  EXPECT_EQ(missing.window_scale, 3);
  EXPECT_TRUE(missing.new_renderer);
  EXPECT_TRUE(missing.no_sprite_limits);
  EXPECT_EQ(missing.audio_freq, 32000);
}

TEST_F(Config, MissingFileWarnsAndKeepsDefaults) {
  testing::internal::CaptureStderr();
  config_load("nope.ini");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: Unable to read config file nope.ini (No such file or directory)\n");
  EXPECT_EQ(g_host_settings.volume, 100);
  // The key map gets its defaults too when there is no file: F12 is Rewind (78).
  EXPECT_EQ(key_action("F12"), 78);
}

// The three switches change what the defaults are, so they must be set before the load. In the
// function-key layout F7 and F8 belong to the save-state menu and Rewind, and a Load row that
// still names them for slots 7 and 8 is read as F11 and F12: actions 24 + 7 = 31 and 24 + 8 = 32.
TEST_F(Config, FeatureSwitches) {
  use_function_key_layout(true);
  enable_launcher_shortcut(true);
  enable_save_menu_pad(true);
  write(path("config.ini"), "[KeyMap]\nLoad = F1,F2,F3,F4,F5,F6,F7,F8\n");
  testing::internal::CaptureStderr();
  config_load("config.ini");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(key_action("F11"), 31);  // F7 on slot 7 reads as F11
  EXPECT_EQ(key_action("F12"), 32);
  EXPECT_EQ(key_action("F7"), 77);
  EXPECT_EQ(key_action("F8"), 78);
  EXPECT_EQ(key_action("Ctrl+l"), 80);
  // With the pad menu enabled, a file that does not mention the key gets the chord 1384.
  EXPECT_EQ(g_host_settings.save_state_menu_pad, 1384);
  EXPECT_NE(std::string(default_config_text_get()).find("Load = F1,F2,F3,F4,F5,F6,F11,F12,F9,F10\n"),
            std::string::npos);
  // The switches outlive the test, and later tests expect the standard layout.
  use_function_key_layout(false);
  enable_launcher_shortcut(false);
  enable_save_menu_pad(false);
}

// The built-in text has to pass its own reader without a line on stderr; otherwise a new user
// would see warnings about a file the program wrote itself.
TEST_F(Config, DefaultTextReadsBackCleanly) {
  write(path("config.ini"), default_config_text_get());
  testing::internal::CaptureStderr();
  config_load("config.ini");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The four first-run values of the default text.
  EXPECT_EQ(g_host_settings.window_scale, 3);
  EXPECT_TRUE(g_host_settings.new_renderer);
  EXPECT_TRUE(g_host_settings.no_sprite_limits);
  EXPECT_EQ(g_host_settings.audio_freq, 32000);
  EXPECT_EQ(key_action("Ctrl+Up"), 70);
  EXPECT_EQ(key_action("F10"), 34);
}

// The settings_ functions give the usable value for a record whose fields were set directly and so
// never went through the reader's checks. An unset window scale (0) becomes 3, while 12 is limited
// to 10.
TEST_F(Config, StartupValues) {
  HostSettings s;
  config_defaults(&s);
  s.audio_freq = 96000;
  s.audio_samples = 1000;
  s.window_scale = 0;
  s.audio_channels = 6;
  EXPECT_EQ(settings_audio_freq(&s), 44100);
  EXPECT_EQ(settings_audio_samples(&s), 512);
  EXPECT_EQ(settings_window_scale(&s), 3);
  EXPECT_EQ(settings_audio_channels(&s), 2);
  s.window_scale = 12;
  EXPECT_EQ(settings_window_scale(&s), 10);
  // The size must be a power of two and lie within 16 to 32768. 8 and 65536 are powers of two
  // outside the range; they fall back to 512 like 0 and negative values do, not to the nearest
  // bound.
  const struct {
    int32_t asked, used;
  } samples[] = {{16, 16}, {32768, 32768}, {8, 512}, {65536, 512}, {1 << 30, 512}, {-512, 512}, {0, 512}};
  for (const auto& c : samples) {
    s.audio_samples = c.asked;
    EXPECT_EQ(settings_audio_samples(&s), c.used) << c.asked;
  }
}

// An unusable AudioSamples falls back to the one size the program knows: the
// one a new config.ini is written with and a missing line reads as.
TEST_F(Config, AudioSamplesHasOneDefault) {
  // Takes the default from three places and compares them: the text of a new file, the record made
  // by config_defaults, and the fallback for an unusable size. The number itself is not written
  // here, so changing the default in one place only makes this test fail.
  write(path("new.ini"), default_config_text_get());
  config_load(path("new.ini").c_str());
  const int32_t written = g_host_settings.audio_samples;
  EXPECT_NE(std::string(default_config_text_get()).find("AudioSamples = " + std::to_string(written) + "\n"),
            std::string::npos);
  HostSettings fresh;
  config_defaults(&fresh);
  EXPECT_EQ(fresh.audio_samples, written);
  fresh.audio_samples = 1000;
  EXPECT_EQ(settings_audio_samples(&fresh), written);
}

TEST_F(Config, Gestures) {
  struct G {
    const char* text;
    bool enabled;
    uint32_t buttons, sticks;
    const char* message;
  };
  // Buttons and stick clicks land in two separate masks: Select is 0x4 and Start 0x8, so "start +
  // SELECT" gives 0xC, while R3 sets 0x100 in the stick mask. Names ignore case and spaces. A
  // refused text yields the whole fallback gesture with one line, an empty text yields it
  // silently, and "none" switches the gesture off.
  const G cases[] = {
      {"Select+R3", true, 0x4, 0x100, ""},
      {"start + SELECT", true, 0xC, 0, ""},
      {"none", false, 0, 0, "[rewind] pad gesture disabled ([Controller] RewindGesture = none)\n"},
      // One line a mistake (the place, when a file gave the value, is
      // shown in GestureMistakesNameTheirLine).
      {"A", true, 0x4, 0x100,
       "[rewind] Can't parse 'RewindGesture' = 'A' (a gesture takes two buttons or more); using Select+R3\n"},
      {"A+Turbo", true, 0x4, 0x100,
       "[rewind] Can't parse 'RewindGesture' = 'A+Turbo' (no button named 'turbo'); using Select+R3\n"},
      {"", true, 0x4, 0x100, ""},
  };
  for (const G& g : cases) {
    PadGesture p{};
    testing::internal::CaptureStderr();
    load_pad_gesture(&p, g.text, "Select+R3", "rewind", "RewindGesture");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), g.message) << g.text;
    EXPECT_EQ(p.enabled, g.enabled) << g.text;
    EXPECT_EQ(p.button_mask, g.buttons) << g.text;
    EXPECT_EQ(p.stick_mask, g.sticks) << g.text;
  }
}

TEST(TextHelpers, LinesTokensAndWords) {
  // The helpers work in the caller's buffer, so the text must be a writable array and not a string
  // literal.
  char text[] = "  key = value # note\t \r\nsecond\n";
  char* cursor = text;
  char* line = next_config_line(&cursor);
  EXPECT_STREQ(line, "key = value");
  char* value = split_key_value(line);
  // split_key_value cuts the line in place: it returns the value, and the pointer passed in now
  // reads as the key alone.
  EXPECT_STREQ(line, "key");
  EXPECT_STREQ(value, "value");
  EXPECT_STREQ(next_config_line(&cursor), "second");
  EXPECT_STREQ(next_config_line(&cursor), "");
  // The line end after "second" yields one more, empty line; only then does the cursor become
  // null. A loop over lines therefore ends on the cursor, not on an empty line, which may just as
  // well be a blank line in the middle.
  EXPECT_EQ(cursor, nullptr);

  char toks[] = "  \"a b\"  plain  ";
  char* c = toks;
  EXPECT_STREQ(next_token(&c), "a b");
  EXPECT_STREQ(next_token(&c), "plain");

  bool b = false;
  // b starts false and the first loop leaves it true, so the first word of each loop shows that
  // the function really stores its result.
  for (const char* t : {"1", "true", "YES", "On"}) EXPECT_TRUE(parse_bool_word(t, &b) && b) << t;
  for (const char* t : {"0", "False", "no", "OFF"}) EXPECT_TRUE(parse_bool_word(t, &b) && !b) << t;
  for (const char* t : {"", "2", "yess", "enabled"}) EXPECT_FALSE(parse_bool_word(t, &b)) << t;

  // Both helpers return the text behind the prefix, or null when it does not match; only
  // prefix_nocase ignores case.
  EXPECT_STREQ(prefix_nocase("Shift+F1", "shift+"), "F1");
  EXPECT_EQ(skip_literal_prefix("Shift+F1", "shift+"), nullptr);
  // The result is allocated and the caller frees it. A path without a folder gives the bare name,
  // with no "./" in front.
  char* p = path_beside_file("dir/sub/config.ini", "x.ini");
  EXPECT_STREQ(p, "dir/sub/x.ini");
  free(p);
  p = path_beside_file("config.ini", "x.ini");
  EXPECT_STREQ(p, "x.ini");
  free(p);
}

// Only regular files are read whole: a folder (which fopen accepts on Linux)
// or a FIFO gives null as a missing file does, and the program goes on.
TEST_F(Config, ReadWholeFileTakesOnlyRegularFiles) {
  write(path("plain.txt"), "abc");
  size_t n = 0;
  char* text = read_whole_file(path("plain.txt").c_str(), &n);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(n, 3u);
  // The text ends in a NUL that the size does not count: three bytes read, n is 3, and it can
  // still be used as a C string.
  EXPECT_STREQ(text, "abc");
  free(text);
  std::filesystem::create_directory(path("folder"));
  // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here. A
  // reader that did not check the file type first would hang the test.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // The size pointer may be null when the caller does not need the length.
  for (const char* name : {"folder", "fifo", "missing"})
    EXPECT_EQ(read_whole_file(path(name).c_str(), nullptr), nullptr) << name;
}

// ---- Writer -----------------------------------------------------------------

// What a settings file gives the game: the settings record (without the
// marks of the sources the file itself names), every key code's action and
// each pad button's action alone and with one other button held.
struct GameState {
  HostSettings settings;
  std::vector<int> keys, pads;
};
// Takes a snapshot through the public lookups, so two files can be compared by what the game would
// do with them. source_explicit is cleared first, since it records whether a file named the
// source, and that differs between the files on purpose.
GameState game_state() {
  GameState g{g_host_settings, {}, {}};
  std::memset(g.settings.source_explicit, 0, sizeof g.settings.source_explicit);
  // The pushing order matters when a test reports an index. For keys it is the key code itself.
  // For pads each player has 17 buttons with 18 held states, 306 entries: index 325 is player
  // index 1, button 1, held button 0.
  for (uint32_t c = 0; c < 0x2000; ++c) g.keys.push_back(keymap_lookup_code((uint16_t)c));
  for (int p = 0; p < HOST_MAX_PLAYERS; ++p)
    for (int button = 0; button < 17; ++button)
      for (int held = -1; held < 17; ++held)
        g.pads.push_back(padmap_lookup_player(p, button, held < 0 ? 0u : 1u << held));
  return g;
}
// Returns the index of the first unequal entry or -1 when the lists agree. If one list is only the
// beginning of the other, the answer is the shorter length, the first index that exists in just
// one of them.
int first_difference(const std::vector<int>& a, const std::vector<int>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return (int)i;
  return a.size() == b.size() ? -1 : (int)std::min(a.size(), b.size());
}

// One default per key: a file without any one key of the file a first start
// writes gives the game what that file gives it, in both key layouts and
// with a title's own default text; so does a file of one line. (Whether a
// pad drives a player follows the legacy-switch rule of EnableGamepad<n> and
// SourceP<n>, not a default.)
TEST_F(Config, EveryMissingKeyReadsAsAFirstStartWroteIt) {
  const struct {
    const char* name;
    bool function_keys;
    const char* text;  // null: the built-in text
  } variants[] = {
      {"standard layout", false, nullptr},
      {"function-key layout", true, nullptr},
      {"a title's text", false,
       "[Graphics]\nWindowScale = 5\nNewRenderer = 0\nVSync = adaptive\n[Sound]\nAudioFreq = 44100\nVolume = 70\n"
       "[KeyMap]\nPause = q\nRewind = Ctrl+b\nLoad = F5\n[GamepadMap]\nControls = A, B\nTurbo = L3\n"
       "[Controller]\nRewindGesture = Select+L3\n"},
  };
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    // The layout and the default text have to be set before default_config_text_get, as the text
    // returned depends on both.
    use_function_key_layout(v.function_keys);
    set_default_config_text(v.text);
    const std::string text = default_config_text_get();
    write(path("full.ini"), text);
    testing::internal::CaptureStderr();
    config_load(path("full.ini").c_str());
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "");
    const GameState full = game_state();
    std::vector<std::pair<std::string, std::string>> files;
    // Makes one file for each key line of the text, each lacking just that line. The pad switches
    // and sources are left out because naming one of them changes how the others are read.
    for (const KeyLine& l : key_lines(text))
      if (l.key.rfind("EnableGamepad", 0) != 0 && l.key.rfind("SourceP", 0) != 0) files.push_back({l.key, l.without});
    // Guards against an empty pass: if key_lines found few or no keys, the loop below would have
    // nothing to compare and still succeed. The title's text has only 11 keys, hence its lower
    // limit.
    ASSERT_GE(files.size(), v.text ? 10u : 30u);
    // The opposite extreme: a single line that repeats a default, so the other settings have to
    // come from the defaults together.
    files.push_back({"all but EnableAudio", "[Sound]\nEnableAudio = 1\n"});
    for (const auto& [missing, file] : files) {
      SCOPED_TRACE("without " + missing);
      write(path("part.ini"), file);
      testing::internal::CaptureStderr();
      config_load(path("part.ini").c_str());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      const GameState part = game_state();
      EXPECT_EQ(std::memcmp(&full.settings, &part.settings, sizeof full.settings), 0);
      EXPECT_EQ(first_difference(full.keys, part.keys), -1) << "key code";
      EXPECT_EQ(first_difference(full.pads, part.pads), -1) << "pad entry";
    }
  }
  use_function_key_layout(false);
  set_default_config_text(nullptr);
}

// A save writes only what changed since the file was read: a key nothing
// changed keeps its line as written, or stays missing.
TEST_F(Config, ASaveWritesOnlyTheChangedKeys) {
  // Each row gives the file, the change made after the load and the exact bytes expected. Two rows
  // differ without a change by the user: a value in an older section moves to its current one, and
  // a migrated dead zone is written with its new value. A refused value such as RunAhead = 9 stays
  // in the file although the game runs with 4.
  const struct {
    const char* name;
    const char* file;
    std::function<void()> change;
    const char* expected;
  } cases[] = {
      {"nothing changed", "[Sound]\nEnableAudio = 1\n", [] {}, "[Sound]\nEnableAudio = 1\n"},
      {"nothing changed, CRLF and no last newline", "[Sound]\r\nEnableAudio = 1", [] {},
       "[Sound]\r\nEnableAudio = 1"},
      {"a changed key adds its line", "[Sound]\nEnableAudio = 1\n", [] { g_host_settings.volume = 50; },
       "[Sound]\nEnableAudio = 1\nVolume = 50\n"},
      {"a changed key of another section", "[Sound]\nEnableAudio = 1\n", [] { g_host_settings.window_scale = 4; },
       "[Sound]\nEnableAudio = 1\n\n[Graphics]\nWindowScale = 4\n"},
      {"unchanged lines keep their spelling", "[Graphics]\nWindowScale=0\nVSync = TRUE\n[Sound]\nVolume = 150\n",
       [] { g_host_settings.vsync = 0; }, "[Graphics]\nWindowScale=0\nVSync = 0\n[Sound]\nVolume = 150\n"},
      {"a value in an older home moves", "[Video]\nVsync = 0\n", [] {}, "[Video]\n\n[Graphics]\nVSync = 0\n"},
      {"a migrated dead zone is written", "[GamepadMap]\nGamepadDeadzone = 10000\n", [] {},
       "[GamepadMap]\nGamepadDeadzone = 3277\n"},
      {"refused values stay as written", "[General]\nRunAhead = 9\n[Sound]\nAudioFreq = 96000\n", [] {},
       "[General]\nRunAhead = 9\n[Sound]\nAudioFreq = 96000\n"},
      {"a refused value the user changed is written", "[General]\nRunAhead = 9\n",
       [] { g_host_settings.run_ahead = 2; }, "[General]\nRunAhead = 2\n"},
      {"a byte-order mark stays in front", "\xEF\xBB\xBF[Sound]\nEnableAudio = 1\n", [] { g_host_settings.volume = 50; },
       "\xEF\xBB\xBF[Sound]\nEnableAudio = 1\nVolume = 50\n"},
      {"CRLF lines stay, new ones take CRLF", "\xEF\xBB\xBF# mine\r\n[Sound]\r\nEnableAudio = 1\r\n\r\n[Graphics]\r\nVSync = 1\r\n",
       [] {
         g_host_settings.volume = 50;
         g_host_settings.vsync = 0;
         g_host_settings.window_scale = 4;
       },
       "\xEF\xBB\xBF# mine\r\n[Sound]\r\nEnableAudio = 1\r\nVolume = 50\r\n\r\n[Graphics]\r\nVSync = 0\r\nWindowScale = 4\r\n"},
      {"a new section takes CRLF", "[Sound]\r\nEnableAudio = 1", [] { g_host_settings.window_scale = 4; },
       "[Sound]\r\nEnableAudio = 1\r\n\r\n[Graphics]\r\nWindowScale = 4\r\n"},
      {"an untouched last line keeps its missing line end", "[Sound]\r\nEnableAudio = 1\r\n[Graphics]\r\nVSync = 1",
       [] { g_host_settings.volume = 50; }, "[Sound]\r\nEnableAudio = 1\r\nVolume = 50\r\n[Graphics]\r\nVSync = 1"},
      {"a line after the last one ends it first", "[Sound]\nEnableAudio = 1", [] { g_host_settings.volume = 50; },
       "[Sound]\nEnableAudio = 1\nVolume = 50\n"},
      {"CR-only lines stay", "[Sound]\rEnableAudio = 1\r", [] { g_host_settings.volume = 50; },
       "[Sound]\rEnableAudio = 1\rVolume = 50\r"},
      {"the run's own output method is not written", "[Graphics]\nWindowScale = 2\n",
       [] {
         // The output method of this run alone is set next to a real change. The save must write
         // the Fullscreen line without adding an output or renderer line.
         config_session_output_set(2, "auto");
         g_host_settings.fullscreen = 1;
       },
       "[Graphics]\nWindowScale = 2\nFullscreen = 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The session output is kept outside the settings file, so a case that set it would otherwise
    // affect the next one.
    config_session_output_clear();
    write(path("config.ini"), c.file);
    struct stat before{};
    ASSERT_EQ(stat(path("config.ini").c_str(), &before), 0);
    testing::internal::CaptureStderr();
    config_load("config.ini");
    testing::internal::GetCapturedStderr();
    // The change has to come after the load, because the save finds changed keys by comparing with
    // the values the load took from the file.
    c.change();
    host_config_save("config.ini");
    EXPECT_EQ(read(path("config.ini")), c.expected);
    struct stat after{};
    ASSERT_EQ(stat(path("config.ini").c_str(), &after), 0);
    // When the text should stay the same, the file must not even be replaced. A rewrite through a
    // temporary file and a rename gives the path a new inode, which comparing the contents alone
    // would not reveal.
    if (std::string(c.file) == c.expected) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten";
    }
    // Saved once, the changes are the file's: a second save keeps it.
    host_config_save("config.ini");
    // A second save would show a row that is still counted as changed, for example "Volume = 50"
    // appended twice.
    EXPECT_EQ(read(path("config.ini")), c.expected);
  }
}

// A relative settings name in a folder whose path is past 1,024 bytes is
// that folder's file: a one-key change writes that key alone.
TEST_F(Config, ARelativeFileInADeepFolderGetsOnlyItsChangedKey) {
  std::string deep = dir_;
  while (deep.size() < 1100) deep += "/" + std::string(99, 'd');
  // Each step adds a name of 99 characters and a slash. This takes the path past 1,100 bytes while
  // each single name stays well below the 255 bytes a Linux file system allows.
  std::filesystem::create_directories(deep);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  write(deep + "/my.ini", "[Sound]\nEnableAudio = 1\n");
  testing::internal::CaptureStderr();
  // The short name hides the long folder. The load and the save must agree that "my.ini" is the
  // same file; otherwise the save would have no earlier values to compare with and would write
  // many more rows.
  config_load("my.ini");
  testing::internal::GetCapturedStderr();
  g_host_settings.volume = 50;
  host_config_save("my.ini");
  EXPECT_EQ(read(deep + "/my.ini"), "[Sound]\nEnableAudio = 1\nVolume = 50\n");
}

std::string golden(const std::string& name) {
  return HostTempDir::read(std::string(QUILLON_HOST_GOLDEN_DIR) + "/" + name);
}

TEST_F(Config, WriterKeepsCommentsAndOrder) {
  write(path("config.ini"), golden("writer_in.ini"));
  testing::internal::CaptureStderr();
  config_load("config.ini");
  testing::internal::GetCapturedStderr();
  g_host_settings.window_scale = 6;
  g_host_settings.vsync = 2;
  host_config_save("config.ini");
  EXPECT_EQ(read(path("config.ini")), golden("writer_out.ini"));
  // The temporary file the writer works through must be gone after a successful save.
  EXPECT_FALSE(exists(path("config.ini.tmp")));
}

// This file was never loaded, so there are no earlier values to compare with and the full set of
// rows is written. A missing file that was loaded first gets just the changed row, as
// ASaveGoesOnlyWhereARewriteMay shows.
TEST_F(Config, WriterAppendsEverythingToAnEmptyFile) {
  config_defaults(&g_host_settings);
  host_config_save("fresh.ini");
  EXPECT_EQ(read(path("fresh.ini")), golden("writer_fresh.ini"));
}

TEST_F(Config, WriterKeepsLongLinesWhole) {
  // Lines past 2,047 characters are copied whole, never cut or split: a split
  // would turn the tail into a line of its own, here a key line.
  std::string comment = "#" + std::string(2046, 'c') + "WindowScale = 9";
  // The comment above has exactly 2,047 characters in front of "WindowScale = 9", so a reader
  // cutting lines at that length would see a key line of its own. This second line has an unknown
  // key and must survive although the program does not use it.
  std::string unknown = "UnknownLongKey = " + std::string(2500, 'v');
  write(path("config.ini"), "[Graphics]\n" + comment + "\n" + unknown + "\n");
  testing::internal::CaptureStderr();
  config_load("config.ini");
  testing::internal::GetCapturedStderr();
  g_host_settings.window_scale = 2;
  host_config_save("config.ini");
  std::string out = read(path("config.ini"));
  EXPECT_NE(out.find("\n" + comment + "\n"), std::string::npos);
  EXPECT_NE(out.find("\n" + unknown + "\n"), std::string::npos);
  EXPECT_NE(out.find("\nWindowScale = 2\n"), std::string::npos);
  // The comment still contains "WindowScale = 9"; the line break in the search limits the check to
  // a line that starts with it.
  EXPECT_EQ(out.find("\nWindowScale = 9"), std::string::npos);
}

// The writer's calls, failing at one step as a full disk or a kill would.
enum WriteFault { kNoFault, kFopen, kFwrite, kFflush, kFsync, kFclose, kRename };
// Selects the one call that fails; the other wrappers pass on to the system calls. They use the
// system table and not the installed one, which would lead straight back into them.
WriteFault g_write_fault;
FILE* fault_fopen(const char* p, const char* m) {
  // errno is set along with the failing result, because the writer's warning puts the reason in
  // brackets.
  if (g_write_fault == kFopen) return errno = ENOSPC, nullptr;
  return atomic_file_system_calls()->fopen_call(p, m);
}
size_t fault_fwrite(const void* d, size_t s, size_t n, FILE* f) {
  if (g_write_fault == kFwrite) return errno = ENOSPC, 0;
  return atomic_file_system_calls()->fwrite_call(d, s, n, f);
}
int fault_fflush(FILE* f) {
  if (g_write_fault == kFflush) return errno = ENOSPC, EOF;
  return atomic_file_system_calls()->fflush_call(f);
}
int fault_fsync(int fd) {
  if (g_write_fault == kFsync) return errno = EIO, -1;
  return atomic_file_system_calls()->fsync_call(fd);
}
int fault_fclose(FILE* f) {
  // The file is really closed before the failure is reported. The handle is gone in either case,
  // as with a real fclose that fails, so nothing leaks and the writer must not close it again.
  const int r = atomic_file_system_calls()->fclose_call(f);
  if (g_write_fault == kFclose) return errno = ENOSPC, EOF;
  return r;
}
int fault_rename(const char* a, const char* b) {
  if (g_write_fault == kRename) return errno = EXDEV, -1;
  return atomic_file_system_calls()->rename_call(a, b);
}
void install_write_faults(WriteFault f) {
  g_write_fault = f;
  AtomicFileCalls calls{};
  calls.fopen_call = fault_fopen;
  calls.fwrite_call = fault_fwrite;
  calls.fflush_call = fault_fflush;
  calls.fsync_call = fault_fsync;
  calls.fclose_call = fault_fclose;
  calls.rename_call = fault_rename;
  // Null puts the system's own calls back, so install_write_faults(kNoFault) is how a test ends
  // its fault.
  atomic_file_calls_set(f == kNoFault ? nullptr : &calls);
}

TEST_F(Config, WriterFailureKeepsTheOldFile) {
  write(path("ro.ini"), "[Graphics]\nWindowScale = 4\n");
  config_defaults(&g_host_settings);
  // The rename is the last step: the new text is already complete in the temporary file, and the
  // old file must still be intact.
  install_write_faults(kRename);
  testing::internal::CaptureStderr();
  host_config_save("ro.ini");
  // The faults end before the checks, so a failing check cannot leave them switched on for other
  // tests.
  install_write_faults(kNoFault);
  // The line carries the failed call's reason.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Warning: unable to write config file ro.ini (", 0), 0u) << err;
  EXPECT_NE(err.find(")\n"), std::string::npos) << err;
  EXPECT_EQ(read(path("ro.ini")), "[Graphics]\nWindowScale = 4\n");
}

TEST_F(Config, AFirstRunWriteFailingAtAnyStepLeavesNoEmptyConfig) {
  std::filesystem::create_directory(path("bin"));
  // Within an AppImage the settings belong beside the image file, so this variable moves the
  // settings folder to "bin" inside the test's folder.
  setenv("APPIMAGE", path("bin/game.AppImage").c_str(), 1);
  const std::string argv0 = dir_ + "/bin/quillon";
  // Fails the first write once at each step, from opening the temporary file to renaming it. In
  // each round the program must warn, must not claim to have generated the file, and must leave
  // the folder as empty as it was, without even a temporary file.
  for (WriteFault f : {kFopen, kFwrite, kFflush, kFsync, kFclose, kRename}) {
    SCOPED_TRACE(f);
    install_write_faults(f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    host_prepare_settings_dir(nullptr, argv0.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    install_write_faults(kNoFault);
    EXPECT_EQ(out.find("Generated"), std::string::npos) << out;
    EXPECT_NE(out.find("Warning: could not write default config.ini to " + dir_ + "/bin/config.ini ("),
              std::string::npos)
        << out;
    EXPECT_FALSE(exists(path("bin/config.ini")));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(path("bin"))) left.push_back(e.path().filename());
    // left.front() is evaluated only when the expectation fails, that is, when the list has an
    // entry.
    EXPECT_TRUE(left.empty()) << left.front();
  }
  // The empty file a cut-short first run of an older build left counts as
  // missing.
  write(path("bin/config.ini"), "");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  host_prepare_settings_dir(nullptr, argv0.c_str());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[config.ini] Generated config.ini in the anchored directory\n"),
            std::string::npos);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read(path("bin/config.ini")), default_config_text_get());
}

// A line with a NUL byte is named once: the launcher's section reloads
// read it again without a word.
TEST_F(Config, ANulByteIsNamedOnceThroughTheReloads) {
  const char text[] = "[KeyMap]\n# a\0b\n[GamepadMap]\nControls = A\0\n";
  write(path("config.ini"), std::string(text, sizeof text - 1));
  testing::internal::CaptureStderr();
  config_load("config.ini");
  reload_keymap_section("config.ini");
  reload_gamepad_map_section("config.ini");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "config.ini:2: NUL byte in the line; line ignored\nconfig.ini:4: NUL byte in the line; line ignored\n");
}

// A UTF-16 settings file (a common Windows editor's) is named once with
// the reason, read as none of its settings, and never rewritten: a changed
// setting says it cannot be kept there.
TEST_F(Config, AUtf16FileIsNamedOnceAndNeverRewritten) {
  std::string bare, le32, be32;
  // Spreads plain ASCII text by hand: "[" becomes 5B 00 in UTF-16 little-endian, 5B 00 00 00 in
  // UTF-32 little-endian and 00 00 00 5B in big-endian. The position of the NULs is what tells the
  // encodings apart when there is no byte-order mark.
  for (char c : std::string("[Sound]\r\nVolume = 20\r\n")) {
    bare += std::string(1, c) + '\0';
    le32 += std::string(1, c) + std::string(3, '\0');
    be32 += std::string(3, '\0') + std::string(1, c);
  }
  // With its byte-order mark and without one (a NUL in every second byte;
  // UTF-32: three in every four).
  const char* const kUtf16 = "UTF-16 (little-endian) text, which this program does not read";
  const struct {
    const char* file;
    std::string text;
    const char* reason;
  } cases[] = {{"config.ini", "\xFF\xFE" + bare, kUtf16},
               {"bare.ini", bare, kUtf16},
               {"le32.ini", le32, "UTF-32 (little-endian) text, which this program does not read"},
               {"be32.ini", be32, "UTF-32 (big-endian) text, which this program does not read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = c.file;
    write(path(file), c.text);
    testing::internal::CaptureStderr();
    config_load(c.file);
    reload_keymap_section(c.file);
    const std::string reason = c.reason;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              file + ": " + reason + "; its settings are not read, and it is left as it is\n");
    // A real change is needed, since a save with nothing changed would have no reason to complain.
    g_host_settings.volume = 50;
    // Clears the failure remembered from the previous case, so the check below sees the one this
    // save records.
    write_failure_clear();
    testing::internal::CaptureStderr();
    host_config_save(c.file);
    const std::string line =
        "Settings cannot be saved: " + file + " could not be read whole (" + reason + "), so it is left as it is";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_EQ(write_failure_last(), line);
    EXPECT_EQ(read(path(file)), c.text);
  }
}

// A gesture the game cannot use is named with the file and line it came
// from, in one line.
TEST_F(Config, GestureMistakesNameTheirLine) {
  write(path("config.ini"), "[Sound]\nEnableAudio = 0\n[Controller]\nRewindGesture = Select+Turbo\n");
  testing::internal::CaptureStderr();
  config_load("config.ini");
  PadGesture g{};
  // The text is the one the load has stored, so the message can name config.ini:4. The same
  // mistake in a text that came from no file starts with "[rewind]" instead, as in Gestures.
  load_pad_gesture(&g, g_host_settings.rewind_gesture, "Select+R3", "rewind", "RewindGesture");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "config.ini:4: Can't parse 'RewindGesture' = 'Select+Turbo' (no button named 'turbo'); using Select+R3\n");
  // The fallback replaces the whole gesture. The valid half, Select, is not kept alone or combined
  // with something else.
  EXPECT_EQ(g.button_mask, 0x4u);
  EXPECT_EQ(g.stick_mask, 0x100u);
}

// A save with nothing changed writes nothing, whatever the path is; a
// change goes only where a rewrite may go: a missing file is made with the
// changed row alone, a link's target takes it, a file keeps its mode, and a
// FIFO (never waited on) or a link to nothing is left as it is.
TEST_F(Config, ASaveGoesOnlyWhereARewriteMay) {
  ASSERT_EQ(mkfifo(path("fifo.ini").c_str(), 0600), 0);
  std::filesystem::create_symlink("nothing.ini", path("dangling.ini"));
  write(path("target.ini"), "[Sound]\nVolume = 80\n");
  std::filesystem::create_symlink("target.ini", path("link.ini"));
  write(path("private.ini"), "[Sound]\nVolume = 80\n");
  ASSERT_EQ(chmod(path("private.ini").c_str(), 0600), 0);
  struct Case {
    const char* file;
    // An expected part of the error for the changed save; empty means that the save must be
    // silent. The FIFO is silent too, although nothing is saved there.
    const char* err;  // of the changed save
  } cases[] = {{"missing.ini", ""}, {"fifo.ini", ""}, {"dangling.ini", "(a link to a missing file)"},
               {"link.ini", ""}, {"private.ini", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::internal::CaptureStderr();
    config_load(c.file);
    // The first save, with nothing changed, must not create missing.ini, nor nothing.ini through
    // the dangling link.
    host_config_save(c.file);
    testing::internal::GetCapturedStderr();
    if (std::string(c.file) == "missing.ini") {
      EXPECT_FALSE(exists(path("missing.ini")));
    }
    EXPECT_FALSE(exists(path("nothing.ini")));
    g_host_settings.volume = 50;
    testing::internal::CaptureStderr();
    host_config_save(c.file);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.err[0]) {
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
  EXPECT_EQ(read(path("missing.ini")), "[Sound]\nVolume = 50\n");
  EXPECT_EQ(std::filesystem::status(path("fifo.ini")).type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(path("dangling.ini")));
  EXPECT_FALSE(exists(path("nothing.ini")));
  // The link must still be a link while its target has the new text. Renaming a temporary file
  // over link.ini would have replaced the link and left target.ini at 80.
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.ini")));
  EXPECT_EQ(read(path("target.ini")), "[Sound]\nVolume = 50\n");
  struct stat st;
  ASSERT_EQ(stat(path("private.ini").c_str(), &st), 0);
  // A rewrite goes through a new file, which would normally get its mode from the umask. The
  // private file must come out as 0600 again, so other users still cannot read it.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read(path("private.ini")), "[Sound]\nVolume = 50\n");
}

// The start names a settings path that is no file once, with its reason.
TEST_F(Config, ASettingsPathThatIsNoFileIsNamedWithItsReason) {
  std::filesystem::create_directory(path("folder.ini"));
  testing::internal::CaptureStderr();
  config_load("folder.ini");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: Unable to read config file folder.ini (a directory); the settings are not saved there\n");
}

}  // namespace

namespace {

// Without --config the start moves to the anchored folder and writes the default file there. The
// first call, which names a file, runs under the same APPIMAGE setting, so the two checks after it
// show that the named file alone prevents both.
TEST_F(Config, WorkingDirectoryStep) {
  std::filesystem::create_directory(path("bin"));
  setenv("APPIMAGE", path("bin/game.AppImage").c_str(), 1);
  // With --config nothing moves and nothing is written.
  host_prepare_settings_dir("/somewhere/t.ini", "quillon");
  EXPECT_FALSE(exists(path("config.ini")));
  EXPECT_FALSE(exists(path("bin/config.ini")));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  host_prepare_settings_dir(nullptr, "quillon");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[config.ini] Generated config.ini in the anchored directory\n"), std::string::npos);
  EXPECT_EQ(read(path("bin/config.ini")), default_config_text_get());
  EXPECT_NE(err.find("config dir anchored: " + dir_ + "/bin (exe-dir anchor: ok)"), std::string::npos) << err;
}

// Goes through the order of precedence. The user's adaptive setting (2) holds until TV mode
// reduces it to 1, and a disabled frame delay gives 0 over both.
TEST_F(Config, EffectiveVsync) {
  GameDescriptor d{};
  host_descriptor_install(&d);
  config_defaults(&g_host_settings);
  g_host_settings.vsync = 2;
  EXPECT_EQ(effective_vsync_mode(), 2);
  effective_vsync_tv_mode(true);
  EXPECT_EQ(effective_vsync_mode(), 1);
  g_host_settings.disable_frame_delay = true;
  EXPECT_EQ(effective_vsync_mode(), 0);
  g_host_settings.disable_frame_delay = false;
  // The descriptor was installed before this line, and the new function still takes effect: the
  // program keeps a pointer to d and reads it on each call. With this function set the mode is 0,
  // even though the frame delay is enabled again.
  d.presentation_rate = [](double hz) { return hz == 0 ? 1.0 : 60.0; };
  EXPECT_EQ(effective_vsync_mode(), 0);
  effective_vsync_tv_mode(false);
  // d lives on this function's stack, so the installed pointer has to be withdrawn before the test
  // returns.
  host_descriptor_install(nullptr);
}

// A player's source: SourceP<n> from either file, else its EnableGamepad<n>
// switch (true Gamepad; false Keyboard for player 1, None for the others),
// else a first start's: player 1 Keyboard + Gamepad (5), player 2 Gamepad,
// the others None; the switch then says whether the source takes a pad.
TEST_F(Config, PlayerSourcesComeFromTheNamedSourceThenTheSwitch) {
  set_player_count(8);
  struct SourceCase {
    const char* what;
    const char* config;
    const char* local;  // config.local.ini; null: none
    int32_t want[8];
  };
  const SourceCase cases[] = {
      {"nothing named", "[Sound]\nVolume = 50\n", nullptr, {5, 2, 0, 0, 0, 0, 0, 0}},
      {"keyboard and pad named", "[Controller]\nSourceP1 = 1\nSourceP2 = 5\n", nullptr, {1, 5, 0, 0, 0, 0, 0, 0}},
      {"switches alone",
       "[GamepadMap]\nEnableGamepad1 = false\nEnableGamepad2 = yes\nEnableGamepad3 = true\nEnableGamepad4 = off\n"
       "EnableGamepad8 = on\n",
       nullptr,
       {1, 2, 2, 0, 0, 0, 0, 2}},
      // An older release's first file: its player 1 played from the keyboard
      // and a pad.
      {"player 1's switch on", "[GamepadMap]\nEnableGamepad1 = true\n", nullptr, {5, 2, 0, 0, 0, 0, 0, 0}},
      {"named sources beside switches that disagree",
       "[GamepadMap]\nEnableGamepad1 = true\nEnableGamepad2 = true\nEnableGamepad3 = true\n[Controller]\n"
       "SourceP1 = 0\nSourceP2 = 1\n",
       "[Controller]\nSourceP3 = 0\n[GamepadMap]\nEnableGamepad4 = false\n",
       {0, 1, 0, 0, 0, 0, 0, 0}},
      {"config.local.ini's switch", "[Controller]\nSourceP1 = 2\n", "[GamepadMap]\nEnableGamepad6 = true\n",
       {2, 2, 0, 0, 0, 2, 0, 0}},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.what);
    write(path("config.ini"), c.config);
    // Removes the overlay of the previous case, which would otherwise be read beside the new
    // config.ini.
    std::remove(path("config.local.ini").c_str());
    if (c.local) write(path("config.local.ini"), c.local);
    testing::internal::CaptureStderr();
    config_load("config.ini");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int p = 0; p < 8; ++p) {
      EXPECT_EQ(g_host_settings.source[p], c.want[p]) << "player " << p + 1;
      // The pad switch follows from the source, not from the file's own switch: only Gamepad (2)
      // and Keyboard + Gamepad (5) take a pad. With SourceP1 = 0 and EnableGamepad1 = true, player
      // 1 ends up with no pad.
      EXPECT_EQ(g_host_settings.enable_gamepad[p], c.want[p] == 2 || c.want[p] == 5) << "player " << p + 1;
    }
  }
  // The launcher's reload of [GamepadMap] keeps the sources it applied: no
  // switch of the file hands a pad back to a player.
  std::remove(path("config.local.ini").c_str());
  write(path("config.ini"), "[GamepadMap]\nEnableGamepad2 = true\nEnableGamepad5 = true\n");
  config_defaults(&g_host_settings);
  g_host_settings.source[1] = 0;  // what the launcher applied
  g_host_settings.enable_gamepad[1] = false;
  reload_gamepad_map_section("config.ini");
  EXPECT_EQ(g_host_settings.source[1], 0);
  EXPECT_FALSE(g_host_settings.enable_gamepad[1]);
  // Player 5's switch is on in the file but has no effect here, because this reload skips the
  // switches for each player and not just for those the launcher changed.
  EXPECT_FALSE(g_host_settings.enable_gamepad[4]);
  set_player_count(2);
}

TEST_F(Config, SectionReloadsAndExtraBindings) {
  static int32_t level = 0;
  static double gain = 0;
  static char label[8] = "";
  static bool flag = false;
  // A title adds its own keys by giving the address of a variable; the load writes through it and
  // the save reads it back. The fifth field has to fit the variable: 3 stands beside the int32_t,
  // 5 beside the double, 0 beside the bool, and 6 beside the text, followed by the buffer size.
  // The variables are static so that the addresses stay good.
  static const ExtraConfigBinding extras[] = {
      {"Title", "Level", nullptr, &level, 3, 0, nullptr},
      {"Title", "Gain", nullptr, &gain, 5, 0, nullptr},
      {"Title", "Label", nullptr, label, 6, sizeof label, nullptr},
      {"Graphics", "TitleFlag", nullptr, &flag, 0, 0, nullptr},
  };
  config_register_extra_bindings(extras, 4);
  write(path("config.ini"), "[Title]\nLevel = 0x10\nGain = 0.5\nLabel = toolongvalue\n[Graphics]\nTitleFlag = yes\n"
                            "[KeyMap]\nReset = q\n[GamepadMap]\nEnableGamepad1 = false\nTurbo = L3\n");
  testing::internal::CaptureStderr();
  config_load("config.ini");
  std::string err = testing::internal::GetCapturedStderr();
  // The buffer has 8 bytes, 7 for the text and one for the NUL. "toolongvalue" has 12 characters
  // and is refused as a whole, not cut to 7, so the label stays empty.
  EXPECT_EQ(err, "config.ini:4: Can't parse 'Label' = 'toolongvalue' (longer than 7 bytes); using ''\n");
  // Whole numbers may be written in hexadecimal: "0x10" is 16.
  EXPECT_EQ(level, 16);
  EXPECT_EQ(gain, 0.5);
  EXPECT_TRUE(flag);
  EXPECT_FALSE(g_host_settings.enable_gamepad[0]);
  EXPECT_EQ(key_action("q"), 66);
  EXPECT_EQ(padmap_lookup(7, 0), 69);

  // The launcher's reloads re-read one section from both files.
  write(path("config.ini"), "[KeyMap]\nPause = q\n[GamepadMap]\nEnableGamepad1 = true\nTurbo = R3\n");
  reload_keymap_section("config.ini");
  EXPECT_EQ(key_action("q"), 67);
  EXPECT_EQ(key_action("Ctrl+r"), 66);  // Reset is back on its default
  reload_gamepad_map_section("config.ini");
  EXPECT_FALSE(g_host_settings.enable_gamepad[0]);  // switches are skipped
  // The reload clears the section's old bindings before reading: L3 (button 7) no longer has
  // Turbo, and R3 (button 8) has it now.
  EXPECT_EQ(padmap_lookup(7, 0), 0);
  EXPECT_EQ(padmap_lookup(8, 0), 69);
  EXPECT_EQ(padmap_lookup(1, 0), 7);  // default pads are bound again

  // The writer adds the changed extra rows after the fixed ones.
  level = -3;
  gain = 0.25;
  std::snprintf(label, sizeof label, "%s", "abc");
  flag = false;
  host_config_save("config.ini");
  std::string out = read(path("config.ini"));
  EXPECT_NE(out.find("[Title]\nLevel = -3\nGain = 0.25\nLabel = abc\n"), std::string::npos) << out;
  EXPECT_NE(out.find("TitleFlag = 0\n"), std::string::npos);
  // Ends the registration; otherwise the later tests would load and save these rows as well.
  config_register_extra_bindings(nullptr, 0);
}

TEST(ConfigDeath, FatalMessages) {
  // EXPECT_EXIT runs the call in a child process, so the program's exit does not end the test run.
  // A null table is accepted with a count of 0, which is how the test above unregisters, but not
  // with 3.
  EXPECT_EXIT(config_register_extra_bindings(nullptr, 3), testing::ExitedWithCode(1),
              "Invalid extra configuration bindings");
  ConfigRow rows[1] = {};
  rows[0].section = "Graphics";
  rows[0].key = "VSync";
  // Section and key are found without regard to case, and the result points into the caller's
  // array.
  EXPECT_EQ(WriteConfigFile(rows, 1, "graphics", "vsync"), &rows[0]);
  EXPECT_EXIT(WriteConfigFile(rows, 1, "Graphics", "Nope"), testing::ExitedWithCode(1),
              "WriteConfigFile: no kvs row for the requested key");
}

}  // namespace

namespace {

// Writes a number in the BPS variable-length form: 7 bits a byte, lowest first, with the high bit
// set on the last byte. The decrement after each earlier byte gives a number just one encoding.
// For 300 the first byte is 0x2C and 2 remains; less one that is 1, so the last byte is 0x81.
void bps_number(std::vector<uint8_t>& o, uint64_t v) {
  for (;;) {
    uint8_t x = v & 0x7F;
    v >>= 7;
    if (v == 0) {
      o.push_back(0x80 | x);
      return;
    }
    o.push_back(x);
    --v;
  }
}
void le32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back((uint8_t)(v >> (8 * i)));
}

// Builds a patch by hand that uses each of the four actions. An action number is (length - 1) * 4
// plus its kind, so (3 << 2) | 0 copies 4 bytes. The output grows as "ABCD", "ABCDxy",
// "ABCDxyxyxy" and at last all 14 bytes with "EFGH".
TEST(Bps, AppliesAndChecks) {
  const std::string src = "ABCDEFGH", want = "ABCDxyxyxyEFGH";
  std::vector<uint8_t> p = {'B', 'P', 'S', '1'};
  bps_number(p, src.size());
  bps_number(p, want.size());
  bps_number(p, 3);
  p.insert(p.end(), {'m', 'e', 't'});
  bps_number(p, (3 << 2) | 0);  // source read 4
  bps_number(p, (1 << 2) | 1);  // target read 2
  p.insert(p.end(), {'x', 'y'});
  // The copy reads from offset 4 while writing from offset 6, so its last two bytes come from what
  // this same action has just written. Copying must go byte by byte; a block copy would read
  // output that does not exist yet.
  bps_number(p, (3 << 2) | 3);  // target copy 4 from +4 (overlapping)
  // An offset is stored as its size times two, with the lowest bit as the sign: 4 << 1 is +4, and
  // (1 << 1) | 1 in the table below is -1.
  bps_number(p, 4 << 1);
  bps_number(p, (3 << 2) | 2);  // source copy 4 from +4
  bps_number(p, 4 << 1);
  le32(p, crc32_bitwise(src.data(), src.size()));
  le32(p, crc32_bitwise(want.data(), want.size()));
  // This checksum covers everything before it, the two others included, so it has to be added
  // last.
  le32(p, crc32_bitwise(p.data(), p.size()));
  // 0xCBF43926 is the published check value of CRC-32 for these nine digits. It ties the checksum
  // function to the standard, since the patch above was built with that same function.
  EXPECT_EQ(crc32_bitwise("123456789", 9), 0xCBF43926u);

  const uint8_t* s = (const uint8_t*)src.data();
  uint8_t* out = nullptr;
  size_t n = 0;
  ASSERT_TRUE(bps_apply(s, src.size(), p.data(), p.size(), &out, &n));
  EXPECT_EQ(std::string((char*)out, n), want);
  free(out);

  std::vector<uint8_t> flipped = p;
  // Byte 12 is the literal "x" after the target read: 4 bytes of magic, 3 sizes, "met" and 2
  // actions come before it. The patch keeps a valid structure, and only the checksums can show the
  // damage.
  flipped[12] ^= 1;
  EXPECT_FALSE(bps_apply(s, src.size(), flipped.data(), flipped.size(), &out, &n));
  EXPECT_FALSE(bps_apply((const uint8_t*)"ABCDEFGX", 8, p.data(), p.size(), &out, &n));
  EXPECT_FALSE(bps_apply(s, src.size(), p.data(), p.size() - 1, &out, &n));
  std::vector<uint8_t> magic = p;
  magic[3] = '2';
  EXPECT_FALSE(bps_apply(s, src.size(), magic.data(), magic.size(), &out, &n));

  // Well-formed checksums around actions that reach outside their buffers.
  struct Bad {
    const char* name;
    uint64_t action, offset;
  };
  const Bad bad[] = {{"target copy before any output", (3 << 2) | 3, 0},
                     {"source copy before the source", (3 << 2) | 2, (1 << 1) | 1},
                     {"source read past the source", (11 << 2) | 0, 0}};
  for (const Bad& b : bad) {
    std::vector<uint8_t> q = {'B', 'P', 'S', '1'};
    bps_number(q, src.size());
    // The target size of 12 leaves room for the 12 bytes the last case asks for, so it is the
    // 8-byte source that is too short there, not the output.
    bps_number(q, 12);
    bps_number(q, 0);
    bps_number(q, b.action);
    // Only the two copy kinds, 2 and 3, are followed by an offset; writing one after a read would
    // be taken as the next action.
    if ((b.action & 3) >= 2) bps_number(q, b.offset);
    le32(q, crc32_bitwise(src.data(), src.size()));
    le32(q, 0);
    le32(q, crc32_bitwise(q.data(), q.size()));
    EXPECT_FALSE(bps_apply(s, src.size(), q.data(), q.size(), &out, &n)) << b.name;
  }
}

}  // namespace

namespace {

// The dump prints the bindings in force, not the text of the file: "Ctrl+p" comes out as "Ctrl+P",
// and a row set to None is shown as unbound. The nine rows and their order are fixed by the
// comparison.
TEST_F(Config, KeymapDump) {
  write(path("config.ini"), "[KeyMap]\nReset = Ctrl+p\nRewind = None\nPause = Shift+=\n");
  testing::internal::CaptureStderr();
  config_load("config.ini");
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStdout();
  config_keymap_dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[keymap] VolumeUp = Keypad +\n"
            "[keymap] VolumeDown = Keypad -\n"
            "[keymap] SaveStateMenu = F11\n"
            "[keymap] Rewind = (unbound among the probed keys)\n"
            "[keymap] Screenshot = (unbound among the probed keys)\n"
            "[keymap] DisplayPerf = F\n"
            "[keymap] Pause = Shift+=\n"
            "[keymap] Reset = Ctrl+P\n"
            "[keymap] OpenLauncher = (unbound among the probed keys)\n");
}

}  // namespace

namespace {

TEST_F(Config, CrashDrillKeepsTheOldConfigAtEachStepOfTheWrite) {
  std::filesystem::create_directory(path("drill"));
  const std::string file = path("drill/config.ini");
  const std::string old_text = "[Graphics]\n# mine\nWindowScale = 4\n\n[Sound]\nVolume = 80\n";
  config_defaults(&g_host_settings);
  g_host_settings.window_scale = 6;
  // The text a save without a fault writes over the old one.
  write(path("reference.ini"), old_text);
  // Saves once without faults to learn what the new text looks like, from the same old text and
  // the same settings. The drill can then tell the old file, the new file and anything in between
  // apart.
  host_config_save(path("reference.ini").c_str());
  const std::string fresh = read(path("reference.ini"));
  // Makes sure that old and new text really differ in the changed key; with equal texts the drill
  // would prove nothing.
  ASSERT_NE(fresh.find("\nWindowScale = 6\n"), std::string::npos) << fresh;
  // The callback does one save and returns true if nothing was printed to stderr, so a warning
  // counts as a failed save.
  write_drill::run(path("drill"), file, old_text, fresh, [&] {
    testing::internal::CaptureStderr();
    host_config_save(file.c_str());
    return testing::internal::GetCapturedStderr().empty();
  });
}

// The "," key as an earlier release's launcher wrote it (bare, or last in
// a chord) is that key, not an empty row; a "," between keys still splits.
TEST_F(Config, ACommaKeyWrittenBareIsTheCommaKey) {
  const struct {
    const char* value;
    const char* key;  // the key that toggles the renderer
  } cases[] = {{",", ","}, {"  ,  ", ","}, {"Ctrl+,", "Ctrl+,"}, {"Shift+Comma", "Shift+,"}, {"F3, F4", "F4"}};
  // Each value must put ToggleRenderer (73) on the key given beside it. In "F3, F4" the comma
  // separates two keys; asking for the second one shows that the list was split and that a named
  // key takes F4 from the default Load slot 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    write(path("config.ini"), std::string("[KeyMap]\nToggleRenderer = ") + c.value + "\n");
    testing::internal::CaptureStderr();
    config_load("config.ini");
    // Looks only for parse complaints and does not demand an empty stderr, because this test is
    // about how the comma is read and not about other messages.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Can't parse"), std::string::npos);
    EXPECT_EQ(key_action(c.key), 73);
  }
}

}  // namespace
