// Raw DEFLATE decoding (stored, fixed and dynamic blocks) bounded by the
// size the archive declares. The bit buffer takes one byte at a time and
// symbols are decoded one bit at a time, without look-up tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace modcore {

struct InflateBitReader {
  const uint8_t* cursor = nullptr;
  const uint8_t* end = nullptr;
  uint64_t bits = 0;   // least significant bit first
  unsigned count = 0;  // bits held
};

// Canonical code: the number of symbols per length, then the used symbols
// ordered by length and then by value.
struct HuffmanTable {
  uint16_t count[16] = {};
  uint16_t symbols[288] = {};
  uint16_t size = 0;  // symbols used
};

// False for a length above 15, every length 0, or an over-subscribed code;
// an incomplete code is accepted. At most 288 lengths.
bool huffman_build(const uint8_t* lengths, size_t n, HuffmanTable& table);
// False when no symbol fits within 15 bits or the input runs out.
bool huffman_decode_symbol(InflateBitReader& reader, const HuffmanTable& table, uint16_t& symbol);

// Decodes `data` into `out` (cleared, reserved once to `declared`); true
// only when a final block ends with exactly `declared` bytes written.
bool inflate_raw(const uint8_t* data, size_t size, size_t declared, std::vector<uint8_t>& out);

}  // namespace modcore
