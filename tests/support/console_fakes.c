/* Fakes of the interpreter queries, run-ahead, the mod runtime and the field
 * loop's frame number, frame thread and speculative run, for the console
 * tests. They answer
 * what the tests set (console_seam_log.h). Weak: a test that links the real
 * module gets the real one. */
#include "runtime/console/seams.h"
#include "tests/support/console_seam_log.h"

#define g_log (*console_seam_log())

__attribute__((weak)) uint32_t interp_access_offset(uint32_t address, uint32_t dflt) {
  (void)address;
  return g_log.interp_offset_set ? g_log.interp_offset : dflt;
}
__attribute__((weak)) int interp_in_bridge_run(void) { return g_log.bridge_running; }

__attribute__((weak)) bool runahead_active(void) { return g_log.runahead != 0; }

__attribute__((weak)) uint32_t snes_mod_requested_cart_ram(void) { return g_log.mod_cart_ram; }
__attribute__((weak)) int snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
  return 0;
}

__attribute__((weak)) int32_t runtime_frame_number(void) { return g_log.frame_number; }
__attribute__((weak)) bool runtime_on_frame_thread(void) { return g_log.frame_thread != 0; }
__attribute__((weak)) bool speculative_run_active(void) { return g_log.speculative != 0; }

__attribute__((weak)) uint32_t interp_insn_pc;
