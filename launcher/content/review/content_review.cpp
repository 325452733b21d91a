// The "Custom Content" page: title, import buttons, the import's status,
// the review (or the page message) and the installed packs.
#include "launcher/content/review/content_review.h"

#include <cstdio>

#include "imgui_internal.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/review/content_review_draw.h"
#include "launcher/model/save_import.h"
#include "launcher/ui/helpers.h"

namespace {

using ContentType = RecompLauncherCCustomContentType;

// The first file type and the first folder type the provider reports.
struct ImportTypes {
  // Each pair belongs together: the type is meaningful only when its flag is set.
  bool has_file = false, has_folder = false;
  ContentType file{}, folder{};
};

// A provider that lacks any of the four import calls yields neither type, so no import button
// appears. Otherwise the list is read in order until one of each sort is found; types that cannot
// be read or have an empty id are passed over. With folder, file, file, the first two are taken
// and the third is not read.
ImportTypes import_types(const LauncherModel* m) {
  ImportTypes t;
  const LauncherContentProvider* p = m->content_provider;
  if (!p->start_import || !p->import_status || !p->type_count || !p->type_get) return t;
  const int count = p->type_count(p->user);
  for (int i = 0; i < count && !(t.has_file && t.has_folder); ++i) {
    ContentType type;
    if (!launcher_get_content_type(m, i, &type) || !type.id[0]) continue;
    if (type.is_folder && !t.has_folder) {
      t.folder = type;
      t.has_folder = true;
    } else if (!type.is_folder && !t.has_file) {
      t.file = type;
      t.has_file = true;
    }
  }
  return t;
}

void import_button(LauncherModel* m, const ContentType& type, const char* label, float width) {
  if (ImGui::Button(label, ImVec2(width, 34.0f))) content_pick(m, type);
  if (type.description[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", type.description);
}

void import_buttons(LauncherModel* m) {
  const ImportTypes types = import_types(m);
  // A second pick would overwrite the pending type, path and name that an open naming dialog still
  // shows, so the import buttons are greyed while the dialog, the built-in browser or an import is
  // active. "Open folder" lies outside the disabled scope and stays usable.
  const bool blocked = launcher_content_import_busy(m) || m->content_naming_open || builtin_browser_state().open;
  ImGui::BeginDisabled(blocked);
  if (types.has_file) import_button(m, types.file, "Import...", 140.0f);
  if (types.has_folder) {
    if (types.has_file) ImGui::SameLine();
    import_button(m, types.folder, "Import folder...", 160.0f);
  }
  ImGui::EndDisabled();
  if (m->content_provider->open_folder) {
    if (types.has_file || types.has_folder) ImGui::SameLine();
    if (ImGui::Button("Open folder", ImVec2(140.0f, 34.0f))) launcher_open_content_folder(m, "");
  }
}

void import_status(const LauncherModel* m, const LauncherTheme& t) {
  const LauncherContentImportStatus& s = m->content_status;
  // State 4 is drawn by the review block, which shows the same text and detail itself; state 0 has
  // nothing to report.
  if (s.state == 0 || s.state == 4) return;
  ImGui::Spacing();
  const char* fallback = s.state == 1 ? "Importing custom content..." : s.state == 2 ? "Import complete." : "Import failed.";
  content_wrapped(s.state == 3 ? t.warn : s.state == 2 ? t.good : t.accent, s.text[0] ? s.text : fallback);
  if (s.state == 1) {
    char overlay[16];
    // A negative progress means the amount is unknown: the buffer stays unwritten and the bar
    // shows "Working..." at zero instead. A progress of 45 gives "45%" and a fill of 0.45.
    if (s.progress >= 0) std::snprintf(overlay, sizeof overlay, "%d%%", s.progress);
    ImGui::ProgressBar(s.progress >= 0 ? (float)s.progress / 100.0f : 0.0f, ImVec2(-FLT_MIN, 22.0f),
                       s.progress >= 0 ? overlay : "Working...");
  }
  if (s.detail[0]) ImGui::TextWrapped("%s", s.detail);
}

}  // namespace

void content_label_last_item(const char* label) {
  // The variable must be called g because the library's macro refers to it by that name. In a
  // build without the test hooks the macro uses neither argument, hence the two void casts.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  IMGUI_TEST_ENGINE_ITEM_INFO(g.LastItemData.ID, label, g.LastItemData.StatusFlags);
  (void)g;
  (void)label;
}

void content_wrapped(const ThemeRgba& colour, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(colour));
  // Passing the text through "%s" keeps a percent sign in a provider's message from being read as
  // a format.
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

void draw_content_review(LauncherModel* model, const LauncherTheme* theme) {
  if (!model || !theme || !launcher_has_custom_content(model)) return;
  const LauncherTheme& t = *theme;
  const LauncherContentProvider* p = model->content_provider;
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t.accent2));
  ImGui::TextUnformatted("Custom Content");
  ImGui::PopStyleColor();
  if (p->description && p->description[0]) ImGui::TextWrapped("%s", p->description);
  ImGui::Spacing();
  import_buttons(model);
  import_status(model, t);
  // The review block prints the page message next to its buttons, so the message is drawn here
  // only when no review is shown; otherwise it would appear twice.
  if (model->content_status.state == 4 && launcher_has_content_review(model)) {
    draw_content_review_block(model, t);
  } else {
    ImGui::Spacing();
    if (model->content_message[0]) content_wrapped(t.warn, model->content_message);
  }
  draw_installed_content(model, t);
}
