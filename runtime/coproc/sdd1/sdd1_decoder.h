/* The S-DD1's decoder: eight Golomb-coded run generators of the more
 * probable bit, 32 adaptive contexts over a 33-state probability table, a
 * context model over each bit plane's previous bits and an output stage that
 * interleaves bit planes. Input comes through a byte-reader callback, so the
 * chip's bank mapping and plain memory serve alike. A stack record: nothing
 * is allocated. */
#ifndef QUILLON_COPROC_SDD1_DECODER_H
#define QUILLON_COPROC_SDD1_DECODER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The input byte at `position`. */
typedef uint8_t (*Sdd1ByteReader)(void* context, uint32_t position);

typedef struct Sdd1Decoder {
  Sdd1ByteReader read;
  void* context;
  uint32_t position;
  uint8_t bit_count;
  uint8_t mps_count[8];
  uint8_t lps_ind[8];
  uint8_t ctx_status[32];
  uint8_t ctx_mps[32];
  uint8_t bitplane_type;
  uint8_t context_bits_info;
  uint8_t curr_bitplane;
  uint16_t prev_bits[8];
  uint16_t bit_number;
  uint16_t length; /* 0 means 65,536 */
  uint8_t trace;   /* QUILLON_SDD1_DEBUG: the per-bit lines */
} Sdd1Decoder;

/* One row of the probability table. */
typedef struct Sdd1State {
  uint8_t code, next_mps, next_lps;
} Sdd1State;

extern const Sdd1State sdd1_state_table[33];
/* The run-count table, indexed by a codeword shifted right. */
extern const uint8_t* sdd1_run_count_table(void);

void sdd1_decoder_init(Sdd1Decoder* d, Sdd1ByteReader read, void* context, uint32_t start,
                       uint16_t length);
/* One decoded bit. */
uint8_t sdd1_decode(Sdd1Decoder* d);
/* Writes `length` bytes (0 meaning 65,536). */
void sdd1_decode_block(Sdd1Decoder* d, uint8_t* out);

#ifdef __cplusplus
}
#endif

#endif
