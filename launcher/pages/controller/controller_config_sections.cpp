// The controller configuration page's sections after the source panel:
// controller pak, mouse, motion with its gyro meter, the 3D camera keys and
// the Zapper.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imgui.h"
#include "input/nes_keybinds.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/controller_config_page.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"
#include "mods/contract/mod_provider.h"

namespace {

const char* const kCameraActions[LAUNCHER_CAMERA_KEYS] = {
    "Look up",  "Look down", "Look left",       "Look right",     "Roll left",  "Roll right",
    "Zoom in",  "Zoom out",  "Sprites smaller", "Sprites larger", "Reset view", "Toggle Voxel 3D"};
const char* const kCameraPad[4] = {"Right stick up", "Right stick down", "Right stick left", "Right stick right"};

ImU32 colour_u32(const LauncherTheme* theme, ThemeRgba LauncherTheme::*which, ImGuiCol fallback) {
  return theme ? qvx_color_u32(theme->*which) : ImGui::GetColorU32(fallback);
}

bool camera_requested(const LauncherModel* m) {
  const RecompLauncherCModProvider* mp = m->mod_provider;
  if (!mp || !mp->feature_count || !mp->feature_get) return false;
  const int n = mp->feature_count(mp->context);
  for (int i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (mp->feature_get(mp->context, i, &f) && f.enabled && f.camera_controls) return true;
  }
  return false;
}

const char* mouse_binding_name(const LauncherModel* m, int index) {
  const int count = m->system ? m->system->button_count : 0;
  return index < 0 || index >= count ? "None" : launcher_button_name(m, index);
}

}  // namespace

void draw_config_pak_section(LauncherModel* m, const LauncherTheme* theme, int p) {
  if (p >= launcher_pak_port_count(m)) return;
  if (qvx_begin_panel("cfg_pak", false, false, 0)) {
    qvx_section_heading("CONTROLLER PAK");
    ImGui::PushID(p);
    draw_pak_kind_combo(m, p, ImGui::GetContentRegionAvail().x);
    const PakType& kind = pak_type_info(launcher_pak_kind(m, p));
    if (kind.body) {
      ImGui::Dummy(ImVec2(0, 8));
      kind.body(m, theme, p);
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
}

void draw_config_mouse_section(LauncherModel* m, const LauncherTheme* theme, int p) {
  if (!m->keyboard_mouse_offered || m->settings.input_source[p] != LAUNCHER_SOURCE_KEYBOARD) return;
  if (qvx_begin_panel("cfg_mouse", false, false, 0)) {
    qvx_section_heading("MOUSE");
    qvx_row_label("Sensitivity", theme, 0);
    ImGui::SetNextItemWidth(200);
    float sensitivity = m->settings.mouse_sensitivity;
    if (ImGui::SliderFloat("##msens", &sensitivity, 0.01f, 0.5f, "%.2f")) launcher_set_mouse_sensitivity(m, sensitivity);
    bool invert_x = m->settings.mouse_invert_x != 0, invert_y = m->settings.mouse_invert_y != 0;
    if (ImGui::Checkbox("Invert X", &invert_x)) launcher_toggle_mouse_invert_x(m);
    if (ImGui::Checkbox("Invert Y", &invert_y)) launcher_toggle_mouse_invert_y(m);
    const char* const names[3] = {"Left click", "Right click", "Middle click"};
    const int buttons = m->system ? m->system->button_count : 0;
    for (int j = 0; j < 3; ++j) {
      ImGui::PushID(j);
      qvx_row_label(names[j], theme, 0);
      ImGui::SetNextItemWidth(200);
      const int bound = m->settings.mouse_buttons[j];
      if (ImGui::BeginCombo("##mbtn", mouse_binding_name(m, bound))) {
        if (qvx_combo_item("None", bound < 0)) launcher_set_mouse_button(m, j, -1);
        for (int b = 0; b < buttons; ++b) {
          ImGui::PushID(b);
          if (qvx_combo_item(launcher_button_name(m, b), bound == b)) launcher_set_mouse_button(m, j, b);
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
}

GyroReading gyro_reading(const LauncherModel* m) {
  GyroReading r{0, 0, false, "No gyro controller detected"};
  if (!m || m->settings.input_source[0] != LAUNCHER_SOURCE_GAMEPAD) return r;
  const LauncherConnectedGamepads* pads = launcher_connected_gamepads();
  const char* identity = m->settings.gamepad_identity[0];
  for (int i = 0; i < pads->count && i < GAMEPAD_SLOTS; ++i) {
    const GamepadInfo& g = pads->entries[i];
    const bool by_id = m->player_device_id[0] != 0 && (int32_t)g.id == m->player_device_id[0];
    const bool by_identity = identity[0] && std::strcmp(g.identity, identity) == 0;
    if (!by_id && !by_identity) continue;
    r.has_gyro = g.gyro_valid != 0;
    r.rate = r.has_gyro ? g.gyro : 0;
    r.caption = r.has_gyro ? g.name : "Selected controller has no gyro sensor";
    break;
  }
  const float o = -128.0f * r.rate * m->settings.gyro_sensitivity;
  r.output = std::isfinite(o) ? std::clamp(o, -1536.0f, 1536.0f) : 0.0f;
  return r;
}

void draw_config_motion_section(LauncherModel* m, const LauncherTheme* theme, int p) {
  if (!m->gyro_offered || p != 0) return;
  if (qvx_begin_panel("cfg_motion", false, false, 0)) {
    qvx_section_heading("MOTION");
    qvx_row_label("Gyro sensitivity", theme, 0);
    ImGui::SetNextItemWidth(200);
    float sensitivity = m->settings.gyro_sensitivity;
    if (ImGui::SliderFloat("##gyrosens", &sensitivity, 0.25f, 4.0f, "%.2fx")) launcher_set_gyro_sensitivity(m, sensitivity);
    const GyroReading r = gyro_reading(m);
    const float f = r.output / 1536.0f;
    ImGui::Spacing();
    ImGui::TextUnformatted(r.caption);
    const float w = std::min(ImGui::GetContentRegionAvail().x, 360.0f);
    ImGui::InvisibleButton("##gyro_meter", ImVec2(std::max(w, 1.0f), 26));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float rounding = theme ? theme->corner_radius : 6.0f;
    const ImU32 border = colour_u32(theme, &LauncherTheme::border, ImGuiCol_Border);
    dl->AddRectFilled(a, b, colour_u32(theme, &LauncherTheme::control, ImGuiCol_FrameBg), rounding);
    dl->AddRect(a, b, border, rounding, 0, 1);
    const float centre = (a.x + b.x) * 0.5f;
    for (int k = -2; k <= 2; ++k)
      dl->AddLine(ImVec2(centre + k * 0.2f * w, a.y + 7), ImVec2(centre + k * 0.2f * w, b.y - 7),
                  k ? border : colour_u32(theme, &LauncherTheme::text_muted, ImGuiCol_TextDisabled), k ? 1.0f : 2.0f);
    const float x = centre + 0.5f * w * f;
    if (f != 0)
      dl->AddRectFilled(ImVec2(std::min(centre, x), a.y + 9), ImVec2(std::max(centre, x), b.y - 9),
                        colour_u32(theme, &LauncherTheme::accent, ImGuiCol_SliderGrab), 3);
    dl->AddLine(ImVec2(x, a.y + 3), ImVec2(x, b.y - 3),
                r.has_gyro ? colour_u32(theme, &LauncherTheme::good, ImGuiCol_PlotLines)
                           : colour_u32(theme, &LauncherTheme::warn, ImGuiCol_PlotHistogram),
                3);
    ImGui::Text("Output %+.0f / 1536   Sensor %+.2f rad/s", r.output, r.rate);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(page_muted(theme), "%s",
                       "A compatible controller motion sensor is used automatically. Mouse drag remains available as "
                       "a fallback.");
    ImGui::PopTextWrapPos();
  }
  ImGui::EndChild();
}

void draw_config_camera_section(LauncherModel* m, const LauncherTheme* theme, int p) {
  if (p != 0 || !camera_requested(m)) return;
  refresh_nes_camera_key_labels(m);
  if (qvx_begin_panel("cfg_camera", false, false, 0)) {
    qvx_section_heading("3D CAMERA");
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(page_muted(theme), "%s",
                       "Active while the enabled Voxel mod is running. Right-stick look is the gamepad default; "
                       "keyboard actions use the numpad.");
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    if (ImGui::BeginTable("camera_binds", 3, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
      ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.2f);
      ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
      ImGui::TableSetupColumn("Gamepad default", ImGuiTableColumnFlags_WidthStretch, 1.0f);
      ImGui::TableHeadersRow();
      for (int i = 0; i < LAUNCHER_CAMERA_KEYS; ++i) {
        ImGui::PushID(i);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(kCameraActions[i]);
        ImGui::TableNextColumn();
        const bool armed = m->capture_hotkey && m->capture_hotkey_index == i;
        if (armed) ImGui::PushStyleColor(ImGuiCol_Button, page_colour(theme, &LauncherTheme::accent, ImGuiCol_Button));
        if (qvx_value_button("camera_key", armed ? "[ press a key... ]" : m->camera_key_labels[i], ImVec2(-1, 0)))
          launcher_capture_hotkey(m, i);
        if (armed) ImGui::PopStyleColor();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(page_muted(theme), "%s", i < 4 ? kCameraPad[i] : "-");
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    ImGui::Spacing();
    if (ImGui::Button("Reset Camera Bindings")) reset_nes_camera_keys(m);
    if (m->capture_hotkey)
      ImGui::TextColored(page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text), "%s",
                         "Listening... (Esc cancels, Backspace unbinds)");
  }
  ImGui::EndChild();
}

void draw_config_zapper_section(LauncherModel* m, const LauncherTheme* theme) {
  if (!m->zapper_offered) return;
  if (qvx_begin_panel("cfg_zapper", false, false, 0)) {
    ImGui::TextColored(page_colour(theme, &LauncherTheme::accent, ImGuiCol_Text), "%s", "ZAPPER (LIGHT GUN)");
    ImGui::Spacing();
    ImGui::TextColored(page_muted(theme), "%s", "The mouse is the Zapper: move to aim, left-click to fire.");
    ImGui::Dummy(ImVec2(0, 4));
    bool mouse = m->zapper_mouse != 0, crosshair = m->zapper_crosshair != 0;
    if (ImGui::Checkbox("Mouse acts as the Zapper", &mouse)) launcher_toggle_zapper_mouse(m);
    if (ImGui::Checkbox("Show crosshair (hides the OS cursor)", &crosshair)) launcher_toggle_zapper_crosshair(m);
  }
  ImGui::EndChild();
}
