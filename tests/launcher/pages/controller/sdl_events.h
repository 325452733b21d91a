// Synthetic SDL events of the kinds the binding capture takes.
#pragma once

#include <SDL3/SDL.h>

// Pass repeat as true for the events a held key goes on sending.
inline SDL_Event key(SDL_Keycode k, SDL_Scancode sc, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = k;
  e.key.scancode = sc;
  e.key.mod = mod;
  e.key.repeat = repeat;
  e.key.down = true;
  return e;
}
// The default device, 1, is an ordinary mouse; pass SDL_TOUCH_MOUSEID for a click made by touch.
inline SDL_Event click(int button, SDL_MouseID which = 1) {
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
  e.button.button = (uint8_t)button;
  e.button.which = which;
  return e;
}
// The timestamp stays 0; tests that measure a hold set it themselves.
inline SDL_Event pad_down(SDL_JoystickID pad, int button) {
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
  e.gbutton.which = pad;
  e.gbutton.button = (uint8_t)button;
  e.gbutton.down = true;
  return e;
}
// Changes the type and the down flag together, so the two agree.
inline SDL_Event pad_up(SDL_JoystickID pad, int button) {
  SDL_Event e = pad_down(pad, button);
  e.type = SDL_EVENT_GAMEPAD_BUTTON_UP;
  e.gbutton.down = false;
  return e;
}
// The sign of value picks the half of the axis.
inline SDL_Event axis(SDL_JoystickID pad, int a, int16_t value) {
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  e.gaxis.which = pad;
  e.gaxis.axis = (uint8_t)a;
  e.gaxis.value = value;
  return e;
}
