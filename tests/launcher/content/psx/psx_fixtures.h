// Builders for PlayStation replay, state and thumbnail files, chunk by chunk.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace psx_fixture {

// Appends the lowest byte first: 0x306 becomes 06 03 00 00.
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back((uint8_t)(x >> (8 * i)));
}

// The file is a 28-byte header (8 of magic, five 32-bit numbers), the chunk area, then 12 bytes
// per frame. One start chunk and two frames give 28 + 12 + 24 = 64 bytes.
struct Replay {
  std::vector<uint8_t> area;
  uint32_t frames = 2;
  int32_t area_extra = 0;  // added to the header's area size
  int32_t size_extra = 0;  // bytes after the frame records

  Replay& chunk(uint32_t tag, const std::vector<uint8_t>& data) {
    put32(area, tag);
    // The size field holds the length without padding, while zeros fill the area up to a multiple
    // of 4. "abcde" is stored with size 5 and occupies 8 + 5 + 3 = 16 bytes.
    put32(area, (uint32_t)data.size());
    area.insert(area.end(), data.begin(), data.end());
    while (area.size() % 4) area.push_back(0);
    return *this;
  }
  Replay& chunk(uint32_t tag, const std::string& text) { return chunk(tag, std::vector<uint8_t>(text.begin(), text.end())); }
  Replay& start(bool power_on = true) { return chunk(power_on ? 0x306 : 0x301, std::vector<uint8_t>(4, 0)); }
  Replay& thumbnail(uint16_t w, uint16_t h, int32_t extra = 0) {
    std::vector<uint8_t> d = {(uint8_t)w, (uint8_t)(w >> 8), (uint8_t)h, (uint8_t)(h >> 8)};
    // An extra of -1 or 1 makes the pixel data disagree with the width and height written before
    // it.
    d.resize(4 + (size_t)w * h * 4 + extra, 0x7F);
    return chunk(0x80000304u, d);
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = {'P', 'S', 'X', 'R', 'T', 'I', '3', 0};
    put32(out, 3);
    put32(out, 12);
    put32(out, frames);
    put32(out, 0);
    put32(out, (uint32_t)((int32_t)area.size() + area_extra));
    out.insert(out.end(), area.begin(), area.end());
    for (int32_t i = 0; i < area_extra; ++i) out.push_back(0);
    out.resize(out.size() + 12 * frames + size_extra, 0);
    return out;
  }
};

// The hash lies at offset 16 of 64 bytes. The magic must have at least four characters, since four
// are read.
inline std::vector<uint8_t> state(uint32_t build_hash, const char* magic = "BXSP") {
  std::vector<uint8_t> s(magic, magic + 4);
  s.resize(16, 0);
  put32(s, build_hash);
  s.resize(64, 0xAA);
  return s;
}

inline std::vector<uint8_t> thumb(uint32_t w, uint32_t h, int64_t extra = 0) {
  std::vector<uint8_t> t = {'P', 'S', 'T', 'H'};
  put32(t, w);
  put32(t, h);
  // The sum is signed, so a negative extra can cut the file short.
  t.resize((size_t)(12 + (int64_t)w * h * 4 + extra), 0x10);
  return t;
}

inline void write(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream(path, std::ios::binary).write((const char*)data.data(), (std::streamsize)data.size());
}

}  // namespace psx_fixture
