// The event steps of a pass, for one event.
#include <SDL3/SDL.h>

#include "imgui_impl_sdl3.h"
#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/pages/controller/rebind.h"
#include "launcher/shell/capture_input.h"
#include "launcher/shell/run_loop.h"
#include "launcher/shell/text_capture.h"

namespace {

// Layout happens in logical units; SDL reports window pixels.
void scale_coordinates(SDL_Event* e, float ratio) {
  if (ratio == 1.0f || ratio <= 0.0f) return;
  switch (e->type) {
    case SDL_EVENT_MOUSE_MOTION:
      e->motion.x /= ratio;
      e->motion.y /= ratio;
      e->motion.xrel /= ratio;
      e->motion.yrel /= ratio;
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
      e->button.x /= ratio;
      e->button.y /= ratio;
      break;
    case SDL_EVENT_MOUSE_WHEEL:
      e->wheel.mouse_x /= ratio;
      e->wheel.mouse_y /= ratio;
      break;
    default:
      break;
  }
}

// A file chooser that this press asks for must answer the same device.
void note_press_device(const SDL_Event* e) {
  switch (e->type) {
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_JOYSTICK_BUTTON_DOWN:
      picker_note_press(true);
      break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_FINGER_DOWN:
      picker_note_press(false);
      break;
    default:
      break;
  }
}

}  // namespace

void run_loop_event(RunLoopState* s, SDL_Event* e) {
  scale_coordinates(e, s->window->pixel_ratio);
  if (e->type == SDL_EVENT_QUIT || e->type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
    run_loop_close_request(s);
    return;
  }
  note_press_device(e);
  if (s->commit_job.running || s->save_job.running) {
    ImGui_ImplSDL3_ProcessEvent(e);
    return;
  }
  // The GUI's list of pads follows every plug and unplug, captures or not.
  if (e->type == SDL_EVENT_GAMEPAD_ADDED || e->type == SDL_EVENT_GAMEPAD_REMOVED) {
    capture_input_route(e);
    ImGui_ImplSDL3_ProcessEvent(e);
    return;
  }
  switch (capture_input_route(e)) {
    case CaptureRoute::Swallow:
      return;
    case CaptureRoute::Gui:
      ImGui_ImplSDL3_ProcessEvent(e);
      return;
    case CaptureRoute::Next:
      break;
  }
  // Dropped saves belong to the lobby view, which comes with the netplay
  // front end; without its service nothing is handed over.
  if (launcher_text_capture_event(e) || launcher_handle_rebind_event(s->model, e)) {
    capture_input_took(e);
    return;
  }
  if (e->type == SDL_EVENT_JOYSTICK_BUTTON_DOWN || e->type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) s->gamepad_seen = true;
  ImGui_ImplSDL3_ProcessEvent(e);
}
