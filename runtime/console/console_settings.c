/*
 * Turns environment variables into one shared settings record that lives for the whole run. The
 * first request fills the record, and later ones get the same pointer without touching the
 * environment. A reload rewrites the record in place, so pointers already held see the new values.
 */
#include "runtime/console/console_settings.h"

#include <stdlib.h>

static ConsoleSettings g_console_settings;
static bool g_loaded;

/* Set and not beginning with "0". */
static bool env_on(const char* name) {
  const char* v = getenv(name);
  return v && v[0] != '0';
}

/* Unset follows the fallback; otherwise on unless it begins with "0". */
static bool env_follow(const char* name, bool fallback) {
  const char* v = getenv(name);
  if (!v) return fallback;
  return v[0] != '0';
}

/* Base 10 with trailing text ignored, so "30x" gives 30; unset, empty or non-numeric text gives
   the fallback. */
static int64_t env_decimal(const char* name, int64_t fallback) {
  const char* v = getenv(name);
  if (!v || !*v) return fallback;
  char* end = NULL;
  long long n = strtoll(v, &end, 10);
  if (end == v) return fallback;
  return (int64_t)n;
}

void console_settings_reload(void) {
  ConsoleSettings* s = &g_console_settings;
  const char* m = getenv("QUILLON_APU_MASTER_CLOCK");
  /* Read first, because four settings below fall back to it when unset. */
  s->apu_master_clock = m && m[0] == '1';
  s->short_lines = env_follow("QUILLON_SHORT_LINE", s->apu_master_clock);
  s->refresh_at_beam = env_follow("QUILLON_REFRESH_AT_BEAM", s->apu_master_clock);
  /* Presence alone counts here, so even "0" turns it on. */
  s->hv_log = getenv("QUILLON_HV_LOG") != NULL;
  s->dma_align = env_follow("QUILLON_DMA_ALIGN", true);
  s->dma_lead = env_decimal("QUILLON_DMA_LEAD", 30);
  s->dma_end_speed = env_decimal("QUILLON_DMA_END_SPEED", 6);
  s->dma_log = getenv("QUILLON_DMA_LOG") != NULL;
  s->reg_trace = env_on("QUILLON_REG_TRACE");
  s->hblank_exact = env_follow("QUILLON_HBLANK_EXACT", s->apu_master_clock);
  s->hvbjoy_exact = env_follow("QUILLON_HVBJOY_EXACT", s->apu_master_clock);
  s->dma_debug = getenv("QUILLON_DMA_DEBUG") != NULL;
  s->ppu_read_log = getenv("QUILLON_PPU_READ_LOG") != NULL;
  s->offrails_stderr = env_on("QUILLON_OFFRAILS_STDERR");
  g_loaded = true;
}

const ConsoleSettings* console_settings(void) {
  if (!g_loaded) console_settings_reload();
  return &g_console_settings;
}
