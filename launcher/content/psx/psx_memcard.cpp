#include "launcher/content/psx/psx_memcard.h"

#include <cstdlib>
#include <cstring>

#include "runtime/file/atomic_file.h"

namespace {

constexpr size_t kFrame = 128;
constexpr size_t kBlock0Frames = 64;

// Byte 127 of a frame is the XOR of bytes 0..126.
void seal_frame(uint8_t* frame) {
  uint8_t x = 0;
  for (size_t i = 0; i + 1 < kFrame; ++i) x ^= frame[i];
  frame[kFrame - 1] = x;
}

}  // namespace

extern "C" {

void build_ps1_memory_card(uint8_t* image) {
  std::memset(image, 0xFF, PSX_MEMCARD_SIZE);
  std::memset(image, 0, kBlock0Frames * kFrame);
  uint8_t* frame = image;
  frame[0] = 'M';
  frame[1] = 'C';
  seal_frame(frame);
  for (size_t f = 1; f <= 15; ++f) {  // one directory entry per data block, all free
    frame = image + f * kFrame;
    frame[0] = 0xA0;
    frame[8] = frame[9] = 0xFF;
    seal_frame(frame);
  }
  for (size_t f = 16; f <= 35; ++f) {  // broken-sector list: none broken
    frame = image + f * kFrame;
    std::memset(frame, 0xFF, 4);
    frame[8] = frame[9] = 0xFF;
    seal_frame(frame);
  }
  std::memcpy(image + 63 * kFrame, image, kFrame);  // write-test frame
}

int32_t create_ps1_memory_card(const char* path) {
  if (!path || !*path) return -1;
  uint8_t* image = static_cast<uint8_t*>(std::malloc(PSX_MEMCARD_SIZE));
  if (!image) return -1;
  build_ps1_memory_card(image);
  // Written whole beside the path and linked into place: a card cut short
  // (a full disk, the program stopped) never stands at the path to block
  // the next try, and an existing file is never touched.
  const AtomicFileOptions options = {nullptr, 0666, 0, nullptr};
  const int32_t result = atomic_file_write_new_options(path, image, PSX_MEMCARD_SIZE, &options) ? 0 : -1;
  std::free(image);
  return result;
}

}  // extern "C"
