/*
 * Gives ImGui's IO the window's size and density; it has to run before NewFrame, which reads them.
 */
#include "launcher/ui/window_metrics.h"

#include "imgui.h"

void qvx_sync_window_metrics(const LauncherWindow* w) {
  if (!w || !ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2((float)w->logical_width, (float)w->logical_height);
  const float r = w->pixel_ratio > 0 ? w->pixel_ratio : 1.0f;
  io.DisplayFramebufferScale = ImVec2(r, r);
}
