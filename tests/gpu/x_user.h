// What a user does to a window: a click and a key through XTEST (what the
// window gets is what a real mouse and keyboard give it), and a resize as
// a window manager makes it.
#pragma once

#include <string>

// Moves the pointer to x, y of the screen and presses and releases the
// left button there.
bool x_click_at(const std::string& display, int x, int y);

// Gives the window the keyboard focus and presses and releases the key
// (an X keysym name, "space", "Return"), no modifier held.
bool x_press_key(const std::string& display, unsigned long window, const char* key);

// Resizes the window to width x height.
bool x_resize_window(const std::string& display, unsigned long window, int width, int height);
