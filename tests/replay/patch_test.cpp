// The two patch appliers over fixtures made by the test-side encoder.
#include "replay/patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/replay/patch_encoder.h"

namespace {

// The factor 7 is odd, so 256 different values pass before the bytes repeat and a copy from a
// wrong offset shows up: pattern(4) is 3, 10, 17, 24. A shorter pattern is a prefix of a longer
// one.
Bytes pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(i * 7 + 3);
  return b;
}

// An empty vector may hand out a null pointer, and rom_patch_apply answers 1 for a null source
// even at length 0. runtime() passes this address instead, so an empty source gets as far as the
// checks on the patch.
const uint8_t kNothing[1] = {0};  // a source of length 0 that is not null

struct Applied {
  int code;
  Bytes image;
};
Applied runtime(const Bytes& source, const Bytes& patch, size_t limit = 1u << 20) {
  // Start values that a refusal has to overwrite: the checks below want null and 0, so an error
  // return that leaves the outputs alone fails the test.
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  size_t n = 99;
  const int code =
      rom_patch_apply(source.empty() ? kNothing : source.data(), source.size(), patch.data(), patch.size(), limit,
                      &out, &n);
  Applied a{code, {}};
  if (code == 0) {
    // The buffer belongs to the caller on success, so it is copied and then released with free.
    a.image.assign(out, out + n);
    std::free(out);
  } else {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0u);
  }
  return a;
}
// On a refusal *image keeps what it held before, so its content means something only after a true
// return.
bool launcher(const Bytes& source, const Bytes& patch, Bytes* image) {
  uint8_t* out = nullptr;
  size_t n = 0;
  if (!apply_patch(source.data(), source.size(), patch.data(), patch.size(), &out, &n)) return false;
  image->assign(out, out + n);
  std::free(out);
  return true;
}

// Takes b by value, so the fixture passed in stays as it was. Writing past the end grows the copy
// with zeros, as a patch would: with(pattern(64), 100, {1}) has 101 bytes, and 64 to 99 are 0.
Bytes with(Bytes b, size_t at, const Bytes& values) {
  if (b.size() < at + values.size()) b.resize(at + values.size());
  for (size_t i = 0; i < values.size(); ++i) b[at + i] = values[i];
  return b;
}

TEST(RuntimeApplier, Table) {
  const Bytes src = pattern(256);
  Bytes bps_target;
  // Every action; the last target copy starts 4 bytes behind the output and
  // repeats that pattern.
  const Bytes good_bps = bps(src,
                             {{SOURCE_READ, 16},
                              {TARGET_READ, 4, 0, {'a', 'b', 'c', 'd'}},
                              {SOURCE_COPY, 8, 100},
                              {SOURCE_COPY, 4, -50},
                              {TARGET_COPY, 12, 16},
                              {TARGET_COPY, 12, 12}},
                             &bps_target, "meta");
  // 16 + 4 + 8 + 4 + 12 + 12 = 56. The first target copy reads from 16 and leaves its cursor at
  // 28; the second moves it by 12 to 40 while the output stands at 44, hence the distance of 4
  // checked next.
  ASSERT_EQ(bps_target.size(), 56u);
  for (int i = 44; i < 56; ++i) EXPECT_EQ(bps_target[i], bps_target[i - 4]) << i;
  Bytes flipped = good_bps;
  // Byte 10 lies in the metadata "meta", after 4 bytes of magic, 2 for the source size 256 and 1
  // each for the target and metadata sizes. No action reads it, so the patch CRC, left unsealed
  // here, is what has to notice.
  flipped[10] ^= 0x40;
  Bytes over_limit_src;  // empty source, target 16 MiB + 1
  // No actions go with the declared size. The row expects 4, not the 1 of a patch that makes too
  // little, so the size must be held against the limit first.
  const Bytes over_limit = bps(over_limit_src, {}, nullptr, "", 0, (int64_t)ROM_PATCH_VARIANT_LIMIT + 1);
  Bytes ten_byte_number = bytes_of("BPS1");
  // Nine bytes without the 0x80 end flag and a tenth with it make one overlong source size. The
  // next two 0x80 bytes are a target size and a metadata size of 0.
  append(ten_byte_number, Bytes(9, 0x00));
  ten_byte_number.push_back(0x80);
  ten_byte_number.push_back(0x80);
  ten_byte_number.push_back(0x80);
  put_le32(ten_byte_number, 0);
  put_le32(ten_byte_number, 0);
  put_le32(ten_byte_number, 0);
  // With a right patch CRC the refusal has to come from the number itself.
  bps_reseal(ten_byte_number);

  const Bytes big = pattern(8192);
  // The record at 300 leaves a hole after the 256 source bytes: 44 zeros, then the 3 data bytes,
  // 303 in all.
  Bytes gap = src;
  gap.resize(300, 0);
  append(gap, {1, 2, 3});
  // Codes are those named in the next test: 1 invalid patch, 2 other source, 3 failed target
  // checksum, 4 over the limit. The three bytes after EOF are a big-endian size, so 00 10 00 cuts
  // to 4096. The record at 1020 with 8 bytes ends at 1028, beyond 1024. The target copy at 4, with
  // 4 bytes made, would read a byte that does not exist yet.
  const struct {
    const char* what;
    Bytes source, patch;
    size_t limit;
    int code;
    // Left empty in the rows that are refused, where it is not compared.
    Bytes image;
  } cases[] = {
      {"PATCH then EOF", src, ips({}), 1u << 20, 0, src},
      {"record past the end", src, ips({{300, {1, 2, 3}}}), 1u << 20, 0, gap},
      {"run", src, ips({{4, {}, 3, 0xEE}}), 1u << 20, 0, with(src, 4, {0xEE, 0xEE, 0xEE})},
      {"cut to 4096", big, ips({}, false, {0x00, 0x10, 0x00}), 1u << 20, 0, Bytes(big.begin(), big.begin() + 4096)},
      {"cut longer than the image", src, ips({}, false, {0x00, 0x10, 0x00}), 1u << 20, 0, src},
      {"one byte after EOF", src, ips({}, false, {0}), 1u << 20, 1, {}},
      {"two bytes after EOF", src, ips({}, false, {0, 0}), 1u << 20, 1, {}},
      {"four bytes after EOF", src, ips({}, false, {0, 0x10, 0, 0}), 1u << 20, 1, {}},
      {"run of 0", src, ips({{4, {}, 0, 0xEE}}), 1u << 20, 1, {}},
      {"truncated record", src, Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 16, 0, 5, 1, 2}, 1u << 20, 1, {}},
      {"no EOF", src, ips({{4, {9}}}, false, {}, false), 1u << 20, 1, {}},
      {"record beyond the limit", src, ips({{1020, Bytes(8, 1)}}), 1024, 4, {}},
      {"source beyond the limit", big, ips({}), 4096, 4, {}},
      {"IPS32", src, ips({{4, {9}}}, true), 1u << 20, 1, {}},
      {"BPS", src, good_bps, 1u << 20, 0, bps_target},
      {"BPS, other content", with(src, 0, {0xFF}), good_bps, 1u << 20, 2, {}},
      {"BPS, other size", pattern(255), good_bps, 1u << 20, 2, {}},
      {"BPS, one flipped byte", src, flipped, 1u << 20, 1, {}},
      {"BPS, altered target CRC", src, bps(src, {{SOURCE_READ, 16}}, nullptr, "", 1), 1u << 20, 3, {}},
      {"BPS, 16 MiB + 1", over_limit_src, over_limit, ROM_PATCH_VARIANT_LIMIT, 4, {}},
      {"BPS, source copy below 0", src, bps(src, {{SOURCE_COPY, 4, -1}}), 1u << 20, 1, {}},
      {"BPS, target copy at the output", src, bps(src, {{TARGET_READ, 4, 0, {1, 2, 3, 4}}, {TARGET_COPY, 4, 4}}),
       1u << 20, 1, {}},
      {"BPS, source read past the source", pattern(4), bps(pattern(4), {{SOURCE_READ, 8}}), 1u << 20, 1, {}},
      {"BPS, no actions for a target", src, bps(src, {}, nullptr, "", 0, 4), 1u << 20, 1, {}},
      {"BPS, a ten-byte number", src, ten_byte_number, 1u << 20, 1, {}},
      {"not a patch", src, bytes_of("GARBAGE!"), 1u << 20, 1, {}},
  };
  for (const auto& c : cases) {
    const Applied a = runtime(c.source, c.patch, c.limit);
    EXPECT_EQ(a.code, c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(a.image, c.image) << c.what;
    }
  }
}

TEST(RuntimeApplier, MissingArgumentsAndNames) {
  // This patch would apply within the limit of 100, so each refusal below comes from the one
  // argument that is changed. A limit of 0 counts as a bad argument (1), not as a result that is
  // too large (4).
  const Bytes src = pattern(16), patch = ips({});
  uint8_t* out = nullptr;
  size_t n = 0;
  EXPECT_EQ(rom_patch_apply(src.data(), src.size(), patch.data(), patch.size(), 100, nullptr, &n), 1);
  EXPECT_EQ(rom_patch_apply(src.data(), src.size(), patch.data(), patch.size(), 100, &out, nullptr), 1);
  EXPECT_EQ(rom_patch_apply(nullptr, 0, patch.data(), patch.size(), 100, &out, &n), 1);
  EXPECT_EQ(rom_patch_apply(src.data(), src.size(), nullptr, 0, 100, &out, &n), 1);
  EXPECT_EQ(rom_patch_apply(src.data(), src.size(), patch.data(), patch.size(), 0, &out, &n), 1);
  // Indexed by result code. Code 6 is one past the last known code and shares its text with
  // negative ones.
  const char* names[] = {"ok",
                         "patch is not a valid IPS or BPS file",
                         "patch was made for a different source ROM",
                         "patched result failed its own checksum",
                         "patched result exceeds the size limit",
                         "out of memory",
                         "unknown patch error"};
  for (int code = 0; code <= 6; ++code) EXPECT_STREQ(rom_patch_result_name(code), names[code]) << code;
  EXPECT_STREQ(rom_patch_result_name(-1), "unknown patch error");
}

// The same input to both appliers, where they differ on purpose.
TEST(LauncherApplier, DiffersFromTheRuntimeApplier) {
  const Bytes src = pattern(64);
  const struct {
    const char* what;
    Bytes patch;
    // Given to the runtime applier alone; the launcher applier takes no limit, so in the last row
    // it grows the image from 64 to 101 bytes.
    size_t limit;
    int runtime_code;
    Bytes launcher_image;
  } cases[] = {
      {"IPS32", ips({{0x01000000 >> 20, {7, 7}}}, true), 1u << 20, 1, with(src, 16, {7, 7})},
      {"no marker", ips({{2, {5}}}, false, {}, false), 1u << 20, 1, with(src, 2, {5})},
      {"bytes after the marker", ips({{2, {5}}}, false, {1, 2}), 1u << 20, 1, with(src, 2, {5})},
      {"run of 0", ips({{2, {}, 0, 9}}), 1u << 20, 1, src},
      {"over the limit", ips({{100, {1}}}), 64, 4, with(src, 100, {1})},
  };
  for (const auto& c : cases) {
    // The IPS32 offset is 0x01000000 >> 20 = 16, which is where the expected image has its two
    // bytes.
    EXPECT_EQ(runtime(src, c.patch, c.limit).code, c.runtime_code) << c.what;
    Bytes image;
    ASSERT_TRUE(launcher(src, c.patch, &image)) << c.what;
    EXPECT_EQ(image, c.launcher_image) << c.what;
  }
}

// A BPS patch of the 64-byte source followed by a target copy that repeats
// it up to length bytes (made here directly: the encoder goes byte by byte).
Bytes repeating_bps(const Bytes& src, uint64_t length, uint32_t target_crc_xor = 0) {
  Bytes made(length);
  std::memcpy(made.data(), src.data(), src.size());
  // Doubles the filled part, 64, 128, 256 and so on, and cuts the last step to what is left. A
  // step never copies more than is already there, so the two ranges do not overlap and the 64-byte
  // period holds.
  for (uint64_t have = src.size(); have < length; have *= 2)
    std::memcpy(made.data() + have, made.data(), (size_t)std::min(have, length - have));
  Bytes out = bytes_of("BPS1");
  bps_number(out, src.size());
  bps_number(out, length);
  bps_number(out, 0);
  bps_number(out, ((src.size() - 1) << 2) | SOURCE_READ);
  bps_number(out, ((length - src.size() - 1) << 2) | TARGET_COPY);
  // A relative move of 0 leaves the target cursor at 0, 64 bytes behind the output, so the copy
  // goes on to read bytes it has itself written.
  bps_number(out, 0);
  put_le32(out, crc32_buffer(src.data(), src.size()));
  put_le32(out, crc32_buffer(made.data(), made.size()) ^ target_crc_xor);
  // Has to come last, since it covers the two CRCs before it. An altered target CRC therefore
  // still sits in a patch whose own CRC is right.
  put_le32(out, crc32_buffer(out.data(), out.size()));
  return out;
}

// A few hostile bytes cannot ask for more than a cartridge can be: the size
// is known from the patch, and a larger one is refused before anything is
// made; up to the limit the result is made, its checksum still checked.
TEST(LauncherApplier, NothingLargerThanACartridge) {
  const Bytes src = pattern(64);
  const uint64_t limit = PATCH_TARGET_LIMIT;
  // Pins the limit at 67109376 bytes, because the rows below are built around that edge.
  ASSERT_EQ(limit, 64u * 1024 * 1024 + 512);
  const struct {
    const char* what;
    Bytes patch;
    // What patch_target_length must report, for refused patches too. The run ends at 0xFFFF0000 +
    // 0xFFFF = 4294967295, and a byte written at limit - 1 makes an image of exactly limit bytes.
    uint64_t length;
    bool applies;
  } cases[] = {
      {"IPS32 run towards 4 GiB", ips({{0xFFFF0000u, {}, 0xFFFF, 0x55}}, true), 0xFFFF0000ull + 0xFFFF, false},
      {"IPS32 byte at the limit", ips({{(uint32_t)limit - 1, {9}}}, true), limit, true},
      {"IPS32 byte past the limit", ips({{(uint32_t)limit, {9}}}, true), limit + 1, false},
      {"IPS within the source", ips({{2, {5}}}), 64, true},
      {"BPS declaring 8 GiB", bps(src, {}, nullptr, "", 0, 8ll << 30), 8ull << 30, false},
      {"BPS filling the limit", repeating_bps(src, limit), limit, true},
      {"BPS at the limit, wrong target CRC", repeating_bps(src, limit, 1), limit, false},
      {"BPS one byte more", repeating_bps(src, limit + 1), limit + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t length = 0;
    ASSERT_TRUE(patch_target_length(src.size(), c.patch.data(), c.patch.size(), &length));
    EXPECT_EQ(length, c.length);
    if (c.length > limit) {
      // Keeps the rows honest about how little input asks for so much. The longest is the BPS
      // patch one byte over: 4 of magic, 13 of numbers and 12 of CRCs, 29 bytes.
      EXPECT_LE(c.patch.size(), 33u);
    }
    Bytes image;
    EXPECT_EQ(launcher(src, c.patch, &image), c.applies);
    if (c.applies) {
      EXPECT_EQ(image.size(), c.length);
    }
  }
  // Not 0, so the check after the call shows that a failure clears it.
  uint64_t length = 7;
  const Bytes junk = bytes_of("NOT A PATCH");
  EXPECT_FALSE(patch_target_length(0, junk.data(), junk.size(), &length));
  EXPECT_EQ(length, 0u);
  const Bytes cut = {'I', 'P', 'S', '3', '2', 0, 0, 0, 0x10, 0, 5, 1};  // 5 bytes declared, 1 there
  EXPECT_FALSE(patch_target_length(0, cut.data(), cut.size(), &length));
}

TEST(LauncherApplier, KindsAtTheirLengthBoundaries) {
  // The runtime side wants a minimum size as well as the magic, 8 bytes for PATCH and 16 for BPS1;
  // the launcher side goes by the magic alone. The numbers differ too: BPS is 2 for one and 3 for
  // the other, and IPS32 is 0 for the runtime.
  const struct {
    std::string bytes;
    int rom_kind, kind;
  } cases[] = {
      {"PATCHxx", 0, 1},          {"PATCHxxx", 1, 1},   {"IPS32", 0, 2},  {"IPS3", 0, 0},
      {"BPS1xxxxxxxxxxx", 0, 3},  {"BPS1xxxxxxxxxxxx", 2, 3},            {"BPS1", 0, 3},
      {"BPS", 0, 0},              {"PATC", 0, 0},
  };
  for (const auto& c : cases) {
    const Bytes b = bytes_of(c.bytes);
    EXPECT_EQ(rom_patch_kind(b.data(), b.size()), c.rom_kind) << c.bytes;
    EXPECT_EQ(patch_kind(b.data(), b.size()), c.kind) << c.bytes;
  }
  // The length claims 10 bytes, so the null pointer has to be noticed before the magic is read.
  EXPECT_EQ(patch_kind(nullptr, 10), 0);
  EXPECT_EQ(rom_patch_kind(nullptr, 10), 0);
}

TEST(LauncherApplier, BpsAndItsChecks) {
  const Bytes src = pattern(128);
  Bytes target;
  const Bytes good = bps(src, {{SOURCE_READ, 8}, {TARGET_READ, 2, 0, {1, 2}}, {TARGET_COPY, 6, 6}}, &target);
  Bytes image;
  ASSERT_TRUE(launcher(src, good, &image));
  EXPECT_EQ(image, target);
  // One more action byte once the output is full: the position is not at
  // the footer.
  Bytes extra = good;
  // The last 12 bytes are the three CRCs, so the new byte becomes the last action: 0x80 is the
  // number 0, a source read of length 1. Resealing keeps the patch CRC from refusing it first.
  extra.insert(extra.end() - 12, 0x80);
  bps_reseal(extra);
  EXPECT_FALSE(launcher(src, extra, &image));
  EXPECT_FALSE(launcher(with(src, 0, {0}), good, &image));         // other source
  EXPECT_FALSE(launcher(src, bps(src, {{SOURCE_READ, 8}}, nullptr, "", 1), &image));  // target CRC
  // 18 bytes is one less than the encoder's smallest patch: 4 of magic, three one-byte sizes and
  // 12 of CRCs.
  EXPECT_FALSE(launcher(src, Bytes(good.begin(), good.begin() + 18), &image));
  // Missing outputs, and a null source with a length.
  uint8_t* out = nullptr;
  size_t n = 0;
  for (auto fn : {apply_patch, apply_ips_patch, apply_bps_patch}) {
    EXPECT_FALSE(fn(src.data(), src.size(), good.data(), good.size(), nullptr, &n));
    EXPECT_FALSE(fn(src.data(), src.size(), good.data(), good.size(), &out, nullptr));
    EXPECT_FALSE(fn(nullptr, 4, good.data(), good.size(), &out, &n));
  }
  // An empty source is fine for IPS.
  ASSERT_TRUE(apply_ips_patch(nullptr, 0, ips({{2, {5}}}).data(), ips({{2, {5}}}).size(), &out, &n));
  EXPECT_EQ(n, 3u);
  std::free(out);
}

}  // namespace
