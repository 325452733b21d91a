#include "gpu/image/image_decode.h"

#include <stb/stb_image.h>

#include <atomic>
#include <vector>

#include "gpu/image/image_jpeg_guard.h"

namespace {

std::atomic<uint64_t> g_decodes{0};

// Image files larger than this are not artwork; refused unread.
constexpr size_t kMaxFileBytes = 256u << 20;

bool read_rest(FILE* f, std::vector<uint8_t>* out) {
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (out->size() + n > kMaxFileBytes) return false;
    out->insert(out->end(), chunk, chunk + n);
  }
  return !ferror(f);
}

// Reads the open file once (what is decoded is what was probed), refuses what
// the packaged decoder would mishandle or what is too large, and decodes into
// `want` bytes a pixel (0: the file's own count, stored in *channels).
uint8_t* decode_open_file(FILE* file, int32_t max_side, int want, int32_t* width, int32_t* height,
                          int32_t* channels) {
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  if (!read_rest(file, &bytes) || bytes.empty() || bytes.size() > (size_t)INT32_MAX) return nullptr;
  const int len = (int)bytes.size();
  // The probe reads the tables before the frame header too.
  if (!jpeg_huffman_tables_sane(bytes.data(), bytes.size())) return nullptr;
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &n)) return nullptr;
  if (w <= 0 || h <= 0 || (int64_t)w * h > IMAGE_MAX_PIXELS || w > max_side || h > max_side) return nullptr;
  g_decodes++;
  int dw = 0, dh = 0;
  uint8_t* pixels = stbi_load_from_memory(bytes.data(), len, &dw, &dh, &n, want);
  if (!pixels || dw != w || dh != h) {
    stbi_image_free(pixels);
    return nullptr;
  }
  *width = w;
  *height = h;
  if (channels) *channels = n;
  return pixels;
}

}  // namespace

extern "C" uint8_t* image_decode_rgba_file(FILE* file, int32_t max_side, int32_t* width, int32_t* height) {
  return decode_open_file(file, max_side, 4, width, height, nullptr);
}

extern "C" uint8_t* decode_image_native(const char* path, int32_t max_side, int32_t* width, int32_t* height,
                                        int32_t* channels) {
  if (!path || !*path) return nullptr;
  FILE* f = fopen(path, "rb");
  if (!f) return nullptr;
  uint8_t* pixels = decode_open_file(f, max_side, 0, width, height, channels);
  fclose(f);
  return pixels;
}

extern "C" uint8_t* decode_image_rgba(const char* path, int32_t* width, int32_t* height) {
  if (!path || !*path) return nullptr;
  FILE* f = fopen(path, "rb");
  if (!f) return nullptr;
  int32_t w = 0, h = 0;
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
