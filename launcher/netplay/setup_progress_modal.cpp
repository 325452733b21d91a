// The "Setup progress" window: the heading, the warning not to close, the
// job's status kept to two lines (so the window never jumps in height), the
// bar and the job's message.
#include "launcher/netplay/setup_progress_modal.h"

#include <string>

#include "imgui.h"
#include "launcher/netplay/setup_progress_text.h"
#include "launcher/ui/helpers.h"

namespace {

// The popup's title and also its ImGui identity; opening, drawing and the open test must all use
// this same text.
constexpr const char* kName = "Setup progress";

bool given(const char* s) { return s && s[0]; }

void status_lines(const LauncherModel* m, const LauncherTheme* t, float wrap) {
  const char* status = setup_progress_status(m->job_status);
  // Two lines plus one pixel of slack: a line height of 17 gives 35.
  const float limit = 2.0f * ImGui::GetTextLineHeight() + 1.0f;
  const float available = ImGui::GetContentRegionAvail().x;
  const std::string shown =
      setup_status_cut(status, available, limit, [](const char* begin, const char* end, float w) {
        // The false keeps ImGui from hiding text after "##", so the whole status is measured, as
        // TextUnformatted draws it.
        return ImGui::CalcTextSize(begin, end, false, w).y;
      });
  const ImVec2 at = ImGui::GetCursorPos();
  // The colour is chosen from the uncut status, so a warning phrase lost in the cut still shows as
  // a warning.
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(setup_status_warns(status) ? t->warn : t->accent));
  ImGui::PushTextWrapPos(wrap);
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  // Moves to the same height below the start whether one line or two were drawn; this keeps the
  // bar in place.
  ImGui::SetCursorPos(ImVec2(at.x, at.y + limit));
}

}  // namespace

void draw_setup_progress_modal(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  // The popup is opened on the first call and drawn in the same frame. Callers invoke this every
  // frame while the window should show.
  if (!ImGui::IsPopupOpen(kName)) ImGui::OpenPopup(kName);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The width is fixed; a height of 0 lets the window fit its content.
  ImGui::SetNextWindowSize(ImVec2(480.0f, 0.0f), ImGuiCond_Always);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize;
  // The null argument leaves out the title bar's close button.
  if (ImGui::BeginPopupModal(kName, nullptr, flags)) {
    // PushTextWrapPos takes a position within the window, not a width, hence the cursor's x plus
    // the room left.
    const float wrap = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    ImGui::TextColored(qvx_color_vec4(t->accent), "%s", setup_progress_heading(m->job_title, m->action_label));
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text_muted));
    ImGui::PushTextWrapPos(wrap);
    ImGui::Text("Please wait \xE2\x80\x94 %s is working. Do not close this window.",
                given(m->title) ? m->title : "this game");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0.0f, 14.0f));
    status_lines(m, t, wrap);
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::ProgressBar(setup_progress_value(m->job_pulse, m->job_progress), ImVec2(-1.0f, 14.0f), "");
    if (given(m->media_error)) {
      ImGui::Dummy(ImVec2(0.0f, 8.0f));
      ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->warn));
      ImGui::PushTextWrapPos(wrap);
      ImGui::TextUnformatted(m->media_error);
      ImGui::PopTextWrapPos();
      ImGui::PopStyleColor();
    }
    ImGui::EndPopup();
  }
  // If the popup was closed during this frame, it is reopened while the job still runs. This stays
  // outside the popup's block, because ImGui derives popup ids from the current window.
  if (m->job_running && !ImGui::IsPopupOpen(kName)) ImGui::OpenPopup(kName);
}
