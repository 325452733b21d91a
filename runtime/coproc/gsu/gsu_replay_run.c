/* Running the copies: the widescreen replay and the shadow run, served by
 * gsu_run after the step that asked for them, and the copy run. Each copy
 * runs on its own budget and RAM, so the real GSU's timeline never moves. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/gsu/gsu_ops.h"
#include "runtime/coproc/gsu/gsu_replay.h"

/* Steps a copy until GO clears; false when the guard ran out. */
static bool run_to_stop(SuperFx* copy) {
  for (uint32_t i = 0; i < GSU_REPLAY_GUARD && (copy->r.sfr & GSU_SFR_GO); i++) gsu_step(copy);
  return !(copy->r.sfr & GSU_SFR_GO);
}

static void put_word(uint8_t* ram, uint16_t offset, uint16_t v) {
  ram[offset] = (uint8_t)v;
  ram[offset + 1] = (uint8_t)(v >> 8);
}

/* The picture the snapshot's RAM holds, moved right by `extra`: the replay
 * draws only where the game draws, so the rest keeps the frame as it was. */
static void copy_picture(SuperFx* local, uint8_t* colour) {
  const GsuWide* w = &local->wide;
  for (uint32_t y = 0; y < w->rows; y++)
    for (uint32_t x = 0; x <= w->lastColumn; x++)
      colour[y * w->width + x + w->extra] = gsu_plot_peek(local, (uint8_t)x, (uint8_t)y);
}

bool gsu_wide_replay(SuperFx* g) {
  if (!g || g->replayMode != GSU_REPLAY_WIDESCREEN || !g->wideBuffers || !g->wideBuffers->snapshot) return false;
  GsuWideBuffers* b = g->wideBuffers;
  /* A reconfiguration between the trigger and STOP can leave a width
   * measured for another extra: such a frame would not fit its picture. */
  const GsuWide* real = &g->wide;
  if ((uint32_t)real->lastColumn + 1 + 2u * real->extra != real->width || real->width > GSU_WIDE_MAX_WIDTH)
    return false;
  uint8_t* scratch = (uint8_t*)malloc(g->ramSize ? g->ramSize : 1);
  if (!scratch) return false;
  memcpy(scratch, b->snapshotRam, g->ramSize);
  SuperFx* local = (SuperFx*)malloc(sizeof *local);
  if (!local) {
    free(scratch);
    return false;
  }
  gsu_copy_state(local, b->snapshot);
  local->ram = scratch;
  local->ramSize = g->ramSize;
  local->ramMask = g->ramMask;
  GsuWide* w = &local->wide;
  w->drawColour = b->backColour;
  w->drawCoverage = b->backCoverage;
  w->width = g->wide.width;
  w->rows = g->wide.rows;
  w->extra = g->wide.extra;
  w->origin = g->wide.origin;
  w->lastColumn = g->wide.lastColumn;
  w->snapshotTaken = w->requested = 0;
  w->inReplay = 1;
  for (unsigned i = 0; i < w->clearCount && i < GSU_WIDE_CLEAR_MAX; i++)
    if ((uint32_t)w->clear[i] + 1 < local->ramSize) put_word(scratch, w->clear[i], 0);
  gsu_plot_flush(local);
  copy_picture(local, b->backColour);
  if (g->wide.originOffset + 2u <= local->ramSize)
    put_word(scratch, g->wide.originOffset, (uint16_t)(w->origin + w->extra));
  if (g->wide.lastColumnOffset + 2u <= local->ramSize)
    put_word(scratch, g->wide.lastColumnOffset, (uint16_t)(w->lastColumn + 2u * w->extra));
  const bool stopped = run_to_stop(local);
  if (!stopped) fputs("[superfx] widescreen replay exceeded guard\n", stderr);
  free(local);
  free(scratch);
  return stopped;
}

static void serve_shadow(SuperFx* g) {
  GsuShadow* s = g->shadow;
  s->requested = 0;
  const bool stopped = run_to_stop(&s->gsu);
  if (s->done) s->done(s->user, stopped ? s : NULL);
}

void gsu_replay_serve(SuperFx* g) {
  if (g->wide.requested) {
    g->wide.requested = 0;
    if (g->wideBuffers) {
      memset(g->wideBuffers->backColour, 0, GSU_WIDE_BUFFER_SIZE);
      memset(g->wideBuffers->backCoverage, 0, GSU_WIDE_BUFFER_SIZE);
    }
    g->wide.done = gsu_wide_replay(g);
  }
  if (g->shadow && g->shadow->requested) serve_shadow(g);
}

bool gsu_run_copy_with_hooks(SuperFx* g, uint8_t* ram, SuperFx* dst, const GsuPcHook* hooks, uint32_t count) {
  if (!g || !ram || !dst || dst == g || ram == g->ram) return false;
  if (count > 0xFFFF || (count && !hooks) || g->replayMode != GSU_REPLAY_SHADOW) return false;
  for (uint32_t i = 0; i < count; i++)
    if (!hooks[i].callback) return false;
  GsuPcHook* copied = NULL;
  if (count) {
    copied = (GsuPcHook*)malloc(count * sizeof *copied);
    if (!copied) return false;
    for (uint32_t i = 0; i < count; i++) {
      copied[i] = hooks[i];
      copied[i].address &= 0xFFFFFF;
    }
  }
  gsu_copy_state(dst, g);
  dst->ram = ram;
  dst->replayMode = GSU_REPLAY_OFF;
  memset(&dst->wide, 0, sizeof dst->wide);
  dst->hooks = copied;
  dst->hookCount = dst->hookCapacity = (uint16_t)count;
  const bool stopped = run_to_stop(dst);
  free(dst->hooks);
  dst->hooks = NULL;
  dst->hookCount = dst->hookCapacity = 0;
  return stopped;
}

bool gsu_run_copy(SuperFx* g, uint8_t* ram, SuperFx* dst) { return gsu_run_copy_with_hooks(g, ram, dst, NULL, 0); }
