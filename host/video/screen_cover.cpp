/*
 * Puts the window over the whole screen and back, through SDL's fullscreen where a window manager
 * exists and otherwise by dropping the frame and taking the display's bounds. window_cover_set
 * asks window_has_manager, which reads a property of the X11 root window through functions fetched
 * from libX11 at run time. The frame, place and size to restore sit in g_cover, one record for the
 * process, so one window can be covered at a time.
 */
#include "host/video/screen_cover.h"

namespace {

// The few Xlib types and values used, as the X protocol fixes them; the
// host builds without the X headers.
struct Display;
using Atom = unsigned long;
using Window = unsigned long;
using Bool = int;
constexpr Atom kNone = 0;
constexpr Atom kAtomWindow = 33;  // XA_WINDOW
constexpr int kSuccess = 0;

struct Cover {
  bool on = false;
  bool bordered = true;
  int x = 0, y = 0, w = 0, h = 0;
};
Cover g_cover;

// libX11 is loaded by SDL's own X11 driver; its functions are taken from
// it at run time so that the host does not link it.
struct XFunctions {
  Atom (*intern_atom)(Display*, const char*, Bool);
  int (*get_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                      unsigned char**);
  int (*free)(void*);
  Window (*root)(Display*);
};

bool x_functions(XFunctions* f) {
  // The static is initialised once, so a failed load is not tried again.
  static SDL_SharedObject* lib = SDL_LoadObject("libX11.so.6");
  if (!lib) return false;
  f->intern_atom = (Atom(*)(Display*, const char*, Bool))SDL_LoadFunction(lib, "XInternAtom");
  f->get_property = (int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**))SDL_LoadFunction(lib, "XGetWindowProperty");
  f->free = (int (*)(void*))SDL_LoadFunction(lib, "XFree");
  f->root = (Window(*)(Display*))SDL_LoadFunction(lib, "XDefaultRootWindow");
  return f->intern_atom && f->get_property && f->free && f->root;
}

}  // namespace

extern "C" bool window_has_manager(SDL_Window* window) {
  if (!window) return true;
  Display* d = (Display*)SDL_GetPointerProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER,
                                                nullptr);
  XFunctions x;
  // Without an X11 display or libX11 the answer is true, which sends window_cover_set to SDL's own
  // fullscreen.
  if (!d || !x_functions(&x)) return true;
  // The 1 is only_if_exists: an atom nobody has created yields kNone, so no manager can have set
  // the property.
  const Atom check = x.intern_atom(d, "_NET_SUPPORTING_WM_CHECK", 1);
  if (check == kNone) return false;
  Atom type = kNone;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = x.get_property(d, x.root(d), check, 0, 1, 0, kAtomWindow, &type, &format, &n, &after, &data) ==
                         kSuccess &&
                     type == kAtomWindow && n == 1;
  // Xlib allocates the property data, so it is released with XFree, also when the type or count
  // did not match.
  if (data) x.free(data);
  return found;
}

extern "C" bool window_covering(void) { return g_cover.on; }

extern "C" void window_cover_set(SDL_Window* window, bool on) {
  if (!window) return;
  if (g_cover.on && !on) {
    g_cover.on = false;
    SDL_SetWindowBordered(window, g_cover.bordered);
    SDL_SetWindowSize(window, g_cover.w, g_cover.h);
    SDL_SetWindowPosition(window, g_cover.x, g_cover.y);
    return;
  }
  if (on && !g_cover.on && !window_has_manager(window)) {
    SDL_Rect screen;
    if (!SDL_GetDisplayBounds(SDL_GetDisplayForWindow(window), &screen)) return;
    // Saved before the window is changed below; otherwise the covering geometry would be what
    // comes back.
    SDL_GetWindowPosition(window, &g_cover.x, &g_cover.y);
    SDL_GetWindowSize(window, &g_cover.w, &g_cover.h);
    g_cover.bordered = (SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) == 0;
    g_cover.on = true;
    SDL_SetWindowBordered(window, false);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    return;
  }
  // While covering, a repeated on ends here and changes nothing.
  if (!g_cover.on) SDL_SetWindowFullscreen(window, on);
}
