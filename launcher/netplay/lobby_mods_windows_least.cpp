// Least forms of what the lobby mod windows call of the mods pages, until
// those pages land: an option row shows its label, the file prompts do
// nothing. In a file of their own, apart from the frame's least forms, so
// the windows link without the frame's widgets.
#include "imgui.h"
#include "launcher/netplay/lobby_mods_windows.h"

void draw_mod_option_row(LauncherModel*, const RecompLauncherCModFeature*, const RecompLauncherCModOption* option) {
  if (option) ImGui::TextUnformatted(option->label);
}
void prompt_missing_mod_resources(LauncherModel*, const char*, const char*, int) {}
void pick_mod_feature_resource(LauncherModel*, const char*, const char*, const RecompLauncherCModResource*,
                               void (*)(const char*, bool)) {}
