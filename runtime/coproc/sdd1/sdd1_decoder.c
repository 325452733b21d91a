/* The S-DD1's adaptive binary decoder (see sdd1_decoder.h). */
#include "runtime/coproc/sdd1/sdd1_decoder.h"

#include "runtime/coproc/sdd1/sdd1_debug.h"

#include <stdio.h>
#include <string.h>

/* The first column is the code number, whose full run is 2^code bits. State 0 leads to 25, and
   states 25-32 climb one code per step, a quick start that no other state leads back to. */
const Sdd1State sdd1_state_table[33] = {
    {0, 25, 25}, {0, 2, 1},   {0, 3, 1},   {0, 4, 2},   {0, 5, 3},   {1, 6, 4},   {1, 7, 5},
    {1, 8, 6},   {1, 9, 7},   {2, 10, 8},  {2, 11, 9},  {2, 12, 10}, {2, 13, 11}, {3, 14, 12},
    {3, 15, 13}, {3, 16, 14}, {3, 17, 15}, {4, 18, 16}, {4, 19, 17}, {5, 20, 18}, {5, 21, 19},
    {6, 22, 20}, {6, 23, 21}, {7, 24, 22}, {7, 24, 23}, {0, 26, 1},  {1, 27, 2},  {2, 28, 4},
    {3, 29, 8},  {4, 30, 12}, {5, 31, 16}, {6, 32, 18}, {7, 24, 22},
};

/* Entry i (i >= 1, k its highest set bit) is the k-bit reversal of
 * (2^k - 1) XOR (i - 2^k): the count of more probable bits a codeword's
 * low bits give before the less probable one. */
static uint8_t g_run_count[256];
/* read_codeword indexes the table directly, so it must be built before the first bit is decoded;
   sdd1_decoder_init sees to that. */
static int g_run_count_ready;

const uint8_t* sdd1_run_count_table(void) {
  if (!g_run_count_ready) {
    g_run_count[0] = 0;
    for (unsigned i = 1; i < 256; ++i) {
      unsigned k = 0;
      while ((i >> (k + 1)) != 0) ++k;
      /* For i = 6, k is 2 and v is 3 XOR 2 = 1, which reversed over two bits gives a count of 2. */
      const unsigned v = ((1u << k) - 1) ^ (i - (1u << k));
      unsigned r = 0;
      for (unsigned b = 0; b < k; ++b)
        if (v & (1u << b)) r |= 1u << (k - 1 - b);
      g_run_count[i] = (uint8_t)r;
    }
    g_run_count_ready = 1;
  }
  return g_run_count;
}

void sdd1_decoder_init(Sdd1Decoder* d, Sdd1ByteReader read, void* context, uint32_t start,
                       uint16_t length) {
  memset(d, 0, sizeof *d);
  d->trace = (uint8_t)sdd1_debug_on();
  d->read = read;
  d->context = context;
  d->position = start;
  /* The header fills only the top four bits of the first byte; the codewords start in its low
     half, so position stays on it. */
  d->bit_count = 4;
  d->length = length;
  const uint8_t header = read(context, start);
  d->bitplane_type = header & 0xC0;
  d->context_bits_info = header & 0x30;
  /* step_plane runs before each bit, so these values are chosen to make its first step land on
     plane 0: 1 XOR 1, ((7 XOR 1) + 2) AND 7, and 3 XOR 3. The last type takes its plane from
     bit_number alone. */
  static const uint8_t first_plane[4] = {1, 7, 3, 0};
  d->curr_bitplane = first_plane[d->bitplane_type >> 6];
  (void)sdd1_run_count_table();
}

/* bit_number is still the count of bits already put out. The paired types alternate between two
   planes; after 128 bits, or 16 bytes, type $40 moves on to the next pair of four and type $80
   switches between planes 0/1 and 2/3. */
static inline void step_plane(Sdd1Decoder* d) {
  switch (d->bitplane_type) {
    case 0x00: d->curr_bitplane ^= 1; break;
    case 0x40:
      d->curr_bitplane ^= 1;
      if ((d->bit_number & 0x7F) == 0) d->curr_bitplane = (uint8_t)((d->curr_bitplane + 2) & 7);
      break;
    case 0x80: d->curr_bitplane ^= (d->bit_number & 0x7F) == 0 ? 3 : 1; break;
    default: d->curr_bitplane = (uint8_t)(d->bit_number & 7); break;
  }
}

/* Builds a context number below 32 from the plane's parity and its own earlier bits, the newest in
   bit 0. In rows of eight pixels, bits 6-8 are the neighbours in the row above. With info $00, an
   odd plane and history $181 give $10 + $0C + 1 = $1D. */
static inline uint8_t context_of(const Sdd1Decoder* d) {
  const unsigned p = d->prev_bits[d->curr_bitplane];
  unsigned c = (unsigned)(d->curr_bitplane & 1) << 4;
  switch (d->context_bits_info) {
    case 0x00: c |= ((p >> 5) & 0xE) | (p & 1); break;
    case 0x10: c |= ((p >> 5) & 0xC) | (p & 1); break;
    case 0x20: c |= ((p >> 5) & 6) | (p & 1); break;
    default: c |= ((p >> 5) & 0xC) | (p & 3); break;
  }
  return (uint8_t)c;
}

/* Reads one codeword and sets the run for this code: a 0 bit alone means a full run, a 1 bit is
   followed by `code` more bits that give a shorter run and its closing less probable bit. */
static inline __attribute__((always_inline)) void read_codeword(Sdd1Decoder* d, uint8_t code,
                                                                 const int trace) {
  const uint8_t byte0 = d->read(d->context, d->position);
  /* Moves the next unread bit to bit 7; bit_count is 0-7 on entry. */
  unsigned c = ((unsigned)byte0 << d->bit_count) & 0xFF;
  d->bit_count++;
  if (trace)
    fprintf(stderr,
            "[SDD1_GCR_DEBUG] byte_ptr=%u byte0=%02X bit_count=%u code_len=%u "
            "codeword_partial=%02X\n",
            d->position, byte0, d->bit_count, code, c);
  if (c & 0x80) {
    const uint8_t byte1 = d->read(d->context, d->position + 1);
    /* Fills the places the shift left empty. bit_count already includes the flag bit, hence 9 and
       not 8; from a byte boundary the shift is 8 and adds nothing. */
    c |= (unsigned)byte1 >> (9 - d->bit_count);
    d->bit_count = (uint8_t)(d->bit_count + code);
    /* For codes 0-7 the XOR equals 7 - code, which keeps the flag bit and the code's own bits.
       With code 2 and c = $B0 the index is 5, a run of one more probable bit before the less
       probable one. */
    const unsigned idx = c >> (code ^ 7);
    d->lps_ind[code] = 1;
    d->mps_count[code] = g_run_count[idx];
    if (trace) {
      fprintf(stderr,
              "[SDD1_GCR] byte0=%02X byte1=%02X bit_count=%u code_len=%u codeword=%02X ESCAPE\n",
              byte0, byte1, d->bit_count, code, c);
      fprintf(stderr, "[SDD1_GRC] code_num=%u codeword=%02X -> LPSind=1 MPScount=%u (table_idx=%u)\n",
              code, c, d->mps_count[code], idx);
    }
  } else {
    d->lps_ind[code] = 0;
    d->mps_count[code] = (uint8_t)(1u << code);
    if (trace) {
      fprintf(stderr, "[SDD1_GCR] byte0=%02X bit_count=%u code_len=%u codeword=%02X\n", byte0,
              d->bit_count, code, c);
      fprintf(stderr, "[SDD1_GRC] code_num=%u codeword=%02X -> LPSind=0 MPScount=%u\n", code, c,
              d->mps_count[code]);
    }
  }
  /* At most 8 + 7 = 15 bits are counted here, so a single byte step is enough. */
  if (d->bit_count >= 8) {
    d->position++;
    d->bit_count &= 7;
  }
}

/* `trace` is a constant at each call, so the quiet path carries no lines. */
static inline __attribute__((always_inline)) uint8_t decode_bit(Sdd1Decoder* d, const int trace) {
  step_plane(d);
  const uint8_t ctx = context_of(d);
  const uint8_t status = d->ctx_status[ctx];
  const uint8_t code = sdd1_state_table[status].code;
  const uint8_t mps = d->ctx_mps[ctx];

  /* Runs belong to the code, not to the context: contexts whose states share a code draw from the
     same run. Reading a codeword only when its run is used up keeps the codewords in the order the
     stream holds them. */
  const int need = d->mps_count[code] == 0 && d->lps_ind[code] == 0;
  if (trace)
    fprintf(stderr,
            "[SDD1_BG_PRE] code_num=%u MPScount(BEFORE)=%u LPSind(BEFORE)=%u "
            "will_call_getRunCount=%u\n",
            code, d->mps_count[code], d->lps_ind[code], need);
  if (need) read_codeword(d, code, trace);
  if (trace)
    fprintf(stderr, "[SDD1_BG_MID] code_num=%u MPScount(AFTER)=%u LPSind(AFTER)=%u\n", code,
            d->mps_count[code], d->lps_ind[code]);
  uint8_t bit;
  /* Here bit is 0 for the more probable value and 1 for the less probable, which comes only after
     the count has reached zero. */
  if (d->mps_count[code] > 0) {
    d->mps_count[code]--;
    bit = 0;
  } else {
    d->lps_ind[code] = 0;
    bit = 1;
  }
  /* A run with its less probable bit still pending has not ended, even at count zero. */
  const uint8_t end = d->mps_count[code] == 0 && d->lps_ind[code] == 0;
  if (trace) {
    fprintf(stderr, "[SDD1_BG_POST] code_num=%u MPScount=%u LPSind=%u -> bit=%u\n", code,
            d->mps_count[code], d->lps_ind[code], bit);
    fprintf(stderr, "[SDD1_BG] code_num=%u MPScount=%u LPSind=%u -> bit=%u endOfRun=%u\n", code,
            d->mps_count[code], d->lps_ind[code], bit, end);
    fprintf(stderr, "[SDD1_PEM] context=%u currStatus=%u code_num=%u currentMPS=%u bit=%u endOfRun=%u\n",
            ctx, status, code, mps, bit, end);
  }
  /* The state moves only at the end of a run, and only for the context that took its last bit. */
  if (end) {
    if (bit) {
      /* In states 0 and 1 a less probable bit also swaps which value counts as probable. The
         output below still uses the value read before the swap. */
      if (status < 2) d->ctx_mps[ctx] ^= 1;
      d->ctx_status[ctx] = sdd1_state_table[status].next_lps;
    } else {
      d->ctx_status[ctx] = sdd1_state_table[status].next_mps;
    }
  }
  const uint8_t out = mps ^ bit;
  if (trace)
    fprintf(stderr,
            "[SDD1_CM] bitplane_type=%02X contextBitsInfo=%02X bit_number=%u currBitplane=%u "
            "currContext=%u -> bit=%u\n",
            d->bitplane_type, d->context_bits_info, d->bit_number, d->curr_bitplane, ctx, out);
  d->prev_bits[d->curr_bitplane] = (uint16_t)(d->prev_bits[d->curr_bitplane] << 1 | out);
  d->bit_number++;
  return out;
}

uint8_t sdd1_decode(Sdd1Decoder* d) { return d->trace ? decode_bit(d, 1) : decode_bit(d, 0); }

static inline __attribute__((always_inline)) void decode_bytes(Sdd1Decoder* d, uint8_t* out,
                                                               const int trace) {
  const uint32_t n = d->length ? d->length : 65536u;
  /* This type cycles through planes 0-7 bit by bit, so each byte is one whole pixel with plane k
     in bit k. */
  if (d->bitplane_type == 0xC0) {
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t b = 0;
      for (unsigned k = 0; k < 8; ++k) b |= (uint8_t)(decode_bit(d, trace) << k);
      out[i] = b;
    }
    return;
  }
  /* The planes alternate, so two bytes grow together from bit 7 down, the even plane's first. An
     odd length still decodes the last pair in full and drops its second byte. */
  for (uint32_t i = 0; i < n; i += 2) {
    uint8_t a = 0, b = 0;
    for (unsigned m = 0x80; m; m >>= 1) {
      if (decode_bit(d, trace)) a |= (uint8_t)m;
      if (decode_bit(d, trace)) b |= (uint8_t)m;
    }
    out[i] = a;
    if (i + 1 < n) out[i + 1] = b;
  }
}

/* The buffer must hold the whole block, which is 65,536 bytes when length is 0. */
void sdd1_decode_block(Sdd1Decoder* d, uint8_t* out) {
  if (d->trace) decode_bytes(d, out, 1);
  else decode_bytes(d, out, 0);
}
