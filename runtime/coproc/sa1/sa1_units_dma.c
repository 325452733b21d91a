/* The SA-1's normal DMA between ROM, BW-RAM and I-RAM. It runs whole inside
 * the write that starts it and charges its bus time to the SA-1's current
 * step; a DMA the S-CPU starts stalls nothing, as that step's waits start
 * afresh. Bytes move in runs over plain memory, in order, so that an
 * overlapping copy reads what the same DMA wrote before, byte by byte. */
#include <stddef.h>

#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

enum { SOURCE_ROM, SOURCE_BWRAM, SOURCE_IRAM };

static uint32_t min32(uint32_t a, uint32_t b) { return a < b ? a : b; }

/* The byte through the bus's read, for what is no plain memory run. */
static uint8_t source_byte(const Sa1* s, unsigned source, uint32_t at) {
  switch (source) {
    case SOURCE_ROM: return sa1_rom_read(s, (uint8_t)(at >> 16), (uint16_t)at, s->last);
    case SOURCE_BWRAM: return sa1_bw_read(s, at);
    case SOURCE_IRAM: return s->iram[at & 0x7FF];
    default: return s->last; /* no source: the bus keeps its last byte */
  }
}

/* Source bytes from `src` on that are one run of plain memory: their
 * pointer and number; 0 when the byte needs source_byte. */
static uint32_t source_run(const Sa1* s, unsigned source, uint32_t src, const uint8_t** p) {
  const uint8_t bank = (uint8_t)(src >> 16);
  const uint16_t a = (uint16_t)src;
  switch (source) {
    case SOURCE_ROM: {
      /* The S-CPU vector override of banks $00 and $80 goes byte by byte. */
      uint32_t end = 0x10000;
      if ((bank & 0x7F) == 0) {
        if (a >= 0xFFE0 && a <= 0xFFEF) return 0;
        if (a < 0xFFE0) end = 0xFFE0;
      }
      uint32_t at;
      if (!sa1_rom_offset(s, bank, a, &at)) return 0;
      *p = &s->rom[at];
      return min32(end - a, s->romSize - at); /* one bank is one block */
    }
    case SOURCE_BWRAM: {
      if (!s->bwram || !s->bwramSize) return 0;
      const uint32_t at = sa1_wrap(src, s->bwramSize);
      *p = &s->bwram[at];
      return s->bwramSize - at;
    }
    case SOURCE_IRAM: *p = &s->iram[src & 0x7FF]; return 0x800 - (src & 0x7FF);
    default: return 0;
  }
}

/* Destination bytes from `dst` on that are one run: their pointer, null
 * when they are dropped (protected or absent BW-RAM), and number. The
 * I-RAM write enables guard the processors, not the DMA. */
static uint32_t dest_run(Sa1* s, bool to_bwram, uint32_t dst, uint8_t** p) {
  if (!to_bwram) {
    *p = &s->iram[dst & 0x7FF];
    return 0x800 - (dst & 0x7FF);
  }
  if (!s->bwram || !s->bwramSize) {
    *p = NULL;
    return UINT32_MAX;
  }
  const uint32_t at = sa1_wrap(dst, s->bwramSize);
  bool writable;
  const uint32_t span = sa1_bw_span(s, at, &writable);
  *p = writable ? &s->bwram[at] : NULL;
  return min32(span, s->bwramSize - at);
}

void sa1_dma_run(Sa1* s) {
  const uint32_t count = (uint32_t)sa1_field(s, SA1_R_DMA_COUNT, 2);
  const uint32_t n = count ? count : 0x10000u;
  const unsigned source = s->reg[SA1_R_DMA_SOURCE] & 3;
  const bool to_bwram = s->reg[SA1_R_DMA_DEST] != 0;
  uint32_t src = (uint32_t)sa1_field(s, SA1_R_DMA_SRC, 3), dst = (uint32_t)sa1_field(s, SA1_R_DMA_DST, 3);
  for (uint32_t left = n; left;) {
    const uint8_t* from = NULL;
    uint8_t* to;
    const uint32_t room = dest_run(s, to_bwram, dst, &to);
    uint32_t run = source_run(s, source, src, &from);
    if (!run) {
      const uint8_t v = source_byte(s, source, src);
      if (to) *to = v;
      run = 1;
    } else {
      /* Addresses wrap at 24 bits: a run ends there too. */
      run = min32(min32(run, room), min32(left, min32(0x1000000 - src, 0x1000000 - dst)));
      if (to)
        for (uint32_t i = 0; i < run; i++) to[i] = from[i];
    }
    src = (src + run) & 0xFFFFFF;
    dst = (dst + run) & 0xFFFFFF;
    left -= run;
  }
  s->waitCycles += n * (source == SOURCE_ROM && !to_bwram ? 1u : 2u);
  sa1_set_field(s, SA1_R_DMA_SRC, 4, src);
  sa1_set_field(s, SA1_R_DMA_DST, 4, dst);
  sa1_set_field(s, SA1_R_DMA_COUNT, 2, 0);
  s->reg[SA1_R_DMA_IRQ_FLAG] = 1;
}
