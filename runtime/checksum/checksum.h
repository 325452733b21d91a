/* Checksums shared by the runtime, the host and the launcher: CRC-32 (as in
 * zlib), SHA-1, SHA-256, FNV-1a 32-bit, and the guarded container that wraps
 * a save state with a tag and a CRC-32 trailer.
 *
 * Dependency-free and stateless: every function is re-entrant. */
#ifndef QUILLON_CHECKSUM_H
#define QUILLON_CHECKSUM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- CRC-32 (IEEE 802.3, reflected polynomial $EDB88320) ---------------- */

/* Feeds bytes into a raw CRC register (no complement in or out). */
uint32_t crc32_update(uint32_t crc, const void* data, size_t length);
/* The finished checksum: NOT crc32_update(NOT 0, ...); equal to zlib's crc32. */
uint32_t crc32_buffer(const void* data, size_t length);
/* 1 while long inputs take the carry-less multiply path (the CPU has it and
 * the tables are not forced). */
int crc32_folding_active(void);
/* 1 while inputs of 8 KiB or more fold 256 bytes a round (512-bit
 * carry-less multiply; the CPU has it and neither seam forbids it). */
int crc32_wide_folding_active(void);
/* Test seams: 1 makes every input take the table path; 1 keeps the folding
 * path to 128-bit registers. */
void crc32_force_tables(int on);
void crc32_force_narrow(int on);

/* ---- SHA-1 (FIPS 180-4), digest big-endian ------------------------------ */

void sha1_buffer(const void* data, size_t length, uint8_t out[20]);
/* 1 while whole blocks take the SHA instructions (the CPU has them and the
 * portable path is not forced). */
int sha1_accelerated(void);
/* Test seam: 1 makes every input take the portable path. */
void sha1_force_portable(int on);

/* ---- SHA-256 (FIPS 180-4), digest big-endian ---------------------------- */

typedef struct Sha256Context {
  uint32_t state[8];
  uint64_t total;    /* bytes fed so far */
  uint64_t buffered; /* bytes waiting in block (0-63) */
  uint8_t block[64];
} Sha256Context;

void sha256_init(Sha256Context* ctx);
void sha256_update(Sha256Context* ctx, const void* data, size_t length);
/* Pads, writes the digest and leaves the context finished (init to reuse). */
void sha256_final(Sha256Context* ctx, uint8_t out[32]);
void sha256_digest(const void* data, size_t length, uint8_t out[32]);

/* The checked entry: 0 and nothing written when out is null, or data is null
 * with a non-zero length; otherwise the digest and 1. */
int sha256_bytes(const void* data, size_t length, uint8_t out[32]);
/* The runtime's digest entry; goes through sha256_bytes. */
void sha256_buffer(const void* data, size_t length, uint8_t out[32]);

/* ---- Launcher forms: the same algorithms, identical results ------------- */

uint32_t launcher_crc32(const void* data, size_t length);
void launcher_sha1(const void* data, size_t length, uint8_t out[20]);
/* 40 lower-case hex digits and a terminating zero. */
void launcher_sha1_hex(const uint8_t digest[20], char out[41]);
void launcher_sha256(const void* data, size_t length, uint8_t out[32]);
/* 64 lower-case hex digits and a terminating zero. */
void launcher_sha256_hex(const uint8_t digest[32], char out[65]);

/* ---- FNV-1a 32-bit: hash ^= byte, then hash *= prime -------------------- */

#define FNV1A32_BASIS 0x811C9DC5u
#define FNV1A32_PRIME 16777619u

/* Continues a hash (start from FNV1A32_BASIS). */
uint32_t fnv1a32_update(uint32_t hash, const void* data, size_t length);
uint32_t fnv1a32(const void* data, size_t length);

/* ---- FNV-1a 64-bit ------------------------------------------------------ */

#define FNV1A64_BASIS 14695981039346656037ull
#define FNV1A64_PRIME 1099511628211ull

/* Continues a hash over bytes (start from FNV1A64_BASIS). */
uint64_t fnv1a64_update(uint64_t hash, const void* data, size_t length);
/* The same step taken per 16-bit word: hash ^= word, then hash *= prime. */
uint64_t fnv1a64_words16(uint64_t hash, const uint16_t* words, size_t count);

/* ---- Little-endian words ------------------------------------------------ */

void write_u32_le(uint8_t* out, uint32_t value);
uint32_t read_u32_le(const uint8_t* in);

/* ---- Guarded container ("RSGUARD" version 1) ----------------------------
 *
 *   0   7  magic "RSGUARD"
 *   7   1  version 1
 *   8   4  payload length, low 32 bits (little-endian)
 *  12   4  payload length, high 32 bits
 *  16  32  tag, zero-padded (1-31 characters)
 *  48   L  payload
 *  48+L 4  CRC-32 of every byte before it
 */

#define GUARD_HEADER_SIZE 48u
#define GUARD_TRAILER_SIZE 4u
#define GUARD_OVERHEAD 52u
#define GUARD_TAG_SIZE 32u
#define GUARD_VERSION 1u

/* Non-null, non-empty and shorter than 32 characters. */
int guard_tag_valid(const char* tag);

/* Wraps a payload that the caller has already placed at buffer + 48.
 * Returns the container size (payload_length + 52), or 0 for an invalid tag,
 * a length above 2^64 - 53 or a capacity below the size. A null buffer only
 * returns the size. */
uint64_t guard_wrap(uint8_t* buffer, uint64_t capacity, uint64_t payload_length,
                    const char* tag);

/* 1 when the data opens with the container's magic and version (whether
 * or not the rest holds up). */
int guard_opens(const uint8_t* data, uint64_t size);

/* Checks a container against the tag and returns 1 with the payload, or 0.
 * Data without the magic is accepted unchanged as a plain payload only when
 * the tag is null. */
int guard_unwrap(const uint8_t* data, uint64_t size, const char* tag,
                 const uint8_t** out_payload, uint64_t* out_length);

#ifdef __cplusplus
}
#endif

#endif
