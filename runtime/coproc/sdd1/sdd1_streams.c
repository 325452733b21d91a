/* The S-DD1's decompression streams: the DMA stream the DMA engine drains,
 * the CPU stream behind reads of the snooped source address, and the
 * whole-block decoders for tools. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/sdd1/sdd1.h"
#include "runtime/coproc/sdd1/sdd1_debug.h"
#include "runtime/coproc/sdd1/sdd1_decoder.h"
#include "runtime/coproc/sdd1/sdd1_internal.h"

/* Both kinds of stream decode a whole block into a heap buffer on the first read and hand out one
   byte per call after that. A DMA stream must first be armed by sdd1_dma_start, while a CPU stream
   takes its source and size from the writes sdd1_snoop_dma_register sees. Either starts only with
   the channel's bit set in both r4800 and r4801, and its last byte clears the bit in r4801, so
   that bit must be set again before another block. */
static Sdd1Allocator g_alloc;

void sdd1_set_allocator(Sdd1Allocator alloc) { g_alloc = alloc; }
/* Buffers made here are released with free(), so an installed allocator must return memory that
   free() accepts. */
void* sdd1_alloc(size_t bytes) { return g_alloc ? g_alloc(bytes) : malloc(bytes); }

void sdd1_free_dma_buffer(Sdd1DmaStream* d) {
  free(d->buffer);
  d->buffer = NULL;
  d->length = d->position = 0;
}

void sdd1_close_cpu_stream(Sdd1CpuStream* c) {
  free(c->buffer);
  c->buffer = NULL;
  c->length = c->position = 0;
  c->enabled = 0;
}

uint8_t* sdd1_decode_new(Sdd1* p, uint32_t source, uint32_t n, uint32_t* end) {
  uint8_t* buf = (uint8_t*)sdd1_alloc(n);
  if (!buf) return NULL;
  Sdd1Decoder d;
  /* The cast turns 65,536 into 0, which the decoder takes as 65,536, so n must lie between 1 and
     65,536. */
  sdd1_decoder_init(&d, sdd1_input_byte, p, source & 0xFFFFFF, (uint16_t)n);
  sdd1_decode_block(&d, buf);
  if (end) *end = d.position;
  return buf;
}

static void print_first16(const uint8_t* b, uint32_t n) {
  for (uint32_t i = 0; i < n && i < 16; ++i) fprintf(stderr, "%02X ", b[i]);
  fputc('\n', stderr);
}

static bool channel_ok(int ch) { return ch >= 0 && ch < 8; }

void sdd1_dma_start(Sdd1* p, int channel, uint32_t source, uint32_t size) {
  /* Shift binds tighter than &, so this tests one bit: with both registers at $08, channel 3 gives
     1 and channel 2 gives 0. */
  if (!p || !channel_ok(channel) || !((p->r4800 & p->r4801) >> channel & 1) || !p->rom) return;
  Sdd1DmaStream* d = &p->dma[channel];
  sdd1_free_dma_buffer(d);
  d->armed = 1;
  /* input moves on to the end of the compressed data once the block is decoded, while source keeps
     the start, from which a loaded state decodes again. */
  d->source = d->input = source & 0xFFFFFF;
  d->remaining = size ? size : 65536u;
  d->decoded = 0;
}

bool sdd1_dma_active(const Sdd1* p, int channel) {
  return p && channel_ok(channel) && p->dma[channel].armed && p->dma[channel].remaining;
}

static void end_dma(Sdd1* p, int channel) {
  p->dma[channel].armed = 0;
  p->r4801 &= (uint8_t)~(1u << channel);
}

uint8_t sdd1_dma_decompress(Sdd1* p, int channel) {
  if (!sdd1_dma_active(p, channel)) return 0;
  Sdd1DmaStream* d = &p->dma[channel];
  if (!d->decoded) {
    const uint32_t n = d->remaining < 65536u ? d->remaining : 65536u;
    uint32_t end = d->input;
    uint8_t* buf = sdd1_decode_new(p, d->input, n, &end);
    if (!buf) {
      end_dma(p, channel);
      return 0;
    }
    /* Freeing also resets length and position, so it has to come before the new buffer's fields
       are set. */
    sdd1_free_dma_buffer(d);
    d->buffer = buf;
    d->length = n;
    d->input = end;
    d->decoded = 1;
    if (sdd1_debug_on()) {
      static int count;
      if (count < 10) {
        ++count;
        fprintf(stderr, "[SDD1_DECOMP] ch%d src=%06X size=%u decomp=%u first16: ", channel,
                d->source, d->remaining, n);
        print_first16(buf, n);
      }
    }
  }
  uint8_t v = 0;
  if (d->position < d->length) v = d->buffer[d->position++];
  /* The active check above guarantees remaining is at least 1, so this cannot wrap. It counts down
     even when the buffer is used up and 0 is returned. */
  if (--d->remaining == 0) end_dma(p, channel);
  return v;
}

uint32_t sdd1_dma_source(const Sdd1* p, int channel) {
  return p && channel_ok(channel) ? p->dma[channel].source : 0;
}

void sdd1_snoop_dma_register(Sdd1* p, uint16_t address, uint8_t value) {
  if (!p || address < 0x4300 || address > 0x437F) return;
  /* $4325 gives channel 2 and register 5, the low byte of the size. */
  const int ch = (address >> 4) & 7;
  const unsigned reg = address & 0xF;
  if (reg < 2 || reg > 6) return;
  if (sdd1_debug_on()) {
    static int n;
    if (n < 30) {
      ++n;
      fprintf(stderr, "[SDD1_CH_WRITE] ch%d $%04X=$%02X\n", ch, address, value);
    }
  }
  Sdd1CpuStream* c = &p->cpu[ch];
  switch (reg) {
    case 2: c->source = (c->source & ~0xFFu) | value; break;
    case 3: c->source = (c->source & ~0xFF00u) | (uint32_t)value << 8; break;
    case 4: c->source = (c->source & 0xFFFFu) | (uint32_t)value << 16; break;
    case 5: c->size = (uint16_t)((c->size & 0xFF00) | value); break;
    default: c->size = (uint16_t)((c->size & 0xFF) | value << 8); break;
  }
}

bool sdd1_cpu_read(Sdd1* p, uint32_t address, uint8_t* out) {
  if (!p) return false;
  const uint8_t en = p->r4800 & p->r4801;
  if (sdd1_debug_on()) {
    static int n;
    if (n < 20) {
      ++n;
      fprintf(stderr, "[SDD1_CPU_READ] addr=%06X en=$%02X r4800=$%02X r4801=$%02X\n", address, en,
              p->r4800, p->r4801);
    }
  }
  if (!en) return false;
  for (int ch = 0; ch < 8; ++ch) {
    Sdd1CpuStream* c = &p->cpu[ch];
    /* The match is on the exact address, so with a size of 3, three reads of the same source
       address return three successive bytes. */
    if (!(en >> ch & 1) || c->source != address) continue;
    if (!c->buffer) {
      const uint32_t n = c->size ? c->size : 65536u;
      c->buffer = sdd1_decode_new(p, address, n, NULL);
      if (!c->buffer) return false;
      c->length = n;
      c->position = 0;
      if (sdd1_debug_on()) {
        static int count;
        if (count < 10) {
          ++count;
          fprintf(stderr, "[SDD1_CPU_DECOMP] ch%d addr=%06X size=%u first16: ", ch, address, n);
          print_first16(c->buffer, n);
        }
      }
    }
    if (c->position < c->length) {
      *out = c->buffer[c->position++];
      if (c->position == c->length) {
        sdd1_close_cpu_stream(c);
        p->r4801 &= (uint8_t)~(1u << ch);
      }
      return true;
    }
    return false;
  }
  return false;
}
