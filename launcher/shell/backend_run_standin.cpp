// The frame loop until the pages exist: each frame clears to the theme's
// background and swaps. One frame, or KVT_SMOKE_FRAMES frames, or until a
// quit or close request; then the close answers as the full loop's does.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "launcher/shell/backend_run.h"
#include "launcher/ui/entry_points.h"

namespace {

const LauncherTheme* g_current_theme = nullptr;

void handle_events(LauncherWindow* window) {
  SDL_Event e;
  bool have = SDL_WaitEventTimeout(&e, 16);
  while (have) {
    if (e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) window->quit_requested = 1;
    have = SDL_PollEvent(&e);
  }
}

}  // namespace

const LauncherTheme* current_theme() { return g_current_theme; }

int backend_run(LauncherWindow* window, LauncherModel* model, const LauncherTheme* theme) {
  if (!window || !model || !theme) return 2;
  g_current_theme = theme;
  const char* smoke = std::getenv("KVT_SMOKE_FRAMES");
  const long limit = smoke ? std::strtol(smoke, nullptr, 10) : 0;
  const long frames = limit > 0 ? limit : 1;
  long drawn = 0;
  while (model->action == 0 && !window->quit_requested) {
    if (drawn >= frames) {
      window->quit_requested = 1;
      break;
    }
    ++drawn;
    handle_events(window);
    launcher_window_update_metrics(window);
    void* user = nullptr;
    LauncherFrameHook hook = launcher_frame_hook(&user);
    if (hook) hook(user, model, window, 0);
    glViewport(0, 0, window->pixel_width, window->pixel_height);
    glClearColor(theme->background.r, theme->background.g, theme->background.b, theme->background.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (hook) hook(user, model, window, 1);
    launcher_window_swap(window);
  }
  if (window->quit_requested && model->action == 0) model->action = model->ingame_mode ? 1 : 2;
  g_current_theme = nullptr;
  return model->action;
}
