// The binding grid, its auto-map series (the machine alone and drawn) and
// the PlayStation tables on a headless page.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "imgui.h"
#include "input/profile_backends.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/model/players.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/controller/binding_tables.h"
#include "launcher/pages/parts/shortcuts.h"
#include "tests/launcher/pages/controller/controller_pages_models.h"

namespace {

// Adds a known set of keys and two replaced input operations to the directory fixture. The
// replacements are plain function pointers and cannot capture, so they talk to the tests through
// the static members.
class BindingTables : public ControllerPagesDir {
 protected:
  void SetUp() override {
    ControllerPagesDir::SetUp();
    // The twelve keys all differ, which lets a test find a cell by its key's label. Other tests
    // lean on single entries: K is button A, and neither P nor L plays a button until a test binds
    // it.
    write(path("keybinds.ini"),
          "[player1]\nup = T\ndown = G\nleft = F\nright = H\na = K\nb = J\nx = I\ny = U\nl = Q\nr = E\n"
          "start = Return\nselect = Z\n");
    // Starts from the default operations so that only the two entries below change. The copy is a
    // member, so it lives as long as the test body that uses it.
    ops_ = *launcher_default_input_ops();
    ops_.gamepad_is_idle = [](uint32_t) { return g_idle ? 1 : 0; };
    // Records the request and binds nothing. A code of 0 is how a cleared binding arrives here.
    ops_.set_keyboard_key_bind = [](LauncherModel*, int player, int button, int slot, int code) {
      g_cleared.push_back({player, button, slot, code});
    };
    launcher_set_input_ops(&ops_);
    // Statics keep their values from one test to the next, so both are set again before each test.
    g_idle = true;
    g_cleared.clear();
  }
  static inline bool g_idle = true;
  static inline std::vector<std::vector<int>> g_cleared;
  LauncherInputOps ops_{};
};

// A key chosen for a button that a hotkey had is named on the page with
// the hotkey as the Hotkeys tab names it, the player's only word that it no
// longer fires; the next key chosen, one no hotkey has, takes the line away.
TEST_F(BindingTables, AKeyTakenFromAHotkeyIsNamedOnThePage) {
  // P belongs to two hotkeys, and both must be named in the one message. F3 stays with the second
  // hotkey, yet that hotkey is still named, because the message is about the key and not about a
  // hotkey left without keys.
  write(path("config.ini"), "[KeyMap]\nPauseDimmed = p\nDisplayPerf = p, F3\n");
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  // Keeps whatever the bind prints on stderr out of the test's output; the text is thrown away.
  testing::internal::CaptureStderr();
  set_key_bind(s.m, 1, 4, SDL_SCANCODE_P);  // button A
  testing::internal::GetCapturedStderr();
  page.frames(2, body);
  EXPECT_TRUE(page.drew("The key 'P' now plays a button; the hotkeys Pause (dimmed), FPS readout no longer have "
                        "it (Settings, Hotkeys)"))
      << page.text();
  // L is in neither the hotkeys nor the button keys, so this bind takes nothing and has to remove
  // the line left by the one before.
  set_key_bind(s.m, 1, 5, SDL_SCANCODE_L);
  page.frames(2, body);
  EXPECT_FALSE(page.drew("now plays a button")) << page.text();
}

// A hotkey on a keyboard player's key, as the files give it, is named on
// the Hotkeys tab: in the game the key plays the button and the hotkey
// never fires there. A player on a pad has no such key.
TEST_F(BindingTables, TheHotkeysTabNamesAHotkeyWhoseKeyPlaysAButton) {
  // K is player 1's A in the fixture's keybinds. The first hotkey has it plain and is named even
  // though F3 would still fire it; the second needs Shift with it, which is a different press and
  // gives no warning.
  write(path("config.ini"), "[KeyMap]\nPauseDimmed = k, F3\nDisplayPerf = Shift+k\n");
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_hotkeys_page(s.m, &parts_theme()); };
  const char* const line = "Pause (dimmed): its key plays player 1's A, so it does not fire on it (Controller, Configure)";
  s.m->settings.input_source[0] = LAUNCHER_SOURCE_KEYBOARD;
  page.frames(2, body);
  EXPECT_TRUE(page.drew(line)) << page.text();
  EXPECT_FALSE(page.drew("FPS readout: its key")) << "a chord is no play key";
  // Only the input source changes here. The files still give the same clash, so the line has to
  // depend on whether the player uses the keyboard.
  s.m->settings.input_source[0] = LAUNCHER_SOURCE_GAMEPAD;
  page.frames(2, body);
  EXPECT_FALSE(page.drew(line)) << page.text();
}

// SNES buttons row by row in the grid.
const int kSnesRows[4][3] = {{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {3, 7, 11}};

// Buttons 0 to 3 fill the first column, 4 to 7 the second and 8 to 11 the third, so the second row
// on screen holds 1, 5 and 9. The test finds each cell by its label and compares positions.
TEST_F(BindingTables, SnesGridIsThreeByFourReadColumnByColumn) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  page.frames(3, body);
  EXPECT_TRUE(page.drew("INPUT BINDINGS - PLAYER 1")) << page.text();
  std::set<std::string> labels;
  for (int b = 0; b < 12; ++b) labels.insert(s.m->key_labels[0][b]);
  // Cells are looked up by label text, so two equal labels would make the position checks below
  // meaningless. The test stops here instead of going on.
  ASSERT_EQ(labels.size(), 12u) << "every key differs";
  for (int row = 0; row < 4; ++row) {
    ImRect cell[3];
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(page.rect(s.m->key_labels[0][kSnesRows[row][c]], &cell[c])) << row << c;
    EXPECT_EQ(cell[0].Min.y, cell[1].Min.y);
    EXPECT_EQ(cell[1].Min.y, cell[2].Min.y);
    EXPECT_LT(cell[0].Min.x, cell[1].Min.x);
    EXPECT_LT(cell[1].Min.x, cell[2].Min.x);
    if (row > 0) {
      ImRect above;
      ASSERT_TRUE(page.rect(s.m->key_labels[0][kSnesRows[row - 1][0]], &above));
      EXPECT_GT(cell[0].Min.y, above.Min.y);
    }
  }
  const std::string text = page.text();
  EXPECT_LT(text.find("Up"), text.find("Down")) << text;
}

// The list counts only when its length matches both the 3 x 4 cells and the number of buttons.
// Otherwise the layout goes by width alone. The 246 passed below acts as the width of one cell:
// 800 holds 3, 500 holds 2, 1000 holds 4, and 200 or 100, which hold none, still give 1. A width
// of 0 gives the list's own 3 columns.
TEST_F(BindingTables, OrderListIsUsedOnlyWhenItsLengthMatchesInTheColumnsTheWidthHolds) {
  const int32_t twelve[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  SystemDescriptor d{};
  d.index_table = twelve;
  d.index_count_a = 3;
  d.index_count_b = 4;
  struct Case {
    int length, buttons;
    float width;
    int columns;
    bool listed;
  } const cases[] = {
      {12, 12, 800, 3, true},   // the list's columns where they fit
      {12, 12, 500, 2, true},   // fewer where they do not, in the list's order
      {12, 12, 200, 1, true},
      {8, 12, 1000, 4, false},  // the old 0..7 table: width rule, at most 4
      {12, 10, 500, 2, false},  // fewer buttons than cells
      {12, 12, 0, 3, true},
      {8, 12, 100, 1, false},  // at least one column
  };
  for (const Case& c : cases) {
    d.index_table_length = c.length;
    const BindingGridLayout l = binding_grid_layout(&d, c.buttons, c.width, 246);
    EXPECT_EQ(l.order != nullptr, c.listed) << c.length << " " << c.buttons;
    EXPECT_EQ(l.columns, c.columns) << c.length << " " << c.buttons << " " << c.width;
    EXPECT_EQ(l.total, c.buttons);
    // Walks the whole grid, empty cells included, which come back as a negative button. No cell
    // may name a button past the count, and with the list in use the set must reach the full
    // count, so a narrower grid cannot drop buttons.
    std::set<int> shown;
    for (int i = 0; i < l.columns * l.rows; ++i) {
      const int b = binding_grid_cell_button(l, i);
      EXPECT_LT(b, c.buttons) << i;
      if (b >= 0) shown.insert(b);
    }
    if (c.listed) {
      EXPECT_EQ((int)shown.size(), c.buttons) << "every button in a cell, at width " << c.width;
    }
    // A step equal to the button count lies past the last button and gives -1.
    EXPECT_EQ(binding_grid_step_button(l, c.buttons), -1);
  }
  // N64's 8 entries for 3 x 6 cells: the grid never reads past them.
  const SystemDescriptor* n64 = launcher_system_profile("n64");
  // The list has 8 entries and the grid 18 buttons, so the order is dropped and the width rule
  // decides: 800 / 246 gives 3 columns, and 18 buttons then need 6 rows.
  const BindingGridLayout l = binding_grid_layout(n64, 18, 800, 246);
  EXPECT_EQ(l.order, nullptr);
  EXPECT_EQ(l.columns, 3);
  EXPECT_EQ(l.rows, 6);
  // Compares pointers: even at a width that holds a single column, the layout must use the
  // profile's own table and not a copy.
  EXPECT_EQ(binding_grid_layout(launcher_system_profile("snes"), 12, 100, 246).order,
            launcher_system_profile("snes")->index_table);
}

TEST_F(BindingTables, AClickArmsAKeyOrAPadCapture) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  page.frames(2, body);
  // The label shown in the cell is also what the test clicks on, so it is saved while the keyboard
  // is the source. Button 4 is A.
  const std::string a_key = s.m->key_labels[0][4];
  page.click(a_key, body);
  EXPECT_TRUE(s.m->capture_active && !s.m->capture_pad);
  EXPECT_EQ(s.m->capture_button, 4);
  EXPECT_TRUE(page.drew("[ press a key... ]"));
  EXPECT_TRUE(page.drew("Listening... (Esc cancels, Backspace unbinds)"));
  // Ends the key capture, so the flags checked after the next click can only come from that click.
  launcher_cancel_capture(s.m);

  use_named_gamepad(s.m, 0);
  page.frames(2, body);
  const std::string a_pad = s.m->pad_labels[0][4];
  // An empty label could not be found on the page, so the test stops here with a clear failure.
  ASSERT_FALSE(a_pad.empty());
  page.click(a_pad, body);
  EXPECT_TRUE(s.m->capture_active && s.m->capture_pad);
  EXPECT_EQ(s.m->capture_button, 4);
  EXPECT_TRUE(page.drew("[ press a button... ]"));
  EXPECT_FALSE(page.drew("[ press a key... ]"));
  launcher_cancel_capture(s.m);

  // A host that lets mouse buttons be bound (this title's bridge does).
  launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // With this flag set the waiting cell must offer a click as well as a key, so its prompt differs
  // from the "[ press a key... ]" seen above.
  s.m->mouse_buttons_bindable = 1;
  page.click(a_key, body);
  EXPECT_EQ(s.m->capture_button, 4);
  EXPECT_TRUE(page.drew("Press key or click")) << page.text();
}

// A player on the keyboard and a pad together (a first start's choice)
// binds both: the grid shows the pad's buttons or, chosen, the keys, and a
// click on a key arms a key capture.
TEST_F(BindingTables, KeyboardAndGamepadTogetherShowAndBindBoth) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD_GAMEPAD, 0, nullptr, nullptr);
  page.frames(2, body);
  ASSERT_TRUE(page.drew("Keyboard keys")) << page.text();
  // Both labels belong to button 4. The same button is therefore reached through either view, and
  // only capture_pad tells the two captures apart.
  const std::string a_pad = s.m->pad_labels[0][4], a_key = s.m->key_labels[0][4];
  ASSERT_FALSE(a_pad.empty());
  ImRect r;
  EXPECT_TRUE(page.rect(a_pad, &r)) << "the pad's buttons first";
  page.click("Keyboard keys", body);
  page.frames(2, body);
  ASSERT_TRUE(page.rect(a_key, &r)) << "then the keys" << page.text();
  page.click(a_key, body);
  EXPECT_TRUE(s.m->capture_active && !s.m->capture_pad) << "a key capture";
  EXPECT_EQ(s.m->capture_button, 4);
  launcher_cancel_capture(s.m);
  page.click("Controller buttons", body);
  page.frames(2, body);
  page.click(a_pad, body);
  EXPECT_TRUE(s.m->capture_active && s.m->capture_pad) << "and back to a pad capture";
  launcher_cancel_capture(s.m);
  // The chosen view should not carry over into the next test, which has its own model but runs in
  // the same process.
  binding_tables_reset_for_test();
}

TEST(AutoMapMachine, WaitsArmsAndStops) {
  struct Case {
    // The fields are the button count, pad mode, a capture already running, a pad connected, and
    // the pad released. The first two cases differ only in the last field, which is what turns
    // Wait into Capture.
    AutoMapFrame frame;
    int step;
    AutoMapAction action;
    // Wait leaves the step as it is, Capture hands out the current step and moves on by one, and
    // Stop sets the step to -1. A step equal to the count stops: after 11 is armed the step is 12,
    // and the next call ends the series.
    int armed, next_step;
  } const cases[] = {
      {{12, true, false, true, false}, 3, AutoMapAction::Wait, -1, 3},   // pad held
      {{12, true, false, true, true}, 3, AutoMapAction::Capture, 3, 4},  // released
      {{12, true, false, false, false}, 3, AutoMapAction::Capture, 3, 4},  // no pad connected
      {{12, false, false, true, false}, 3, AutoMapAction::Capture, 3, 4},  // keyboard mode ignores the pad
      {{12, false, true, true, true}, 3, AutoMapAction::Wait, -1, 3},    // a capture runs
      {{12, false, false, false, true}, 11, AutoMapAction::Capture, 11, 12},
      {{12, false, false, false, true}, 12, AutoMapAction::Stop, -1, -1},
      {{12, false, false, false, true}, -1, AutoMapAction::Stop, -1, -1},  // off stays off
  };
  for (const Case& c : cases) {
    GridAutoMap s{c.step, 0};
    // 99 is no valid answer, so Wait and Stop have to write -1 themselves to pass.
    int armed = 99;
    EXPECT_EQ(auto_map_next(&s, c.frame, &armed), c.action) << c.step;
    EXPECT_EQ(armed, c.armed) << c.step;
    EXPECT_EQ(s.step, c.next_step) << c.step;
  }
  // Twelve frames without a capture arm twelve buttons, the next stops.
  GridAutoMap s{0, 0};
  // The frame never reports a running capture, so each call arms the next button at once. The
  // thirteenth call finds step 12 of 12 and ends the loop.
  int armed = 0, captures = 0;
  while (auto_map_next(&s, {12, false, false, false, true}, &armed) == AutoMapAction::Capture) ++captures;
  EXPECT_EQ(captures, 12);
  EXPECT_EQ(s.step, -1);
}

TEST_F(BindingTables, AutoMapAllWalksTheTwelveCellsAndStops) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  page.click("Auto Map All", body);
  ImRect r;
  EXPECT_TRUE(page.rect("Cancel Auto Map", &r));
  // A step takes two frames here: the first arms the capture and the second shows its prompt. The
  // prompt counts from 1 while the step counts from 0, so step 0 reads "Auto Map 1/12".
  for (int step = 0; step < 12; ++step) {
    page.frame(body);
    ASSERT_TRUE(s.m->capture_active) << step;
    EXPECT_FALSE(s.m->capture_pad);
    EXPECT_EQ(s.m->capture_button, step) << "column by column through the list";
    page.frame(body);
    EXPECT_TRUE(page.drew("Auto Map " + std::to_string(step + 1) + "/12 - press " +
                          launcher_button_name(s.m, step)))
        << page.text();
    launcher_cancel_capture(s.m);  // as the event handler does after a key
  }
  // With the twelfth capture over there is no button left. The series must end by itself, arm
  // nothing more and give the button its first label back.
  page.frames(2, body);
  EXPECT_FALSE(s.m->capture_active);
  EXPECT_TRUE(page.rect("Auto Map All", &r));
  EXPECT_EQ(binding_grid_auto_map()->step, -1);
}

TEST_F(BindingTables, EscapeAndCancelStopAutoMap) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  page.click("Auto Map All", body);
  // Ends a capture that the click's frames may have armed, so that Escape is meant for the series
  // and not for a single button.
  launcher_cancel_capture(s.m);
  // The press and the release go into separate frames, so that one frame sees the key go down and
  // it is not still held during the second half of the test.
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
  page.frame(body);
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
  page.frame(body);
  EXPECT_EQ(binding_grid_auto_map()->step, -1);
  // The series may have armed a capture before it saw Escape. It is cleared so that the second run
  // starts with none.
  launcher_cancel_capture(s.m);
  page.click("Auto Map All", body);
  launcher_cancel_capture(s.m);
  page.click("Cancel Auto Map", body);
  EXPECT_EQ(binding_grid_auto_map()->step, -1);
}

TEST_F(BindingTables, PadModeAutoMapWaitsForTheControllerToBeReleased) {
  PartsModel s;
  load(s.m);
  use_named_gamepad(s.m, 0, 7);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  // The pad counts as held before the series starts, so even the first button has to wait.
  // Otherwise the button still held down could be taken as the answer.
  g_idle = false;
  page.click("Auto Map All", body);
  page.frames(3, body);
  EXPECT_FALSE(s.m->capture_active) << "no step while the pad is held";
  // Waiting must not use up a step; the series is still at button 0 and arms exactly that one
  // after the release.
  EXPECT_EQ(binding_grid_auto_map()->step, 0);
  EXPECT_TRUE(page.drew("Auto Map - release the controller to continue")) << page.text();
  g_idle = true;
  page.frames(2, body);
  EXPECT_TRUE(s.m->capture_active && s.m->capture_pad);
  EXPECT_EQ(s.m->capture_button, 0);
  EXPECT_TRUE(page.drew("Auto Map 1/12 - press Up on the controller")) << page.text();
}

// PlayStation buttons row by row in both tables.
const int kPsxRows[8][3] = {{0, 6, 8},    {1, 5, 9},    {2, 7, 10},   {3, 4, 11},
                            {16, 20, 14}, {17, 21, 15}, {18, 22, 12}, {19, 23, 13}};

TEST_F(BindingTables, PlayStationGamepadTableFollowsTheOrderMatrix) {
  PsxModel psx;
  use_named_gamepad(psx.m, 0);
  // Gives the 24 buttons names of their own, so that a label on the page identifies one cell.
  for (int b = 0; b < 24; ++b) std::snprintf(psx.m->pad_labels[0][b], LAUNCHER_LABEL_SIZE, "pad%d", b);
  PartsPage page;
  auto body = [&] { draw_binding_tables(psx.m, &parts_theme()); };
  page.frames(3, body);
  EXPECT_TRUE(page.drew("GAMEPAD BINDINGS - PLAYER 1")) << page.text();
  // Starts above the page so the first row passes the check; from then on each row must lie lower
  // than the one before it.
  float last_y = -1;
  // The matrix is in reading order while the numbers are button indices, so the second row on
  // screen shows pad1, pad5 and pad9.
  for (const auto& row : kPsxRows) {
    ImRect a, b, c;
    ASSERT_TRUE(page.rect("pad" + std::to_string(row[0]), &a));
    ASSERT_TRUE(page.rect("pad" + std::to_string(row[1]), &b));
    ASSERT_TRUE(page.rect("pad" + std::to_string(row[2]), &c));
    EXPECT_EQ(a.Min.y, b.Min.y);
    EXPECT_EQ(b.Min.y, c.Min.y);
    EXPECT_LT(a.Min.x, b.Min.x);
    EXPECT_LT(b.Min.x, c.Min.x);
    EXPECT_GT(a.Min.y, last_y);
    last_y = a.Min.y;
  }
  // Button 5 sits in the middle column of the second row. The click must arm the button's index
  // and not its place in the table, and the prompt names it as Circle.
  page.click("pad5", body);
  EXPECT_TRUE(psx.m->capture_active && psx.m->capture_pad);
  EXPECT_EQ(psx.m->capture_button, 5);
  EXPECT_TRUE(page.drew("Map an input to Circle (Esc cancels, Backspace unbinds)")) << page.text();
}

TEST_F(BindingTables, PlayStationKeyboardTableMarksTwiceBoundKeysAndClearsOnRightClick) {
  PsxModel psx;
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // Gives each primary key a label of its own and empties the alternates, so the only key bound
  // twice is the one set up below.
  for (int b = 0; b < 24; ++b) {
    std::snprintf(psx.m->key_labels[0][b], LAUNCHER_LABEL_SIZE, "k%d", b);
    psx.m->alt_key_labels[0][b][0] = 0;
  }
  std::snprintf(psx.m->key_labels[0][4], LAUNCHER_LABEL_SIZE, "Dup");  // Cross
  std::snprintf(psx.m->alt_key_labels[0][5], LAUNCHER_LABEL_SIZE, "Dup");  // Circle's alternate
  std::snprintf(psx.m->key_labels[0][7], LAUNCHER_LABEL_SIZE, "(unbound)");
  PartsPage page;
  auto body = [&] { draw_binding_tables(psx.m, &parts_theme()); };
  page.frames(3, body);
  EXPECT_TRUE(page.drew("KEYBOARD BINDINGS - PLAYER 1")) << page.text();
  EXPECT_TRUE(page.drew("yellow = bound more than once"));
  EXPECT_TRUE(page.drew("(unbound)")) << "an unbound primary";
  EXPECT_TRUE(page.drew("-")) << "an unbound alternate";
  // Colour is checked by counting the vertices of the warn colour inside a label's rectangle. k1
  // is bound once and must have none.
  const ImU32 warn = qvx_color_u32(parts_theme().warn);
  ImRect k1;
  ASSERT_TRUE(page.rect("k1", &k1));
  EXPECT_EQ(page.vertices_in(k1, warn), 0);
  // Both "Dup" buttons share the label; the one drawn last (Cross's
  // primary, in the row below Circle) carries the warn text.
  ImRect dup;
  ASSERT_TRUE(page.rect("Dup", &dup));
  EXPECT_GT(page.vertices_in(dup, warn), 0);
  // Hovering goes on long enough for the tooltip to appear. It names the other button that has the
  // key, not the one under the mouse.
  page.hover("Dup", 40, body);
  EXPECT_TRUE(page.drew("Also bound to: Circle")) << page.text();

  // Mouse button 1 is the right button in ImGui. The pointer is still over Cross's primary key
  // from the hover, so that is the binding to be cleared.
  ImGui::GetIO().AddMouseButtonEvent(1, true);
  page.frame(body);
  ImGui::GetIO().AddMouseButtonEvent(1, false);
  page.frame(body);
  ASSERT_FALSE(g_cleared.empty());
  // The record holds player, button, slot and code. Players count from 1 in it, although the label
  // arrays above start at 0, and the code 0 means no key.
  EXPECT_EQ(g_cleared[0], (std::vector<int>{1, 4, 0, 0})) << "player 1, Cross, primary, cleared";
}

TEST_F(BindingTables, AGamepadWithoutANamedPadGetsTheKeyboardTable) {
  PsxModel psx;
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_GAMEPAD, 3, nullptr, kTestGuid);
  // The source says gamepad, but with no name and an empty identity there is no pad whose buttons
  // could be shown. The page must then fall back to the keyboard table.
  psx.m->settings.gamepad_identity[0][0] = 0;
  PartsPage page;
  page.frames(2, [&] { draw_binding_tables(psx.m, &parts_theme()); });
  EXPECT_TRUE(page.drew("KEYBOARD BINDINGS - PLAYER 1")) << page.text();
  EXPECT_FALSE(page.drew("GAMEPAD BINDINGS"));
}

TEST_F(BindingTables, LoadFromFileWithAnIniThatIsNoProfileSaysSo) {
  PsxModel psx;
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  write(path("other.ini"), "[Sound]\nVolume = 3\n");
  PartsPage page;
  auto body = [&] { draw_binding_tables(psx.m, &parts_theme()); };
  page.frames(2, body);
  ImRect r;
  EXPECT_TRUE(page.rect("Load from file", &r));
  // Calls the completion directly, as the picker would with a chosen file, so no picker has to be
  // opened. The file is a proper ini without a player section, and the refusal must show up on the
  // page.
  completion_load_keyboard_profile(psx.m, 0)(path("other.ini").c_str());
  page.frame(body);
  EXPECT_TRUE(page.drew("Not a keybinds profile; keys unchanged.")) << page.text();
}

// "Load from file" opens among the saved profiles (the folder made when
// there is none yet), without the game image offered as the profile.
TEST_F(BindingTables, LoadFromFileStartsInTheProfilesFolder) {
  // The two variables choose the profiles folder and the built-in picker, whose state a test can
  // read. They belong to the whole process and are removed at the end.
  setenv("QUORVEX_KEYBOARD_PROFILES_DIR", path("profiles").c_str(), 1);
  setenv("QUORVEX_BUILTIN_FILE_PICKER", "1", 1);
  PartsModel s;
  load(s.m);
  write(path("game.sfc"), std::string(32768, '\0'));
  // Gives the model a game image that exists on disk, so there is one the picker could wrongly
  // offer as the file name.
  std::snprintf(s.m->game_image_path, sizeof s.m->game_image_path, "%s", path("game.sfc").c_str());
  launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  PartsPage page;
  auto body = [&] { draw_binding_tables(s.m, &parts_theme()); };
  page.frames(2, body);
  ASSERT_TRUE(page.drew("Load from file")) << page.text();
  const std::string profiles = keyboard_profiles_dir(s.m);
  // rfind with position 0 matches only at the start, so this asks whether the folder lies inside
  // the one the variable names.
  ASSERT_EQ(profiles.rfind(path("profiles"), 0), 0u) << profiles;
  page.click("Load from file", body);
  const BuiltinBrowserState& b = builtin_browser_state();
  EXPECT_TRUE(b.open);
  EXPECT_EQ(std::string(b.folder), profiles);
  EXPECT_STREQ(b.file_name, "");
  EXPECT_TRUE(exists(profiles));
  // The browser's state is shared by the whole process. Without this reset it would still be open
  // for the next test.
  builtin_browser_state() = BuiltinBrowserState{};
  unsetenv("QUORVEX_BUILTIN_FILE_PICKER");
  unsetenv("QUORVEX_KEYBOARD_PROFILES_DIR");
}

}  // namespace
