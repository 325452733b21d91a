// The "rows" panel: the window-scale, fullscreen, VSync and run-ahead rows
// of the bridge's model in a 600-pixel page at (100, 100), one row every 60
// pixels; and the "hotkeys" panel: the hotkeys page at (100, 100), 980
// pixels wide (three columns with room for every button). The pixel tests read the shots at these places.
#include "imgui.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/parts/shortcuts.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

void rows_panel(LauncherModel* model, const LauncherTheme* theme) {
  ImGui::SetCursorScreenPos(ImVec2(100, 100));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("rows", ImVec2(600, 300), ImGuiChildFlags_None, ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  ImGui::SetCursorScreenPos(ImVec2(100, 100));
  draw_window_scale_row(model, theme);
  ImGui::SetCursorScreenPos(ImVec2(100, 160));
  draw_fullscreen_row(model, theme);
  ImGui::SetCursorScreenPos(ImVec2(100, 220));
  bool picked = false;
  const int32_t vsync = draw_choice_combo_row("VSync", theme, "##vsync", kVsyncChoices, model->vrr_allowed ? 4 : 3,
                                              model->settings.vsync_mode, &picked);
  if (picked) launcher_set_vsync_mode(model, vsync);
  ImGui::SetCursorScreenPos(ImVec2(100, 280));
  draw_run_ahead_row(model, theme);
  ImGui::EndChild();
}

void hotkeys_panel(LauncherModel* model, const LauncherTheme* theme) {
  ImGui::SetCursorScreenPos(ImVec2(100, 100));
  ImGui::BeginChild("hotkeys_page", ImVec2(980, 700), ImGuiChildFlags_None, ImGuiWindowFlags_NoBackground);
  draw_hotkeys_page(model, theme);
  ImGui::EndChild();
}

}  // namespace

LAUNCHER_TEST_PANEL("rows", rows_panel);
LAUNCHER_TEST_PANEL("hotkeys", hotkeys_panel);
