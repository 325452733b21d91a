// The display's keyboard layout for one test (this process's own Xvfb),
// the US one again afterwards. A connection stays open meanwhile: the
// server resets its keymap when its last client leaves.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

class KeyboardLayout {
 public:
  explicit KeyboardLayout(const char* layout) : held_(XOpenDisplay(nullptr)) { ok_ = held_ && set(layout); }
  ~KeyboardLayout() {
    set("us");
    if (held_) XCloseDisplay(held_);
  }
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;
  bool ok() const { return ok_; }

 private:
  static bool set(const char* layout) { return std::system((std::string("setxkbmap ") + layout).c_str()) == 0; }
  Display* held_;
  bool ok_ = false;
};
