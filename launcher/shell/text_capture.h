/* The binding-text capture: a binding widget arms it, the run loop's event
 * handling fills it ("key:N", "mouse:N", "wheel:up" or "wheel:down") or
 * cancels it, and the widget takes the text. Main thread only. */
#ifndef QUILLON_LAUNCHER_SHELL_TEXT_CAPTURE_H
#define QUILLON_LAUNCHER_SHELL_TEXT_CAPTURE_H

union SDL_Event;

struct LauncherTextCapture {
  bool armed;
  bool accepts_wheel;
  bool cancelled;
  char text[32];
};

LauncherTextCapture* launcher_text_capture();
void launcher_text_capture_arm(bool accepts_wheel);
void launcher_text_capture_reset();
/* While armed: true when the event was the capture's (taken or swallowed). */
bool launcher_text_capture_event(const SDL_Event* event);

#endif
