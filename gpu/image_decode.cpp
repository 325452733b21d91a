/*
 * Decodes an open file or a path into RGBA bytes through stb_image, checking the header's size
 * before any pixels are decoded. The path version opens the file, hands it to the open-file
 * version and closes it again.
 */
#include "gpu/image_decode.h"

#include <stb/stb_image.h>

#include <atomic>

namespace {
std::atomic<uint64_t> g_decodes{0};
}

extern "C" uint8_t* image_decode_rgba_file(FILE* file, int32_t max_side, int32_t* width, int32_t* height) {
  if (!file) return nullptr;
  // The picture may start partway into the file, so the decode returns to this offset, not to 0.
  const long start = ftell(file);
  int w = 0, h = 0, channels = 0;
  const bool probed = stbi_info_from_file(file, &w, &h, &channels) != 0;
  if (start < 0 || fseek(file, start, SEEK_SET) != 0 || !probed) return nullptr;
  // The product is taken in 64 bits, since 65,536 x 65,536 would overflow an int.
  if (w <= 0 || h <= 0 || (int64_t)w * h > IMAGE_MAX_PIXELS || w > max_side || h > max_side) return nullptr;
  g_decodes++;
  // The same open file: what is decoded is what was probed.
  int dw = 0, dh = 0;
  uint8_t* pixels = stbi_load_from_file(file, &dw, &dh, &channels, 4);
  if (!pixels || dw != w || dh != h) {
    stbi_image_free(pixels);
    return nullptr;
  }
  *width = w;
  *height = h;
  return pixels;
}

extern "C" uint8_t* decode_image_rgba(const char* path, int32_t* width, int32_t* height) {
  if (!path || !*path) return nullptr;
  FILE* f = fopen(path, "rb");
  if (!f) return nullptr;
  int32_t w = 0, h = 0;
  // The pixel limit doubles as the side limit, which adds no further restriction.
  uint8_t* pixels = image_decode_rgba_file(f, IMAGE_MAX_PIXELS, &w, &h);
  fclose(f);
  if (!pixels) return nullptr;
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

extern "C" void free_image_rgba(uint8_t* pixels) {
  if (pixels) stbi_image_free(pixels);
}

extern "C" uint64_t image_decodes_started(void) { return g_decodes; }
