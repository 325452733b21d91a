/*
 * Hides a window under another for about 200 ms, and reads back what the server holds of it. Each
 * function opens its own short connection, so the caller leaves the window time to redraw between
 * the two calls.
 */
#include "tests/gpu/x_cover.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "tests/gpu/x_windows.h"

bool x_cover_for_a_moment(const std::string& display, unsigned long window) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return false;
  int x = 0, y = 0;
  Window child;
  // a.x and a.y count from the parent, which may be a window manager's frame; the cover is a child
  // of the root and needs root coordinates.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XSetWindowAttributes set = {};
  set.override_redirect = True;
  set.background_pixel = 0xff00ff;
  const Window cover = XCreateWindow(d, DefaultRootWindow(d), x, y, (unsigned)a.width, (unsigned)a.height, 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                     &set);
  XMapRaised(d, cover);
  // Without this the requests could wait in Xlib's buffer through the sleep, and the cover would
  // come and go at once.
  XSync(d, False);
  usleep(200 * 1000);
  XDestroyWindow(d, cover);
  XSync(d, False);
  return true;
}

std::vector<uint32_t> x_window_pixels(const std::string& display, unsigned long window) {
  std::vector<uint32_t> out;
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return out;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return out;
  XImage* image = XGetImage(d, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve((size_t)a.width * a.height);
  for (int row = 0; row < a.height; ++row)
    for (int col = 0; col < a.width; ++col) out.push_back((uint32_t)(XGetPixel(image, col, row) & 0xffffff));
  XDestroyImage(image);
  return out;
}
