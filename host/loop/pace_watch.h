/* Watching the game's pace: when paced fields fall behind the console's
 * rate for some seconds, one line says so, with what each field and each
 * picture cost against the time a field may take, and what would help. */
#ifndef QUILLON_HOST_PACE_WATCH_H
#define QUILLON_HOST_PACE_WATCH_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Seconds in a row below the rate before the line, and how far below. */
#define PACE_WATCH_SECONDS 3
#define PACE_WATCH_SHARE 0.95

typedef struct PaceWatch {
  double rate;  /* the console's fields per second */
  double window_start, last_field;
  uint32_t fields;
  double field_cost, picture_cost; /* sums over the window, seconds */
  double sound_wait;               /* of the field cost: waiting for the sound device */
  double pending_sound_wait;       /* told for the next field */
  int slow_seconds;
  double vsync_hz;
  /* The picture covers the screen: no smaller window helps there. */
  bool fullscreen;
  bool told;
  char line[240];
} PaceWatch;

/* Starts watching afresh at now (after a pause, a menu, a stall); what was
 * told stays told. */
void pace_watch_restart(PaceWatch* w, double now, double rate);
/* Forgets everything, the told line too. */
void pace_watch_reset(PaceWatch* w, double now, double rate);
/* One paced field done at now: what running it and showing its picture
 * cost (seconds), and the display's refresh when VSync holds each picture
 * to it (0 without VSync). Returns the line the first time the game has
 * been slow for PACE_WATCH_SECONDS seconds in a row, else null. */
const char* pace_watch_field(PaceWatch* w, double now, double field_cost, double picture_cost, double vsync_hz);
/* Of the next field's cost, the seconds it waited for the sound device to
 * take its sound (called before pace_watch_field). */
void pace_watch_sound_wait(PaceWatch* w, double seconds);

#ifdef __cplusplus
}
#endif

#endif
