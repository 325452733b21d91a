/* Feeds the device stream from the output ring in fixed blocks and holds the producer back when
   the ring is too full. The stream callback and top_up_stream both draw through produce, which
   shares one block and its read position under the global mutex and calls refill_block when the
   block is used up. audio_backpressure_wait runs as the unlock hook, tops the stream up and sleeps
   until the ring has drained enough. The device is reached through g_ops, and until
   audio_host_stream_opened has set up a block, produce gives silence. The POSIX define has to
   precede the includes for clock_gettime and nanosleep. */
#define _POSIX_C_SOURCE 200809L
#include "runtime/audio/out/audio_out_host.h"

#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/audio/dsp.h"
#include "runtime/audio/global_lock.h"

static AudioHostOps g_ops;

static void* g_stream;
static int g_frames_per_block;
static int16_t* g_block;
static int g_block_pos; /* bytes */
static int g_block_end; /* bytes; equal to pos: used up */
/* Set while blocks come from the ring; cleared when the ring is nearly empty, after which it must
   reach the target fill again. */
static int g_streaming;
static uint8_t* g_scratch;
static int g_scratch_size;
static atomic_int g_first_logged;
static int g_device_frames;
static atomic_uint_fast64_t g_waited_ms;
static uint8_t* g_top_up;
static int g_top_up_size;

static int g_volume_setting = 100;
static int g_volume_level = 128;

/* Back-pressure bookkeeping of the producer thread. */
static _Thread_local int t_stalled;
/* The ring's read count when the last wait gave up. If it is unchanged at the next wait, the
   device is still taking nothing and the producer is not held for another full timeout. */
static _Thread_local uint32_t t_stall_read_count;

void audio_host_set_ops(const AudioHostOps* ops) {
  if (ops) g_ops = *ops;
  else memset(&g_ops, 0, sizeof g_ops);
}

const AudioHostOps* audio_host_ops(void) { return &g_ops; }

static void host_logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void host_logf(const char* fmt, ...) {
  if (!g_ops.log) return;
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  g_ops.log(text);
}

static uint64_t ticks_ms(void) {
  if (g_ops.ticks_ms) return g_ops.ticks_ms();
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

static void delay_ms(uint32_t ms) {
  if (g_ops.delay_ms) {
    g_ops.delay_ms(ms);
    return;
  }
  struct timespec ts = {0, (long)ms * 1000000L};
  nanosleep(&ts, NULL);
}

static void mix_s16(uint8_t* dst, const uint8_t* src, uint32_t bytes, float volume) {
  if (g_ops.mix) {
    g_ops.mix(dst, src, bytes, volume);
    return;
  }
  /* Samples go through memcpy because the byte pointers need not be aligned for int16_t; an odd
     last byte is left alone. */
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    int16_t d, s;
    memcpy(&d, dst + i, 2);
    memcpy(&s, src + i, 2);
    int v = d + (int)((float)s * volume);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    int16_t o = (int16_t)v;
    memcpy(dst + i, &o, 2);
  }
}

/* The 16020 is half the divisor and rounds to nearest: 22,050 Hz gives 367.5, so 368 frames. */
int audio_frames_per_block_for(int rate) { return (rate * 534 + 16020) / 32040; }
int audio_frames_per_block(void) { return g_frames_per_block; }

int audio_host_stream_opened(void* stream, int obtained_rate, int requested_rate, int samples) {
  int fpb = audio_frames_per_block_for(obtained_rate);
  if (fpb <= 0) return 0;
  /* Allocated before anything is replaced, so a return of 0 leaves the previous block and stream
     as they were. */
  int16_t* block = (int16_t*)calloc((size_t)fpb * 2, sizeof(int16_t));
  if (!block) return 0;
  global_mutex_lock();
  free(g_block);
  g_block = block;
  g_frames_per_block = fpb;
  g_block_pos = g_block_end = 0;
  g_streaming = 0;
  g_stream = stream;
  global_mutex_unlock();
  unlock_hook_set(audio_backpressure_wait);
  audio_set_output_rate((double)obtained_rate);
  host_logf("audio device opened: freq=%d (want %d) ch=%d samples=%d frames_per_block=%d",
            obtained_rate, requested_rate, 2, samples, fpb);
  return 1;
}

/* The stream must have stopped calling back by now, because the callback uses g_scratch outside
   the mutex. With g_block null, produce falls back to silence. */
void audio_host_stream_closed(void) {
  global_mutex_lock();
  g_stream = NULL;
  free(g_block);
  g_block = NULL;
  g_frames_per_block = 0;
  g_block_pos = g_block_end = 0;
  g_streaming = 0;
  free(g_scratch);
  g_scratch = NULL;
  g_scratch_size = 0;
  free(g_top_up);
  g_top_up = NULL;
  g_top_up_size = 0;
  g_device_frames = 0;
  global_mutex_unlock();
}

static void refill_block(void) {
  Dsp* dsp = audio_output_dsp();
  uint32_t fill = dsp ? dsp_ring_fill(dsp) : 0;
  /* Starting takes a ring at the target fill, but going on takes just more than 3 frames after a
     pull. The gap between the two keeps a thin ring from switching between sound and silence at
     each block. */
  if (g_streaming || fill > AUDIO_TARGET_FILL - 1) {
    g_streaming = 1;
    audio_output_pull(g_block, g_frames_per_block, 2);
    if (!dsp || dsp_ring_fill(dsp) <= 3) g_streaming = 0;
  } else {
    memset(g_block, 0, (size_t)g_frames_per_block * 4);
    audio_stats_underflow(fill, (uint32_t)g_frames_per_block);
  }
  g_block_pos = 0;
  g_block_end = g_frames_per_block * 4;
}

/* n bytes of the output at the volume level into out; under the global
 * mutex. */
static void produce(uint8_t* out, int n) {
  if (!g_block || g_frames_per_block <= 0) {
    memset(out, 0, (size_t)n);
    return;
  }
  int produced = 0;
  /* Requests need not match the block size; the rest of a block waits for the next call. At 48 kHz
     a block is 3,200 bytes, so a first request of 4,096 uses one block and 896 bytes of a second. */
  while (produced < n) {
    if (g_block_pos >= g_block_end) refill_block();
    int m = g_block_end - g_block_pos;
    if (m > n - produced) m = n - produced;
    const uint8_t* src = (const uint8_t*)g_block + g_block_pos;
    /* Level 128 is full volume and is copied unchanged; other levels are scaled by mixing onto
       silence. */
    if (g_volume_level == 128) {
      memcpy(out + produced, src, (size_t)m);
    } else {
      memset(out + produced, 0, (size_t)m);
      mix_s16(out + produced, src, (uint32_t)m, (float)g_volume_level / 128.0f);
    }
    g_block_pos += m;
    produced += m;
  }
}

static bool grown(uint8_t** buffer, int* size, int n) {
  if (n <= *size) return true;
  uint8_t* p = (uint8_t*)realloc(*buffer, (size_t)n);
  if (!p) return false;
  *buffer = p;
  *size = n;
  return true;
}

void audio_stream_callback(void* userdata, void* stream, int n, int total) {
  (void)userdata;
  (void)total;
  if (n <= 0) return;
  if (!grown(&g_scratch, &g_scratch_size, n)) return;
  int expected = 0;
  if (atomic_compare_exchange_strong(&g_first_logged, &expected, 1))
    host_logf("first audio callback (len=%d)", n);
  global_mutex_lock();
  produce(g_scratch, n);
  global_mutex_unlock();
  /* Outside the mutex, for the same lock order that top_up_stream keeps. */
  if (g_ops.put) g_ops.put(stream, g_scratch, n);
}

void audio_host_device_frames_set(int frames) { g_device_frames = frames > 0 ? frames : 0; }
int audio_host_device_frames(void) { return g_device_frames; }

/* A device that takes its whole buffer at once would drain the output ring
 * (a quarter second) in one go and leave the producer waiting for its next
 * period: the stream is kept up to two device buffers ahead from the ring,
 * by whole blocks the ring holds beyond its target fill, so the pull's rate
 * control keeps its aim. On the producer's thread, outside the global mutex
 * while the stream is reached (the device calls back under the stream's
 * lock and then takes the mutex). */
static void top_up_stream(void) {
  void* s = g_stream;
  if (!s || !g_ops.queued || !g_ops.put || g_device_frames <= 0 || g_frames_per_block <= 0) return;
  const int block = g_frames_per_block * 4;
  /* In bytes, at 4 per stereo frame: a 1,024-frame device buffer allows 8,192, and with 3,200
     queued there is room for 4,992, which is one whole block at 48 kHz. */
  const int room = 2 * g_device_frames * 4 - g_ops.queued(s);
  if (room < block || !grown(&g_top_up, &g_top_up_size, room)) return;
  int made = 0;
  global_mutex_lock();
  Dsp* dsp = audio_output_dsp();
  /* One block uses about 534 ring frames at any rate, so this is 2,136 + 534 = 2,670 and a pull
     leaves the ring near its target or above it. */
  const uint32_t reserve = AUDIO_TARGET_FILL + (uint32_t)audio_frames_per_block_for(32040);
  /* g_stream is compared again because it was first read without the mutex and may have been
     closed or replaced since. */
  while (dsp && g_stream == s && made + block <= room && dsp_ring_fill(dsp) > reserve) {
    produce(g_top_up + made, block);
    made += block;
  }
  global_mutex_unlock();
  if (made) g_ops.put(s, g_top_up, made);
}

void audio_backpressure_wait(void) {
  if (!global_lock_audio_producer()) return;
  uint64_t start = ticks_ms();
  for (;;) {
    top_up_stream();
    global_lock();
    Dsp* dsp = audio_output_dsp();
    uint32_t fill = dsp ? dsp_ring_fill(dsp) : 0;
    uint32_t read_count = dsp ? dsp->ring_read : 0;
    global_unlock();
    if (!dsp) return;
    if (fill <= AUDIO_BACKPRESSURE_FILL) {
      t_stalled = 0;
      return;
    }
    /* The last wait timed out and the ring has not been read since, so return at once rather than
       lose 250 ms on each unlock. Any read ends the stalled state and normal waiting resumes. */
    if (t_stalled && read_count == t_stall_read_count) return;
    t_stalled = 0;
    if (ticks_ms() - start >= AUDIO_BACKPRESSURE_MAX_MS) {
      t_stalled = 1;
      t_stall_read_count = read_count;
      return;
    }
    const uint64_t before = ticks_ms();
    delay_ms(1);
    /* Adds the measured time, since a 1 ms sleep can last longer. */
    atomic_fetch_add(&g_waited_ms, ticks_ms() - before);
  }
}

uint64_t audio_backpressure_waited_ms(void) { return atomic_load(&g_waited_ms); }

void audio_stream_clear(void) {
  global_lock();
  /* Discards the rest of the current block; with g_streaming cleared, sound resumes once the ring
     is back at its target fill. The device's own queue is cleared after the lock is released. */
  g_block_pos = g_block_end;
  g_streaming = 0;
  void* s = g_stream;
  global_unlock();
  if (s && g_ops.clear) g_ops.clear(s);
}

void audio_device_pause(bool pause) {
  if (g_stream && g_ops.pause) g_ops.pause(g_stream, pause);
}

void volume_set_setting(int setting) {
  g_volume_setting = setting;
  volume_apply();
}
int volume_setting(void) { return g_volume_setting; }
int volume_level(void) { return g_volume_level; }

void volume_apply(void) {
  if (g_volume_setting < 0) g_volume_setting = 0;
  if (g_volume_setting > 100) g_volume_setting = 100;
  /* Rounds to nearest: 100 gives 128, 50 gives 64 and 5 gives 6. */
  g_volume_level = (g_volume_setting * 128 + 50) / 100;
}

void volume_step(int direction) {
  int s = g_volume_setting + 5 * direction;
  g_volume_setting = s < 0 ? 0 : s > 100 ? 100 : s;
  volume_apply();
  if (g_ops.settings_changed) g_ops.settings_changed();
  if (g_ops.hud_show_volume) g_ops.hud_show_volume(g_volume_setting);
}
