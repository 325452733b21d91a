/*
 * Holds one process-wide capture that turns the next key, mouse button or wheel turn into binding
 * text. Arming clears the earlier result, the event function fills the text or marks a cancel, and
 * either disarms it. The text stays readable until the next arm or reset.
 */
#include "launcher/shell/text_capture.h"

#include <SDL3/SDL.h>

#include <cstdio>

namespace {
LauncherTextCapture g_capture{};

// Disarming here makes the capture one-shot: scancode 4 leaves "key:4" and later events pass by.
void finish(const char* fmt, int value) {
  std::snprintf(g_capture.text, sizeof g_capture.text, fmt, value);
  g_capture.armed = false;
}
}  // namespace

LauncherTextCapture* launcher_text_capture() { return &g_capture; }

void launcher_text_capture_arm(bool accepts_wheel) {
  g_capture = LauncherTextCapture{};
  g_capture.armed = true;
  g_capture.accepts_wheel = accepts_wheel;
}

void launcher_text_capture_reset() { g_capture = LauncherTextCapture{}; }

bool launcher_text_capture_event(const SDL_Event* e) {
  if (!g_capture.armed || !e) return false;
  switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
      if (e->key.repeat) return false;  // held keys go on to the normal handling
      if (e->key.scancode == SDL_SCANCODE_ESCAPE) {
        g_capture.armed = false;
        g_capture.cancelled = true;
        g_capture.text[0] = 0;
      } else if (e->key.scancode >= 1 && e->key.scancode <= 511) {
        finish("key:%d", (int)e->key.scancode);
      }
      // A scancode outside 1 to 511 is swallowed too, and the capture stays armed.
      return true;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
      if (e->button.button >= 1 && e->button.button <= 5) finish("mouse:%d", e->button.button);
      return true;
    case SDL_EVENT_MOUSE_WHEEL: {
      if (!g_capture.accepts_wheel) return false;
      float y = e->wheel.y;
      // Flipped scrolling reports the opposite sign, so -1 becomes 1 and gives "wheel:up".
      if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return false;
      std::snprintf(g_capture.text, sizeof g_capture.text, "%s", y > 0 ? "wheel:up" : "wheel:down");
      g_capture.armed = false;
      return true;
    }
    // Releases are swallowed while armed, such as that of the press that armed it.
    case SDL_EVENT_KEY_UP:
    case SDL_EVENT_MOUSE_BUTTON_UP:
      return true;
    default:
      return false;
  }
}
