/* The replay modes' configuration, their buffers, and the triggers at a
 * program start and at STOP. */
#include "runtime/coproc/gsu/gsu_replay.h"

#include <stdlib.h>
#include <string.h>

/* Prepares second runs of a GSU program without running them. When a program starts at the
   configured bank and address, the machine and its RAM are copied aside; STOP turns that copy into
   a request, which gsu_run then has served. A finished widescreen picture waits in the back
   buffers until the host presents it, which swaps it to the front. The mode must be set before a
   trigger is configured, and changing it cancels whatever is under way. */
static GsuAllocator g_alloc;

void gsu_set_allocator(GsuAllocator alloc) { g_alloc = alloc; }
static void* gsu_alloc(size_t bytes) { return g_alloc ? g_alloc(bytes) : malloc(bytes); }

/* The RAM pointer is copied along with the rest, so a caller must replace dst->ram before the copy
   runs, or it would write into the source's RAM. */
void gsu_copy_state(SuperFx* dst, const SuperFx* src) {
  memcpy(dst, src, sizeof *dst);
  dst->hooks = NULL;
  dst->hookCount = dst->hookCapacity = 0;
  dst->wideBuffers = NULL;
  dst->shadow = NULL;
  dst->wide.drawColour = dst->wide.drawCoverage = NULL;
}

static void free_buffers(SuperFx* g) {
  GsuWideBuffers* b = g->wideBuffers;
  if (!b) return;
  free(b->backColour);
  free(b->backCoverage);
  free(b->frontColour);
  free(b->frontCoverage);
  free(b->snapshot);
  free(b->snapshotRam);
  free(b);
  g->wideBuffers = NULL;
}

static bool allocate_buffers(SuperFx* g) {
  if (g->wideBuffers) return true;
  GsuWideBuffers* b = (GsuWideBuffers*)gsu_alloc(sizeof *b);
  if (!b) return false;
  memset(b, 0, sizeof *b);
  /* Attached before the pictures are allocated, so that free_buffers can release a partly filled
     set; the pointers still null are ignored by free. */
  g->wideBuffers = b;
  b->backColour = (uint8_t*)gsu_alloc(GSU_WIDE_BUFFER_SIZE);
  b->backCoverage = (uint8_t*)gsu_alloc(GSU_WIDE_BUFFER_SIZE);
  b->frontColour = (uint8_t*)gsu_alloc(GSU_WIDE_BUFFER_SIZE);
  b->frontCoverage = (uint8_t*)gsu_alloc(GSU_WIDE_BUFFER_SIZE);
  b->snapshot = (SuperFx*)gsu_alloc(sizeof(SuperFx));
  /* malloc may return null for zero bytes, which would look like a failure here. */
  b->snapshotRam = (uint8_t*)gsu_alloc(g->ramSize ? g->ramSize : 1);
  if (!b->backColour || !b->backCoverage || !b->frontColour || !b->frontCoverage || !b->snapshot ||
      !b->snapshotRam) {
    free_buffers(g);
    return false;
  }
  /* Until the first present the host's front pair reads as empty. */
  memset(b->frontColour, 0, GSU_WIDE_BUFFER_SIZE);
  memset(b->frontCoverage, 0, GSU_WIDE_BUFFER_SIZE);
  memset(b->backColour, 0, GSU_WIDE_BUFFER_SIZE);
  memset(b->backCoverage, 0, GSU_WIDE_BUFFER_SIZE);
  memset(b->snapshot, 0, sizeof(SuperFx));
  return true;
}

void gsu_replay_release(SuperFx* g) {
  free_buffers(g);
  if (g->shadow) {
    free(g->shadow->ram);
    free(g->shadow);
    g->shadow = NULL;
  }
}

void gsu_shadow_cancel(SuperFx* g) {
  if (g && g->shadow) g->shadow->pending = g->shadow->requested = 0;
}

static void clear_wide_flags(GsuWide* w) {
  w->snapshotTaken = w->requested = w->inReplay = w->frameReady = w->done = 0;
}

/* Setting the current mode again changes nothing. A real change drops the snapshot, requests and
   frames but keeps the allocated buffers; with extra at zero the wide trigger stays off until
   gsu_wide_configure runs again. */
void gsu_set_replay_mode(SuperFx* g, uint32_t mode) {
  if (!g) return;
  if (mode > GSU_REPLAY_SHADOW) mode = GSU_REPLAY_OFF;
  if (mode == g->replayMode) return;
  g->replayMode = mode;
  gsu_shadow_cancel(g);
  GsuWide* w = &g->wide;
  w->extra = w->width = 0;
  w->rows = 0;
  w->clearCount = 0;
  clear_wide_flags(w);
}

uint32_t gsu_replay_mode(const SuperFx* g) { return g ? g->replayMode : GSU_REPLAY_OFF; }

/* A word the trigger or the replay reads must lie wholly inside RAM. */
static bool word_inside(const SuperFx* g, uint32_t offset) { return offset + 2 <= g->ramSize; }

void gsu_wide_configure(SuperFx* g, uint16_t extra, uint8_t trigger_bank, uint16_t trigger_pc,
                        uint16_t origin_offset, uint16_t last_column_offset, uint16_t rows) {
  if (!g) return;
  GsuWide* w = &g->wide;
  if (g->replayMode != GSU_REPLAY_WIDESCREEN) {
    w->extra = 0;
    return;
  }
  if (rows > GSU_WIDE_MAX_ROWS) rows = GSU_WIDE_MAX_ROWS;
  if (extra > GSU_WIDE_MAX_EXTRA) extra = GSU_WIDE_MAX_EXTRA;
  /* Offsets the trigger could not read whole are refused: no replay. */
  if (!word_inside(g, origin_offset) || !word_inside(g, last_column_offset)) extra = 0;
  w->triggerBank = trigger_bank;
  w->triggerPc = trigger_pc;
  w->originOffset = origin_offset;
  w->lastColumnOffset = last_column_offset;
  w->rows = (uint8_t)rows;
  if (!extra) {
    clear_wide_flags(w);
    w->extra = 0;
    return;
  }
  /* A frame drawn for another margin is no longer offered; an unchanged extra keeps it, so the
     call can be repeated with the same values. */
  if (extra != w->extra) w->frameReady = w->done = 0;
  w->extra = extra;
  if (!allocate_buffers(g)) w->extra = 0;
}

void gsu_wide_set_clear_list(SuperFx* g, const uint16_t* offsets, uint32_t count) {
  if (!g) return;
  GsuWide* w = &g->wide;
  if (g->replayMode != GSU_REPLAY_WIDESCREEN || !offsets) {
    w->clearCount = 0;
    return;
  }
  if (count > GSU_WIDE_CLEAR_MAX) count = GSU_WIDE_CLEAR_MAX;
  memcpy(w->clear, offsets, count * sizeof *offsets);
  w->clearCount = (uint8_t)count;
}

/* Swaps pointers, not pixels. A second call before the next finished replay does nothing, so the
   front pair stays up. */
void gsu_wide_present(SuperFx* g) {
  if (!g || g->replayMode != GSU_REPLAY_WIDESCREEN || !g->wide.done || !g->wideBuffers) return;
  GsuWideBuffers* b = g->wideBuffers;
  uint8_t* t = b->backColour;
  b->backColour = b->frontColour;
  b->frontColour = t;
  t = b->backCoverage;
  b->backCoverage = b->frontCoverage;
  b->frontCoverage = t;
  g->wide.done = 0;
  g->wide.frameReady = 1;
}

/* The pointers are lent: after the next present swaps the pairs, they name the back buffers, which
   gsu_replay_serve clears before drawing. */
int gsu_wide_frame(const SuperFx* g, const uint8_t** colour, const uint8_t** coverage, uint16_t* width,
                   uint8_t* rows) {
  if (!g || g->replayMode != GSU_REPLAY_WIDESCREEN || !g->wide.frameReady || !g->wideBuffers) return 0;
  if (colour) *colour = g->wideBuffers->frontColour;
  if (coverage) *coverage = g->wideBuffers->frontCoverage;
  if (width) *width = g->wide.width;
  if (rows) *rows = g->wide.rows;
  return 1;
}

bool gsu_set_shadow_run(SuperFx* g, uint8_t trigger_bank, uint16_t trigger_pc, GsuShadowPrepareFn prepare,
                        GsuShadowDoneFn done, void* user) {
  if (!g || g->replayMode != GSU_REPLAY_SHADOW) return false;
  if (!g->shadow) {
    GsuShadow* s = (GsuShadow*)gsu_alloc(sizeof *s);
    if (!s) return false;
    memset(s, 0, sizeof *s);
    s->ram = (uint8_t*)gsu_alloc(g->ramSize ? g->ramSize : 1);
    if (!s->ram) {
      free(s);
      return false;
    }
    g->shadow = s;
  }
  GsuShadow* s = g->shadow;
  /* A run in flight belongs to the old trigger and callbacks, so a change to one of the five
     values drops it; repeating the same values leaves it alone. */
  if (s->triggerBank != trigger_bank || s->triggerPc != trigger_pc || s->prepare != prepare || s->done != done ||
      s->user != user)
    s->pending = s->requested = 0;
  s->triggerBank = trigger_bank;
  s->triggerPc = trigger_pc;
  s->prepare = prepare;
  s->done = done;
  s->user = user;
  return true;
}

/* Low byte first: 0x34, 0x12 reads as 0x1234. The caller checks the offset with word_inside. */
static uint16_t ram_word(const uint8_t* ram, uint16_t offset) { return (uint16_t)(ram[offset] | ram[offset + 1] << 8); }

static void wide_trigger(SuperFx* g) {
  GsuWide* w = &g->wide;
  GsuWideBuffers* b = g->wideBuffers;
  if (!w->extra || !b || !g->ram || g->r.pbr != w->triggerBank || g->r.r[15].value != w->triggerPc) return;
  if (!word_inside(g, w->originOffset) || !word_inside(g, w->lastColumnOffset)) return;
  w->origin = ram_word(g->ram, w->originOffset);
  w->lastColumn = ram_word(g->ram, w->lastColumnOffset);
  /* Columns 0 to lastColumn plus a margin on both sides: lastColumn 223 with extra 48 gives 224 +
     96 = 320. In 32 bits a large RAM word cannot wrap past the limit test. */
  const uint32_t width = (uint32_t)w->lastColumn + 1 + 2u * w->extra;
  if (w->lastColumn < w->origin || width > GSU_WIDE_MAX_WIDTH) return;
  w->width = (uint16_t)width;
  gsu_copy_state(b->snapshot, g);
  b->snapshot->ram = NULL; /* the replay gives it a scratch RAM */
  memcpy(b->snapshotRam, g->ram, g->ramSize);
  w->snapshotTaken = 1;
}

static void shadow_trigger(SuperFx* g) {
  GsuShadow* s = g->shadow;
  if (!s || !s->prepare || g->r.pbr != s->triggerBank || g->r.r[15].value != s->triggerPc) return;
  gsu_copy_state(&s->gsu, g);
  if (g->ram) memcpy(s->ram, g->ram, g->ramSize);
  s->gsu.ram = s->ram;
  /* With the mode off and the wide flags clear, the copy plots through the normal caches into its
     own RAM, and its STOP asks for no further run. */
  s->gsu.replayMode = GSU_REPLAY_OFF;
  clear_wide_flags(&s->gsu.wide);
  /* Called once the copy is complete, so the callback can reach it through real->shadow; returning
     zero declines the run. */
  s->pending = s->prepare(s->user, g);
  s->requested = 0;
}

void gsu_replay_on_start(SuperFx* g) {
  if (g->replayMode == GSU_REPLAY_WIDESCREEN) wide_trigger(g);
  else if (g->replayMode == GSU_REPLAY_SHADOW) shadow_trigger(g);
}

/* Only marks the work: STOP happens inside a step, and gsu_run has the request served once that
   step has returned. */
void gsu_replay_on_stop(SuperFx* g) {
  if (g->wide.snapshotTaken) {
    g->wide.snapshotTaken = 0;
    if (g->replayMode == GSU_REPLAY_WIDESCREEN) g->wide.requested = 1;
  }
  if (g->shadow && g->shadow->pending) {
    g->shadow->pending = 0;
    g->shadow->requested = 1;
  }
}

bool gsu_replay_requested(const SuperFx* g) { return g->wide.requested || (g->shadow && g->shadow->requested); }
