/* The title's link-time hooks: the runtime calls them unconditionally and
 * every program supplies them (a title that observes nothing gives empty
 * bodies, as game_hooks_none.c does). They run once per interpreted
 * instruction or work-RAM store, so they must stay cheap. */
#ifndef QUILLON_EXEC_GAME_HOOKS_H
#define QUILLON_EXEC_GAME_HOOKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Before each interpreted instruction: its 24-bit address and A, X, Y. */
void game_hook_interp_step(uint32_t pc, uint16_t a, uint16_t x, uint16_t y);
/* After each byte and each 16-bit store into work RAM (offset, old, new).
 * They see their arguments and work RAM only, never the CpuState: generated
 * code may hold the registers and the clock in locals across them. */
void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value);
void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value);

#ifdef __cplusplus
}
#endif

#endif
