/*
 * Checks how launcher hotkeys travel between config.ini, the labels in the model and the host's
 * key map. The fixture calls load_bindings before each test, because set_hotkey and
 * set_psx_shortcut_key take no path and write to the file that call named. Tests then either set a
 * key and read back the file and label, or write a file, load it and read the labels. The last
 * test hands the written file to config_load and asks keymap_lookup what was bound.
 */
#include <SDL3/SDL_keyboard.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/base/host_keys.h"
#include "launcher/record/launcher_model.h"
#include "host/config/host_config.h"
#include "input/hotkeys.h"
#include "input/model.h"
#include "input_test_util.h"

namespace {

// The model points at the system member beside it, so a Title must stay where it was built: moving
// one would leave model->system aimed at the old object.
struct Title {
  SystemDescriptor system;
  std::unique_ptr<LauncherModel> model = std::make_unique<LauncherModel>();
  explicit Title(const char* id) : system{} {
    system.id = id;
    std::memset(model.get(), 0, sizeof(LauncherModel));
    model->system = &system;
  }
  LauncherModel* get() { return model.get(); }
  LauncherModel* operator->() { return model.get(); }
};

class Hotkeys : public InputTempDir {
 public:
  void SetUp() override {
    InputTempDir::SetUp();
    // Every operation goes to config.ini in the test's folder.
    config_ = path("config.ini");
    // This title is gone when SetUp returns, yet the path given here still serves titles made
    // later, so it is held outside the model.
    Title t("saturn");
    t->host_controller_flag = 1;
    load_bindings(t.get(), config_.c_str(), nullptr);
  }
  void load(LauncherModel* m) {
    testing::internal::CaptureStdout();
    load_bindings(m, config_.c_str(), kept("keybinds.ini"));
    testing::internal::GetCapturedStdout();
  }
  std::string config_;
};

TEST_F(Hotkeys, ChordsWrittenAndShown) {
  Title t("snes");
  set_hotkey(t.get(), 5, SDLK_PAGEUP, SDL_KMOD_LCTRL | SDL_KMOD_RSHIFT);
  const std::string chord = std::string("Ctrl+Shift+") + SDL_GetKeyName(SDLK_PAGEUP);
  EXPECT_EQ(read(config_), "[KeyMap]\nWindowBigger = " + chord + "\n");
  EXPECT_EQ(t->hotkey_labels[5], chord);
  // Left and right modifiers are written alike, and the order is fixed as Ctrl, Alt, Shift however
  // the flags are combined.
  set_hotkey(t.get(), 0, SDLK_RETURN, SDL_KMOD_RALT | SDL_KMOD_LSHIFT | SDL_KMOD_RCTRL);
  EXPECT_EQ(t->hotkey_labels[0], std::string("Ctrl+Alt+Shift+") + SDL_GetKeyName(SDLK_RETURN));
  // Key 0 unbinds even with a modifier set: the file gets None while the label reads "(unbound)".
  set_hotkey(t.get(), 5, 0, SDL_KMOD_LCTRL);
  EXPECT_NE(read(config_).find("WindowBigger = None\n"), std::string::npos);
  EXPECT_STREQ(t->hotkey_labels[5], "(unbound)");
  std::string before = read(config_);
  set_hotkey(t.get(), 21, SDLK_A, 0);
  set_hotkey(t.get(), -1, SDLK_A, 0);
  EXPECT_EQ(read(config_), before);
}

// The "," key an earlier release wrote bare is shown as the game binds it.
TEST_F(Hotkeys, ACommaKeyWrittenBareIsShownAsTheCommaKey) {
  Title t("snes");
  write(config_, "[KeyMap]\nToggleRenderer = ,\nDisplayPerf = Ctrl+,\n");
  load(t.get());
  EXPECT_STREQ(t->hotkey_labels[10], "Comma");
  EXPECT_STREQ(t->hotkey_labels[9], "Ctrl+Comma");
}

TEST_F(Hotkeys, LoadingLabelsFromKeyMap) {
  Title t("snes");
  load(t.get());
  // No config.ini exists yet, so each label falls back to its default text.
  for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i) EXPECT_STREQ(t->hotkey_labels[i], hotkey_default_text(i));
  write(config_, "pause = F2\n[Graphics]\nReset = F3\n[ keymap ]\n[KEYMAP]\n  pause = none # x\n"
                 "Turbo=(UNBOUND)\nrewind =   Ctrl+F8   # note\n#Screenshot = F1\n; Fullscreen = F4\nReset =\n");
  load(t.get());
  // The F2 for pause stands before any section header and does not count; "none" in [KEYMAP] does,
  // in any case and with its trailing comment cut off. An empty value, as for Reset, also unbinds,
  // while the commented Screenshot and Fullscreen lines leave the defaults.
  EXPECT_STREQ(t->hotkey_labels[2], "(unbound)");
  EXPECT_STREQ(t->hotkey_labels[4], "(unbound)");
  EXPECT_STREQ(t->hotkey_labels[14], "Ctrl+F8");
  EXPECT_STREQ(t->hotkey_labels[20], "PrintScreen");
  EXPECT_STREQ(t->hotkey_labels[1], "(unbound)");
  EXPECT_STREQ(t->hotkey_labels[0], "Alt+Return");
  // As the game reads it: a byte-order mark before [KeyMap] is no part of
  // it, and a name that is no key binds nothing.
  write(config_, "\xEF\xBB\xBF[KeyMap]\nReset = Ctlr+F7\nRewind = Fx8, F9\nPause = F2\n");
  load(t.get());
  // A misspelt modifier drops the whole chord instead of binding plain F7. In a comma list the
  // unknown Fx8 is passed over and F9 is taken.
  EXPECT_STREQ(t->hotkey_labels[1], "(unbound)");
  EXPECT_STREQ(t->hotkey_labels[14], "F9");
  EXPECT_STREQ(t->hotkey_labels[2], "F2");
}

TEST_F(Hotkeys, PlayStationShortcuts) {
  write(config_, "[KeyMap]\nTurbo = F3\nRewind = Ctrl+F8\nSaveStateMenu = F6\n");
  Title two("psx");
  // The count must be set before loading, since it decides how many assist keys are filled: with
  // 2, slot 2 stays 0 although Turbo is F3; with 4, it gets F3.
  two->host_shortcut_count = 2;
  load(two.get());
  EXPECT_STREQ(two->hotkey_labels[4], "F3");
  EXPECT_EQ(two->settings.assist_keys[0], 0);  // a chord is no shortcut key
  EXPECT_EQ(two->settings.assist_keys[1], SDL_SCANCODE_F6);
  EXPECT_EQ(two->settings.assist_keys[2], 0);
  Title four("ps2");
  four->host_shortcut_count = 4;
  load(four.get());
  EXPECT_EQ(four->settings.assist_keys[2], SDL_SCANCODE_F3);
  EXPECT_EQ(four->settings.assist_keys[3], SDL_SCANCODE_F9);
  EXPECT_EQ(four->host_shortcut_default_keys[3], SDL_SCANCODE_F9);

  set_psx_shortcut_key(four.get(), 3, SDL_SCANCODE_K);
  EXPECT_EQ(four->settings.assist_keys[3], SDL_SCANCODE_K);
  EXPECT_NE(read(config_).find("TurboToggle = K\n"), std::string::npos);
  set_psx_shortcut_key(four.get(), 0, 0);
  EXPECT_NE(read(config_).find("Rewind = None\n"), std::string::npos);
  std::string before = read(config_);
  set_psx_shortcut_key(two.get(), 2, SDL_SCANCODE_K);  // beyond its count
  set_psx_shortcut_key(four.get(), 4, SDL_SCANCODE_K);
  Title snes("snes");
  snes->host_shortcut_count = 4;
  set_psx_shortcut_key(snes.get(), 0, SDL_SCANCODE_K);
  EXPECT_EQ(read(config_), before);
  EXPECT_EQ(snes->settings.assist_keys[0], 0);
  EXPECT_EQ(two->settings.assist_keys[2], 0);
}

// Every hotkey the launcher writes is read by the host without a complaint,
// and the host's own rows bind the chords.
TEST_F(Hotkeys, HostReadsEveryHotkey) {
  Title t("snes");
  for (int i = 0; i < INPUT_HOTKEY_COUNT; ++i) set_hotkey(t.get(), i, SDLK_A + (uint32_t)i, SDL_KMOD_LCTRL | SDL_KMOD_LALT);
  host_key_names_set(nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  config_load(config_.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Can't parse"), std::string::npos);
  // Action numbers do not follow the index order (index 7 gives 75, index 9 gives 72), so each
  // pair is spelled out.
  const struct {
    int index;
    int action;
  } rows[] = {{0, 65},  {1, 66},  {2, 67},  {3, 68},  {4, 69},  {5, 70},  {6, 71}, {7, 75},
              {8, 76},  {9, 72},  {10, 73}, {14, 78}, {15, 77}, {16, 80}, {20, 79}};
  for (const auto& r : rows)
    EXPECT_EQ(keymap_lookup(SDLK_A + (uint32_t)r.index, SDL_KMOD_LCTRL | SDL_KMOD_LALT), r.action) << hotkey_config_key(r.index);
  // These hotkeys are written to the file too, but the host answers 0 for their chords.
  for (int i : {11, 12, 13, 17, 18, 19})
    EXPECT_EQ(keymap_lookup(SDLK_A + (uint32_t)i, SDL_KMOD_LCTRL | SDL_KMOD_LALT), 0) << hotkey_config_key(i);
}

}  // namespace
