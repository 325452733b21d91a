/* The one BMP writer: 32-bit, uncompressed. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "runtime/console/services/services.h"

static void put_u16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

static void put_u32(uint8_t* p, uint32_t v) {
  /* Shifting instead of copying memory gives the low byte first on any host: 54 is stored as 54,
     0, 0, 0. */
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

void bmp_header_rows(uint8_t out[54], int32_t width, int32_t height, bool top_down) {
  memset(out, 0, 54);
  /* Four-byte pixels need no row padding, so 256 by 224 gives 229376 bytes of pixels and, with the
     header, a file size of 229430. */
  const uint32_t image = (uint32_t)width * (uint32_t)height * 4u;
  out[0] = 'B';
  out[1] = 'M';
  put_u32(out + 2, image + 54u);
  put_u32(out + 10, 54);
  put_u32(out + 14, 40);
  put_u32(out + 18, (uint32_t)width);
  /* negative: rows run top to bottom */
  put_u32(out + 22, top_down ? (uint32_t)-height : (uint32_t)height);
  put_u16(out + 26, 1);
  put_u16(out + 28, 32);
  put_u32(out + 34, image);
}

void bmp_header(uint8_t out[54], int32_t width, int32_t height) {
  bmp_header_rows(out, width, height, true);
}

int bmp_write(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
  if (!path || !pixels || width < 1 || height < 1) return EINVAL;
  /* Cleared so that a failing call that sets no errno is reported as EIO, not as some older error. */
  errno = 0;
  FILE* f = fopen(path, "wb");
  if (!f) return errno ? errno : EIO;
  uint8_t header[54];
  bmp_header(header, width, height);
  const size_t pixel_count = (size_t)width * (size_t)height;
  int err = 0;
  if (fwrite(header, 1, sizeof header, f) != sizeof header || fwrite(pixels, 4, pixel_count, f) != pixel_count)
    err = errno ? errno : EIO;
  /* Buffered bytes may reach the disk only at the close, so a full disk can first show here. An
     earlier write error is kept, as it is the cause. */
  if (fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (err) remove(path);
  return err;
}
