#include "launcher/ui/window_metrics.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <initializer_list>

#include "imgui.h"

namespace {

// Where the platform back end takes the desktop's pointer in window units
// while the window has the keyboard focus; the GUI lays out in logical
// units, so the same position is given again, divided. A held button is
// carried by the (scaled) button events instead.
void logical_pointer(const LauncherWindow* w) {
  const char* driver = SDL_GetCurrentVideoDriver();
  bool desktop = false;
  for (const char* prefix : {"windows", "cocoa", "x11", "DIVE", "VMAN"})
    desktop |= driver && std::strncmp(driver, prefix, std::strlen(prefix)) == 0;
  if (!desktop || SDL_GetKeyboardFocus() != w->window) return;
  if (SDL_GetGlobalMouseState(nullptr, nullptr) != 0) return;
  float gx = 0, gy = 0;
  int wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(w->window, &wx, &wy);
  ImGui::GetIO().AddMousePosEvent((gx - wx) / w->display_scale, (gy - wy) / w->display_scale);
}

}  // namespace

void qvx_sync_window_metrics(const LauncherWindow* w) {
  if (!w || !w->window || !ImGui::GetCurrentContext()) return;
  if (w->display_scale == 1.0f || w->display_scale <= 0.0f || w->logical_width < 1 || w->logical_height < 1) return;
  ImGuiIO& io = ImGui::GetIO();
  if (SDL_GetWindowFlags(w->window) & SDL_WINDOW_MINIMIZED) {
    io.DisplaySize = ImVec2(0, 0);
    return;
  }
  io.DisplaySize = ImVec2((float)w->logical_width, (float)w->logical_height);
  const float r = w->pixel_ratio > 0 ? w->pixel_ratio : 1.0f;
  io.DisplayFramebufferScale = ImVec2(r, r);
  logical_pointer(w);
}
