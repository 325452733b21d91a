/* Diagnostic audio windows: the host feeds a sample of its counters every
 * loop; every two seconds (and at resets and the end) it asks for a report,
 * which turns a copy of AudioStats into host-log lines with the window's
 * frame rate, gaps and the losses since the last report. */
#ifndef QUILLON_AUDIO_AUDIO_WINDOW_H
#define QUILLON_AUDIO_AUDIO_WINDOW_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/audio/audio_stats.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AudioHostSample {
  int frame_count;
  double seconds;       /* elapsed */
  double guest_seconds; /* guest time of the last frame */
  int output_rate;
} AudioHostSample;

/* Texts of the backend lines; null members print "unavailable". */
typedef struct AudioBackendTexts {
  const char* requested_audio; /* cut to 24 bytes */
  const char* renderer;        /* cut to 24 bytes */
  const char* video_driver;    /* cut to 16 bytes */
  const char* audio_driver;    /* cut to 16 bytes */
  const char* device;          /* cut to 96 bytes */
  int device_rate;
} AudioBackendTexts;

enum { AUDIO_WINDOW_REPORT = 1, AUDIO_WINDOW_BACKEND = 2 };

/* Returns report bits. */
int audio_window_update(bool enabled, const AudioHostSample* sample, uint32_t clock_id, bool final);
void audio_window_report(const AudioStats* copy, const AudioBackendTexts* texts);

/* Where the lines go (the host log); null drops them. */
void audio_window_set_log(void (*log)(const char* line));

/* The window's reason ("start", "state-reset", "window", "final",
 * "counter-reset") and epoch. */
const char* audio_window_reason(void);
uint32_t audio_window_epoch(void);

#ifdef __cplusplus
}
#endif

#endif
