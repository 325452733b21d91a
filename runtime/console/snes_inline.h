/* Inline fast paths of the beam for the per-unit charge of a general DMA:
 * a step inside a line that meets no event only moves H. */
#ifndef QUILLON_CONSOLE_SNES_INLINE_H
#define QUILLON_CONSOLE_SNES_INLINE_H

#include <string.h>

#include "runtime/console/console_cpu.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes.h"

#ifdef __cplusplus
extern "C" {
#endif

extern bool snes_g_beam_frozen;
extern SnesCycleChargeHook snes_g_cycle_charge;
extern SnesClockMapHook snes_g_clock_map;
extern uint64_t snes_g_dma_charged;
extern uint64_t snes_g_apu_pending_runs;
extern uint64_t snes_g_apu_pending_cycles;

/* The APU credit: master clocks become SPC700 cycles in pendingApuCycles
 * (17088 per 357368), capped at 10,000; taking it removes the whole ones. */
static inline void snes_credit_apu(Snes* s, uint64_t master_clocks) {
  s->pendingApuCycles += (double)master_clocks * 0.0478162566318193;
}

/* Without branches on the count: it is 0, 1 or 2 in no pattern, and known
 * only at the end of the floating-point chain. The same values as
 *   whole = (uint32_t)p; if (!whole || !apu) return 0;
 *   p -= whole; if (p < 0) p = 0; */
static inline uint32_t snes_take_apu(Snes* s) {
  if (s->pendingApuCycles > 10000) s->pendingApuCycles = 10000;
  const double p = s->pendingApuCycles;
  const uint32_t whole = (uint32_t)p;
  const uint32_t take = s->apu ? whole : 0;
  const double left = p - (double)take;
  uint64_t pb, lb;
  memcpy(&pb, &p, sizeof pb);
  memcpy(&lb, &left, sizeof lb);
  lb &= ~(0 - (uint64_t)(left < 0)); /* +0.0 below zero */
  const uint64_t taken = 0 - (uint64_t)(take != 0);
  const uint64_t out = (lb & taken) | (pb & ~taken);
  memcpy(&s->pendingApuCycles, &out, sizeof out);
  snes_g_apu_pending_runs += take != 0;
  snes_g_apu_pending_cycles += take;
  return take;
}

/* snes_book_apu_clocks in place. */
static inline uint32_t snes_book_apu(Snes* s, uint64_t master_clocks) {
  snes_credit_apu(s, master_clocks);
  return snes_take_apu(s);
}

static inline bool snes_beam_quiet_step(Snes* s, uint32_t n, bool events) {
  const uint32_t h0 = s->hpos, end = h0 + n;
  const int line0 = s->vpos;
  /* Events: the line's end (1360 is the shortest line), the auto-joypad
   * start and window, the IRQ points and the HDMA point. */
  bool busy = end >= SNES_SHORT_LINE_CLOCKS || s->autoJoypadBusy || (h0 == 0 && line0 == 225);
  if (events) {
    busy |= (s->hIrqEnable | s->vIrqEnable) != 0;
    busy |= !s->hdmaOff && line0 <= SNES_LAST_VISIBLE_LINE && h0 < SNES_HDMA_POINT &&
            end >= SNES_HDMA_POINT;
  }
  if (__builtin_expect(busy, 0)) return false;
  s->hpos = (uint16_t)end;
  s->inVblank = line0 > SNES_LAST_VISIBLE_LINE;
  return true;
}

/* snes_charge_cycles with the execution core's hook done in place; the
 * caller gives the overclock's scaling of n (a pure function of n while the
 * overclock setting stands, so a loop charging the same n asks once). */
static inline void snes_charge_cycles_scaled(Snes* s, uint32_t n, uint64_t scaled) {
  if (__builtin_expect(!n, 0)) return;
  if (__builtin_expect(snes_g_cycle_charge != cycle_charge, 0)) {
    snes_charge_cycles(s, n);
    return;
  }
  snes_g_dma_charged += n;
  CpuState* cpu = console_cpu();
  cpu->master += scaled;
  uint64_t t = cpu->master;
  if (__builtin_expect(snes_g_clock_map != NULL, 0)) t = snes_g_clock_map(t);
  if (__builtin_expect(!s->catchUpGuard && !snes_g_beam_frozen && t >= s->beamClock &&
                           t - s->beamClock < SNES_SHORT_LINE_CLOCKS,
                       1) &&
      snes_beam_quiet_step(s, (uint32_t)(t - s->beamClock), true)) {
    s->beamClock = t;
    return;
  }
  snes_run_to(s, t, true, true);
}

#ifdef __cplusplus
}
#endif

#endif
