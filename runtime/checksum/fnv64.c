/* FNV-1a 64-bit over bytes and over 16-bit words. */
#include "runtime/checksum/checksum.h"

/* Folds bytes or 16-bit words into a running hash that the caller carries from call to call. */
uint64_t fnv1a64_update(uint64_t hash, const void* data, size_t length) {
  const uint8_t* p = (const uint8_t*)data;
  for (size_t i = 0; i < length; i++) hash = (hash ^ p[i]) * FNV1A64_PRIME;
  return hash;
}

uint64_t fnv1a64_words16(uint64_t hash, const uint16_t* words, size_t count) {
  /* One multiply per word, so hashing the same memory bytewise gives another result. */
  for (size_t i = 0; i < count; i++) hash = (hash ^ words[i]) * FNV1A64_PRIME;
  return hash;
}
