#include "host/capture/wav_writer.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void put_u16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

extern "C" void wav_header_fill(uint8_t out[WAV_HEADER_BYTES], uint32_t rate, uint16_t channels,
                                uint32_t data_bytes) {
  const uint16_t block_align = (uint16_t)(channels * 2);
  memcpy(out, "RIFF", 4);
  put_u32(out + 4, 36u + data_bytes);
  memcpy(out + 8, "WAVE", 4);
  memcpy(out + 12, "fmt ", 4);
  put_u32(out + 16, 16);
  put_u16(out + 20, 1);
  put_u16(out + 22, channels);
  put_u32(out + 24, rate);
  put_u32(out + 28, rate * block_align);
  put_u16(out + 32, block_align);
  put_u16(out + 34, 16);
  memcpy(out + 36, "data", 4);
  put_u32(out + 40, data_bytes);
}

extern "C" bool wav_open(WavWriter* w, const char* path, uint32_t rate, uint16_t channels) {
  w->file = nullptr;
  w->rate = rate;
  w->channels = channels;
  w->data_bytes = 0;
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  uint8_t header[WAV_HEADER_BYTES];
  wav_header_fill(header, rate, channels, 0);
  // Flushed at once so the file is a valid, empty WAV from the start.
  if (fwrite(header, 1, sizeof header, f) != sizeof header || fflush(f) != 0) {
    const int err = errno ? errno : EIO;
    fclose(f);
    errno = err;  // the caller names the first failure, not the close's
    return false;
  }
  // Unbuffered (the writer has its own buffer): a refused write is met when
  // it is made, so the length counted is what the file holds.
  setvbuf(f, nullptr, _IONBF, 0);
  w->file = f;
  return true;
}

extern "C" bool wav_write_frames(WavWriter* w, const int16_t* samples, size_t frames) {
  if (!w->file) return false;
  const size_t count = frames * w->channels;
  // Samples go out little-endian whatever the host order is.
  uint8_t buf[4096];
  size_t done = 0;
  while (done < count) {
    size_t n = count - done;
    if (n > sizeof buf / 2) n = sizeof buf / 2;
    for (size_t i = 0; i < n; i++) put_u16(buf + 2 * i, (uint16_t)samples[done + i]);
    const size_t wrote = fwrite(buf, 2, n, w->file);
    w->data_bytes += wrote * 2;
    if (wrote != n) return false;
    done += n;
  }
  return true;
}

extern "C" bool wav_finish(WavWriter* w) {
  if (!w->file) return false;
  bool ok = true;
  int err = 0;
  if (fflush(w->file) != 0) {
    ok = false;
    err = errno;
  }
  const int fd = fileno(w->file);
  const uint64_t frame = (uint64_t)w->channels * 2;
  // A write cut short (a full disk, a file-size limit) may have left part
  // of a frame, or less than was counted: the header names the whole
  // frames the file holds, and a part frame goes.
  struct stat st;
  const uint64_t size = fstat(fd, &st) == 0 ? (uint64_t)st.st_size : WAV_HEADER_BYTES + w->data_bytes;
  uint64_t held = w->data_bytes;
  if (size < WAV_HEADER_BYTES + held) held = size > WAV_HEADER_BYTES ? size - WAV_HEADER_BYTES : 0;
  held -= held % frame;
  if (size > WAV_HEADER_BYTES + held && ftruncate(fd, (off_t)(WAV_HEADER_BYTES + held)) != 0 && ok) {
    ok = false;
    err = errno;
  }
  w->data_bytes = held;
  // The RIFF sizes are 32-bit; a longer recording keeps the largest length
  // that still fits instead of wrapping to a wrong small one.
  uint64_t bytes = held;
  const uint64_t limit = 0xFFFFFFFFull - 36u;
  if (bytes > limit) bytes = limit - (limit % frame);
  uint8_t header[WAV_HEADER_BYTES];
  wav_header_fill(header, w->rate, w->channels, (uint32_t)bytes);
  if (pwrite(fd, header, sizeof header, 0) != (ssize_t)sizeof header && ok) {
    ok = false;
    err = errno ? errno : EIO;
  }
  if (fclose(w->file) != 0 && ok) {
    ok = false;
    err = errno;
  }
  w->file = nullptr;
  if (!ok) errno = err ? err : EIO;
  return ok;
}
