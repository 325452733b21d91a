// The wizard's dialog frame: the modal centred on the viewport, the inline
// built-in browser while it is open, the steps in order, and the hand-over
// to the progress modal whenever a job runs.
#include "launcher/frame/setup_wizard.h"

#include <cfloat>

#include "imgui.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/builtin_browser_draw.h"
#include "launcher/frame/setup_wizard_steps.h"
#include "launcher/model/job.h"
#include "launcher/netplay/setup_progress_modal.h"
#include "launcher/ui/helpers.h"

const char* const kSetupDumperAddress = "https://github.com/superg/redumper";

namespace {

constexpr const char* kPopup = "First-run setup";

// The steps between the header and the footer; true when a job started.
bool draw_steps(LauncherModel* m, const LauncherTheme* t) {
  using namespace setup_wizard;
  draw_header(m, t);
  int step = 1;
  if (m->bios_required) {
    draw_bios_step(m, t);
    ++step;
  }
  if (m->disc_slot_count > 1)
    draw_disc_step(m, t, step);
  else
    draw_image_step(m, t, step);
  return draw_generate_step(m, t);
}

// The dialog's body; true when the popup is to close.
bool draw_body(LauncherModel* m, const LauncherTheme* t) {
  using namespace setup_wizard;
  if (builtin_browser_state().open) {
    draw_builtin_file_browser(m, *t, false);
    return false;
  }
  ImGui::PushTextWrapPos(0.0f);
  bool close = false;
  if (m->toolchain_managed && !m->setup_tools_done)
    close = draw_tools_step(m, t);
  else
    close = draw_steps(m, t) || draw_footer(m, t);
  ImGui::PopTextWrapPos();
  return close;
}

void draw_dialog(LauncherModel* m, const LauncherTheme* t) {
  ImGui::OpenPopup(kPopup);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const bool browsing = builtin_browser_state().open != 0;
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(browsing ? 720.0f : 640.0f, 0.0f), ImGuiCond_Always);
  ImGui::SetNextWindowSizeConstraints(ImVec2(520.0f, 0.0f), ImVec2(FLT_MAX, 0.92f * vp->Size.y));
  if (!ImGui::BeginPopupModal(kPopup, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize)) return;
  const bool close = draw_body(m, t);
  if (close) {
    ImGui::CloseCurrentPopup();
  } else if (launcher_take_media_error(m)) {
    ImGui::SetScrollHereY(1.0f);
  }
  ImGui::EndPopup();
  // A job that started this frame shows its progress in the dialog's place.
  if (close && m->job_running) draw_setup_progress_modal(m, t);
}

}  // namespace

void draw_setup_wizard_modal(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (!((m->codegen_offered && m->setup_wizard_open) || m->job_running)) return;
  launcher_poll_job(m);
  if (m->setup_wizard_open && !m->job_running)
    draw_dialog(m, t);
  else
    draw_setup_progress_modal(m, t);
}
