// Least forms of what the frame and the game panel call of parts built
// elsewhere: each draws the least that keeps the frame usable (the footer's
// PLAY and its skip switch, a heading for a view) or nothing.
#include <cstdio>

#include "imgui.h"
#include "launcher/content/file_picker.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/netplay/setup_progress_modal.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/page_draws.h"
#include "launcher/ui/widgets.h"

namespace {

void heading_panel(const char* id, const char* heading) {
  if (qvx_begin_panel(id, false, false, 0.0f)) qvx_section_heading(heading);
  ImGui::EndChild();
}

}  // namespace

void draw_play_footer(LauncherModel* m, const LauncherTheme*, float footer_height) {
  if (!m) return;
  ImGui::BeginChild("##footer", ImVec2(0.0f, footer_height), 0, ImGuiWindowFlags_NoScrollbar);
  const float h = 44.0f;
  ImGui::SetCursorPosY((footer_height - h) / 2.0f);
  if (qvx_action_button("##play", "PLAY", launcher_can_play(m), true, ImVec2(200.0f, h))) launcher_try_play(m);
  ImGui::SameLine(0.0f, 24.0f);
  ImGui::SetCursorPosY((footer_height - ImGui::GetFrameHeight()) / 2.0f);
  bool skip = m->settings.skip_launcher != 0;
  if (ImGui::Checkbox("Skip launcher on boot", &skip)) launcher_toggle_skip_launcher(m);
  ImGui::EndChild();
}

void draw_settings_page(LauncherModel*, const LauncherTheme*) { heading_panel("settings_page", "SETTINGS"); }
void draw_lobby_browser(LauncherModel*, const LauncherTheme*) { heading_panel("lobby_browser", "LOBBIES"); }
void draw_lobby_room(LauncherModel*, const LauncherTheme*) { heading_panel("lobby_room", "LOBBY"); }
void draw_mods_view(LauncherModel*, const LauncherTheme*) { heading_panel("mods_page", "MODS"); }
void lobby_room_reset_match_settings() {}


void draw_save_row(LauncherModel*, const LauncherTheme*) {}

// The setup progress modal's least form: its title, the job's and its bar.
void draw_setup_progress_modal(LauncherModel* m, const LauncherTheme*) {
  if (!m) return;
  ImGui::OpenPopup("Setup progress");
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(480.0f, 0.0f), ImGuiCond_Always);
  if (!ImGui::BeginPopupModal("Setup progress", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize)) return;
  ImGui::TextUnformatted(m->job_title[0] ? m->job_title : "Setup");
  ImGui::ProgressBar(m->job_progress < 0.0f ? 0.0f : m->job_progress, ImVec2(-1.0f, 0.0f));
  if (!m->job_running) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

// The BIOS picker's least form: the usual BIOS patterns, into launcher_choose_bios.
void request_bios_picker(LauncherModel* m, const char* title, bool inline_in_wizard) {
  FilePickerRequest r;
  r.title = title && *title ? title : "Select BIOS file";
  r.patterns = {"*.bin", "*.rom"};
  r.filter_label = "BIOS image (.bin .rom)";
  if (m && m->settings.bios_path[0]) r.start_path = m->settings.bios_path;
  r.inline_in_wizard = inline_in_wizard;
  r.on_result = completion_choose_bios(m);
  request_file_picker(m, r);
}
