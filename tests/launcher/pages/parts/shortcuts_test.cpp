// The shortcut table, the hotkeys page and the assist tools page on a
// headless page: which columns and buttons they draw, which capture a press
// starts, the duplicate marks and what a reset writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/model/players.h"
#include "launcher/pages/parts/shortcuts.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/input_ops.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// The model keeps a pointer to this array and not the names themselves, so the array has to
// outlive every model; static storage gives it that.
const char* const kNames[3] = {"Rewind", "Turbo", "Menu"};
const int32_t kDefaultKeys[3] = {20, 21, 22};  // Q, R, S
const int32_t kDefaultPads[3] = {3, 4, 5};

// The key writes a reset hands to the input layer.
std::vector<std::pair<int, int32_t>> g_written;
// Its address is handed to launcher_set_input_ops, so the table lives at namespace scope and not
// in the constructor's frame.
LauncherInputOps g_ops;
// Records the write and leaves the model alone. A reset that writes keys therefore shows up in
// g_written, while settings.assist_keys keeps its old values.
void record_key(LauncherModel*, int index, int32_t code) { g_written.emplace_back(index, code); }

// A model with three host shortcuts whose current bindings differ from their defaults: keys 4, 5,
// 6 against 20, 21, 22 and pads 10, 11, 12 against 3, 4, 5. A reset is thus visible for every
// control. The input table it installs is shared by the whole process, so keep one AssistModel
// alive at a time: the first destructor to run takes the table away from the other.
struct AssistModel : PartsModel {
  explicit AssistModel(bool playstation = false) : PartsModel(playstation) {
    m->host_shortcut_names = kNames;
    m->host_shortcut_count = 3;
    for (int i = 0; i < 3; ++i) {
      m->host_shortcut_default_keys[i] = kDefaultKeys[i];
      m->host_shortcut_default_pads[i] = kDefaultPads[i];
      m->settings.assist_keys[i] = 4 + i;       // A, B, C
      m->settings.assist_pads[i] = 10 + i;
    }
    // Copy the default table before replacing one entry, so the remaining input operations keep
    // their usual behaviour.
    g_ops = *launcher_default_input_ops();
    g_ops.set_psx_shortcut_key = record_key;
    launcher_set_input_ops(&g_ops);
    // The list is shared by all tests and by the rounds of a loop; without clearing it, the writes
    // of an earlier model would be counted again.
    g_written.clear();
  }
  // Without this the recording table would stay installed for later tests in the same process.
  ~AssistModel() { launcher_set_input_ops(nullptr); }
};

TEST(ShortcutTable, LockedControlShowsSeeHotkeysAndKeepsItsControllerButton) {
  AssistModel a;
  a.m->assist_lock_mask = 1u;  // control 0 keeps its key
  PartsPage page;
  auto body = [&] { draw_shortcut_table(a.m, &parts_theme(), "assist_binds", 0, true); };
  page.frame(body);
  EXPECT_TRUE(page.drew("HOST SHORTCUTS"));
  EXPECT_TRUE(page.drew("See Hotkeys"));
  // The newlines ask for a drawn text that is exactly A; a bare A would also match inside a longer
  // text such as the column title Action.
  EXPECT_FALSE(page.drew("\nA\n")) << page.text();
  ImRect r;
  EXPECT_FALSE(page.rect("A", &r)) << "no keyboard button for the locked control";
  // Control 1 has key code 4 + 1 = 5, shown as B, and its bit is clear in the mask, so it keeps a
  // button.
  ASSERT_TRUE(page.rect("B", &r));
  char pad_text[112];
  // Code 10 is the pad binding of control 0. Its text comes from the function that names pad
  // buttons, so the test does not depend on the wording.
  pad_shortcut_code_text(a.m, 10, pad_text, sizeof pad_text);
  page.click(pad_text, body);
  EXPECT_TRUE(a.m->capture_active && a.m->capture_assist && a.m->capture_pad);
  EXPECT_EQ(a.m->capture_button, 0);
  EXPECT_TRUE(page.drew("[ press a button... ]"));
  EXPECT_TRUE(page.drew("Listening... (Esc cancels, Backspace unbinds)"));
  // End the pad capture first, so that the state checked below comes from the click on B alone.
  launcher_cancel_capture(a.m);
  page.click("B", body);
  EXPECT_TRUE(a.m->capture_active && !a.m->capture_pad);
  EXPECT_EQ(a.m->capture_button, 1);
  EXPECT_TRUE(page.drew("[ press a key... ]"));
}

TEST(ShortcutTable, AllKeysLockedWithoutControllerLeavesTheActionColumnAndTheNote) {
  AssistModel a(true);  // PlayStation: player 1 on the keyboard has no pad shortcuts
  a.m->assist_all_locked = 1;
  launcher_set_player_source(a.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // A precondition of the test: with pad shortcuts available the Controller column would be drawn
  // and the note would not.
  ASSERT_FALSE(launcher_pad_shortcuts_available(a.m));
  PartsPage page;
  page.frame([&] { draw_shortcut_table(a.m, &parts_theme(), "controller_shortcuts", 0, true); });
  EXPECT_TRUE(page.drew("CONTROLLER SHORTCUTS"));
  EXPECT_TRUE(page.drew("Action"));
  EXPECT_FALSE(page.drew("Keyboard"));
  // The newline limits the match to a text that ends in this word, which is the column title; the
  // note may use the word within a sentence.
  EXPECT_FALSE(page.drew("Controller\n"));
  EXPECT_TRUE(page.drew(launcher_pad_shortcuts_hidden_text(a.m)));
  // Menu is the last row, so a note found after it follows the whole table. A missing note would
  // give npos and pass this comparison, which is why its presence is checked first.
  EXPECT_GT(page.text().find(launcher_pad_shortcuts_hidden_text(a.m)), page.text().find("Menu"))
      << "the note follows the table";
}

TEST(ShortcutTable, ResetWritesEveryKeyUnlessAllAreLocked) {
  // Pads go back to their defaults in both rounds. Keys depend on the lock: round 0 expects the
  // writes (0, 20), (1, 21), (2, 22) in that order, round 1 expects none.
  for (int locked : {0, 1}) {
    AssistModel a;
    a.m->assist_all_locked = locked;
    PartsPage page;
    auto body = [&] { draw_shortcut_table(a.m, &parts_theme(), "assist_binds", 0, true); };
    page.frame(body);
    page.click("Reset Host Shortcuts", body);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.m->settings.assist_pads[i], kDefaultPads[i]) << "pad " << i;
    if (locked) {
      EXPECT_TRUE(g_written.empty()) << "no key written while every key is locked";
      for (int i = 0; i < 3; ++i) EXPECT_EQ(a.m->settings.assist_keys[i], 4 + i);
    } else {
      ASSERT_EQ(g_written.size(), 3u);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(g_written[i], std::make_pair(i, kDefaultKeys[i]));
    }
  }
}

TEST(ShortcutTable, RowLimitAndNothingWithoutControls) {
  AssistModel a;
  PartsPage page;
  // The limit 2 keeps Rewind and Turbo and drops the third row; a limit of 0, as in the other
  // tests, shows every row. The final false leaves out the reset button.
  page.frame([&] { draw_shortcut_table(a.m, &parts_theme(), "t", 2, false); });
  EXPECT_TRUE(page.drew("Turbo"));
  EXPECT_FALSE(page.drew("Menu"));
  EXPECT_FALSE(page.drew("Reset"));
  a.m->host_shortcut_count = 0;
  page.frame([&] { draw_shortcut_table(a.m, &parts_theme(), "t", 0, true); });
  EXPECT_FALSE(page.drew("SHORTCUTS"));
}

// Gives each hotkey a label of its own, K0, K1 and so on, so a button can be found by its index
// and no two count as duplicates.
void label_hotkeys(LauncherModel* m) {
  for (int i = 0; i < LAUNCHER_HOTKEYS; ++i) std::snprintf(m->hotkey_labels[i], LAUNCHER_LABEL_SIZE, "K%d", i);
}

TEST(HotkeysPage, ThisTitleWithOpenGlListsFourteenShortcuts) {
  PartsModel s(false, true);
  label_hotkeys(s.m);
  PartsPage page;
  page.frame([&] { draw_hotkeys_page(s.m, &parts_theme()); });
  std::vector<int> listed;
  for (int i = 0; i < LAUNCHER_HOTKEYS; ++i) {
    ImRect r;
    if (page.rect("K" + std::to_string(i), &r)) listed.push_back(i);
  }
  EXPECT_EQ(listed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 20}));
  EXPECT_TRUE(page.drew("Screenshot"));
  EXPECT_FALSE(page.drew("Solar level up"));
  PartsModel plain;
  // Bits 0 to 10 make 0x7FF and bits 14 and 15 make 0xC000, together 0xC7FF. The list above has
  // one entry more, 20, so that is the one that needs OpenGL output.
  EXPECT_EQ(hotkeys_shown_mask(plain.m), 0xC7FFu) << "without OpenGL output: no screenshot";
}

TEST(HotkeysPage, PressStartsTheCaptureAndTheButtonListensInAccent) {
  PartsModel s(false, true);
  label_hotkeys(s.m);
  PartsPage page;
  auto body = [&] { draw_hotkeys_page(s.m, &parts_theme()); };
  page.frame(body);
  page.click("K4", body);
  EXPECT_TRUE(s.m->capture_shortcut);
  EXPECT_EQ(s.m->capture_shortcut_index, 4);
  page.hover_at(ImVec2(1390, 890), 1, body);  // off the button: its plain colour
  ImRect r;
  ASSERT_TRUE(page.rect("[ press... ]", &r));
  EXPECT_GT(page.vertices_in(r, qvx_color_u32(parts_theme().accent)), 0);
}

TEST(HotkeysPage, DuplicateKeysAreMarkedEachNamingTheOther) {
  PartsModel s(false, true);
  label_hotkeys(s.m);
  std::snprintf(s.m->hotkey_labels[0], LAUNCHER_LABEL_SIZE, "F11");
  std::snprintf(s.m->hotkey_labels[2], LAUNCHER_LABEL_SIZE, "F11");
  // Shortcuts 3 and 4 now have equal labels, both empty. Equal empty labels must not count as a
  // shared key, so both are expected to give -1 below.
  s.m->hotkey_labels[3][0] = 0;
  s.m->hotkey_labels[4][0] = 0;
  std::snprintf(s.m->hotkey_labels[5], LAUNCHER_LABEL_SIZE, "(unbound)");
  std::snprintf(s.m->hotkey_labels[12], LAUNCHER_LABEL_SIZE, "K1");  // not shown on this title
  const uint32_t shown = hotkeys_shown_mask(s.m);
  EXPECT_EQ(hotkey_duplicate_of(s.m, shown, 0), 2);
  EXPECT_EQ(hotkey_duplicate_of(s.m, shown, 2), 0);
  // Shortcut 1 has the same label as 12, but bit 12 is not in the shown mask, so there is no
  // duplicate to report.
  for (int i : {1, 3, 4, 5}) EXPECT_EQ(hotkey_duplicate_of(s.m, shown, i), -1) << i;

  PartsPage page;
  auto body = [&] { draw_hotkeys_page(s.m, &parts_theme()); };
  page.frames(3, body);  // the table's columns settle
  const ImU32 warn = qvx_color_u32(parts_theme().warn);
  ImRect k1;
  ASSERT_TRUE(page.rect("K1", &k1));
  EXPECT_EQ(page.vertices_in(k1, warn), 0);
  // Both F11 buttons share the label; the last drawn is shortcut 2's.
  ImRect f11;
  ASSERT_TRUE(page.rect("F11", &f11));
  EXPECT_GT(page.vertices_in(f11, warn), 0);
  // The label resolves to shortcut 2's button, so the hint names the other holder of the key,
  // shortcut 0.
  page.hover("F11", 40, body);
  EXPECT_TRUE(page.drew("Also assigned to Fullscreen"));
}

TEST(HotkeysPage, PageWidthGivesOneOrThreeColumns) {
  for (auto [width, same_row] : {std::pair<float, bool>{500, false}, {840, true}}) {
    PartsModel s;
    label_hotkeys(s.m);
    PartsPage page(width, 800);
    page.frames(3, [&] { draw_hotkeys_page(s.m, &parts_theme()); });
    ImRect k0, k1, k2, k3;
    ASSERT_TRUE(page.rect("K0", &k0) && page.rect("K1", &k1) && page.rect("K2", &k2) && page.rect("K3", &k3));
    // Equal top edges mean the same row. Checking both K1 and K2 also rules out two columns, where
    // K1 would be level with K0 and K2 would not.
    EXPECT_EQ(k0.Min.y == k1.Min.y, same_row) << width;
    EXPECT_EQ(k0.Min.y == k2.Min.y, same_row) << width;
    EXPECT_GT(k3.Min.y, k0.Min.y) << "a fourth column never exists";
  }
}

TEST(HotkeysPage, EveryKeyCellIsWholeAtEveryPageWidthAndTextSize) {
  // The launcher's faces are larger than the kit's: its names are wider.
  for (float text_scale : {1.0f, 1.6f})
  for (float width = 400; width <= 900; width += 20) {
    SCOPED_TRACE(std::to_string(width) + " wide, text x" + std::to_string(text_scale));
    PartsModel s(false, true);
    label_hotkeys(s.m);
    PartsPage page(width, 800);
    ImGui::GetIO().FontGlobalScale = text_scale;
    // Measured inside the frame, where ImGui has a current font with the text scale applied.
    float widest = 0;
    page.frames(3, [&] {
      draw_hotkeys_page(s.m, &parts_theme());
      for (int i = 0; i < LAUNCHER_HOTKEYS; ++i)
        if (hotkeys_shown_mask(s.m) >> i & 1u) widest = std::max(widest, ImGui::CalcTextSize(host_shortcut_name(i)).x);
    });
    std::vector<ImRect> keys;
    for (int i = 0; i < LAUNCHER_HOTKEYS; ++i) {
      ImRect r;
      // The shift binds tighter than &, and & tighter than &&, so this reads ((mask >> i) & 1) &&
      // rect.
      if (hotkeys_shown_mask(s.m) >> i & 1u && page.rect("K" + std::to_string(i), &r)) keys.push_back(r);
    }
    ASSERT_FALSE(keys.empty());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_LE(keys[i].Max.x, width) << "key " << i << " runs past the page";
      // The next key of the row has its name in front of it: this key ends
      // before that name begins.
      if (i + 1 < keys.size() && keys[i + 1].Min.y == keys[i].Min.y) {
        // The widest name of all stands for the neighbour's own, which makes the check stricter
        // than the drawing needs. With a widest name of 120 and the next key starting at 300, this
        // key has to end at 180 or before.
        EXPECT_LE(keys[i].Max.x + widest, keys[i + 1].Min.x) << "key " << i << " runs into the next name";
      }
    }
    ImGui::GetIO().FontGlobalScale = 1.0f;
  }
}

TEST(AssistToolsPage, SpeedSliderOnlyWithASmallStepAndARange) {
  struct Case {
    int32_t step, min, max;
    bool slider;
  };
  // The first two cases differ in the step alone, 1 against 2. The third has a small step but min
  // equals max, so there is nothing to slide over. The last shows that a step of 0 and a range of
  // one are enough.
  for (const Case c : {Case{1, 2, 8, true}, Case{2, 2, 8, false}, Case{1, 8, 8, false}, Case{0, 3, 4, true}}) {
    AssistModel a;
    a.m->fast_forward_step = c.step;
    a.m->fast_forward_min = c.min;
    a.m->fast_forward_max = c.max;
    PartsPage page;
    page.frame([&] { draw_assist_tools_page(a.m, &parts_theme()); });
    EXPECT_EQ(page.drew("FAST-FORWARD SPEED"), c.slider) << c.step << " " << c.min << " " << c.max;
    EXPECT_TRUE(page.drew("Enable Assist Tools / Cheats"));
    EXPECT_FALSE(page.drew("HOST SHORTCUTS")) << "no binding editor offered";
  }
  AssistModel a;
  // This flag brings in the binding editor that the cases above expect to be absent. The heading
  // word then changes both its title and the text of its reset button from host shortcuts to
  // assist controls.
  a.m->host_managed_binds = 1;
  a.m->assist_heading_word = 1;
  PartsPage page;
  auto body = [&] { draw_assist_tools_page(a.m, &parts_theme()); };
  page.frame(body);
  EXPECT_TRUE(page.drew("ASSIST CONTROLS"));
  EXPECT_TRUE(page.drew("Reset Assist Controls"));
  page.click("Enable Assist Tools / Cheats", body);
  EXPECT_EQ(a.m->settings.assist_tools_enabled, 1);
}

}  // namespace
