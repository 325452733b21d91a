/* Whole-block decoders for tools; the machine never calls them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/sdd1/sdd1.h"
#include "runtime/coproc/sdd1/sdd1_debug.h"
#include "runtime/coproc/sdd1/sdd1_decoder.h"
#include "runtime/coproc/sdd1/sdd1_internal.h"

/* A block of memory; bytes past its end read as 0. */
typedef struct Span {
  /* Borrowed, not owned: the memory must stay allocated until decoding ends. */
  const uint8_t* data;
  uint32_t size;
} Span;

static uint8_t span_byte(void* context, uint32_t position) {
  const Span* s = (const Span*)context;
  return position < s->size ? s->data[position] : 0;
}

/* No size is known here, so the caller's block must hold every byte the decoder asks for. */
static uint8_t memory_byte(void* context, uint32_t position) {
  return ((const uint8_t*)context)[position];
}

/* A block decodes at most 65,535 bytes here, and the count says how many. */
static uint32_t block_count(uint32_t count, uint32_t capacity) {
  uint32_t n = count < capacity ? count : capacity;
  /* Without the cap, the callers' cast to uint16_t would turn 70,000 into 4,464 while 70,000 was
     returned. */
  return n > 65535u ? 65535u : n;
}

uint32_t sdd1_decompress_at(Sdd1* p, uint32_t source, uint32_t count, uint8_t* out,
                            uint32_t capacity) {
  if (!p || !p->rom || !out || !count || !capacity) return 0;
  const uint32_t n = block_count(count, capacity);
  Sdd1Decoder d;
  sdd1_decoder_init(&d, sdd1_input_byte, p, source & 0xFFFFFF, (uint16_t)n);
  sdd1_decode_block(&d, out);
  return n;
}

/* Unlike sdd1_decompress_at, which reads its input through the bank mapping, this maps only the
   start address and then reads the ROM image in a straight line from a zero-padded copy. */
uint32_t sdd1_decompress_rom(Sdd1* p, uint32_t source, uint32_t count, uint8_t* out,
                             uint32_t capacity) {
  if (!p || !p->rom || !out || !count || !capacity) return 0;
  const uint32_t n = block_count(count, capacity);
  const int64_t at = sdd1_map(p, source & 0xFFFFFF);
  const uint32_t from = at < 0 ? 0 : (uint32_t)at;
  /* A count of 1,000 with a capacity of 600 gives 856 bytes of input; reads beyond them return 0
     through span_byte. */
  const uint32_t want = (count < capacity ? count : capacity) + 256u;
  uint8_t* scratch = (uint8_t*)calloc(1, want);
  if (!scratch) return 0;
  if (from < p->rom_size) {
    /* When the ROM ends early, only what is left is copied and calloc's zeros fill the rest. */
    const uint32_t have = p->rom_size - from < want ? p->rom_size - from : want;
    memcpy(scratch, p->rom + from, have);
  }
  Span span = {scratch, want};
  Sdd1Decoder d;
  sdd1_decoder_init(&d, span_byte, &span, 0, (uint16_t)n);
  sdd1_decode_block(&d, out);
  free(scratch);
  return n;
}

/* A length of 0 decodes 65,536 bytes, so out must have room for them. */
void sdd1_decompress_buffer(uint8_t* out, const uint8_t* in, uint16_t length) {
  if (!out || !in) return;
  Sdd1Decoder d;
  sdd1_decoder_init(&d, memory_byte, (void*)in, 0, length);
  sdd1_decode_block(&d, out);
  if (sdd1_debug_on()) {
    static int count;
    if (count < 10) {
      ++count;
      const uint32_t n = length ? length : 65536u;
      fprintf(stderr, "[SDD1_DECOMP_TEST] len=%d first16: ", (int)n);
      for (uint32_t i = 0; i < n && i < 16; ++i) fprintf(stderr, "%02X ", out[i]);
      fputc('\n', stderr);
    }
  }
}
