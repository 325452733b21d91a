/* Shared between the native mixer and the step core of the S-DSP. */
#ifndef QUILLON_AUDIO_DSP_INTERNAL_H
#define QUILLON_AUDIO_DSP_INTERNAL_H

#include "runtime/audio/dsp.h"

#define DSP_PROVIDER_NAME "native-sample-mixer"

typedef struct DspKnobs {
  uint8_t kon_delay;     /* samples of silence after key-on */
  int endx_at;           /* sample index of the end block that sets ENDX; < 0: on leaving it */
  bool global_counter;   /* rate periods fire from the global counter */
} DspKnobs;
const DspKnobs* dsp_knobs(void);

enum { DSP_RECORD_LIVE = 0, DSP_RECORD_MISS = 1 };

typedef struct DspRecordList {
  uint32_t count;
  DspMissRecord records[16];
} DspRecordList;

/* Process-wide, for the exit report. */
typedef struct DspCounters {
  uint64_t sample_calls;
  uint64_t reference_clocks;
  uint64_t transitions;
  uint64_t live_refreshes;
  uint64_t silent_refreshes;
  DspRecordList live;
  DspRecordList misses;
} DspCounters;
extern DspCounters dsp_counters;

void dsp_note_record(int kind, const DspMissRecord* r);
/* Stores a frame unless the ring is full and reports it to the statistics. */
void dsp_ring_push(Dsp* d, int left, int right);
/* Decodes groups first_group..3 of a 9-byte BRR block into samples[3..18],
 * with samples[1..2] (and the groups before) as the filter history. */
void dsp_brr_decode(int16_t* samples, const uint8_t* block, int first_group);

/* Brings a loaded step-core state into the ranges its arithmetic assumes. */
void dsp_step_core_after_load(Dsp* d);

#endif
