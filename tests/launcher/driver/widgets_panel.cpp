// The "widgets" panel: the kit's widgets over backdrop style 0 at fixed
// places the driver's pixel test reads. Its frame hook hovers the action
// button on frame 20 and moves ImGui's clock on by 8.5 s on frame 80 (the
// toast's lifetime) so a script of frame waits sees both.
#include <SDL3/SDL.h>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/ui/backdrop.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/tabs.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/driver/test_panels.h"

namespace {

void hover(float x, float y) {
  int count = 0;
  SDL_Window** windows = SDL_GetWindows(&count);
  if (!windows) return;
  if (count > 0) {
    SDL_WarpMouseInWindow(windows[0], x, y);
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = SDL_GetWindowID(windows[0]);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  SDL_free(windows);
}

void widgets_panel(LauncherModel*, const LauncherTheme* theme) {
  static int frame = 0;
  static int selected_tab = 0;
  ++frame;
  if (frame == 1) qvx_show_toast("Saved.");
  if (frame == 20) hover(220, 230);
  if (frame == 80) GImGui->Time += 8.5;
  // The frame's window lets the backdrop show through from the next frame.
  ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 0.0f;
  qvx_draw_backdrop(ImVec2(0, 0), ImGui::GetIO().DisplaySize);

  ImGui::SetCursorScreenPos(ImVec2(100, 202));
  qvx_action_button("##play", "", true, false, ImVec2(240, 56));

  ImGui::SetCursorScreenPos(ImVec2(400, 200));
  qvx_choice_card(theme, "lan", "LAN / Direct IP", "Play on your network.", false, 300);

  ImGui::SetCursorScreenPos(ImVec2(400, 400));
  qvx_draw_check_mark(true, theme, nullptr);
  ImGui::SetCursorScreenPos(ImVec2(460, 400));
  qvx_draw_check_mark(false, theme, nullptr);

  ImGui::SetCursorScreenPos(ImVec2(740, 300));
  ImGui::Dummy(ImVec2(300, 60));
  qvx_draw_toast(theme, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), 740, 1040);

  ImGui::SetCursorScreenPos(ImVec2(100, 470));
  ImGui::BeginChild("blocks", ImVec2(400, 24));
  qvx_draw_card_blocks(theme, 0x5555);
  ImGui::EndChild();

  TabStripStyle style;
  qvx_tab_strip_style(theme, &style);
  static const char* const labels[3] = {"One", "Two", "Three"};
  static const int32_t kinds[3] = {1, 1, 1};
  ImGui::SetCursorScreenPos(ImVec2(100, 530));
  selected_tab = draw_segmented_tabs("tabs", 3, selected_tab, labels, nullptr, style, 400, 3, 0, kinds, nullptr);
}

}  // namespace

LAUNCHER_TEST_PANEL("widgets", widgets_panel);
