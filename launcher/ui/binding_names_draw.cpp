// The one-line hints of the shortcut pages and the profile status lines.
#include "imgui.h"
#include "launcher/record/theme_palette.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/kb_profile_status.h"

namespace {

ImVec4 colour(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

void line(const ThemeRgba& c, const char* text) {
  if (text) ImGui::TextColored(colour(c), "%s", text);
}

}  // namespace

void qvx_select_chord_hint(const LauncherModel* model, const LauncherTheme* theme) {
  if (theme) line(theme->text_muted, launcher_select_chord_hint_text(model));
}

void qvx_pad_shortcuts_hidden_note(const LauncherModel* model, const LauncherTheme* theme) {
  if (theme) line(theme->text_muted, launcher_pad_shortcuts_hidden_text(model));
}

void qvx_draw_kb_profile_status(const LauncherTheme* theme) {
  if (!theme) return;
  bool warn = false;
  // A failed write names its folder or file: wrapped, not cut at the edge.
  if (const char* text = kb_profile_status_line(&warn)) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour(warn ? theme->warn : theme->accent2));
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
  }
  if (const char* text = kb_profile_load_line(&warn)) line(warn ? theme->warn : theme->accent2, text);
}
