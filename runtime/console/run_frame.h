/* One guest field (run_frame) and the machine reset, over the one machine
 * (g_snes) and the title's GameOps: the frame counter, the machine epoch,
 * the frame thread, the field traces and the APU catch-up at the end of
 * the field. */
#ifndef QUILLON_CONSOLE_RUN_FRAME_H
#define QUILLON_CONSOLE_RUN_FRAME_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/console/console_services.h"
#include "runtime/console/services/services.h"
#include "runtime/link/port/services.h" /* runtime_frame_number, runtime_timing_reset */

#ifdef __cplusplus
extern "C" {
#endif

/* Input word: bits 0-11 pad 1, bits 12-23 pad 2, each B, Y, Select, Start,
 * Up, Down, Left, Right, A, X, L, R from bit 0. */
#define RUN_FRAME_PAD_UP 0x10u
#define RUN_FRAME_PAD_DOWN 0x20u
#define RUN_FRAME_PAD_LEFT 0x40u
#define RUN_FRAME_PAD_RIGHT 0x80u

/* Runs one field with this input word; always 0. */
int run_frame(uint32_t input);

/* Bit 0 of machine_reset's flags: keep the battery RAM. */
#define MACHINE_RESET_KEEP_SRAM 1u
void machine_reset(uint32_t flags);

/* Sets the frames completed since the last reset (runtime_frame_number). */
void runtime_frame_number_set(int32_t frame);
/* Bumped by every reset and state load: the timeline changed. */
uint64_t machine_epoch(void);
void machine_epoch_set(uint64_t epoch);

/* True on a thread that has run run_frame. */
bool runtime_on_frame_thread(void);

/* Called after every field (before the traces) with the frame counter and
 * work RAM; null removes it. */
typedef void (*RunFrameDumpFn)(uint32_t frame, const uint8_t* wram);
void run_frame_set_dump_hook(RunFrameDumpFn fn);

/* The title descriptor's reset listener, called by machine_reset under the
 * global lock; null removes it. */
typedef void (*RunFrameResetListenerFn)(void);
void run_frame_set_reset_listener(RunFrameResetListenerFn fn);

/* QUILLON_PHASE_MS: total monotonic time of the guest-clock frame-boundary
 * catch-up and the number of times it was measured. */
void run_frame_phase_stats(uint64_t* total_ns, uint64_t* count);

/* The mod runtime's tick, once per field: console_services.h. The S-DSP
 * output capture it also calls is in services.h. */

#ifdef __cplusplus
}
#endif

#endif
