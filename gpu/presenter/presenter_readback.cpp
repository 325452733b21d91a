// The steps of a present that read the window back (headless capture and
// screenshots) and the white flash that follows a screenshot. All of them
// run after the picture is drawn and before the swap.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "gpu/presenter/presenter_state.h"
#include "host/base/host_paths.h"
#include "runtime/console/services/services.h"

namespace {

constexpr double kFlashSeconds = 0.15;

bool real_local_time(struct tm* out) {
  const time_t now = time(nullptr);
  return localtime_r(&now, out) != nullptr;
}
bool (*g_local_time)(struct tm*) = real_local_time;
GlCaptureSink g_capture = {};
void (*g_screenshot_notice)(const char* line, bool written) = nullptr;

// A screenshot's outcome on the terminal, and to the window through the
// notice (the line without its end).
__attribute__((format(printf, 3, 4))) void screenshot_say(FILE* to, bool written, const char* fmt, ...) {
  char line[512];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  fputs(line, to);
  fflush(to);
  if (char* end = strchr(line, '\n')) *end = 0;
  if (g_screenshot_notice) g_screenshot_notice(line, written);
}

// BGRA bytes, bottom row first.
bool read_window(uint8_t* out, int32_t width, int32_t height) {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  while (glGetError() != GL_NO_ERROR) {
  }
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
  return glGetError() == GL_NO_ERROR;
}

// The time's name, or with "_2", "_3", ... after it when a shot of the same
// second has it: a shot never replaces another. Created exclusively.
FILE* open_new_screenshot(const struct tm& t, char* path, size_t size) {
  FILE* f = nullptr;
  for (int n = 1; n <= 99 && !f; ++n) {
    char suffix[8] = "";
    if (n > 1) snprintf(suffix, sizeof suffix, "_%d", n);
    snprintf(path, size, "screenshots/screenshot_%04d%02d%02d_%02d%02d%02d%s.bmp", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
    f = fopen(path, "wbx");
    if (!f && errno != EEXIST) break;
  }
  return f;
}

}  // namespace

extern "C" void gl_set_capture_sink(const GlCaptureSink* sink) {
  g_capture = sink && sink->frame_wanted && sink->size && sink->write_png ? *sink : GlCaptureSink{};
}

extern "C" void gl_set_screenshot_notice(void (*notice)(const char* line, bool written)) { g_screenshot_notice = notice; }

extern "C" void gl_presenter_local_time_set(bool (*local_time)(struct tm*)) {
  g_local_time = local_time ? local_time : real_local_time;
}

bool gl_presenter_local_time(struct tm* out) { return g_local_time(out); }

void gl_presenter_capture_step(int32_t width, int32_t height) {
  if (!g_gl.capture_frame) return;
  const uint32_t frame = g_gl.capture_frame;
  g_gl.capture_frame = 0;
  if (!g_capture.frame_wanted || !g_capture.frame_wanted(frame)) return;
  int32_t cw = 0, ch = 0;
  g_capture.size(&cw, &ch);
  bool ok = width > 0 && height > 0 && width == cw && height == ch;
  const size_t bytes = ok ? (size_t)width * (size_t)height * 4 : 0;
  if (ok && bytes > g_gl.capture_bytes) {
    void* grown = gl_presenter_realloc(g_gl.capture_buffer, bytes);
    if (grown) {
      g_gl.capture_buffer = (uint8_t*)grown;
      g_gl.capture_bytes = bytes;
    } else {
      ok = false;
    }
  }
  if (ok) ok = read_window(g_gl.capture_buffer, width, height);
  if (!ok) {
    g_capture.write_png(nullptr, 0, 0, 0, 0, 0, 0, 0, frame);
    return;
  }
  // The last row first with a negative stride: rows run top to bottom.
  const uint8_t* last = g_gl.capture_buffer + (size_t)(height - 1) * (size_t)width * 4;
  g_capture.write_png((const uint32_t*)last, -width * 4, width, height, 0, 0, width, height, frame);
}

void gl_presenter_screenshot_step(int32_t width, int32_t height) {
  if (!g_gl.screenshot) return;
  g_gl.screenshot = false;
  if (width <= 0 || height <= 0) return;
  const size_t bytes = (size_t)width * (size_t)height * 4;
  uint8_t* pixels = (uint8_t*)gl_presenter_alloc(bytes);
  if (!pixels) return;
  read_window(pixels, width, height);
  // The window's alpha is whatever the pictures drawn left there (0 for the
  // host's own pixels); a screenshot is opaque.
  for (size_t i = 3; i < bytes; i += 4) pixels[i] = 0xFF;
  // A folder that could not be made is the cause of a failed open, not the
  // missing file.
  const int folder_err = mkdir("screenshots", 0755) == 0 || errno == EEXIST ? 0 : errno;
  struct tm t;
  if (!gl_presenter_local_time(&t)) memset(&t, 0, sizeof t);
  char path[96];
  FILE* f = open_new_screenshot(t, path, sizeof path);
  if (!f) {
    const int err = errno;
    // A run that keeps nothing names the start's reason, not the folder.
    if (!user_files_kept())
      screenshot_say(stderr, false, "Screenshot: couldn't open '%s' for writing (%s)\n", path, user_folder_problem());
    else if (folder_err)
      screenshot_say(stderr, false,
                     "Screenshot: couldn't open '%s' for writing (the folder screenshots could not be made: %s)\n", path,
                     strerror(folder_err));
    else
      screenshot_say(stderr, false, "Screenshot: couldn't open '%s' for writing (%s)\n", path, strerror(err));
    free(pixels);
    return;
  }
  uint8_t header[54];
  bmp_header_rows(header, width, height, false);
  bool ok = fwrite(header, 1, sizeof header, f) == sizeof header && fwrite(pixels, 1, bytes, f) == bytes;
  int err = ok ? 0 : errno;
  if (fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  free(pixels);
  if (!ok) {
    remove(path);
    screenshot_say(stderr, false, "Screenshot: couldn't write '%s' (%s)\n", path, strerror(err));
    return;
  }
  screenshot_say(stdout, true, "Screenshot saved: %s\n", path);
  g_gl.flash_start = gl_now_seconds();
}

void gl_presenter_flash_step(int32_t width, int32_t height) {
  if (g_gl.flash_start < 0) return;
  const double t = gl_now_seconds() - g_gl.flash_start;
  glViewport(0, 0, width > 0 ? width : 1, height > 0 ? height : 1);
  if (t >= kFlashSeconds) {
    g_gl.flash_start = -1.0;
    return;
  }
  const float a = (float)((1.0 - t / kFlashSeconds) * 0.5);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_presenter_draw_solid(1.0f, 1.0f, 1.0f, a);
  glDisable(GL_BLEND);
}
