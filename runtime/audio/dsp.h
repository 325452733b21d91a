/* The S-DSP: eight BRR voices with pitch, envelopes, noise, pitch modulation
 * and an echo unit with an 8-tap FIR, reading and writing the APU's ARAM and
 * producing one signed 16-bit stereo frame per 32 SPC cycles (32,040 Hz) into
 * an 8,192-frame output ring.
 *
 * Two models produce the samples. The native mixer computes a whole sample
 * per call (dsp_run, called by the APU at every 32-cycle boundary). The step
 * core is the cycle-accurate fallback: one dsp_step per SPC cycle; it takes
 * over only when a restored state asks for it (dsp_step_core_active).
 *
 * Every operation runs under the global lock; the ring functions are what
 * the host output calls, under the same lock. */
#ifndef QUILLON_AUDIO_DSP_H
#define QUILLON_AUDIO_DSP_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DSP_RING_FRAMES 8192u
#define DSP_STEP_CORE_STATE_SIZE 588u
/* Bytes of the saved block that runs from the register file to the end of
 * the object, and of the block of snapshots and the current miss record. */
#define DSP_MAIN_BLOCK_SIZE 33680u
#define DSP_MISS_BLOCK_SIZE 128u

typedef struct DspFrame {
  int16_t left;
  int16_t right;
} DspFrame;

/* Byte image of the output ring, carried in the save state's runtime record. */
typedef struct DspRingSnapshot {
  DspFrame frames[DSP_RING_FRAMES];
  uint32_t write_count;
  uint32_t read_count;
} DspRingSnapshot;

/* One record of a BRR refresh or a coverage miss. */
typedef struct DspMissRecord {
  uint64_t sample_index;
  uint16_t block_address;
  uint16_t envelope_level;
  uint8_t voice;
  uint8_t groups_read;
  uint8_t envelope_mode;
  uint8_t flags_before;
  uint8_t flags_after;
  uint8_t old_bytes[9];
  uint8_t new_bytes[9];
  int32_t frame;
} DspMissRecord; /* 40 bytes */

/* Per-voice state of the native mixer. */
typedef struct DspVoice {
  uint16_t pitch;         /* 14 bits */
  uint16_t pitch_counter; /* 4.12 position within the current block */
  uint16_t last_step;
  uint8_t pmon;
  uint8_t srcn;
  int16_t samples[19];    /* 3 of history, then the 16 of the current block */
  uint16_t brr_address;   /* of the next block */
  uint8_t header_flags;   /* of the current block: end bit 0, loop bit 1 */
  uint8_t non;
  int16_t filter_history[2];
  uint16_t attack_period;
  uint16_t decay_period;
  uint16_t sustain_period;
  uint16_t gain_period;
  uint16_t envelope_counter; /* per-voice counter mode */
  uint16_t sustain_level;
  uint16_t direct_gain_level;
  uint16_t envelope_level;   /* 0..2047 */
  uint8_t envelope_mode;     /* DSP_ENV_* */
  uint8_t use_gain;          /* ADSR1 bit 7 clear */
  uint8_t gain_shape;        /* GAIN bits 5-6 */
  uint8_t direct_gain;       /* GAIN bit 7 clear */
  uint8_t kon_pending;
  uint8_t koff;
  int16_t output;
  int8_t voll;
  int8_t volr;
  uint8_t eon;
  uint8_t reserved[7];
} DspVoice; /* 88 bytes */

enum { DSP_ENV_ATTACK = 0, DSP_ENV_DECAY = 1, DSP_ENV_SUSTAIN = 2, DSP_ENV_RELEASE = 4 };

/* Globals of the native mixer. */
typedef struct DspNativeGlobals {
  uint16_t table_base;   /* DIR x 256 */
  uint8_t poll_parity;   /* KON/KOFF are polled on every other sample */
  uint8_t mute;          /* FLG bit 6 */
  uint8_t soft_reset;    /* FLG bit 7 */
  int8_t mvoll, mvolr;
  uint8_t echo_write_enable; /* FLG bit 5 clear */
  int16_t noise;         /* 15-bit value kept sign-extended */
  uint16_t noise_period;
  uint16_t noise_counter;
  int8_t evoll, evolr, efb;
  uint8_t fir_index;
  uint16_t echo_base;    /* ESA x 256 */
  uint16_t echo_length;  /* in 4-byte frames */
  uint16_t echo_countdown;
  uint16_t echo_position;
  int8_t fir[8];
  int16_t fir_left[8];
  int16_t fir_right[8];
  uint8_t reserved[6];
} DspNativeGlobals; /* 72 bytes */

/* The step core's state: the cycle-accurate model's registers, latches,
 * voice and echo state, saved as one block. Offsets are fixed (the save
 * state's validating stream checks bytes 128, 230 and 255 + 44 v). */
typedef struct DspStepVoice {
  int32_t envelope;
  int32_t hidden_envelope;
  int32_t interp_position;
  uint8_t envelope_mode; /* 0 release, 1 attack, 2 decay, 3 sustain */
  uint8_t reserved;
  uint16_t brr_address;
  uint8_t brr_offset;
  uint8_t kon_delay;
  uint8_t envx_output;
  uint8_t ring_position; /* 0, 4 or 8 */
  int16_t ring[12];
} DspStepVoice; /* 44 bytes */

typedef struct DspStepCore {
  uint8_t regs[128];
  uint8_t step;
  uint8_t reserved0;
  uint16_t counter;
  int32_t noise;
  uint8_t outx_buffer, envx_buffer, endx_buffer, reserved1;
  int32_t voice_output;
  int32_t main_left, main_right;
  int32_t pitch;
  uint16_t dir_address;
  uint16_t next_brr_address;
  uint8_t dir, non, pmon, eon;
  uint8_t kon, new_kon, koff, parity;
  uint8_t srcn, brr_header, brr_byte, looped;
  uint8_t adsr1;
  uint8_t reserved2[3];
  int32_t echo_out_left, echo_out_right, echo_in_left, echo_in_right;
  int16_t echo_history[8][2];
  uint16_t echo_pointer;
  uint16_t echo_length;
  uint16_t echo_offset;
  uint8_t echo_history_index;
  uint8_t esa;
  uint8_t echo_write_enable;
  uint8_t skip_noise_once;
  uint8_t skip_echo_until_30;
  uint8_t reserved3;
  DspStepVoice voices[8];
} DspStepCore; /* 588 bytes */

/* The saved block of BRR snapshots, the coverage-miss state and the current
 * record. */
typedef struct DspMissBlock {
  uint8_t block_snapshot[8][9];
  uint8_t block_loaded;   /* bit per voice */
  uint8_t coverage_miss;  /* 0 native; bit 7 hand-over due; 1..127 step core */
  uint8_t miss_voice;
  uint8_t reserved[5];
  uint64_t samples;       /* produced by this Dsp */
  DspMissRecord current;
} DspMissBlock; /* 128 bytes */

typedef struct ShadowMixer ShadowMixer;

typedef struct Dsp {
  uint8_t* aram; /* the owning Apu's */
  uint8_t speculative;
  uint8_t fallback_reported;
  DspMissRecord last_handover;
  ShadowMixer* shadow; /* null: off */
  uint8_t kon_delay[8];
  uint32_t global_counter;
  uint8_t endx_pending[8];
  /* The mixer's volumes by voice (left, right, and the same two again when
   * EON is set, else 0), derived from the voice fields whenever they change
   * or are loaded; not saved. */
  int16_t mix_volume[8][4];
  /* The FIR taps rotated to the history slots: [s][j] = tap (j - s) & 7,
   * for s the slot of the oldest sample; derived like mix_volume. */
  int16_t fir_rotated[8][8];
  /* EVOLL, EVOLR, EFB, EFB: what the filter output is scaled by for the
   * two main channels and the two echo writes; then MVOLL, MVOLR, 128, 128
   * for the mix (the echo lanes pass unchanged). Derived like mix_volume. */
  int16_t output_volume[8];
  /* Bit v set: voice v (1-7) has pitch modulation; voice v is on noise.
   * Derived like mix_volume. */
  uint8_t pmon_voices;
  uint8_t non_voices;
  DspStepCore step_core;
  DspMissBlock miss;
  /* From here to the end: the main saved block. */
  uint8_t registers[128];
  DspVoice voices[8];
  DspNativeGlobals g;
  DspFrame ring[DSP_RING_FRAMES];
  uint32_t ring_write;
  uint32_t ring_read;
} Dsp;

Dsp* dsp_create(uint8_t* aram);
void dsp_free(Dsp* d);
void dsp_reset(Dsp* d);

/* One output sample (native mixer), or 32 step-core steps once the step
 * core has taken over. The APU calls it at every 32-cycle boundary. */
void dsp_run(Dsp* d);
/* One SPC cycle of the step core. */
void dsp_step(Dsp* d);
/* True while the step core produces the samples: the APU then calls
 * dsp_step once per SPC cycle instead of dsp_run once per 32. */
bool dsp_step_core_active(Dsp* d);

/* $F3 writes and reads (register = DSP address; reads take it & $7F;
 * writes of $80-$FF do nothing). While the step core runs, reads come from
 * its register copy, which it keeps current. */
void dsp_write(Dsp* d, uint8_t reg, uint8_t value);
uint8_t dsp_read(Dsp* d, uint8_t reg);

/* Saves or loads the state (inside the APU's state). */
void dsp_state(Dsp* d, StateStream* s);

/* Output ring, all under the global lock. */
uint32_t dsp_ring_fill(const Dsp* d);
DspFrame dsp_ring_peek(const Dsp* d, uint32_t offset); /* frame at read + offset */
/* Consumes min(n, fill) frames; returns how many. */
uint32_t dsp_ring_advance(Dsp* d, uint32_t n);
/* Copies up to n frames out and consumes them; returns how many. */
uint32_t dsp_ring_read(Dsp* d, DspFrame* out, uint32_t n);
/* Drops the oldest frames so that at most n remain; returns how many went. */
uint32_t dsp_ring_drop_to(Dsp* d, uint32_t n);
uint32_t dsp_ring_write_count(const Dsp* d);
void dsp_ring_set_write(Dsp* d, uint32_t count); /* never below the read count */
void dsp_ring_save(const Dsp* d, DspRingSnapshot* out);
void dsp_ring_load(Dsp* d, const DspRingSnapshot* in);

/* Run-ahead frames: no ring writes, statistics or records while set. */
void dsp_set_speculative(Dsp* d, bool on);

/* Step-core steps run by this process. */
uint64_t dsp_reference_clocks(void);
/* The "quillon_audio_services" exit line. */
void audio_services_report(FILE* f);

/* First use: refuses the retired per-clock switch (exit 2) and names the
 * provider once. dsp_step_core_active calls it. */
void dsp_provider_check(void);

/* Step core (the Dsp's fallback model). */
void dsp_step_core_reset(Dsp* d);
void dsp_step_core_handover(Dsp* d);
void dsp_step_core_write(Dsp* d, uint8_t reg, uint8_t value);
void dsp_note_fallback(Dsp* d);

/* Seams to the services the S-DSP reports to. Null members are skipped, so
 * the S-DSP runs alone in tests; the program installs the real functions.
 *   note_fallback: the execution-mode report's fall-back counter;
 *   frame_number: the current video frame, for records (0 when null);
 *   stats_*: the audio statistics (produce per sample, register writes,
 *   ring consumption). */
typedef struct DspServices {
  uint32_t (*note_fallback)(const char* name);
  int (*frame_number)(void);
  void (*stats_produce)(int16_t left, int16_t right, bool dropped, uint32_t fill);
  void (*stats_dsp_write)(uint8_t reg, uint8_t value);
  void (*stats_consume)(uint32_t read_before, uint32_t frames, uint32_t fill_after);
} DspServices;
extern DspServices dsp_services;

#ifdef __cplusplus
}
#endif

#endif
