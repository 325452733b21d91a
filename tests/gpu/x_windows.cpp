/*
 * Asks an X server about its windows and sends them input and requests. Each public function opens
 * an XQuietConnection, returns false or an empty result when that fails, and leaves the sending of
 * buffered requests to its destructor. The window list comes from a recursive walk down from the
 * root, which reads properties through two typed helpers.
 */
#include "tests/gpu/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// A property of 8-bit items as text, or of 32-bit items as longs.
std::string text_property(Display* d, Window w, Atom name, Atom type) {
  Atom got = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // The length counts 32-bit units, so up to 16384 bytes are read. A property of another type
  // comes back with no items, and an unset one with type None; both give an empty string.
  if (XGetWindowProperty(d, w, name, 0, 4096, False, type, &got, &format, &items, &after, &data) == Success &&
      data && got == type && format == 8)
    out.assign(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  return out;
}

std::vector<long> long_property(Display* d, Window w, Atom name, Atom type) {
  Atom got = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, w, name, 0, 64, False, type, &got, &format, &items, &after, &data) == Success &&
      data && got == type && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
  if (data) XFree(data);
  return out;
}

// Appends w if it is named and viewable, then visits its children whether or not w was taken: a
// window manager may have put the named window inside an unnamed frame.
void walk(Display* d, Window w, std::vector<XWindowSeen>* out) {
  const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  XWindowAttributes a;
  char* wm_name = nullptr;
  const bool named = XFetchName(d, w, &wm_name) && wm_name;
  if (wm_name) XFree(wm_name);
  XWindowSeen s;
  s.net_wm_name = text_property(d, w, net_name, utf8);
  // IsViewable also needs every ancestor mapped, so a window inside an unmapped frame is left out.
  if ((named || !s.net_wm_name.empty()) && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
    s.id = w;
    s.width = a.width;
    s.height = a.height;
    XSizeHints hints;
    long supplied = 0;
    if (XGetWMNormalHints(d, w, &hints, &supplied) && (hints.flags & PMinSize)) {
      s.has_min_size = true;
      s.min_width = hints.min_width;
      s.min_height = hints.min_height;
    }
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    const std::vector<long> e = long_property(d, w, extents, XA_CARDINAL);  // left, right, top, bottom
    const long l = e.size() == 4 ? e[0] : 0, r = e.size() == 4 ? e[1] : 0;
    const long t = e.size() == 4 ? e[2] : 0, b = e.size() == 4 ? e[3] : 0;
    // A 640x480 client at 105,130 with extents 5, 5, 30, 5 gives an outer window of 650x515 at
    // 100,100. Without four extents all count as 0, and the outer size is the client's.
    s.outer_x = x - (int)l;
    s.outer_y = y - (int)t;
    s.outer_width = a.width + (int)(l + r);
    s.outer_height = a.height + (int)(t + b);
    out->push_back(s);
  }
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) walk(d, children[i], out);
    if (children) XFree(children);
  }
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Xlib's error handler belongs to the whole process, not to one connection, so the one found is
// kept here to be put back. Connections that overlap must therefore close in reverse order of
// opening.
struct XQuietConnection::State {
  Display* d;
  XErrorHandler previous;
};

XQuietConnection::XQuietConnection(const char* display)
    : state_(new State{XOpenDisplay(display), XSetErrorHandler(ignore_errors)}) {}

XQuietConnection::~XQuietConnection() {
  if (state_->d) {
    // Errors come back later than the requests that caused them; this collects them while
    // ignore_errors is still set. It also sends what callers left in the buffer.
    XSync(state_->d, False);
    XCloseDisplay(state_->d);
  }
  XSetErrorHandler(state_->previous);
}

_XDisplay* XQuietConnection::get() const { return state_->d; }

std::vector<XWindowSeen> x_named_windows(const std::string& display) {
  std::vector<XWindowSeen> out;
  const XQuietConnection c(display.c_str());
  if (c.get()) walk(c.get(), DefaultRootWindow(c.get()), &out);
  return out;
}

bool x_window_manager_running(const std::string& display) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  const bool running =
      !long_property(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW).empty();
  return running;
}

bool x_work_area(const std::string& display, int area[4]) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  const std::vector<long> w = long_property(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False),
                                            XA_CARDINAL);
  // The property holds four values for each desktop; the first desktop's are used.
  if (w.size() >= 4) {
    for (int i = 0; i < 4; ++i) area[i] = (int)w[i];
  } else {
    area[0] = area[1] = 0;
    area[2] = DisplayWidth(d, DefaultScreen(d));
    area[3] = DisplayHeight(d, DefaultScreen(d));
  }
  return true;
}

bool x_press_key_with(const std::string& display, unsigned long window, const char* modifier, const char* key) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key));
  const KeyCode held = XKeysymToKeycode(d, XStringToKeysym(modifier));
  // Everything is checked before the first event, so a failure leaves the focus and keys
  // untouched.
  const bool ok = XTestQueryExtension(d, &event, &error, &major, &minor) && code && held;
  if (ok) {
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    // The modifier goes down first and up last, so that the key's press and release both carry it,
    // and it isn't left held for later input.
    XTestFakeKeyEvent(d, held, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XTestFakeKeyEvent(d, held, False, CurrentTime);
  }
  return ok;
}

bool x_press_ctrl_key(const std::string& display, unsigned long window, const char* key) {
  return x_press_key_with(display, window, "Control_L", key);
}

bool x_move_pointer(const std::string& display, int x, int y) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  // With the root as destination x and y are absolute; with None there they would be an offset
  // from the pointer's present place.
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  return true;
}

bool x_close_window(const std::string& display, unsigned long window) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. The result
  // tells only that it could be sent; the client decides whether to close.
  const bool ok = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  return ok;
}

bool x_iconify_window(const std::string& display, unsigned long window) {
  const XQuietConnection c(display.c_str());
  Display* d = c.get();
  if (!d) return false;
  const bool ok = XIconifyWindow(d, window, DefaultScreen(d)) != 0;
  return ok;
}
