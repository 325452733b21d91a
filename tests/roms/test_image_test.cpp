/*
 * Checks a 32 KiB LoROM image without running it: header and checksum first, then the code at the
 * reset vector.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> read_file(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

unsigned word_at(const std::vector<uint8_t>& d, size_t off) {
  return d[off] | (d[off + 1] << 8);
}

TEST(TestImage, TinyLoRomHasValidHeaderAndSpins) {
  std::vector<uint8_t> img = read_file(TINY_LOROM_PATH);
  // An unopened file reads as empty and stops here, before the fixed offsets below are indexed.
  ASSERT_EQ(img.size(), 32768u);
  EXPECT_EQ(img[0x7FD5], 0x20);  // LoROM map mode
  EXPECT_EQ(img[0x7FD7], 0x05);  // 32 KiB
  unsigned complement = word_at(img, 0x7FDC);
  unsigned checksum = word_at(img, 0x7FDE);
  EXPECT_EQ(complement ^ checksum, 0xFFFFu);
  unsigned sum = 0;
  // The sum includes the four checksum bytes; being complementary, they add 0x1FE whatever the
  // checksum is.
  for (uint8_t b : img) sum += b;
  EXPECT_EQ(sum & 0xFFFF, checksum);

  unsigned reset = word_at(img, 0x7FFC);
  ASSERT_GE(reset, 0x8000u);
  // $8000-$FFFF maps to file offsets 0-0x7FFF, so a vector of $8000 gives 0.
  size_t at = reset - 0x8000;
  EXPECT_EQ(img[at], 0x78);  // SEI
  // The program ends in BRA to itself ($80 $FE).
  bool spins = false;
  // Both bytes of the branch must lie below the header at 0x7FC0.
  for (size_t i = at; i + 1 < 0x7FC0 && i < at + 32; ++i)
    if (img[i] == 0x80 && img[i + 1] == 0xFE) spins = true;
  EXPECT_TRUE(spins);
}

}  // namespace
