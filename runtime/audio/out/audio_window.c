/*
 * Collects host timing samples into windows of about two seconds and logs them with the audio
 * counters. audio_window_update adds a sample and returns non-zero when a report is due;
 * audio_window_report writes the lines, stores the counters as the new baseline and opens the next
 * window. A clock or counter that goes backwards restarts the window under a new epoch, so figures
 * from different runs are not mixed. Both work on the single static g_w and take no lock.
 */
#include "runtime/audio/out/audio_window.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

typedef struct AudioWindow {
  /* valid means baseline holds the totals of an earlier report in this epoch, so differences can
     be taken. */
  uint8_t started, finished, valid;
  uint32_t epoch;
  uint32_t clock_id;
  AudioHostSample last;
  double window_start;
  uint32_t frames;
  /* The longest gap between samples and the longest guest time in the window, not averages. */
  double gap_ms;
  double guest_ms;
  const char* reason;
  AudioStats baseline;
} AudioWindow;

static AudioWindow g_w = {.reason = ""};
static void (*g_log)(const char* line);

void audio_window_set_log(void (*log)(const char* line)) { g_log = log; }
const char* audio_window_reason(void) { return g_w.reason; }
uint32_t audio_window_epoch(void) { return g_w.epoch; }

/* Non-finite and negative times count as 0, so they cannot spoil the window's maximum. */
static double guest_ms_of(const AudioHostSample* s) {
  double g = s->guest_seconds * 1000.0;
  return isfinite(g) && g > 0.0 ? g : 0.0;
}

/* The epoch goes up and the baseline becomes invalid, so the next report shows zero differences.
   The reason pointer is kept, not copied, so it must outlive the window; callers pass literals. */
static void restart(const char* reason, const AudioHostSample* sample, uint32_t clock_id) {
  AudioHostSample zero = {0, 0.0, 0.0, 0};
  if (!sample) sample = &zero;
  g_w.started = 1;
  g_w.finished = 0;
  g_w.valid = 0;
  g_w.epoch++;
  g_w.clock_id = clock_id;
  g_w.last = *sample;
  g_w.window_start = sample->seconds;
  g_w.frames = 0;
  g_w.gap_ms = 0.0;
  g_w.guest_ms = guest_ms_of(sample);
  g_w.reason = reason;
}

int audio_window_update(bool enabled, const AudioHostSample* s, uint32_t clock_id, bool final) {
  if (!enabled) {
    /* Also the way out of the finished state. The epoch is kept, so enabling again starts under a
       higher number. */
    g_w.started = g_w.finished = g_w.valid = 0;
    return 0;
  }
  if (g_w.finished) return 0;
  if (s && (!isfinite(s->seconds) || s->seconds < 0.0)) return 0;
  if (!g_w.started) {
    restart("start", s, clock_id);
    return 3;
  }
  if (clock_id != g_w.clock_id) {
    restart("state-reset", s, clock_id);
    return 3;
  }
  if (!s) return 0;
  /* Either value running backwards means the source was reset; a subtraction here would wrap the
     frame count or give a negative gap. */
  if (s->frame_count < g_w.last.frame_count || s->seconds < g_w.last.seconds) {
    restart("state-reset", s, clock_id);
    return 3;
  }
  double gap = (s->seconds - g_w.last.seconds) * 1000.0;
  if (gap > g_w.gap_ms) g_w.gap_ms = gap;
  double guest = guest_ms_of(s);
  if (guest > g_w.guest_ms) g_w.guest_ms = guest;
  g_w.frames += (uint32_t)(s->frame_count - g_w.last.frame_count);
  g_w.last = *s;
  if (final) {
    g_w.finished = 1;
    g_w.reason = "final";
    return 3;
  }
  /* window_start moves when a report is written, so until then each further sample asks for the
     report again. */
  if (g_w.last.seconds - g_w.window_start >= 2.0) {
    g_w.reason = "window";
    return AUDIO_WINDOW_REPORT;
  }
  return 0;
}

static void logf_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void logf_line(const char* fmt, ...) {
  if (!g_log) return;
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  g_log(line);
}

/* At most max bytes of text, never ending inside a UTF-8 sequence. */
static void cut(char* out, const char* text, size_t max) {
  if (!text) text = "unavailable";
  size_t n = strlen(text);
  if (n > max) {
    /* text[n] is the first byte left out; while it is a continuation byte the cut moves back. With
       a limit of 24 and a three-byte character at bytes 22-24, n ends at 22 and the whole
       character goes. out needs max + 1 bytes. */
    n = max;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
  }
  memcpy(out, text, n);
  out[n] = 0;
}

void audio_window_report(const AudioStats* c, const AudioBackendTexts* t) {
  if (!g_w.started || !c) return;
  const AudioStats* b = &g_w.baseline;
  /* A total below its baseline means the counters were reset, and the unsigned differences would
     wrap. The finished flag is put back because restart clears it, which would reopen a window
     that had ended. */
  if (g_w.valid && (c->produced < b->produced || c->consumed < b->consumed ||
                    c->underflows < b->underflows || c->missing_frames < b->missing_frames ||
                    c->dropped < b->dropped)) {
    uint8_t finished = g_w.finished;
    AudioHostSample last = g_w.last;
    restart("counter-reset", &last, g_w.clock_id);
    g_w.finished = finished;
  }
  uint32_t e = g_w.epoch;
  logf_line("audio totals e=%u f=%u p=%llu c=%llu fill=%u hz=%d", e, (unsigned)g_w.last.frame_count,
            (unsigned long long)c->produced, (unsigned long long)c->consumed, c->occupancy_last,
            g_w.last.output_rate);
  logf_line("audio losses e=%u uf=%llu miss=%llu drop=%llu", e, (unsigned long long)c->underflows,
            (unsigned long long)c->missing_frames, (unsigned long long)c->dropped);
  double secs = g_w.last.seconds - g_w.window_start;
  /* 120 frames over 2 seconds give 60; a window just restarted has no length and shows 0. */
  double fps = secs > 0.0 ? g_w.frames / secs : 0.0;
  logf_line("audio window e=%u reason=%s seconds=%.6g frames=%u fps=%.6g guest_ms=%.6g "
            "gap_ms=%.6g (includes pauses)",
            e, g_w.reason, secs, g_w.frames, fps, g_w.guest_ms, g_w.gap_ms);
  unsigned long long duf = 0, dmiss = 0, ddrop = 0;
  if (g_w.valid) {
    duf = c->underflows - b->underflows;
    dmiss = c->missing_frames - b->missing_frames;
    ddrop = c->dropped - b->dropped;
  }
  logf_line("audio delta e=%u valid=%u uf=%llu miss=%llu drop=%llu", e, (unsigned)g_w.valid, duf,
            dmiss, ddrop);
  if (t) {
    char req[32], ren[32], vid[24], aud[24], dev[104];
    cut(req, t->requested_audio, 24);
    cut(ren, t->renderer, 24);
    cut(vid, t->video_driver, 16);
    cut(aud, t->audio_driver, 16);
    cut(dev, t->device, 96);
    logf_line("audio backend requested=%s actual=%s video=%s audio=%s", req, ren, vid, aud);
    logf_line("audio output device=%s rate=%d", dev, t->device_rate);
  }
  /* These totals become the base for the next differences, and the next window starts at the last
     sample, so no time between reports is lost. */
  g_w.baseline = *c;
  g_w.valid = 1;
  g_w.window_start = g_w.last.seconds;
  g_w.frames = 0;
  g_w.gap_ms = 0.0;
  g_w.guest_ms = 0.0;
}
