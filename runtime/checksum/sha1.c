/* SHA-1 (FIPS 180-4), one shot. Used to identify files, not for security. */
#include "runtime/checksum/checksum.h"

#include <cpuid.h>
#include <immintrin.h>
#include <stdatomic.h>
#include <string.h>

/* Hashes a whole input in one call: its full 64-byte blocks first, then a padded tail, both
   through one block function that updates five state words. That function chooses on each call
   between the SHA instructions and a portable compressor. Both take and leave the state in the
   same word order, so the choice may change between two calls without changing the digest. The
   atomics can be relaxed because they guard no other data. */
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
  /* Words 16 to 79 build on earlier ones, the nearest three back, so they are filled in ascending
     order. */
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
  /* The first stage's function takes the bit of c where b is 1 and of d where b is 0; the third
     takes the majority of b, c and d. */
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

#define SHA1_NI_TARGET __attribute__((target("sha,ssse3,sse4.1")))

/* One group of four rounds (g = 0..19) with the SHA instructions: the
 * working E alternates between e0 (even groups) and e1, and each group
 * advances the message schedule of the three groups after it. */
#define SHA1_NI_GROUP(g, ecur, enext, m0, m1, m2, m3)  \
  do {                                                \
    ecur = _mm_sha1nexte_epu32(ecur, m0);              \
    enext = abcd;                                      \
    m1 = _mm_sha1msg2_epu32(m1, m0);                   \
    abcd = _mm_sha1rnds4_epu32(abcd, ecur, (g) / 5);   \
    m3 = _mm_sha1msg1_epu32(m3, m0);                   \
    m2 = _mm_xor_si128(m2, m0);                        \
  } while (0)

/* Runs only after sha1_accelerated has said yes, since other CPUs lack these instructions. The
   state stays in registers across blocks and is written back once; zero blocks leave h unchanged. */
SHA1_NI_TARGET static void sha1_compress_ni(uint32_t h[5], const uint8_t* p, size_t blocks) {
  /* This mask reverses all 16 bytes, which both decodes the big-endian words and puts the first
     word in the highest lane, where the SHA instructions expect it. */
  const __m128i swap = _mm_set_epi64x(0x0001020304050607ll, 0x08090a0b0c0d0e0fll);
  /* 0x1B reverses the four words so that h[0] sits in the highest lane; the same shuffle undoes it
     at the end. */
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)h), 0x1B);
  __m128i e0 = _mm_set_epi32((int)h[4], 0, 0, 0);
  for (; blocks; --blocks, p += 64) {
    const __m128i abcd_save = abcd, e0_save = e0;
    __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)p), swap);
    __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16)), swap);
    __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 32)), swap);
    __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 48)), swap);
    __m128i e1;
    /* A plain add, because e0 holds E itself here. Later groups hold the A of four rounds earlier
       instead, and sha1nexte rotates it by 30 to make it E. */
    e0 = _mm_add_epi32(e0, m0);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    e1 = _mm_sha1nexte_epu32(e1, m1);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    m0 = _mm_sha1msg1_epu32(m0, m1);
    e0 = _mm_sha1nexte_epu32(e0, m2);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    m1 = _mm_sha1msg1_epu32(m1, m2);
    m0 = _mm_xor_si128(m0, m2);
    /* The first three groups are written out because the schedule has no new words to finish yet;
       this one completes words 16 to 19. From here the four message registers shift roles by one
       each group. The round function is (g) / 5, so group 7 (rounds 28 to 31) gets 1, the second
       stage. It must be a compile-time constant, which a loop counter would not guarantee. */
    SHA1_NI_GROUP(3, e1, e0, m3, m0, m1, m2);
    SHA1_NI_GROUP(4, e0, e1, m0, m1, m2, m3);
    SHA1_NI_GROUP(5, e1, e0, m1, m2, m3, m0);
    SHA1_NI_GROUP(6, e0, e1, m2, m3, m0, m1);
    SHA1_NI_GROUP(7, e1, e0, m3, m0, m1, m2);
    SHA1_NI_GROUP(8, e0, e1, m0, m1, m2, m3);
    SHA1_NI_GROUP(9, e1, e0, m1, m2, m3, m0);
    SHA1_NI_GROUP(10, e0, e1, m2, m3, m0, m1);
    SHA1_NI_GROUP(11, e1, e0, m3, m0, m1, m2);
    SHA1_NI_GROUP(12, e0, e1, m0, m1, m2, m3);
    SHA1_NI_GROUP(13, e1, e0, m1, m2, m3, m0);
    SHA1_NI_GROUP(14, e0, e1, m2, m3, m0, m1);
    SHA1_NI_GROUP(15, e1, e0, m3, m0, m1, m2);
    SHA1_NI_GROUP(16, e0, e1, m0, m1, m2, m3);
    SHA1_NI_GROUP(17, e1, e0, m1, m2, m3, m0);
    SHA1_NI_GROUP(18, e0, e1, m2, m3, m0, m1);
    SHA1_NI_GROUP(19, e1, e0, m3, m0, m1, m2);
    /* After group 19, e0 holds the A from before the last four rounds, so this one step rotates it
       into E and adds the block's starting E. */
    e0 = _mm_sha1nexte_epu32(e0, e0_save);
    abcd = _mm_add_epi32(abcd, abcd_save);
  }
  _mm_storeu_si128((__m128i*)h, _mm_shuffle_epi32(abcd, 0x1B));
  h[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}
#undef SHA1_NI_GROUP

static atomic_int g_sha1_portable_only;

int sha1_accelerated(void) {
  /* -1 means not probed yet. Threads that race here each probe and store the same answer. */
  static atomic_int cpu = -1;
  int has = atomic_load_explicit(&cpu, memory_order_relaxed);
  if (has < 0) {
    /* CPUID directly: not every compiler knows "sha" as a feature name. */
    unsigned a, b, c, d;
    /* Bits 9 and 19 of ECX report SSSE3 and SSE4.1, needed for the byte shuffle and the final
       extract. */
    int ssse3_sse41 = __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 9)) && (c & (1u << 19));
    int sha = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29));
    has = ssse3_sse41 && sha;
    atomic_store_explicit(&cpu, has, memory_order_relaxed);
  }
  return has && !atomic_load_explicit(&g_sha1_portable_only, memory_order_relaxed);
}

void sha1_force_portable(int on) { atomic_store_explicit(&g_sha1_portable_only, on != 0, memory_order_relaxed); }

static void sha1_blocks(uint32_t h[5], const uint8_t* p, size_t blocks) {
  if (sha1_accelerated()) {
    sha1_compress_ni(h, p, blocks);
    return;
  }
  for (size_t i = 0; i < blocks; ++i) sha1_compress(h, p + 64 * i);
}

void sha1_buffer(const void* data, size_t length, uint8_t out[20]) {
  uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  const uint8_t* p = (const uint8_t*)data;
  uint64_t bits = (uint64_t)length * 8;
  size_t whole = length / 64;
  sha1_blocks(h, p, whole);

  /* Padding: $80, zeros to 56 mod 64, the bit length big-endian; one or two blocks. */
  uint8_t tail[128];
  size_t rest = length - whole * 64;
  memset(tail, 0, sizeof tail);
  /* Skipped when nothing is left over, so null data with length 0 never reaches memcpy. */
  if (rest) memcpy(tail, p + whole * 64, rest);
  tail[rest] = 0x80;
  /* The $80 byte and the length take 9 bytes: 55 leftover bytes just fill one block (55 + 1 + 8 =
     64), while 56 need a second. */
  size_t tail_len = rest < 56 ? 64 : 128;
  store_be32(tail + tail_len - 8, (uint32_t)(bits >> 32));
  store_be32(tail + tail_len - 4, (uint32_t)bits);
  sha1_blocks(h, tail, tail_len / 64);

  for (int i = 0; i < 5; ++i) store_be32(out + 4 * i, h[i]);
}

void launcher_sha1(const void* data, size_t length, uint8_t out[20]) {
  sha1_buffer(data, length, out);
}

void launcher_sha1_hex(const uint8_t digest[20], char out[41]) {
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 20; ++i) {
    /* High nibble first, so the byte 0xA9 becomes "a9". */
    out[2 * i] = hex[digest[i] >> 4];
    out[2 * i + 1] = hex[digest[i] & 15];
  }
  out[40] = '\0';
}
