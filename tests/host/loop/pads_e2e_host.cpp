// host-test with SDL virtual gamepads plugged in, pressed and pulled out on
// a schedule, printing what reached console ports 1 and 2 at every field.
// PADS_SCRIPT holds ';'-separated steps "field verb pad [arg [value]]":
//   plug N VENDOR  a gamepad N of its own model (vendor id VENDOR)
//   unplug N       pulls pad N out
//   press N B, release N B   gamepad button B of pad N
//   axis N A V     axis A of pad N at V
//   key N S        pushes a key down (N 1) or up (N 0) event for scancode S
// Steps of field 0 run when the window opens, before the pads are listed.
// Each field prints "ports F P1 P2" (hex) on stdout.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "runtime/console/input.h"
#include "tests/input/virtual_pad.h"

namespace {

struct Step {
  unsigned field;
  std::string verb;
  int pad, arg, value;
};

std::vector<Step> g_steps;
SDL_JoystickID g_ids[4];
SDL_Joystick* g_pads[4];
unsigned g_field = 0;

void parse_script(const char* text) {
  std::stringstream all(text ? text : "");
  std::string item;
  while (std::getline(all, item, ';')) {
    std::istringstream in(item);
    Step s{0, "", 0, 0, 0};
    if (in >> s.field >> s.verb >> s.pad) {
      in >> s.arg >> s.value;
      g_steps.push_back(s);
    }
  }
}

void plug(int n, int vendor) {
  char name[32];
  snprintf(name, sizeof name, "virtual pad %d", n);
  g_ids[n] = attach_virtual_pad(name, (uint16_t)vendor, (uint16_t)(0x100 + n));
  g_pads[n] = g_ids[n] ? SDL_OpenJoystick(g_ids[n]) : nullptr;
  fprintf(stderr, "pads host: pad %d plugged as %u at field %u\n", n, (unsigned)g_ids[n], g_field);
}

void run(const Step& s) {
  const int n = s.pad & 3;
  if (s.verb == "plug") {
    plug(n, s.arg);
  } else if (s.verb == "unplug" && g_pads[n]) {
    SDL_CloseJoystick(g_pads[n]);
    SDL_DetachVirtualJoystick(g_ids[n]);
    g_pads[n] = nullptr;
  } else if ((s.verb == "press" || s.verb == "release") && g_pads[n]) {
    SDL_SetJoystickVirtualButton(g_pads[n], s.arg, s.verb == "press");
  } else if (s.verb == "axis" && g_pads[n]) {
    SDL_SetJoystickVirtualAxis(g_pads[n], s.arg, (Sint16)s.value);
  } else if (s.verb == "key") {
    SDL_Event e;
    SDL_zero(e);
    e.type = s.pad ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.scancode = (SDL_Scancode)s.arg;
    e.key.key = SDL_GetKeyFromScancode((SDL_Scancode)s.arg, SDL_KMOD_NONE, false);
    e.key.down = s.pad != 0;
    SDL_PushEvent(&e);
  }
}

void run_steps(unsigned field) {
  for (const Step& s : g_steps)
    if (s.field == field) run(s);
}

void window_created(SDL_Window*) { run_steps(0); }

void field_begin() {
  ++g_field;
  printf("ports %u %04x %04x\n", g_field, input_get_pad(0), input_get_pad(1));
  run_steps(g_field);
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  parse_script(getenv("PADS_SCRIPT"));
  descriptor.on_window_created = window_created;
  descriptor.on_field_begin = field_begin;
  return quillon_desktop_entry(&descriptor, argc, argv);
}
