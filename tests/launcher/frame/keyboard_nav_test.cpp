// The main frame headless, driven by keys alone: PLAY reached and pressed
// from the keyboard and the pad, the focus after a page change, Escape one
// level at a time (a dropdown, a dialog, a page), a dropdown that Enter
// leaves at its value, and every binding of the controller page reached at
// the launcher's minimum size; a text field that Tab focuses and Enter
// starts typing in, Backspace mending the text there without moving the
// focus.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/model/settings_ops.h"
#include "launcher/shell/config_schema.h"
#include "tests/launcher/frame/frame_fixture.h"
#include "tests/launcher/pages/mods/mod_test_provider.h"

namespace {

class KeyboardNav : public ::testing::Test {
 protected:
  explicit KeyboardNav(float w = 1100, float h = 880) : f_(w, h) {}
  void SetUp() override {
    fake_host_snes(host_);
    m_ = f_.init(host_.get());
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the run loop sets them
    io.ConfigNavEscapeClearFocusItem = false;
    frames(4);  // the window's first focus (PLAY) settles
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) f_.frame();
  }
  // A press and a release, a frame each, and a frame for the result.
  void key(ImGuiKey k, ImGuiKey mod = ImGuiKey_None) {
    ImGuiIO& io = ImGui::GetIO();
    if (mod != ImGuiKey_None) io.AddKeyEvent(mod, true);
    io.AddKeyEvent(k, true);
    f_.frame();
    io.AddKeyEvent(k, false);
    if (mod != ImGuiKey_None) io.AddKeyEvent(mod, false);
    frames(2);
  }
  void keys(ImGuiKey k, int n) {
    for (int i = 0; i < n; ++i) key(k);
  }
  // Presses the key until the focus is on the item; false when it never is.
  bool reach(ImGuiID id, ImGuiKey k, int tries = 60) {
    for (int i = 0; i < tries && GImGui->NavId != id; ++i) {
      key(k);
    }
    return GImGui->NavId == id;
  }
  static bool popup_open(const char* name) {
    for (const ImGuiPopupData& p : GImGui->OpenPopupStack)
      if (p.Window && std::strcmp(p.Window->Name, name) == 0) return true;
    return false;
  }
  static bool any_popup() { return GImGui->OpenPopupStack.Size > 0; }
  static ImGuiID in(const char* child, const char* label) {
    ImGuiWindow* w = child_window(child);
    return w ? w->GetID(label) : 0;
  }
  static ImGuiID header(const char* label) {
    ImGuiWindow* w = ImGui::FindWindowByName("##launcher");
    return w ? w->GetID(label) : 0;
  }
  static bool focus_in(const char* child) {
    ImGuiWindow* w = child_window(child);
    ImGuiWindow* nav = GImGui->NavWindow;
    return w && nav && (nav == w || ImGui::IsWindowChildOf(nav, w, false));
  }
  FrameFixture f_;
  FakeHost host_;
  LauncherModel* m_ = nullptr;
};

TEST_F(KeyboardNav, TabAndTheArrowsReachPlayAndEnterSpaceOrKeypadEnterPressIt) {
  verified_image(m_);
  frames(2);
  const ImGuiID play = in("footer", "##play");
  ASSERT_NE(play, 0u);
  for (ImGuiKey press : {ImGuiKey_Enter, ImGuiKey_Space, ImGuiKey_KeypadEnter}) {
    SCOPED_TRACE(ImGui::GetKeyName(press));
    launcher_set_launch_ready(m_, false);
    m_->action = 0;
    ASSERT_TRUE(reach(header("Settings"), ImGuiKey_Tab)) << "Tab goes round every control";
    ASSERT_TRUE(reach(play, ImGuiKey_Tab)) << "and on to PLAY";
    ASSERT_TRUE(reach(header("Settings"), ImGuiKey_UpArrow) || reach(header("Settings"), ImGuiKey_LeftArrow));
    ASSERT_TRUE(reach(play, ImGuiKey_DownArrow, 20) || reach(play, ImGuiKey_RightArrow, 6)) << "the arrows too";
    EXPECT_FALSE(launcher_launch_requested(m_)) << "focused, not pressed";
    key(press);
    EXPECT_TRUE(launcher_launch_requested(m_));
  }
}

TEST_F(KeyboardNav, ThePadsDpadReachesPlayAndItsSouthButtonPressesIt) {
  verified_image(m_);
  ImGuiIO& io = ImGui::GetIO();
  io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  frames(2);
  const ImGuiID play = in("footer", "##play");
  ASSERT_TRUE(reach(header("Settings"), ImGuiKey_GamepadDpadUp) || reach(header("Settings"), ImGuiKey_GamepadDpadLeft));
  ASSERT_TRUE(reach(play, ImGuiKey_GamepadDpadDown, 20) || reach(play, ImGuiKey_GamepadDpadRight, 6));
  EXPECT_FALSE(launcher_launch_requested(m_));
  key(ImGuiKey_GamepadFaceDown);
  EXPECT_TRUE(launcher_launch_requested(m_));
}

// A page opened from the keyboard has its first control focused, the ring
// showing (Shift+Tab from it leaves the page for the header's "< Back"),
// and one Escape goes back to the dashboard with the focus in its body.
TEST_F(KeyboardNav, APageChangeFocusesItsFirstControlAndOneEscapeGoesBack) {
  ASSERT_TRUE(reach(header("Settings"), ImGuiKey_Tab));
  key(ImGuiKey_Enter);
  ASSERT_EQ(m_->current_view, LAUNCHER_VIEW_SETTINGS);
  frames(2);
  EXPECT_TRUE(GImGui->NavCursorVisible);
  EXPECT_TRUE(focus_in("body")) << GImGui->NavWindow->Name;
  const ImGuiID first = GImGui->NavId;
  key(ImGuiKey_Tab, ImGuiMod_Shift);
  EXPECT_EQ(GImGui->NavId, header("< Back")) << "nothing of the page comes before it";
  key(ImGuiKey_Tab);
  EXPECT_EQ(GImGui->NavId, first);

  key(ImGuiKey_Escape);
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_DASHBOARD);
  frames(2);
  EXPECT_TRUE(GImGui->NavCursorVisible);
  EXPECT_TRUE(focus_in("body"));
  key(ImGuiKey_Escape);
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_DASHBOARD) << "the dashboard is the top level";
  EXPECT_NE(GImGui->NavId, 0u) << "Escape leaves the focus where it is";
}

TEST_F(KeyboardNav, TabAfterAClickOnAnEmptyPlaceBringsTheRingBack) {
  f_.click(ImVec2(700, 600));
  EXPECT_FALSE(GImGui->NavCursorVisible);
  key(ImGuiKey_Tab);
  EXPECT_TRUE(GImGui->NavCursorVisible);
  EXPECT_NE(GImGui->NavId, 0u);
}

// Enter opens the dropdown on its current value (3x of 1x to 10x), and
// Enter again keeps it; Escape closes it and, pressed once more, leaves the
// page.
TEST_F(KeyboardNav, ADropdownOpenedFromTheKeyboardKeepsItsValueOnEnter) {
  m_->settings.window_scale = 3;
  m_->current_view = LAUNCHER_VIEW_SETTINGS;
  frames(3);
  ImGuiWindow* display = child_window("disp");
  ASSERT_NE(display, nullptr);
  const ImGuiID combo = display->GetID("##window_scale");
  ASSERT_TRUE(reach(combo, ImGuiKey_Tab)) << "the dropdown takes the focus";
  key(ImGuiKey_Enter);
  ASSERT_TRUE(any_popup());
  key(ImGuiKey_Enter);
  EXPECT_FALSE(any_popup());
  EXPECT_EQ(m_->settings.window_scale, 3) << "Enter kept the current value";

  key(ImGuiKey_Enter);
  key(ImGuiKey_DownArrow);
  key(ImGuiKey_Enter);
  EXPECT_EQ(m_->settings.window_scale, 4) << "one down from the current value";

  key(ImGuiKey_Enter);
  ASSERT_TRUE(any_popup());
  key(ImGuiKey_Escape);
  EXPECT_FALSE(any_popup());
  EXPECT_EQ(m_->settings.window_scale, 4);
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_SETTINGS) << "the first Escape closed only the dropdown";
  EXPECT_EQ(GImGui->NavId, combo);
  key(ImGuiKey_Escape);
  EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_DASHBOARD);
}

// From the pad: A opens the dropdown on its value and B closes it with the
// value kept; the press is spent there, so the ring stays on the dropdown
// (not on PLAY, which the next A would start).
TEST_F(KeyboardNav, ThePadsBClosesADropdownAndTheRingStaysOnIt) {
  verified_image(m_);
  ImGuiIO& io = ImGui::GetIO();
  io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  m_->settings.window_scale = 3;
  m_->current_view = LAUNCHER_VIEW_SETTINGS;
  frames(3);
  ImGuiWindow* display = child_window("disp");
  ASSERT_NE(display, nullptr);
  const ImGuiID combo = display->GetID("##window_scale");
  ASSERT_TRUE(reach(combo, ImGuiKey_GamepadDpadDown) || reach(combo, ImGuiKey_GamepadDpadUp));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first B" : "the second dropdown's B");
    key(ImGuiKey_GamepadFaceDown);
    ASSERT_TRUE(any_popup());
    key(ImGuiKey_GamepadFaceRight);
    EXPECT_FALSE(any_popup());
    EXPECT_EQ(m_->settings.window_scale, 3);
    EXPECT_EQ(GImGui->NavId, combo) << "the ring stays on the dropdown";
    EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_SETTINGS);
  }
  key(ImGuiKey_GamepadFaceDown);
  EXPECT_FALSE(launcher_launch_requested(m_)) << "A opened the dropdown again, it started nothing";
  EXPECT_TRUE(any_popup());
}

// Escape, and the pad's B alike, is each dialog's cancel choice; the focus
// goes back under it, ring and all, and the page stays.
TEST_F(KeyboardNav, EscapeAnswersADialogWithItsCancelChoiceAndGivesTheFocusBack) {
  for (ImGuiKey cancel : {ImGuiKey_Escape, ImGuiKey_GamepadFaceRight}) {
    SCOPED_TRACE(ImGui::GetKeyName(cancel));
    if (cancel == ImGuiKey_GamepadFaceRight) {
      ImGuiIO& io = ImGui::GetIO();
      io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
      io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    }
    m_->current_view = LAUNCHER_VIEW_DASHBOARD;
    frames(2);
    const ImGuiID skip = in("footer", "Skip launcher on boot");
    ASSERT_TRUE(reach(skip, ImGuiKey_Tab));
    key(ImGuiKey_Space);
    ASSERT_EQ(m_->skip_launcher_confirm_pending, 1);
    frames(2);
    ASSERT_TRUE(popup_open("Skip the launcher on boot?"));
    key(cancel);
    EXPECT_FALSE(popup_open("Skip the launcher on boot?"));
    EXPECT_EQ(m_->skip_launcher_confirm_pending, 0);
    EXPECT_EQ(m_->settings.skip_launcher, 0) << "Cancel's answer";
    EXPECT_EQ(GImGui->NavId, skip);
    EXPECT_TRUE(GImGui->NavCursorVisible);

    m_->has_default_settings = 1;
    m_->default_settings.window_scale = 3;
    m_->settings.window_scale = 5;
    m_->current_view = LAUNCHER_VIEW_SETTINGS;
    frames(2);
    launcher_request_restore_defaults(m_);
    frames(2);
    ASSERT_TRUE(popup_open("Restore default settings?"));
    key(cancel);
    EXPECT_FALSE(popup_open("Restore default settings?"));
    EXPECT_EQ(m_->restore_defaults_requested, 0);
    EXPECT_EQ(m_->settings.window_scale, 5) << "Cancel keeps the settings";
    EXPECT_EQ(m_->current_view, LAUNCHER_VIEW_SETTINGS) << "one Escape, one level";
  }
}

// Tab onto the Mods page's search box only focuses it; the first Enter
// (or Space) starts typing, Backspace mends the text and, once typing has
// ended, still leaves the focus on the field; PLAY is never pressed.
TEST_F(KeyboardNav, TheFirstEnterOnASearchBoxTypesAndBackspaceMendsIt) {
  verified_image(m_);
  ModTestProvider mods;
  mods.add_feature("pkg", "two", "Two Player");
  m_->mod_provider = &mods.table;
  ImGuiIO& io = ImGui::GetIO();
  for (ImGuiKey start : {ImGuiKey_Enter, ImGuiKey_Space}) {
    SCOPED_TRACE(ImGui::GetKeyName(start));
    m_->mods_search[0] = 0;
    m_->current_view = LAUNCHER_VIEW_DASHBOARD;
    frames(3);
    m_->current_view = LAUNCHER_VIEW_MODS;
    frames(3);
    const ImGuiID field = f_.id("##mod_search");
    ASSERT_NE(field, 0u);
    ASSERT_TRUE(reach(field, ImGuiKey_Tab));
    io.AddInputCharactersUTF8("x");
    frames(2);
    EXPECT_STREQ(m_->mods_search, "") << "Tab focused the field, no more";
    EXPECT_FALSE(io.WantTextInput);
    key(start);
    io.AddInputCharactersUTF8("Twox");
    frames(2);
    key(ImGuiKey_Backspace);
    EXPECT_STREQ(m_->mods_search, "Two") << "typed, and the typo mended";
    EXPECT_EQ(GImGui->NavId, field);
    key(ImGuiKey_Enter);
    EXPECT_FALSE(io.WantTextInput) << "Enter ended the typing";
    key(ImGuiKey_Backspace);
    EXPECT_EQ(GImGui->NavId, field) << "Backspace on the field is no focus shortcut";
    key(ImGuiKey_Enter);
    EXPECT_TRUE(io.WantTextInput) << "Enter there starts typing again";
    key(ImGuiKey_Escape);
    EXPECT_FALSE(launcher_launch_requested(m_));
    EXPECT_STREQ(m_->mods_search, "Two");
  }
}

// The built-in browser opens typing in its file-name field, and the first
// Escape closes it; a folder entered from the keyboard puts the focus, ring
// and all, on the new list's first row.
TEST_F(KeyboardNav, TheBrowsersFirstEscapeClosesItAndAFolderEnteredFocusesItsFirstRow) {
  char tmpl[] = "/tmp/kbnav_browser_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/sub");
  std::ofstream(dir + "/sub/inner.sfc") << "x";
  std::ofstream(dir + "/top.sfc") << "x";
  int answers = 0;
  std::string answer = "-";
  auto open = [&] {
    FilePickerRequest r;
    r.start_path = dir;
    r.on_result = [&](const char* p) {
      ++answers;
      answer = p ? p : "(null)";
    };
    open_builtin_file_browser(m_, r);
    frames(3);
  };
  auto label_starting = [&](const std::string& start) -> ImGuiID {
    for (const auto& l : f_.labels())
      if (l.first.rfind(start, 0) == 0) return l.second;
    return 0;
  };
  open();
  ASSERT_TRUE(builtin_browser_state().open);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "typing in the file-name field";
  key(ImGuiKey_Escape);
  EXPECT_FALSE(builtin_browser_state().open) << "one Escape closed it";
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, "(null)");

  open();
  const ImGuiID sub = label_starting("[Folder] sub##");
  ASSERT_NE(sub, 0u);
  ASSERT_TRUE(reach(sub, ImGuiKey_Tab));
  key(ImGuiKey_Enter);
  frames(2);
  const ImGuiID inner = label_starting("inner.sfc##");
  ASSERT_NE(inner, 0u) << "the folder was entered";
  EXPECT_EQ(GImGui->NavId, inner) << "the new list's first row";
  EXPECT_TRUE(GImGui->NavCursorVisible);
  key(ImGuiKey_Enter);
  EXPECT_NE(std::string(builtin_browser_state().file_name).find("inner.sfc"), std::string::npos)
      << "Enter picks the row the ring shows";
  builtin_browser_state() = BuiltinBrowserState{};
  std::filesystem::remove_all(dir);
}

class MinimumSize : public KeyboardNav {
 protected:
  MinimumSize() : KeyboardNav(LAUNCHER_WINDOW_MIN_WIDTH, LAUNCHER_WINDOW_MIN_HEIGHT) {}
};

// At 608 x 448 the controller page scrolls: Tab from its first control
// visits every binding, each shown whole inside the body when focused (the
// grid takes the columns the width holds); the arrows go between the
// page's end and the footer.
TEST_F(MinimumSize, EveryBindingOfTheControllerPageIsReachedAndShownWhole) {
  verified_image(m_);  // PLAY, the footer's one control here, enabled
  m_->current_view = LAUNCHER_VIEW_CONTROLLER;
  frames(3);
  ASSERT_TRUE(focus_in("body")) << "the page's first control";
  std::set<ImGuiID> seen;
  std::string cut;
  for (int i = 0; i < 200 && focus_in("body"); ++i) {
    const ImGuiContext& g = *GImGui;
    seen.insert(g.NavId);
    const ImRect r = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
    const ImRect shown = child_window("body")->InnerClipRect;
    if (!shown.Contains(ImRect(r.Min.x + 1, r.Min.y + 1, r.Max.x - 1, r.Max.y - 1))) cut += " " + std::to_string(g.NavId);
    key(ImGuiKey_Tab);
  }
  EXPECT_TRUE(cut.empty()) << "focused controls cut off:" << cut;
  for (int b = 0; b < launcher_button_count(m_, 0); ++b) {
    SCOPED_TRACE(launcher_button_name(m_, b));
    const ImGuiID cell = f_.id(m_->key_labels[0][b]);
    ASSERT_NE(cell, 0u);
    EXPECT_TRUE(seen.count(cell)) << m_->key_labels[0][b];
    // The focus rectangle is clipped to its region; the item's own is not.
    EXPECT_LE(f_.rect(m_->key_labels[0][b]).Max.x, child_window("body")->InnerClipRect.Max.x) << "the cell whole";
  }
  ASSERT_TRUE(f_.has("Rename"));
  EXPECT_LE(f_.rect("Rename").Max.x, child_window("body")->InnerClipRect.Max.x) << "\"Rename\" whole";

  ASSERT_TRUE(focus_in("footer")) << "Tab went on from the page to the footer";
  key(ImGuiKey_UpArrow);
  ASSERT_TRUE(focus_in("body")) << "Up from the footer, into the page's end";
  for (int i = 0; i < 10 && focus_in("body"); ++i) key(ImGuiKey_DownArrow);
  EXPECT_TRUE(focus_in("footer")) << "and Down back out of it";
}

}  // namespace
