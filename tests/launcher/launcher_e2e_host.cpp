// host-test with a test launcher run in the host's launcher seam, and the
// game window's size read back when it opens. LAUNCHER_TEST_ACTION "quit"
// quits from the launcher; "push-quit" runs the launcher's own window and
// pushes a quit event at its second frame; "ingame" lets the descriptor
// offer the in-game launcher, opens it with OpenLauncher (80) at frame 5 and
// closes its window at its second frame (first copying the file
// LAUNCHER_TEST_KEYBINDS names, when set, over keybinds.ini, as the
// controller page's save would); anything else edits window scale
// 3 and volume 50 and launches LAUNCHER_TEST_IMAGE.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/loop/commands.h"
#include "host/loop/host_main.h"
#include "host/loop/host_state.h"
#include "host/loop/main_loop.h"
#include "host/loop/host_test_setup.h"
#include "launcher/record/launcher_model.h"
#include "launcher/ui/entry_points.h"

namespace {

int test_launcher_run(const char* title, LauncherSettings* settings, LauncherHostConfig* config, const char*,
                      const char* initial, char* result, size_t size) {
  fprintf(stderr, "test launcher: title=%s platform=%s\n", title, config->platform_name);
  fprintf(stderr, "test launcher: image=%s\n", initial ? initial : "(none)");
  const char* action = getenv("LAUNCHER_TEST_ACTION");
  if (action && strcmp(action, "quit") == 0) return 1;
  settings->window_scale = 3;
  settings->volume = 50;
  const char* image = getenv("LAUNCHER_TEST_IMAGE");
  snprintf(result, size, "%s", image ? image : "");
  return 0;
}

void push_quit(void*, LauncherModel*, LauncherWindow*, int stage) {
  static int frames = 0;
  if (stage != 1) return;
  fprintf(stderr, "test launcher: frame %d\n", ++frames);
  if (frames != 2) return;
  SDL_Event e{};
  e.type = SDL_EVENT_QUIT;
  SDL_PushEvent(&e);
  fprintf(stderr, "test launcher: quit pushed at frame 2\n");
}

// The launcher's own window closes by request, as its close button does.
void close_window(void*, LauncherModel*, LauncherWindow* w, int stage) {
  static int frames = 0;
  if (stage != 1 || ++frames != 2) return;
  if (const char* from = getenv("LAUNCHER_TEST_KEYBINDS")) {
    FILE* in = fopen(from, "rb");
    FILE* out = fopen("keybinds.ini", "wb");
    char buf[4096];
    for (size_t n; in && out && (n = fread(buf, 1, sizeof buf, in)) > 0;) fwrite(buf, 1, n, out);
    if (in) fclose(in);
    if (out) fclose(out);
  }
  const bool hidden = g_host.window && (SDL_GetWindowFlags(g_host.window) & SDL_WINDOW_HIDDEN);
  fprintf(stderr, "test launcher: game window %s while the launcher runs\n", hidden ? "hidden" : "shown");
  SDL_Event e{};
  e.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
  e.window.windowID = SDL_GetWindowID(*reinterpret_cast<SDL_Window**>(w));
  SDL_PushEvent(&e);
}

void open_at_frame_5(uint32_t) {
  static bool done = false;
  if (done || g_host.frame_counter != 5) return;
  done = true;
  fprintf(stderr, "test launcher: OpenLauncher at frame 5\n");
  command_dispatch(80, true);
}

void window_created(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  fprintf(stderr, "test window: %dx%d\n", w, h);
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  descriptor.on_window_created = window_created;
  const char* action = getenv("LAUNCHER_TEST_ACTION");
  if (action && strcmp(action, "push-quit") == 0) {
    launcher_set_frame_hook(push_quit, nullptr);
  } else if (action && strcmp(action, "ingame") == 0) {
    descriptor.ingame_launcher = 1;
    launcher_set_frame_hook(close_window, nullptr);
    host_main_loop_pass_hook_set(open_at_frame_5);
  } else
    host_launcher_run_set(test_launcher_run);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
