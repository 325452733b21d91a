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
