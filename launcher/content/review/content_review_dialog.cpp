// "Import custom content": the name the picked content is imported under.
#include "launcher/content/review/content_review.h"
#include "launcher/content/review/content_review_draw.h"
#include "launcher/model/save_import.h"
#include "launcher/ui/widgets.h"

// The model's flag decides whether the dialog is shown and the popup follows it: a set flag opens
// the popup, and every way of closing it clears the flag, or the next frame would open it again.
void draw_content_name_dialog(LauncherModel* m, const LauncherTheme* theme) {
  if (!m || !theme || !launcher_has_custom_content(m)) return;
  const char* name = "Import custom content";
  if (m->content_naming_open && !ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
  if (!ImGui::IsPopupOpen(name)) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(520.0f, 0.0f));
  // A local copy, since BeginPopupModal clears it when the close button is clicked and then
  // returns false, in which case EndPopup must not be called.
  bool open = m->content_naming_open != 0;
  if (!ImGui::BeginPopupModal(name, &open, 0)) {
    m->content_naming_open = 0;  // closed by its close button
    return;
  }
  ImGui::TextUnformatted("Content name");
  ImGui::SetNextItemWidth(-FLT_MIN);
  // Focus is requested only in the frame the dialog appears; asking in each frame would hold it on
  // the name field.
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  ImGui::InputText("##content_name", m->content_pending_name, sizeof m->content_pending_name);
  ImGui::Spacing();
  content_wrapped(theme->text_muted, m->content_pending_path);
  ImGui::Spacing();
  ImGui::TextUnformatted("This content will be checked before anything is installed.");
  ImGui::Spacing();
  ImGui::BeginDisabled(launcher_content_import_busy(m) || !m->content_pending_name[0]);
  // Only a start that reports success closes the dialog. After a refused one it stays open with
  // the typed name, and any message is shown below the buttons.
  if (ImGui::Button("Import", ImVec2(120.0f, 34.0f)) &&
      launcher_start_content_import(m, m->content_pending_type, m->content_pending_path, m->content_pending_name))
    open = false;
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (qvx_cancel_button("Cancel", ImVec2(120.0f, 34.0f))) open = false;
  if (m->content_message[0]) content_wrapped(theme->warn, m->content_message);
  if (!open || !m->content_naming_open) {
    m->content_naming_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
