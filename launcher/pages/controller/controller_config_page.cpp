// The controller configuration page: the source panel with the saved
// per-controller profile buttons, their rename dialogs and the dead zone,
// then the sections in their order.
#include "launcher/pages/controller/controller_config_page.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"
#include "input/controller_mappings.h"
#include "input/snes_pads.h"
#include "launcher/model/cards_paks.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/binding_tables.h"
#include "launcher/pages/parts/input_source.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/controller/shortcut_bindings.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/host_system_service.h"
#include "launcher/ui/widgets.h"

namespace {

struct RenameDialog {
  bool open = false;
  char name[64] = "";
};

enum { kSnesDialog, kN64Dialog, kPsxDialog, kDialogs };

struct DialogText {
  const char* title;
  const char* prompt;
  const char* field;
  void (*rename)(LauncherModel*, int, const char*);
};
const DialogText kDialogText[kDialogs] = {
    {"Rename Controller", "Display name for this controller:", "##snes_rename_pad", snes_rename_controller},
    {"Rename Gamepad", "Display name for this gamepad:", "##n64_rename_pad", n64_rename_controller},
    {"Rename Gamepad", "Display name for this gamepad:", "##rename_pad", psx_rename_controller},
};

RenameDialog g_dialogs[kDialogs];
double g_n64_saved_until = -1;

const char* const kStoreTip = "Store this controller's mapping, name and deadzone so it comes back next time it is selected";

bool profile_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

bool named_gamepad(const LauncherModel* m, int p) {
  return m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD && m->settings.gamepad_identity[p][0];
}

void tip(bool named, const char* text) {
  if (named && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void open_rename(LauncherModel* m, int p, int which) {
  launcher_copy_text(g_dialogs[which].name, sizeof g_dialogs[which].name, m->player_device_name[p]);
  g_dialogs[which].open = true;
}

// On the line of the last item when the next one, w wide, fits there; on a
// line of its own otherwise, so that a narrow window never cuts a button.
void same_line_if_fits(float w) {
  ImGui::SameLine();
  if (ImGui::GetCursorPosX() + w > ImGui::GetWindowContentRegionMax().x) ImGui::NewLine();
}

float button_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// A button sized to its label, after the last item when it fits.
bool row_button(const char* label) {
  same_line_if_fits(button_width(label));
  return ImGui::Button(label);
}

// 130 wide at the panel's content edge when there is room, else next on the line.
bool delete_button(const char* label) {
  same_line_if_fits(130);
  const float edge = ImGui::GetWindowContentRegionMax().x - 130;
  if (edge > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(edge);
  return ImGui::Button(label, ImVec2(130, 0));
}

void draw_profile_buttons(LauncherModel* m, const LauncherTheme* theme, int p) {
  const bool snes = profile_is(m, "snes"), n64 = profile_is(m, "n64"), psx = profile_is(m, "psx");
  if (!snes && !n64 && !psx) return;
  const bool named = named_gamepad(m, p);
  ImGui::BeginDisabled(!named);
  if (snes) {
    if (row_button("Save Profile")) snes_store_controller_profile(m, p + 1);
    tip(named, kStoreTip);
    if (row_button("Rename")) open_rename(m, p, kSnesDialog);
    if (delete_button("Delete Profile")) snes_forget_controller_profile(m, p + 1);
    tip(named, "Forget this controller's saved profile. The mapping in use is not changed.");
  } else if (n64) {
    if (row_button("Save Profile")) {
      n64_store_controller(m, p + 1);
      g_n64_saved_until = ImGui::GetTime() + 2.5;
    }
    tip(named, kStoreTip);
    if (row_button("Rename Gamepad")) open_rename(m, p, kN64Dialog);
    if (delete_button("Delete Gamepad")) n64_forget_controller(m, p + 1);
    tip(named, "Forget this controller's saved mapping, name and deadzone.");
  } else {
    if (row_button("Rename Gamepad")) open_rename(m, p, kPsxDialog);
    if (delete_button("Delete Gamepad")) psx_forget_controller(m, p + 1);
  }
  ImGui::EndDisabled();
  if (n64 && ImGui::GetTime() < g_n64_saved_until)
    ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text), "%s", "Input Profile Saved!");
}

void draw_rename_dialog(LauncherModel* m, int which, int p) {
  RenameDialog& d = g_dialogs[which];
  const DialogText& t = kDialogText[which];
  if (!d.open) return;
  if (!ImGui::IsPopupOpen(t.title)) ImGui::OpenPopup(t.title);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(t.title, &d.open, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted(t.prompt);
  ImGui::SetNextItemWidth(320);
  const bool enter = ImGui::InputText(t.field, d.name, sizeof d.name, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::Spacing();
  bool close = qvx_cancel_button("Cancel", ImVec2(120, 0));
  ImGui::SameLine();
  ImGui::BeginDisabled(!d.name[0]);
  const bool ok = ImGui::Button("OK", ImVec2(120, 0));
  ImGui::EndDisabled();
  if ((enter || ok) && d.name[0]) {
    t.rename(m, p + 1, d.name);
    close = true;
  }
  if (close) {
    d.open = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void draw_host_source_panel(LauncherModel* m, const LauncherTheme* theme) {
  if (qvx_begin_panel("host_controller", false, false, 0)) {
    ImGui::TextUnformatted("Gameplay controller");
    ImGui::SetNextItemWidth(320);
    if (ImGui::BeginCombo("##host_controller_source", host_controller_source_label())) {
      draw_host_source_choices(m);
      ImGui::EndCombo();
    }
    HostControllerState state;
    host_controller_state_get(&state);
    ImGui::PushTextWrapPos(0.0f);
    if (state.kind == HOST_CONTROLLER_SELECTED && !host_controller_source_usable())
      ImGui::TextUnformatted("Selected controller is disconnected. Another controller will not replace it.");
    ImGui::TextUnformatted("Choose None, Keyboard, or a connected controller by name. Only the selected device controls gameplay.");
    const HostSystemService* service = launcher_host_system_service();
    if (service && service->subtitle && service->subtitle[0]) ImGui::TextUnformatted(service->subtitle);
    ImGui::PopTextWrapPos();
    if (profile_is(m, "psp")) {
      // The four face-button symbols.
      ImDrawList* dl = ImGui::GetWindowDrawList();
      const ImVec2 o = ImGui::GetCursorScreenPos();
      auto at = [o](float x, float y) { return ImVec2(o.x + x, o.y + y); };
      dl->AddTriangle(at(10, 3), at(1, 20), at(19, 20), IM_COL32(110, 230, 210, 255), 2);
      dl->AddCircle(at(48, 12), 9, IM_COL32(255, 150, 170, 255), 20, 2);
      dl->AddLine(at(77, 4), at(93, 20), IM_COL32(140, 190, 255, 255), 2);
      dl->AddLine(at(77, 20), at(93, 4), IM_COL32(140, 190, 255, 255), 2);
      dl->AddRect(at(113, 4), at(129, 20), IM_COL32(220, 160, 235, 255), 0, 0, 2);
      ImGui::Dummy(ImVec2(140, 28));
    }
    (void)theme;
  }
  ImGui::EndChild();
}

void draw_source_panel(LauncherModel* m, const LauncherTheme* theme, int p) {
  if (profile_is(m, "psx") && named_gamepad(m, p) && !m->player_device_name[p][0]) psx_fill_controller_names(m);
  if (qvx_begin_panel("cfg_src", false, false, 0)) {
    ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text), "%s %d", "CONTROLLER - PLAYER", p + 1);
    ImGui::Spacing();
    qvx_row_label("Input source", theme, 0);
    ImGui::SetNextItemWidth(200);
    const char* preview = p == 0 && host_service_available() ? host_controller_source_label()
                                                             : launcher_player_source_label(m, p);
    if (ImGui::BeginCombo("##csrc", text_or_empty(preview))) {
      draw_input_source_choices(m, p);
      ImGui::EndCombo();
    }
    draw_profile_buttons(m, theme, p);
    qvx_row_label("Deadzone", theme, 0);
    ImGui::SetNextItemWidth(240);
    int dz = m->settings.dead_zone[p];
    if (ImGui::SliderInt("##dz", &dz, 0, dz > 50 ? 100 : 50, "%d%%", ImGuiSliderFlags_AlwaysClamp))
      launcher_set_deadzone(m, p, dz);
  }
  ImGui::EndChild();
}

}  // namespace

void draw_controller_config(LauncherModel* m, const LauncherTheme* theme) {
  if (!m) return;
  const bool host = host_service_available();
  const int p = host ? 0 : std::clamp(m->selected_player, 0, LAUNCHER_MAX_PLAYERS - 1);
  if (host)
    draw_host_source_panel(m, theme);
  else
    draw_source_panel(m, theme, p);
  for (int i = 0; i < kDialogs; ++i) draw_rename_dialog(m, i, p);
  draw_config_pak_section(m, theme, p);
  draw_config_mouse_section(m, theme, p);
  draw_config_motion_section(m, theme, p);
  draw_config_camera_section(m, theme, p);
  if (m->host_controller_flag) return;
  if (profile_is(m, "ps2") && m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD) return;
  if (qvx_begin_panel("cfg_binds", false, false, 0)) draw_binding_tables(m, theme);
  ImGui::EndChild();
  draw_config_zapper_section(m, theme);
  if (m->host_shortcut_count > 0 && m->host_shortcut_names) {
    if (qvx_begin_panel("cfg_assist_binds", false, false, 0)) draw_shortcut_bindings(m, theme);
    ImGui::EndChild();
  }
}

void draw_controller_config_page(LauncherModel* m, const LauncherTheme* theme) { draw_controller_config(m, theme); }

void controller_config_reset_for_test() {
  for (RenameDialog& d : g_dialogs) d = RenameDialog{};
  g_n64_saved_until = -1;
}
