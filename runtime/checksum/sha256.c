/* SHA-256 (FIPS 180-4). Whole blocks are compressed straight from the input;
 * only a partial block is copied into the context. */
#include "runtime/checksum/checksum.h"

#include <string.h>

static const uint32_t k_sha256_k[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u,
    0xab1c5ed5u, 0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu,
    0x9bdc06a7u, 0xc19bf174u, 0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu,
    0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau, 0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u,
    0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u, 0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu,
    0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u, 0xa2bfe8a1u, 0xa81a664bu,
    0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u, 0x19a4c116u,
    0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u,
    0xc67178f2u,
};

/* n has to stay between 1 and 31, because a shift by 32 is undefined for a 32-bit value; the
   macros below pass 2 to 25. */
static inline uint32_t rotr32(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

/* Widening each byte before the shift keeps p[0] << 24 out of signed int, and reading bytewise
   works at any alignment. Bytes 61 62 63 80 give 0x61626380. */
static inline uint32_t load_be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

static inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

#define S0(x) (rotr32((x), 2) ^ rotr32((x), 13) ^ rotr32((x), 22))
#define S1(x) (rotr32((x), 6) ^ rotr32((x), 11) ^ rotr32((x), 25))
#define s0(x) (rotr32((x), 7) ^ rotr32((x), 18) ^ ((x) >> 3))
#define s1(x) (rotr32((x), 17) ^ rotr32((x), 19) ^ ((x) >> 10))
/* Takes y's bit where x is 1 and z's bit where x is 0, without needing a complement of x. */
#define CH(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
/* Flips a bit of y only where both x and z differ from it, which leaves the majority of the three. */
#define MAJ(x, y, z) ((y) ^ (((x) ^ (y)) & ((y) ^ (z))))

/* One round with the working variables renamed instead of shifted. */
#define ROUND(a, b, c, d, e, f, g, h, i)                                    \
  do {                                                                      \
    uint32_t t1_ = (h) + k_sha256_k[i] + w[i] + S1(e) + CH(e, f, g);        \
    uint32_t t2_ = S0(a) + MAJ(a, b, c);                                    \
    (d) += t1_;                                                             \
    (h) = t1_ + t2_;                                                        \
  } while (0)

/* Each line passes the variables turned by one place. After eight rounds every name has its first
   role again, so the groups can follow one another without moving values. */
#define ROUNDS8(i)                         \
  ROUND(a, b, c, d, e, f, g, h, (i) + 0); \
  ROUND(h, a, b, c, d, e, f, g, (i) + 1); \
  ROUND(g, h, a, b, c, d, e, f, (i) + 2); \
  ROUND(f, g, h, a, b, c, d, e, (i) + 3); \
  ROUND(e, f, g, h, a, b, c, d, (i) + 4); \
  ROUND(d, e, f, g, h, a, b, c, (i) + 5); \
  ROUND(c, d, e, f, g, h, a, b, (i) + 6); \
  ROUND(b, c, d, e, f, g, h, a, (i) + 7)

/* The whole message schedule first, then 64 unrolled rounds: the rounds then
 * read the schedule as plain loads, which keeps them short. */
static void sha256_compress(uint32_t state[8], const uint8_t* p, size_t blocks) {
  uint32_t w[64];
  while (blocks--) {
    for (int i = 0; i < 16; ++i) w[i] = load_be32(p + 4 * i);
    /* Has to run upwards, since w[i] reads entries as near as w[i - 2]. */
    for (int i = 16; i < 64; ++i) w[i] = s1(w[i - 2]) + w[i - 7] + s0(w[i - 15]) + w[i - 16];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    ROUNDS8(0);
    ROUNDS8(8);
    ROUNDS8(16);
    ROUNDS8(24);
    ROUNDS8(32);
    ROUNDS8(40);
    ROUNDS8(48);
    ROUNDS8(56);
    /* The block's result is added to the state it started from, which is why the rounds work on
       copies. The sums rely on unsigned wraparound. */
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    p += 64;
  }
}

void sha256_init(Sha256Context* ctx) {
  static const uint32_t iv[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
  memcpy(ctx->state, iv, sizeof iv);
  ctx->total = 0;
  ctx->buffered = 0;
  memset(ctx->block, 0, sizeof ctx->block);
}

/* Tops up a partial block, compresses whole blocks in place, then keeps the tail. Between calls
   buffered stays within 0 to 63. With 60 bytes buffered, 100 new ones split into 4 to fill the
   block, 64 compressed directly and 32 kept. */
void sha256_update(Sha256Context* ctx, const void* data, size_t length) {
  const uint8_t* p = (const uint8_t*)data;
  /* Returns before any pointer arithmetic or memcpy, so data may be null when length is 0. */
  if (length == 0) return;
  ctx->total += length;
  if (ctx->buffered) {
    size_t take = 64 - (size_t)ctx->buffered;
    if (take > length) take = length;
    memcpy(ctx->block + ctx->buffered, p, take);
    ctx->buffered += take;
    p += take;
    length -= take;
    if (ctx->buffered < 64) return;
    sha256_compress(ctx->state, ctx->block, 1);
    /* Needed here because the tail step below sets buffered only when bytes remain. */
    ctx->buffered = 0;
  }
  if (length >= 64) {
    sha256_compress(ctx->state, p, length / 64);
    /* Rounds down to whole blocks: for 200 bytes p moves by 192 and 8 remain. */
    p += length & ~(size_t)63;
    length &= 63;
  }
  if (length) {
    memcpy(ctx->block, p, length);
    ctx->buffered = length;
  }
}

void sha256_final(Sha256Context* ctx, uint8_t out[32]) {
  uint64_t bits = ctx->total * 8;
  size_t n = (size_t)ctx->buffered;
  /* There is room for the marker because buffered is at most 63. */
  ctx->block[n++] = 0x80;
  /* The bit count fills bytes 56 to 63. With 55 bytes buffered n is 56 and the count still fits;
     with 56 it is 57, so this block is zero-filled and the count goes into another. */
  if (n > 56) {
    memset(ctx->block + n, 0, 64 - n);
    sha256_compress(ctx->state, ctx->block, 1);
    n = 0;
  }
  memset(ctx->block + n, 0, 56 - n);
  store_be32(ctx->block + 56, (uint32_t)(bits >> 32));
  store_be32(ctx->block + 60, (uint32_t)bits);
  sha256_compress(ctx->state, ctx->block, 1);
  for (int i = 0; i < 8; ++i) store_be32(out + 4 * i, ctx->state[i]);
  /* The state and total keep their final values, so a new message needs sha256_init first. */
  ctx->buffered = 0;
}

void sha256_digest(const void* data, size_t length, uint8_t out[32]) {
  Sha256Context ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, data, length);
  sha256_final(&ctx, out);
}

/* Returns 0 and writes nothing for a null out, or for null data with a nonzero length. Null data
   with length 0 gives the digest of the empty message. */
int sha256_bytes(const void* data, size_t length, uint8_t out[32]) {
  if (!out || (!data && length != 0)) return 0;
  sha256_digest(data, length, out);
  return 1;
}

void sha256_buffer(const void* data, size_t length, uint8_t out[32]) {
  (void)sha256_bytes(data, length, out);
}

/* Skips the argument checks of sha256_bytes: out must be valid, and data may be null only when
   length is 0. */
void launcher_sha256(const void* data, size_t length, uint8_t out[32]) {
  sha256_digest(data, length, out);
}

void launcher_sha256_hex(const uint8_t digest[32], char out[65]) {
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) {
    /* High nibble first, so 0xa7 becomes "a7". */
    out[2 * i] = hex[digest[i] >> 4];
    out[2 * i + 1] = hex[digest[i] & 15];
  }
  out[64] = '\0';
}
