/*
 * Runs a real field, snapshots the machine, runs further fields with the same input, presents the
 * last one and loads the snapshot back. runahead_frame does all of this and works on one global
 * record that holds the depth, the capture hook and a reusable snapshot buffer. Depth 0 means off,
 * and failures that make the scheme unworkable set it to 0. The machine is reached through a table
 * whose entries may be null, so they are tested before use.
 */
#include "replay/runahead.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "replay/time_travel_machine.h"
#include "runtime/console/console_services.h"
#include "runtime/text/env_value.h"

namespace {

struct RunAhead {
  bool available = true;
  int depth = 0;
  RunAheadCaptureHook hook = nullptr;
  void* context = nullptr;
  uint8_t* buffer = nullptr;
  uint64_t size = 0;
  int refused = 0;
  bool warned = false;
};
RunAhead g;

const TimeTravelMachine* machine() { return time_travel_machine(); }

void set_depth(int depth) {
  if (depth == g.depth) return;
  g.depth = depth;
  fprintf(stderr, "[runahead] %d frame(s)%s\n", depth, depth == 0 ? " (off)" : "");
}

void shown(int flag) {
  if (g.hook) g.hook(g.context, flag);
}

void warn_once(const char* line) {
  if (g.warned) return;
  g.warned = true;
  fputs(line, stderr);
}

void run(uint32_t input) {
  if (machine()->run_frame) machine()->run_frame(input);
}

// The buffer holds at least the bound afterwards; false when it cannot.
bool buffer_ready() {
  const TimeTravelMachine* m = machine();
  const uint64_t bound = m->savestate_size_bound ? m->savestate_size_bound() : 0;
  if (bound == 0) return false;
  if (g.buffer && g.size >= bound) return true;
  // On failure realloc leaves the old block alone, and g still owns it. g.size must keep the old
  // size until the memset below has cleared the added part.
  uint8_t* grown = (uint8_t*)realloc(g.buffer, bound);
  if (!grown) return false;
  // The new part zeroed: a snapshot reads bytes of its buffer before it
  // writes them, to leave bytes that are zero already untouched.
  memset(grown + g.size, 0, bound - g.size);
  g.buffer = grown;
  g.size = bound;
  fprintf(stderr, "[runahead] snapshot buffer is %zu bytes\n", (size_t)bound);
  return true;
}

}  // namespace

extern "C" {

void runahead_set_frames(int frames) {
  if (!g.available) {
    set_depth(0);
    return;
  }
  if (frames < 0) {
    set_depth(0);
    return;
  }
  set_depth(frames > RUNAHEAD_MAX_FRAMES ? RUNAHEAD_MAX_FRAMES : frames);
}

void runahead_set_available(bool available) {
  g.available = available;
  // available is already false here, so the call takes the branch that forces depth 0.
  if (!available) runahead_set_frames(0);
}

int runahead_frames(void) { return g.depth; }

void runahead_apply_env(void) {
  // Anything that is not a depth from 0 to 4 keeps the one config.ini
  // gave, and says so.
  char fallback[32];
  snprintf(fallback, sizeof fallback, "%d frame%s", g.depth, g.depth == 1 ? "" : "s");
  long n = 0;
  if (env_number("runahead", "QUILLON_RUNAHEAD", 0, RUNAHEAD_MAX_FRAMES, g.depth ? fallback : "off", &n))
    runahead_set_frames((int)n);
}

void runahead_set_frame_capture(RunAheadCaptureHook hook, void* context) {
  g.hook = hook;
  g.context = context;
}

bool runahead_active(void) { return g.depth > 0 && machine()->hidden_frame && machine()->hidden_frame(); }

bool runahead_frame(uint32_t input) {
  if (!runahead_active()) return false;
  const TimeTravelMachine* m = machine();
  if (!g.hook) {
    warn_once("[runahead] host provided no frame capture; disabling run-ahead\n");
    g.depth = 0;
    return false;
  }
  // The real field runs before any check that can fail, so from here on the result is true; false
  // would make the caller run the field a second time.
  run(input);

  const GameOps* ops = m->game_ops ? m->game_ops() : nullptr;
  if (ops && ops->extra_size && ops->extra_size() == 0) {
    // Counts refusals in a row, as a field that gets past this check resets the count. Until the
    // limit is reached, the real field is simply presented.
    if (++g.refused >= RUNAHEAD_REFUSED_LIMIT) {
      fprintf(stderr, "[runahead] this build cannot rewind the game's execution position; disabling run-ahead\n");
      g.depth = 0;
    }
    shown(1);
    return true;
  }
  g.refused = 0;

  if (!buffer_ready()) {
    warn_once("[runahead] no snapshot buffer; running normally\n");
    shown(1);
    return true;
  }
  shown(0);
  const uint64_t length = m->savestate_snapshot ? m->savestate_snapshot(g.buffer, g.size) : 0;
  if (length == 0) {
    fprintf(stderr, "[runahead] snapshot failed; disabling speculation\n");
    g.depth = 0;
    return true;
  }

  // Whatever the extra fields disturb is noted first, so it can be put back afterwards.
  uint8_t* hidden = m->hidden_frame();
  const uint8_t hidden_before = *hidden;
  const int32_t frame = m->runtime_frame_counter ? m->runtime_frame_counter() : 0;
  const uint32_t mark = m->audio_ring_mark ? m->audio_ring_mark() : 0;
  const int drawing = m->ppu_draw_enabled ? m->ppu_draw_enabled() : 1;
  // With depth 3, fields 1 and 2 run hidden with drawing off and are reported as not shown; field
  // 3 runs visible with the caller's drawing setting and is presented after the loop.
  if (m->speculation_set_active) m->speculation_set_active(true);
  for (int i = 1; i <= g.depth; i++) {
    *hidden = i < g.depth ? 1 : 0;
    if (m->ppu_set_draw_enabled) m->ppu_set_draw_enabled(i == g.depth && drawing ? 1 : 0);
    run(input);
    if (i < g.depth) shown(0);
  }
  if (m->ppu_set_draw_enabled) m->ppu_set_draw_enabled(drawing);
  *hidden = hidden_before;
  shown(1);
  // Drops the sound the extra fields added after the mark, since the real timeline will produce
  // those fields again.
  if (m->audio_ring_truncate) m->audio_ring_truncate(mark);

  const int depth = g.depth;
  if (!m->savestate_snapshot_restore || !m->savestate_snapshot_restore(g.buffer, length)) {
    fprintf(stderr,
            "[runahead] rollback load FAILED; disabling run-ahead (the guest has advanced %d extra frame(s))\n",
            depth);
    g.depth = 0;
  }
  // Set after the load, so the counter ends at the real field's number whether or not the load
  // worked.
  if (m->runtime_frame_counter_set) m->runtime_frame_counter_set(frame);
  // The load may have replaced the machine record: look the flag up again.
  if (uint8_t* now = m->hidden_frame()) *now = hidden_before;
  if (m->speculation_set_active) m->speculation_set_active(false);
  return true;
}

void runahead_free_snapshot(void) {
  free(g.buffer);
  g.buffer = nullptr;
  g.size = 0;
}

void runahead_reset(void) {
  // Must come before the assignment, which would lose the only pointer to the buffer.
  runahead_free_snapshot();
  g = RunAhead{};
}

}  // extern "C"
