// Build step: writes a header with the SHA-256 and CRC-32 texts of a test
// image, so the test title's expected digests are the fixture's own.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/checksum/checksum.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <image> <header out>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), {});
  if (rom.empty()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  uint8_t sha[32];
  sha256_digest(rom.data(), rom.size(), sha);
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated from %s.\n#pragma once\n#define TEST_IMAGE_SHA256 \"", argv[1]);
  for (uint8_t b : sha) std::fprintf(out, "%02x", b);
  std::fprintf(out, "\"\n#define TEST_IMAGE_CRC32 \"%08X\"\n", crc32_buffer(rom.data(), rom.size()));
  return std::fclose(out) == 0 ? 0 : 1;
}
