// Helpers shared by the S-DSP tests: an ARAM with a sample directory, BRR
// block writing, and an independent BRR decoder to compare against.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/audio/dsp.h"

namespace dsptest {

constexpr uint16_t kDir = 0x0200;  // sample directory (DIR = $02)

struct Machine {
  std::vector<uint8_t> aram = std::vector<uint8_t>(65536, 0);
  Dsp* d = nullptr;
  Machine() { d = dsp_create(aram.data()); }
  ~Machine() { dsp_free(d); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void w(uint8_t reg, uint8_t v) { dsp_write(d, reg, v); }
  void run(int n) {
    for (int i = 0; i < n; ++i) dsp_run(d);
  }
  // Sound on, echo writes off, directory at kDir, full main volume.
  void basic_setup() {
    w(0x6C, 0x20);
    w(0x5D, kDir >> 8);
    w(0x0C, 127);
    w(0x1C, 127);
  }
  void directory(int srcn, uint16_t start, uint16_t loop) {
    uint16_t a = (uint16_t)(kDir + 4 * srcn);
    aram[a] = start & 0xFF;
    aram[a + 1] = start >> 8;
    aram[a + 2] = loop & 0xFF;
    aram[a + 3] = loop >> 8;
  }
  // One BRR block: header = range << 4 | filter << 2 | loop << 1 | end.
  void block(uint16_t addr, uint8_t header, const int8_t nibbles[16]) {
    aram[addr] = header;
    for (int i = 0; i < 8; ++i)
      aram[addr + 1 + i] = (uint8_t)(((nibbles[2 * i] & 15) << 4) | (nibbles[2 * i + 1] & 15));
  }
  void voice(int v, int srcn, uint16_t pitch, uint8_t adsr1, uint8_t adsr2, uint8_t gain) {
    uint8_t b = (uint8_t)(v << 4);
    w(b | 0, 127);
    w(b | 1, 127);
    w(b | 2, pitch & 0xFF);
    w(b | 3, pitch >> 8);
    w(b | 4, (uint8_t)srcn);
    w(b | 5, adsr1);
    w(b | 6, adsr2);
    w(b | 7, gain);
  }
  // Writes KON and runs until the voice has taken it (the poll happens on
  // every other sample); returns the samples run, the last one included.
  int key_on(uint8_t mask) {
    w(0x4C, mask);
    int n = 0;
    while (true) {
      dsp_run(d);
      ++n;
      bool pending = false;
      for (int v = 0; v < 8; ++v)
        if ((mask >> v) & 1) pending |= d->voices[v].kon_pending != 0;
      if (!pending) break;
    }
    w(0x4C, 0);
    return n;
  }
};

// Reference BRR decoder written from the published rules, independent of
// the runtime's: it walks a chain of blocks through ARAM, following the
// loop address after an end block, and returns 15-bit samples.
struct RefBrr {
  int prev1 = 0, prev2 = 0;
  std::vector<int> decode_block(const uint8_t* b) {
    std::vector<int> out;
    const int range = b[0] >> 4, filter = (b[0] >> 2) & 3;
    for (int byte = 1; byte <= 8; ++byte) {
      for (int half = 0; half < 2; ++half) {
        int n = half == 0 ? (b[byte] >> 4) : (b[byte] & 15);
        if (n >= 8) n -= 16;
        int x;
        if (range > 12)
          x = n < 0 ? -2048 : 0;
        else
          x = (n * (1 << range)) / 2 - ((n * (1 << range)) % 2 != 0 && n < 0 ? 1 : 0);
        int p1 = prev1, p2 = prev2;
        if (filter == 1) x += p1 + ((-p1) >> 4);
        if (filter == 2) x += p1 * 2 + ((-p1 * 3) >> 5) - p2 + (p2 >> 4);
        if (filter == 3) x += p1 * 2 + ((-p1 * 13) >> 6) - p2 + ((p2 * 3) >> 4);
        if (x > 32767) x = 32767;
        if (x < -32768) x = -32768;
        // keep 15 bits, sign-extended
        x &= 0x7FFF;
        if (x & 0x4000) x -= 0x8000;
        prev2 = prev1;
        prev1 = x;
        out.push_back(x);
      }
    }
    return out;
  }
};

inline uint32_t crc32(const void* data, size_t n) {
  const uint8_t* p = (const uint8_t*)data;
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

}  // namespace dsptest
