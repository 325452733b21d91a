// The PNG writer: chunk layout, CRCs, stored deflate blocks and Adler-32.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "runtime/console/ppu/png_writer.h"

namespace {

// PNG lengths and CRCs, and the zlib checksum, are stored high byte first: 00 00 01 2C is 300. The
// casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow a
// signed int.
uint32_t be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Splits a PNG into chunks, checking each CRC.
std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(0, memcmp(png.data(), sig, 8));
  std::vector<Chunk> out;
  size_t pos = 8;
  // Twelve bytes is the smallest chunk: length, type and CRC of four bytes each, with no data.
  while (pos + 12 <= png.size()) {
    uint32_t len = be32(&png[pos]);
    Chunk c;
    c.type.assign((const char*)&png[pos + 4], 4);
    c.data.assign(png.begin() + (long)pos + 8, png.begin() + (long)pos + 8 + len);
    // The CRC covers the type and the data but not the length field, hence len + 4 bytes starting
    // at the type.
    EXPECT_EQ(be32(&png[pos + 8 + len]), crc32_buffer(&png[pos + 4], len + 4)) << c.type;
    out.push_back(c);
    pos += 12 + len;
  }
  // Fails if bytes that don't form a chunk follow the last one.
  EXPECT_EQ(pos, png.size());
  return out;
}

// The raw image inside a zlib stream of stored blocks.
std::vector<uint8_t> inflate_stored(const std::vector<uint8_t>& z, int* blocks) {
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0x01);
  std::vector<uint8_t> raw;
  size_t pos = 2;
  *blocks = 0;
  for (;;) {
    // A stored block begins with a final-block bit and two zero type bits, padded to a full byte,
    // so the byte is simply 1 for the last block and 0 otherwise.
    uint8_t last = z[pos];
    // Deflate stores the length low byte first, unlike the checksums. The second copy is its
    // complement; the cast in the comparison drops the high bits that ~ sets after promotion to
    // int.
    uint16_t n = (uint16_t)(z[pos + 1] | z[pos + 2] << 8);
    uint16_t nn = (uint16_t)(z[pos + 3] | z[pos + 4] << 8);
    EXPECT_EQ((uint16_t)~n, nn);
    raw.insert(raw.end(), z.begin() + (long)pos + 5, z.begin() + (long)pos + 5 + n);
    pos += 5 + n;
    ++*blocks;
    if (last) break;
  }
  // Adler-32 is taken over the unpacked bytes, not the block headers, and its four bytes must end
  // the stream.
  EXPECT_EQ(be32(&z[pos]), adler32_update(1, raw.data(), raw.size()));
  EXPECT_EQ(pos + 4, z.size());
  return raw;
}

TEST(PngWriter, Adler32) {
  const char* text = "Wikipedia";
  EXPECT_EQ(adler32_update(1, (const uint8_t*)text, 9), 0x11E60398u);
  std::vector<uint8_t> big(100000, 0xFF);
  uint32_t whole = adler32_update(1, big.data(), big.size());
  // Feeding one result in as the next start value must continue the sum, so a split at 7000
  // changes nothing.
  uint32_t split = adler32_update(adler32_update(1, big.data(), 7000), big.data() + 7000, 93000);
  EXPECT_EQ(whole, split);
}

// The SSE2 sums against the plain byte loop: lengths around the 16-byte
// steps and the 5552-byte reductions, every offset of a step, start values up
// to the largest sums, all-0xFF bytes for the largest partial sums.
TEST(PngWriter, Adler32VectorSumsMatchThePlainLoop) {
  // 20000 bytes leave room for the longest case, 19984 bytes at offset 15.
  std::vector<uint8_t> noise(20000), ones(20000, 0xFF);
  uint32_t x = 99;
  // A fixed linear generator, so a failure repeats with the same bytes.
  for (uint8_t& b : noise) b = (uint8_t)((x = x * 1103515245u + 12345u) >> 23);
  for (const std::vector<uint8_t>* data : {&noise, &ones}) {
    for (size_t length : {63u, 64u, 65u, 80u, 5551u, 5552u, 5553u, 5568u, 11104u, 16700u, 19984u}) {
      for (size_t offset : {0u, 1u, 7u, 15u}) {
        // 0xFFF0FFF0 holds 65520 in both halves, the largest remainder modulo 65521.
        for (uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u % (65521u << 16)}) {
          const uint8_t* p = data->data() + offset;
          const uint32_t fast = adler32_update(start, p, length);
          adler32_force_plain(1);
          const uint32_t plain = adler32_update(start, p, length);
          adler32_force_plain(0);
          ASSERT_EQ(fast, plain) << "length " << length << " offset " << offset << " start " << start;
        }
      }
    }
  }
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
  }
  return out;
}

// A reused buffer gives the same file as a fresh one and grows only when a
// larger image needs it.
TEST(PngWriter, ReusedBufferWritesTheSameFiles) {
  // A writable array, since mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/quillon_png_reuse_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  uint8_t* buffer = nullptr;
  size_t capacity = 0;
  // The order matters: 40 makes the first allocation, 8 must fit without changing the capacity,
  // and 64 must enlarge it.
  for (uint32_t size : {40u, 8u, 64u}) {
    std::vector<uint8_t> rgb(size * size * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (uint8_t)(i * 7 + size);
    const std::string a = dir + "/a.png", b = dir + "/b.png";
    ASSERT_EQ(png_write_rgb(a.c_str(), rgb.data(), size * 3, size, size), 0);
    const size_t before = capacity;
    ASSERT_EQ(png_write_rgb_reusing(b.c_str(), rgb.data(), size * 3, size, size, &buffer, &capacity), 0);
    EXPECT_EQ(capacity, std::max(before, png_encoded_size(size, size))) << size;
    EXPECT_EQ(read_file(a), read_file(b)) << size;
    std::remove(a.c_str());
    std::remove(b.c_str());
  }
  // The writer allocates the buffer but leaves it to the caller, who frees it once after the last
  // image.
  free(buffer);
  rmdir(dir.c_str());
}

TEST(PngWriter, ImageRoundTripsThroughStoredBlocks) {
  // A stored block holds at most 65535 bytes. A 300 by 100 image has 100 rows of 901 bytes, 90100
  // in all, and so needs two blocks; the others fit in one.
  const struct {
    uint32_t w, h;
    int blocks;
  } cases[] = {{3, 2, 1}, {300, 100, 2}, {1, 1, 1}};
  for (auto c : cases) {
    std::vector<uint8_t> rgb((size_t)c.w * c.h * 3);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (uint8_t)(i * 7 + i / 5);
    // For 3 by 2 this is 88 bytes: 8 of signature, 25 for IHDR, 12 around the IDAT data, 31 of
    // zlib stream and 12 for IEND.
    std::vector<uint8_t> png(png_encoded_size(c.w, c.h));
    size_t n = png_encode_rgb(rgb.data(), (size_t)c.w * 3, c.w, c.h, png.data(), png.size());
    ASSERT_EQ(n, png.size());
    auto ch = chunks(png);
    ASSERT_EQ(ch.size(), 3u);
    EXPECT_EQ(ch[0].type, "IHDR");
    EXPECT_EQ(be32(&ch[0].data[0]), c.w);
    EXPECT_EQ(be32(&ch[0].data[4]), c.h);
    // Eight bits per channel, colour type 2 (RGB without alpha), then the standard compression and
    // filter methods and no interlacing.
    const uint8_t tail[5] = {8, 2, 0, 0, 0};
    EXPECT_EQ(0, memcmp(&ch[0].data[8], tail, 5));
    EXPECT_EQ(ch[1].type, "IDAT");
    EXPECT_EQ(ch[2].type, "IEND");
    EXPECT_TRUE(ch[2].data.empty());
    int blocks = 0;
    auto raw = inflate_stored(ch[1].data, &blocks);
    EXPECT_EQ(blocks, c.blocks);
    ASSERT_EQ(raw.size(), (size_t)c.h * (1 + c.w * 3));
    for (uint32_t y = 0; y < c.h; y++) {
      // Each row starts with its filter type, 0 for unfiltered, so the pixels after it can be
      // compared directly.
      EXPECT_EQ(raw[y * (1 + c.w * 3)], 0);
      ASSERT_EQ(0, memcmp(&raw[y * (1 + c.w * 3) + 1], &rgb[y * c.w * 3], c.w * 3)) << y;
    }
  }
  // A full-HD canvas: 5,761 bytes per row, 6,221,880 raw bytes in 95 blocks.
  EXPECT_EQ(png_encoded_size(1920, 1080), 8u + 25u + 12u + (2u + 6221880u + 5u * 95u + 4u) + 12u);
  uint8_t small[8];
  // An empty image encodes to nothing and returns 0.
  EXPECT_EQ(png_encode_rgb(nullptr, 0, 0, 0, small, sizeof small), 0u);
}

TEST(PngWriter, WritesPicturesOfThirtyTwoBitPixels) {
  uint32_t px[2 * 2] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
  std::string path = testing::TempDir() + "png_writer_test.png";
  // The pitch is in bytes: two pixels of four bytes make 8.
  ASSERT_EQ(png_write_xrgb32(path.c_str(), px, 8, 2, 2), 0);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> png(4096);
  png.resize(fread(png.data(), 1, png.size(), f));
  fclose(f);
  remove(path.c_str());
  auto ch = chunks(png);
  ASSERT_EQ(ch.size(), 3u);
  int blocks;
  auto raw = inflate_stored(ch[1].data, &blocks);
  // Two rows of a filter byte and six colour bytes. The top byte of each pixel is dropped and the
  // rest is written red first.
  const uint8_t want[14] = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
  ASSERT_EQ(raw.size(), 14u);
  EXPECT_EQ(0, memcmp(raw.data(), want, 14));
  // A path that can't be opened gives -1.
  EXPECT_EQ(png_write_xrgb32("/nonexistent-dir/x.png", px, 8, 2, 2), -1);
}

}  // namespace
