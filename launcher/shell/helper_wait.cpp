#include "launcher/shell/helper_wait.h"

#include <SDL3/SDL.h>

#include "host/base/helper_program.h"

namespace {

LauncherWindow* g_window = nullptr;
LauncherFrameTarget* g_target = nullptr;
Uint64 g_next_draw = 0;

// The window system's pings are answered by the pump; an uncovered or
// exposed window gets its picture back within a tenth of a second.
constexpr Uint64 kRedrawMs = 100;

bool wait_step() {
  SDL_PumpEvents();
  // Only a kept frame: the window's own buffer holds nothing defined
  // after its swap.
  const bool kept = g_target && g_target->own && g_target->framebuffer;
  if (g_window && kept && SDL_GetTicks() >= g_next_draw) {
    g_next_draw = SDL_GetTicks() + kRedrawMs;
    launcher_frame_target_end(g_target);
    launcher_window_swap(g_window);
  }
  return SDL_HasEvent(SDL_EVENT_QUIT) || SDL_HasEvent(SDL_EVENT_WINDOW_CLOSE_REQUESTED);
}

}  // namespace

void launcher_helper_wait_begin(LauncherWindow* window, LauncherFrameTarget* target) {
  g_window = window;
  g_target = target;
  g_next_draw = 0;
  set_helper_wait_service(wait_step);
}

void launcher_helper_wait_end() {
  set_helper_wait_service(nullptr);
  g_window = nullptr;
  g_target = nullptr;
}
