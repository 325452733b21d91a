/*
 * Gives the GL tests a display, a window, pixels read from the GPU and a verdict on them. Video
 * start-up first brings up the X server and sets DISPLAY, and only then initialises SDL, so a
 * window needs that call to have succeeded. Pictures come back with the top row first, the layout
 * the comparison relies on to turn an index into x and y and to write its PNG files. The server
 * and its display name are shared by the whole process.
 */
#include "tests/gpu/gl_fixture.h"

#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "runtime/console/ppu/png_writer.h"
#include "tests/gpu/xvfb_server.h"

namespace {

// Static, so that it outlives the tests; ended at exit by the process that
// started it.
XvfbServer g_xvfb;
std::string g_display;

void stop_xvfb() { g_xvfb.stop(); }

// Failure pictures go beside the test executable: the tests' working
// folders are temporary.
std::string failure_path(const std::string& name) {
  char exe[4096];
  // readlink writes no terminating zero, so one byte is held back and exe[n] stays inside the
  // array.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return name;
  exe[n] = 0;
  std::string dir(exe);
  // The slash is kept. Without one, rfind gives npos, npos + 1 wraps to 0 and the bare name is
  // returned.
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

}  // namespace

bool gl_test_display_start(std::string* error) {
  // The display name doubles as the started flag: a failed start leaves it empty, so a later call
  // tries again.
  if (!g_display.empty()) return true;
  if (!g_xvfb.start("1920x1080x24", error)) return false;
  atexit(stop_xvfb);
  g_display = g_xvfb.display();
  setenv("DISPLAY", g_display.c_str(), 1);
  return true;
}

::testing::AssertionResult gl_test_video_init() {
  std::string error;
  if (!gl_test_display_start(&error)) return ::testing::AssertionFailure() << error;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return ::testing::AssertionSuccess();
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
  if (!SDL_Init(SDL_INIT_VIDEO)) return ::testing::AssertionFailure() << "SDL_Init: " << SDL_GetError();
  return ::testing::AssertionSuccess();
}

SDL_Window* gl_test_window(int width, int height) {
  return SDL_CreateWindow("gl test", width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

std::vector<uint32_t> gl_test_read_back(int width, int height) {
  std::vector<uint32_t> bottom_up((size_t)width * height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint32_t> out(bottom_up.size());
  // OpenGL's row 0 is the bottom one: with a height of 3, output row 0 is copied from row 2.
  for (int y = 0; y < height; y++)
    std::copy_n(bottom_up.begin() + (size_t)(height - 1 - y) * width, width, out.begin() + (size_t)y * width);
  return out;
}

::testing::AssertionResult gl_test_same_picture(const std::vector<uint32_t>& actual,
                                                const std::vector<uint32_t>& expected, int width, int height,
                                                const std::string& name, int tolerance, bool ignore_alpha) {
  const size_t n = (size_t)width * height;
  if (actual.size() != n || expected.size() != n)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < n; i++) {
    bool differs = false;
    for (int shift = 0; shift < (ignore_alpha ? 24 : 32); shift += 8) {
      const int a = (int)((actual[i] >> shift) & 0xFF), e = (int)((expected[i] >> shift) & 0xFF);
      if (abs(a - e) > tolerance) differs = true;
    }
    // The count rises for each differing pixel, but first is set only while the count was still 0.
    if (differs && wrong++ == 0) first = i;
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  const std::string a = failure_path(name + "_actual.png"), e = failure_path(name + "_expected.png");
  png_write_xrgb32(a.c_str(), actual.data(), (size_t)width * 4, width, height);
  png_write_xrgb32(e.c_str(), expected.data(), (size_t)width * 4, width, height);
  char where[160];
  snprintf(where, sizeof where, "%zu pixels differ; first at (%zu, %zu): 0x%08x, expected 0x%08x", wrong,
           first % width, first / width, actual[first], expected[first]);
  return ::testing::AssertionFailure() << name << ": " << where << " (written as " << a << " and " << e << ")";
}
