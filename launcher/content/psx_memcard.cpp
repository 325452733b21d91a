#include "launcher/content/psx_memcard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFrame = 128;
constexpr size_t kBlock0Frames = 64;

// Byte 127 of a frame is the XOR of bytes 0..126.
void seal_frame(uint8_t* frame) {
  uint8_t x = 0;
  for (size_t i = 0; i + 1 < kFrame; ++i) x ^= frame[i];
  frame[kFrame - 1] = x;
}

const PsxMemcardIo kStdio = {fdopen, fwrite, fflush, fclose};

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

int32_t create_ps1_memory_card_with(const char* path, const PsxMemcardIo* io) {
  if (!path || !*path) return -1;
  if (!io) io = &kStdio;
  uint8_t* image = static_cast<uint8_t*>(std::malloc(PSX_MEMCARD_SIZE));
  if (!image) return -1;
  build_ps1_memory_card(image);
  int32_t result = -1;
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    FILE* stream = io->open_stream(fd, "wb");
    if (!stream) {
      close(fd);
    } else {
      const bool written = io->write(image, 1, PSX_MEMCARD_SIZE, stream) == PSX_MEMCARD_SIZE;
      const bool flushed = io->flush(stream) == 0;
      const bool closed = io->close(stream) == 0;
      if (written && flushed && closed) result = 0;
    }
    // The file is ours (exclusive creation): a card that is not whole must
    // not stay behind and block the next try.
    if (result != 0) unlink(path);
  }
  std::free(image);
  return result;
}

int32_t create_ps1_memory_card(const char* path) { return create_ps1_memory_card_with(path, nullptr); }

}  // extern "C"
