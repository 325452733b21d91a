// The title's game operations on the beam frame driver.
#include "runtime/console/journal_render.h"
#include "runtime/exec/frame_driver.h"
#include "title/title.h"

extern "C" {

void title_run_frame(void) { frame_driver_beam(); }

// Field capture and the GPU layers are not built: the finished field is
// drawn into the PPU's picture without capture, and no layers are started.
void title_render_frame(void) { frame_driver_render(); }

void title_reset_driver(void) { frame_driver_beam_reset(); }

}  // extern "C"
