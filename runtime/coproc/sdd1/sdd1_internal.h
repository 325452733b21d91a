/* What the S-DD1's own files share. */
#ifndef QUILLON_COPROC_SDD1_INTERNAL_H
#define QUILLON_COPROC_SDD1_INTERNAL_H

#include "runtime/coproc/sdd1/sdd1.h"

/* The decoder's reader through the bank mapping: $FF beyond the ROM. */
uint8_t sdd1_input_byte(void* context, uint32_t position);
void* sdd1_alloc(size_t bytes);
void sdd1_free_dma_buffer(Sdd1DmaStream* d);
void sdd1_close_cpu_stream(Sdd1CpuStream* c);
/* Decodes `n` bytes (1 to 65,536) from `source` through the bank mapping
 * into a new buffer; null when it cannot be allocated. The decoder's final
 * input position goes to *end when end is not null. */
uint8_t* sdd1_decode_new(Sdd1* p, uint32_t source, uint32_t n, uint32_t* end);

#endif
