// The small frame until the main screen is built: the title (with an emoji,
// at the header's 1.55x), a line with an emoji and a flag, and "Quit". Its
// texts are registered with the item hooks under "##" labels, so tests find
// their rectangles as they find the button's.
#include "launcher/frame/main_frame.h"

#include "imgui.h"
#include "launcher/content/builtin_browser_draw.h"
#include "imgui_internal.h"
#include "launcher/text/emoji_text.h"

namespace {
LauncherTestPanel g_panel = nullptr;

ImVec4 col(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// The last item (a text has no id of its own) under a label.
void label_last_item(const char* label) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = ImGui::GetID(label);
  IMGUI_TEST_ENGINE_ITEM_ADD(id, g.LastItemData.Rect, nullptr);
  IMGUI_TEST_ENGINE_ITEM_INFO(id, label, 0);
}

void emoji_text(const char* text, const char* label) {
  char shown[64];
  substitute_emoji_glyphs(text, shown, sizeof shown);
  ImGui::TextUnformatted(shown);
  label_last_item(label);
}

void body(LauncherModel* model, const LauncherTheme* theme) {
  ImGui::PushStyleColor(ImGuiCol_Text, col(theme->text));
  ImGui::SetWindowFontScale(1.55f);
  ImGui::TextUnformatted(model->title && *model->title ? model->title : "Launcher");
  label_last_item("##title");
  ImGui::SameLine();
  emoji_text("\xF0\x9F\x8E\xAE", "##title_emoji");
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopStyleColor();
  ImGui::TextUnformatted("Ready");
  ImGui::SameLine();
  emoji_text("\xF0\x9F\x8E\xAE", "##emoji");
  ImGui::SameLine();
  draw_country_flag(theme, "us");
  label_last_item("##flag");
  ImGui::NewLine();
  if (ImGui::Button("Quit")) model->action = 2;
}

}  // namespace

void launcher_set_test_panel(LauncherTestPanel panel) { g_panel = panel; }

void draw_launcher_frame(LauncherModel* model, const LauncherTheme* theme, float width, float height) {
  if (!model || !theme) return;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##launcher_frame", nullptr, flags);
  if (g_panel)
    g_panel(model, theme);
  else
    body(model, theme);
  ImGui::End();
  draw_builtin_file_browser_modal(model, *theme);
}
