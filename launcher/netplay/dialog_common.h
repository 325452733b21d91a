/* What the netplay dialogs share: a modal centred on the main viewport,
 * opened while its model flag is set. */
#ifndef QUILLON_LAUNCHER_NETPLAY_DIALOG_COMMON_H
#define QUILLON_LAUNCHER_NETPLAY_DIALOG_COMMON_H

#include "imgui.h"

/* Asks for the popup while open_flag is set, centres it when it appears
 * (width 0: from content), and begins it without a close button, sized to
 * its content; true while it is open (then EndPopup is the caller's). */
inline bool begin_netplay_modal(const char* name, bool open_flag, float width) {
  if (open_flag && !ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (width > 0) ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Appearing);
  return ImGui::BeginPopupModal(name, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
}

#endif
