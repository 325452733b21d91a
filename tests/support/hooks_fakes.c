/* Fakes of the title's link-time hooks for tests and test hosts without a
 * title: they count the work-RAM stores (console_seam_log.h). Weak: a test
 * that links a title's hooks gets those. */
#include "runtime/exec/contract/game_hooks.h"
#include "tests/support/console_seam_log.h"

__attribute__((weak)) void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
  console_seam_log()->wram_hook_calls++;
}

__attribute__((weak)) void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
  console_seam_log()->wram_hook_calls++;
}
