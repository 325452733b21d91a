// The game's random step as the scenarios predict it: the routine at $00:9783
// turns the word at $70:1FFE into 5s plus $3711 plus the word at $0E96, each
// addition taking the carry of the one before (the first takes the bit that
// the second of two left shifts moved out); its high byte is the random byte.
#pragma once

#include <cstdint>

namespace harness {

inline uint16_t random_step(uint16_t s, uint16_t mix) {
  uint32_t a = s, c = a >> 15 & 1;
  a = a << 1 & 0xFFFF;
  c = a >> 15 & 1;
  a = a << 1 & 0xFFFF;
  uint32_t t = a + s + c;
  t = (t & 0xFFFF) + 0x3711 + (t >> 16);
  t = (t & 0xFFFF) + mix + (t >> 16);
  return (uint16_t)t;
}

}  // namespace harness
