/* QUILLON_DSPOUT: every field's S-DSP output appended to a raw file of
 * little-endian i16 stereo frames, read back from the audio statistics'
 * sample history. A span that can no longer be read whole ends the run:
 * a capture with a hole in it would be worse than none. A file that cannot
 * be opened or written (a missing folder, a full disk, a file-size limit)
 * is named with its reason and the capture stops there, a file cut short
 * removed as the other dumps' are; the game plays on. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/apu.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/console/mmio.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/services/services.h"
#include "runtime/console/snes.h"

enum { PIECE_FRAMES = 512 };

static int g_checked;
static const char* g_path;
static FILE* g_out;
static int g_armed;
static uint64_t g_epoch;
static uint64_t g_start;

static int capturing(void) {
  if (!g_checked) {
    g_checked = 1;
    const char* v = getenv("QUILLON_DSPOUT");
    g_path = v && *v ? v : NULL;
  }
  return g_path && !speculation_active() && g_snes && g_snes->apu && g_snes->apu->dsp;
}

static void fail(const char* message) {
  fputs(message, stderr);
  fflush(stderr);
  exit(1);
}

void dsp_capture_arm(void) {
  if (!capturing()) return;
  if (g_armed && g_epoch == machine_epoch()) return;
  uint64_t produced = 0;
  audio_stats_produced(0, 0, NULL, NULL, &produced);
  g_start = produced;
  g_epoch = machine_epoch();
  g_armed = 1;
}

// The capture ends for the rest of the run, saying why. A file that stopped
// taking samples ends in the middle of the sound: it is removed.
static void stop_capture(const char* what, int err) {
  const int cut = g_out != NULL;
  fprintf(stderr, "[dsp_capture] cannot %s %s: %s; the capture stops%s, the game plays on\n", what, g_path,
          strerror(err ? err : EIO), cut ? " and its cut file is removed" : "");
  fflush(stderr);
  if (g_out) {
    fclose(g_out);
    remove(g_path);
  }
  g_out = NULL;
  g_path = NULL;
}

static int put_frames(const int16_t* samples, uint32_t frames) {
  uint8_t bytes[PIECE_FRAMES * 4];
  for (uint32_t i = 0; i < frames * 2; i++) {
    const uint16_t s = (uint16_t)samples[i];
    bytes[2 * i] = (uint8_t)s;
    bytes[2 * i + 1] = (uint8_t)(s >> 8);
  }
  errno = 0;
  if (fwrite(bytes, 4, frames, g_out) == frames) return 1;
  stop_capture("write", errno);
  return 0;
}

void dsp_capture(void) {
  if (!capturing()) return;
  if (!g_out) {
    errno = 0;
    if (!(g_out = fopen(g_path, "wb"))) {
      stop_capture("open", errno);
      return;
    }
  }
  uint64_t produced = 0;
  audio_stats_produced(0, 0, NULL, NULL, &produced);
  if (!g_armed || g_epoch != machine_epoch() || produced < g_start ||
      produced - g_start > AUDIO_SAMPLE_HISTORY_FRAMES)
    fail("[dsp_capture] invalid epoch or overwritten sample span\n");
  int16_t samples[PIECE_FRAMES * 2];
  while (g_start < produced) {
    const uint64_t left = produced - g_start;
    const uint32_t want = left < PIECE_FRAMES ? (uint32_t)left : PIECE_FRAMES;
    uint64_t oldest = 0;
    const uint32_t got = audio_stats_produced(g_start, want, samples, &oldest, NULL);
    if (got != want || g_start < oldest) fail("[dsp_capture] unavailable or overwritten sample span\n");
    if (!put_frames(samples, got)) return;
    g_start += got;
  }
  errno = 0;
  if (fflush(g_out) != 0) stop_capture("write", errno);
}
