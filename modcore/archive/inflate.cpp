/*
 * Unpacks a DEFLATE stream block by block into one vector. inflate_raw reads each block's header
 * and passes the stream to stored_block, or builds two Huffman tables and passes it to
 * coded_block. They share one bit reader, so bits left over from one block begin the next. The
 * output doubles as the history that copies refer back to, and it may be partly filled when a
 * failure is returned.
 */
#include "modcore/archive/inflate.h"

namespace modcore {

namespace {

// New bytes go above the bits already held. Callers ask for at most 16 bits, so no more than 23
// are ever held and the shift stays within the 64-bit buffer.
bool need(InflateBitReader& r, unsigned n) {
  while (r.count < n) {
    if (r.cursor == r.end) return false;
    r.bits |= (uint64_t)*r.cursor++ << r.count;
    r.count += 8;
  }
  return true;
}

// Asking for 0 bits succeeds with 0 even at the end of the input, which the symbols without extra
// bits rely on.
bool take(InflateBitReader& r, unsigned n, uint32_t& value) {
  if (!need(r, n)) return false;
  value = (uint32_t)(r.bits & ((1ull << n) - 1));
  r.bits >>= n;
  r.count -= n;
  return true;
}

// Indexed by symbol minus 257, with the extra bits added to the base: symbol 266 has base 13 and
// one extra bit, so it means 13 or 14.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

bool stored_block(InflateBitReader& r, size_t declared, std::vector<uint8_t>& out) {
  // Bytes enter the buffer whole, so count % 8 is what remains of the current byte: with 13 bits
  // held, 5 are dropped.
  r.bits >>= r.count % 8;  // to the byte boundary
  r.count -= r.count % 8;
  uint32_t len = 0, nlen = 0;
  // The second field is the complement of the first, so a length of 5 must come with 0xFFFA.
  if (!take(r, 16, len) || !take(r, 16, nlen) || (len ^ 0xFFFF) != nlen) return false;
  if (out.size() + len > declared) return false;
  for (; len > 0 && r.count >= 8; len--) {  // whole bytes still buffered
    uint32_t byte = 0;
    take(r, 8, byte);
    out.push_back((uint8_t)byte);
  }
  // If bytes are still wanted here, the bit buffer is empty, so the cursor stands at the next one
  // and the rest can be copied directly.
  if ((size_t)(r.end - r.cursor) < len) return false;
  out.insert(out.end(), r.cursor, r.cursor + len);
  r.cursor += len;
  return true;
}

bool fixed_tables(HuffmanTable& lit, HuffmanTable& dist) {
  uint8_t lengths[288];
  // Symbols 286 and 287 have lengths only to complete the code, as do distances 30 and 31;
  // coded_block refuses them when they occur.
  for (int i = 0; i < 288; i++) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  uint8_t d[32];
  for (uint8_t& x : d) x = 5;
  return huffman_build(lengths, 288, lit) && huffman_build(d, 32, dist);
}

// The code lengths are themselves Huffman coded: a 19-symbol code is read first and then decodes
// the literal and distance lengths as one sequence, which is split at hlit + 257.
bool dynamic_tables(InflateBitReader& r, HuffmanTable& lit, HuffmanTable& dist) {
  uint32_t hlit = 0, hdist = 0, hclen = 0;
  if (!take(r, 5, hlit) || !take(r, 5, hdist) || !take(r, 4, hclen)) return false;
  uint8_t code_lengths[19] = {};
  // Between 4 and 19 lengths are sent, in the order of kCodeLengthOrder; those not sent stay 0.
  for (uint32_t i = 0; i < hclen + 4; i++) {
    uint32_t v = 0;
    if (!take(r, 3, v)) return false;
    code_lengths[kCodeLengthOrder[i]] = (uint8_t)v;
  }
  HuffmanTable lengths_code;
  if (!huffman_build(code_lengths, 19, lengths_code)) return false;
  const uint32_t total = hlit + 257 + hdist + 1;  // at most 320
  uint8_t lengths[320] = {};
  for (uint32_t i = 0; i < total;) {
    uint16_t sym = 0;
    if (!huffman_decode_symbol(r, lengths_code, sym)) return false;
    if (sym < 16) {
      lengths[i++] = (uint8_t)sym;
      continue;
    }
    uint32_t extra = 0, repeat = 0;
    uint8_t value = 0;
    if (sym == 16) {
      // Symbol 16 repeats the previous length, so it cannot come first.
      if (i == 0 || !take(r, 2, extra)) return false;
      value = lengths[i - 1];
      repeat = 3 + extra;
    } else if (sym == 17) {
      if (!take(r, 3, extra)) return false;
      repeat = 3 + extra;
    } else {
      if (!take(r, 7, extra)) return false;
      repeat = 11 + extra;
    }
    // A run may cross from the literal lengths into the distance lengths but not pass the total,
    // which also keeps the writes inside the array.
    if (i + repeat > total) return false;
    while (repeat--) lengths[i++] = value;
  }
  // HLIT and HDIST beyond 286 and 30 are allowed here; such symbols fail
  // when decoded.
  return huffman_build(lengths, hlit + 257, lit) && huffman_build(lengths + hlit + 257, hdist + 1, dist);
}

bool coded_block(InflateBitReader& r, const HuffmanTable& lit, const HuffmanTable& dist, size_t declared,
                 std::vector<uint8_t>& out) {
  while (true) {
    uint16_t sym = 0;
    if (!huffman_decode_symbol(r, lit, sym)) return false;
    if (sym < 256) {
      if (out.size() >= declared) return false;
      out.push_back((uint8_t)sym);
      continue;
    }
    if (sym == 256) return true;
    if (sym > 285) return false;
    uint32_t extra = 0;
    if (!take(r, kLengthExtra[sym - 257], extra)) return false;
    const size_t length = kLengthBase[sym - 257] + extra;
    uint16_t dsym = 0;
    if (!huffman_decode_symbol(r, dist, dsym) || dsym > 29) return false;
    if (!take(r, kDistExtra[dsym], extra)) return false;
    const size_t distance = kDistBase[dsym] + extra;
    // Both limits are checked before anything is copied. With "ab" written, a distance of 2 and a
    // length of 5 add "ababa".
    if (distance > out.size() || out.size() + length > declared) return false;
    // Byte by byte: an overlapping copy repeats what it has just written.
    for (size_t i = 0, from = out.size() - distance; i < length; i++) out.push_back(out[from + i]);
  }
}

}  // namespace

bool huffman_build(const uint8_t* lengths, size_t n, HuffmanTable& table) {
  table = HuffmanTable{};
  if (n > 288) return false;
  for (size_t i = 0; i < n; i++) {
    if (lengths[i] > 15) return false;
    table.count[lengths[i]]++;
  }
  if (table.count[0] == n) return false;
  // Counts the codes still free at each length: lengths 1, 2, 2 leave 1 and then 0, a complete
  // code.
  int left = 1;
  for (int len = 1; len <= 15; len++) {
    left = 2 * left - table.count[len];
    if (left < 0) return false;  // over-subscribed
  }
  uint16_t offsets[16] = {};
  // Each length's symbols start after those of all shorter lengths. Unused symbols, of length 0,
  // are not stored.
  for (int len = 1; len < 15; len++) offsets[len + 1] = (uint16_t)(offsets[len] + table.count[len]);
  for (size_t i = 0; i < n; i++)
    if (lengths[i]) table.symbols[offsets[lengths[i]]++] = (uint16_t)i;
  table.size = (uint16_t)(n - table.count[0]);
  return true;
}

// At each length, first is the lowest code of that length and index the number of symbols with
// shorter codes. With lengths 1, 2, 2 the bits 1, 1 miss at length 1, then give code 3, first 2
// and index 1, so the third symbol.
bool huffman_decode_symbol(InflateBitReader& r, const HuffmanTable& table, uint16_t& symbol) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= 15; len++) {
    uint32_t bit = 0;
    if (!take(r, 1, bit)) return false;
    code |= (int)bit;
    const int count = table.count[len];
    if (code - first < count) {
      if (index + code - first >= table.size) return false;
      symbol = table.symbols[index + code - first];
      return true;
    }
    index += count;
    first = (first + count) * 2;
    code *= 2;
  }
  return false;
}

bool inflate_raw(const uint8_t* data, size_t size, size_t declared, std::vector<uint8_t>& out) {
  out.clear();
  // A copy of 258 bytes takes at least two bits, so no stream yields more
  // than 1,032 bytes per input byte: a larger declared size cannot be met,
  // and refusing it here keeps a few lying bytes from reserving 256 MiB.
  if (declared / 1032 > size) return false;
  out.reserve(declared);
  InflateBitReader r;
  r.cursor = data;
  r.end = data + size;
  while (true) {
    uint32_t final_block = 0, type = 0;
    if (!take(r, 1, final_block) || !take(r, 2, type)) return false;
    if (type == 0) {
      if (!stored_block(r, declared, out)) return false;
    } else if (type == 1 || type == 2) {
      HuffmanTable lit, dist;
      if (!(type == 1 ? fixed_tables(lit, dist) : dynamic_tables(r, lit, dist))) return false;
      if (!coded_block(r, lit, dist, declared, out)) return false;
    } else {
      return false;
    }
    // Input after the final block is not looked at.
    if (final_block) return out.size() == declared;
  }
}

}  // namespace modcore
