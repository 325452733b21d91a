// host-test with an SDL virtual gamepad plugged into its launcher, pressed
// by the launcher's frame hook as NAV_PAD_PRESSES lists them: SDL gamepad
// button numbers, "12*3" for three presses, separated by commas. From the
// 30th frame on, each press holds the button for 3 frames and releases it
// for 3 more.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "launcher/ui/entry_points.h"
#include "tests/input/virtual_pad.h"

namespace {

std::vector<int> g_presses;
SDL_Joystick* g_pad = nullptr;
long g_frame = 0;

std::vector<int> parse(const char* text) {
  std::vector<int> out;
  std::string s = text ? text : "";
  size_t at = 0;
  while (at < s.size()) {
    const size_t end = s.find(',', at) == std::string::npos ? s.size() : s.find(',', at);
    const std::string item = s.substr(at, end - at);
    const size_t star = item.find('*');
    const int button = atoi(item.c_str());
    const int count = star == std::string::npos ? 1 : atoi(item.c_str() + star + 1);
    for (int i = 0; i < count; ++i) out.push_back(button);
    at = end + 1;
  }
  return out;
}

void press(void*, LauncherModel*, LauncherWindow*, int stage) {
  if (stage != 0) return;
  if (!g_pad) {
    const SDL_JoystickID id = attach_virtual_pad("nav virtual pad", 0x1209, 0x0211);
    g_pad = id ? SDL_OpenJoystick(id) : nullptr;
    fprintf(stderr, "nav host: virtual pad %s\n", g_pad ? "open" : SDL_GetError());
    if (!g_pad) return;
  }
  const long step = ++g_frame - 30;
  if (step < 0 || step / 6 >= (long)g_presses.size()) return;
  const int button = g_presses[(size_t)(step / 6)];
  if (step % 6 == 0) SDL_SetJoystickVirtualButton(g_pad, button, true);
  if (step % 6 == 3) SDL_SetJoystickVirtualButton(g_pad, button, false);
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  g_presses = parse(getenv("NAV_PAD_PRESSES"));
  if (!g_presses.empty()) launcher_set_frame_hook(press, nullptr);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
