// The S-DD1 decoder: its tables, hand-built streams for the edge cases, and
// round trips through the test encoder (no compressed fixtures exist).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/coproc/sdd1/sdd1.h"
#include "runtime/coproc/sdd1/sdd1_decoder.h"
#include "tests/runtime/coproc/sdd1_encoder.h"

namespace {

// A stream at `base` of a larger memory; bytes past it read as 0.
struct Input {
  // The decoder sees these bytes from position base onwards.
  std::vector<uint8_t> bytes;
  uint32_t base = 0;
};
uint8_t read_input(void* ctx, uint32_t pos) {
  const Input* in = static_cast<const Input*>(ctx);
  // The subtraction is unsigned, so a position below base wraps to a huge index and reads as 0
  // too.
  const uint32_t i = pos - in->base;
  return i < in->bytes.size() ? in->bytes[i] : 0;
}

// A length of 0 stands for a full 65,536-byte block, since the 16-bit length passed to the decoder
// cannot hold that number.
std::vector<uint8_t> decode(const std::vector<uint8_t>& stream, uint32_t length, uint32_t base = 0) {
  Input in{stream, base};
  Sdd1Decoder d;
  sdd1_decoder_init(&d, read_input, &in, base, (uint16_t)length);
  std::vector<uint8_t> out(length ? length : 65536);
  sdd1_decode_block(&d, out.data());
  return out;
}

TEST(Sdd1Decoder, Tables) {
  const uint8_t* t = sdd1_run_count_table();
  // The entry for a code and its count bits x sits at (1 << code) | x: entry 1 serves code 0,
  // entries 2 and 3 code 1, 4 to 7 code 2, and 8 to 15 code 3.
  const uint8_t first[16] = {0, 0, 1, 0, 3, 1, 2, 0, 7, 3, 5, 1, 6, 2, 4, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], first[i]) << i;
  EXPECT_EQ(t[128], 127);
  EXPECT_EQ(t[255], 0);
  struct Row { int state, code, next_mps, next_lps; };
  for (const Row& r : {Row{0, 0, 25, 25}, Row{24, 7, 24, 23}, Row{25, 0, 26, 1}, Row{32, 7, 24, 22}}) {
    EXPECT_EQ(sdd1_state_table[r.state].code, r.code) << r.state;
    EXPECT_EQ(sdd1_state_table[r.state].next_mps, r.next_mps) << r.state;
    EXPECT_EQ(sdd1_state_table[r.state].next_lps, r.next_lps) << r.state;
  }
}

TEST(Sdd1Decoder, FirstRunWithCodewordZeroGivesOneZeroAndState25) {
  Input in{{0x00, 0x00, 0x00}};
  Sdd1Decoder d;
  sdd1_decoder_init(&d, read_input, &in, 0, 2);
  EXPECT_EQ(sdd1_decode(&d), 0);
  EXPECT_EQ(d.ctx_status[0], 25);
  EXPECT_EQ(d.ctx_mps[0], 0);
  // Four header bits plus the one-bit codeword "0", which in state 0 stands for a run of one more
  // probable bit.
  EXPECT_EQ(d.bit_count, 5);
}

TEST(Sdd1Decoder, CodeZeroEscapeTakesNoFurtherBits) {
  // 0x08 is 0000 1000: four header bits, then the "1" that ends a run early. Code 0 has no count
  // bits after it, so nothing of the 0xFF bytes may be consumed.
  Input in{{0x08, 0xFF, 0xFF}};
  Sdd1Decoder d;
  sdd1_decoder_init(&d, read_input, &in, 0, 2);
  EXPECT_EQ(sdd1_decode(&d), 1);  // run 0 ended by the less probable bit
  EXPECT_EQ(d.bit_count, 5);
  EXPECT_EQ(d.position, 0u);
  EXPECT_EQ(d.mps_count[0], 0);
  EXPECT_EQ(d.lps_ind[0], 0);
  EXPECT_EQ(d.ctx_mps[0], 1);  // status 0 flips the MPS
  EXPECT_EQ(d.ctx_status[0], 25);
}

// Types 0x40 and 0x80 change plane pair every 128 bits: bit 128 is in plane 2 for both, but bit
// 256 is in plane 4 for 0x40 and back in plane 0 for 0x80.
int expected_plane(uint8_t type, unsigned bit) {
  switch (type) {
    case 0x00: return bit & 1;
    case 0x40: return (int)(((bit >> 7) & 3) * 2 + (bit & 1));
    default: return (int)(((bit >> 7) & 1) * 2 + (bit & 1));
  }
}

TEST(Sdd1Decoder, PlaneOrderOverFiveHundredTwelveBits) {
  for (uint8_t type : {0x00, 0x40, 0x80}) {
    std::mt19937 rng(type);
    Input in;
    in.bytes.resize(2048);
    for (auto& b : in.bytes) b = (uint8_t)rng();
    // Only the type is forced; the context bits stay random because they must not affect the plane
    // order.
    in.bytes[0] = (uint8_t)(type | (in.bytes[0] & 0x3F));
    Sdd1Decoder d;
    sdd1_decoder_init(&d, read_input, &in, 0, 64);
    for (unsigned bit = 0; bit < 512; ++bit) {
      sdd1_decode(&d);
      ASSERT_EQ(d.curr_bitplane, expected_plane(type, bit)) << "type " << (int)type << " bit " << bit;
    }
  }
}

TEST(Sdd1Decoder, OddLengthOneOutputsOneByte) {
  Input in{{0x00, 0x00, 0x00}};
  Sdd1Decoder d;
  sdd1_decoder_init(&d, read_input, &in, 0, 1);
  // 0x55 is a guard: this type interleaves the bits of two bytes, yet the second one must not be
  // stored when the length is 1.
  uint8_t out[2] = {0xAA, 0x55};
  sdd1_decode_block(&d, out);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x55);
}

TEST(Sdd1Decoder, TypeC0FillsEachByteFromBitZero) {
  std::mt19937 rng(7);
  Input in;
  in.bytes.resize(64);
  for (auto& b : in.bytes) b = (uint8_t)rng();
  in.bytes[0] = (uint8_t)(0xC0 | (in.bytes[0] & 0x3F));
  // Both decoders can start from the same bytes because each read passes its own position and
  // Input keeps no cursor.
  Sdd1Decoder bits;
  sdd1_decoder_init(&bits, read_input, &in, 0, 4);
  uint8_t expect[4] = {};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) expect[i] |= (uint8_t)(sdd1_decode(&bits) << k);
  const std::vector<uint8_t> got = decode(in.bytes, 4);
  EXPECT_EQ(std::memcmp(got.data(), expect, 4), 0);
}

// The seed depends only on kind and n, so a failing case repeats with identical data.
std::vector<uint8_t> sample(int kind, size_t n) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng((unsigned)(kind * 1000 + n));
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      case 0: v[i] = (uint8_t)rng(); break;
      case 1: v[i] = 0; break;
      case 2: v[i] = 0xFF; break;
      default: {
        // Tile-like: 8x8 4bpp tiles of a few colours in horizontal runs.
        const size_t tile = i / 32, row = (i % 32) / 2;
        // For tile 1, row 0, 37 % 7 is 2, so the base is 0xF0; the even byte becomes 0xF1 and the
        // odd byte 0xF4.
        v[i] = (uint8_t)(((tile * 37 + row * 5) % 7 < 3 ? 0xF0 : 0x0F) ^ ((tile & 3) << ((i & 1) * 2)));
        // About one byte in 16 gets one flipped bit, which cuts runs short and exercises the less
        // probable path.
        if (rng() % 16 == 0) v[i] ^= (uint8_t)(1u << (rng() % 8));
      }
    }
  }
  return v;
}

TEST(Sdd1Decoder, EncoderRoundTripsEveryHeader) {
  for (uint8_t type : {0x00, 0x40, 0x80, 0xC0})
    for (uint8_t info : {0x00, 0x10, 0x20, 0x30})
      for (int kind = 0; kind < 4; ++kind)
        for (size_t n : {1u, 2u, 3u, 255u, 4096u, 65536u}) {
          const auto data = sample(kind, n);
          const auto stream = sdd1_encode(data, (uint8_t)(type | info));
          const uint32_t length = n == 65536 ? 0 : (uint32_t)n;
          ASSERT_EQ(decode(stream, length), data)
              << "type " << (int)type << " info " << (int)info << " kind " << kind << " n " << n;
          if (n == 4096) {
            // The same stream from an odd base must decode alike.
            ASSERT_EQ(decode(stream, length, 0x123457), data) << "odd start, type " << (int)type;
          }
        }
}

TEST(Sdd1Decoder, RoundTripThroughTheBankMappingAtAnOddRomPosition) {
  // The 0xEE filler makes a wrongly mapped address feed the decoder other bytes than the stream.
  std::vector<uint8_t> rom(0x200000, 0xEE);
  const auto data = sample(3, 4096);
  const auto stream = sdd1_encode(data, 0x10);
  // Address 0xD08001 must map here: bank 0xD0 is 0x10 banks of 64 KiB above 0xC0, which gives
  // 0x100000, plus 0x8001.
  std::memcpy(rom.data() + 0x108001, stream.data(), stream.size());
  Sdd1* p = sdd1_create(rom.data(), (uint32_t)rom.size(), nullptr, 0);
  sdd1_reset(p);
  std::vector<uint8_t> out(4096);
  EXPECT_EQ(sdd1_decompress_at(p, 0xD08001, 4096, out.data(), 4096), 4096u);
  EXPECT_EQ(out, data);
  // Cleared so that the second call cannot pass on the output of the first.
  std::fill(out.begin(), out.end(), 0);
  EXPECT_EQ(sdd1_decompress_rom(p, 0xD08001, 4096, out.data(), 4096), 4096u);
  EXPECT_EQ(out, data);
  std::vector<uint8_t> buf(4096);
  sdd1_decompress_buffer(buf.data(), stream.data(), 4096);
  EXPECT_EQ(buf, data);
  sdd1_destroy(p);
}

}  // namespace
