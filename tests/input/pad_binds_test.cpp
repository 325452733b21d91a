// The pad binds store: input.ini before and after each operation, byte for
// byte, and its answers.
#include "input/pad_binds.h"
#include "launcher/record/launcher_model.h"

#include <SDL3/SDL_gamepad.h>

#include <functional>
#include <string>

#include "input_test_util.h"

namespace {

using PadBinds = InputTempDir;

// Complete file expected when the SNES spec writes to a path that has no file yet. Keys are padded
// to 12 characters before the equals sign and a blank line closes the section. The part above the
// [mapping] heading is reused by snes_header(), so an edit here also changes other expected files.
const char kSnesFresh[] =
    "; quillon input mapping. A SNES button is active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>],\n"
    "; keyed by SDL joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n"
    "[mapping]\n"
    "up          = dpup\n"
    "down        = dpdown\n"
    "left        = dpleft\n"
    "right       = dpright\n"
    "select      = back\n"
    "start       = start\n"
    "a           = b\n"
    "b           = a\n"
    "x           = y\n"
    "y           = x\n"
    "l           = leftshoulder\n"
    "r           = rightshoulder\n"
    "\n";

// PSX keys are padded to 10 characters, not 12. The text starts at the section heading because the
// PSX case begins with a comment of its own and expects no header to be added.
const char kPsxDefaultMapping[] =
    "[mapping]\n"
    "up        = dpup\n"
    "down      = dpdown\n"
    "left      = dpleft\n"
    "right     = dpright\n"
    "triangle  = y\n"
    "circle    = b\n"
    "cross     = a\n"
    "square    = x\n"
    "l1        = leftshoulder\n"
    "l2        = lefttrigger\n"
    "r1        = rightshoulder\n"
    "r2        = righttrigger\n"
    "l3        = leftstick\n"
    "r3        = rightstick\n"
    "start     = start\n"
    "select    = back\n"
    "ls_up     = lefty-\n"
    "ls_down   = lefty+\n"
    "ls_left   = leftx-\n"
    "ls_right  = leftx+\n"
    "rs_up     = righty-\n"
    "rs_down   = righty+\n"
    "rs_left   = rightx-\n"
    "rs_right  = rightx+\n"
    "\n";

// The SNES button lines of a layout given as 12 binds.
std::string snes_lines(const char* const (&binds)[12]) {
  // The position in this array is the button number the tests pass to the binds calls: 8 is x, 9
  // is y, 10 is l and 11 is r.
  static const char* const kNames[12] = {"up", "down", "left", "right", "select", "start",
                                         "a",  "b",    "x",    "y",     "l",      "r"};
  std::string out;
  // Pads each name to the file's column, so "select" gets 6 spaces. The subtraction is unsigned,
  // so a name must not exceed 12 characters.
  for (int i = 0; i < 12; i++) out += std::string(kNames[i]) + std::string(12 - std::strlen(kNames[i]), ' ') + "= " +
                                      binds[i] + "\n";
  return out;
}
// Must agree with the binds spelled out in kSnesFresh. Note the crossed pairs: a is bound to b,
// and x to y.
const char* const kSnesDefaults[12] = {"dpup", "dpdown", "dpleft", "dpright", "back", "start",
                                       "b",    "a",      "y",      "x",       "leftshoulder", "rightshoulder"};
// Length of the whole text minus length of the tail from "[mapping]" gives the offset where the
// header ends. The "[mapping.<guid>]" inside the comment does not match, because a dot follows the
// word there instead of a bracket.
std::string snes_header() { return std::string(kSnesFresh, std::strlen(kSnesFresh) - std::strlen(std::strstr(kSnesFresh, "[mapping]"))); }

// Returns the bind as a string so that it can be compared directly. A null key asks for the shared
// [mapping] layout instead of one controller's.
std::string bind_of(const PadBindSpec* spec, const std::string& path, const char* key, int button) {
  char out[64];
  pad_binds_bind_text(spec, path.c_str(), key, button, out, sizeof out);
  return out;
}

// Runs one operation per case and compares the complete file, so section order, blank lines and
// padding all count. In these cases the header appears when there was no file or when it began
// with a section, while a file that opens with its own comment keeps that comment instead.
TEST_F(PadBinds, FilesBeforeAndAfter) {
  // In the third case "a = B, X" is stored as "b": the first source wins and is lowercased. "none"
  // and "Disabled" both become "none", and the new pad k1 copies this layout along with its
  // deadzone of 30. In the fourth, the listed key is lowercased and gets deadzone 10, and only the
  // renamed pad has name_custom 1. The PSX case replaces exactly 13 characters, the length of
  // "square    = x", to keep the file's own bind.
  struct Case {
    const char* what;
    const PadBindSpec* spec;
    const char* before;  // nullptr: no file
    std::function<void(const char* path)> op;
    std::string after;
  } cases[] = {
      {"a first call writes the defaults", &snes_pad_spec, nullptr,
       [](const char* p) { EXPECT_EQ(pad_binds_device_count(&snes_pad_spec, p), 0); }, kSnesFresh},
      {"a PSX file without stick lines gains them and keeps foreign sections", &psx_pad_spec,
       "; mine\n[controller]\nenabled = false\n\n[mapping]\nsquare = y\n\n[Other]\nk = v\n",
       [](const char* p) { pad_binds_load(&psx_pad_spec, p); },
       std::string("; mine\n[controller]\nenabled = false\n[Other]\nk = v\n") +
           std::string(kPsxDefaultMapping).replace(std::string(kPsxDefaultMapping).find("square    = x"), 13, "square    = y")},
      {"the first source, none and disabled", &snes_pad_spec, "[mapping]\na = B, X\nb = none\nx = Disabled\n",
       [](const char* p) { pad_binds_remember_device(&snes_pad_spec, p, "k1", "Pad", 30); },
       snes_header() + "[gamepads]\nk1 = Pad\n\n[mapping]\n" +
           snes_lines({"dpup", "dpdown", "dpleft", "dpright", "back", "start", "b", "none", "none", "x", "leftshoulder",
                       "rightshoulder"}) +
           "\n[mapping.k1]\ndeadzone    = 30\nname_custom = 0\n" +
           snes_lines({"dpup", "dpdown", "dpleft", "dpright", "back", "start", "b", "none", "none", "x", "leftshoulder",
                       "rightshoulder"}) +
           "\n"},
      {"a pad listed only in [gamepads] gets a section", &snes_pad_spec, "[gamepads]\nABCDEF0123 = My Pad\n",
       [](const char* p) { pad_binds_rename_device(&snes_pad_spec, p, "zz", "Z"); },
       snes_header() + "[gamepads]\nabcdef0123 = My Pad\nzz = Z\n\n[mapping]\n" + snes_lines(kSnesDefaults) +
           "\n[mapping.abcdef0123]\ndeadzone    = 10\nname_custom = 0\n" + snes_lines(kSnesDefaults) +
           "\n[mapping.zz]\ndeadzone    = 10\nname_custom = 1\n" + snes_lines(kSnesDefaults) + "\n"},
      {"forgetting drops the section; other text stays", &snes_pad_spec,
       "# top\n[mapping.aa]\nup = dpdown\n[x]\n  q = 1\n[mapping]\n",
       [](const char* p) { pad_binds_forget_device(&snes_pad_spec, p, "aa"); },
       "# top\n[x]\n  q = 1\n[mapping]\n" + snes_lines(kSnesDefaults) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases use the same path, and several the same spec, so the store is reset before the
    // file is replaced; otherwise an answer could come from the preceding case.
    pad_binds_reset_for_test();
    const std::string file = path("input.ini");
    // Needed for the case whose text is null, which must start without a file.
    std::remove(file.c_str());
    if (c.before) write(file, c.before);
    c.op(file.c_str());
    EXPECT_EQ(read(file), c.after);
  }
}

// Covers how an untidy file is interpreted: section order, repeated keys, upper case and values
// out of range.
TEST_F(PadBinds, ReadingRules) {
  const std::string file = path("input.ini");
  // [mapping] comes after [mapping.abc] on purpose: the expected binds show that its "x = a" is
  // not passed on to a controller that has its own section.
  write(file,
        "[mapping.abc]\ny = a\ndeadzone = 250\nname = First\nname = Second\n[mapping]\nx = a\n"
        "[mapping.low]\ndeadzone = -5\nNAME_CUSTOM = 7\n[gamepads]\nlow = Renamed\n");
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "abc", 8), "y") << "the controller started from the pad's built-in defaults";
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "abc", 9), "a");
  EXPECT_EQ(bind_of(&snes_pad_spec, file, nullptr, 8), "a");
  // A key without a section falls back to [mapping], where x is a.
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "unknown", 8), "a");
  // The SNES layout has buttons 0 to 11, so 12 is the first number past the end.
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "abc", 12), "(unbound)");
  // Deadzones are held within 0 to 100: 250 reads as 100 and -5 as 0. A controller that isn't in
  // the file gets 10.
  EXPECT_EQ(pad_binds_device_deadzone(&snes_pad_spec, file.c_str(), "abc"), 100);
  EXPECT_EQ(pad_binds_device_deadzone(&snes_pad_spec, file.c_str(), "low"), 0);
  EXPECT_EQ(pad_binds_device_deadzone(&snes_pad_spec, file.c_str(), "nobody"), 10);
  // The key was written in upper case with the value 7; it is still recognised, and the answer is
  // normalised to 1.
  EXPECT_EQ(pad_binds_device_name_is_custom(&snes_pad_spec, file.c_str(), "low"), 1);
  char name[64];
  pad_binds_device_name(&snes_pad_spec, file.c_str(), "abc", name, sizeof name);
  // When a key is repeated in a section, the first value stands.
  EXPECT_STREQ(name, "First");
  pad_binds_device_name(&snes_pad_spec, file.c_str(), "low", name, sizeof name);
  EXPECT_STREQ(name, "Renamed") << "[gamepads] replaces the name";
  // Only abc and low count. Asking about "unknown" and "nobody" above did not add them.
  EXPECT_EQ(pad_binds_device_count(&snes_pad_spec, file.c_str()), 2);
}

// Two d-pad directions on one source are put back to their defaults and the file is rewritten.
// Swapped directions are distinct and stay. "up = start" also stays, although the start button
// uses that source too, so a clash outside the d-pad is no reason for repair.
TEST_F(PadBinds, RepairOfConflictingBinds) {
  struct Case {
    const char* layout;
    const char* up;
    const char* down;
    bool rewritten;
  } cases[] = {
      {"[mapping]\nup = dpdown\ndown = dpdown\n", "dpup", "dpdown", true},
      {"[mapping]\nup = dpdown\ndown = dpup\n", "dpdown", "dpup", false},
      {"[mapping]\nup = start\n", "start", "dpdown", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    pad_binds_reset_for_test();
    const std::string file = path("input.ini");
    write(file, c.layout);
    EXPECT_EQ(bind_of(&snes_pad_spec, file, nullptr, 0), c.up);
    EXPECT_EQ(bind_of(&snes_pad_spec, file, nullptr, 1), c.down);
    // The read has to follow the bind queries, since those load the file and trigger any repair.
    // The two layouts that need no repair also show that a query does not fill in missing lines on
    // disk.
    EXPECT_EQ(read(file) != c.layout, c.rewritten);
  }
  // The N64 layout repairs its d-pad run (buttons 4-7), not the first four.
  pad_binds_reset_for_test();
  const std::string file = path("n64.ini");
  // Button 0 keeps its changed bind while button 4 returns to dpup, which shows that the repair
  // touches the d-pad run alone.
  write(file, "[mapping]\na = b\ndpad_up = dpdown\n");
  EXPECT_EQ(bind_of(&n64_pad_spec, file, nullptr, 0), "b");
  EXPECT_EQ(bind_of(&n64_pad_spec, file, nullptr, 4), "dpup");
}

// The steps build on each other in one file: guid1 is created by the first bind and stays at index
// 0, and the pad remembered later takes index 1.
TEST_F(PadBinds, SettingBindsAndNames) {
  const std::string file = path("input.ini");
  const char* p = file.c_str();
  // The arguments after the button are the kind of source, its SDL code and a direction. Kind 2 is
  // an axis, whose direction becomes the suffix, so -1 gives "lefttrigger-"; kind 1 is a button,
  // and kind 0 clears the bind.
  pad_binds_set_bind(&snes_pad_spec, p, "guid1", 10, 2, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -1);
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "guid1", 10), "lefttrigger-");
  // An axis code without a name still yields a bind, "axis+", whereas the unknown button code 200
  // below ends up unbound.
  pad_binds_set_bind(&snes_pad_spec, p, "guid1", 11, 2, 99, 1);
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "guid1", 11), "axis+");
  pad_binds_set_bind(&snes_pad_spec, p, "guid1", 0, 1, SDL_GAMEPAD_BUTTON_SOUTH, 0);
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "guid1", 0), "a");
  pad_binds_set_bind(&snes_pad_spec, p, "guid1", 1, 1, 200, 0);
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "guid1", 1), "(unbound)");
  pad_binds_set_bind(&snes_pad_spec, p, "guid1", 2, 0, 0, 0);
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "guid1", 2), "(unbound)");
  pad_binds_reset_device(&snes_pad_spec, p, "guid1");
  EXPECT_EQ(bind_of(&snes_pad_spec, file, "guid1", 10), "leftshoulder");

  pad_binds_remember_device(&snes_pad_spec, p, "0300000012345678", "Gamepad", -1);
  char key[40], name[64];
  // ASSERT rather than EXPECT, because key and name are uninitialised until the call succeeds.
  ASSERT_EQ(pad_binds_device_at(&snes_pad_spec, p, 1, key, sizeof key, name, sizeof name), 1);
  EXPECT_STREQ(key, "0300000012345678");
  // The generic name "Gamepad" is replaced by "Controller", an ellipsis and the last 8 characters
  // of the key. The literal is split after \xA6 because the digits that follow would otherwise be
  // read as part of the hex escape.
  EXPECT_STREQ(name, "Controller \xE2\x80\xA6" "12345678");
  ASSERT_EQ(pad_binds_device_at(&snes_pad_spec, p, 0, key, sizeof key, name, sizeof name), 1);
  EXPECT_STREQ(name, "Controller") << "a key shorter than 8";
  EXPECT_EQ(pad_binds_device_at(&snes_pad_spec, p, 2, key, sizeof key, name, sizeof name), 0);
  EXPECT_EQ(pad_binds_device_at(&snes_pad_spec, p, -1, key, sizeof key, name, sizeof name), 0);
  pad_binds_rename_device(&snes_pad_spec, p, "0300000012345678", "Mine");
  // Renaming marked the name as custom, so the SDL name is ignored, but the deadzone is still
  // updated and 250 is limited to 100.
  pad_binds_remember_device(&snes_pad_spec, p, "0300000012345678", "SDL Name", 250);
  pad_binds_device_name(&snes_pad_spec, p, "0300000012345678", name, sizeof name);
  EXPECT_STREQ(name, "Mine") << "a user's name stays";
  EXPECT_EQ(pad_binds_device_deadzone(&snes_pad_spec, p, "0300000012345678"), 100);
  // A deadzone of -1 means the default, not "keep": the stored 100 goes back to 10. The 0 before
  // it clears the custom name mark.
  pad_binds_store_device(&snes_pad_spec, p, "0300000012345678", "", 0, -1);
  EXPECT_EQ(pad_binds_device_deadzone(&snes_pad_spec, p, "0300000012345678"), 10);
  EXPECT_EQ(pad_binds_device_name_is_custom(&snes_pad_spec, p, "0300000012345678"), 0);
}

// Fills the table with k0 to k15, then tries to add k16 through storing, renaming and binding.
// Each attempt must leave the file byte for byte as it was, with no existing controller evicted.
TEST_F(PadBinds, SixteenControllersAtMost) {
  const std::string file = path("input.ini");
  for (int i = 0; i < 16; i++) pad_binds_store_device(&snes_pad_spec, file.c_str(), ("k" + std::to_string(i)).c_str(), "N", 0, 5);
  const std::string full = read(file);
  pad_binds_store_device(&snes_pad_spec, file.c_str(), "k16", "N", 0, 5);
  pad_binds_rename_device(&snes_pad_spec, file.c_str(), "k16", "M");
  pad_binds_set_bind(&snes_pad_spec, file.c_str(), "k16", 0, 1, 0, 0);
  EXPECT_EQ(read(file), full);
  EXPECT_EQ(pad_binds_device_count(&snes_pad_spec, file.c_str()), 16);
}

TEST_F(PadBinds, AFifthSpecHasNoStore) {
  const std::string file = path("input.ini");
  // Claims a store for each of the four built-in specs first, so that none is left for the fifth.
  for (const PadBindSpec* s : {&gba_pad_spec, &psx_pad_spec, &snes_pad_spec, &n64_pad_spec})
    ASSERT_NE(pad_binds_store_for(s), nullptr);
  static const char* const kNames[] = {"up"};
  static const char* const kSources[] = {"dpup"};
  // Static, so the object has one fixed address for the whole test; the expected message prints
  // that address.
  static const PadBindSpec kFifth = {kNames, kSources, 1, 0, 1, 10, 0, nullptr, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(pad_binds_load(&kFifth, file.c_str()), nullptr);
  char line[128];
  std::snprintf(line, sizeof line, "[pad_binds] no free store for spec %p \xE2\x80\x94 raise QVX_PAD_MAX_STORES\n",
                (const void*)&kFifth);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
  // These calls may report the missing store again. The second capture keeps that out of the test
  // output, and it must be closed below because GoogleTest allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(bind_of(&kFifth, file, "k", 0), "(unbound)");
  EXPECT_EQ(pad_binds_device_count(&kFifth, file.c_str()), 0);
  // Starts non-empty so that the empty result proves the buffer was written.
  char name[8] = "x";
  pad_binds_device_name(&kFifth, file.c_str(), "k", name, sizeof name);
  EXPECT_STREQ(name, "");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(pad_binds_store_for(nullptr), nullptr);
}

// The name replaces whatever follows the last slash of the base, and a base that is null or has no
// slash gives the name alone. The size includes the terminator: 5 leaves "/abc" of the directory,
// and 8 leaves "/ab/inp".
TEST(PathBeside, Cases) {
  struct Case {
    const char* base;
    const char* name;
    int size;
    const char* want;
  } cases[] = {{"/a/b/keybinds.ini", "input.ini", 64, "/a/b/input.ini"},
               {"keybinds.ini", "input.ini", 64, "input.ini"},
               {nullptr, "input.ini", 64, "input.ini"},
               {"/a/b/c", "", 64, ""},
               {"/a/b/c", nullptr, 64, ""},
               {"/abcdef/x", "input.ini", 5, "/abc"},
               {"/ab/x", "input.ini", 8, "/ab/inp"}};
  for (const Case& c : cases) {
    // Prefilled so that the cases expecting an empty string fail if the function returns without
    // writing. No case may give a size above 64.
    char out[64] = "junk";
    path_beside(c.base, c.name, out, c.size);
    // Streaming a null char pointer is undefined, hence the substitute for the case without a
    // base.
    EXPECT_STREQ(out, c.want) << (c.base ? c.base : "-");
  }
}

}  // namespace
