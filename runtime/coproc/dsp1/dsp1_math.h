/* The DSP-1's command set at the command level: the command table, the
 * fixed-point helpers and the formulas of every command, computed in the
 * chip's own formats (16-bit two's-complement words, fractions of 32768,
 * angles with 0x8000 = half a turn). Pure computation; the only platform
 * call is the C library's sine. */
#ifndef QUILLON_COPROC_DSP1_MATH_H
#define QUILLON_COPROC_DSP1_MATH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The projection state that command 0x02 fills and 0x06/0x0A read: P0-P17,
 * then the valid byte and a zero byte (38 bytes, saved raw). */
typedef struct Dsp1Projection {
  int16_t p[18];
  uint8_t valid;
  uint8_t zero;
} Dsp1Projection;

/* 1 and the word counts for a known command byte (either pointer may be
 * null), 0 otherwise. */
int dsp1_command_sizes(uint8_t command, int* inputs, int* outputs);

/* Runs one command. Sets *output_count to 0 first; 1 on success with the
 * table's output count, 0 when the command is unknown, the counts or
 * pointers do not fit, or the command refuses its inputs. */
int dsp1_hle_execute(Dsp1Projection* projection, uint8_t command, const int16_t* inputs,
                     int input_count, int16_t* outputs, int output_capacity, int* output_count);
/* The same without a projection state: 0x02, 0x06 and 0x0A fail. */
int dsp1_run_command(uint8_t command, const int16_t* inputs, int input_count, int16_t* outputs,
                     int output_capacity, int* output_count);

/* Fixed-point helpers. */
int16_t dsp1_sin_table(uint16_t x);
int16_t dsp1_sin(int16_t x);
int16_t dsp1_cos(int16_t x);
/* Shifts v left until bit 14 differs from the sign (at most 15 places);
 * *e drops by the shift. */
void dsp1_normalize16(int16_t v, int16_t* m, int16_t* e);
void dsp1_normalize32(int32_t v, int16_t* m, int16_t* n);
int16_t dsp1_denormalize(int16_t m, int16_t e);
/* The reciprocal of a * 2^b as (coefficient, exponent). */
void dsp1_inverse(int16_t a, int16_t b, int16_t* coefficient, int16_t* exponent);
uint64_t dsp1_isqrt64(uint64_t v);

#ifdef __cplusplus
}
#endif

#endif
