/* Stand-ins for what the machine calls of modules that are not in the tree
 * yet (port observers, overclock, run-ahead, the mod runtime, the title's
 * WRAM hooks, the frame counter). Weak, so that the real modules replace
 * them as they land. The interpreter queries come from the real bridge. */
#include <stdbool.h>
#include <stdint.h>

#include "tests/runtime/exec/frame_driver_machine.h"

#define WEAK __attribute__((weak))

WEAK uint8_t port_read_observe(uint16_t address, uint8_t value) {
  (void)address;
  return value;
}
WEAK bool port_write_observe(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
  return false;
}
WEAK uint64_t overclock_scale_cycles(uint64_t cycles) { return cycles; }
WEAK uint64_t overclock_compress_clock(uint64_t master) { return master; }
WEAK bool runahead_active(void) { return false; }
WEAK uint32_t snes_mod_requested_audio_block(void) { return 0; }
WEAK int snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
  return 0;
}
WEAK void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
}
WEAK void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
}
WEAK int32_t runtime_frame_number(void) { return fd_frame_count; }
