// The mod core's identity streams rebuilt independently for the tests: a
// field is eight length bytes, low byte first, then the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"

namespace rmod_test {

inline std::string field(const std::string& bytes) {
  std::string out;
  for (int shift = 0; shift < 64; shift += 8) out += (char)((uint64_t)bytes.size() >> shift & 0xFF);
  return out + bytes;
}

inline std::vector<uint8_t> sha256_of(const std::string& stream) {
  std::vector<uint8_t> d(32);
  sha256_digest(stream.data(), stream.size(), d.data());
  return d;
}

inline std::string hex_of(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += std::string{digits[b >> 4], digits[b & 15]};
  return out;
}

// The lower-case hexadecimal SHA-256 of a file's bytes.
inline std::string file_digest(const std::string& content) { return hex_of(sha256_of(content)); }

}  // namespace rmod_test
