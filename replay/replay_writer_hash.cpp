/*
 * Computes a 64-bit hash over bytes that may arrive in pieces. Update mixes whole 8-byte blocks
 * into the accumulator and holds up to 7 leftover bytes; final folds in the total length and those
 * leftovers. How the input is split does not change the result, but init must run first.
 */
#include "replay/replay_writer_hash.h"

#include <cstring>

namespace recomp::diagnostics {
namespace {

constexpr uint64_t P1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t P3 = 0x165667B19E3779F9ull;

uint64_t rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// Built by shifts, so host byte order and alignment do not matter.
uint64_t load_le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void mix_block(ReplayHash64& h, const uint8_t* block) {
  h.accumulator = rotl(h.accumulator + load_le64(block) * P2, 31) * P1;
}

}  // namespace

void replay_hash64_init(ReplayHash64& h) {
  h.accumulator = P1;
  h.total = 0;
  std::memset(h.pending, 0, sizeof h.pending);
  h.pending_count = 0;
}

void replay_hash64_update(ReplayHash64& h, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  h.total += size;
  if (h.pending_count > 0) {
    while (h.pending_count < 8 && size > 0) {
      h.pending[h.pending_count++] = *p++;
      --size;
    }
    // With 5 bytes held, 2 more make 7 and must return here; falling through would reset the count
    // to 0.
    if (h.pending_count < 8) return;
    mix_block(h, h.pending);
    h.pending_count = 0;
  }
  while (size >= 8) {
    mix_block(h, p);
    p += 8;
    size -= 8;
  }
  for (size_t i = 0; i < size; ++i) h.pending[i] = p[i];
  h.pending_count = static_cast<uint32_t>(size);
}

// Leaves the state unchanged, so updates may continue afterwards.
uint64_t replay_hash64_final(const ReplayHash64& h) {
  uint64_t v = (h.total * P1) ^ h.accumulator;
  for (uint32_t i = 0; i < h.pending_count; ++i) v = rotl(v ^ (h.pending[i] * P3), 11) * P1;
  v ^= v >> 33;
  v *= P2;
  v ^= v >> 29;
  v *= P3;
  v ^= v >> 32;
  return v;
}

uint64_t replay_hash64(const void* data, size_t size) {
  ReplayHash64 h;
  replay_hash64_init(h);
  replay_hash64_update(h, data, size);
  return replay_hash64_final(h);
}

}  // namespace recomp::diagnostics
