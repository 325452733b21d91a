/* Identifying a game image: its digests (a copier header skipped), the
 * known dump it is, and the verdict with the message that names it. The
 * known dumps, the expected digest and the texts come as parameters, so
 * every module can identify an image without the host's state. */
#ifndef QUILLON_HOST_BASE_IMAGE_ID_H
#define QUILLON_HOST_BASE_IMAGE_ID_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "host/base/game_descriptor.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ROM_VERIFIED = 0,
  ROM_WRONG_DUMP = 1,
  ROM_NOT_RECOGNIZED = 2,
  ROM_ARCHIVE = 3,
  ROM_UNREADABLE = 4,
};

typedef struct RomIdentity {
  int32_t verdict;
  const char* archive_kind; /* "ZIP", "7-Zip", "RAR", "gzip" or null */
  int32_t known_index;      /* -1 for none */
  char sha256[65];          /* lower-case hex */
  char sha1[41];            /* lower-case hex */
  char crc32[9];            /* upper-case hex */
} RomIdentity;

/* "ZIP", "7-Zip", "RAR" or "gzip" when the data begin with that archive's
 * magic (each needs its full magic), else null. */
const char* rom_archive_kind(const uint8_t* data, size_t size);
/* Bytes of copier header before a game image of this file size: 512 when
 * the size is 512 more than a multiple of 1,024, else 0. Every part of the
 * program that hashes an image skips it the same way. */
size_t rom_copier_header_size(uint64_t file_size);
int32_t rom_identify(const uint8_t* data, size_t size, const KnownRomEntry* known, int32_t known_count,
                     const char* expected_sha256, const char* game_name, const char* note, RomIdentity* out,
                     char* msg, size_t msg_size);
int32_t rom_identify_file(const char* path, const KnownRomEntry* known, int32_t known_count,
                          const char* expected_sha256, const char* game_name, const char* note,
                          RomIdentity* out, char* msg, size_t msg_size);
bool rom_header_describe(const uint8_t* image, size_t size, bool short_style, char* buf, size_t buf_size);
bool rom_header_summary(const uint8_t* image, size_t size, char* buf, size_t buf_size);
int32_t known_rom_find_sha256(const KnownRomEntry* known, int32_t count, const char* sha256);
/* n bytes as 2n hex digits and a terminating zero. */
void rom_digest_hex(const uint8_t* bytes, size_t n, char* out, bool upper);

#ifdef __cplusplus
}
#endif

#endif
