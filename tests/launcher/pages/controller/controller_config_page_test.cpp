// The controller configuration page on a headless page: the SNES profile
// buttons and their config.ini section, the rename dialog, the dead zone's
// range, the sections a title offers, and every draw over the three models.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/controller_config_page.h"
#include "launcher/pages/controller/controller_page.h"
#include "launcher/pages/controller/peripherals.h"
#include "launcher/pages/controller/shortcut_bindings.h"
#include "launcher/pages/page_draws.h"
#include "tests/launcher/pages/controller/controller_pages_models.h"

namespace {

// Adds a reader for one controller's part of the saved config.ini. Other sections such as
// [GamepadMap] use the same key names, so searching the whole file for "Controls =" could match
// the wrong one.
class ControllerConfig : public ControllerPagesDir {
 protected:
  // The text between "[Controller.<GUID>]" and the next section.
  std::string section() const {
    const std::string text = ini();
    const std::string head = std::string("[Controller.") + kTestGuid + "]\n";
    const size_t at = text.find(head);
    if (at == std::string::npos) return "";
    const size_t end = text.find("\n[", at + head.size());
    // The count runs up to and including the line break before the next section, so the last entry
    // keeps its line end and a search for "Name = Blue\n" can match it. With a 10 character head
    // at position 0 and that break at 15, the count is 15 + 1 - 0 - 10 = 6, which is "A = 1\n". If
    // no section follows, the rest of the file is taken.
    return text.substr(at + head.size(), end == std::string::npos ? std::string::npos : end + 1 - at - head.size());
  }
};

TEST_F(ControllerConfig, KeyboardSourceDrawsTheProfileButtonsDisabledWithoutTooltips) {
  PartsModel s;
  load(s.m);
  launcher_set_player_source(s.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  PartsPage page;
  auto body = [&] { draw_controller_config_page(s.m, &parts_theme()); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("CONTROLLER - PLAYER 1")) << page.text();
  for (const char* b : {"Save Profile", "Rename", "Delete Profile"}) {
    ImRect r;
    // The buttons must still be on the page: without a gamepad they are disabled, not hidden.
    ASSERT_TRUE(page.rect(b, &r)) << b;
  }
  page.hover("Save Profile", 60, body);
  EXPECT_FALSE(page.drew("Store this controller's mapping")) << page.text();
  // Clicks on disabled buttons must do nothing. No dialog opens and no section for the controller
  // appears in the file.
  page.click("Save Profile", body);
  page.click("Rename", body);
  EXPECT_FALSE(page.drew("Display name for this controller:"));
  EXPECT_EQ(section(), "") << ini();
}

TEST_F(ControllerConfig, NamedGamepadSavesRenamesAndForgetsItsProfile) {
  PartsModel s;
  load(s.m);
  use_named_gamepad(s.m, 0, 7, "Pad One");
  // A number set only for this test, so finding 23 in the file shows that the player's own dead
  // zone was saved.
  s.m->settings.dead_zone[0] = 23;
  PartsPage page;
  auto body = [&] { draw_controller_config_page(s.m, &parts_theme()); };
  page.hover("Save Profile", 60, body);
  EXPECT_TRUE(page.drew("Store this controller's mapping, name and deadzone")) << page.text();
  page.click("Save Profile", body);
  // A copy of the section as it stands after the save; the rename and the delete below change the
  // file again.
  const std::string saved = section();
  EXPECT_NE(saved.find("Controls = DpadUp, DpadDown, DpadLeft, DpadRight, B, A, Y, X, Lb, Rb, Start, Back\n"),
            std::string::npos)
      << ini();
  EXPECT_NE(saved.find("Deadzone = 23\n"), std::string::npos) << ini();
  EXPECT_NE(saved.find("Name = Pad One\n"), std::string::npos) << ini();

  page.click("Rename", body);
  ASSERT_TRUE(page.drew("Display name for this controller:")) << page.text();
  ImGuiIO& io = ImGui::GetIO();
  // Empty the field: OK stays disabled, Enter does nothing.
  page.click("##snes_rename_pad", body);
  // Ctrl+A and Backspace select and remove the text in the field. Each key goes down before a
  // frame and up after it, since ImGui acts on what it sees during a frame.
  io.AddKeyEvent(ImGuiMod_Ctrl, true);
  io.AddKeyEvent(ImGuiKey_A, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_A, false);
  io.AddKeyEvent(ImGuiMod_Ctrl, false);
  io.AddKeyEvent(ImGuiKey_Backspace, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_Backspace, false);
  page.frame(body);
  page.click("OK", body);
  io.AddKeyEvent(ImGuiKey_Enter, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_Enter, false);
  page.frames(2, body);
  EXPECT_TRUE(page.drew("Display name for this controller:")) << "still open";
  EXPECT_STREQ(s.m->player_device_name[0], "Pad One");
  // The field needs the focus again after the tries with OK and Enter. It is empty by now, so the
  // typed text becomes the whole name.
  page.click("##snes_rename_pad", body);
  io.AddInputCharactersUTF8("Blue");
  page.frame(body);
  page.click("OK", body);
  EXPECT_FALSE(page.drew("Display name for this controller:"));
  EXPECT_STREQ(s.m->player_device_name[0], "Blue");
  // The rename reaches both the model and the file without another Save Profile. NameCustom = 1
  // marks the name as the player's own.
  EXPECT_NE(section().find("Name = Blue\n"), std::string::npos) << ini();
  EXPECT_NE(section().find("NameCustom = 1\n"), std::string::npos) << ini();

  page.click("Delete Profile", body);
  // Forgetting keeps the keys and blanks their values, and NameCustom goes back to 0, so the
  // section still exists afterwards.
  const std::string forgotten = section();
  EXPECT_NE(forgotten.find("Controls = \n"), std::string::npos) << ini();
  EXPECT_NE(forgotten.find("Name = \n"), std::string::npos) << ini();
  EXPECT_NE(forgotten.find("Deadzone = \n"), std::string::npos) << ini();
  EXPECT_NE(forgotten.find("NameCustom = 0\n"), std::string::npos) << ini();
  EXPECT_NE(ini().find("[GamepadMap]\nControls = DpadUp"), std::string::npos) << "the mapping in use stays";
}

TEST_F(ControllerConfig, DeadZoneAboveFiftyKeepsTheWideRange) {
  // The slider's upper end depends on the value it starts with. At 51 the range goes up to 100,
  // while at 50 it ends at 50, so a stored value above fifty is not cut just by being shown.
  for (auto [start, top] : {std::pair<int, int>{51, 100}, {50, 50}}) {
    PartsModel s;
    load(s.m);
    s.m->settings.dead_zone[0] = start;
    PartsPage page;
    auto body = [&] { draw_controller_config_page(s.m, &parts_theme()); };
    page.frames(2, body);
    ImRect r;
    ASSERT_TRUE(page.rect("##dz", &r));
    ImGuiIO& io = ImGui::GetIO();
    // One pixel inside the right edge, where a click sets the slider to its maximum. The move gets
    // a frame of its own before the press, so that the slider is already hovered when the button
    // goes down.
    io.AddMousePosEvent(r.Max.x - 1, r.GetCenter().y);
    page.frame(body);
    io.AddMouseButtonEvent(0, true);
    page.frame(body);
    io.AddMouseButtonEvent(0, false);
    page.frame(body);
    EXPECT_EQ(s.m->settings.dead_zone[0], top) << start;
  }
}

TEST_F(ControllerConfig, SnesPageHasNoShortcutPanel) {
  PartsModel s;
  load(s.m);
  PartsPage page;
  page.frames(2, [&] { draw_controller_config_page(s.m, &parts_theme()); });
  EXPECT_TRUE(page.drew("INPUT BINDINGS - PLAYER 1"));
  EXPECT_FALSE(page.drew("SHORTCUTS")) << page.text();
  EXPECT_FALSE(page.drew("MOUSE"));
  EXPECT_FALSE(page.drew("ZAPPER"));
}

TEST_F(ControllerConfig, MouseCombosListNoneAndTheProfileButtons) {
  RichModel rich;
  launcher_set_player_source(rich.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // -1 is a mouse button without a binding, which the combo has to show as "None".
  rich.m->settings.mouse_buttons[2] = -1;
  PartsPage page;
  auto body = [&] { draw_controller_config_page(rich.m, &parts_theme()); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("Left click"));
  EXPECT_TRUE(page.drew("Middle click"));
  // The middle click's combo: "None" and every N64 button.
  click_combo(page, "cfg_mouse", {2}, "##mbtn", body);
  EXPECT_TRUE(page.drew("None")) << page.text();
  EXPECT_TRUE(page.drew("C-Right")) << page.text();
  page.click("D-Up", body);
  // Choosing an entry stores the N64 button's index, so the value goes from -1 to 4 for D-Up.
  EXPECT_EQ(rich.m->settings.mouse_buttons[2], 4);
}

TEST_F(ControllerConfig, GyroMeterWithTheKeyboardIsCentredAndSaysNoController) {
  RichModel rich;
  launcher_set_player_source(rich.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  // The reading can be asked for without drawing, so the caption and the output are checked here
  // before the page shows them.
  const GyroReading r = gyro_reading(rich.m);
  EXPECT_STREQ(r.caption, "No gyro controller detected");
  EXPECT_EQ(r.output, 0.0f);
  PartsPage page;
  page.frames(2, [&] { draw_controller_config_page(rich.m, &parts_theme()); });
  EXPECT_TRUE(page.drew("No gyro controller detected"));
  EXPECT_TRUE(page.drew("Output +0 / 1536   Sensor +0.00 rad/s")) << page.text();
  ImRect meter;
  ASSERT_TRUE(page.rect("##gyro_meter", &meter));
  // The marker (warn without a sensor) stands at the meter's centre.
  const float centre = meter.GetCenter().x;
  const ImRect middle(ImVec2(centre - 2, meter.Min.y), ImVec2(centre + 2, meter.Max.y));
  EXPECT_GT(page.vertices_in(middle, qvx_color_u32(parts_theme().warn)), 0);
  // The strip runs from the meter's left end to 8 pixels before its centre. A marker moved to the
  // left would put warn-coloured vertices into it.
  const ImRect side(ImVec2(meter.Min.x + 2, meter.Min.y), ImVec2(centre - 8, meter.Max.y));
  EXPECT_EQ(page.vertices_in(side, qvx_color_u32(parts_theme().warn)), 0);

  // A gyro pad of player 1: its rate through the sensitivity, clamped.
  launcher_set_player_source(rich.m, 0, LAUNCHER_SOURCE_GAMEPAD, 5, "Motion Pad", kTestGuid);
  // This is the shared list of connected pads. The entry is cleared before it is filled, and its
  // id 5 matches the id just given to player 1, which is how the reading can find the pad.
  LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  pads->count = 1;
  pads->entries[0] = GamepadInfo{};
  pads->entries[0].id = 5;
  std::snprintf(pads->entries[0].name, sizeof pads->entries[0].name, "Motion Pad");
  pads->entries[0].gyro_valid = 1;
  pads->entries[0].gyro = 2.0f;
  rich.m->settings.gyro_sensitivity = 1.0f;
  // 2 rad/s at sensitivity 1 gives -256, so each rad/s counts 128 with the sign turned round. The
  // 100 rad/s below would give -12800 and is held at -1536, the limit the page shows.
  EXPECT_FLOAT_EQ(gyro_reading(rich.m).output, -256.0f);
  EXPECT_STREQ(gyro_reading(rich.m).caption, "Motion Pad");
  pads->entries[0].gyro = 100.0f;
  EXPECT_FLOAT_EQ(gyro_reading(rich.m).output, -1536.0f);
  // The pad is still connected and selected, so the caption must speak of a missing sensor and not
  // of a missing controller.
  pads->entries[0].gyro_valid = 0;
  EXPECT_STREQ(gyro_reading(rich.m).caption, "Selected controller has no gyro sensor");
}

TEST_F(ControllerConfig, CameraSectionIsDrawnOnceForTwoCameraFeatures) {
  RichModel rich;
  PartsPage page;
  auto body = [&] { draw_controller_config_page(rich.m, &parts_theme()); };
  page.frames(2, body);
  const std::string text = page.text();
  const size_t first = text.find("Toggle Voxel 3D");
  ASSERT_NE(first, std::string::npos) << text;
  // Searches again from just after the first match. Two features ask for the camera section, and
  // drawing it once for each would show the line twice.
  EXPECT_EQ(text.find("Toggle Voxel 3D", first + 1), std::string::npos) << "one section";
  EXPECT_TRUE(page.drew("Right stick left"));
  // Each row now has just one of its two flags set, so no feature is both enabled and asking for
  // the camera.
  rich.camera.rows = {{false, true}, {true, false}};
  page.frames(2, body);
  EXPECT_FALSE(page.drew("Toggle Voxel 3D")) << "no enabled feature asks for it";
}

TEST_F(ControllerConfig, ZapperSwitchesToggle) {
  PartsModel rich;  // a short page: the Zapper's panel within the display
  load(rich.m);
  rich.m->zapper_offered = 1;
  PartsPage page;
  auto body = [&] { draw_controller_config_page(rich.m, &parts_theme()); };
  // The values are read before the clicks, so the test holds whichever way the switches start.
  const uint8_t mouse = rich.m->zapper_mouse, crosshair = rich.m->zapper_crosshair;
  page.click("Mouse acts as the Zapper", body);
  EXPECT_NE(rich.m->zapper_mouse, mouse);
  page.click("Show crosshair (hides the OS cursor)", body);
  EXPECT_NE(rich.m->zapper_crosshair, crosshair);
}

TEST_F(ControllerConfig, ShortcutsFastForwardControlsFollowTheScale) {
  PsxModel psx;
  // With a step of 1 there is no scale to choose from, and both the heading and the speed buttons
  // must be missing.
  psx.m->fast_forward_step = 1;
  PartsPage page;
  auto body = [&] { draw_shortcut_bindings(psx.m, &parts_theme()); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("HOST SHORTCUTS"));
  EXPECT_FALSE(page.drew("FAST FORWARD")) << "scale 1";
  ImRect r;
  EXPECT_FALSE(page.rect("2x", &r));

  psx.m->fast_forward_step = 10;
  psx.m->fast_forward_min = 10;
  psx.m->fast_forward_max = 50;
  psx.m->settings.fast_forward_speed = 20;
  // The stored speed is the typed factor times the step of 10, rounded and then kept within 10 to
  // 50. So 9.0 gives 90 and ends at 50, 2.26 gives 22.6 and becomes 23, and 0.2 gives 2 and rises
  // to 10. Something that is not a number leaves the current 20.
  EXPECT_EQ(fast_forward_stored_speed(psx.m, 9.0), 50) << "typed 9 with a maximum of 5";
  EXPECT_EQ(fast_forward_stored_speed(psx.m, 2.26), 23);
  EXPECT_EQ(fast_forward_stored_speed(psx.m, 0.2), 10);
  EXPECT_EQ(fast_forward_stored_speed(psx.m, std::nan("")), 20);
  page.frames(2, body);
  EXPECT_TRUE(page.drew("FAST FORWARD"));
  // The buttons store scaled values as well: 2x gives 20 and 5x gives 50, the maximum.
  for (int n = 2; n <= 5; ++n) {
    page.click(std::to_string(n) + "x", body);
    EXPECT_EQ(psx.m->settings.fast_forward_speed, n * 10) << n;
  }
  page.click("Speed", body);
  ImGuiIO& io = ImGui::GetIO();
  io.AddKeyEvent(ImGuiMod_Ctrl, true);
  io.AddKeyEvent(ImGuiKey_A, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_A, false);
  io.AddKeyEvent(ImGuiMod_Ctrl, false);
  // Replaces the selected text and confirms with Enter. The typed 9 goes through the same limits
  // as above, so 50 is stored and not 90.
  io.AddInputCharactersUTF8("9");
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_Enter, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_Enter, false);
  page.frame(body);
  EXPECT_EQ(psx.m->settings.fast_forward_speed, 50);

  page.click("Shortcut mode", body);
  EXPECT_TRUE(page.drew("Hold"));
  page.click("Toggle", body);
  // Mode 1 is Toggle; the combo showed Hold as the other choice.
  EXPECT_EQ(psx.m->fast_forward_mode, 1);
}

TEST_F(ControllerConfig, PlayStationPlayerOneWithoutAConnectedPadLosesTheControllerColumn) {
  PsxModel psx;
  launcher_set_player_source(psx.m, 0, LAUNCHER_SOURCE_KEYBOARD, 0, nullptr, nullptr);
  PartsPage page;
  auto body = [&] { draw_shortcut_bindings(psx.m, &parts_theme()); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("Keyboard"));
  // The line break makes this match the column's heading alone. Without it the search would also
  // find "Controller shortcuts hidden" on the same page.
  EXPECT_FALSE(page.drew("Controller\n")) << page.text();
  EXPECT_TRUE(page.drew("Controller shortcuts hidden: set Player 1's input source to a gamepad."));
  // The cell is found by the name of its current key. The capture it starts is marked as one for a
  // shortcut, so the pressed key goes to the shortcut and not to a player's button.
  page.click(key_code_name(psx.m->settings.assist_keys[1]), body);
  EXPECT_TRUE(psx.m->capture_active && psx.m->capture_assist && !psx.m->capture_pad);
  EXPECT_TRUE(page.drew("[ key... ]"));
  EXPECT_TRUE(page.drew("Listening... (Esc cancels, Backspace unbinds)"));
}

// Has no expectations of its own: it passes when no draw crashes or trips an assertion. Three
// models, three sources, two selected players and two widths make 36 pages of two frames each. A
// model is used again from one source to the next, so the draws also meet what earlier rounds left
// in it.
TEST_F(ControllerConfig, EveryDrawOverTheThreeModels) {
  PartsModel snes;
  load(snes.m);
  PsxModel psx;
  RichModel rich;
  for (LauncherModel* m : {snes.m, psx.m, rich.m})
    for (int source : {LAUNCHER_SOURCE_NONE, LAUNCHER_SOURCE_KEYBOARD, LAUNCHER_SOURCE_GAMEPAD}) {
      for (int p = 0; p < 2; ++p) {
        if (source == LAUNCHER_SOURCE_GAMEPAD)
          use_named_gamepad(m, p);
        else
          launcher_set_player_source(m, p, source, 0, nullptr, nullptr);
      }
      // A second loop, so that both players already have the new source when the first page is
      // drawn.
      for (int p = 0; p < 2; ++p) {
        m->selected_player = p;
        // A narrow and a wide page, so that layouts which count columns by width run at both ends.
        for (float width : {360.0f, 1100.0f}) {
          PartsPage page(width, 880);
          page.frames(2, [&] {
            draw_controller_page(m, &parts_theme());
            draw_controller_config_page(m, &parts_theme());
            draw_peripherals(m, &parts_theme());
            draw_shortcut_bindings(m, &parts_theme());
          });
        }
      }
    }
}

}  // namespace
