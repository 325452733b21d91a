// Whether a window draws itself again: another window covers it for a
// moment, and what the window then shows is read back from the server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Maps a window of one colour over the window's whole area, then takes it
// away again; the window gets its Expose events.
bool x_cover_for_a_moment(const std::string& display, unsigned long window);

// The window's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
std::vector<uint32_t> x_window_pixels(const std::string& display, unsigned long window);
