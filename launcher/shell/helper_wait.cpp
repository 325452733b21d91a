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

// What the user does to the window while a chooser or a box is open is
// meant for neither: left queued, a click on PLAY or a key would be carried
// out once the dialog closes. Presses, typing, pointer wheels, sticks and
// drops go; releases stay (a release without its press does nothing, and
// the GUI library would otherwise hold the key down), as do motion, the
// window's own events, device plugs and the stop requests.
constexpr SDL_EventType kDropped[][2] = {
    {SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_DOWN},
    {SDL_EVENT_TEXT_EDITING, SDL_EVENT_TEXT_INPUT},
    {SDL_EVENT_TEXT_EDITING_CANDIDATES, SDL_EVENT_TEXT_EDITING_CANDIDATES},
    {SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_EVENT_MOUSE_BUTTON_DOWN},
    {SDL_EVENT_MOUSE_WHEEL, SDL_EVENT_MOUSE_WHEEL},
    {SDL_EVENT_JOYSTICK_AXIS_MOTION, SDL_EVENT_JOYSTICK_BUTTON_DOWN},
    {SDL_EVENT_GAMEPAD_AXIS_MOTION, SDL_EVENT_GAMEPAD_BUTTON_DOWN},
    {SDL_EVENT_GAMEPAD_TOUCHPAD_DOWN, SDL_EVENT_GAMEPAD_TOUCHPAD_MOTION},
    {SDL_EVENT_GAMEPAD_SENSOR_UPDATE, SDL_EVENT_GAMEPAD_SENSOR_UPDATE},
    {SDL_EVENT_FINGER_DOWN, SDL_EVENT_FINGER_DOWN},
    {SDL_EVENT_FINGER_MOTION, SDL_EVENT_FINGER_MOTION},
    {SDL_EVENT_PEN_DOWN, SDL_EVENT_PEN_DOWN},
    {SDL_EVENT_PEN_BUTTON_DOWN, SDL_EVENT_PEN_BUTTON_DOWN},
    {SDL_EVENT_PEN_MOTION, SDL_EVENT_PEN_AXIS},
    {SDL_EVENT_DROP_FILE, SDL_EVENT_DROP_POSITION},
};

void drop_input() {
  for (const auto& range : kDropped) SDL_FlushEvents(range[0], range[1]);
}

bool wait_step() {
  SDL_PumpEvents();
  drop_input();
  // Only a kept frame: the window's own buffer holds nothing defined
  // after its swap.
  const bool kept = g_target && g_target->own && g_target->framebuffer;
  if (g_window && kept && SDL_GetTicks() >= g_next_draw) {
    g_next_draw = SDL_GetTicks() + kRedrawMs;
    // At the window's size now: it may have been resized since.
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(g_window->window, &width, &height);
    launcher_frame_target_show_kept(g_target, width, height);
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
