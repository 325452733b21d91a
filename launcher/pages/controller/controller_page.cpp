// The dashboard's controller page: the player tabs, then the fixed-device
// panel, the card layout (titles with memory cards) or the compact layout,
// and the host's peripherals below.
#include "launcher/pages/controller/controller_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/netplay/launcher_services.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/pages/parts/input_source.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/controller/peripherals.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/host_system_service.h"
#include "launcher/ui/widgets.h"

namespace {

const char* const kNegconTip =
    "Namco neGcon for racing games. Twist: left stick. I / II: right / left trigger (or Cross / Square). A: Circle. "
    "B: Triangle. R: R1. L: L1.";

float spacing(const LauncherTheme* t) { return t ? t->gap_small : 8.0f; }
float label_gap(const LauncherTheme* t) { return t ? t->gap : 16.0f; }

ImU32 colour_u32(const LauncherTheme* theme, ThemeRgba LauncherTheme::*which, ImGuiCol fallback) {
  return theme ? qvx_color_u32(theme->*which) : ImGui::GetColorU32(fallback);
}

const UiTexture* pad_picture(const LauncherModel* m, int p) {
  return launcher_player_pad_picture(m, p, launcher_picture(kPicturePad), launcher_picture(kPicturePadAnalog),
                                     launcher_picture(kPicturePadDigital));
}

bool profile_lists_pad_types(const LauncherModel* m) {
  return m->system && m->system->pad_types && m->system->pad_type_count > 0;
}

// Analog is out of reach for a keyboard unless the profile lists its types.
bool analog_locked(const LauncherModel* m, int p) {
  return m->settings.input_source[p] == LAUNCHER_SOURCE_KEYBOARD && !profile_lists_pad_types(m);
}

const char* source_preview(const LauncherModel* m, int p) {
  return p == 0 && host_service_available() ? host_controller_source_label() : launcher_player_source_label(m, p);
}

void draw_source_combo(LauncherModel* m, int p, float width) {
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo("##src", text_or_empty(source_preview(m, p)))) {
    draw_input_source_choices(m, p);
    ImGui::EndCombo();
  }
}

void heading(const LauncherModel* m, int p) {
  char text[64];
  if (p == 0 && launcher_netplay_service(m))
    std::snprintf(text, sizeof text, "%s %d / %s", "PLAYER", launcher_netplay_local_seat(m) + 1, "NETPLAY");
  else
    std::snprintf(text, sizeof text, "%s %d", "PLAYER", p + 1);
  qvx_section_heading(text);
}

void draw_pad_type_buttons(LauncherModel* m, const LauncherTheme* theme, int p, float available) {
  LauncherPadChoice types[8];
  const int n = launcher_pad_type_choices(m, types);
  if (n <= 0) return;
  const float w = (available - 4 * (n - 1)) / n;
  const bool locked_analog = analog_locked(m, p);
  const int current = m->settings.pad_type[p];
  for (int i = 0; i < n; ++i) {
    if (i) ImGui::SameLine(0, 4);
    ImGui::PushID(i);
    const bool locked = locked_analog && types[i].id == LAUNCHER_PAD_ANALOG;
    const bool chosen = !locked && types[i].id == current;
    auto c = [theme](ThemeRgba LauncherTheme::*which, ImGuiCol fallback) { return page_colour(theme, which, fallback); };
    ImVec4 face = c(&LauncherTheme::control, ImGuiCol_Button), hover = c(&LauncherTheme::control_hovered, ImGuiCol_ButtonHovered),
           active = c(&LauncherTheme::accent, ImGuiCol_ButtonActive), text = c(&LauncherTheme::text, ImGuiCol_Text);
    if (locked) {
      hover = active = face;
      text = page_muted(theme);
    } else if (chosen) {
      face = hover = active;
      text = c(&LauncherTheme::accent_text, ImGuiCol_Text);
    }
    ImGui::PushStyleColor(ImGuiCol_Button, face);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hover);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, active);
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGui::BeginDisabled(locked);
    if (ImGui::Button(types[i].label, ImVec2(w, 28)) && !locked) launcher_set_pad_type(m, p, types[i].id);
    ImGui::EndDisabled();
    ImGui::PopStyleColor(4);
    if (types[i].id == LAUNCHER_PAD_NEGCON && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kNegconTip);
    ImGui::PopID();
  }
  ImGui::Dummy(ImVec2(0, 6));
}

void draw_mouse_port(LauncherModel* m, float width) {
  const int port = launcher_mouse_port(m);
  if (port != 1 && port != 2) return;
  const char* const labels[2] = {"Mouse in port 1", "Mouse in port 2"};
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo("##mouse_port", labels[port - 1])) {
    for (int i = 0; i < 2; ++i)
      if (qvx_combo_item(labels[i], port == i + 1)) launcher_set_mouse_port(m, i + 1);
    ImGui::EndCombo();
  }
}

// The dot and the text, centred in the width (when asked) and on a band
// 32 high.
void draw_status(const LauncherModel* m, const LauncherTheme* theme, int p, float width, bool centred,
                 bool profile_rule) {
  const ControllerStatus s = controller_page_status(m, p, profile_rule);
  const float y = ImGui::GetCursorPosY();
  if (centred) {
    const float shift = (width - (ImGui::CalcTextSize(s.text).x + 18)) / 2;
    if (shift > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + shift);
  }
  ImGui::SetCursorPosY(y + (32 - ImGui::GetFontSize()) / 2);
  qvx_status_dot(s.on, colour_u32(theme, &LauncherTheme::good, ImGuiCol_PlotLines),
                 colour_u32(theme, &LauncherTheme::text_muted, ImGuiCol_TextDisabled));
  ImGui::TextColored(s.on ? page_colour(theme, &LauncherTheme::good, ImGuiCol_Text) : page_muted(theme), "%s", s.text);
}

void draw_compact(LauncherModel* m, const LauncherTheme* theme, int p) {
  const float s = spacing(theme), g = label_gap(theme);
  if (launcher_player_tab_count(m) > 0) ImGui::Dummy(ImVec2(0, s));
  const bool has_port = p < launcher_pak_port_count(m);
  float W = ImGui::GetContentRegionAvail().x;
  const bool beside = has_port && W >= g + 600;
  if (beside) W = (W - g) / 2;
  char id[16];
  std::snprintf(id, sizeof id, "player%d", p);
  if (qvx_begin_plain_child("pc", ImVec2(W, 0), ImGuiChildFlags_AutoResizeY, 0)) {
    if (qvx_begin_panel(id, false, false, W)) {
      ImGui::PushID(p);
      heading(m, p);
      const float A = ImGui::GetContentRegionAvail().x;
      const UiTexture* picture = pad_picture(m, p);
      if (!(m->system_source && !(picture && picture->texture))) {
        qvx_image_fit_centered(picture ? *picture : UiTexture{}, 120, 78, A);
        ImGui::Dummy(ImVec2(0, 6));
      }
      if (m->pad_type_offered && m->pad_types_from_profile && !launcher_source_is_pointer(m->settings.input_source[p]))
        draw_pad_type_buttons(m, theme, p, A);
      draw_source_combo(m, p, A);
      if (p == 0) draw_mouse_port(m, A);
      ImGui::Dummy(ImVec2(0, 4));
      if (ImGui::Button("Configure", ImVec2((A - s) / 2, 32))) launcher_open_player_controller(m, p);
      ImGui::SameLine(0, s);
      draw_status(m, theme, p, (A - s) / 2, true, true);
      if (has_port) {
        ImGui::Dummy(ImVec2(0, 6));
        draw_pak_kind_combo(m, p, A);
      }
      ImGui::PopID();
    }
    ImGui::EndChild();
  }
  ImGui::EndChild();
  if (!has_port || !pak_type_info(launcher_pak_kind(m, p)).body) return;
  if (beside)
    ImGui::SameLine(0, g);
  else
    ImGui::Dummy(ImVec2(0, g));
  draw_pak_body_panel(m, theme, p, W);
}

void draw_card(LauncherModel* m, const LauncherTheme* theme, int p) {
  const float s = spacing(theme);
  char id[16];
  std::snprintf(id, sizeof id, "player%d", p);
  if (qvx_begin_plain_child("pc_tab", ImVec2(0, 0), ImGuiChildFlags_AutoResizeY, 0)) {
    if (qvx_begin_panel(id, false, false, 0)) {
      ImGui::PushID(p);
      heading(m, p);
      const float A = ImGui::GetContentRegionAvail().x;
      const bool wide = A >= 480;
      const bool types = m->pad_type_offered != 0;
      const UiTexture* picture = pad_picture(m, p);
      const UiTexture none{};
      float T = 0, I = 0, G = A, picture_bottom = 0;
      if (wide) {
        const ImVec2 at = ImGui::GetCursorPos();
        qvx_image_fit_centered(picture ? *picture : none, 132, 86, 132);
        picture_bottom = at.y + 86;
        ImGui::SetCursorPos(ImVec2(at.x + 132 + 18, at.y));
        G = A - 150;
        ImGui::BeginGroup();
        if (types) {
          T = 150;
          I = std::min(300.0f, G - s - 150);
        } else {
          I = std::min(300.0f, G);
        }
      } else {
        qvx_image_fit_centered(picture ? *picture : none, 120, 78, A);
        ImGui::Dummy(ImVec2(0, 6));
        if (types) {
          T = 0.4f * (A - s);
          I = (A - s) - T;
        } else {
          I = A;
        }
      }
      const float x0 = ImGui::GetCursorPosX();
      if (types) {
        ImGui::TextColored(page_muted(theme), "%s", "Type");
        ImGui::SameLine(0, 0);
        ImGui::SetCursorPosX(x0 + T + s);
        ImGui::TextColored(page_muted(theme), "%s", "Input");
        LauncherPadChoice list[8];
        const int n = launcher_pad_type_choices(m, list);
        const bool locked = analog_locked(m, p);
        int current = m->settings.pad_type[p];
        if (locked && current == LAUNCHER_PAD_ANALOG) current = LAUNCHER_PAD_DPAD;
        const char* preview = "\xE2\x80\x94";
        for (int i = 0; i < n; ++i)
          if (list[i].id == current) preview = list[i].label;
        ImGui::SetNextItemWidth(T);
        ImGui::BeginDisabled(!m->pad_types_from_profile);
        if (ImGui::BeginCombo("##padtype", preview)) {
          for (int i = 0; i < n; ++i) {
            const bool selected = list[i].id == current;
            ImGui::BeginDisabled(locked && list[i].id == LAUNCHER_PAD_ANALOG);
            if (ImGui::Selectable(list[i].label, selected) && !selected) launcher_set_pad_type(m, p, list[i].id);
            ImGui::EndDisabled();
            if (selected) ImGui::SetItemDefaultFocus();
          }
          ImGui::EndCombo();
        }
        ImGui::EndDisabled();
        ImGui::SameLine(0, s);
      } else {
        ImGui::TextColored(page_muted(theme), "%s", "Input");
      }
      draw_source_combo(m, p, I);
      ImGui::Dummy(ImVec2(0, 6));
      if (wide) {
        if (ImGui::Button("Configure", ImVec2(150, 32))) launcher_open_player_controller(m, p);
        ImGui::SameLine(0, 16);
        draw_status(m, theme, p, 0, false, false);
      } else {
        if (ImGui::Button("Configure", ImVec2((A - s) / 2, 32))) launcher_open_player_controller(m, p);
        ImGui::SameLine(0, s);
        draw_status(m, theme, p, (A - s) / 2, true, false);
      }
      if (p < launcher_pak_port_count(m)) {
        ImGui::Dummy(ImVec2(0, 6));
        draw_pak_kind_combo(m, p, G);
      }
      if (wide) {
        ImGui::EndGroup();
        if (ImGui::GetCursorPosY() < picture_bottom) {
          ImGui::SetCursorPosY(picture_bottom);
          ImGui::Dummy(ImVec2(0, 0));
        }
      }
      ImGui::PopID();
    }
    ImGui::EndChild();
  }
  ImGui::EndChild();
}

bool disconnect_profile(const LauncherModel* m) {
  const char* id = m->system && m->system->id ? m->system->id : "";
  for (const char* name : {"saturn", "sega saturn", "wii", "nintendowii", "gamecube", "gcn"})
    if (launcher_iequal(id, name)) return true;
  return false;
}

}  // namespace

ControllerStatus controller_page_status(const LauncherModel* m, int p, bool profile_rule) {
  const int source = m->settings.input_source[p];
  if (p == 0 && host_service_available())
    return host_controller_source_usable() ? ControllerStatus{"connected", true} : ControllerStatus{"not assigned", false};
  if (profile_rule && disconnect_profile(m) && source == LAUNCHER_SOURCE_GAMEPAD && m->player_device_id[p] == 0)
    return {"disconnected", false};
  // What drives the player now: a Gamepad player without a pad plugged in
  // is not connected.
  if (source == LAUNCHER_SOURCE_KEYBOARD) return {"keyboard", true};
  if (source == LAUNCHER_SOURCE_KEYBOARD_GAMEPAD)
    return launcher_player_has_gamepad(m, p) ? ControllerStatus{"connected", true} : ControllerStatus{"keyboard", true};
  if (source == LAUNCHER_SOURCE_GAMEPAD)
    return launcher_player_has_gamepad(m, p) ? ControllerStatus{"connected", true}
                                             : ControllerStatus{"no gamepad", false};
  return source != LAUNCHER_SOURCE_NONE ? ControllerStatus{"connected", true} : ControllerStatus{"not assigned", false};
}

void draw_controller_page(LauncherModel* m, const LauncherTheme* theme) {
  if (!m) return;
  if (m->player_tabs_hidden) {
    draw_peripherals(m, theme);
    return;
  }
  const int p = std::clamp(draw_player_tabs(m, theme), 0, LAUNCHER_MAX_PLAYERS - 1);
  const bool cards = launcher_has_memory_cards(m);
  if (const PlayerTabNote* note = launcher_player_tab_note(m, p)) {
    const float s = spacing(theme), g = label_gap(theme);
    ImGui::Dummy(ImVec2(0, s));
    float w = ImGui::GetContentRegionAvail().x;
    if (!cards && p < launcher_pak_port_count(m) && w >= g + 600) w = (w - g) / 2;
    draw_fixed_controller_panel(note, theme, w);
  } else if (cards) {
    draw_card(m, theme, p);
  } else {
    draw_compact(m, theme, p);
  }
  draw_peripherals(m, theme);
}
