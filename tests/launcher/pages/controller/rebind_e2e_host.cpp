// host-test that holds a key down through the X server's test extension, or
// a button of an SDL virtual gamepad, from field REBIND_PRESS_FIELD on:
// REBIND_PRESS_KEY names an X key ("x") or a chord pressed in its order
// ("Alt_L+w"), "@N" the key of X key code N (a US place a layout gives no
// Latin letter), REBIND_PRESS_PAD a button number.
// A key pushed as an SDL event would not change the keyboard state the
// host reads; the X server's press does.
#include <SDL3/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_Joystick* g_pad = nullptr;
unsigned g_field = 0;
unsigned g_press_field = 10;

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

void press_key(const char* name) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "rebind host: no X display\n");
    return;
  }
  XSetErrorHandler(ignore_x_error);
  const Window w = (Window)SDL_GetNumberProperty(SDL_GetWindowProperties(g_window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
  if (w) XSetInputFocus(d, w, RevertToParent, CurrentTime);
  const std::string chord = name;
  for (size_t at = 0; at <= chord.size();) {
    const size_t plus = chord.find('+', at);
    const std::string keysym = chord.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
    const unsigned code = keysym[0] == '@' ? (unsigned)atoi(keysym.c_str() + 1)
                                           : XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    XTestFakeKeyEvent(d, code, True, 0);
    XSync(d, False);
    at = plus == std::string::npos ? chord.size() + 1 : plus + 1;
  }
  XCloseDisplay(d);  // the key stays down: nothing releases it before the run ends
  fprintf(stderr, "rebind host: key %s down at field %u\n", name, g_field);
}

void attach_pad() {
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = 15;
  desc.name = "rebind virtual pad";
  const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
  g_pad = id ? SDL_OpenJoystick(id) : nullptr;
  fprintf(stderr, "rebind host: virtual pad %u %s\n", (unsigned)id, g_pad ? "open" : SDL_GetError());
}

void window_created(SDL_Window* window) {
  g_window = window;
  if (getenv("REBIND_PRESS_PAD")) attach_pad();
}

void field_begin() {
  if (++g_field != g_press_field) return;
  if (const char* key = getenv("REBIND_PRESS_KEY")) press_key(key);
  if (const char* button = getenv("REBIND_PRESS_PAD"); button && g_pad) {
    SDL_SetJoystickVirtualButton(g_pad, atoi(button), true);
    fprintf(stderr, "rebind host: pad button %s down at field %u\n", button, g_field);
  }
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  if (const char* f = getenv("REBIND_PRESS_FIELD")) g_press_field = (unsigned)atoi(f);
  descriptor.on_window_created = window_created;
  descriptor.on_field_begin = field_begin;
  return quillon_desktop_entry(&descriptor, argc, argv);
}
