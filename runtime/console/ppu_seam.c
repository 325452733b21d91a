/* Register sink standing in for the picture processor. */
#include "runtime/console/ppu_seam.h"

#include <stdlib.h>
#include <string.h>


/* The register block has to stay the first member, because ppu_setini_byte in the header reads
   byte 13 straight from the record's address. */
struct Ppu {
  uint8_t regs[64]; /* register block first, as in the real record */
};

uint8_t ppu_write_source;

static PpuSeamLog g_log;

PpuSeamLog* ppu_seam_log(void) { return &g_log; }

void ppu_seam_log_clear(void) {
  PpuMachineHooks hooks = g_log.hooks;
  uint8_t reads[64];
  memcpy(reads, g_log.read_value, sizeof reads);
  memset(&g_log, 0, sizeof g_log);
  g_log.hooks = hooks;
  memcpy(g_log.read_value, reads, sizeof reads);
  g_log.last_scanline = -1;
}

void ppu_set_machine_hooks(const PpuMachineHooks* hooks) {
  if (hooks) g_log.hooks = *hooks;
  else memset(&g_log.hooks, 0, sizeof g_log.hooks);
}

Ppu* ppu_create(void) { return (Ppu*)calloc(1, sizeof(Ppu)); }

void ppu_destroy(Ppu* ppu) { free(ppu); }

void ppu_reset(Ppu* ppu) {
  if (ppu) memset(ppu->regs, 0, sizeof ppu->regs);
  g_log.resets++;
}

void ppu_write(Ppu* ppu, uint8_t reg, uint8_t value) {
  /* Only SETINI reaches the register block, at the byte ppu_setini_byte reads; the other registers
     are just logged. */
  if (reg == 0x33 && ppu) ppu->regs[13] = value;
  if (g_log.count < PPU_SEAM_LOG) {
    PpuSeamWrite* w = &g_log.writes[g_log.count];
    w->reg = reg;
    w->value = value;
    w->source = ppu_write_source;
    /* These defaults are what gets logged when no beam_position hook is set, so line -1 marks an
       unknown position. */
    int32_t h = 0, line = -1;
    if (g_log.hooks.beam_position) g_log.hooks.beam_position(&h, &line);
    w->line = (int16_t)line;
    w->hpos = (uint16_t)h;
  }
  /* Counts past the cap: after 5000 writes count is 5000 but writes holds 4096, so a reader must
     bound its index by PPU_SEAM_LOG. */
  g_log.count++;
}

uint8_t ppu_read(Ppu* ppu, uint8_t reg) {
  (void)ppu;
  /* Reading $2137 returns 0 whatever read_value holds for it; it matters for its side effect, the
     latch. */
  if (reg == 0x37) {
    if (g_log.hooks.counter_latch_enabled && g_log.hooks.counter_latch_enabled()) {
      uint16_t dot = 0, line = 0;
      /* The hook is called for its effect and the position it returns is dropped. The latch is
         counted even without this hook. */
      if (g_log.hooks.hv_latch) g_log.hooks.hv_latch(&dot, &line);
      g_log.counter_latches++;
    }
    return 0;
  }
  return reg < 64 ? g_log.read_value[reg] : 0;
}

void ppu_scanline_state(Ppu* ppu, int line) {
  (void)ppu;
  g_log.scanlines++;
  g_log.last_scanline = line;
}

void ppu_vblank_latch_overscan(Ppu* ppu) {
  (void)ppu;
  g_log.vblank_latches++;
}

void ppu_vblank_reload(Ppu* ppu) {
  (void)ppu;
  g_log.vblank_reloads++;
}

void ppu_reglog_append(uint16_t address, uint8_t value) {
  g_log.reglog_appends++;
  g_log.last_reglog_address = address;
  g_log.last_reglog_value = value;
}
