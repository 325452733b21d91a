// One frame of the launcher's main window. The frame keeps no state of its
// own but the pending scroll request; every effect goes through the model.
// Dialogs come after the body and footer so that a request set by a page
// opens its dialog in the same frame.
#include "launcher/frame/main_frame.h"

#include <algorithm>

#include "host/base/declined_folder_note.h"
#include "host/base/host_paths.h"
#include "host/base/write_failure.h"
#include "imgui.h"
#include "launcher/content/pickers/builtin_browser_draw.h"
#include "launcher/frame/dialogs.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/frame/nav_regions.h"
#include "launcher/frame/page_focus.h"
#include "launcher/frame/setup_wizard.h"
#include "launcher/model/gate.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/dashboard/dashboard.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/ui/backdrop.h"
#include "launcher/ui/escape_key.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

const char* launcher_frame_credits();

namespace {

LauncherTestPanel g_panel = nullptr;


// Step 3: the lobby room follows the service's report.
void follow_lobby(LauncherModel* m) {
  if (!m->netplay_offered) return;
  const bool in_lobby = launcher_netplay_in_lobby(m);
  if (in_lobby && m->current_view != LAUNCHER_VIEW_LOBBY) {
    launcher_set_view(m, LAUNCHER_VIEW_LOBBY);
    lobby_room_reset_match_settings();
  } else if (!in_lobby && m->current_view == LAUNCHER_VIEW_LOBBY) {
    m->lan_lobby = 0;
    m->netplay_front.room_flags[0] = m->netplay_front.room_flags[1] = 0;
    lobby_room_reset_match_settings();
    launcher_set_view(m, LAUNCHER_VIEW_NETPLAY);
  }
}

// Step 6.
void accent_rule(const LauncherTheme* t) {
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 left = qvx_color_u32(t->accent2, 0.9f), right = qvx_color_u32(t->accent2, 0.15f);
  dl->AddRectFilledMultiColor(p, ImVec2(p.x + w, p.y + 2.0f), left, right, right, left);
  qvx_draw_glow(dl, t->accent2, 3, p, ImVec2(p.x + w / 2.0f, p.y + 2.0f), 0.0f, 0.5f);
  ImGui::Dummy(ImVec2(0.0f, 12.0f));
}

void credits_view(const LauncherTheme* t) {
  if (qvx_begin_panel("credits_page", false, false, 0.0f)) {
    qvx_section_heading("CREDITS");
    const char* text = launcher_frame_credits();
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text));
    ImGui::TextWrapped("%s", text && *text ? text : "Credits have not been supplied for this title.");
    ImGui::PopStyleColor();
  }
  ImGui::EndChild();
}

void controller_view(LauncherModel* m, const LauncherTheme* t) {
  const char* const* ids = m->system ? m->system->controller_pages : nullptr;
  const LauncherPage* p = find_visible_page(ids, "controller_config", m);
  if (p && p->draw) p->draw(m, t);
}

// Step 7's table.
void body(LauncherModel* m, const LauncherTheme* t, int width) {
  switch (m->current_view) {
    case LAUNCHER_VIEW_DASHBOARD: return draw_dashboard(m, t, width);
    case LAUNCHER_VIEW_SETTINGS: return draw_settings_page(m, t);
    case LAUNCHER_VIEW_CONTROLLER: return controller_view(m, t);
    case LAUNCHER_VIEW_NETPLAY: return draw_lobby_browser(m, t);
    case LAUNCHER_VIEW_MODS: return draw_mods_view(m, t);
    case LAUNCHER_VIEW_ASSIST_TOOLS: return draw_assist_tools_page(m, t);
    case LAUNCHER_VIEW_CREDITS: return credits_view(t);
    case LAUNCHER_VIEW_LOBBY: return draw_lobby_room(m, t);
    case LAUNCHER_VIEW_NETPLAY_MODE: return draw_netplay_mode_view(m, t);
    case LAUNCHER_VIEW_SIGN_IN: return draw_sign_in_view(m, t);
    case LAUNCHER_VIEW_CUSTOM_CONTENT: return draw_content_review(m, t);
    default: return;
  }
}

// Step 8.
void apply_scroll_request() {
  FrameScrollRequest& r = frame_scroll_request();
  if (!r.pending) return;
  r.pending = false;
  const float top = ImGui::GetWindowPos().y;
  const float d = scroll_delta_to_show(r.top, r.bottom, top, top + ImGui::GetWindowHeight(), 10.0f);
  if (d != 0.0f) ImGui::SetScrollY(ImGui::GetScrollY() + d);
}

// Step 11, in its order.
void dialogs(LauncherModel* m, const LauncherTheme* t) {
  draw_content_name_dialog(m, t);
  draw_setup_wizard_modal(m, t);
  draw_switch_bios_dialog(m, t);
  draw_bios_not_ready_dialog(m, t);
  draw_fmv_optimize_dialog(m, t);
  draw_fmv_timing_dialog(m, t);
  draw_builtin_file_browser_modal(m, *t);
  draw_skip_launcher_dialog(m, t);
  draw_play_unkept_dialog(m, t);
  draw_player_name_dialog(m, t);
  draw_network_settings_dialog(m, t);
  draw_host_lobby_dialog(m, t);
  draw_join_lobby_dialog(m, t);
  draw_join_direct_dialog(m, t);
  draw_automatch_panel(m, t);
  draw_moderation_dialog(m, t);
  draw_report_message_dialog(m, t);
  draw_restore_defaults_dialog(m, t);
  draw_import_save_modal(m);
}

// A file of the player's that could not be written (or a start that found
// no folder for them at all) is said where they look, with its reason; so
// are the player's own files in a folder the start declined.
void write_problem_line(const LauncherTheme* t) {
  const char* problem = user_folder_problem()[0] ? user_folder_problem() : write_failure_last();
  const char* note = declined_folder_note();
  if (!problem[0] && !note[0]) return;
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->warn));
  if (problem[0]) ImGui::TextWrapped("%s", problem);
  if (note[0]) ImGui::TextWrapped("%s", note);
  ImGui::PopStyleColor();
}

// The footer is a region of its own, as the body is: from it and from the
// header the arrows weigh the body's controls and the footer's alike,
// instead of keeping to the window's own items first. Its glows may reach
// past the band.
void footer(LauncherModel* m, const LauncherTheme* t, const ImGuiViewport* vp) {
  constexpr float kBand = 92.0f;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  qvx_begin_plain_child("footer", ImVec2(0.0f, kBand), 0,
                        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  ImGui::PushClipRect(vp->Pos, ImVec2(vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y), false);
  nav_region_begin(FrameRegion::Footer);
  draw_play_footer(m, t, kBand);
  nav_region_end();
  ImGui::PopClipRect();
  ImGui::EndChild();
}

// Escape with no dialog open and no widget holding it: what "< Back" does.
// A binding capture takes its Escape before the GUI sees it.
void escape_back(LauncherModel* m) {
  if (!escape_key_for_page()) return;
  if (m->capture_active || m->capture_shortcut || m->capture_hotkey) return;
  if (launcher_frame_has_back(m)) launcher_frame_go_back(m);
}

bool commit_running() {
  const LauncherModCommitJob* job = launcher_commit_job();
  return job && job->running;
}

}  // namespace

void launcher_set_test_panel(LauncherTestPanel panel) { g_panel = panel; }

FrameScrollRequest& frame_scroll_request() {
  static FrameScrollRequest r;
  return r;
}

void launcher_request_scroll_into_view(float item_top, float item_bottom) {
  FrameScrollRequest& r = frame_scroll_request();
  r.pending = true;
  r.top = item_top;
  r.bottom = item_bottom;
}

void draw_launcher_frame(LauncherModel* m, const LauncherTheme* t, float width, float height) {
  if (!m || !t) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  escape_key_frame_begin();
  page_focus_tab_moves_only();
  if (g_panel) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::Begin("##launcher_frame", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    g_panel(m, t);
    ImGui::End();
    draw_builtin_file_browser_modal(m, *t);
    escape_key_frame_end();
    return;
  }
  launcher_poll_content_import(m);
  ImGui::SetNextWindowPos(vp->Pos, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(vp->Size, ImGuiCond_Always);
  qvx_draw_backdrop(vp->Pos, vp->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  // The body scrolls; the window itself never does (the item spacing after
  // the body and the footer would otherwise give it a scroll bar that moves
  // the navigation row off the right edge).
  ImGui::Begin("##launcher", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleColor();
  follow_lobby(m);
  nav_region_begin(FrameRegion::Header);
  draw_frame_header(m, t);
  nav_region_end();
  accent_rule(t);
  write_problem_line(t);
  const float h = std::max(80.0f, ImGui::GetContentRegionAvail().y - 92.0f);
  qvx_begin_plain_child("body", ImVec2(0.0f, h), 0, 0);
  page_focus_begin(m->current_view);
  nav_region_begin(FrameRegion::Body);
  body(m, t, (int)width);
  nav_region_end();
  apply_scroll_request();
  ImGui::EndChild();
  footer(m, t, vp);
  if (!commit_running()) dialogs(m, t);
  escape_back(m);
  ImGui::End();
  escape_key_frame_end();
}
