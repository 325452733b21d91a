/* Running a GSU program again outside the real timeline, for hosts: the
 * widescreen replay re-draws each finished frame into a wider picture in
 * buffers of the object's own, the shadow run executes a copy of a chosen
 * program after the real one stops, and the copy run executes a copy at
 * once on a separate RAM. None of them touches the real GSU's RAM,
 * registers or budget; nothing in the console switches them on. */
#ifndef QUILLON_COPROC_GSU_REPLAY_H
#define QUILLON_COPROC_GSU_REPLAY_H

#include "runtime/coproc/gsu/gsu.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { GSU_REPLAY_OFF = 0, GSU_REPLAY_WIDESCREEN = 1, GSU_REPLAY_SHADOW = 2 };

#define GSU_WIDE_MAX_WIDTH 800u
#define GSU_WIDE_MAX_ROWS 192u
#define GSU_WIDE_MAX_EXTRA 288u
#define GSU_WIDE_BUFFER_SIZE (GSU_WIDE_MAX_WIDTH * GSU_WIDE_MAX_ROWS)
#define GSU_WIDE_CLEAR_MAX 8u
#define GSU_REPLAY_GUARD 20000000u

/* The four pictures, the snapshot object and the snapshot RAM: allocated
 * together, freed together with the object. */
struct GsuWideBuffers {
  uint8_t* backColour;
  uint8_t* backCoverage;
  uint8_t* frontColour;
  uint8_t* frontCoverage;
  SuperFx* snapshot;
  uint8_t* snapshotRam;
};

typedef uint8_t (*GsuShadowPrepareFn)(void* user, SuperFx* real);
/* `shadow` is null when the copy ran past the guard. */
typedef void (*GsuShadowDoneFn)(void* user, GsuShadow* shadow);

struct GsuShadow {
  SuperFx gsu;  /* runs on `ram`, owns nothing */
  uint8_t* ram; /* the RAM copy, RAM size */
  uint8_t triggerBank;
  uint16_t triggerPc;
  uint8_t pending, requested;
  GsuShadowPrepareFn prepare;
  GsuShadowDoneFn done;
  void* user;
};

/* The buffers' allocator (malloc when null), so a failed allocation can
 * be shown; they are always released with free. */
typedef void* (*GsuAllocator)(size_t bytes);
void gsu_set_allocator(GsuAllocator alloc);

void gsu_set_replay_mode(SuperFx* g, uint32_t mode);
uint32_t gsu_replay_mode(const SuperFx* g);

void gsu_wide_configure(SuperFx* g, uint16_t extra, uint8_t trigger_bank, uint16_t trigger_pc,
                        uint16_t origin_offset, uint16_t last_column_offset, uint16_t rows);
void gsu_wide_set_clear_list(SuperFx* g, const uint16_t* offsets, uint32_t count);
void gsu_wide_present(SuperFx* g);
int gsu_wide_frame(const SuperFx* g, const uint8_t** colour, const uint8_t** coverage, uint16_t* width,
                   uint8_t* rows);
bool gsu_wide_replay(SuperFx* g);

bool gsu_set_shadow_run(SuperFx* g, uint8_t trigger_bank, uint16_t trigger_pc, GsuShadowPrepareFn prepare,
                        GsuShadowDoneFn done, void* user);

/* `ram` must have the GSU's RAM size; `dst` is overwritten (whatever it
 * held is not freed). */
bool gsu_run_copy_with_hooks(SuperFx* g, uint8_t* ram, SuperFx* dst, const GsuPcHook* hooks, uint32_t count);
bool gsu_run_copy(SuperFx* g, uint8_t* ram, SuperFx* dst);

/* The copy rule: `dst` takes `src`'s machine state and none of its
 * resources (no buffers, shadow, hooks or lent back buffers). */
void gsu_copy_state(SuperFx* dst, const SuperFx* src);

/* The seams the run loop and the registers call. */
void gsu_replay_on_start(SuperFx* g);
void gsu_replay_on_stop(SuperFx* g);
bool gsu_replay_requested(const SuperFx* g);
void gsu_replay_serve(SuperFx* g);
void gsu_shadow_cancel(SuperFx* g);
void gsu_replay_release(SuperFx* g);
static inline bool gsu_in_replay(const SuperFx* g) {
  return g->replayMode == GSU_REPLAY_WIDESCREEN && g->wide.inReplay && g->wide.drawColour;
}
void gsu_replay_plot(SuperFx* g);
void gsu_replay_rpix(SuperFx* g);

#ifdef __cplusplus
}
#endif

#endif
