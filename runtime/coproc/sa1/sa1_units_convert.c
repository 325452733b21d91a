/* The SA-1's character conversion from packed bitmaps (pixel j of a row in
 * bits j x bpp and up of the row's little-endian bytes) to the console's
 * planar characters (plane p of row r at byte 2r + (p & 1) + (8p & $30),
 * bit 7 the leftmost pixel), both written into an I-RAM buffer at the DMA
 * destination. */
#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

static unsigned plane_at(unsigned row, unsigned p) { return 2 * row + (p & 1) + ((8 * p) & 0x30); }

/* (a - b) wrapped at the BW-RAM size, as a distance that may go round. */
static uint32_t bw_distance(const Sa1* s, uint32_t a, uint32_t b) {
  const uint32_t size = s->bwramSize;
  if (!size) return (a - b) & 0xFFFFFF;
  const int64_t d = ((int64_t)a - (int64_t)b) % (int64_t)size;
  return (uint32_t)(d < 0 ? d + size : d);
}

/* Converts the character that BW-RAM offset `at` begins into the buffer. */
static void convert_character(Sa1* s, uint32_t at, unsigned d, uint32_t dest) {
  const unsigned w = sa1_width(s);
  const unsigned planes = 2u << (2 - d);
  const uint32_t line = (8u << w) >> d;
  const uint32_t src = (uint32_t)sa1_field(s, SA1_R_DMA_SRC, 3);
  const uint32_t c = bw_distance(s, at, src) >> (6 - d);
  const uint32_t first = src + (c & ((1u << w) - 1)) * planes + (c >> w) * line * 8;
  for (unsigned r = 0; r < 8; r++) {
    uint64_t t = 0;
    for (unsigned j = 0; j < planes; j++) t |= (uint64_t)sa1_bw_read(s, first + r * line + j) << (8 * j);
    uint8_t plane[8] = {0};
    for (int x = 7; x >= 0; x--)
      for (unsigned p = 0; p < planes; p++, t >>= 1) plane[p] |= (uint8_t)((t & 1) << x);
    for (unsigned p = 0; p < planes; p++) s->iram[(dest + plane_at(r, p)) & 0x7FF] = plane[p];
  }
}

uint8_t sa1_type1_read(Sa1* s, uint32_t offset) {
  const unsigned d = sa1_depth(s);
  const uint32_t k = offset & ((1u << (6 - d)) - 1);
  const uint32_t dest = (uint32_t)sa1_field(s, SA1_R_DMA_DST, 3);
  /* The whole character on its first byte; the others are in the buffer. */
  if (k == 0) convert_character(s, offset, d, dest);
  return s->iram[(dest + k) & 0x7FF];
}

/* One row of eight pixels, one colour index per bitmap register byte: even
 * rows from $2240-$2247, odd rows from $2248-$224F, into a buffer of two
 * characters. */
void sa1_type2_row(Sa1* s) {
  const unsigned d = sa1_depth(s), planes = 2u << (2 - d);
  const unsigned r = s->row & 15;
  const uint8_t* pixel = &s->reg[SA1_R_BITMAP_FILE + (r & 1) * 8];
  const uint32_t base = (uint32_t)sa1_field(s, SA1_R_DMA_DST, 3) & 0x7FF & ~((1u << (7 - d)) - 1);
  for (unsigned p = 0; p < planes; p++) {
    uint8_t plane = 0;
    for (unsigned j = 0; j < 8; j++) plane |= (uint8_t)((pixel[j] >> p & 1) << (7 - j));
    s->iram[(base + (r & 8) * planes + plane_at(r & 7, p)) & 0x7FF] = plane;
  }
  s->row = (uint8_t)((r + 1) & 15);
}
