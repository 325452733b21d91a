// The inflate decoder and its Huffman tables on hand-made bit streams.
#include "modcore/archive/inflate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using modcore::HuffmanTable;

// Writes DEFLATE bit streams: plain fields least significant bit first,
// Huffman codes most significant bit first.
struct Bits {
  std::vector<uint8_t> bytes;
  unsigned used = 0;
  void put(uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; i++) bit((value >> i) & 1);
  }
  void code(uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit((value >> i) & 1);
  }
  void bit(uint32_t b) {
    if (used % 8 == 0) bytes.push_back(0);
    bytes.back() |= (uint8_t)(b << (used % 8));
    used++;
  }
};

// Fixed code of a literal/length symbol.
void fixed_symbol(Bits& b, unsigned sym) {
  if (sym < 144) b.code(0x30 + sym, 8);
  else if (sym < 256) b.code(0x190 + sym - 144, 9);
  else if (sym < 280) b.code(sym - 256, 7);
  else b.code(0xC0 + sym - 280, 8);
}

bool inflate(const Bits& b, size_t declared, std::vector<uint8_t>& out) {
  return modcore::inflate_raw(b.bytes.data(), b.bytes.size(), declared, out);
}

TEST(Inflate, OverlappingCopyRepeatsItsByte) {
  Bits b;
  b.put(1, 1);
  b.put(1, 2);
  fixed_symbol(b, 'A');
  fixed_symbol(b, 285);  // length 258
  b.code(0, 5);          // distance 1
  fixed_symbol(b, 256);
  std::vector<uint8_t> out;
  ASSERT_TRUE(inflate(b, 259, out));
  EXPECT_EQ(out, std::vector<uint8_t>(259, 'A'));
  EXPECT_FALSE(inflate(b, 258, out));  // one byte more than declared
  EXPECT_FALSE(inflate(b, 260, out));  // one byte less
}

// A dynamic block header whose code-length code gives every one of its 19
// symbols 5 bits (code = symbol), so the lengths can be written directly.
Bits dynamic_header(unsigned hlit, unsigned hdist) {
  Bits b;
  b.put(1, 1);
  b.put(2, 2);
  b.put(hlit, 5);
  b.put(hdist, 5);
  b.put(15, 4);  // 19 code-length lengths
  for (int i = 0; i < 19; i++) b.put(5, 3);
  return b;
}

// Lengths for 257 literal/length symbols where only 256 has a code, then
// the distance lengths given.
Bits end_only_block(const std::vector<unsigned>& distance_lengths) {
  Bits b = dynamic_header(0, (unsigned)distance_lengths.size() - 1);
  b.code(18, 5);
  b.put(127, 7);  // 138 zeros
  b.code(18, 5);
  b.put(107, 7);  // 118 zeros: symbols 0-255 unused
  b.code(1, 5);   // symbol 256 has length 1
  for (unsigned d : distance_lengths) b.code(d, 5);
  return b;
}

TEST(Inflate, MalformedStreamsFail) {
  std::vector<uint8_t> out;
  {
    Bits ok = end_only_block({1});
    ok.code(0, 1);  // end of block
    EXPECT_TRUE(inflate(ok, 0, out)) << "the builder itself";
  }
  {
    Bits all_zero = end_only_block({0});
    all_zero.code(0, 1);
    EXPECT_FALSE(inflate(all_zero, 0, out)) << "all distance lengths zero";
  }
  {
    Bits b = dynamic_header(0, 0);
    b.code(16, 5);
    b.put(0, 2);
    EXPECT_FALSE(inflate(b, 0, out)) << "code 16 without a previous length";
  }
  {
    Bits b = dynamic_header(0, 0);  // 258 lengths in all
    b.code(18, 5);
    b.put(127, 7);
    b.code(18, 5);
    b.put(127, 7);
    EXPECT_FALSE(inflate(b, 0, out)) << "a repeat past HLIT + HDIST";
  }
  for (unsigned sym : {286u, 287u}) {
    Bits b;
    b.put(1, 1);
    b.put(1, 2);
    fixed_symbol(b, sym);
    EXPECT_FALSE(inflate(b, 10, out)) << "literal/length symbol " << sym;
  }
  for (unsigned dist : {30u, 31u}) {
    Bits b;
    b.put(1, 1);
    b.put(1, 2);
    fixed_symbol(b, 'x');
    fixed_symbol(b, 257);
    b.code(dist, 5);
    fixed_symbol(b, 256);
    EXPECT_FALSE(inflate(b, 10, out)) << "distance symbol " << dist;
  }
  {
    Bits b;
    b.put(1, 1);
    b.put(1, 2);
    fixed_symbol(b, 'x');
    fixed_symbol(b, 257);  // length 3
    b.code(1, 5);          // distance 2, beyond the one byte out
    fixed_symbol(b, 256);
    EXPECT_FALSE(inflate(b, 4, out)) << "distance beyond the output";
  }
  {
    Bits b;
    b.put(1, 1);
    b.put(3, 2);
    EXPECT_FALSE(inflate(b, 0, out)) << "BTYPE 3";
  }
  for (uint32_t nlen : {0xFFFAu, 0x0005u}) {
    Bits b;
    b.put(1, 1);
    b.put(0, 2);
    b.put(0, 5);  // to the byte boundary
    b.put(5, 16);
    b.put(nlen, 16);
    for (int i = 0; i < 5; i++) b.put('a' + i, 8);
    EXPECT_EQ(inflate(b, 5, out), nlen == 0xFFFAu) << "NLEN " << nlen;
    if (nlen == 0xFFFAu) {
      EXPECT_EQ(out, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
    }
  }
  {
    Bits b;  // 5 stored bytes cannot honestly become 1 MiB: refused before any output
    b.put(1, 1);
    b.put(0, 2);
    b.put(0, 5);
    b.put(5, 16);
    b.put(0xFFFA, 16);
    for (int i = 0; i < 5; i++) b.put('a', 8);
    EXPECT_FALSE(inflate(b, 1 << 20, out)) << "declared size beyond any expansion";
  }
  {
    Bits b;  // a final block is needed; the input simply ends
    b.put(0, 1);
    b.put(1, 2);
    fixed_symbol(b, 256);
    EXPECT_FALSE(inflate(b, 0, out)) << "no final block";
  }
}

TEST(Huffman, BuildRules) {
  struct Case {
    std::vector<uint8_t> lengths;
    bool ok;
  };
  const Case cases[] = {
      {{1}, true},           // incomplete code
      {{2, 2, 2}, true},     // incomplete code
      {{1, 1}, true},        // complete
      {{1, 1, 1}, false},    // over-subscribed
      {{16, 1}, false},      // a length above 15
      {{0, 0, 0}, false},    // every length 0
  };
  for (const Case& c : cases) {
    HuffmanTable t;
    EXPECT_EQ(modcore::huffman_build(c.lengths.data(), c.lengths.size(), t), c.ok) << c.lengths.size();
  }
  // Canonical order: by length, then by symbol value.
  const uint8_t lengths[] = {3, 3, 3, 3, 3, 2, 4, 4};
  HuffmanTable t;
  ASSERT_TRUE(modcore::huffman_build(lengths, 8, t));
  EXPECT_EQ(t.symbols[0], 5);
  EXPECT_EQ(t.symbols[1], 0);
  EXPECT_EQ(t.symbols[6], 6);
  EXPECT_EQ(t.symbols[7], 7);
  // Decoding: code 00 is symbol 5, 010 is symbol 0, 1111 is symbol 7.
  Bits b;
  b.code(0, 2);
  b.code(2, 3);
  b.code(15, 4);
  modcore::InflateBitReader r;
  r.cursor = b.bytes.data();
  r.end = b.bytes.data() + b.bytes.size();
  uint16_t sym = 0;
  ASSERT_TRUE(modcore::huffman_decode_symbol(r, t, sym));
  EXPECT_EQ(sym, 5);
  ASSERT_TRUE(modcore::huffman_decode_symbol(r, t, sym));
  EXPECT_EQ(sym, 0);
  ASSERT_TRUE(modcore::huffman_decode_symbol(r, t, sym));
  EXPECT_EQ(sym, 7);
  r.cursor = r.end;
  r.count = 0;
  EXPECT_FALSE(modcore::huffman_decode_symbol(r, t, sym));  // the input ran out
}

}  // namespace
