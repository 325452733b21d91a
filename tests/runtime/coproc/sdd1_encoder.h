// A test-side S-DD1 encoder: the exact inverse of the decoder's steps. It
// simulates the decoder's planes, contexts, states and MPS values bit by
// bit; each run generator reserves a codeword slot in stream order when the
// decoder would read one and fills it when the run ends. Never shipped.
#pragma once

#include <cstdint>
#include <vector>

// `header` is the bit-plane type ($00/$40/$80/$C0) OR the context info
// ($00/$10/$20/$30). `data` holds 1 to 65,536 bytes.
std::vector<uint8_t> sdd1_encode(const std::vector<uint8_t>& data, uint8_t header);
