/*
 * Turns image files or RGBA buffers into linearly filtered GL textures. A file is decoded with the
 * driver's largest texture side as its limit, keyed if asked, uploaded, and its pixels freed. The
 * caller owns the resulting name until release_texture. An upload leaves texture 0 bound on the
 * active unit and the unpack alignment at 4.
 */
#include "gpu/image/image_texture.h"

#include <epoxy/gl.h>
#include <stdlib.h>

#include <algorithm>

namespace {

void key_out(uint8_t* rgba, size_t pixels, int32_t tolerance) {
  const uint8_t kr = rgba[0], kg = rgba[1], kb = rgba[2];
  for (size_t i = 0; i < pixels; i++) {
    uint8_t* p = rgba + i * 4;
    // The largest channel difference decides: at tolerance 8 and key 255, 0, 255, the pixel 250,
    // 6, 255 differs by 6 and turns transparent, while 245, 0, 255 differs by 10 and stays.
    const int d = std::max({abs(p[0] - kr), abs(p[1] - kg), abs(p[2] - kb)});
    if (d <= tolerance) p[3] = 0;
  }
}

}  // namespace

extern "C" UiTexture texture_from_rgba(const uint8_t* pixels, int32_t width, int32_t height) {
  if (!pixels || width <= 0 || height <= 0) return UiTexture{};
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  return UiTexture{name, width, height};
}

extern "C" UiTexture load_texture_file(const char* path, int32_t key_tolerance) {
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return UiTexture{};
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  int32_t w = 0, h = 0;
  uint8_t* pixels = image_decode_rgba_file(f, max_side, &w, &h);
  fclose(f);
  if (!pixels) return UiTexture{};
  if (key_tolerance >= 0) key_out(pixels, (size_t)w * (size_t)h, key_tolerance);
  const UiTexture t = texture_from_rgba(pixels, w, h);
  free_image_rgba(pixels);
  return t;
}

extern "C" UiTexture load_texture(const char* path) { return load_texture_file(path, -1); }

extern "C" UiTexture load_texture_keyed(const char* path, int32_t tolerance) {
  // A negative tolerance would switch keying off, so it is raised to 0, which still keys exact
  // matches.
  return load_texture_file(path, std::max(tolerance, 0));
}

extern "C" void release_texture(UiTexture* t) {
  if (!t || !t->texture) return;
  GLuint name = t->texture;
  glDeleteTextures(1, &name);
  // Zeroing the name makes a second release do nothing.
  t->texture = 0;
}
