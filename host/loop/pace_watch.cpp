#include "host/loop/pace_watch.h"

#include <stdio.h>
#include <string.h>

namespace {

// A gap this long between fields is a stall or a pause, not slowness.
constexpr double kGapSeconds = 0.5;

void window_clear(PaceWatch* w, double now) {
  w->window_start = now;
  w->last_field = now;
  w->fields = 0;
  w->field_cost = w->picture_cost = w->sound_wait = 0;
}

// What the measurements point at: a display slower than the console that
// VSync waits for (its wait counts as the picture's cost, which no smaller
// window would mend), else the sound device when waiting for it is most of
// the field's cost, else the picture when it costs at least as much as the
// field, the field otherwise.
void compose_line(PaceWatch* w, double seen) {
  const double period = 1000.0 / w->rate;
  const double field = w->field_cost * 1000.0 / w->fields, picture = w->picture_cost * 1000.0 / w->fields;
  // Short enough for four lines of the message box over the default window.
  if (w->vsync_hz > 0 && w->vsync_hz < PACE_WATCH_SHARE * w->rate)
    snprintf(w->line, sizeof w->line, "Slow: %.1f of %.2f fields/s; VSync waits for a %.2f Hz display. VSync = 0 or a 60 Hz mode helps",
             seen, w->rate, w->vsync_hz);
  else if (w->sound_wait * 2 >= w->field_cost && w->sound_wait > 0)
    snprintf(w->line, sizeof w->line,
             "Slow: %.1f of %.2f fields/s; the sound device holds each field %.1f ms, of %.1f ms. A smaller "
             "sound buffer helps",
             seen, w->rate, w->sound_wait * 1000.0 / w->fields, period);
  else if (picture >= field)
    snprintf(w->line, sizeof w->line, "Slow: %.1f of %.2f fields/s; picture %.1f ms, field %.1f ms, of %.1f ms. %s helps",
             seen, w->rate, picture, field, period,
             w->fullscreen ? "Alt+Return (leaving fullscreen)" : "Ctrl+Down (smaller window)");
  else
    snprintf(w->line, sizeof w->line,
             "Slow: %.1f of %.2f fields/s; field %.1f ms, picture %.1f ms, of %.1f ms. Fewer programs beside it help",
             seen, w->rate, field, picture, period);
}

}  // namespace

extern "C" void pace_watch_restart(PaceWatch* w, double now, double rate) {
  w->rate = rate > 0 ? rate : 60.0;
  w->slow_seconds = 0;
  window_clear(w, now);
}

extern "C" void pace_watch_reset(PaceWatch* w, double now, double rate) {
  memset(w, 0, sizeof *w);
  pace_watch_restart(w, now, rate);
}

extern "C" void pace_watch_sound_wait(PaceWatch* w, double seconds) { w->pending_sound_wait += seconds > 0 ? seconds : 0; }

extern "C" const char* pace_watch_field(PaceWatch* w, double now, double field_cost, double picture_cost,
                                        double vsync_hz) {
  if (now - w->last_field > kGapSeconds) {
    w->pending_sound_wait = 0;
    pace_watch_restart(w, now, w->rate);
    return nullptr;
  }
  w->last_field = now;
  w->vsync_hz = vsync_hz;
  w->fields++;
  w->field_cost += field_cost > 0 ? field_cost : 0;
  w->picture_cost += picture_cost > 0 ? picture_cost : 0;
  w->sound_wait += w->pending_sound_wait;
  w->pending_sound_wait = 0;
  const double span = now - w->window_start;
  if (span < 1.0) return nullptr;
  const double seen = w->fields / span;
  const bool slow = seen < PACE_WATCH_SHARE * w->rate;
  w->slow_seconds = slow ? w->slow_seconds + 1 : 0;
  const bool tell = slow && !w->told && w->slow_seconds >= PACE_WATCH_SECONDS;
  if (tell) {
    compose_line(w, seen);
    w->told = true;
  }
  window_clear(w, now);
  return tell ? w->line : nullptr;
}
