#include "launcher/content/pickers/warning_box.h"

#include <SDL3/SDL.h>

#include "host/base/utf8_text.h"

namespace {
WarningBoxHook g_hook = nullptr;
}

void set_warning_box_hook(WarningBoxHook hook) { g_hook = hook; }

void show_warning_box(const char* title, const char* text) {
  if (g_hook) {
    g_hook(title, text);
    return;
  }
  // The box drops a byte that is no UTF-8: shown as U+FFFD instead.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title ? title : "", utf8_shown_string(text).c_str(), nullptr);
}
