// libFuzzer target: the input is an image file read through the decoder
// (header probe, size check, decode). A result must match its probed size
// and stay inside the limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/image/image_decode.h"

namespace {

// A 3 x 2 RGBA PNG.
const uint8_t kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00,
    0x00, 0x00, 0x1b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x48, 0xf9, 0x6f, 0x03, 0xc4,
    0x15, 0x40, 0xcc, 0xc0, 0x10, 0x00, 0xe4, 0x00, 0x71, 0x05, 0x10, 0x03, 0x00, 0x79, 0x55, 0x0a, 0xab,
    0x2f, 0xbf, 0x59, 0xf2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void seed(const char* name, const void* data, size_t size) {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    seed("png", kPng, sizeof kPng);
    seed("jpeg_start", "\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x02\x00\x03\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 21);
  }
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  int32_t w = 0, h = 0;
  uint8_t* pixels = image_decode_rgba_file(f, 4096, &w, &h);
  std::fclose(f);
  if (pixels) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || (int64_t)w * h > IMAGE_MAX_PIXELS) std::abort();
    volatile uint8_t last = pixels[(size_t)w * h * 4 - 1];
    (void)last;
    free_image_rgba(pixels);
  }
  return 0;
}
