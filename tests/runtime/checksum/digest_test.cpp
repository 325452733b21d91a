/*
 * Checks digests, CRC-32, FNV-1a hashes and little-endian helpers against known values, against
 * zlib and against each other. One-shot, streaming and launcher entry points must agree on the
 * same message, while the CRC-32 and SHA-1 tests switch implementations at run time to compare
 * accelerated code with table or portable code. Those switches stay in force across calls, so the
 * tests that set them end by restoring the default. Random inputs come from fixed seeds, so a
 * reported length and offset can be reproduced.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"

namespace {

// Writes the high nibble first and keeps leading zeros, so 0x0a becomes "0a" and the text is
// always 2 * n characters.
std::string hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

std::string sha1_hex(const std::string& m) {
  uint8_t d[20];
  sha1_buffer(m.data(), m.size(), d);
  return hex(d, 20);
}

std::string sha256_hex(const std::string& m) {
  uint8_t d[32];
  sha256_digest(m.data(), m.size(), d);
  return hex(d, 32);
}

const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// One message with its expected digests as lowercase hex, the form hex() produces.
struct DigestCase {
  std::string message;
  const char* sha1;
  const char* sha256;
};

// FIPS 180-4 example messages, then 55/56/63/64/65 bytes across the one- and
// two-block padding boundaries.
const std::vector<DigestCase>& digest_cases() {
  // Built once and shared. The boundary lengths follow from the padding, which adds one marker
  // byte and an 8-byte length: 55 + 9 = 64 fills one block exactly, while 56 bytes already need a
  // second.
  static const std::vector<DigestCase> cases = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a",
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699",
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5",
       "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d",
       "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b",
       "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
  };
  return cases;
}

TEST(Digest, KnownVectorsThroughEveryEntry) {
  for (const DigestCase& c : digest_cases()) {
    SCOPED_TRACE("length " + std::to_string(c.message.size()));
    const uint8_t* m = reinterpret_cast<const uint8_t*>(c.message.data());
    size_t n = c.message.size();

    EXPECT_EQ(sha1_hex(c.message), c.sha1);
    uint8_t d1[20];
    launcher_sha1(m, n, d1);
    EXPECT_EQ(hex(d1, 20), c.sha1);
    // Room for 40 digits and the terminator. The 'x' fill matters because a terminator that was
    // never written cannot then be supplied by a zero left on the stack.
    char text[41];
    std::memset(text, 'x', sizeof text);
    launcher_sha1_hex(d1, text);
    EXPECT_EQ(std::string(text), c.sha1);  // also proves the terminating zero

    EXPECT_EQ(sha256_hex(c.message), c.sha256);
    uint8_t d2[32];
    sha256_buffer(m, n, d2);
    EXPECT_EQ(hex(d2, 32), c.sha256);
    // Cleared between entry points, since the correct digest left by the previous call would
    // otherwise hide one that writes nothing.
    std::memset(d2, 0, sizeof d2);
    ASSERT_EQ(sha256_bytes(m, n, d2), 1);
    EXPECT_EQ(hex(d2, 32), c.sha256);
    std::memset(d2, 0, sizeof d2);
    launcher_sha256(m, n, d2);
    EXPECT_EQ(hex(d2, 32), c.sha256);
  }
}

// Feeds the same 5000 bytes in pieces that leave the 64-byte block buffer part full, exactly full
// or overrun. The last piece is trimmed to what remains: with chunk 127, 39 full pieces cover 4953
// bytes and the last has 47.
TEST(Digest, StreamingInOddChunksEqualsOneShot) {
  std::vector<uint8_t> data(5000);
  std::mt19937 rng(7);
  for (auto& b : data) b = uint8_t(rng());
  uint8_t one_shot[32];
  sha256_digest(data.data(), data.size(), one_shot);

  for (size_t chunk : {1u, 3u, 7u, 55u, 63u, 64u, 65u, 127u, 1000u}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    Sha256Context ctx;
    sha256_init(&ctx);
    for (size_t at = 0; at < data.size(); at += chunk)
      sha256_update(&ctx, data.data() + at, std::min(chunk, data.size() - at));
    uint8_t streamed[32];
    sha256_final(&ctx, streamed);
    EXPECT_EQ(hex(streamed, 32), hex(one_shot, 32));
  }

  // Empty updates in between change nothing.
  Sha256Context ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, nullptr, 0);
  sha256_update(&ctx, "ab", 2);
  sha256_update(&ctx, nullptr, 0);
  sha256_update(&ctx, "c", 1);
  uint8_t d[32];
  sha256_final(&ctx, d);
  EXPECT_EQ(hex(d, 32), sha256_hex("abc"));
}

// A null output, or null data with a non-zero length, is refused: sha256_bytes returns 0 and the
// output keeps its 0x5A fill. sha256_buffer returns nothing, so the untouched fill is the only
// sign of its refusal.
TEST(Digest, CheckedEntryRefusesWithoutWriting) {
  uint8_t out[32];
  std::memset(out, 0x5A, sizeof out);
  EXPECT_EQ(sha256_bytes("abc", 3, nullptr), 0);
  EXPECT_EQ(sha256_bytes(nullptr, 3, out), 0);
  sha256_buffer(nullptr, 3, out);
  for (uint8_t b : out) ASSERT_EQ(b, 0x5A);
  sha256_buffer("abc", 3, nullptr);  // must not crash

  // Null data with zero length is the empty message.
  ASSERT_EQ(sha256_bytes(nullptr, 0, out), 1);
  EXPECT_EQ(hex(out, 32), sha256_hex(""));
}

TEST(Crc32, KnownValues) {
  // 0xCBF43926 is the standard check value of CRC-32 for the digits 1 to 9.
  EXPECT_EQ(crc32_buffer("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc32_buffer(nullptr, 0), 0u);
  EXPECT_EQ(crc32_buffer("", 0), 0u);
  EXPECT_EQ(launcher_crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(launcher_crc32(nullptr, 0), 0u);
}

TEST(Crc32, MatchesZlibOnRandomBuffersAtEveryAlignment) {
  std::mt19937 rng(12345);
  std::vector<uint8_t> data(70000);
  for (auto& b : data) b = uint8_t(rng());
  // Short lengths reach the byte tail alone; long ones the eight-byte steps.
  for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 255u, 4096u, 65537u}) {
    // Eight consecutive offsets cover each alignment modulo 8 wherever the vector starts. The
    // furthest read ends at 65537 + 7 = 65544, inside the 70000 bytes.
    for (size_t offset = 0; offset < 8; ++offset) {
      const uint8_t* p = data.data() + offset;
      uint32_t want = uint32_t(::crc32(0L, p, uInt(length)));
      ASSERT_EQ(crc32_buffer(p, length), want) << "length " << length << " offset " << offset;
      ASSERT_EQ(launcher_crc32(p, length), want) << "length " << length << " offset " << offset;
    }
  }
}

// Every path against zlib: lengths around the wide path's start and its
// 256-byte rounds, the folded path's 64-byte lanes, its 16-byte blocks and
// its table tail, at every offset of a block.
TEST(Crc32, FoldedAndTablePathsMatchZlib) {
  std::mt19937 rng(777);
  std::vector<uint8_t> data(9000);
  for (auto& b : data) b = uint8_t(rng());
  // 0: whatever the CPU has; 1: 128-bit folding only; 2: the tables.
  auto force = [](int path) {
    crc32_force_narrow(path == 1);
    crc32_force_tables(path == 2);
  };
  for (int path : {0, 1, 2}) {
    force(path);
    // Printed on the default pass only, so the log tells which paths this CPU could exercise.
    if (!path)
      std::printf("folded path %s, wide path %s\n", crc32_folding_active() ? "active" : "not available",
                  crc32_wide_folding_active() ? "active" : "not available");
    for (size_t length : {63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 143u, 191u, 192u, 257u, 511u, 512u, 513u,
                          527u, 767u, 4099u, 8191u, 8192u, 8193u, 8207u, 8447u, 8448u, 8975u}) {
      // The longest case ends at 8975 + 15 = 8990, so the 9000 bytes suffice; raise the buffer
      // size along with any longer length.
      for (size_t offset = 0; offset < 16; ++offset) {
        const uint8_t* p = data.data() + offset;
        ASSERT_EQ(crc32_buffer(p, length), uint32_t(::crc32(0L, p, uInt(length))))
            << "length " << length << " offset " << offset << " path " << path;
        // A register that is not the start value goes into the first block.
        const uint32_t reg = crc32_update(0x12345678u, p, length);
        // The tables serve as the reference for the raw register. The path under test is restored
        // before the assertion, because the next offset relies on it.
        force(2);
        const uint32_t want = crc32_update(0x12345678u, p, length);
        force(path);
        ASSERT_EQ(reg, want) << "length " << length << " offset " << offset << " path " << path;
      }
    }
  }
  // Back to the default choice, so later tests do not run on the tables.
  force(0);
}

// The SHA-instruction path against the portable one: lengths around the
// padding's one- and two-block tails and many blocks, at unaligned offsets.
TEST(Sha1, AcceleratedAndPortablePathsAgree) {
  std::mt19937 rng(4242);
  std::vector<uint8_t> data(70000);
  for (auto& b : data) b = uint8_t(rng());
  std::printf("SHA-1 instructions %s\n", sha1_accelerated() ? "active" : "not available");
  // 119 + 9 = 128 bytes just fill two blocks and 120 spill into a third, the same edge as 55 and
  // 56 one block later. The furthest read ends at 69990 + 7 = 69997 of 70000.
  for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 65536u, 69990u}) {
    for (size_t offset : {0u, 1u, 7u}) {
      uint8_t fast[20], portable[20];
      sha1_buffer(data.data() + offset, length, fast);
      sha1_force_portable(1);
      sha1_buffer(data.data() + offset, length, portable);
      // Reset before the assertion, which returns from the test on failure and would otherwise
      // leave the portable path forced.
      sha1_force_portable(0);
      ASSERT_EQ(0, std::memcmp(fast, portable, 20)) << "length " << length << " offset " << offset;
    }
  }
}

// crc32_update works on the raw register: the caller starts it at 0xFFFFFFFF and inverts the final
// value, which together give the crc32_buffer result. Splits 0 and 1000 make one of the two pieces
// empty, which must leave the register unchanged.
TEST(Crc32, UpdateContinuesTheRegisterAcrossPieces) {
  std::vector<uint8_t> data(1000);
  // 31 is odd, so the pattern runs through all 256 byte values before it repeats.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + 7);
  uint32_t whole = crc32_buffer(data.data(), data.size());
  for (size_t split : {0u, 1u, 5u, 8u, 333u, 999u, 1000u}) {
    uint32_t reg = crc32_update(0xFFFFFFFFu, data.data(), split);
    reg = crc32_update(reg, data.data() + split, data.size() - split);
    EXPECT_EQ(~reg, whole) << "split " << split;
  }
}

// The empty text must return the starting basis itself. Hashing "foo" and then "bar" from the
// returned state must equal hashing "foobar" in one go.
TEST(Fnv1a32, KnownValuesAndUpdate) {
  struct Case {
    const char* text;
    uint32_t hash;
  };
  const Case cases[] = {{"", 0x811C9DC5u}, {"a", 0xE40C292Cu}, {"foobar", 0xBF9CF968u}};
  for (const Case& c : cases) EXPECT_EQ(fnv1a32(c.text, std::strlen(c.text)), c.hash) << c.text;
  EXPECT_EQ(fnv1a32_update(fnv1a32_update(FNV1A32_BASIS, "foo", 3), "bar", 3), 0xBF9CF968u);
}

TEST(Fnv1a64, KnownValuesAndTheWordStep) {
  EXPECT_EQ(fnv1a64_update(FNV1A64_BASIS, "", 0), 0xCBF29CE484222325ull);
  EXPECT_EQ(fnv1a64_update(FNV1A64_BASIS, "a", 1), 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(fnv1a64_update(fnv1a64_update(FNV1A64_BASIS, "foo", 3), "bar", 3), 0x85944171F73967E8ull);
  // A word below 256 takes the same step as its one byte.
  const uint16_t words[] = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(fnv1a64_words16(FNV1A64_BASIS, words, 6), 0x85944171F73967E8ull);
  const uint16_t wide = 0x1234;
  // The whole word is XORed in at once and followed by a single multiplication. Hashing its two
  // bytes separately would multiply twice and give another value.
  EXPECT_EQ(fnv1a64_words16(FNV1A64_BASIS, &wide, 1), (FNV1A64_BASIS ^ 0x1234u) * FNV1A64_PRIME);
}

TEST(LittleEndian, WordRoundTripAndByteOrder) {
  uint8_t b[4];
  write_u32_le(b, 0x12345678u);
  EXPECT_EQ(b[0], 0x78);
  EXPECT_EQ(b[1], 0x56);
  EXPECT_EQ(b[2], 0x34);
  EXPECT_EQ(b[3], 0x12);
  EXPECT_EQ(read_u32_le(b), 0x12345678u);
  // 0xFF in the lowest byte must not spread into the upper ones, and 0x80 in the highest must keep
  // bit 31.
  const uint8_t high[4] = {0xFF, 0x00, 0x00, 0x80};
  EXPECT_EQ(read_u32_le(high), 0x800000FFu);
}

}  // namespace
