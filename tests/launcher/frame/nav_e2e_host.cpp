// host-test with SDL virtual gamepads plugged into its launcher and keys
// pressed as a user would, by the launcher's frame hook, as NAV_STEPS lists
// them (separated by commas, from the 30th frame on):
//   pad:B, pad2:B   SDL gamepad button B on the first or second pad
//   key:NAME        an SDL key by name ("Return", "Escape", "F9")
//   tabto:END       Tab, again until the focused item's label ends with END
//   idle            nothing
//   unplug:N, plug:N   the Nth pad (1 or 2) out and back in
//   shot:PATH       a picture of the window
//   view:N          the launcher's view N
//   quit            the window's close
// "/F" holds a press (or an idle) for F frames (3 by default), "*N" repeats
// a step; each press is released for 3 frames before the next step. The
// focus is reported on stderr whenever it moves or its ring shows or hides:
// "nav host: focus LABEL ring 0|1", LABEL as the widget last gave it.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/model/gate.h"
#include "launcher/script/script.h"
#include "launcher/shell/window.h"
#include "launcher/ui/entry_points.h"
#include "tests/input/virtual_pad.h"

namespace {

struct Step {
  std::string kind, arg;
  int hold = 3;
};

std::vector<Step> g_steps;
SDL_Joystick* g_pads[2] = {nullptr, nullptr};
bool g_two_pads = false;
long g_frame = 0;
size_t g_next = 0;
long g_step_frame = 30;  // when the current step began
bool g_released = true;
std::map<ImGuiID, std::string> g_labels;  // each item's latest label
std::string g_seen = "-";

std::vector<Step> parse(const char* text) {
  std::vector<Step> out;
  const std::string s = text ? text : "";
  size_t at = 0;
  while (at < s.size()) {
    size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(at, end - at);
    at = end + 1;
    int count = 1;
    const size_t star = item.rfind('*');
    if (star != std::string::npos) {
      count = atoi(item.c_str() + star + 1);
      item.resize(star);
    }
    Step st;
    const size_t slash = item.rfind('/');
    if (slash != std::string::npos && item.compare(0, 5, "shot:") != 0) {
      st.hold = atoi(item.c_str() + slash + 1);
      item.resize(slash);
    }
    const size_t colon = item.find(':');
    st.kind = item.substr(0, colon);
    if (colon != std::string::npos) st.arg = item.substr(colon + 1);
    if (st.kind == "pad2") g_two_pads = true;
    for (int i = 0; i < count; ++i) out.push_back(st);
  }
  return out;
}

void plug(int n) {
  if (g_pads[n]) return;
  const SDL_JoystickID id = attach_virtual_pad(n ? "nav virtual pad 2" : "nav virtual pad", 0x1209, n ? 0x0212 : 0x0211);
  g_pads[n] = id ? SDL_OpenJoystick(id) : nullptr;
  fprintf(stderr, "nav host: virtual pad %d %s\n", n + 1, g_pads[n] ? "open" : SDL_GetError());
}

void unplug(int n) {
  if (!g_pads[n]) return;
  const SDL_JoystickID id = SDL_GetJoystickID(g_pads[n]);
  SDL_CloseJoystick(g_pads[n]);
  SDL_DetachVirtualJoystick(id);
  g_pads[n] = nullptr;
  fprintf(stderr, "nav host: virtual pad %d unplugged\n", n + 1);
}

void push_key(LauncherWindow* w, const std::string& name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  e.key.windowID = w && w->window ? SDL_GetWindowID(w->window) : 0;
  e.key.key = SDL_GetKeyFromName(name.c_str());
  e.key.scancode = SDL_GetScancodeFromKey(e.key.key, nullptr);
  e.key.down = down;
  SDL_PushEvent(&e);
}

// The press (down) or release of a step's input.
void input(const Step& st, LauncherWindow* w, bool down) {
  if (st.kind == "pad" || st.kind == "pad2") {
    SDL_Joystick* pad = g_pads[st.kind == "pad2" ? 1 : 0];
    if (pad) SDL_SetJoystickVirtualButton(pad, atoi(st.arg.c_str()), down);
  } else if (st.kind == "key") {
    push_key(w, st.arg, down);
  } else if (st.kind == "tabto") {
    push_key(w, "Tab", down);
  }
}

// Actions without a release.
void act(const Step& st, LauncherModel* m, LauncherWindow* w) {
  if (st.kind == "plug") plug(atoi(st.arg.c_str()) - 1);
  if (st.kind == "unplug") unplug(atoi(st.arg.c_str()) - 1);
  if (st.kind == "view") launcher_set_view(m, atoi(st.arg.c_str()));
  if (st.kind == "quit" && w) w->quit_requested = 1;
  if (st.kind == "shot" && w) launcher_script_screenshot(st.arg.c_str(), w->pixel_width, w->pixel_height);
}

bool timed(const Step& st) {
  return st.kind == "pad" || st.kind == "pad2" || st.kind == "key" || st.kind == "idle" || st.kind == "tabto";
}

std::string focused_label() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  const auto it = g ? g_labels.find(g->NavId) : g_labels.end();
  return it == g_labels.end() ? "" : it->second;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int g_tabs = 0;

void listen_to_items() {
  QuillonImguiTestHooks h{};
  h.item_info = [](void*, ImGuiContext*, unsigned int id, const char* label, int) {
    if (label) g_labels[id] = label;
  };
  quillon_imgui_set_test_hooks(&h);
}

void report_focus() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return;
  const auto it = g_labels.find(g->NavId);
  const std::string now = std::string(g->NavId == 0 ? "(none)" : it == g_labels.end() ? "?" : it->second.c_str()) +
                          " ring " + (g->NavCursorVisible ? "1" : "0");
  if (now == g_seen) return;
  g_seen = now;
  fprintf(stderr, "nav host: focus %s\n", now.c_str());
}

void hook(void*, LauncherModel* m, LauncherWindow* w, int stage) {
  if (stage == 1) {
    report_focus();
    if (g_next < g_steps.size() && g_steps[g_next].kind == "shot" && g_frame >= g_step_frame) {
      act(g_steps[g_next++], m, w);
      g_step_frame = g_frame + 1;
    }
    return;
  }
  ImGui::GetCurrentContext()->TestEngineHookItems = true;
  if (!g_pads[0] && g_frame == 0) {
    plug(0);
    if (g_two_pads) plug(1);
  }
  ++g_frame;
  while (g_next < g_steps.size() && g_frame >= g_step_frame) {
    const Step& st = g_steps[g_next];
    if (st.kind == "shot") return;  // after this frame is drawn
    if (!timed(st)) {
      act(st, m, w);
      ++g_next;
      continue;
    }
    if (g_frame == g_step_frame) {
      input(st, w, true);
      g_released = false;
      return;
    }
    if (!g_released && g_frame >= g_step_frame + st.hold) {
      input(st, w, false);
      g_released = true;
    }
    const long gap = st.kind == "idle" ? 0 : 3;
    if (g_frame < g_step_frame + st.hold + gap) return;
    g_step_frame = g_frame;
    if (st.kind == "tabto" && !ends_with(focused_label(), st.arg) && ++g_tabs < 80) continue;
    g_tabs = 0;
    ++g_next;
  }
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  listen_to_items();
  g_steps = parse(getenv("NAV_STEPS"));
  if (!g_steps.empty()) launcher_set_frame_hook(hook, nullptr);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
