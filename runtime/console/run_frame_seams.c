/* Stand-ins for neighbours of run_frame that land later; the real
 * definitions replace them at link time. */
#include "runtime/console/run_frame.h"

__attribute__((weak)) void snes_mod_runtime_frame_tick(void) {}
__attribute__((weak)) void dsp_capture_arm(void) {}
__attribute__((weak)) void dsp_capture(void) {}
