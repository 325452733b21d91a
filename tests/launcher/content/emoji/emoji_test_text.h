// UTF-8 texts built from code points, for the emoji tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

inline std::string utf8(std::initializer_list<uint32_t> code_points) {
  std::string s;
  for (uint32_t c : code_points) {
    if (c < 0x80) {
      s += (char)c;
    } else if (c < 0x800) {
      s += (char)(0xC0 | c >> 6);
      s += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += (char)(0xE0 | c >> 12);
      s += (char)(0x80 | (c >> 6 & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    } else {
      s += (char)(0xF0 | c >> 18);
      s += (char)(0x80 | (c >> 12 & 0x3F));
      s += (char)(0x80 | (c >> 6 & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// The regional indicator of an upper-case letter.
inline uint32_t indicator(char letter) { return 0x1F1E6 + (uint32_t)(letter - 'A'); }
