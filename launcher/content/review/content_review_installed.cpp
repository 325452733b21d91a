// "Installed content": the provider's packs, each with its texts, its
// folder, its warning and its removal behind a confirmation.
#include "launcher/content/review/content_review_draw.h"
#include "launcher/model/save_import.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

using Item = RecompLauncherCCustomContentItem;

// Runs for each removable pack in each frame. The popup name is the same for all of them, so it is
// the caller's ID scope that makes it open for just the pack whose button was clicked. The caller
// has already checked that the provider has a remove call.
void remove_modal(LauncherModel* m, const Item& item) {
  if (!ImGui::BeginPopupModal("Remove content", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  // The prompt names the pack as the provider named it, even when empty.
  ImGui::Text("Remove %s?", item.name);
  ImGui::TextUnformatted("The installed copy will be deleted.");
  if (ImGui::Button("Remove")) {
    const LauncherContentProvider* p = m->content_provider;
    // A zero result counts as failure and leaves a page message; the popup closes either way.
    if (!p->remove(p->user, &item)) launcher_set_content_message(m, "Could not remove this pack.");
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (qvx_cancel_button("Cancel")) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void item_rows(LauncherModel* m, const LauncherTheme& t, const Item& item) {
  const LauncherContentProvider* p = m->content_provider;
  ImGui::TextUnformatted(item.name[0] ? item.name : item.id);
  if (item.kind_label[0]) {
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t.text_muted));
    ImGui::Text("(%s)", item.kind_label);
    ImGui::PopStyleColor();
  }
  if (item.description[0]) ImGui::TextWrapped("%s", item.description);
  if (item.status[0]) content_wrapped(item.status_is_warning ? t.warn : t.text_muted, item.status);
  // An empty id gets no button, because the page's own "Open folder" passes an empty id for the
  // content folder as a whole.
  if (p->open_folder && item.id[0] && ImGui::SmallButton("Open folder")) launcher_open_content_folder(m, item.id);
  // The hover test applies to the last item drawn: the folder button if there is one, else the
  // last text above it.
  if (item.details[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", item.details);
  if (item.warning[0]) {
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t.warn));
    ImGui::Text("%s%s", item.warning, item.warning_details[0] ? " (?)" : "");
    ImGui::PopStyleColor();
    if (item.warning_details[0] && ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      // The wrap width follows the font: at a size of 16 the tooltip wraps at 512 pixels.
      ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32.0f);
      ImGui::TextUnformatted(item.warning_details);
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
  }
  if (item.removable && p->remove) {
    ImGui::BeginDisabled(launcher_content_import_busy(m));
    // OpenPopup and the BeginPopupModal in remove_modal must run under the same ID stack, or the
    // confirmation would not appear.
    if (ImGui::SmallButton("Remove...")) ImGui::OpenPopup("Remove content");
    ImGui::EndDisabled();
    remove_modal(m, item);
  }
}

}  // namespace

void draw_installed_content(LauncherModel* m, const LauncherTheme& t) {
  // The provider's count call is used without a test; draw_content_review gets here only after
  // launcher_has_custom_content has accepted the model.
  const LauncherContentProvider* p = m->content_provider;
  ImGui::Dummy(ImVec2(0.0f, 12.0f));
  ImGui::Separator();
  ImGui::Spacing();
  content_wrapped(t.accent2, "Installed content");
  ImGui::Spacing();
  const int count = p->installed_count(p->user);
  if (count < 1) {
    content_wrapped(t.text_muted, "No custom content installed yet.");
    return;
  }
  for (int i = 0; i < count; ++i) {
    Item item;
    if (!launcher_get_installed_content(m, i, &item)) continue;
    // Both the id and the index go on the ID stack: packs that share an id still get separate
    // widgets, and a pack that moves into a removed one's place does not inherit its popup. Both
    // need their PopID at the end of the row.
    ImGui::PushID(item.id);
    ImGui::PushID(i);
    item_rows(m, t, item);
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::PopID();
    ImGui::PopID();
  }
}
