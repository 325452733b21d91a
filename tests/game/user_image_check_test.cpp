// Compares the reconstructed guest listings with the user's own game image,
// only when QUILLON_GAME_IMAGE names one (never in CI). Only the bytes the
// metadata marks as reconstructed are compared; stand-ins are skipped. A
// mismatch is reported by its PC alone: nothing of the image is printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/game_meta.h"

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using game_meta::Range;

// LoROM: $BB:8000-$FFFF at BB * $8000.
uint32_t lorom_offset(uint8_t bank, uint16_t addr) {
  return (uint32_t)(bank & 0x7F) * 0x8000 + (addr & 0x7FFF);
}

TEST(UserImageCheck, ReconstructedBytesMatchTheImage) {
  const char* user = std::getenv("QUILLON_GAME_IMAGE");
  if (!user || !*user) GTEST_SKIP() << "QUILLON_GAME_IMAGE is not set";
  std::vector<uint8_t> image = read_file(user);
  ASSERT_FALSE(image.empty()) << "cannot read the image named by QUILLON_GAME_IMAGE";
  uint32_t header = image.size() % 1024 == 512 ? 512 : 0;  // copier header, as the host skips it
  std::vector<uint8_t> listing = read_file(GAME_LISTING_IMAGE);
  ASSERT_FALSE(listing.empty());

  std::vector<Range> ranges = game_meta::reconstructed_ranges(GAME_META_FILES);
  ASSERT_FALSE(ranges.empty());
  std::vector<std::string> mismatches;
  for (const Range& r : ranges) {
    for (uint32_t a = r.first; a <= r.last; a++) {
      uint32_t off = lorom_offset(r.bank, (uint16_t)a);
      bool same = off < listing.size() && header + off < image.size() &&
                  listing[off] == image[header + off];
      if (!same) {
        char pc[16];
        std::snprintf(pc, sizeof pc, "$%02X:%04X", r.bank, a);
        mismatches.push_back(pc);
      }
    }
  }
  std::string list;
  for (const std::string& m : mismatches) list += " " + m;
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " bytes differ, at" << list;
}

}  // namespace
