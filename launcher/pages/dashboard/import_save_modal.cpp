// The "Import save?" dialog of a reviewed save import: which of the
// source's saves replaces the destination's.
#include <cstdio>

#include "imgui.h"
#include "launcher/model/identity.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/dashboard/disc_widgets.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

const char* const kPopup = "Import save?";

// Ends the model's pending import and the popup together. CloseCurrentPopup acts on the popup
// being drawn, so call this between BeginPopupModal and EndPopup; the EndPopup is still owed
// afterwards.
void drop(LauncherModel* m) {
  launcher_cancel_save_import(m);
  ImGui::CloseCurrentPopup();
}

}  // namespace

void draw_import_save_modal(LauncherModel* m) {
  if (!m) return;
  // The flag stays set while the dialog waits, so the IsPopupOpen test keeps OpenPopup from being
  // called again on each frame.
  if (m->save_import_awaiting_choice && !ImGui::IsPopupOpen(kPopup)) ImGui::OpenPopup(kPopup);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(430, 0));
  if (!ImGui::BeginPopupModal(kPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const int image = m->save_import_source;
  GameImageEntry entry{};
  SaveImportInfo info{};
  // The entry and the save info are fetched anew on each draw. If the choice is no longer awaited
  // or either lookup fails, the import is dropped instead of being shown with empty records.
  if (!m->save_import_awaiting_choice || !launcher_get_game_image(m, image, &entry) ||
      !launcher_get_save_import_info(m, image, &info)) {
    drop(m);
    ImGui::EndPopup();
    return;
  }
  if (info.file_count > 1 && info.files) {
    // Choices are kept per image for indexes 0 to 7; for another index the chosen id counts as 0.
    const int chosen = image >= 0 && image < 8 ? m->save_import_choices[image] : 0;
    for (int i = 0; i < info.file_count; ++i) {
      const LauncherSaveImportFile& f = info.files[i];
      ImGui::PushID(f.id);
      char label[160];
      // A save without a name is labelled by its id, so id 3 reads "Save 3".
      if (f.name[0]) std::snprintf(label, sizeof label, "%s", f.name);
      else std::snprintf(label, sizeof label, "Save %d", f.id);
      ImGui::BeginDisabled(!f.enabled);
      if (ImGui::RadioButton(text_or_empty(label), chosen == f.id)) launcher_select_save_import_file(m, image, f.id);
      ImGui::EndDisabled();
      if (f.description[0]) ImGui::TextWrapped("%s", text_or_empty(f.description));
      ImGui::PopID();
    }
    ImGui::Spacing();
  }
  const char* name = entry.name[0] ? entry.name : "this game";
  // File id 0 means that no file is chosen yet; the same test disables the confirm button below.
  if (m->save_import_file_id != 0) ImGui::TextWrapped("Use this save for %s?", text_or_empty(name));
  else ImGui::TextWrapped("Choose a saved file for %s.", text_or_empty(name));
  const bool replaces = info.further_word != 0;
  ImGui::TextWrapped("%s", replaces ? "This replaces the selected destination save. Other saved progress is preserved."
                                    : "Other saved progress is preserved.");
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    drop(m);
  } else {
    // The confirm button is not drawn in the frame where Cancel is pressed, so one frame cannot do
    // both.
    ImGui::SameLine();
    ImGui::BeginDisabled(m->save_import_file_id == 0);
    if (ImGui::Button(replaces ? "Replace Save" : "Import Save", ImVec2(150, 0))) {
      // A refused confirm leaves its reason in the model's message. The dialog closes either way,
      // so the user starts again from the source file.
      if (!launcher_confirm_save_import(m, image))
        launcher_copy_text(m->save_import_message, sizeof m->save_import_message,
                           "The save preview changed. Choose the source file again.");
      drop(m);
    }
    ImGui::EndDisabled();
  }
  ImGui::EndPopup();
}
