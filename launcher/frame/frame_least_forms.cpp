// Least forms of what the frame and the game panel call of parts built
// elsewhere: each draws the least that keeps the frame usable (the footer's
// PLAY and its skip switch, a heading for a view) or nothing.
#include <cstdio>

#include "imgui.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/pages/page_draws.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws the footer with PLAY and the skip checkbox, and gives the settings, lobby, netplay and
// sign-in views a panel holding just a heading. The remaining functions draw nothing. Here and in
// the footer EndChild is called whatever the begin call returned, as ImGui requires for child
// windows.
void heading_panel(const char* id, const char* heading) {
  if (qvx_begin_panel(id, false, false, 0.0f)) qvx_section_heading(heading);
  ImGui::EndChild();
}

}  // namespace

void draw_play_footer(LauncherModel* m, const LauncherTheme*, float footer_height) {
  if (!m) return;
  ImGui::BeginChild("##footer", ImVec2(0.0f, footer_height), 0, ImGuiWindowFlags_NoScrollbar);
  const float h = 44.0f;
  // Centres the button vertically: a footer 60 high leaves 16, so it starts at 8.
  ImGui::SetCursorPosY((footer_height - h) / 2.0f);
  if (qvx_action_button("##play", "PLAY", launcher_can_play(m), true, ImVec2(200.0f, h))) launcher_try_play(m);
  ImGui::SameLine(0.0f, 24.0f);
  // SameLine returned to the button's line, so the height is set again for the lower checkbox.
  ImGui::SetCursorPosY((footer_height - ImGui::GetFrameHeight()) / 2.0f);
  // The checkbox flips this copy only; the next frame shows what the model's setting then holds.
  bool skip = m->settings.skip_launcher != 0;
  if (ImGui::Checkbox("Skip launcher on boot", &skip)) launcher_toggle_skip_launcher(m);
  ImGui::EndChild();
}

void draw_settings_page(LauncherModel*, const LauncherTheme*) { heading_panel("settings_page", "SETTINGS"); }
void draw_lobby_browser(LauncherModel*, const LauncherTheme*) { heading_panel("lobby_browser", "LOBBIES"); }
void draw_lobby_room(LauncherModel*, const LauncherTheme*) { heading_panel("lobby_room", "LOBBY"); }
void draw_netplay_mode_view(LauncherModel*, const LauncherTheme*) { heading_panel("netplay_mode", "NETPLAY"); }
void draw_sign_in_view(LauncherModel*, const LauncherTheme*) { heading_panel("sign_in", "SIGN IN"); }
void lobby_room_reset_match_settings() {}


// False keeps draw_game_panel out of its system files branch.
bool game_panel_uses_system_files(const LauncherModel*) { return false; }
void draw_game_panel_system_files(LauncherModel*, const LauncherTheme*, float) {}
void draw_game_panel_image_sources(LauncherModel*, const LauncherTheme*, float) {}
void draw_cover_gallery(LauncherModel*, const LauncherTheme*, float, float) {}
void draw_cover_fetch(LauncherModel*, const LauncherTheme*, float) {}
void draw_save_row(LauncherModel*, const LauncherTheme*) {}
