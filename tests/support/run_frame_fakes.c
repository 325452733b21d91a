/* Fake of the mod runtime's per-field tick for the field-loop tests; weak, so
 * a test that links the mod runtime gets the real one. */
#include "runtime/console/console_services.h"

__attribute__((weak)) void snes_mod_runtime_frame_tick_c(void) {}
