// Least forms of the pages and play-flow parts the run loop calls.
#include "launcher/pages/device_pages.h"
#include "launcher/pages/memcard_slots.h"
#include "launcher/pages/page_draws.h"

#include "imgui.h"
#include "launcher/ui/widgets.h"

namespace {

// A page's least body: its panel with its heading.
void heading_panel(const char* id, const char* heading) {
  if (qvx_begin_panel(id, false, false, 0.0f)) qvx_section_heading(heading);
  ImGui::EndChild();
}

}  // namespace

void draw_video_page(LauncherModel*, const LauncherTheme*) { heading_panel("video", "VIDEO"); }
void draw_audio_page(LauncherModel*, const LauncherTheme*) { heading_panel("audio", "AUDIO"); }
void draw_system_page(LauncherModel*, const LauncherTheme*) { heading_panel("system", "SYSTEM"); }

bool launcher_page_system_visible(const LauncherModel*) { return false; }

// The Quick Mods panel beside the memory cards comes with the mods view.
void draw_quick_mods_panel(LauncherModel*, const LauncherTheme*) {}
