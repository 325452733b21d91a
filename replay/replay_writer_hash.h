// The 64-bit hash of replay chunks and frame parts in the tagged and
// rotating formats. Streaming: any split of the input into updates gives the
// one-shot value, so a payload that wraps at the ring's end hashes in two.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recomp::diagnostics {

struct ReplayHash64 {
  uint64_t accumulator;
  uint64_t total;
  uint8_t pending[8];
  uint32_t pending_count;
};

void replay_hash64_init(ReplayHash64& h);
void replay_hash64_update(ReplayHash64& h, const void* data, size_t size);
uint64_t replay_hash64_final(const ReplayHash64& h);
uint64_t replay_hash64(const void* data, size_t size);

}  // namespace recomp::diagnostics
