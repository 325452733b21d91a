/* The driver's forwarders to the CPU overclock, and stand-ins for the
 * overclock until it is part of the tree: it runs at 100 % and removes no
 * clocks. */
#include "runtime/exec/frame_driver.h"
#include "runtime/exec/frame_driver_internal.h"

#define WEAK __attribute__((weak))

WEAK void overclock_set_percent(uint32_t percent) { (void)percent; }
WEAK uint32_t overclock_percent(void) { return 100; }
WEAK void overclock_frame_end(void) {}
WEAK void overclock_stats(uint64_t* frames, uint64_t* frames_removed, uint64_t* clocks_removed) {
  if (frames) *frames = 0;
  if (frames_removed) *frames_removed = 0;
  if (clocks_removed) *clocks_removed = 0;
}

void frame_overclock_frame(void) { overclock_frame_end(); }

void frame_driver_overclock_set(uint32_t percent) { overclock_set_percent(percent); }
uint32_t frame_driver_overclock_get(void) { return overclock_percent(); }
void frame_driver_overclock_stats(uint64_t* frames, uint64_t* frames_removed,
                                  uint64_t* clocks_removed) {
  overclock_stats(frames, frames_removed, clocks_removed);
}
