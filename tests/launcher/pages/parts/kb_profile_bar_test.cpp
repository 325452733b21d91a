// The keyboard profile bar against the real profile store in a temporary
// folder, on a headless page: typing names into its dialogs, the verdicts,
// what the store holds afterwards and when the bar's list is refilled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/keyboard_profiles.h"
#include "input/model.h"
#include "input/profile_backends.h"
#include "launcher/pages/parts/kb_profile_bar.h"
#include "launcher/ui/escape_key.h"
#include "launcher/ui/kb_profile_status.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

namespace fs = std::filesystem;

// Works the keyboard profile bar by clicks and typed text, and reads the outcome from the profile
// files, the bar's cached list and the status line. SetUp points the profile store at a temporary
// folder, loads the bindings into the model and clears the bar and status state that would
// otherwise carry over from an earlier test. The fixture's tests draw through page_ with body_,
// which shows the bar for the current player_. Changes made through the bar refresh its list,
// while a direct save_keyboard_profile does not, so tests that need a stored profile listed save
// it before their first frame. The layout test at the end uses a model and page of its own.
class ProfileBar : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kb_profile_bar_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    config_ = dir_ + "/config.ini";
    keybinds_ = dir_ + "/keybinds.ini";
    std::ofstream(config_) << "[General]\n";
    std::ofstream(keybinds_) << "";
    // Set before anything is drawn, so the tests do not work on the user's own profiles; the last
    // argument replaces a value already in the environment. The folder itself is not made here,
    // which the failed-save test relies on.
    setenv("QUORVEX_KEYBOARD_PROFILES_DIR", (dir_ + "/profiles").c_str(), 1);
    load_bindings(s_.m, config_.c_str(), keybinds_.c_str());
    // This state lives outside the model, so a new PartsModel alone would not clear it.
    kb_profile_reset_for_test();
    kb_profile_bar_reset_for_test();
    invalidate_keyboard_profile_matches();
  }
  void TearDown() override {
    unsetenv("QUORVEX_KEYBOARD_PROFILES_DIR");
    input_model_reset_for_test();
    fs::remove_all(dir_);
  }
  // Looks for the file under the exact name given, blanks and case included, in the folder of the
  // SNES profiles.
  bool stored(const char* name) const { return fs::exists(dir_ + "/profiles/snes/" + name + ".ini"); }
  // A click into the field, Ctrl+A, then the text typed.
  void type(const char* field, const char* text) {
    page_.click(field, body_);
    ImGuiIO& io = ImGui::GetIO();
    // Ctrl+A selects the old text so that the typed characters replace it. The press and the
    // release fall in separate frames.
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    page_.frame(body_);
    io.AddKeyEvent(ImGuiKey_A, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    page_.frame(body_);
    // The characters are sent after Ctrl is released, because an ImGui text field ignores typed
    // characters while Ctrl is down.
    io.AddInputCharactersUTF8(text);
    page_.frames(2, body_);
  }
  // A closed window can still be found by name in ImGui, so Active is checked too.
  bool dialog_open(const char* title) const { return ImGui::FindWindowByName(title) && ImGui::FindWindowByName(title)->Active; }

  // Declared before page_, so the model is built first and outlives the page that draws from it.
  PartsModel s_;
  std::string dir_, config_, keybinds_;
  int player_ = 0;
  PartsPage page_;
  // Captures this instead of a player number, so changing player_ between two frames switches the
  // bar to the other player.
  std::function<void()> body_ = [this] { draw_keyboard_profile_bar(s_.m, &parts_theme(), player_); };
};

TEST_F(ProfileBar, SavedNameLosesItsBlanksAndTheListIsRefilledNextFrame) {
  page_.frame(body_);
  EXPECT_STREQ(kb_profile_cache()->chosen, "Default");
  // Counted before the save, so the check below does not depend on how many profiles are built in.
  const int listed = kb_profile_cache()->count;
  page_.click("Save as...", body_);
  ASSERT_TRUE(dialog_open("Save keyboard profile"));
  EXPECT_TRUE(page_.drew("Save Player 1's keys as a profile. Every game lists it."));
  type("##kb_profile_save", "  Racing  ");
  page_.click("Save", body_);
  EXPECT_TRUE(stored("Racing"));
  EXPECT_FALSE(stored("  Racing  "));
  EXPECT_FALSE(dialog_open("Save keyboard profile"));
  EXPECT_STREQ(kb_profile_cache()->chosen, "Racing");
  EXPECT_EQ(kb_profile_cache()->count, listed + 1) << "refilled";
  EXPECT_TRUE(page_.drew("Keys in use: Default")) << "the player's keys are still the built-in ones";
  // Starts as the opposite of the expected value, so the check shows that the call wrote it.
  bool warn = true;
  EXPECT_STREQ(kb_profile_status_line(&warn), "Profile saved: Racing");
  EXPECT_FALSE(warn);
}

// One Escape or one press of the pad's B answers "Save keyboard profile",
// whose name field holds the keyboard from the moment it opens, as it
// answers every other dialog; nothing is saved.
TEST_F(ProfileBar, OneEscapeOrOneBClosesTheSaveDialog) {
  // The drawing is wrapped in the escape-key frame calls so that their handling of Escape takes
  // part in every frame, as body_ alone would leave it out.
  const std::function<void()> page = [this] {
    escape_key_frame_begin();
    body_();
    escape_key_frame_end();
  };
  ImGuiIO& io = ImGui::GetIO();
  // ImGui takes gamepad keys for navigation when the backend reports a pad and the config enables
  // it, so the B press needs both flags.
  io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  for (const ImGuiKey cancel : {ImGuiKey_Escape, ImGuiKey_GamepadFaceRight}) {
    SCOPED_TRACE(ImGui::GetKeyName(cancel));
    page_.click("Save as...", page);
    ASSERT_TRUE(dialog_open("Save keyboard profile"));
    // No click into the field comes first, so the text arrives just if the field took the keyboard
    // when the dialog opened.
    ImGui::GetIO().AddInputCharactersUTF8("Racing");
    page_.frames(2, page);
    // Makes sure the cancel key is pressed during editing. That is the hard case, since an active
    // text field reacts to Escape itself.
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the name field is being edited";
    // The key is down for a single frame, so one press has to be enough.
    ImGui::GetIO().AddKeyEvent(cancel, true);
    page_.frame(page);
    ImGui::GetIO().AddKeyEvent(cancel, false);
    page_.frames(2, page);
    EXPECT_FALSE(dialog_open("Save keyboard profile"));
    EXPECT_FALSE(stored("Racing"));
  }
  io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
}

// A save that cannot be written says why in the dialog, which stays open,
// and on the page's status line.
TEST_F(ProfileBar, AFailedSaveSaysWhyInTheDialogAndOnThePage) {
  // A plain file at the folder's path makes creating the folder fail whatever rights the test runs
  // with; removing write permission would not stop root.
  std::ofstream(dir_ + "/profiles") << "a file where the folder would go\n";
  page_.frame(body_);
  page_.click("Save as...", body_);
  type("##kb_profile_save", "Racing");
  page_.click("Save", body_);
  page_.frame(body_);
  const std::string why = "Profile not saved: the folder '" + dir_ + "/profiles' could not be made (Not a directory).";
  EXPECT_TRUE(dialog_open("Save keyboard profile"));
  EXPECT_TRUE(page_.drew(why.c_str()));
  bool warn = false;
  EXPECT_EQ(std::string(kb_profile_status_line(&warn)), why);
  EXPECT_TRUE(warn);
  // Opened again, the dialog starts without it.
  page_.click("Cancel", body_);
  page_.click("Save as...", body_);
  EXPECT_FALSE(page_.drew(why.c_str()));
}

TEST_F(ProfileBar, DefaultIsRefusedAndACaseTwinIsReplacedUnderItsListedName) {
  // Saved directly in the store before the first frame, so the bar's first list already holds it.
  ASSERT_EQ(save_keyboard_profile(s_.m, 1, "Racing", 0), KEYBOARD_PROFILE_OK);
  page_.frame(body_);
  page_.click("Save as...", body_);
  type("##kb_profile_save", "Default");
  EXPECT_TRUE(page_.drew("Default is built in and cannot be replaced."));
  page_.click("Save", body_);
  EXPECT_TRUE(dialog_open("Save keyboard profile")) << "the action is disabled";
  EXPECT_FALSE(stored("Default"));

  // Differs from the stored "Racing" in case alone, so it counts as the same profile and the
  // action's label changes to Replace.
  type("##kb_profile_save", "RACING");
  EXPECT_TRUE(page_.drew("A profile of that name exists. Saving replaces its keys."));
  EXPECT_TRUE(page_.drew("Replace"));
  page_.click("Replace", body_);
  EXPECT_FALSE(dialog_open("Save keyboard profile"));
  EXPECT_STREQ(kb_profile_cache()->chosen, "Racing") << "the listed form of the name";
  EXPECT_TRUE(stored("Racing"));
}

TEST_F(ProfileBar, RenameAcceptsItsOwnNameAndRefusesAnother) {
  ASSERT_EQ(save_keyboard_profile(s_.m, 1, "Alpha", 0), KEYBOARD_PROFILE_OK);
  ASSERT_EQ(save_keyboard_profile(s_.m, 1, "Beta", 0), KEYBOARD_PROFILE_OK);
  page_.frame(body_);
  page_.click("##kb_profile", body_);
  page_.click("Alpha", body_);
  EXPECT_STREQ(kb_profile_cache()->chosen, "Alpha");
  page_.click("Rename", body_);
  ASSERT_TRUE(dialog_open("Rename keyboard profile"));
  EXPECT_TRUE(page_.drew("New name for the profile \"Alpha\":"));
  type("##kb_profile_rename", "Beta");
  EXPECT_TRUE(page_.drew("A profile of that name exists."));
  page_.click("Rename", body_);
  EXPECT_TRUE(dialog_open("Rename keyboard profile")) << "refused";
  // The profile's own name is no duplicate, so the warning goes away and the action works again.
  type("##kb_profile_rename", "Alpha");
  EXPECT_FALSE(page_.drew("A profile of that name exists."));
  page_.click("Rename", body_);
  EXPECT_FALSE(dialog_open("Rename keyboard profile")) << "its own name is accepted";
  EXPECT_TRUE(stored("Alpha") && stored("Beta"));

  // Now a real change of name: the file under the old name has to go, and the bar's choice has to
  // follow the new one.
  page_.click("Rename", body_);
  type("##kb_profile_rename", "Gamma");
  page_.click("Rename", body_);
  EXPECT_TRUE(stored("Gamma") && !stored("Alpha"));
  EXPECT_STREQ(kb_profile_cache()->chosen, "Gamma");

  page_.click("Delete", body_);
  ASSERT_TRUE(dialog_open("Delete keyboard profile?"));
  EXPECT_TRUE(page_.drew("Delete the profile \"Gamma\"? Every game loses it."));
  // The bar's button and the dialog's action share this label. With the dialog open the click has
  // to land on the action, which the missing file then proves.
  page_.click("Delete", body_);
  EXPECT_FALSE(stored("Gamma"));
  EXPECT_STREQ(kb_profile_status_line(nullptr), "Profile deleted: Gamma");
  EXPECT_EQ(kb_profile_cache_find("Gamma"), nullptr) << "refilled";
}

TEST_F(ProfileBar, DefaultCannotBeRenamedOrDeleted) {
  page_.frame(body_);
  // Both buttons are clicked while the built-in profile is chosen, so neither dialog may open.
  page_.click("Rename", body_);
  page_.click("Delete", body_);
  EXPECT_FALSE(dialog_open("Rename keyboard profile"));
  EXPECT_FALSE(dialog_open("Delete keyboard profile?"));
  page_.hover("Delete", 5, body_);
  EXPECT_TRUE(page_.drew("Default is built in. It cannot be renamed or deleted."));
}

TEST_F(ProfileBar, AnotherPlayersTabRefillsTheList) {
  page_.frame(body_);
  // Goes past the bar, so nothing tells it that its list is out of date. The next frame must still
  // show the old list, and the change of player is what refills it.
  ASSERT_EQ(save_keyboard_profile(s_.m, 1, "Elsewhere", 0), KEYBOARD_PROFILE_OK);
  page_.frame(body_);
  EXPECT_EQ(kb_profile_cache_find("Elsewhere"), nullptr) << "nothing marked the list stale";
  player_ = 1;
  page_.frame(body_);
  EXPECT_EQ(kb_profile_cache()->player, 1);
  EXPECT_NE(kb_profile_cache_find("Elsewhere"), nullptr);
  page_.hover("Load", 40, body_);
  EXPECT_TRUE(page_.drew("on Player 2."));
}

TEST(ProfileBarLayout, WrapsToANewLineWhenNarrow) {
  for (auto [width, wraps] : {std::pair<float, bool>{1100, false}, {420, true}}) {
    PartsModel s;
    kb_profile_reset_for_test();
    PartsPage page(width, 400);
    float line = 0;
    auto body = [&] {
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted("Player 1");
      line = ImGui::GetItemRectMin().y;
      draw_keyboard_profile_bar(s.m, &parts_theme(), 0);
    };
    page.frames(2, body);
    ImRect combo;
    ASSERT_TRUE(page.rect("##kb_profile", &combo));
    // The bar has wrapped if the combo's top lies more than one pixel below the label's top, the
    // pixel being slack for rounding. That is expected at 420 and not at 1100.
    EXPECT_EQ(combo.Min.y > line + 1, wraps) << width;
  }
}

}  // namespace
