// host-test with SDL virtual gamepads plugged in, pressed and pulled out on
// a schedule, printing what reached console ports 1 and 2 at every field.
// PADS_SCRIPT holds ';'-separated steps "field verb pad [arg [value]]":
//   plug N VENDOR  a gamepad N of its own model (vendor id VENDOR)
//   twin N VENDOR  a gamepad N named "virtual twin": twins are of one model
//   unplug N       pulls pad N out
//   press N B, release N B   gamepad button B of pad N
//   axis N A V     axis A of pad N at V
//   key N S        pushes a key down (N 1) or up (N 0) event for scancode S
// Steps of field 0 run when the window opens, before the pads are listed,
// or at the launcher's first frame when it runs. PADS_CHOOSE "P N;..." makes
// the launcher's controller page choice of pad N for player P (0-based) at
// its third frame, as its source menu does. PADS_NO_GAMEPAD set: SDL's
// gamepad part cannot start. Each field prints "ports F P1 P2" (hex) on
// stdout.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "input/gamepads.h"
#include "input/snes_pads.h"
#include "launcher/record/launcher_model.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/entry_points.h"
#include "runtime/console/input.h"
#include "tests/input/virtual_pad.h"

// Stand in front of SDL's own for PADS_NO_GAMEPAD: the gamepad part fails
// to start as a missing driver makes it.
namespace {
using InitCall = bool (*)(SDL_InitFlags);
bool init_without_pads(const char* name, SDL_InitFlags flags) {
  if (getenv("PADS_NO_GAMEPAD") && (flags & (SDL_INIT_GAMEPAD | SDL_INIT_JOYSTICK)))
    return SDL_SetError("no gamepad driver (test)");
  return reinterpret_cast<InitCall>(dlsym(RTLD_NEXT, name))(flags);
}
}  // namespace
extern "C" bool SDL_InitSubSystem(SDL_InitFlags flags) { return init_without_pads("SDL_InitSubSystem", flags); }
extern "C" bool SDL_Init(SDL_InitFlags flags) { return init_without_pads("SDL_Init", flags); }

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

bool g_plugged = false;

void plug(int n, int vendor, bool twin) {
  char name[32];
  snprintf(name, sizeof name, twin ? "virtual twin" : "virtual pad %d", n);
  g_ids[n] = attach_virtual_pad(name, (uint16_t)vendor, (uint16_t)(twin ? 0x100 : 0x100 + n));
  g_pads[n] = g_ids[n] ? SDL_OpenJoystick(g_ids[n]) : nullptr;
  fprintf(stderr, "pads host: pad %d plugged as %u at field %u\n", n, (unsigned)g_ids[n], g_field);
}

void run(const Step& s) {
  const int n = s.pad & 3;
  if (s.verb == "plug" || s.verb == "twin") {
    plug(n, s.arg, s.verb == "twin");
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

void plug_once() {
  if (g_plugged) return;
  g_plugged = true;
  run_steps(0);
}

void window_created(SDL_Window*) { plug_once(); }

void choose_pads(LauncherModel* m) {
  std::stringstream all(getenv("PADS_CHOOSE") ? getenv("PADS_CHOOSE") : "");
  std::string item;
  while (std::getline(all, item, ';')) {
    int player = 0, pad = 0;
    if (sscanf(item.c_str(), "%d %d", &player, &pad) != 2) continue;
    const LauncherConnectedGamepads* list = launcher_connected_gamepads();
    for (int i = 0; i < list->count; i++) {
      if (list->entries[i].id != g_ids[pad & 3]) continue;
      char label[80];
      gamepad_label(list->entries, list->count, i, label, sizeof label);
      launcher_set_player_source(m, player, LAUNCHER_SOURCE_GAMEPAD, (int32_t)list->entries[i].id, label,
                                 list->entries[i].guid);
      snes_apply_controller_profile(m, player + 1);
      fprintf(stderr, "pads host: launcher chose '%s' (%u) for player %d\n", label, (unsigned)g_ids[pad & 3],
              player + 1);
    }
  }
}

void launcher_frame(void*, LauncherModel* m, LauncherWindow*, int stage) {
  static int frames = 0;
  if (stage != 0) return;
  ++frames;
  if (frames == 1) plug_once();
  if (frames == 3) choose_pads(m);
}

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
  launcher_set_frame_hook(launcher_frame, nullptr);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
