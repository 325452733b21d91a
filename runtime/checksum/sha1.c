/* SHA-1 (FIPS 180-4), one shot. Used to identify files, not for security. */
#include "runtime/checksum/checksum.h"

#include <string.h>

static inline uint32_t rotl32(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

static inline uint32_t load_be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

static inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

static void sha1_compress(uint32_t h[5], const uint8_t* p) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(p + 4 * i);
  for (int i = 16; i < 80; ++i) w[i] = rotl32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  /* Four stages of 20 rounds, each with its own function and constant. */
#define SHA1_STAGE(from, f, k)                            \
  for (int i = (from); i < (from) + 20; ++i) {            \
    uint32_t t = rotl32(a, 5) + (f) + e + (k) + w[i];     \
    e = d;                                                \
    d = c;                                                \
    c = rotl32(b, 30);                                    \
    b = a;                                                \
    a = t;                                                \
  }
  SHA1_STAGE(0, d ^ (b & (c ^ d)), 0x5A827999u)
  SHA1_STAGE(20, b ^ c ^ d, 0x6ED9EBA1u)
  SHA1_STAGE(40, (b & c) | (d & (b | c)), 0x8F1BBCDCu)
  SHA1_STAGE(60, b ^ c ^ d, 0xCA62C1D6u)
#undef SHA1_STAGE
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

void sha1_buffer(const void* data, size_t length, uint8_t out[20]) {
  uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  const uint8_t* p = (const uint8_t*)data;
  uint64_t bits = (uint64_t)length * 8;
  size_t whole = length / 64;
  for (size_t i = 0; i < whole; ++i) sha1_compress(h, p + 64 * i);

  /* Padding: $80, zeros to 56 mod 64, the bit length big-endian; one or two blocks. */
  uint8_t tail[128];
  size_t rest = length - whole * 64;
  memset(tail, 0, sizeof tail);
  if (rest) memcpy(tail, p + whole * 64, rest);
  tail[rest] = 0x80;
  size_t tail_len = rest < 56 ? 64 : 128;
  store_be32(tail + tail_len - 8, (uint32_t)(bits >> 32));
  store_be32(tail + tail_len - 4, (uint32_t)bits);
  sha1_compress(h, tail);
  if (tail_len == 128) sha1_compress(h, tail + 64);

  for (int i = 0; i < 5; ++i) store_be32(out + 4 * i, h[i]);
}

void launcher_sha1(const void* data, size_t length, uint8_t out[20]) {
  sha1_buffer(data, length, out);
}

void launcher_sha1_hex(const uint8_t digest[20], char out[41]) {
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 20; ++i) {
    out[2 * i] = hex[digest[i] >> 4];
    out[2 * i + 1] = hex[digest[i] & 15];
  }
  out[40] = '\0';
}
