#include "launcher/ui/escape_key.h"

#include "imgui_internal.h"

namespace {

struct EscapeState {
  bool pressed = false;        // this frame's press, not yet answered
  ImGuiID top_before = 0;      // the topmost popup at the previous frame's end
  bool held_before = false;    // a widget was active at the previous frame's end
  bool pad_pressed = false;    // this frame's press of the pad's B, for a dialog only
};

EscapeState g_escape;

ImGuiWindow* top_popup() {
  const ImGuiContext& g = *GImGui;
  return g.OpenPopupStack.Size > 0 ? g.OpenPopupStack.back().Window : nullptr;
}

ImGuiID top_popup_id() {
  const ImGuiWindow* w = top_popup();
  return w ? w->ID : 0;
}

}  // namespace

void escape_key_frame_begin() {
  g_escape.pressed = ImGui::IsKeyPressed(ImGuiKey_Escape, false) && !g_escape.held_before;
  // The pad's B is the Escape of a dialog (the page's back is not its job).
  g_escape.pad_pressed = ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false) && !g_escape.held_before;
}

void escape_key_frame_end() {
  g_escape.top_before = top_popup_id();
  // A dialog's own text field (a name being typed) holds no level of its
  // own: Escape answers the dialog, as it would with the field left.
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* top = top_popup();
  const bool dialog_field = top && ImGui::GetIO().WantTextInput && g.ActiveIdWindow &&
                            g.ActiveIdWindow->RootWindow == top && (top->Flags & ImGuiWindowFlags_Modal);
  g_escape.held_before = !dialog_field && (ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput);
}

bool escape_key_for_dialog() {
  if (!g_escape.pressed && !g_escape.pad_pressed) return false;
  ImGuiWindow* here = ImGui::GetCurrentWindow();
  ImGuiWindow* top = top_popup();
  if (!here || !top || here->RootWindow != top || top->ID != g_escape.top_before) return false;
  g_escape.pressed = false;
  g_escape.pad_pressed = false;
  // The focus goes back to the control under the dialog, with its ring.
  ImGui::SetNavCursorVisible(true);
  return true;
}

bool escape_key_for_page() {
  if (!g_escape.pressed || g_escape.top_before != 0 || top_popup_id() != 0) return false;
  g_escape.pressed = false;
  return true;
}

bool escape_key_popup_before() { return g_escape.top_before != 0; }
