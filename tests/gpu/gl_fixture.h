// The GL test fixture: a private Xvfb screen of 1920x1080x24 (Mesa's
// llvmpipe), SDL's X11 video, hidden windows with a core context, and a
// read-back helper that compares pixel by pixel and writes both pictures as
// PNG when they differ. GL tests fail, never skip, when no display can be
// had.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Starts the private Xvfb once per process (a free display number chosen by
// the server) and points DISPLAY at it; the server ends with the process.
// False with the reason when it cannot start.
bool gl_test_display_start(std::string* error);

// SDL video on that display; fails the test when it cannot start.
::testing::AssertionResult gl_test_video_init();

// A hidden OpenGL window of the size (drawable = size).
SDL_Window* gl_test_window(int width, int height);

// The bound read framebuffer's pixels as 0xAARRGGBB words, rows top to
// bottom.
std::vector<uint32_t> gl_test_read_back(int width, int height);

// Pixel-by-pixel comparison (tolerance per channel, alpha ignored when
// ignore_alpha); on a difference both pictures are written as
// <name>_actual.png and <name>_expected.png beside the test executable and
// the first differing pixel is named.
::testing::AssertionResult gl_test_same_picture(const std::vector<uint32_t>& actual,
                                                const std::vector<uint32_t>& expected, int width, int height,
                                                const std::string& name, int tolerance = 0,
                                                bool ignore_alpha = true);
