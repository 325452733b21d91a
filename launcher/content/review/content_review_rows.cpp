// The review of an import: the provider's questions as choice, path and
// text rows over the model's answers, then Import and Cancel.
#include <algorithm>
#include <cstring>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/content/review/content_review.h"
#include "launcher/content/review/content_review_draw.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/completions.h"
#include "launcher/ui/widgets.h"

namespace {

using Field = RecompLauncherCCustomContentReviewField;
using Answer = RecompLauncherCCustomContentReviewAnswer;
using Choice = RecompLauncherCCustomContentReviewChoice;

const char* label_or(const char* label, const char* other) { return label[0] ? label : other; }

// The choice row; false when its table could not begin (the row ends
// there, without its help text).
bool choice_row(const LauncherModel* m, const Field& f, Answer& a, const char* caption) {
  // The row is at most 620 wide and its label column 45% of that, at most 240: a width of 400
  // gives 180 for the label, and 620 gives 240 rather than 279.
  const float w = std::min(ImGui::GetContentRegionAvail().x, 620.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(0.0f, 2.0f));
  if (!ImGui::BeginTable("##review_choice_row", 2, ImGuiTableFlags_NoSavedSettings, ImVec2(w, 0.0f))) {
    // The style was pushed before the table began, so this early exit has to pop it too. EndTable
    // must not be called for a table that did not begin.
    ImGui::PopStyleVar();
    return false;
  }
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, std::min(0.45f * w, 240.0f));
  ImGui::TableSetupColumn("##choice", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  ImGui::TextWrapped("%s", caption);
  ImGui::TableSetColumnIndex(1);
  ImGui::SetNextItemWidth(-FLT_MIN);
  const bool open = ImGui::BeginCombo("##review_choice", review_choice_preview(m, f, a).c_str());
  // The combo is the last item only while its list is closed; an open list begins a window of its
  // own.
  if (!open) content_label_last_item("##review_choice");
  if (open) {
    Choice c;
    for (int i = 0; i < f.choice_count; ++i) {
      if (!launcher_get_review_choice(m, f.key, i, &c)) continue;
      const bool selected = std::strcmp(c.value, a.value) == 0;
      ImGui::PushID(i);
      // A click writes straight into the model's answer, so the preview shows the new choice when
      // the row is next drawn. The index pushed above keeps choices with equal labels apart.
      if (ImGui::Selectable(label_or(c.label, c.value), selected)) launcher_copy_text(a.value, sizeof a.value, c.value);
      if (selected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::EndTable();
  ImGui::PopStyleVar();
  return true;
}

void path_row(LauncherModel* m, const Field& f, Answer& a, const char* caption) {
  ImGui::TextWrapped("%s", caption);
  // Leaves 100 for the button and keeps the field between 100 and 520: 400 available gives 300,
  // 800 gives 520 and 150 gives 100.
  ImGui::SetNextItemWidth(std::max(std::min(ImGui::GetContentRegionAvail().x - 100.0f, 520.0f), 100.0f));
  ImGui::InputText("##review_path", a.path, sizeof a.path);
  ImGui::SameLine();
  if (ImGui::Button("Browse...")) {
    FilePickerRequest request;
    request.kind = FILE_PICKER_OPEN;
    request.title = f.label;
    request.filter_label = f.filter_label;
    request.patterns = review_field_patterns(f.patterns);
    // The completion gets the model and the question's key, not a pointer to this answer, because
    // the answers may be freed by a submit or cancel before the picker returns.
    request.on_result = completion_set_review_path(m, f.key);
    request_file_picker(m, request);
  }
}

void text_row(Answer& a, const char* caption) {
  ImGui::TextWrapped("%s", caption);
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 620.0f));
  ImGui::InputText("##review_text", a.value, sizeof a.value);
}

}  // namespace

// The stored answer is a value, not an index, so the choices are searched for it each time. A
// value that matches no readable choice is shown as it stands.
std::string review_choice_preview(const LauncherModel* m, const Field& f, const Answer& a) {
  Choice c;
  for (int i = 0; i < f.choice_count; ++i)
    if (launcher_get_review_choice(m, f.key, i, &c) && std::strcmp(c.value, a.value) == 0)
      return label_or(c.label, c.value);
  return a.value;
}

void draw_content_review_block(LauncherModel* m, const LauncherTheme& t) {
  const LauncherContentImportStatus& s = m->content_status;
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  content_wrapped(t.accent2, s.text[0] ? s.text : "Review your content");
  ImGui::TextWrapped("%s", s.detail[0] ? s.detail : "Check the details below, then choose Import.");
  ImGui::Spacing();
  auto* fields = static_cast<const Field*>(m->content_review_fields);
  auto* answers = static_cast<Answer*>(m->content_review_answers);
  // If either array is missing no question is drawn, but the heading, message and buttons still
  // are. Fields and answers run in parallel: answer i belongs to field i.
  for (int i = 0; fields && answers && i < m->content_review_count; ++i) {
    const Field& f = fields[i];
    const char* caption = label_or(f.label, f.key);
    // Rows of one kind use the same widget ids, such as "##review_text", so the key is what
    // separates them; two questions with the same key would clash.
    ImGui::PushID(f.key);
    bool spaced = true;
    if (f.kind == 1) {
      if (!choice_row(m, f, answers[i], caption)) {
        // The skip bypasses the PopID at the end of the loop, so the ID is popped here to keep the
        // stack balanced.
        ImGui::PopID();
        continue;
      }
      // A choice row without help text adds no gap after itself; path and text rows always do.
      spaced = f.help[0] != 0;
    } else if (f.kind == 2) {
      path_row(m, f, answers[i], caption);
    } else {
      text_row(answers[i], caption);
    }
    if (f.help[0]) content_wrapped(t.text_muted, f.help);
    if (spaced) ImGui::Spacing();
    ImGui::PopID();
  }
  if (m->content_message[0]) {
    content_wrapped(t.warn, m->content_message);
    ImGui::Spacing();
  }
  // Both calls may free the arrays read above: nothing below reads them.
  const bool submit =
      qvx_action_button("##review_import", "Import", m->content_review_ready != 0, true, ImVec2(180.0f, 36.0f));
  // Must come before the submit and before Cancel is drawn, while the Import button is still the
  // last item.
  content_label_last_item("##review_import");
  if (submit) launcher_submit_content_review(m);
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(120.0f, 36.0f))) launcher_cancel_content_review(m);
}
