/* The per-instruction and per-store hooks the runtime calls unconditionally,
 * for a program that observes nothing through them (the title, host-test). */
#include "runtime/exec/contract/game_hooks.h"

void game_hook_interp_step(uint32_t pc, uint16_t a, uint16_t x, uint16_t y) {
  (void)pc;
  (void)a;
  (void)x;
  (void)y;
}

void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
}

void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
}
