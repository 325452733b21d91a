/*
 * Draws the mods view afresh on each pass, asking the model and the mod provider's function table
 * for the current presets, notices and load errors instead of keeping copies. The ROM patch
 * section comes first and works without a provider; everything after it needs one. Provider
 * entries are tested for null before they are called, so a provider that lacks some simply shows
 * fewer sections. The outcome of removing a package or turning a feature off goes back through
 * launcher_note_mod_result. Which page is open is kept in the model's mods_page_selection, 0 for
 * features and 1 for packages.
 */
#include "launcher/frame/mods_view.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/saves.h"
#include "launcher/netplay/launcher_services.h"
#include "launcher/pages/mods/mod_features_page.h"
#include "launcher/pages/mods/mod_helpers_draw.h"
#include "launcher/pages/mods/mod_packages_page.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// Bounds the read by the array's size, so a field filled to its last byte without a terminator is
// not read past its end.
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

// Prints the text as it is, so a percent sign in a provider's message is not taken for a format. A
// wrap position of 0 wraps at the right edge of the window's content.
void coloured(const ThemeRgba& c, const char* text, bool wrapped) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(c));
  if (wrapped) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text);
  if (wrapped) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void draw_preset_row(LauncherModel* m, const LauncherTheme* t) {
  const int n = launcher_preset_count(m);
  if (n <= 0) return;
  // The table has no current-preset operation, so no id is current and the
  // preview stays "Custom" unless one is.
  const char* current = nullptr;
  std::string preview = "Custom";
  RecompLauncherCModPreset preset;
  for (int i = 0; current && i < n; ++i)
    if (launcher_get_preset(m, i, &preset) && std::strcmp(preset.id, current) == 0)
      preview = field(preset.label, sizeof preset.label);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Preset");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(280.0f);
  if (ImGui::BeginCombo("##mod_preset", preview.c_str())) {
    for (int i = 0; i < n; ++i) {
      // A preset that cannot be read is left out of the list, and the others keep their index.
      if (!launcher_get_preset(m, i, &preset)) continue;
      // The index scopes the item's ID, so two presets with the same label remain separate
      // choices. What is applied is the preset's id, not its label.
      ImGui::PushID(i);
      const std::string label = field(preset.label, sizeof preset.label);
      const bool selected = current && std::strcmp(preset.id, current) == 0;
      if (qvx_combo_item(label.c_str(), selected)) launcher_apply_preset(m, preset.id);
      if (ImGui::IsItemHovered() && preset.description[0])
        ImGui::SetTooltip("%s", field(preset.description, sizeof preset.description).c_str());
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  coloured(t->text_muted, "Individual options remain editable.", false);
  ImGui::Spacing();
}

// A package folder ".../<id>/<version>" that failed to load is removed as
// that id and version, after a confirmation; a bare name offers nothing.
void draw_load_error_remove(LauncherModel* m, const RecompLauncherCModProvider* p, const std::string& folder) {
  // Finds the last two slashes, with the id between them and the version after them. A slash at
  // position 0 is handled apart, because last - 1 would wrap round and make the search cover the
  // whole string.
  const size_t last = folder.find_last_of('/');
  const size_t before = last == std::string::npos || last == 0 ? std::string::npos : folder.find_last_of('/', last - 1);
  // No button is offered when there is only one slash, as in "alpha/1.2", or when nothing follows
  // the last one.
  if (!p->remove || before == std::string::npos || last + 1 >= folder.size()) return;
  // The popup's ID is built from the ID stack, and the caller has pushed the row's index. Each
  // broken package therefore opens its own dialog although the name is the same.
  if (ImGui::SmallButton("Remove")) ImGui::OpenPopup("Remove broken package?");
  if (!ImGui::BeginPopupModal("Remove broken package?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
  ImGui::Text("Remove the folder %s from this installation?", folder.c_str());
  ImGui::PopTextWrapPos();
  if (mod_remove_buttons()) {
    // For "/m/alpha/1.2" the slashes are at 2 and 8, so the id is the 5 characters from 3,
    // "alpha", and the version is "1.2".
    const std::string id = folder.substr(before + 1, last - before - 1), version = folder.substr(last + 1);
    launcher_note_mod_result(m, p->remove(p->context, id.c_str(), version.c_str()) != 0);
  }
  ImGui::EndPopup();
}

void draw_load_errors(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t) {
  if (!p->load_error_count || !p->load_error_get) return;
  const int32_t n = p->load_error_count(p->context);
  if (n <= 0) return;
  char title[128];
  std::snprintf(title, sizeof title, n == 1 ? "%d mod package could not be loaded" : "%d mod packages could not be loaded",
                n);
  // The header's ID comes from its label, which contains the count. When the count changes ImGui
  // sees a different header, so a section the user had closed can open again.
  if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) {
    coloured(t->text_muted,
             "These are not installed. Fix the manifest and restart, or run: tarmod validate <path>", false);
    for (int32_t i = 0; i < n; ++i) {
      LauncherModLoadError e{};
      // The provider's entry is declared for the issue record, while this list reads the same
      // bytes as a load error. The cast relies on the equal sizes asserted in mods_view.h. An
      // entry that cannot be read is skipped.
      if (!p->load_error_get(p->context, i, reinterpret_cast<RecompLauncherCModIssue*>(&e))) continue;
      ImGui::PushID(i);
      const std::string package = field(e.package, sizeof e.package);
      coloured(t->warn, package.c_str(), false);
      if (e.message[0]) coloured(t->text, field(e.message, sizeof e.message).c_str(), true);
      draw_load_error_remove(m, p, package);
      ImGui::PopID();
    }
    ImGui::Spacing();
  }
  ImGui::Separator();
  ImGui::Spacing();
}

// The start's notices: leftovers cleared, and enabled features whose
// package is gone, each of those with the way to turn it off.
void draw_notices(LauncherModel* m, const RecompLauncherCModProvider* p, const LauncherTheme* t) {
  if (!p->notice_count || !p->notice_get) return;
  const int32_t n = p->notice_count(p->context);
  if (n <= 0) return;
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModIssue e{};
    if (!p->notice_get(p->context, i, &e)) continue;
    ImGui::PushID(i);
    const std::string package = field(e.other_package, sizeof e.other_package);
    const std::string feature = field(e.other_feature, sizeof e.other_feature);
    // An empty package name marks a notice with nothing to turn off: it is muted and gets no
    // button. Otherwise the notice is a warning, and the button passes 0 to feature_enable to
    // switch that feature off.
    coloured(package.empty() ? t->text_muted : t->warn, field(e.message, sizeof e.message).c_str(), true);
    if (!package.empty() && p->feature_enable && ImGui::SmallButton("Turn off"))
      launcher_note_mod_result(m, p->feature_enable(p->context, package.c_str(), feature.c_str(), 0) != 0);
    ImGui::PopID();
  }
  ImGui::Separator();
  ImGui::Spacing();
}

}  // namespace

void draw_rom_patch(LauncherModel* m, const LauncherTheme* t) {
  if (!ImGui::BeginChild("##rom_patch", ImVec2(0.0f, 170.0f), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened)) {
    // ImGui requires EndChild even when BeginChild returns false, unlike the popup and combo calls
    // above.
    ImGui::EndChild();
    return;
  }
  qvx_section_heading("ROM PATCH");
  bool on = m->settings.rom_patch_enabled != 0;
  // The checkbox edits only the local copy; the model changes through the toggle call, and the
  // next pass reads the setting again.
  if (ImGui::Checkbox("Enable ROM patch", &on)) launcher_toggle_rom_patch(m);
  // Starts the two buttons 95 + 8 + 70 = 173 pixels before the right edge, so a change to either
  // width has to be made here as well.
  ImGui::SameLine(ImGui::GetContentRegionMax().x - (95.0f + 8.0f + 70.0f));
  if (ImGui::Button("Browse...", ImVec2(95.0f, 28.0f))) request_rom_patch_picker(m);
  ImGui::SameLine(0.0f, 8.0f);
  ImGui::BeginDisabled(m->settings.rom_patch_path[0] == 0);
  if (ImGui::Button("Clear", ImVec2(70.0f, 28.0f))) launcher_clear_rom_patch(m);
  ImGui::EndDisabled();
  const char* path = m->settings.rom_patch_path;
  char shown[384];
  qvx_ellipsize_left(path[0] ? path : "No patch selected", shown, sizeof shown, ImGui::GetContentRegionAvail().x);
  coloured(t->text_muted, shown, false);
  // Hover refers to the text just drawn. The tooltip gives the whole path, since the line may have
  // been shortened to fit.
  if (path[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path);
  const char* note = m->rom_patch_description;
  if (note && note[0]) coloured(t->text, note, true);
  if (m->rom_patch_message[0]) coloured(t->accent, m->rom_patch_message, false);
  ImGui::EndChild();
}

void draw_mods_view(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  const RecompLauncherCModProvider* p = m->mod_provider;
  if (m->rom_patch_offered) {
    draw_rom_patch(m, t);
    if (p) ImGui::Dummy(ImVec2(0.0f, 8.0f));
  }
  if (!p) return;
  draw_preset_row(m, t);
  draw_notices(m, p, t);
  draw_load_errors(m, p, t);
  // Without these three entries a feature list cannot work, so the packages page is the only one.
  // The selection is written too, so that the model agrees with what is on screen.
  if (!p->feature_count || !p->feature_get || !p->feature_enable) {
    m->mods_page_selection = 1;
    return draw_mod_packages(m, t);
  }
  // On a PS2 system only the feature page is shown, and a selection left at packages is reset.
  if (launcher_system_is_ps2(m)) {
    m->mods_page_selection = 0;
    return draw_mod_features(m, t);
  }
  if (ImGui::RadioButton("Features", m->mods_page_selection == 0)) m->mods_page_selection = 0;
  ImGui::SameLine();
  if (ImGui::RadioButton("Installed packages", m->mods_page_selection == 1)) m->mods_page_selection = 1;
  ImGui::Spacing();
  if (m->mods_page_selection == 1)
    draw_mod_packages(m, t);
  else
    draw_mod_features(m, t);
}
