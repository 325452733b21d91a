#include "gpu/image/image_jpeg_guard.h"

namespace {

// The decoder reads past the end as zero bytes.
uint8_t at(const uint8_t* d, size_t size, size_t i) { return i < size ? d[i] : 0; }

// Every table of one DHT segment, including one that overruns the segment:
// the decoder builds a table before it checks the segment's length.
bool tables_sane(const uint8_t* d, size_t size, size_t p, size_t end) {
  while (p < end && p < size) {
    unsigned codes = 0;
    for (size_t i = 0; i < 16; i++) codes += at(d, size, p + 1 + i);
    if (codes > 256) return false;
    p += 17 + codes;
  }
  return true;
}

}  // namespace

bool jpeg_huffman_tables_sane(const uint8_t* d, size_t size) {
  // A JPEG to the decoder: fill bytes, then SOI.
  size_t p = 0;
  while (p < size && d[p] == 0xFF) p++;
  if (p < 1 || p >= size || d[p] != 0xD8) return true;
  p++;
  // Every marker of the stream, entropy-coded data included: the decoder
  // may meet a table after any scan.
  while (p + 1 < size) {
    if (d[p] != 0xFF) {
      p++;
      continue;
    }
    while (p < size && d[p] == 0xFF) p++;  // fill bytes
    if (p >= size) break;
    const uint8_t m = d[p++];
    if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // stuffing, RSTn, SOI
    if (m == 0xD9) break;                                              // EOI
    const size_t length = (size_t)at(d, size, p) << 8 | at(d, size, p + 1);
    if (m == 0xC4 && !tables_sane(d, size, p + 2, p + (length > 2 ? length : 2))) return false;
    p += length > 2 ? length : 2;
  }
  return true;
}
