// Least forms of what the frame and the game panel call of parts built
// elsewhere: each draws the least that keeps the frame usable (the footer's
// PLAY and its skip switch, a heading for a view) or nothing.
#include "imgui.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/pages/page_draws.h"
#include "launcher/ui/widgets.h"

namespace {

void heading_panel(const char* id, const char* heading) {
  if (qvx_begin_panel(id, false, false, 0.0f)) qvx_section_heading(heading);
  ImGui::EndChild();
}

}  // namespace

void draw_mods_view(LauncherModel*, const LauncherTheme*) { heading_panel("mods_page", "MODS"); }
