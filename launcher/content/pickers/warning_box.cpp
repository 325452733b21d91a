#include "launcher/content/pickers/warning_box.h"

#include <SDL3/SDL.h>

#include "host/base/fatal_dialog.h"
#include "host/base/utf8_text.h"

namespace {
WarningBoxHook g_hook = nullptr;

// The box drops a byte that is no UTF-8: shown as U+FFFD instead.
void sdl_box(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title ? title : "", utf8_shown_string(text).c_str(), nullptr);
}
}  // namespace

void set_warning_box_hook(WarningBoxHook hook) { g_hook = hook; }

void show_warning_box(const char* title, const char* text) {
  if (g_hook) {
    g_hook(title, text);
    return;
  }
  // A stop signal closes the box as it does the fatal one; the launcher
  // then ends as on its window's close.
  if (fatal_dialog_show(sdl_box, title, text, 0) != 0) {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
  }
}
