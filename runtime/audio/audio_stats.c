/*
 * Counts what passes through the audio path and keeps two rings, one of the latest produced sample
 * frames and one of the latest port events. Callers report frames, consumed blocks, DSP writes and
 * port traffic as they happen, and the recorders update one shared counter block without taking a
 * lock themselves. Its event count also advances for things the ring does not log, so it can run
 * ahead of the ring's own total. The snapshot, history and ring readers copy under the global lock
 * and address entries by free-running index. With statistics output switched on, producing a frame
 * also prints a line at most about once a second.
 */
#include "runtime/audio/audio_stats.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/audio/global_lock.h"

_Static_assert(sizeof(AudioStats) == 368, "AudioStats is a 368-byte block");

static AudioStats g_stats;
static AudioEvent g_ring[AUDIO_EVENT_RING_SIZE];
/* Never wraps to the ring size: the low bits pick the slot, which needs a power-of-two size, and
   the full value tells readers which entries are still held. */
static uint64_t g_ring_total;
static AudioBeamSourceFn g_beam;
static int g_producer;

/* Drop runs. */
static int g_drop_open;
/* Value of the event count when the current drop run began. */
static uint64_t g_drop_run_event;

/* Per-port bookkeeping. */
typedef struct PortBook {
  /* Set only by a nonzero latch and cleared by an SPC read; still set at the next latch, it means
     a value was replaced unseen. */
  uint8_t unread;
  /* Lets a repeat of the same value count as a new read, once per latch. */
  uint8_t latched_since_read;
  uint8_t spc_seen;
  uint8_t new_for_cpu;
  uint8_t cpu_seen;
  uint8_t spc_written;
} PortBook;
static PortBook g_port[4];

/* The once-a-second statistics line (QUILLON_AUDIO_STATS). */
static int g_out_checked;
static FILE* g_out;
static int g_out_header;
static int g_out_any;
static uint64_t g_out_last_ms;

/* The sample history: every produced frame (dropped ones too) by its
 * produced index, for the DSP capture's sample-span reads. */
static int16_t g_history[AUDIO_SAMPLE_HISTORY_FRAMES][2];

/* Starts at a floor of 534 frames and only ever grows. */
static uint32_t g_largest_consume = 534;
static AudioStatsClockFn g_clock;

static uint64_t monotonic_ms(void) {
  if (g_clock) return g_clock();
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void audio_stats_set_clock(AudioStatsClockFn fn) { g_clock = fn; }

/* Decides once and keeps the answer. Unset, empty or "0" means no output, "1" means stderr, and
   other text is a path opened for appending. If that open fails, the result stays NULL and output
   remains off. */
static FILE* stats_output(void) {
  if (!g_out_checked) {
    g_out_checked = 1;
    const char* v = getenv("QUILLON_AUDIO_STATS");
    if (!v || !*v || strcmp(v, "0") == 0) g_out = NULL;
    else if (strcmp(v, "1") == 0) g_out = stderr;
    else g_out = fopen(v, "a");
  }
  return g_out;
}

static void ring_event(uint8_t kind, uint8_t port, uint8_t value) {
  AudioEvent* e = &g_ring[g_ring_total & (AUDIO_EVENT_RING_SIZE - 1)];
  e->produced = g_stats.produced;
  e->frame = 0;
  e->line = 0;
  e->dot = 0;
  /* The position was zeroed first, so events logged before a beam source is set carry 0, 0, 0. */
  if (g_beam) g_beam(&e->frame, &e->line, &e->dot);
  e->kind = kind;
  e->port = port;
  e->value = value;
  e->zero = 0;
  g_ring_total++;
}

static void close_drop_run(void) { g_drop_open = 0; }

void audio_stats_produce(int16_t left, int16_t right, bool dropped, uint32_t fill) {
  if (dropped) {
    /* Consecutive dropped frames form one run until a kept frame, a DSP write or a consume closes
       it. Port events advance the count without closing it, so a very long run is split: one begun
       at count 100 is split once the count exceeds 524388. */
    if (!g_drop_open || g_stats.event_count - g_drop_run_event > 0x80000) {
      g_drop_open = 1;
      g_drop_run_event = g_stats.event_count;
      g_stats.drop_runs++;
      g_stats.event_count++; /* kind 2: counted, not logged */
    }
    g_stats.dropped++;
    /* The samples are promoted to int, so abs(-32768) gives 32768 without overflow. */
    if (abs(left) > 256 || abs(right) > 256) g_stats.dropped_audible++;
  } else {
    close_drop_run();
  }
  /* The slot must be taken before the increment below, since a frame's index is the number of
     frames produced before it. */
  int16_t* h = g_history[g_stats.produced & (AUDIO_SAMPLE_HISTORY_FRAMES - 1)];
  h[0] = left;
  h[1] = right;
  g_stats.produced++;
  if (g_producer == 1) g_stats.produced_cpu++;
  else if (g_producer == 2) g_stats.produced_audio++;
  if (fill > g_stats.occupancy_high) g_stats.occupancy_high = fill;
  g_stats.occupancy_last = fill;

  FILE* out = stats_output();
  if (!out) return;
  uint64_t now = monotonic_ms();
  /* The first frame prints at once. After a line at 5000 ms, a frame at 5999 is skipped and one at
     6000 prints. */
  if (g_out_any && now - g_out_last_ms < 1000) return;
  g_out_any = 1;
  g_out_last_ms = now;
  if (!g_out_header) {
    g_out_header = 1;
    fputs("# ms produced consumed dropped dropped_audible drop_runs underflows consume_calls "
          "occupancy hiwater prod_cpu prod_audio missing_frames priming\n",
          out);
  }
  const AudioStats* s = &g_stats;
  fprintf(out, "%llu %llu %llu %llu %llu %llu %llu %llu %u %u %llu %llu %llu %llu\n",
          (unsigned long long)now, (unsigned long long)s->produced,
          (unsigned long long)s->consumed, (unsigned long long)s->dropped,
          (unsigned long long)s->dropped_audible, (unsigned long long)s->drop_runs,
          (unsigned long long)s->underflows, (unsigned long long)s->consume_calls,
          s->occupancy_last, s->occupancy_high, (unsigned long long)s->produced_cpu,
          (unsigned long long)s->produced_audio, (unsigned long long)s->missing_frames,
          (unsigned long long)s->priming_blocks);
  fflush(out);
}

void audio_stats_dsp_write(uint8_t reg, uint8_t value) {
  g_stats.dsp_writes++;
  if (reg == 0x4C && value != 0) g_stats.key_on_writes++;
  g_stats.event_count++;
  close_drop_run();
}

void audio_stats_consume(uint32_t read_count_before, uint32_t frames, uint32_t fill_after) {
  (void)read_count_before;
  if (frames > g_largest_consume) g_largest_consume = frames;
  g_stats.consumed += frames;
  g_stats.consume_calls++;
  g_stats.occupancy_last = fill_after;
  g_stats.event_count++;
  close_drop_run();
}

void audio_stats_output_frames(uint32_t frames, uint32_t fill) {
  g_stats.output_frames += frames;
  g_stats.occupancy_last = fill;
}

void audio_stats_underflow(uint32_t fill, uint32_t missing_frames) {
  g_stats.underflows++;
  g_stats.missing_frames += missing_frames;
  g_stats.occupancy_last = fill;
}

void audio_stats_priming(uint32_t fill) {
  g_stats.priming_blocks++;
  g_stats.occupancy_last = fill;
}

void audio_stats_set_producer(int producer) { g_producer = producer; }

void audio_stats_port_touch(int live, uint64_t bonus_clocks) {
  g_stats.port_catch_ups++;
  g_stats.port_bonus_clocks += bonus_clocks;
  g_stats.last_catch_up_live = live ? 1 : 0;
}

void audio_stats_sync_clocks(int frame_boundary, uint64_t clocks) {
  if (frame_boundary) g_stats.sync_clocks_frame += clocks;
  else g_stats.sync_clocks_port += clocks;
}

void audio_stats_cpu_port_write(uint8_t port, uint8_t value) {
  port &= 3;
  g_stats.cpu_port_writes++;
  g_stats.event_count++;
  ring_event(AUDIO_EVENT_CPU_PORT_WRITE, port, value);
}

void audio_stats_cpu_port_read(uint8_t port, uint8_t value) {
  PortBook* p = &g_port[port & 3];
  /* A read is new if the SPC wrote since the last new read or the value differs. If the SPC writes
     5 twice with a CPU read after each, both reads count; a third read of 5 does not. */
  if (p->new_for_cpu || value != p->cpu_seen) {
    p->new_for_cpu = 0;
    p->cpu_seen = value;
    g_stats.cpu_port_reads_new++;
    g_stats.event_count++;
    ring_event(AUDIO_EVENT_CPU_READ_NEW, port & 3, value);
  }
}

void audio_stats_port_latched(uint8_t port, uint8_t value) {
  port &= 3;
  PortBook* p = &g_port[port];
  /* Latching 5 then 7 with no SPC read between adds one overwrite. Latching 0 then 7 adds none,
     because zero is not treated as a pending value. */
  if (p->unread) g_stats.overwrites[port]++;
  p->unread = value != 0;
  p->latched_since_read = 1;
  g_stats.event_count++;
  ring_event(AUDIO_EVENT_LATCHED, port, value);
}

void audio_stats_spc_port_read(uint8_t port, uint8_t value) {
  port &= 3;
  PortBook* p = &g_port[port];
  g_stats.spc_port_reads++;
  /* Cleared on every read, new or not, so the next latch is not taken for an overwrite. */
  p->unread = 0;
  if (p->latched_since_read || value != p->spc_seen) {
    p->latched_since_read = 0;
    p->spc_seen = value;
    g_stats.spc_port_reads_new++;
    g_stats.event_count++;
    ring_event(AUDIO_EVENT_SPC_READ_NEW, port, value);
  }
}

void audio_stats_spc_port_write(uint8_t port, uint8_t value) {
  port &= 3;
  PortBook* p = &g_port[port];
  g_stats.spc_port_writes++;
  /* Set even when the value is unchanged, so the CPU's next read counts as new although no write
     event is logged. */
  p->new_for_cpu = 1;
  if (value != p->spc_written) {
    p->spc_written = value;
    g_stats.event_count++;
    ring_event(AUDIO_EVENT_SPC_WRITE_CHANGED, port, value);
  }
}

void audio_stats_set_beam_source(AudioBeamSourceFn fn) { g_beam = fn; }

void audio_stats_snapshot(AudioStats* out) {
  if (!out) return;
  global_lock();
  /* The copy is consistent only if the recorders' callers hold the same lock. */
  memcpy(out, &g_stats, sizeof *out);
  global_unlock();
}

/* Copies up to count interleaved left/right frames from index first and returns how many. With
   1000 frames produced, first 997 and count 8 give 3. A start at or past the produced total, or
   before the oldest held frame, gives 0; the two bounds are reported either way. */
uint32_t audio_stats_produced(uint64_t first, uint32_t count, int16_t* buffer, uint64_t* oldest,
                              uint64_t* produced) {
  global_lock();
  uint64_t p = g_stats.produced;
  uint64_t old = p > AUDIO_SAMPLE_HISTORY_FRAMES ? p - AUDIO_SAMPLE_HISTORY_FRAMES : 0;
  uint32_t n = 0;
  /* A span that starts before the oldest retained frame was overwritten. */
  if (buffer && first >= old && first < p) {
    uint64_t avail = p - first;
    n = count < avail ? count : (uint32_t)avail;
    for (uint32_t i = 0; i < n; ++i) {
      const int16_t* h = g_history[(first + i) & (AUDIO_SAMPLE_HISTORY_FRAMES - 1)];
      buffer[2 * i] = h[0];
      buffer[2 * i + 1] = h[1];
    }
  }
  global_unlock();
  if (oldest) *oldest = old;
  if (produced) *produced = p;
  return n;
}

uint32_t audio_stats_events(uint64_t first, uint32_t max_n, AudioEvent* out, uint64_t* oldest,
                            uint64_t* total) {
  global_lock();
  uint64_t t = g_ring_total;
  uint64_t old = t > AUDIO_EVENT_RING_SIZE ? t - AUDIO_EVENT_RING_SIZE : 0;
  /* Unlike the sample history, a start that is too old is moved up to the oldest held event. The
     first entry returned therefore has the larger of first and *oldest as its index, which a
     caller needs to notice a gap. */
  uint64_t from = first > old ? first : old;
  uint32_t n = 0;
  if (out) {
    for (uint64_t k = from; k < t && n < max_n; ++k)
      out[n++] = g_ring[k & (AUDIO_EVENT_RING_SIZE - 1)];
  }
  global_unlock();
  if (oldest) *oldest = old;
  if (total) *total = t;
  return n;
}

uint64_t audio_stats_event_count(void) { return g_stats.event_count; }
uint64_t audio_stats_reserved(void) { return g_stats.reserved; }
int audio_stats_unused_query(void) { return -1; }
void audio_stats_compare(AudioCompareAccum out[4]) {
  /* The size comes from the source because the array parameter is really a pointer, so its own
     sizeof would be too small. */
  if (out) memcpy(out, g_stats.compare, sizeof g_stats.compare);
}
uint32_t audio_stats_largest_consume(void) { return g_largest_consume; }
void audio_stats_produced_consumed(uint64_t* produced, uint64_t* consumed) {
  global_lock();
  if (produced) *produced = g_stats.produced;
  if (consumed) *consumed = g_stats.consumed;
  global_unlock();
}
/* Reads the system clock directly and ignores a clock installed with audio_stats_set_clock. */
uint64_t audio_stats_now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

/* Crash-report probes: nothing to record in this build. */
void audio_probe_dma_trigger(int channel) { (void)channel; }
void audio_probe_frame(void) {}
void audio_probe_interrupt(void) {}
void audio_probe_spare(void) {}
