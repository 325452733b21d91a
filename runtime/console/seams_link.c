/* Stand-ins for the journal, the audio port latch, the interpreter queries,
 * the global lock, the audio statistics, MSU-1, the observers, the overclock,
 * the mod runtime and the title's WRAM hook. They record what tests check. */
#include <stdlib.h>
#include <string.h>

#include "runtime/console/seams.h"

static ConsoleSeamLog g_log;

ConsoleSeamLog* console_seam_log(void) { return &g_log; }
void console_seam_log_clear(void) { memset(&g_log, 0, sizeof g_log); }

void journal_reset(void) { g_log.journal_resets++; }
void journal_record(uint16_t reg, int32_t line, uint8_t value) {
  g_log.journal_records++;
  g_log.last_journal_reg = reg;
  g_log.last_journal_line = line;
  g_log.last_journal_value = value;
}
void journal_swap(void) { g_log.journal_swaps++; }

struct Apu {
  uint8_t cpu_to_spc[4];
};
Apu* apu_create(void) { return (Apu*)calloc(1, sizeof(Apu)); }
void apu_free(Apu* apu) { free(apu); }
void apu_reset(Apu* apu) {
  if (apu) memset(apu, 0, sizeof *apu);
}
uint8_t apu_spc_port(const Apu* apu, int port) {
  (void)apu;
  return g_log.apu_out[port & 3];
}
void apu_run_cycles(Apu* apu, uint32_t cycles) {
  (void)apu;
  g_log.apu_cycles_run += cycles;
}
void apu_port_sync(void) { g_log.apu_syncs++; }
void apu_port_write(uint16_t address, uint8_t value) {
  if (g_log.apu_writes < 16) {
    g_log.apu_write_address[g_log.apu_writes] = address;
    g_log.apu_write_value[g_log.apu_writes] = value;
  }
  g_log.apu_writes++;
}

uint32_t interp_access_offset(uint32_t address, uint32_t dflt) {
  (void)address;
  return g_log.interp_offset_set ? g_log.interp_offset : dflt;
}
int interp_in_bridge_run(void) { return g_log.bridge_running; }

void global_lock(void) {
  g_log.lock_depth++;
  g_log.lock_count++;
}
void global_unlock(void) {
  if (g_log.lock_depth) g_log.lock_depth--;
}

void audio_stats_cpu_port_read(int port, uint8_t value) {
  (void)port;
  (void)value;
  g_log.port_reads_counted++;
}
void audio_stats_set_producer(int mark) { (void)mark; }

bool msu_active(void) { return false; }
uint8_t msu_read(uint16_t address) {
  (void)address;
  return 0;
}
void msu_write(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
}

uint8_t port_read_observe(uint16_t address, uint8_t value) {
  (void)address;
  return value;
}
bool port_write_observe(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
  return false;
}
uint64_t overclock_scale_cycles(uint64_t cycles) { return cycles; }

uint32_t snes_mod_requested_audio_block(void) { return g_log.mod_audio_block; }
int snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value) {
  (void)address;
  (void)value;
  return 0;
}

void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
  g_log.wram_hook_calls++;
}

void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value) {
  (void)offset;
  (void)old_value;
  (void)new_value;
  g_log.wram_hook_calls++;
}

int32_t runtime_frame_number(void) { return 0; }

uint32_t interp_insn_pc;
