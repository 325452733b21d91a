// The X library is loaded only when asked, as SDL loads it, so that the
// program still starts where it is not installed.
#include "host/base/x_screens.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

int x_screen_count(const char* display) {
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!library) return -1;
  using Open = Display* (*)(const char*);
  using Close = int (*)(Display*);
  const auto open = reinterpret_cast<Open>(dlsym(library, "XOpenDisplay"));
  const auto close = reinterpret_cast<Close>(dlsym(library, "XCloseDisplay"));
  int count = -1;
  if (open && close) {
    if (Display* connection = open(display)) {
      count = ScreenCount(connection);
      close(connection);
    }
  }
  dlclose(library);
  return count;
}
