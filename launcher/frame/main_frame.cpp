#include "launcher/frame/main_frame.h"

#include "imgui.h"

namespace {
LauncherTestPanel g_panel = nullptr;

ImVec4 col(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }
}  // namespace

void launcher_set_test_panel(LauncherTestPanel panel) { g_panel = panel; }

void draw_launcher_frame(LauncherModel* model, const LauncherTheme* theme, float width, float height) {
  if (!model || !theme) return;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##launcher_frame", nullptr, flags);
  if (g_panel) {
    g_panel(model, theme);
  } else {
    ImGui::PushStyleColor(ImGuiCol_Text, col(theme->text));
    ImGui::SetWindowFontScale(1.55f);
    ImGui::TextUnformatted(model->title && *model->title ? model->title : "Launcher");
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopStyleColor();
    ImGui::TextUnformatted("Ready \xF0\x9F\x8E\xAE \xF0\x9F\x87\xBA\xF0\x9F\x87\xB8");
    if (ImGui::Button("Quit")) model->action = 2;
  }
  ImGui::End();
}
