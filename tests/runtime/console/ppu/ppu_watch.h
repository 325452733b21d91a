// Watches the machine's real PPU from the outside: every register write (as
// the PPU reports it to its journal hook, with the access source and beam
// position) and every scanline event (through the title layer's line hook).
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"

struct PpuWatchWrite {
  uint8_t reg;
  uint8_t value;
  uint8_t source;
  int16_t line;  // the machine's beam line at the write
  uint16_t hpos;
};

constexpr uint32_t kPpuWatchLog = 4096;

struct PpuWatchLog {
  uint32_t count;  // writes seen (the log keeps the first kPpuWatchLog)
  PpuWatchWrite writes[kPpuWatchLog];
  uint32_t scanlines;
  int32_t last_scanline;
};

inline PpuWatchLog* ppu_watch_log() {
  static PpuWatchLog log;
  return &log;
}

inline void ppu_watch_clear() {
  std::memset(ppu_watch_log(), 0, sizeof(PpuWatchLog));
  ppu_watch_log()->last_scanline = -1;
}

inline void ppu_watch_record(uint16_t address, int32_t, uint8_t value) {
  if (address < 0x2100 || address > 0x213F) return;
  PpuWatchLog* log = ppu_watch_log();
  if (log->count < kPpuWatchLog) {
    PpuWatchWrite* w = &log->writes[log->count];
    w->reg = (uint8_t)(address - 0x2100);
    w->value = value;
    w->source = ppu_write_source;
    w->line = g_snes ? (int16_t)g_snes->vpos : -1;
    w->hpos = g_snes ? g_snes->hpos : 0;
  }
  log->count++;
}

inline void ppu_watch_line(Ppu*, int line, int, int) {
  ppu_watch_log()->scanlines++;
  ppu_watch_log()->last_scanline = line;
}

// After snes_reset: the machine's hooks, with the journal hook replaced by
// the watch.
inline void ppu_watch_install(Snes* s) {
  PpuMachineHooks hooks;
  std::memset(&hooks, 0, sizeof hooks);
  hooks.main = s->ppu;
  hooks.beam_at_access = snes_beam_at_access;
  hooks.hv_latch = snes_hv_latch;
  hooks.counter_latch_enabled = [] { return g_snes ? (int)g_snes->wrioBit7 : 0; };
  hooks.beam_position = [](int32_t* h, int32_t* line) {
    *h = g_snes ? g_snes->hpos : 0;
    *line = g_snes ? g_snes->vpos : 0;
  };
  hooks.beam_line = [] { return g_snes ? (int32_t)g_snes->vpos : 0; };
  hooks.journal_record = ppu_watch_record;
  ppu_set_machine_hooks(&hooks);
  PpuTitleHooks title;
  std::memset(&title, 0, sizeof title);
  title.line_hook = ppu_watch_line;
  ppu_set_title_hooks(&title);
  ppu_watch_clear();
}

inline void ppu_watch_remove() {
  ppu_set_title_hooks(nullptr);
}
