// An SDL virtual gamepad of SDL's layout (all axes, 15 buttons) whose model
// is the vendor and product ids: for the tests that plug pads in and out.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

inline SDL_JoystickID attach_virtual_pad(const char* name, uint16_t vendor, uint16_t product) {
  SDL_VirtualJoystickDesc d;
  SDL_INIT_INTERFACE(&d);
  d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  d.naxes = SDL_GAMEPAD_AXIS_COUNT;
  d.nbuttons = 15;
  d.vendor_id = vendor;
  d.product_id = product;
  d.name = name;
  return SDL_AttachVirtualJoystick(&d);
}
