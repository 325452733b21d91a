// host-test with a test launcher run in the host's launcher seam, and the
// game window's size read back when it opens. LAUNCHER_TEST_ACTION "quit"
// quits from the launcher; "push-quit" runs the launcher's own window and
// pushes a quit event at its second frame; anything else edits window scale
// 3 and volume 50 and launches LAUNCHER_TEST_IMAGE.
#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "launcher/launcher_model.h"
#include "launcher/ui/entry_points.h"

namespace {

int test_launcher_run(const char* title, LauncherSettings* settings, LauncherHostConfig* config, const char*,
                      const char*, char* result, size_t size) {
  fprintf(stderr, "test launcher: title=%s platform=%s\n", title, config->platform_name);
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
  if (action && strcmp(action, "push-quit") == 0)
    launcher_set_frame_hook(push_quit, nullptr);
  else
    host_launcher_run_set(test_launcher_run);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
