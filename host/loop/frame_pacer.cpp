/*
 * Keeps two deadlines on one clock, one for guest fields and one for presentations. A reset puts
 * both at the same moment; after that each advance normally steps its own deadline from the
 * previous one, not from now, so small delays do not add up.
 */
#include "host/loop/frame_pacer.h"

#include <math.h>

extern "C" void frame_pacer_reset(FramePacer* p, double time, double guest_rate,
                                  double display_rate) {
  p->guest_deadline = time;
  p->display_deadline = time;
  p->guest_rate = isfinite(guest_rate) && guest_rate > 0 ? guest_rate : FRAME_PACER_DEFAULT_GUEST_RATE;
  p->display_rate =
      isfinite(display_rate) && display_rate > 0 ? display_rate : FRAME_PACER_DEFAULT_DISPLAY_RATE;
  p->guest_periods = 0;
  p->presentations = 0;
  p->skipped_display_periods = 0;
}

extern "C" void frame_pacer_advance_guest(FramePacer* p, bool keep, double frame_start, double now,
                                          double periods) {
  double d = p->guest_deadline + periods / p->guest_rate;
  if (!keep && d < now) d = frame_start + periods / p->guest_rate;
  p->guest_deadline = d;
  p->guest_periods++;
}

extern "C" bool frame_pacer_display_due(const FramePacer* p, double now) {
  return now >= p->display_deadline;
}

extern "C" double frame_pacer_advance_display(FramePacer* p, double now) {
  const double late = now - p->display_deadline;
  // Whole periods missed: 40 ms late at 60 Hz is 2.4 periods, so 2 are skipped and the deadline
  // moves 3 periods, to 10 ms past now.
  const double n = floor((late > 0 ? late : 0) * p->display_rate);
  p->skipped_display_periods += (uint64_t)n;
  p->display_deadline += (n + 1) / p->display_rate;
  p->presentations++;
  return p->display_deadline;
}

extern "C" double frame_pacer_blend(const FramePacer* p, double now) {
  const double b = 1.0 - (p->guest_deadline - now) * p->guest_rate;
  return b < 0 ? 0 : (b > 1 ? 1 : b);
}

extern "C" void frame_pacer_lock_display_phase(FramePacer* p) {
  const double phase = (p->guest_deadline - p->display_deadline) * p->display_rate;
  // With the guest deadline 2.3 display periods ahead, the display deadline moves to exactly 2
  // periods before it.
  if (phase > -64 && phase < 64) p->display_deadline = p->guest_deadline - round(phase) / p->display_rate;
}
