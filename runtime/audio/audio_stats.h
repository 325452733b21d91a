/* Audio counters and the port event ring: where samples went (produced,
 * dropped, consumed, underflows, priming) and every value that crossed the
 * four CPU-SPC700 ports. Recording happens under the global lock; the
 * readers take it themselves. */
#ifndef QUILLON_AUDIO_AUDIO_STATS_H
#define QUILLON_AUDIO_AUDIO_STATS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AudioCompareAccum {
  uint64_t count;
  double sum_squares;
  double peak;
} AudioCompareAccum;

typedef struct AudioStats {
  uint64_t produced;
  uint64_t produced_cpu;   /* while the producer was 1 */
  uint64_t produced_audio; /* while the producer was 2 */
  uint64_t dropped;
  uint64_t drop_runs;
  uint64_t dropped_audible;
  uint64_t consumed;
  uint64_t output_frames;
  uint64_t underflows;
  uint64_t priming_blocks;
  uint64_t missing_frames;
  uint64_t consume_calls;
  uint64_t dsp_writes;
  uint64_t key_on_writes;
  uint32_t occupancy_high;
  uint32_t occupancy_last;
  uint64_t event_count;
  uint64_t reserved;
  uint64_t port_catch_ups;
  uint64_t port_bonus_clocks;
  uint8_t last_catch_up_live;
  uint8_t pad0[7];
  uint64_t sync_clocks_frame;
  uint64_t sync_clocks_port;
  uint64_t cpu_port_writes;
  uint64_t spc_port_reads;
  uint64_t spc_port_reads_new;
  uint64_t spc_port_writes;
  uint64_t cpu_port_reads_new;
  uint64_t overwrites[4];
  /* Kept for an external reference mix; nothing here feeds them. */
  AudioCompareAccum compare[4];
  uint64_t compare_first_mismatch_index;
  int16_t compare_first_mismatch_ours[2];
  int16_t compare_first_mismatch_ref[2];
  uint64_t compare_reserved;
} AudioStats;

typedef struct AudioEvent {
  uint64_t produced; /* produced count at the event */
  uint32_t frame;
  int16_t line;
  uint16_t dot;
  uint8_t kind;
  uint8_t port;
  uint8_t value;
  uint8_t zero;
} AudioEvent;

#define AUDIO_EVENT_RING_SIZE 65536
#define AUDIO_SAMPLE_HISTORY_FRAMES 65536

enum {
  AUDIO_EVENT_DSP_WRITE = 1,
  AUDIO_EVENT_DROP_RUN = 2,
  AUDIO_EVENT_CONSUME = 3,
  AUDIO_EVENT_CPU_PORT_WRITE = 4,
  AUDIO_EVENT_SPC_READ_NEW = 5,
  AUDIO_EVENT_SPC_WRITE_CHANGED = 6,
  AUDIO_EVENT_CPU_READ_NEW = 7,
  AUDIO_EVENT_LATCHED = 8,
};

/* Fills the frame number, beam line and dot of an event. */
typedef void (*AudioBeamSourceFn)(uint32_t* frame, int16_t* line, uint16_t* dot);

/* Recording (the caller holds the global lock). */
void audio_stats_produce(int16_t left, int16_t right, bool dropped, uint32_t fill);
void audio_stats_dsp_write(uint8_t reg, uint8_t value);
void audio_stats_consume(uint32_t read_count_before, uint32_t frames, uint32_t fill_after);
void audio_stats_output_frames(uint32_t frames, uint32_t fill);
void audio_stats_underflow(uint32_t fill, uint32_t missing_frames);
void audio_stats_priming(uint32_t fill);
void audio_stats_set_producer(int producer);
void audio_stats_port_touch(int live, uint64_t bonus_clocks);
void audio_stats_sync_clocks(int frame_boundary, uint64_t clocks);
void audio_stats_cpu_port_write(uint8_t port, uint8_t value);
void audio_stats_cpu_port_read(uint8_t port, uint8_t value);
void audio_stats_port_latched(uint8_t port, uint8_t value);
void audio_stats_spc_port_read(uint8_t port, uint8_t value);
void audio_stats_spc_port_write(uint8_t port, uint8_t value);
void audio_stats_set_beam_source(AudioBeamSourceFn fn);

/* Reading (each takes the global lock). */
void audio_stats_snapshot(AudioStats* out);
/* Copies up to count stereo frames of the sample history from produced
 * index first into buffer and returns how many; a span that starts before
 * the oldest retained index (or at the produced count) gives 0. Writes the
 * oldest retained index and the produced count (either may be null). */
uint32_t audio_stats_produced(uint64_t first, uint32_t count, int16_t* buffer,
                              uint64_t* oldest, uint64_t* produced);
/* Copies events numbered from max(first, oldest retained) up to the total,
 * at most max_n; returns the number copied. */
uint32_t audio_stats_events(uint64_t first, uint32_t max_n, AudioEvent* out, uint64_t* oldest,
                            uint64_t* total);

/* Unreferenced readers kept with the counters. */
uint64_t audio_stats_event_count(void);
uint64_t audio_stats_reserved(void);
int audio_stats_unused_query(void); /* -1 */
void audio_stats_compare(AudioCompareAccum out[4]);
uint32_t audio_stats_largest_consume(void); /* at least 534 */
void audio_stats_produced_consumed(uint64_t* produced, uint64_t* consumed);
uint64_t audio_stats_now_ns(void);

/* The millisecond clock of the statistics line (null: monotonic). */
typedef uint64_t (*AudioStatsClockFn)(void);
void audio_stats_set_clock(AudioStatsClockFn fn);

/* Crash-report probes (empty). */
void audio_probe_dma_trigger(int channel);
void audio_probe_frame(void);
void audio_probe_interrupt(void);
void audio_probe_spare(void);

#ifdef __cplusplus
}
#endif

#endif
