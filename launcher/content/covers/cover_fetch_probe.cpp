// The cover picture check: a walk over the PNG or JPEG header of a file
// that came from the network, before any decoder sees it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "launcher/content/covers/cover_fetch.h"

namespace {

constexpr off_t kMinBytes = 1024;
constexpr off_t kMaxBytes = 8 * 1024 * 1024;
constexpr uint32_t kMinSide = 64;
constexpr uint32_t kMaxSide = 4096;
constexpr int kJpegStepBudget = 4096;

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t be16(const uint8_t* p) { return (uint32_t)p[0] << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

// Exactly n bytes at offset, or false.
bool read_at(int fd, off_t offset, uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, out + got, n - got, offset + (off_t)got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += (size_t)r;
  }
  return true;
}

bool png_size(const uint8_t* head, size_t n, uint32_t* w, uint32_t* h) {
  if (n < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (head[i] != kPngSignature[i]) return false;
  if (be32(head + 8) != 13 || head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
  *w = be32(head + 16);
  *h = be32(head + 20);
  return true;
}

bool frame_with_size(uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }
bool skipped_in_frame_range(uint8_t m) { return m == 0xC4 || m == 0xC8 || m == 0xCC; }
bool without_length(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }
bool before_any_size(uint8_t m) { return m == 0x00 || m == 0xD8 || m == 0xD9 || m == 0xDA; }

// Walks the markers from offset 2 up to the first frame header; gives up at
// scan data, at frame types without a plain size, and past the step budget.
bool jpeg_size(int fd, off_t file_size, uint32_t* w, uint32_t* h) {
  off_t pos = 2;
  for (int steps = 0; steps < kJpegStepBudget;) {
    uint8_t marker[2];
    if (!read_at(fd, pos, marker, 2) || marker[0] != 0xFF) return false;
    const uint8_t m = marker[1];
    if (m == 0xFF) {  // fill byte
      pos += 1;
      ++steps;
      continue;
    }
    if (before_any_size(m)) return false;
    if (without_length(m)) {
      pos += 2;
      ++steps;
      continue;
    }
    uint8_t length_field[2];
    if (!read_at(fd, pos + 2, length_field, 2)) return false;
    const uint32_t length = be16(length_field);
    if (length < 2) return false;
    const off_t next = pos + 2 + (off_t)length;
    if (next > file_size) return false;
    if (frame_with_size(m)) {
      uint8_t frame[6];
      if (!read_at(fd, pos + 4, frame, 6)) return false;
      const uint32_t components = frame[5];
      if (components < 1 || components > 4 || length != 8 + 3 * components) return false;
      *h = be16(frame + 1);
      *w = be16(frame + 3);
      return true;
    }
    if (m < 0xC0 || m > 0xCF || skipped_in_frame_range(m)) {
      pos = next;
      ++steps;
      continue;
    }
    return false;  // lossless, hierarchical or arithmetic-coded frames
  }
  return false;
}

bool side_usable(uint32_t side) { return side >= kMinSide && side <= kMaxSide; }

}  // namespace

int32_t probe_cover_picture(const char* path, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!path || !path[0]) return 0;
  // Non-blocking, so a FIFO in the file's place cannot hang the caller.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st;
  uint8_t head[24];
  uint32_t w = 0, h = 0;
  bool known = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kMinBytes && st.st_size <= kMaxBytes &&
      read_at(fd, 0, head, sizeof head)) {
    known = png_size(head, sizeof head, &w, &h) ||
            (head[0] == 0xFF && head[1] == 0xD8 && jpeg_size(fd, st.st_size, &w, &h));
  }
  ::close(fd);
  if (!known || !side_usable(w) || !side_usable(h)) return 0;
  if (width) *width = (int32_t)w;
  if (height) *height = (int32_t)h;
  return 1;
}
