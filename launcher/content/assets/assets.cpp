/*
 * Reads only a file's first 18 bytes to choose between direct loading and background keying.
 */
#include "launcher/content/assets/assets.h"

#include <cstdio>
#include <cstring>

bool asset_loads_directly(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  unsigned char head[18] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(head, kPng, 8) == 0) return true;
  // Byte 16 counts only if really read.
  return n >= 17 && head[16] == 32;
}
