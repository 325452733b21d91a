/*
 * Draws the small pieces the mod pages share and prepares the mod install picker. Text and links
 * take their colours from the theme, and each style pushed is popped before returning. The archive
 * kind read from the provider supplies both the install button's text and the picker's file
 * pattern.
 */
#include "launcher/pages/mods/mod_helpers_draw.h"

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/completions.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/open_url.h"
#include "launcher/ui/widgets.h"

void mod_coloured_text(const ThemeRgba& c, const char* text, bool wrapped) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(c));
  // A wrap position of 0 wraps at the window's right edge; the pop below needs the same condition.
  if (wrapped) ImGui::PushTextWrapPos(0.0f);
  // Unformatted, so a percent sign in a mod's text is shown as it is.
  ImGui::TextUnformatted(text ? text : "");
  if (wrapped) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

float mod_pane_height() {
  constexpr float kMinPaneHeight = 220.0f;
  const float left = ImGui::GetContentRegionAvail().y;
  // With 150 left the pane is still 220 high; with 500 left it takes 500.
  return left > kMinPaneHeight ? left : kMinPaneHeight;
}

void mod_draw_link(const std::string& name, const std::string& address, const LauncherTheme* t) {
  const std::string label = name.empty() ? "Project page" : name;
  // A mod's address reaches the desktop only when it is a web address:
  // a file: path, a custom scheme or a script stays text.
  if (!launcher_link_allowed(address.c_str())) {
    mod_coloured_text(t->text, label.c_str(), false);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", address.c_str());
    return;
  }
  if (ImGui::TextLink(label.c_str())) launcher_open_link(address.c_str());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", address.c_str());
}

void mod_source_link(const std::string& name, const std::string& address, const LauncherTheme* t) {
  mod_coloured_text(t->text_muted, "Source: ", false);
  // No extra spacing, as "Source: " already ends in a space.
  ImGui::SameLine(0.0f, 0.0f);
  mod_draw_link(name, address, t);
}

ModArchive mod_archive_kind(const RecompLauncherCModProvider* p) {
  ModArchive a;
  // A null and an empty text both fall back, each on its own: a provider may set the extension but
  // not the label.
  a.extension = p && p->archive_extension && p->archive_extension[0] ? p->archive_extension : ".tarmod";
  a.label = p && p->archive_label && p->archive_label[0] ? p->archive_label : "Tarrowin mod package (.tarmod)";
  a.button = "Install " + a.extension;
  a.pattern = "*" + a.extension;
  return a;
}

void request_mod_install_picker(LauncherModel* m, const ModArchive& a) {
  request_open_file_picker(m, "Install Mod Package", {a.pattern}, a.label.c_str(),
                           completion_install_mod_package(m, m ? m->mod_provider : nullptr));
}

bool mod_remove_buttons() {
  // Cancel closes the popup and still returns false below. The removal itself is left to the
  // caller.
  if (qvx_cancel_button("Cancel", ImVec2(110.0f, 0.0f))) ImGui::CloseCurrentPopup();
  ImGui::SameLine();
  if (!ImGui::Button("Remove", ImVec2(110.0f, 0.0f))) return false;
  ImGui::CloseCurrentPopup();
  return true;
}
