// The running job's modal over the backdrop: centred, 420 wide, with the
// job's progress and message copied under its mutex, and a cancel that only
// sets the job's flag (the run loop sees the job end).
#include <cmath>
#include <cstring>
#include <mutex>

#include "imgui.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/ui/backdrop.h"
#include "launcher/ui/helpers.h"

void draw_job_progress_modal(const LauncherTheme* theme, const char* title, const char* text,
                             LauncherModCommitJob* job, bool closing) {
  if (!theme || !job) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  qvx_draw_backdrop(vp->Pos, vp->Size);
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, qvx_color_vec4(theme->background));
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, qvx_color_vec4(theme->accent));  // the bar in the accent
  ImGui::Begin(title ? title : "##job", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(text ? text : "");
  float fraction;
  char message[sizeof job->message];
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    fraction = job->progress;
    std::memcpy(message, job->message, sizeof message);
  }
  message[sizeof message - 1] = 0;
  // A negative (or not-a-number) fraction draws the moving bar.
  const bool known = !std::isnan(fraction) && fraction >= 0.0f;
  ImGui::ProgressBar(known ? fraction : -1.0f * (float)ImGui::GetTime(), ImVec2(-1.0f, 12.0f), "");
  if (message[0]) ImGui::TextWrapped("%s", message);
  ImGui::TextWrapped("%s", closing ? "Closing when preparation finishes." : "Please wait for this operation to finish.");
  if (job->progress_operation && !job->cancel.load() && ImGui::Button("Cancel") && job->progress_operation)
    job->cancel.store(true);
  if (job->cancel.load()) ImGui::TextUnformatted("Canceling preparation...");
  ImGui::End();
  ImGui::PopStyleColor(2);
}
