/* The guarded container: a save state behind a tag and a CRC-32 trailer,
 * plus the small helpers that share its byte order. */
#include "runtime/checksum/checksum.h"

#include <string.h>

/* Wraps a payload in place with a header and checksum, and later checks such a container before
   handing back a pointer into it. Both directions build the tag field with the same helper and
   checksum header and payload as one run, so a layout change must be made on both sides.
   Unwrapping copies nothing: the payload pointer is good only as long as the caller's data. */
static const uint8_t k_guard_magic[7] = {'R', 'S', 'G', 'U', 'A', 'R', 'D'};

void write_u32_le(uint8_t* out, uint32_t value) {
  out[0] = (uint8_t)value;
  out[1] = (uint8_t)(value >> 8);
  out[2] = (uint8_t)(value >> 16);
  out[3] = (uint8_t)(value >> 24);
}

uint32_t read_u32_le(const uint8_t* in) {
  return (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
}

uint32_t fnv1a32_update(uint32_t hash, const void* data, size_t length) {
  const uint8_t* p = (const uint8_t*)data;
  for (size_t i = 0; i < length; ++i) {
    hash ^= p[i];
    hash *= FNV1A32_PRIME;
  }
  return hash;
}

uint32_t fnv1a32(const void* data, size_t length) {
  return fnv1a32_update(FNV1A32_BASIS, data, length);
}

uint32_t launcher_crc32(const void* data, size_t length) { return crc32_buffer(data, length); }

int guard_tag_valid(const char* tag) {
  if (!tag) return 0;
  /* The bounded scan reads at most 32 characters; a result of 32 means no terminator was found,
     and the tag is refused. */
  size_t n = strnlen(tag, GUARD_TAG_SIZE);
  return n > 0 && n < GUARD_TAG_SIZE;
}

/* The stored tag field: the text, then zeros to 32 bytes. */
static void guard_tag_field(const char* tag, uint8_t field[GUARD_TAG_SIZE]) {
  memset(field, 0, GUARD_TAG_SIZE);
  /* strlen is unbounded here, so the tag must already have passed guard_tag_valid; both callers
     check it first. */
  memcpy(field, tag, strlen(tag));
}

uint64_t guard_wrap(uint8_t* buffer, uint64_t capacity, uint64_t payload_length,
                    const char* tag) {
  if (!guard_tag_valid(tag) || payload_length > UINT64_MAX - GUARD_OVERHEAD) return 0;
  uint64_t total = payload_length + GUARD_OVERHEAD;
  if (!buffer) return total;
  if (capacity < total) return 0;
  memcpy(buffer, k_guard_magic, sizeof k_guard_magic);
  buffer[7] = GUARD_VERSION;
  write_u32_le(buffer + 8, (uint32_t)payload_length);
  write_u32_le(buffer + 12, (uint32_t)(payload_length >> 32));
  guard_tag_field(tag, buffer + 16);
  uint64_t covered = GUARD_HEADER_SIZE + payload_length;
  /* Must come last, because it covers the magic, lengths, tag and payload. A 10-byte payload gives
     covered = 58, so the trailer fills bytes 58 to 61. */
  write_u32_le(buffer + covered, crc32_buffer(buffer, (size_t)covered));
  return total;
}

int guard_opens(const uint8_t* data, uint64_t size) {
  return data && size >= 8 && memcmp(data, k_guard_magic, sizeof k_guard_magic) == 0 && data[7] == GUARD_VERSION;
}

int guard_unwrap(const uint8_t* data, uint64_t size, const char* tag,
                 const uint8_t** out_payload, uint64_t* out_length) {
  if (!data || !out_payload || !out_length) return 0;
  int guarded = guard_opens(data, size);
  if (!guarded) {
    if (tag) return 0;
    *out_payload = data;
    *out_length = size;
    return 1;
  }
  /* Data that opens as a container is refused under a null tag rather than returned as plain
     payload. The size check also keeps the subtraction below from wrapping. */
  if (!guard_tag_valid(tag) || size < GUARD_OVERHEAD) return 0;
  uint64_t stored = (uint64_t)read_u32_le(data + 8) | (uint64_t)read_u32_le(data + 12) << 32;
  if (stored != size - GUARD_OVERHEAD) return 0;
  uint8_t field[GUARD_TAG_SIZE];
  guard_tag_field(tag, field);
  if (memcmp(data + 16, field, GUARD_TAG_SIZE) != 0) return 0;
  uint64_t covered = size - GUARD_TRAILER_SIZE;
  if (crc32_buffer(data, (size_t)covered) != read_u32_le(data + covered)) return 0;
  *out_payload = data + GUARD_HEADER_SIZE;
  *out_length = stored;
  return 1;
}
