/*
 * Tests the guard container, which wraps a payload in a 48-byte header and a trailing CRC-32 so
 * that damaged or mismatched state is refused. Most tests build a valid container with
 * make_container, and the table test then alters one thing per case and checks both the return
 * value and the outputs. Where a header field is altered, reseal recomputes the CRC, so that the
 * refusal has to come from the check of that field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"

namespace {

const char* const kTag = "beam-frame-state-v1";
const std::string kPayload = "a small serialised state payload";

// A container built the way callers do: payload serialised at offset 48 first.
std::vector<uint8_t> make_container(const std::string& payload, const char* tag) {
  // The 0xEE fill exposes header bytes that guard_wrap fails to set, such as the zero padding
  // after the tag. The payload must be in place before wrapping, because the call receives only
  // its length and the CRC covers its bytes.
  std::vector<uint8_t> buf(payload.size() + GUARD_OVERHEAD, 0xEE);
  std::memcpy(buf.data() + GUARD_HEADER_SIZE, payload.data(), payload.size());
  uint64_t n = guard_wrap(buf.data(), buf.size(), payload.size(), tag);
  EXPECT_EQ(n, buf.size());
  return buf;
}

void reseal(std::vector<uint8_t>& c) {
  // The CRC sits in the last four bytes and covers everything before them.
  write_u32_le(c.data() + c.size() - 4, crc32_buffer(c.data(), c.size() - 4));
}

// Pins the byte layout: magic at 0, version at 7, 64-bit little-endian length at 8, zero-padded
// tag at 16, payload at 48, then the CRC over header and payload. Changing any of these offsets
// would break containers already written.
TEST(GuardWrap, LayoutAndRoundTrip) {
  std::vector<uint8_t> c = make_container(kPayload, kTag);
  EXPECT_EQ(std::memcmp(c.data(), "RSGUARD", 7), 0);
  EXPECT_EQ(c[7], 1);
  EXPECT_EQ(read_u32_le(c.data() + 8), kPayload.size());
  EXPECT_EQ(read_u32_le(c.data() + 12), 0u);
  for (size_t i = 0; i < 32; ++i)
    EXPECT_EQ(c[16 + i], i < std::strlen(kTag) ? uint8_t(kTag[i]) : 0) << "tag byte " << i;
  EXPECT_EQ(std::memcmp(c.data() + 48, kPayload.data(), kPayload.size()), 0);
  EXPECT_EQ(read_u32_le(c.data() + 48 + kPayload.size()), crc32_buffer(c.data(), 48 + kPayload.size()));

  const uint8_t* payload = nullptr;
  uint64_t length = 0;
  ASSERT_EQ(guard_unwrap(c.data(), c.size(), kTag, &payload, &length), 1);
  // The result points into the container rather than to a copy, so it is valid only as long as the
  // buffer is.
  EXPECT_EQ(payload, c.data() + 48);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload), length), kPayload);

  // An empty payload is a valid container too.
  std::vector<uint8_t> empty = make_container("", kTag);
  ASSERT_EQ(guard_unwrap(empty.data(), empty.size(), kTag, &payload, &length), 1);
  EXPECT_EQ(length, 0u);
}

TEST(GuardWrap, TagLengthCapacityAndSizeQuery) {
  // The tag field has 32 bytes and needs at least one terminating zero, so 31 characters are the
  // limit.
  const std::string tag31(31, 't'), tag32(32, 't');
  std::vector<uint8_t> buf(10 + GUARD_OVERHEAD);
  // 10 payload bytes + 48 header + 4 CRC = 62.
  EXPECT_EQ(guard_wrap(buf.data(), buf.size(), 10, tag31.c_str()), 62u);
  const uint8_t* payload;
  uint64_t length;
  EXPECT_EQ(guard_unwrap(buf.data(), buf.size(), tag31.c_str(), &payload, &length), 1);

  EXPECT_EQ(guard_wrap(buf.data(), buf.size(), 10, tag32.c_str()), 0u);
  EXPECT_EQ(guard_wrap(buf.data(), buf.size(), 10, ""), 0u);
  EXPECT_EQ(guard_wrap(buf.data(), buf.size(), 10, nullptr), 0u);

  // Size query, and a capacity one short, both leave the buffer alone.
  std::vector<uint8_t> untouched(buf.size(), 0xAB);
  EXPECT_EQ(guard_wrap(nullptr, 0, 10, kTag), 62u);
  EXPECT_EQ(guard_wrap(untouched.data(), 61, 10, kTag), 0u);
  for (uint8_t b : untouched) ASSERT_EQ(b, 0xAB);

  // The largest length whose size still fits in 64 bits.
  EXPECT_EQ(guard_wrap(nullptr, 0, UINT64_MAX - 52, kTag), UINT64_MAX);
  // One more and the sum wraps: UINT64_MAX - 51 + 52 is 0 in 64 bits. The call must report failure
  // rather than a small size.
  EXPECT_EQ(guard_wrap(nullptr, 0, UINT64_MAX - 51, kTag), 0u);
}

TEST(GuardTag, Validity) {
  EXPECT_TRUE(guard_tag_valid("x"));
  EXPECT_TRUE(guard_tag_valid(std::string(31, 'x').c_str()));
  EXPECT_FALSE(guard_tag_valid(std::string(32, 'x').c_str()));
  EXPECT_FALSE(guard_tag_valid(""));
  EXPECT_FALSE(guard_tag_valid(nullptr));
}

// One alteration, the tag to unwrap with, and the expected return value of guard_unwrap.
struct UnwrapCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> change;  // applied to a valid container
  const char* tag;
  int want;
};

TEST(GuardUnwrap, TableOfInputs) {
  const std::string plain_text = "plain bytes without a header";
  auto to_plain = [&](std::vector<uint8_t>& c) { c.assign(plain_text.begin(), plain_text.end()); };
  // A null tag asks for plain data: bytes without the header pass through, but a real container is
  // refused. The payload has 32 bytes, so the container has 84; a stored length of 33 would need
  // 85 and is refused even with a valid CRC. Setting byte 12 makes the length 2^32 + 32, which a
  // reader of the low word alone would take for 32.
  const UnwrapCase cases[] = {
      {"valid container", [](auto&) {}, kTag, 1},
      {"valid container, null tag", [](auto&) {}, nullptr, 0},
      {"plain data, null tag", to_plain, nullptr, 1},
      {"plain data, tag", to_plain, kTag, 0},
      {"three plain bytes, null tag", [](auto& c) { c.assign(3, 0x42); }, nullptr, 1},
      {"flipped payload byte", [](auto& c) { c[50] ^= 0x01; }, kTag, 0},
      {"last byte changed", [](auto& c) { c.back() ^= 0x80; }, kTag, 0},
      {"truncated by one", [](auto& c) { c.pop_back(); }, kTag, 0},
      {"truncated to the header", [](auto& c) { c.resize(48); }, kTag, 0},
      {"magic and version only", [](auto& c) { c.resize(8); }, kTag, 0},
      {"wrong magic", [](auto& c) { c[0] = 'X'; reseal(c); }, kTag, 0},
      {"wrong version", [](auto& c) { c[7] = 2; reseal(c); }, kTag, 0},
      {"wrong tag", [](auto&) {}, "other-state-v1", 0},
      {"given tag a prefix of the stored one", [](auto&) {}, "beam-frame-state", 0},
      {"stored tag a prefix of the given one", [](auto&) {}, "beam-frame-state-v12", 0},
      {"given tag too long", [](auto&) {}, "beam-frame-state-v1-and-far-too-long", 0},
      {"stored length one more",
       [](auto& c) { write_u32_le(c.data() + 8, read_u32_le(c.data() + 8) + 1); reseal(c); }, kTag, 0},
      {"stored length one less",
       [](auto& c) { write_u32_le(c.data() + 8, read_u32_le(c.data() + 8) - 1); reseal(c); }, kTag, 0},
      {"stored length high word set", [](auto& c) { c[12] = 1; reseal(c); }, kTag, 0},
  };
  for (const UnwrapCase& uc : cases) {
    SCOPED_TRACE(uc.name);
    std::vector<uint8_t> c = make_container(kPayload, kTag);
    uc.change(c);
    const uint8_t* payload = nullptr;
    // An arbitrary marker, different from any length used here, so that a write on refusal is
    // noticed.
    uint64_t length = 12345;
    ASSERT_EQ(guard_unwrap(c.data(), c.size(), uc.tag, &payload, &length), uc.want);
    if (uc.want && uc.tag) {
      EXPECT_EQ(payload, c.data() + 48);
      EXPECT_EQ(length, kPayload.size());
    } else if (uc.want) {
      EXPECT_EQ(payload, c.data());  // plain data comes back unchanged
      EXPECT_EQ(length, c.size());
    } else {
      EXPECT_EQ(payload, nullptr);  // a refusal leaves the outputs alone
      EXPECT_EQ(length, 12345u);
    }
  }
}

// The data pointer and both output pointers are required, each tested alone with the rest valid.
// The tag is left out because null has a meaning there.
TEST(GuardUnwrap, NullArguments) {
  std::vector<uint8_t> c = make_container(kPayload, kTag);
  const uint8_t* payload;
  uint64_t length;
  EXPECT_EQ(guard_unwrap(nullptr, c.size(), kTag, &payload, &length), 0);
  EXPECT_EQ(guard_unwrap(c.data(), c.size(), kTag, nullptr, &length), 0);
  EXPECT_EQ(guard_unwrap(c.data(), c.size(), kTag, &payload, nullptr), 0);
}

}  // namespace
