/* The S-DD1's save state: the registers and each DMA stream's record, then
 * each channel's CPU stream (source, size, enabled, bytes read) and each DMA
 * stream's consumed count, so a restore continues a stream exactly. The
 * buffers themselves are rebuilt on load by decoding their source again. */
#include <string.h>

#include "runtime/coproc/sdd1/sdd1.h"
#include "runtime/coproc/sdd1/sdd1_internal.h"

typedef struct Sdd1Saved {
  uint8_t regs[6];
  struct {
    uint8_t armed;
    uint32_t source, input, remaining;
    uint8_t decoded;
    uint32_t consumed;
  } dma[8];
  struct {
    uint32_t source;
    uint16_t size;
    uint8_t enabled;
    uint32_t read;
  } cpu[8];
} Sdd1Saved;

static void capture(const Sdd1* p, Sdd1Saved* v) {
  v->regs[0] = p->r4800;
  v->regs[1] = p->r4801;
  memcpy(&v->regs[2], p->bank, 4);
  for (int ch = 0; ch < 8; ++ch) {
    v->dma[ch].armed = p->dma[ch].armed;
    v->dma[ch].source = p->dma[ch].source;
    v->dma[ch].input = p->dma[ch].input;
    v->dma[ch].remaining = p->dma[ch].remaining;
    v->dma[ch].decoded = p->dma[ch].decoded;
    v->dma[ch].consumed = p->dma[ch].position;
    v->cpu[ch].source = p->cpu[ch].source;
    v->cpu[ch].size = p->cpu[ch].size;
    v->cpu[ch].enabled = p->cpu[ch].enabled;
    v->cpu[ch].read = p->cpu[ch].buffer ? p->cpu[ch].position : 0;
  }
}

/* Frees every buffer and rebuilds the partly read ones; counts a damaged
 * file could give beyond a block are not trusted. */
static void apply(Sdd1* p, const Sdd1Saved* v) {
  p->r4800 = v->regs[0];
  p->r4801 = v->regs[1];
  for (int i = 0; i < 4; ++i) p->bank[i] = v->regs[2 + i] & 0x8F;
  for (int ch = 0; ch < 8; ++ch) {
    Sdd1DmaStream* d = &p->dma[ch];
    sdd1_free_dma_buffer(d);
    d->armed = v->dma[ch].armed ? 1 : 0;
    d->source = v->dma[ch].source & 0xFFFFFF;
    d->input = v->dma[ch].input & 0xFFFFFF;
    d->remaining = v->dma[ch].remaining > 65536u ? 65536u : v->dma[ch].remaining;
    d->decoded = v->dma[ch].decoded ? 1 : 0;
    if (d->decoded && d->armed && d->remaining) {
      /* The block held the bytes still to come plus those consumed. */
      uint64_t n = (uint64_t)d->remaining + v->dma[ch].consumed;
      if (n > 65536u) n = 65536u;
      d->buffer = sdd1_decode_new(p, d->source, (uint32_t)n, NULL);
      if (d->buffer) {
        d->length = (uint32_t)n;
        d->position = v->dma[ch].consumed < n ? v->dma[ch].consumed : (uint32_t)n;
      } else {
        d->armed = 0;
        p->r4801 &= (uint8_t)~(1u << ch);
      }
    }
    Sdd1CpuStream* c = &p->cpu[ch];
    sdd1_close_cpu_stream(c);
    c->source = v->cpu[ch].source & 0xFFFFFF;
    c->size = v->cpu[ch].size;
    c->enabled = v->cpu[ch].enabled ? 1 : 0;
    const uint32_t n = c->size ? c->size : 65536u;
    if (v->cpu[ch].read && v->cpu[ch].read < n) {
      c->buffer = sdd1_decode_new(p, c->source, n, NULL);
      if (c->buffer) {
        c->length = n;
        c->position = v->cpu[ch].read;
      }
    }
  }
}

void sdd1_serialize(Sdd1* p, StateStream* s) {
  if (!p) return;
  Sdd1Saved v;
  memset(&v, 0, sizeof v);
  if (s->writing) capture(p, &v);
  state_transfer(s, v.regs, sizeof v.regs);
  for (int ch = 0; ch < 8; ++ch) {
    state_transfer(s, &v.dma[ch].armed, 1);
    state_transfer(s, &v.dma[ch].source, 4);
    state_transfer(s, &v.dma[ch].input, 4);
    state_transfer(s, &v.dma[ch].remaining, 4);
    state_transfer(s, &v.dma[ch].decoded, 1);
  }
  for (int ch = 0; ch < 8; ++ch) {
    state_transfer(s, &v.cpu[ch].source, 4);
    state_transfer(s, &v.cpu[ch].size, 2);
    state_transfer(s, &v.cpu[ch].enabled, 1);
    state_transfer(s, &v.cpu[ch].read, 4);
  }
  for (int ch = 0; ch < 8; ++ch) state_transfer(s, &v.dma[ch].consumed, 4);
  if (state_stream_loads(s)) apply(p, &v);
}
