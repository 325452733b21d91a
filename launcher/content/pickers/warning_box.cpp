#include "launcher/content/pickers/warning_box.h"

#include <SDL3/SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

#include "host/base/box_process.h"
#include "host/base/fatal_dialog.h"
#include "host/base/helper_program.h"
#include "host/base/utf8_text.h"

namespace {
WarningBoxHook g_hook = nullptr;

// The box drops a byte that is no UTF-8: shown as U+FFFD instead.
void sdl_box(const char* title, const char* text) {
  box_process_show(SDL_MESSAGEBOX_WARNING, title ? title : "", utf8_shown_string(text).c_str(), nullptr);
}
struct Shown {
  const char* title;
  const char* text;
  std::atomic<bool> done{false};
  int ended = 0;
};

void* show_on_thread(void* p) {
  Shown* s = (Shown*)p;
  s->ended = fatal_dialog_show(sdl_box, s->title, s->text, 0);
  s->done.store(true);
  return nullptr;
}

// Where the launcher's window waits on helpers (its run loop), the box
// runs on a thread of its own while this one serves the window as a
// chooser's wait does: it keeps its picture, and its close ends the box.
// Elsewhere, or where no thread can be made, on this thread.
int shown_while_waiting(const char* title, const char* text) {
  const HelperWaitService service = helper_wait_service();
  Shown s;
  s.title = title;
  s.text = text;
  pthread_t box;
  if (!service || pthread_create(&box, nullptr, show_on_thread, &s) != 0)
    return fatal_dialog_show(sdl_box, title, text, 0);
  while (!s.done.load()) {
    if (service()) fatal_dialog_close();
    usleep(20 * 1000);
  }
  pthread_join(box, nullptr);
  return s.ended;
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
  if (shown_while_waiting(title, text) != 0) {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
  }
}
