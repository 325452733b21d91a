/*
 * Draws a title line, a status line and a button with ImGui. Each text or flag is drawn first,
 * then its rectangle is reported to the test-engine hooks under a label. The button only sets the
 * model's action.
 */
#include "tests/launcher/driver/small_frame_panel.h"

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/text/emoji_text.h"

namespace {

ImVec4 col(const ThemeRgba& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// The last item (a text has no id of its own) under a label.
void label_last_item(const char* label) {
  // Call this straight after drawing: the next item submitted overwrites LastItemData, and the
  // label would get that item's rectangle.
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

}  // namespace

void draw_small_test_frame(LauncherModel* model, const LauncherTheme* theme) {
  ImGui::PushStyleColor(ImGuiCol_Text, col(theme->text));
  // A null font keeps the current face and changes only its size.
  ImGui::PushFont(nullptr, ImGui::GetStyle().FontSizeBase * 1.55f);
  ImGui::TextUnformatted(model->title && *model->title ? model->title : "Launcher");
  label_last_item("##title");
  ImGui::SameLine();
  emoji_text("\xF0\x9F\x8E\xAE", "##title_emoji");
  ImGui::PopFont();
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
