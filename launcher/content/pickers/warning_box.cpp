#include "launcher/content/pickers/warning_box.h"

#include <SDL3/SDL.h>

namespace {
WarningBoxHook g_hook = nullptr;
}

void set_warning_box_hook(WarningBoxHook hook) { g_hook = hook; }

void show_warning_box(const char* title, const char* text) {
  if (g_hook) {
    g_hook(title, text);
    return;
  }
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title ? title : "", text ? text : "", nullptr);
}
