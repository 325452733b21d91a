// Least forms of what the frame and the game panel call of parts built
// elsewhere: each draws the least that keeps the frame usable (the footer's
// PLAY and its skip switch, a heading for a view) or nothing.
#include <cstdio>

#include "imgui.h"
#include "launcher/content/file_picker.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/netplay/lobby_menu_bar.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/page_draws.h"
#include "launcher/ui/widgets.h"

namespace {

void heading_panel(const char* id, const char* heading) {
  if (qvx_begin_panel(id, false, false, 0.0f)) qvx_section_heading(heading);
  ImGui::EndChild();
}

}  // namespace

void draw_lobby_menu_bar(LauncherModel*, const LauncherTheme*, float, float, float, float, float) {}
void draw_lobby_browser(LauncherModel*, const LauncherTheme*) { heading_panel("lobby_browser", "LOBBIES"); }
void draw_lobby_room(LauncherModel*, const LauncherTheme*) { heading_panel("lobby_room", "LOBBY"); }
void draw_mods_view(LauncherModel*, const LauncherTheme*) { heading_panel("mods_page", "MODS"); }
void lobby_room_reset_match_settings() {}
