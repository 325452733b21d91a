/* PNG writer: signature, IHDR, one IDAT holding a zlib stream of stored
 * deflate blocks, IEND. */
#include "runtime/console/ppu/png_writer.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/checksum/checksum.h"

#include <emmintrin.h>

/* The plain loop: the reference form and the tails. */
static uint32_t adler32_bytes(uint32_t adler, const uint8_t* data, size_t length) {
  /* The low half is the byte sum, the high half the sum of its running values. From the start
     value 1, the byte 97 makes both 98, giving 0x00620062. */
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (length) {
    /* 5552 bytes keep b below 2^32 before the reduction. */
    size_t n = length < 5552 ? length : 5552;
    length -= n;
    while (n--) {
      a += *data++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

static int g_adler_plain;
void adler32_force_plain(int on) { g_adler_plain = on != 0; }

/* Adds the two 64-bit halves, then neighbouring lanes, which leaves the total of all four in lane
   0. */
static uint32_t lanes_sum(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  return (uint32_t)_mm_cvtsi128_si32(v);
}

/* 16 bytes a step with SSE2: the byte sums by SAD, the position-weighted
 * sums by multiply-add of the bytes widened to words; every 5552 bytes
 * (a multiple of 16) both sums are reduced, as the plain loop does. */
uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length) {
  if (g_adler_plain || length < 64) return adler32_bytes(adler, data, length);
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  /* Within a block the first byte enters b 16 times and the last once. The intrinsic takes its
     highest lane first, so weight 16 meets the first byte. */
  const __m128i w_lo = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
  const __m128i w_hi = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  while (length >= 16) {
    size_t n = length < 5552 ? length & ~(size_t)15 : 5552;
    length -= n;
    /* The a carried in is added to b once for each of the n bytes. */
    b += a * n;
    __m128i v_a = zero, v_prev = zero, v_b = zero;
    for (size_t k = n / 16; k--; data += 16) {
      const __m128i bytes = _mm_loadu_si128((const __m128i*)data);
      /* Must come before v_a is updated: it gathers the sum of the earlier blocks only, which
         counts once more for each byte of this block. */
      v_prev = _mm_add_epi32(v_prev, v_a);
      v_a = _mm_add_epi32(v_a, _mm_sad_epu8(bytes, zero));
      v_b = _mm_add_epi32(v_b, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), w_lo));
      v_b = _mm_add_epi32(v_b, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), w_hi));
    }
    a += lanes_sum(v_a);
    /* The factor 16 is the block length. For 32 bytes of value 1, v_prev totals 16 and v_b 272, so
       b grows by 256 + 272 = 528, which is 1 + 2 + ... + 32. */
    b += 16 * (uint64_t)lanes_sum(v_prev) + lanes_sum(v_b);
    a %= 65521;
    b %= 65521;
  }
  return adler32_bytes((uint32_t)(b << 16 | a), data, length);
}

/* Each row is preceded by one filter byte. */
static uint64_t raw_size(uint32_t width, uint32_t height) {
  return (uint64_t)height * (1 + (uint64_t)width * 3);
}

size_t png_encoded_size(uint32_t width, uint32_t height) {
  uint64_t raw = raw_size(width, height);
  /* Rounds up to whole blocks of 65535 bytes, each costing 5 header bytes. A 1 x 1 image has 4 raw
     bytes, one block and 15 bytes of IDAT data, 72 bytes in all. This must agree with what
     png_encode_rgb writes, since the buffer is sized by it. */
  uint64_t blocks = raw ? (raw + 65534) / 65535 : 1;
  uint64_t idat = 2 + raw + 5 * blocks + 4;
  return (size_t)(8 + (12 + 13) + (12 + idat) + 12);
}

static uint8_t* put_be32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
  return p + 4;
}

/* Closes a chunk whose type starts at `type` and whose data ends at `end`. */
static uint8_t* finish_chunk(uint8_t* type, uint8_t* end) {
  /* The checksum covers type and data but not the length before them. The final inversion is done
     here. */
  uint32_t crc = ~crc32_update(0xFFFFFFFFu, type, (size_t)(end - type));
  return put_be32(end, crc);
}

size_t png_encode_rgb(const uint8_t* rgb, size_t stride, uint32_t width, uint32_t height,
                      uint8_t* out, size_t capacity) {
  if (!width || !height || width > 0x7FFFFFFF / 3 || height > 0x7FFFFFFF) return 0;
  uint64_t raw = raw_size(width, height);
  size_t total = png_encoded_size(width, height);
  /* Bounding raw keeps the IDAT length within its 32-bit field. All checks precede the first
     write, so a refused call leaves out untouched. */
  if (raw > 0x7FFFFFF0u || capacity < total) return 0;
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t* p = out;
  memcpy(p, signature, 8);
  p += 8;
  /* IHDR */
  p = put_be32(p, 13);
  uint8_t* type = p;
  memcpy(p, "IHDR", 4);
  p += 4;
  p = put_be32(p, width);
  p = put_be32(p, height);
  *p++ = 8; /* bit depth */
  *p++ = 2; /* RGB */
  *p++ = 0;
  *p++ = 0;
  *p++ = 0;
  p = finish_chunk(type, p);
  /* IDAT */
  uint64_t blocks = (raw + 65534) / 65535;
  p = put_be32(p, (uint32_t)(2 + raw + 5 * blocks + 4));
  type = p;
  memcpy(p, "IDAT", 4);
  p += 4;
  *p++ = 0x78;
  *p++ = 0x01;
  uint32_t adler = 1;
  uint64_t left = raw;
  /* Kept across blocks, because a block may end in the middle of a row. */
  uint32_t row = 0, col = 0; /* position in the raw stream: row, byte within the row */
  size_t row_bytes = 1 + (size_t)width * 3;
  while (left) {
    /* A stored block's length has 16 bits, so 100000 raw bytes become blocks of 65535 and 34465.
       The header carries a last-block flag, then the length and its complement, low byte first. */
    uint32_t n = left > 65535 ? 65535 : (uint32_t)left;
    left -= n;
    *p++ = left ? 0 : 1;
    *p++ = (uint8_t)n;
    *p++ = (uint8_t)(n >> 8);
    *p++ = (uint8_t)~n;
    *p++ = (uint8_t)(~n >> 8);
    /* The Adler sum covers the raw bytes only, so it starts after the block header. */
    uint8_t* start = p;
    while (n) {
      if (col == 0) {
        *p++ = 0; /* filter: none */
        col = 1;
        n--;
        continue;
      }
      /* Copies up to the end of the row or of the block, whichever comes first; col - 1 allows for
         the filter byte. */
      size_t take = row_bytes - col;
      if (take > n) take = n;
      memcpy(p, rgb + (size_t)row * stride + (col - 1), take);
      p += take;
      n -= (uint32_t)take;
      col += (uint32_t)take;
      if (col == row_bytes) {
        col = 0;
        row++;
      }
    }
    adler = adler32_update(adler, start, (size_t)(p - start));
  }
  p = put_be32(p, adler);
  p = finish_chunk(type, p);
  /* IEND */
  p = put_be32(p, 0);
  type = p;
  memcpy(p, "IEND", 4);
  p += 4;
  p = finish_chunk(type, p);
  return (size_t)(p - out);
}

/* *buffer may start as NULL with *capacity 0. If realloc fails, both are left as they were and the
   caller still owns the old buffer. */
int png_write_rgb_reusing(const char* path, const uint8_t* rgb, size_t stride, uint32_t width,
                          uint32_t height, uint8_t** buffer, size_t* capacity) {
  size_t size = png_encoded_size(width, height);
  if (*capacity < size) {
    uint8_t* grown = (uint8_t*)realloc(*buffer, size);
    if (!grown) return -1;
    *buffer = grown;
    *capacity = size;
  }
  size_t n = png_encode_rgb(rgb, stride, width, height, *buffer, *capacity);
  if (!n) {
    /* The encoder reports refusal only by returning 0, so errno is set here. */
    errno = EINVAL;
    return -1;
  }
  FILE* f = fopen(path, "wb");
  if (!f) return -1;
  int err = fwrite(*buffer, 1, n, f) == n ? 0 : (errno ? errno : EIO);
  /* Buffered data may reach the disk only at fclose, so its result counts too; an earlier write
     error takes precedence. */
  if (fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (!err) return 0;
  /* A picture cut short (a full disk, a file-size limit) is never left to
   * be read as a whole one. */
  remove(path);
  /* remove may change errno, so the first error is put back. */
  errno = err;
  return -1;
}

int png_write_rgb(const char* path, const uint8_t* rgb, size_t stride, uint32_t width,
                  uint32_t height) {
  uint8_t* buffer = NULL;
  size_t capacity = 0;
  int result = png_write_rgb_reusing(path, rgb, stride, width, height, &buffer, &capacity);
  free(buffer);
  return result;
}

/* Repacks the pixels into tight RGB rows, dropping the top byte: 0x00123456 becomes 12 34 56 in
   hex. */
int png_write_xrgb32(const char* path, const uint32_t* pixels, size_t pitch, uint32_t width,
                     uint32_t height) {
  if (!width || !height) return -1;
  uint8_t* rgb = (uint8_t*)malloc((size_t)width * height * 3);
  if (!rgb) return -1;
  for (uint32_t y = 0; y < height; y++) {
    const uint32_t* src = (const uint32_t*)((const uint8_t*)pixels + (size_t)y * pitch);
    uint8_t* dst = rgb + (size_t)y * width * 3;
    for (uint32_t x = 0; x < width; x++) {
      dst[3 * x] = (uint8_t)(src[x] >> 16);
      dst[3 * x + 1] = (uint8_t)(src[x] >> 8);
      dst[3 * x + 2] = (uint8_t)src[x];
    }
  }
  int result = png_write_rgb(path, rgb, (size_t)width * 3, width, height);
  free(rgb);
  return result;
}
