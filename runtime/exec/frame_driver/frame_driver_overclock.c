/* The driver's forwarders to the CPU overclock (runtime/console/services). */
#include "runtime/exec/console_link.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/frame_driver/frame_driver_internal.h"

/* Passes the calls straight through to the overclock entries and keeps no state here; the
   field-start hook and the stats query add no checks, so null pointers reach overclock_stats
   unchanged. */
void frame_overclock_frame(void) { overclock_frame_end(); }

void frame_driver_overclock_set(uint32_t percent) { overclock_set_percent(percent); }
uint32_t frame_driver_overclock_get(void) { return overclock_percent(); }
void frame_driver_overclock_stats(uint64_t* frames, uint64_t* frames_removed,
                                  uint64_t* clocks_removed) {
  overclock_stats(frames, frames_removed, clocks_removed);
}
