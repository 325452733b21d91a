// The frame before the swap (the back buffer, or the frame's own framebuffer
// where the launcher draws into one), as a top-down RGB PNG.
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/script/script.h"

bool launcher_script_screenshot(const char* path, int w, int h) {
  if (w <= 0 || h <= 0 || !path) return false;
  unsigned char* px = (unsigned char*)std::calloc((size_t)w * h, 4);
  if (!px) return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // The frame's own framebuffer when it has one, else the back buffer.
  GLint read_framebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
  glReadBuffer(read_framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
  if (glGetError() != GL_NO_ERROR) {
    std::free(px);
    std::fprintf(stderr, "[dbg] shot FAILED -> %s (the frame could not be read back)\n", path);
    return false;
  }
  for (size_t i = 0, n = (size_t)w * h; i < n; ++i) std::memmove(px + i * 3, px + i * 4, 3);
  const size_t row = (size_t)w * 3;
  unsigned char* scratch = (unsigned char*)std::malloc(row);
  if (scratch) {
    for (int y = 0; y < h / 2; ++y) {
      unsigned char* top = px + (size_t)y * row;
      unsigned char* bottom = px + (size_t)(h - 1 - y) * row;
      std::memcpy(scratch, top, row);
      std::memcpy(top, bottom, row);
      std::memcpy(bottom, scratch, row);
    }
    std::free(scratch);
  }
  const bool ok = stbi_write_png(path, w, h, 3, px, (int)row) != 0;
  std::free(px);
  if (ok)
    std::fprintf(stderr, "[dbg] shot -> %s (%dx%d)\n", path, w, h);
  else
    std::fprintf(stderr, "[dbg] shot FAILED -> %s\n", path);
  return ok;
}
