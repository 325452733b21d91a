// Picture files and fake curl programs for the cover tests: real PNGs from
// stb_image_write, hand-made PNG and JPEG headers padded past the size
// floor, and "curl" shell scripts that answer like the real one would.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace cover_fixtures {

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A decodable RGB PNG: one colour with a few noisy bits in every pixel, so
// that it stays past the 1 KiB floor after compression.
inline bool write_png(const std::string& path, int w, int h, uint8_t r = 0x20, uint8_t g = 0xC0, uint8_t b = 0x60) {
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  uint32_t seed = 12345;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    seed = seed * 1103515245u + 12345u;
    const uint8_t noise = (uint8_t)((seed >> 16) & 3);
    rgb[i] = (uint8_t)(r ^ noise);
    rgb[i + 1] = (uint8_t)(g ^ noise);
    rgb[i + 2] = (uint8_t)(b ^ noise);
  }
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

inline void be32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back((char)(v >> shift));
}
inline void be16(std::string& s, uint32_t v) {
  s.push_back((char)(v >> 8));
  s.push_back((char)v);
}

inline std::string padded(std::string s, size_t size) {
  if (s.size() < size) s.resize(size, '\0');
  return s;
}

// The PNG signature and an IHDR chunk of the given size, then zeros.
inline std::string png_header(uint32_t w, uint32_t h, size_t size = 2048) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  be32(s, 13);
  s += "IHDR";
  be32(s, w);
  be32(s, h);
  s += std::string("\x08\x02\x00\x00\x00", 5);
  be32(s, 0);  // CRC: not read
  return padded(s, size);
}

// A JPEG segment with its length field.
inline std::string jpeg_segment(uint8_t marker, const std::string& body) {
  std::string s = {'\xFF', (char)marker};
  be16(s, (uint32_t)body.size() + 2);
  return s + body;
}

// A start-of-frame segment with the given marker (C0 baseline, C2
// progressive, C3 lossless ...).
inline std::string jpeg_frame(uint8_t marker, uint32_t w, uint32_t h, int components = 3) {
  std::string body;
  body.push_back(8);
  be16(body, h);
  be16(body, w);
  body.push_back((char)components);
  for (int c = 0; c < components; ++c) body += std::string{(char)(c + 1), '\x11', '\0'};
  return jpeg_segment(marker, body);
}

// SOI, a JFIF APP0, a quantisation and a Huffman table segment, then the
// given segments, then a scan start and zeros up to the size.
inline std::string jpeg_file(const std::string& segments, size_t size = 2048) {
  std::string s = "\xFF\xD8";
  s += jpeg_segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  s += jpeg_segment(0xDB, std::string(65, '\x01'));
  s += jpeg_segment(0xC4, std::string(29, '\0'));
  s += segments;
  s += jpeg_segment(0xDA, std::string(10, '\0'));
  return padded(s, size);
}

// The fake curl answers: copies the fixture to "-o" and prints 200, prints
// 404, exits 22 as for a connection error, or sleeps past the kill.
enum class FakeCurl { Copy200, Print404, Exit22, Sleep };

// The start of every fake: "$out" is the argument after "-o".
inline const char kFakeCurlHead[] =
    "#!/bin/sh\n"
    "out=\n"
    "while [ $# -gt 0 ]; do\n"
    "  if [ \"$1\" = -o ]; then out=$2; shift; fi\n"
    "  shift\n"
    "done\n";

inline std::string fake_curl_script(FakeCurl mode, const std::string& fixture = "") {
  std::string s = kFakeCurlHead;
  switch (mode) {
    case FakeCurl::Copy200: s += "/bin/cp '" + fixture + "' \"$out\" || exit 23\nprintf 200\n"; break;
    case FakeCurl::Print404: s += "printf 'not here' > \"$out\"\nprintf 404\n"; break;
    case FakeCurl::Exit22: s += "printf 'half' > \"$out\"\nexit 22\n"; break;
    case FakeCurl::Sleep: s += "printf 'part' > \"$out\"\nexec /bin/sleep 90\n"; break;
  }
  return s;
}

// Writes an executable program named "curl" into folder.
inline void install_fake_curl(const std::string& folder, const std::string& script) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/curl";
  write_bytes(path, script);
  ::chmod(path.c_str(), 0755);
}

// The files of folder whose names end in ".part" or ".code".
inline std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const auto ends = [&](const char* tail) {
      const std::string t(tail);
      return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    if (ends(".part") || ends(".code")) out.push_back(name);
  }
  return out;
}

}  // namespace cover_fixtures
