/*
 * Puts a fake mod provider, chosen by scenario name, behind the launcher's mods view and prints
 * what the run did to it. The option stores the name, setup builds the provider's data and
 * installs the hooks, and the frame hook plays the scenarios that need input or a refused install.
 * Provider, item rectangles, opened addresses and status line gather in one global state, which
 * the report prints at the end, so the order is option, setup, frames, report.
 */
#include "tests/launcher/driver/mods_view_driver.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "launcher/pages/mods/mod_options.h"
#include "launcher/shell/window.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/open_url.h"
#include "tests/launcher/pages/mods/mod_test_provider.h"
#include "tests/launcher/text/item_rects.h"

namespace {

struct State {
  std::string scenario;
  std::unique_ptr<ModTestProvider> provider;
  std::unique_ptr<ItemRects> rects;  // made at the first frame, after the driver's own recorder
  std::vector<std::string> opened;
  std::string status;
  int frame = 0;
  // A negative x means that the slider has not been found.
  ImVec2 drag_from{-1, -1};
};
State g;

// "drag": press on the number slider, move right over five frames and
// release, as SDL events the run loop takes like the user's.
void push_drag_step(LauncherWindow* w) {
  // Frame 20 is step 0, which finds the slider and moves the pointer onto it; step 1 presses,
  // steps 2 to 6 move and step 7, at frame 27, releases.
  const int step = g.frame - 20;
  if (step < 0 || step > 7) return;
  ImRect r;
  if (step == 0) {
    if (!g.rects || !g.rects->find("##integer", &r)) return;
    g.drag_from = r.GetCenter();
  }
  // When step 0 did not find the slider, the remaining steps send nothing.
  if (g.drag_from.x < 0) return;
  SDL_Event e{};
  e.motion.windowID = e.button.windowID = SDL_GetWindowID(w->window);
  // Step 2 is 25 pixels right of the start and step 6 is 125; step 7 is held at 125 too, so the
  // release happens where the last move ended.
  const float x = g.drag_from.x + 25.0f * (float)(step > 1 ? std::min(step - 1, 5) : 0), y = g.drag_from.y;
  if (step == 1 || step == 7) {
    e.type = step == 1 ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = step == 1;
    e.button.x = x, e.button.y = y;
  } else {
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = x, e.motion.y = y;
    e.motion.state = step > 1 && step < 7 ? SDL_BUTTON_LMASK : 0;
  }
  // While ImGui holds the mouse the back end reads the pointer itself.
  SDL_WarpMouseInWindow(w->window, x, y);
  SDL_PushEvent(&e);
}

// A null text is recorded as an empty entry, so the call still shows in the report.
void record_open(const char* text, void*) { g.opened.push_back(text ? text : ""); }

void hook(void*, LauncherModel* model, LauncherWindow* w, int stage) {
  if (stage == 0) {
    if (!g.rects) g.rects = std::make_unique<ItemRects>();
    ItemRects::listen();
    ++g.frame;
    if (g.scenario == "drag" && w) push_drag_step(w);
    return;
  }
  // "refused": at the third frame the Installed packages page is shown and
  // an install is refused, as a picked archive's would be.
  if (g.scenario == "refused" && g.frame == 3) {
    model->mods_page_selection = 1;
    on_mod_package_picked(model, model->mod_provider, "/archives/big.snesmod");
  }
  g.status = model->status_line;
}

}  // namespace

bool mods_view_driver_option(int argc, char** argv, int* i) {
  if (*i + 1 >= argc || std::strcmp(argv[*i], "--mods-fake") != 0) return false;
  g.scenario = argv[++*i];
  return true;
}

bool mods_view_driver_setup(LauncherHostConfig* config) {
  if (g.scenario.empty() || !config) return false;
  g.provider = std::make_unique<ModTestProvider>();
  ModTestProvider& p = *g.provider;
  if (g.scenario == "disable-all") {
    // The refusal sits on the middle feature so that a is already off when b fails and there is
    // something to roll back: the calls are disable a, disable b, enable a, and c is not reached.
    for (const char* id : {"a", "b", "c"}) p.add_feature("pkg", id, id, "Group").record.enabled = 1;
    p.refuse = {"enable:b"};
    p.error = "b cannot be turned off now.";
  } else if (g.scenario == "folder") {
    ModTestFeature& f = p.add_feature("pkg", "tex", "Textures", "Group");
    RecompLauncherCModResource& r = p.add_resource(f, "pack", "Texture folder", false);
    put_text(r.format, "directory");
    // Without the variable the resource gets an empty path.
    const char* folder = std::getenv("MODS_DRIVER_FOLDER");
    put_text(r.path, folder ? folder : "");
  } else if (g.scenario == "drag") {
    ModTestFeature& f = p.add_feature("pkg", "f", "Numbers", "Group");
    RecompLauncherCModOption& o = p.add_option(f, "n", "Amount", 2, "10");
    o.min = 0, o.max = 100, o.step = 1, o.slider = 1;  // scale 0: the integer slider
  } else if (g.scenario == "refused") {
    p.add_feature("big", "f", "Big", "Group");
    p.add_package("big", "Big package");
    p.refuse = {"install"};
    p.error = "Cannot install big.snesmod: expanded archive exceeds the size limit of 268435456 bytes (256 MiB) at "
              "entry music/track-01.pcm";
  } else {
    std::fprintf(stderr, "launcher-driver: unknown mods fake %s\n", g.scenario.c_str());
    return false;
  }
  // The table belongs to the provider held in the global state, so it stays valid after setup
  // returns.
  config->mod_provider = &p.table;
  // The desktop's opener itself, found on PATH, where a run asks for it.
  if (!std::getenv("MODS_DRIVER_REAL_OPENER")) launcher_set_open_url_hook(record_open, nullptr);
  launcher_set_frame_hook(hook, nullptr);
  return true;
}

void mods_view_driver_report() {
  // Without a provider nothing is printed, which leaves the output of runs without this option as
  // it was.
  if (!g.provider) return;
  for (const std::string& call : g.provider->log) std::printf("mods-call %s\n", call.c_str());
  for (const std::string& uri : g.opened) std::printf("mods-open %s\n", uri.c_str());
  std::printf("mods-status %s\n", g.status.c_str());
  if (g.rects)
    for (const auto& l : g.rects->labels()) {
      ImRect r;
      // A label with a space goes last under its own prefix, so that a reader splitting on spaces
      // still gets the four numbers first and takes the rest of the line as the label, as with
      // "Open folder".
      if (g.rects->find(l.first, &r) && l.first.find(' ') == std::string::npos)
        std::printf("mods-item %s %.2f %.2f %.2f %.2f\n", l.first.c_str(), r.Min.x, r.Min.y, r.Max.x, r.Max.y);
      else if (g.rects->find(l.first, &r))
        std::printf("mods-item-spaced %.2f %.2f %.2f %.2f %s\n", r.Min.x, r.Min.y, r.Max.x, r.Max.y, l.first.c_str());
    }
}
