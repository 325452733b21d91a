/*
 * Turns content into SHA-256 text and strings into quoted values. Files are hashed while they are
 * read, buffers in one call, and both results go through bytes_to_hex, so equal content gives
 * equal strings whichever way it came in.
 */
#include "modcore/archive/digest.h"

#include <cstdio>
#include <vector>

#include "runtime/checksum/checksum.h"

namespace modcore {

bool file_sha256_hex(const std::filesystem::path& path, std::string& out, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "Cannot read original image or resource";
    return false;
  }
  Sha256Context ctx;
  sha256_init(&ctx);
  std::vector<unsigned char> block(65536);
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) sha256_update(&ctx, block.data(), n);
  // fread returns 0 at the end of the file and on an error alike, so the flags decide, and they
  // have to be read before fclose. Without this a partly read file would get a digest that looks
  // valid.
  const bool complete = std::feof(f) && !std::ferror(f);
  std::fclose(f);
  if (!complete) {
    if (error) *error = "Original image or resource read failed";
    return false;
  }
  uint8_t digest[32];
  sha256_final(&ctx, digest);
  out = bytes_to_hex(digest, sizeof digest);
  return true;
}

std::string bytes_to_hex(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(2 * count, '0');
  for (size_t i = 0; i < count; i++) {
    // The high half comes first: 0x3C becomes "3c".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

std::string sha256_hex(const void* bytes, size_t count) {
  uint8_t digest[32];
  sha256_buffer(bytes, count, digest);
  return bytes_to_hex(digest, sizeof digest);
}

std::string toml_quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        // Other control characters escaped, so no reader meets a NUL or
        // a line end of its own.
        if ((unsigned char)c < 0x20 || c == 0x7F) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04X", (unsigned)(unsigned char)c);
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace modcore
