/* The field motion recorder (VHLW_MOTION=<file>): once per pass of the
 * host's loop one "VHLWMOT1" record of the PPU's scroll, mode-7 and screen
 * registers, the per-line scrolls of the last field, the low 8 KiB of work
 * RAM and the sprite tables, and a one-line summary in "<file>.txt".
 * The line hook runs on the thread that runs guest fields; everything else
 * on the main thread after the host joined the guest job. */
#ifndef QUILLON_TITLE_MOTION_RECORDER_H
#define QUILLON_TITLE_MOTION_RECORDER_H

#include <stdint.h>

#include "runtime/console/ppu/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MOTION_RECORD_SIZE 12380u
#define MOTION_LINES 225

/* Runs once, from the first motion_record_field call. */
void motion_open(void);
/* The PPU's per-line hook while recording; draw and event are not used. */
void motion_line_hook(Ppu* ppu, int line, int draw, int event);
/* One record (and summary line) of the pass. */
void motion_record_field(void);
/* Runs of equal values over the 225 per-line entries of BG bg (0-2),
 * horizontal (direction 0) or vertical (1). */
int motion_scroll_runs(int bg, int direction);
/* Exit handler: closes both files and removes the line hook. */
void motion_close(void);

/* Test seam: closed and back to "not started". */
void motion_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
