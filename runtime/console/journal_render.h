/* The per-line PPU pass that draws a field after it ran, by replaying the
 * register-write journal into the machine's PPU line by line. */
#ifndef QUILLON_CONSOLE_JOURNAL_RENDER_H
#define QUILLON_CONSOLE_JOURNAL_RENDER_H

#include <stdint.h>

#include "runtime/console/ppu/ppu.h"
#include "runtime/link/port/picture.h" /* frame_driver_render */

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*FrameLineFn)(Ppu* ppu, int line, void* user);

/* Raised when a field could not be drawn because its journal lost entries;
 * the host reads and clears it. */
extern uint8_t frame_driver_stale_field;

/* Draw lines 1-224 of the completed field; `fn` (may be null) runs after
 * each line. Nothing while drawing is off on this thread. */
void frame_driver_render_lines(FrameLineFn fn, void* user);

#ifdef __cplusplus
}
#endif

#endif
