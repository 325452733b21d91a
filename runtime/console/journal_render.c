/*
 * Draws a recorded field by replaying its journaled PPU writes between lines, and raises a flag
 * instead when entries were lost.
 */
#include "runtime/console/journal_render.h"

#include <stdio.h>

#include "runtime/console/journal.h"

uint8_t frame_driver_stale_field;

void frame_driver_render_lines(FrameLineFn fn, void* user) {
  if (!ppu_draw_enabled()) return;
  Ppu* ppu = main_ppu();
  if (!ppu) return;
  if (!journal_frame_ready()) {
    fprintf(stderr, "[snes] incomplete beam picture history; refusing a stale field\n");
    frame_driver_stale_field = 1;
    return;
  }
  journal_replay_begin(ppu);
  for (int line = 1; line <= 224; line++) {
    journal_replay_to_line(ppu, line - 1);
    ppu_draw_line(ppu, line);
    if (fn) fn(ppu, line, user);
  }
  journal_replay_end(ppu);
}

void frame_driver_render(void) { frame_driver_render_lines(NULL, NULL); }
