/* Rewind: a ring of recent machine snapshots, one every few fields, each
 * with a 128x112 thumbnail of its field; the REWIND film strip (512x176
 * ARGB) walks it older and newer and loads one, which forgets the newer
 * ones. Emulation thread only. */
#ifndef QUILLON_REPLAY_REWIND_H
#define QUILLON_REPLAY_REWIND_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define REWIND_THUMB_W 128
#define REWIND_THUMB_H 112
#define REWIND_OVERLAY_W 512
#define REWIND_OVERLAY_H 176
/* The state is measured once in a scratch buffer of this size (one the size
 * of the machine's bound when the state is larger). */
#define REWIND_MEASURE_SCRATCH 2097152u

/* The [Rewind] settings; a depth or interval above 0 replaces the
 * configured one. Used by the next snes_rewind_init. */
void snes_rewind_configure(bool enabled, int32_t depth, int32_t interval);
/* Once until snes_rewind_shutdown: QUILLON_REWIND ("0..." disarms),
 * QUILLON_REWIND_DEPTH (4..240, default 60), QUILLON_REWIND_INTERVAL
 * (1..60, default 6); allocates the ring. */
void snes_rewind_init(void);
/* Frees the ring; a later snes_rewind_init runs again. */
void snes_rewind_shutdown(void);
/* Back to the unconfigured settings: enabled, no depth or interval
 * (tests). */
void snes_rewind_forget_settings(void);

/* The field's picture (rows of width pixels packed), kept as the pending
 * thumbnail; nothing while rewind mode is on. */
void snes_rewind_set_thumbnail(const uint32_t* pixels, int32_t width, int32_t height);
/* After each field: a snapshot every interval calls. */
void rewind_capture(void);
/* True when the next rewind_capture takes a snapshot (the only call that
 * uses the pending thumbnail). */
bool snes_rewind_capture_due(void);

/* Enters rewind mode at the newest snapshot; false without two. */
bool snes_rewind_begin(void);
bool snes_rewind_active(void);
/* Negative: one older; else one newer; clamped to the ring. */
void snes_rewind_step(int direction);
float snes_rewind_seconds_back(void);
/* Loads the chosen snapshot and forgets the newer ones; a refused load
 * stays put. Leaves rewind mode either way. */
void snes_rewind_commit(void);
void snes_rewind_cancel(void);
/* The film strip (512 x 176) while rewind mode is on; else false and
 * none, 0, 0. */
bool snes_rewind_draw_overlay(const uint32_t** pixels, int32_t* width, int32_t* height);

/* What the ring holds (tests, the host's logs). */
typedef struct RewindInfo {
  bool armed, ready;
  int32_t depth, interval;
  int32_t count, write_pos, position, countdown;
  uint64_t state_size;
  /* Slot blobs allocated for this ring. */
  uint64_t allocations;
} RewindInfo;
void snes_rewind_info(RewindInfo* out);
/* The slot at rewind position i (0 newest): its state bytes, and whether it
 * is valid and has a thumbnail; false outside the ring. */
bool snes_rewind_slot(int32_t position, const uint8_t** state, uint64_t* size, bool* valid, bool* has_thumbnail);
/* Its 128 x 112 thumbnail, or null without one. */
const uint32_t* snes_rewind_thumbnail(int32_t position);

#ifdef __cplusplus
}
#endif

#endif
