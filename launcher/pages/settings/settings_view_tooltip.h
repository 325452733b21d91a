/* The settings pages' tooltip: after ImGui's normal hover delay and not
 * over a disabled item unless asked. */
#ifndef QUILLON_LAUNCHER_PAGES_SETTINGS_VIEW_TOOLTIP_H
#define QUILLON_LAUNCHER_PAGES_SETTINGS_VIEW_TOOLTIP_H

#include "imgui.h"

inline void settings_tooltip(const char* text, bool when_disabled = false) {
  const ImGuiHoveredFlags flags = ImGuiHoveredFlags_DelayNormal | ImGuiHoveredFlags_Stationary |
                                  (when_disabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0);
  if (text && ImGui::IsItemHovered(flags)) ImGui::SetTooltip("%s", text);
}

#endif
