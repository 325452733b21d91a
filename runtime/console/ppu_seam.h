/* What the machine calls of the picture processor. The functions are those of
 * the PPU library; ppu_seam.c is a register sink with the same functions for
 * builds and tests without the real PPU (link one or the other). */
#ifndef QUILLON_CONSOLE_PPU_SEAM_H
#define QUILLON_CONSOLE_PPU_SEAM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Ppu Ppu;

/* Who performs the current register access: 0 CPU, 1 general DMA, 2 HDMA,
 * 3 journal replay. */
extern uint8_t ppu_write_source;

/* What the machine gives the PPU at reset; every member may be null. The
 * layout matches the PPU library's record of the same name. */
typedef struct PpuMachineHooks {
  Ppu* main;
  int (*beam_at_access)(uint16_t address, int32_t* h_clocks, int32_t* line);
  void (*hv_latch)(uint16_t* dot, uint16_t* line);
  int (*counter_latch_enabled)(void);
  void (*beam_position)(int32_t* h_clocks, int32_t* line);
  uint32_t (*frame_number)(void);
  int32_t (*beam_line)(void);
  void (*journal_record)(uint16_t address, int32_t line, uint8_t value);
  int (*journal_beam_mode)(void);
  uint32_t (*guest_pc)(void);
} PpuMachineHooks;

void ppu_set_machine_hooks(const PpuMachineHooks* hooks);

Ppu* ppu_create(void);
void ppu_destroy(Ppu* ppu);
void ppu_reset(Ppu* ppu);
void ppu_write(Ppu* ppu, uint8_t reg, uint8_t value);
uint8_t ppu_read(Ppu* ppu, uint8_t reg);
void ppu_scanline_state(Ppu* ppu, int line);
void ppu_vblank_latch_overscan(Ppu* ppu);
void ppu_vblank_reload(Ppu* ppu);
/* The process-wide register-write log (also takes HDMAEN writes). */
void ppu_reglog_append(uint16_t address, uint8_t value);

/* SETINI: byte 13 of the Ppu record, whose first 64 bytes are the register
 * block. Bit 0 (screen interlace) decides the length of the short line. */
static inline uint8_t ppu_setini_byte(const Ppu* ppu) {
  return ((const uint8_t*)ppu)[13];
}

/* Register sink only (ppu_seam.c): what tests inspect. */
typedef struct PpuSeamWrite {
  uint8_t reg;
  uint8_t value;
  uint8_t source;
  int16_t line; /* the machine's beam line at the write */
  uint16_t hpos;
} PpuSeamWrite;

#define PPU_SEAM_LOG 4096
typedef struct PpuSeamLog {
  uint32_t count; /* writes seen (the log keeps the first PPU_SEAM_LOG) */
  PpuSeamWrite writes[PPU_SEAM_LOG];
  uint32_t scanlines;   /* scanline events */
  int32_t last_scanline;
  uint32_t vblank_latches;
  uint32_t vblank_reloads;
  uint32_t resets;
  uint32_t reglog_appends;
  uint16_t last_reglog_address;
  uint8_t last_reglog_value;
  uint32_t counter_latches; /* $2137 reads that latched */
  uint8_t read_value[64];   /* what ppu_read returns for $2100-$213F */
  PpuMachineHooks hooks;
} PpuSeamLog;

PpuSeamLog* ppu_seam_log(void);
void ppu_seam_log_clear(void);

#ifdef __cplusplus
}
#endif

#endif
