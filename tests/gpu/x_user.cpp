/*
 * Sends input and size changes to the server over a connection opened for each call. True means
 * the requests went out and the server worked through them, not that the window acted on them,
 * since errors are ignored on these connections.
 */
#include "tests/gpu/x_user.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "tests/gpu/x_windows.h"

namespace {

bool has_xtest(Display* d) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(d, &event, &error, &major, &minor);
}

}  // namespace

bool x_click_at(const std::string& display, int x, int y) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d || !has_xtest(d)) return false;
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, 50);
  XSync(d, False);
  return true;
}

bool x_press_key(const std::string& display, unsigned long window, const char* key) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d || !has_xtest(d)) return false;
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key));
  // An unknown key name gives NoSymbol, and a keysym on no key of the layout gives code 0; neither
  // can be pressed.
  if (!code) return false;
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, 50);
  XSync(d, False);
  return true;
}

bool x_resize_window(const std::string& display, unsigned long window, int width, int height) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  // X refuses a zero size, and a negative one would turn into a huge unsigned value.
  if (!d || width <= 0 || height <= 0) return false;
  XResizeWindow(d, window, (unsigned)width, (unsigned)height);
  XSync(d, False);
  return true;
}
