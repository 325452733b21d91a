/* The DSP-1's share of the save state: seven blocks in a fixed order, each
 * packed field by field in little-endian order, and unpacked only when the
 * stream really loads (a validating dry run changes nothing). */
#include <string.h>

#include "runtime/coproc/dsp1/dsp1.h"

_Static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
               "the command-level block is saved as it lies in memory");

#define DSP1_RAM_BLOCK 512
#define DSP1_REGISTER_BLOCK 76

static void put16(uint8_t* b, unsigned* at, uint16_t v) {
  b[(*at)++] = (uint8_t)v;
  b[(*at)++] = (uint8_t)(v >> 8);
}
static uint16_t get16(const uint8_t* b, unsigned* at) {
  const uint16_t v = (uint16_t)(b[*at] | b[*at + 1] << 8);
  *at += 2;
  return v;
}

/* The registers' u16 fields in block order after SP and its pad byte. */
static void register_words(Dsp1* d, uint16_t* w[11]) {
  uint16_t* const order[11] = {&d->si, &d->so, &d->k, &d->l,  &d->m, &d->n,
                               &d->a,  &d->b,  &d->tr, &d->trb, &d->dr};
  memcpy(w, order, sizeof order);
}

/* A loaded block comes from a file: keep the word counts and byte indices
 * inside the word arrays they index. */
static void bound_indices(Dsp1HleState* h) {
  if (h->inputCount > 7) h->inputCount = 7;
  if (h->outputCount > 4) h->outputCount = 4;
  if (h->inputIndex > 2 * h->inputCount) h->inputIndex = (uint8_t)(2 * h->inputCount);
  if (h->outputIndex > 2 * h->outputCount) h->outputIndex = (uint8_t)(2 * h->outputCount);
}

static void pack_registers(Dsp1* d, uint8_t* b) {
  unsigned at = 0;
  for (int i = 0; i < 16; i++) put16(b, &at, d->stack[i]);
  put16(b, &at, d->pc);
  put16(b, &at, d->rp);
  put16(b, &at, d->dp);
  b[at++] = d->sp;
  b[at++] = 0;
  uint16_t* w[11];
  register_words(d, w);
  for (int i = 0; i < 11; i++) put16(b, &at, *w[i]);
  memcpy(b + at, d->flag, DSP1_FLAG_COUNT);
  at += DSP1_FLAG_COUNT;
  b[at++] = d->siAck;
  b[at++] = d->soAck;
  b[at++] = 0;
}

static void unpack_registers(Dsp1* d, const uint8_t* b) {
  unsigned at = 0;
  for (int i = 0; i < 16; i++) d->stack[i] = get16(b, &at);
  d->pc = get16(b, &at);
  d->rp = get16(b, &at);
  d->dp = get16(b, &at);
  d->sp = b[at];
  at += 2;
  uint16_t* w[11];
  register_words(d, w);
  for (int i = 0; i < 11; i++) *w[i] = get16(b, &at);
  memcpy(d->flag, b + at, DSP1_FLAG_COUNT);
  at += DSP1_FLAG_COUNT;
  d->siAck = b[at++];
  d->soAck = b[at++];
  /* The pointers hold only the chip's widths (they index the arrays). */
  d->pc &= 0x7FF;
  d->rp &= 0x3FF;
  d->dp &= 0xFF;
  d->sp &= 0xF;
}

void dsp1_serialize(Dsp1* d, StateStream* s) {
  if (!d || !s) return;
  uint8_t ram[DSP1_RAM_BLOCK];
  unsigned at = 0;
  for (int i = 0; i < 256; i++) put16(ram, &at, d->dataRam[i]);
  uint8_t regs[DSP1_REGISTER_BLOCK];
  pack_registers(d, regs);
  uint8_t flag_a[DSP1_ACC_FLAG_COUNT], flag_b[DSP1_ACC_FLAG_COUNT];
  memcpy(flag_a, d->flagA, sizeof flag_a);
  memcpy(flag_b, d->flagB, sizeof flag_b);
  int64_t budget = d->budget;
  uint32_t remainder = d->remainder;
  Dsp1HleState hle = d->hle;

  state_transfer(s, ram, sizeof ram);
  state_transfer(s, regs, sizeof regs);
  state_transfer(s, flag_a, sizeof flag_a);
  state_transfer(s, flag_b, sizeof flag_b);
  state_transfer(s, &budget, sizeof budget);
  state_transfer(s, &remainder, sizeof remainder);
  state_transfer(s, &hle, sizeof hle);
  if (!state_stream_loads(s)) return;

  at = 0;
  for (int i = 0; i < 256; i++) d->dataRam[i] = get16(ram, &at);
  unpack_registers(d, regs);
  memcpy(d->flagA, flag_a, sizeof flag_a);
  memcpy(d->flagB, flag_b, sizeof flag_b);
  /* A run always spends its budget, so a saved one is never positive; one
   * from a damaged file would run the chip for ages in a single catch-up. */
  d->budget = budget > 0 ? 0 : budget;
  d->remainder = remainder;
  d->hle = hle;
  bound_indices(&d->hle);
}
