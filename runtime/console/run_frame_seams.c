/* Stand-in for the mod runtime's frame tick, which lands later; the real
 * definitions replace them at link time. */
#include "runtime/console/run_frame.h"

__attribute__((weak)) void snes_mod_runtime_frame_tick_c(void) {}
