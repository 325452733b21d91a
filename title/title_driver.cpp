// The title's game operations on the beam frame driver.
#include "runtime/console/journal_render.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "title/capture.h"
#include "title/layers.h"
#include "title/motion_recorder.h"
#include "title/title.h"

extern "C" {

void title_run_frame(void) { frame_driver_beam(); }

void title_render_frame(void) {
  // Run-ahead's hidden fields come here with drawing off: a capture would
  // hold no visible line (and a dump would pair these registers with the
  // previous picture), so they only keep the PPU in step.
  if (!ppu_draw_enabled()) {
    frame_driver_render();
    return;
  }
  layers_finish_pending();
  const int wanted = layers_mode();
  const FieldCapture* capture = field_capture_run(wanted);
  layers_start_field(capture);
}

void title_after_frame(const FrameStats* stats) {
  (void)stats;
  motion_record_field();
}

void title_reset_driver(void) { frame_driver_beam_reset(); }

}  // extern "C"
