// What an X server holds of the windows on it, read as a window manager or
// a task switcher reads them: names, size hints and the outer size.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display, whose header's macros clash with others

// A connection of its own to the display (null: DISPLAY's), on which X errors
// are ignored until it closes: the window asked about may close or be mapped
// anew (fullscreen) meanwhile, and Xlib's default handler would end the test.
class XQuietConnection {
 public:
  explicit XQuietConnection(const char* display);
  ~XQuietConnection();
  XQuietConnection(const XQuietConnection&) = delete;
  XQuietConnection& operator=(const XQuietConnection&) = delete;
  _XDisplay* get() const;  // null when the display cannot be opened

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct XWindowSeen {
  unsigned long id = 0;
  std::string net_wm_name;  // _NET_WM_NAME (UTF8_STRING), empty when unset
  bool has_min_size = false;
  int min_width = 0, min_height = 0;  // WM_NORMAL_HINTS
  int width = 0, height = 0;          // the client area
  // The window with the frame a window manager put around it
  // (_NET_FRAME_EXTENTS), and where that lies on the screen.
  int outer_x = 0, outer_y = 0, outer_width = 0, outer_height = 0;
};

// The mapped windows with a WM_NAME or _NET_WM_NAME on the display, empty
// when it cannot be opened.
std::vector<XWindowSeen> x_named_windows(const std::string& display);

// True once a window manager announces itself (_NET_SUPPORTING_WM_CHECK).
bool x_window_manager_running(const std::string& display);

// The screen's work area (_NET_WORKAREA of a window manager, else the whole
// screen): x, y, width, height.
bool x_work_area(const std::string& display, int area[4]);

// Gives the window the keyboard focus and presses the key (an X keysym
// name, "Up") with a modifier held ("Alt_L", "Shift_L"), as a user's
// keyboard would (XTEST); the Control form is the common one.
bool x_press_key_with(const std::string& display, unsigned long window, const char* modifier, const char* key);
bool x_press_ctrl_key(const std::string& display, unsigned long window, const char* key);

// Moves the pointer to x, y of the display's screen, as a user's mouse does.
bool x_move_pointer(const std::string& display, int x, int y);

// Asks the window to close, as a window manager's close button does
// (WM_DELETE_WINDOW).
bool x_close_window(const std::string& display, unsigned long window);

// Minimises the window as a user's click on a window manager's minimise
// button does (WM_CHANGE_STATE to IconicState).
bool x_iconify_window(const std::string& display, unsigned long window);
