/* Stand-ins for the interpreter queries, run-ahead, the mod runtime, the
 * title's WRAM hook and the field loop's frame thread and speculative run. They
 * record what tests check. The interpreter queries, the interpreter PC and
 * the frame number are weak: programs and tests that link the interpreter
 * bridge and run_frame get the real ones. */
#include <stdlib.h>
#include <string.h>

#include "runtime/console/seams.h"

static ConsoleSeamLog g_log;

ConsoleSeamLog* console_seam_log(void) { return &g_log; }
void console_seam_log_clear(void) { memset(&g_log, 0, sizeof g_log); }

/* Weak: the interpreter bridge and the field loop define the real ones. */
__attribute__((weak)) uint32_t interp_access_offset(uint32_t address, uint32_t dflt) {
  (void)address;
  return g_log.interp_offset_set ? g_log.interp_offset : dflt;
}
__attribute__((weak)) int interp_in_bridge_run(void) { return g_log.bridge_running; }

/* Weak: run-ahead (replay/runahead.cpp) defines the real one. */
__attribute__((weak)) bool runahead_active(void) { return g_log.runahead != 0; }

/* Weak: the mod runtime (mods/plugins.cpp) defines the real ones. */
__attribute__((weak)) uint32_t snes_mod_requested_cart_ram(void) { return g_log.mod_cart_ram; }
__attribute__((weak)) int snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
  return 0;
}

__attribute__((weak)) void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
  g_log.wram_hook_calls++;
}

__attribute__((weak)) void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
  g_log.wram_hook_calls++;
}

__attribute__((weak)) int32_t runtime_frame_number(void) { return g_log.frame_number; }
__attribute__((weak)) bool runtime_on_frame_thread(void) { return g_log.frame_thread != 0; }
__attribute__((weak)) bool speculative_run_active(void) { return g_log.speculative != 0; }

__attribute__((weak)) uint32_t interp_insn_pc;
