/* Switches of the machine read once from the environment. */
#ifndef QUILLON_CONSOLE_SETTINGS_H
#define QUILLON_CONSOLE_SETTINGS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/link/port/services.h" /* console_settings */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ConsoleSettings {
  bool apu_master_clock;  /* QUILLON_APU_MASTER_CLOCK starts with "1" */
  bool short_lines;       /* QUILLON_SHORT_LINE */
  bool refresh_at_beam;   /* QUILLON_REFRESH_AT_BEAM */
  bool hv_log;            /* QUILLON_HV_LOG */
  bool dma_align;         /* QUILLON_DMA_ALIGN */
  int64_t dma_lead;       /* QUILLON_DMA_LEAD */
  int64_t dma_end_speed;  /* QUILLON_DMA_END_SPEED */
  bool dma_log;           /* QUILLON_DMA_LOG */
  bool reg_trace;         /* QUILLON_REG_TRACE */
  bool hblank_exact;      /* QUILLON_HBLANK_EXACT */
  bool hvbjoy_exact;      /* QUILLON_HVBJOY_EXACT */
  bool dma_debug;         /* QUILLON_DMA_DEBUG */
  bool ppu_read_log;      /* QUILLON_PPU_READ_LOG */
  bool offrails_stderr;   /* QUILLON_OFFRAILS_STDERR */
} ConsoleSettings;

/* Reads the environment again (for tests that change it). */
void console_settings_reload(void);

#ifdef __cplusplus
}
#endif

#endif
