/* The SA-1's normal DMA between ROM, BW-RAM and I-RAM. It runs whole inside
 * the write that starts it and charges its bus time to the SA-1's current
 * step; a DMA the S-CPU starts stalls nothing, as that step's waits start
 * afresh. */
#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

enum { SOURCE_ROM, SOURCE_BWRAM, SOURCE_IRAM };

static uint8_t source_byte(const Sa1* s, unsigned source, uint32_t at) {
  switch (source) {
    case SOURCE_ROM: return sa1_rom_read(s, (uint8_t)(at >> 16), (uint16_t)at, s->last);
    case SOURCE_BWRAM: return sa1_bw_read(s, at);
    case SOURCE_IRAM: return s->iram[at & 0x7FF];
    default: return s->last; /* no source: the bus keeps its last byte */
  }
}

void sa1_dma_run(Sa1* s) {
  const uint32_t count = (uint32_t)sa1_field(s, SA1_R_DMA_COUNT, 2);
  const uint32_t n = count ? count : 0x10000u;
  const unsigned source = s->reg[SA1_R_DMA_SOURCE] & 3;
  const bool to_bwram = s->reg[SA1_R_DMA_DEST] != 0;
  uint32_t src = (uint32_t)sa1_field(s, SA1_R_DMA_SRC, 3), dst = (uint32_t)sa1_field(s, SA1_R_DMA_DST, 3);
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t v = source_byte(s, source, src);
    src = (src + 1) & 0xFFFFFF;
    /* The I-RAM write enables guard the processors, not the DMA. */
    if (to_bwram) sa1_bw_write(s, dst, v);
    else s->iram[dst & 0x7FF] = v;
    dst = (dst + 1) & 0xFFFFFF;
  }
  s->waitCycles += n * (source == SOURCE_ROM && !to_bwram ? 1u : 2u);
  sa1_set_field(s, SA1_R_DMA_SRC, 4, src);
  sa1_set_field(s, SA1_R_DMA_DST, 4, dst);
  sa1_set_field(s, SA1_R_DMA_COUNT, 2, 0);
  s->reg[SA1_R_DMA_IRQ_FLAG] = 1;
}
