// The running job's modal: centred, 420 wide, with the job's progress and
// message copied under its mutex, and a cancel that only sets the job's
// flag (the run loop sees the job end).
#include <cstring>
#include <mutex>

#include "imgui.h"
#include "launcher/pages/mod_commit_job.h"
#include "launcher/pages/page_draws.h"

namespace {

ImVec4 colour(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

}  // namespace

void draw_job_progress_modal(const LauncherTheme* theme, const char* title, const char* text,
                             LauncherModCommitJob* job, bool closing) {
  if (!theme || !job) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colour(theme->background));
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, colour(theme->accent));
  ImGui::Begin(title ? title : "##job", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(text ? text : "");
  float progress;
  char message[sizeof job->message];
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    progress = job->progress;
    std::memcpy(message, job->message, sizeof message);
  }
  // A negative fraction draws the moving bar.
  ImGui::ProgressBar(progress >= 0.0f ? progress : -1.0f * (float)ImGui::GetTime(), ImVec2(-1.0f, 12.0f), "");
  if (message[0]) ImGui::TextWrapped("%s", message);
  ImGui::TextWrapped("%s", closing ? "Closing when preparation finishes." : "Please wait for this operation to finish.");
  const bool cancelled = job->cancel.load();
  if (job->progress_operation && !cancelled && ImGui::Button("Cancel") && job->progress_operation)
    job->cancel.store(true);
  if (cancelled) ImGui::TextUnformatted("Canceling preparation...");
  ImGui::End();
  ImGui::PopStyleColor(2);
}
