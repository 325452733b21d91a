// host-test with its launcher's real main screen, for what a user sees of
// the play footer: the descriptor expects PLAY_E2E_SHA256; FOOTER_HOVER
// "x,y,n" moves the pointer onto (x, y) at the launcher's frame n (a warp
// and a motion event, as a user's mouse gives both); FOOTER_ITEMS names a
// file that receives each frame's labelled item rectangles.
#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "launcher/shell/window.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/text/item_rects.h"

namespace {

struct Hover {
  float x = 0, y = 0;
  int frame = -1;
};

int g_frame = 0;
Hover g_hover;
const char* g_items_path = nullptr;

ItemRects& items() {
  static ItemRects r;
  return r;
}

void move_pointer(LauncherWindow* w) {
  SDL_WarpMouseInWindow(w->window, g_hover.x, g_hover.y);
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_MOTION;
  e.motion.windowID = SDL_GetWindowID(w->window);
  e.motion.x = g_hover.x;
  e.motion.y = g_hover.y;
  SDL_PushEvent(&e);
}

void write_items() {
  FILE* f = std::fopen(g_items_path, "w");
  if (!f) return;
  for (const auto& l : items().labels()) {
    ImRect r;
    if (items().find(l.first, &r))
      std::fprintf(f, "item %s %.2f %.2f %.2f %.2f\n", l.first.c_str(), r.Min.x, r.Min.y, r.Max.x, r.Max.y);
  }
  std::fclose(f);
}

void frame_hook(void*, LauncherModel*, LauncherWindow* w, int stage) {
  if (stage == 0) {
    if (g_items_path) ItemRects::listen();
    if (++g_frame == g_hover.frame && w && w->window) move_pointer(w);
    return;
  }
  if (g_items_path) write_items();
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  descriptor.expected_sha256 = getenv("PLAY_E2E_SHA256");
  if (const char* h = getenv("FOOTER_HOVER"))
    if (std::sscanf(h, "%f,%f,%d", &g_hover.x, &g_hover.y, &g_hover.frame) != 3) g_hover.frame = -1;
  g_items_path = getenv("FOOTER_ITEMS");
  if (g_items_path) items();
  launcher_set_frame_hook(frame_hook, nullptr);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
