/* The frame pacer: the guest deadline at the field rate and the display
 * deadline at the presentation rate, both in monotonic seconds. */
#ifndef QUILLON_HOST_FRAME_PACER_H
#define QUILLON_HOST_FRAME_PACER_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FRAME_PACER_DEFAULT_GUEST_RATE 60.098811862
#define FRAME_PACER_DEFAULT_DISPLAY_RATE 60.0

typedef struct FramePacer {
  double guest_deadline;
  double display_deadline;
  double guest_rate;   /* Hz */
  double display_rate; /* Hz */
  uint64_t guest_periods;
  uint64_t presentations;
  uint64_t skipped_display_periods;
} FramePacer;

/* Both deadlines at time, counters cleared; a rate that is not finite or not
 * above 0 takes its default. */
void frame_pacer_reset(FramePacer* p, double time, double guest_rate, double display_rate);
/* Moves the guest deadline on by periods fields; without keep, a deadline
 * that would already lie behind now re-anchors to frame_start instead, so a
 * stall does not turn into a burst of catch-up fields. */
void frame_pacer_advance_guest(FramePacer* p, bool keep, double frame_start, double now,
                               double periods);
bool frame_pacer_display_due(const FramePacer* p, double now);
/* Moves the display deadline past now, counting whole periods that passed
 * unpresented; returns the new deadline. */
double frame_pacer_advance_display(FramePacer* p, double now);
/* How far now lies into the current guest period, 0..1. */
double frame_pacer_blend(const FramePacer* p, double now);
/* With a display much faster than the guest: puts the display deadline a
 * whole number of display periods before the guest deadline, so in-between
 * pictures keep a steady phase to the fields. */
void frame_pacer_lock_display_phase(FramePacer* p);

#ifdef __cplusplus
}
#endif

#endif
