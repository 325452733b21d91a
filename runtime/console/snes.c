/* The machine record and the beam: creation, reset, the line-by-line beam
 * walk with HDMA, the vblank NMI flag, the auto-joypad read, the H/V IRQ
 * timer and the PPU's line events, and the catch-up of the beam to the CPU. */
#include "runtime/console/snes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/audio_stats.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/input.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes_inline.h"

/* Walks a beam over 262 lines and fires what lies on its way. Catch-up calls pass the CPU's time
   through snes_g_clock_map to run_to, which repeats snes_advance_beam until beamClock reaches the
   target or an IRQ cuts the walk short. HDMA met on the way costs clocks, which go back to the CPU
   through snes_g_cycle_charge; catchUpGuard keeps such nested charges from starting a second walk.
   snes_reset must follow snes_create, since it installs the PPU's hooks. */
Snes* g_snes;
uint8_t snes_last_hdmaen;

static bool g_beam_irq_eval = true;
static bool g_beam_nmi_flag = true;
bool snes_g_beam_frozen;
SnesCycleChargeHook snes_g_cycle_charge;
SnesClockMapHook snes_g_clock_map;
static SnesWramWriteHook g_wram_write_hook;
uint64_t snes_g_dma_charged;
uint64_t snes_g_apu_pending_runs;
uint64_t snes_g_apu_pending_cycles;

void snes_cpu_regs_reset(SnesCpuRegs* r) {
  memset(r, 0, sizeof *r);
  r->s = 0x0100;
  r->i = r->xflag = r->m = r->e = 1;
}

uint8_t snes_cpu_regs_pack(const SnesCpuRegs* r) {
  return (uint8_t)(r->n << 7 | r->v << 6 | r->m << 5 | r->xflag << 4 | r->dflag << 3 |
                   r->i << 2 | r->z << 1 | r->c);
}

void snes_cpu_regs_unpack(SnesCpuRegs* r, uint8_t p) {
  r->n = p >> 7 & 1;
  r->v = p >> 6 & 1;
  r->m = p >> 5 & 1;
  r->xflag = p >> 4 & 1;
  r->dflag = p >> 3 & 1;
  r->i = p >> 2 & 1;
  r->z = p >> 1 & 1;
  r->c = p & 1;
  /* Emulation mode pins m, x and the stack page whatever p holds, so r->e must be right before the
     call. */
  if (r->e) {
    r->m = r->xflag = 1;
    r->s = (uint16_t)(0x0100 | (r->s & 0xFF));
  }
  if (r->xflag) {
    r->x &= 0xFF;
    r->y &= 0xFF;
  }
}

Snes* snes_create(uint8_t* wram) {
  Snes* s = (Snes*)calloc(1, sizeof(Snes));
  if (!s) return NULL;
  s->wram = wram;
  s->cpuRegs = (SnesCpuRegs*)calloc(1, sizeof(SnesCpuRegs));
  s->apu = apu_create();
  s->dma = dma_create(s);
  s->ppu = ppu_create();
  /* The machine's VRAM changes only through the ports, DMA and state loads. */
  ppu_enable_row_cache(s->ppu);
  s->cart = cart_create(s);
  if (!s->cpuRegs || !s->dma || !s->cart) {
    snes_free(s);
    return NULL;
  }
  g_snes = s;
  audio_output_set_dsp(s->apu ? s->apu->dsp : NULL);
  return s;
}

void snes_free(Snes* s) {
  if (!s) return;
  apu_sync_flush(); /* nothing owed may outlive the machine */
  if (s->cart) cart_free(s->cart);
  if (s->ppu) ppu_destroy(s->ppu);
  if (s->dma) dma_destroy(s->dma);
  /* The output keeps a pointer into this unit, so it is detached before the unit is freed, unless
     another machine's unit has taken its place. */
  if (s->apu && audio_output_dsp() == s->apu->dsp) audio_output_set_dsp(NULL);
  if (s->apu) apu_free(s->apu);
  free(s->cpuRegs);
  if (g_snes == s) {
    g_snes = NULL;
    ppu_set_machine_hooks(NULL);
  }
  free(s);
}

/* The PPU's view of the machine. */
static int hook_counter_latch_enabled(void) { return g_snes ? g_snes->wrioBit7 : 0; }
static void hook_beam_position(int32_t* h, int32_t* line) {
  *h = g_snes ? g_snes->hpos : 0;
  *line = g_snes ? g_snes->vpos : 0;
}
static int32_t hook_beam_line(void) { return g_snes ? g_snes->vpos : 0; }
static uint32_t hook_frame_number(void) { return (uint32_t)runtime_frame_number(); }
static uint32_t hook_guest_pc(void) { return interp_insn_pc; }

void snes_reset(Snes* s, bool clear_wram) {
  if (s->cart) cart_reset(s->cart);
  snes_cpu_regs_reset(s->cpuRegs);
  apu_sync_flush();
  if (s->apu) apu_reset(s->apu);
  dma_reset(s->dma);
  if (s->ppu) ppu_reset(s->ppu);
  journal_reset();
  if (clear_wram && s->wram) memset(s->wram, 0, SNES_WRAM_SIZE);
  s->wramAddress = 0;
  s->hpos = s->vpos = 0;
  s->pendingApuCycles = 0;
  s->hIrqEnable = s->vIrqEnable = s->nmiEnable = 0;
  s->htime = s->vtime = 511;
  s->nmiLatch = s->nmiFlag = s->oddField = s->timedAccess = 0;
  s->irqFlag = s->inVblank = s->autoJoypadEnable = 0;
  s->autoJoypadBusy = 0;
  s->joypadStrobe = 0;
  s->serialCount[0] = s->serialCount[1] = 0;
  s->latchedButtons[0] = s->latchedButtons[1] = 0;
  input_reset();
  s->wrioBit7 = 1;
  g_snes = s;
  PpuMachineHooks hooks;
  memset(&hooks, 0, sizeof hooks);
  hooks.main = s->ppu;
  hooks.beam_at_access = snes_beam_at_access;
  hooks.hv_latch = snes_hv_latch;
  hooks.counter_latch_enabled = hook_counter_latch_enabled;
  hooks.beam_position = hook_beam_position;
  hooks.beam_line = hook_beam_line;
  hooks.journal_record = journal_record;
  hooks.journal_beam_mode = journal_beam_mode;
  hooks.frame_number = hook_frame_number;
  hooks.guest_pc = hook_guest_pc;
  ppu_set_machine_hooks(&hooks);
  /* The results agree with their operands: 255 * 255 = 65025 and 65535 / 255 = 257. */
  s->wrmpya = 255;
  s->rdmpy = 65025;
  s->wrdiv = 0xFFFF;
  s->rddiv = 257;
}

bool snes_short_lines(void) { return console_settings()->short_lines; }

uint32_t snes_line_cycles(const Snes* s, int line, int odd_field) {
  if (line != 240 || !odd_field || !snes_short_lines()) return SNES_LINE_CLOCKS;
  if (s && s->ppu) return (s->ppu->r.setini & 1) ? SNES_LINE_CLOCKS : SNES_SHORT_LINE_CLOCKS;
  return SNES_SHORT_LINE_CLOCKS;
}

void snes_beam_position(const Snes* s, uint64_t t, int32_t* h_out, int32_t* line_out,
                        bool* short_out) {
  /* Distance from the start of the beam's line, negative for a time before it. With hpos 100 and
     beamClock 1000, t = 2400 gives 1500, which is clock 136 of the next line. The beam itself
     stays put. */
  int64_t off = (int64_t)(t + s->hpos - s->beamClock);
  int line = s->vpos;
  int odd = s->oddField;
  uint32_t len = snes_line_cycles(s, line, odd);
  while (off >= (int64_t)len) {
    off -= len;
    if (++line == SNES_LINES) {
      line = 0;
      odd ^= 1;
    }
    len = snes_line_cycles(s, line, odd);
  }
  while (off < 0) {
    if (--line < 0) {
      line = SNES_LINES - 1;
      odd ^= 1;
    }
    len = snes_line_cycles(s, line, odd);
    off += len;
  }
  if (h_out) *h_out = (int32_t)off;
  if (line_out) *line_out = line;
  if (short_out) *short_out = len != SNES_LINE_CLOCKS;
}

/* The IRQ point of a line, or -1. */
static int32_t irq_point(const Snes* s, int line, uint32_t len) {
  int32_t p;
  if (s->hIrqEnable) {
    if (s->vIrqEnable && line != s->vtime) return -1;
    p = (int32_t)s->htime * 4;
  } else if (s->vIrqEnable) {
    if (line != s->vtime) return -1;
    p = 0;
  } else {
    return -1;
  }
  /* An htime of 340 gives 1360, which a 1364-clock line reaches and a 1360-clock line does not. */
  return p < (int32_t)len ? p : -1;
}

static void frame_end(Snes* s) {
  if (s->lineEvents && s->ppu) {
    ppu_vblank_latch_overscan(s->ppu);
    ppu_vblank_reload(s->ppu);
  }
  journal_swap();
}

/* Returns the clocks really moved, fewer than n when an IRQ point stops the beam outside a DMA.
   HDMA clocks are added to *stall and are not part of the result. With events off the NMI flag and
   the auto-joypad still follow the beam. */
uint32_t snes_advance_beam(Snes* s, uint32_t n, bool events, uint64_t* stall) {
  if (snes_beam_quiet_step(s, n, events)) return n;
  uint32_t h = s->hpos;
  int line = s->vpos;
  int odd = s->oddField;
  uint32_t len = snes_line_cycles(s, line, odd);
  uint32_t total = 0;
  const bool hdma = !s->hdmaOff;
  while (n) {
    uint32_t step = len - h;
    if (n < step) step = n;
    /* Cuts the step so that it ends exactly on a point of interest. From clock 1000 with 300 left
       it stops at 1024 if the joypad read is busy, then at 1104 for HDMA. */
    if (events && line <= SNES_LAST_VISIBLE_LINE) {
      if (hdma && h < SNES_HDMA_POINT && h + step > SNES_HDMA_POINT) step = SNES_HDMA_POINT - h;
      if (h < 1024 && s->autoJoypadBusy && h + step > 1024) step = 1024 - h;
    }
    if (h == 0 && line == 225 && s->autoJoypadEnable) {
      s->autoJoypadBusy = SNES_AUTO_JOYPAD_CLOCKS;
      input_latch_auto(s);
    }
    uint16_t busy_before = s->autoJoypadBusy;
    s->autoJoypadBusy = busy_before > step ? (uint16_t)(busy_before - step) : 0;
    if (events && g_beam_irq_eval) {
      int32_t p = irq_point(s, line, len);
      /* The point is already behind the beam, as after a late timer write or once it has fired. No
         IRQ is raised; unless one fired this frame, the miss is counted, once for a repeated
         point. */
      if (p >= 0 && (uint32_t)p < h) {
        uint32_t packed = (uint32_t)p | (uint32_t)line << 16;
        if (!s->irqFiredThisFrame && packed != s->missedIrqPoint) {
          s->missedIrqCount++;
          s->missedIrqPoint = packed;
          s->missedIrqLine = (uint16_t)line;
          s->missedIrqLateness = h - (uint32_t)p;
        }
      } else if (p >= 0 && (uint32_t)p < h + step) {
        /* Stops one clock past the point, so the rest of the line cannot fire it again. At h 100
           with htime 50 the point is 200 and adv 101. Points are multiples of 4, so this stop
           never lands on clock 1104 or the line end and skips no work due there. */
        uint32_t adv = (uint32_t)p + 1 - h;
        s->irqFlag = 1;
        s->irqPointsReached++;
        s->irqFiredThisFrame = 1;
        s->autoJoypadBusy = busy_before > adv ? (uint16_t)(busy_before - adv) : 0;
        total += adv;
        n -= adv;
        h += adv;
        s->hpos = (uint16_t)h;
        s->vpos = (uint16_t)line;
        s->oddField = (uint8_t)odd;
        s->inVblank = line > SNES_LAST_VISIBLE_LINE;
        /* Handing control back lets the CPU take the IRQ on time. During a DMA the CPU is halted,
           so the walk goes on with the flag set. */
        if (!s->dma->busy) return total;
        continue;
      }
    }
    if (events && hdma && h + step == SNES_HDMA_POINT && line <= SNES_LAST_VISIBLE_LINE) {
      /* The live position is in the locals; it is stored first because the beam hooks read it from
         the record. */
      s->hpos = SNES_HDMA_POINT;
      s->vpos = (uint16_t)line;
      uint32_t c = hdma_run_line(s->dma);
      if (stall) *stall += c;
    }
    total += step;
    h += step;
    n -= step;
    if (h == len) {
      int next;
      if (line == SNES_LAST_VISIBLE_LINE) {
        if (g_beam_nmi_flag) s->nmiFlag = 1;
        frame_end(s);
      }
      if (line == SNES_LINES - 1) {
        s->nmiFlag = 0;
        if (events && hdma) {
          s->hpos = 0;
          s->vpos = 0;
          uint32_t c = hdma_init(s->dma);
          if (stall) *stall += c;
        }
        if (events && (s->hIrqEnable || s->vIrqEnable) && !s->irqFiredThisFrame) {
          s->idleIrqFrames++;
          s->idleIrqVtime = s->vtime;
        }
        s->irqFiredThisFrame = 0;
        next = 0;
        odd ^= 1;
      } else {
        next = line + 1;
      }
      if (events && s->lineEvents && next <= SNES_LAST_VISIBLE_LINE && s->ppu) {
        s->hpos = 0;
        s->vpos = (uint16_t)next;
        s->oddField = (uint8_t)odd;
        ppu_scanline_state(s->ppu, next);
      }
      h = 0;
      line = next;
      len = snes_line_cycles(s, line, odd);
    }
  }
  s->hpos = (uint16_t)h;
  s->vpos = (uint16_t)line;
  s->oddField = (uint8_t)odd;
  s->inVblank = line > SNES_LAST_VISIBLE_LINE;
  return total;
}

static void run_to(Snes* s, uint64_t target, bool charge, bool extend);

/* Scales the clocks up for the CPU and maps the new time down again, so an overclock leaves the
   beam's share of a charge about the same. */
static inline void cycle_charge_inline(Snes* s, uint32_t clocks) {
  CpuState* cpu = console_cpu();
  cpu->master += overclock_scale_cycles(clocks);
  uint64_t t = cpu->master;
  if (snes_g_clock_map) t = snes_g_clock_map(t);
  if (!s->catchUpGuard && !snes_g_beam_frozen && t >= s->beamClock &&
      t - s->beamClock < SNES_SHORT_LINE_CLOCKS &&
      snes_beam_quiet_step(s, (uint32_t)(t - s->beamClock), true)) {
    s->beamClock = t;
    return;
  }
  run_to(s, t, true, true);
}

void snes_run_to(Snes* s, uint64_t target, bool charge, bool extend) {
  run_to(s, target, charge, extend);
}

static void run_to(Snes* s, uint64_t target, bool charge, bool extend) {
  /* A charge made from inside the walk lands here with the guard up: the CPU clock has moved, and
     the loop below closes the gap by raising its target. */
  if (s->catchUpGuard || snes_g_beam_frozen) return;
  /* The clock was moved back. The beam keeps its position and takes the new stamp, so later time
     counts from the same spot. */
  if (target < s->beamClock) {
    s->beamClock = target;
    return;
  }
  if (target - s->beamClock < SNES_SHORT_LINE_CLOCKS &&
      snes_beam_quiet_step(s, (uint32_t)(target - s->beamClock), true)) {
    s->beamClock = target;
    return;
  }
  s->catchUpGuard = 1;
  while (s->beamClock != target) {
    uint64_t want = target - s->beamClock;
    uint32_t ask = want > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)want;
    uint64_t stall = 0;
    uint32_t got = snes_advance_beam(s, ask, true, &stall);
    s->beamClock += got;
    if (charge && stall) {
      if (snes_g_cycle_charge) snes_g_cycle_charge(s, (uint32_t)stall);
      /* The CPU has just moved by the stall, so the beam must follow: 500 clocks with a stall of
         40 become 540. */
      if (extend) target += stall;
    }
    /* An IRQ stopped the walk. The rest is left for the next catch-up, so that the CPU can see the
       flag first. */
    if (got < ask) break;
  }
  s->catchUpGuard = 0;
}

void snes_catch_up(Snes* s, uint64_t t) {
  if (snes_g_clock_map) t = snes_g_clock_map(t);
  run_to(s, t, true, true);
}

/* The CPU still pays for HDMA, but the beam stops at t instead of following the stall. */
void snes_catch_up_fixed(Snes* s, uint64_t t) {
  if (snes_g_clock_map) t = snes_g_clock_map(t);
  snes_run_to(s, t, true, false);
}

/* Takes t unmapped and charges nobody for the HDMA clocks met on the way. */
void snes_catch_up_raw(Snes* s, uint64_t t) { snes_run_to(s, t, false, false); }

void snes_advance_cycles(Snes* s, uint64_t n) {
  uint8_t saved = s->catchUpGuard;
  s->catchUpGuard = 1;
  while (n) {
    uint32_t piece = n > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)n;
    s->beamClock += snes_advance_beam(s, piece, true, NULL);
    n -= piece;
  }
  s->catchUpGuard = saved;
}

void snes_charge_cycles(Snes* s, uint32_t n) {
  if (!n) return;
  snes_g_dma_charged += n;
  /* The execution core's hook is called directly so that the per-unit
   * charge of a general DMA stays cheap. */
  if (snes_g_cycle_charge == cycle_charge) cycle_charge_inline(s, n);
  else if (snes_g_cycle_charge) snes_g_cycle_charge(s, n);
  else snes_catch_up(s, s->beamClock + n);
}

void snes_dma_charged_add(uint64_t n) { snes_g_dma_charged += n; }
SnesCycleChargeHook snes_cycle_charge_hook(void) { return snes_g_cycle_charge; }

uint64_t snes_dma_charged_clocks(void) { return snes_g_dma_charged; }
void snes_dma_charged_reset(void) { snes_g_dma_charged = 0; }

void cycle_charge(Snes* s, uint32_t clocks) { cycle_charge_inline(s, clocks); }

uint64_t snes_cycles_for_lines(const Snes* s, uint32_t k) {
  uint64_t c = (uint64_t)k * SNES_LINE_CLOCKS - s->hpos;
  if (!snes_short_lines()) return c;
  uint32_t d = (uint32_t)((502 - s->vpos) % SNES_LINES);
  int odd = s->vpos <= 240 ? s->oddField : !s->oddField;
  for (; d < k; d += SNES_LINES, odd ^= 1)
    if (snes_line_cycles(s, 240, odd) == SNES_SHORT_LINE_CLOCKS) c -= 4;
  return c;
}

uint64_t snes_cycles_to_line(const Snes* s, int line) {
  if (!s || line < 0 || line > SNES_LINES - 1) return 0;
  if (s->vpos == line && s->hpos == 0) return 0;
  int d = line - s->vpos;
  if (d <= 0) d += SNES_LINES;
  return snes_cycles_for_lines(s, (uint32_t)d);
}

/* A result of 0 means that no new IRQ is to be expected: timer off, flag already raised or point
   out of range. A real distance is at least 1. */
uint32_t snes_cycles_to_irq(const Snes* s) {
  if (!s->hIrqEnable && !s->vIrqEnable) return 0;
  if (s->irqFlag) return 0;
  if (s->hIrqEnable && s->htime > 340) return 0;
  uint32_t hp = s->hIrqEnable ? s->htime * 4u : 0;
  uint64_t c;
  if (!s->vIrqEnable) {
    /* At clock 500 with htime 100 the point 400 has passed: 864 clocks to the next line plus 400
       make 1264. */
    c = s->hpos < hp ? hp - s->hpos : snes_cycles_for_lines(s, 1) + hp;
  } else {
    if (s->vtime > SNES_LINES - 1) return 0;
    uint32_t lines;
    if (s->vtime > s->vpos) lines = s->vtime - s->vpos;
    else if (s->vtime < s->vpos) lines = s->vtime + SNES_LINES - s->vpos;
    else lines = s->hpos < hp ? 0 : SNES_LINES;
    c = lines ? snes_cycles_for_lines(s, lines) + hp : hp - s->hpos;
  }
  return c > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)c;
}

uint64_t snes_next_refresh(const Snes* s, uint64_t t) {
  int32_t h, line;
  bool sh;
  /* Looking at t + 1 makes the result strictly later than t. A line starting at 1364 is rounded
     down to 1360, so its slot is 1898; asked at 1898, the answer is 3266, on the next line. */
  snes_beam_position(s, t + 1, &h, &line, &sh);
  uint64_t start = t + 1 - (uint64_t)h;
  uint64_t slot = (start & ~7ull) + SNES_REFRESH_SLOT;
  if (t < slot) return slot;
  uint32_t len = sh ? SNES_SHORT_LINE_CLOCKS : SNES_LINE_CLOCKS;
  return ((start + len) & ~7ull) + SNES_REFRESH_SLOT;
}

bool snes_refresh_at_beam(void) { return console_settings()->refresh_at_beam; }

void snes_credit_apu_clocks(Snes* s, uint64_t master_clocks) { snes_credit_apu(s, master_clocks); }

uint32_t snes_book_apu_clocks(Snes* s, uint64_t master_clocks) { return snes_book_apu(s, master_clocks); }

void snes_run_apu_pending(Snes* s) {
  if (console_settings()->apu_master_clock) {
    s->pendingApuCycles = 0;
    return;
  }
  apu_sync_flush();
  uint32_t whole = snes_take_apu(s);
  if (whole) {
    audio_stats_set_producer(1);
    apu_run_cycles(s->apu, whole);
    audio_stats_set_producer(0);
  }
}

/* This switch and the next live in the machine record and do nothing without one; the beam
   switches after them are globals and outlast it. */
void snes_set_beam_hdma(bool on) {
  if (g_snes) g_snes->hdmaOff = !on;
}
void snes_set_line_events(bool on) {
  if (g_snes) g_snes->lineEvents = on;
}
void snes_set_beam_irq(bool on) { g_beam_irq_eval = on; }
void snes_set_beam_nmi(bool on) { g_beam_nmi_flag = on; }
void snes_set_beam_frozen(bool on) { snes_g_beam_frozen = on; }
bool snes_beam_nmi_flag(void) { return g_beam_nmi_flag; }
void snes_set_cycle_charge_hook(SnesCycleChargeHook hook) { snes_g_cycle_charge = hook; }
void snes_set_clock_map_hook(SnesClockMapHook hook) { snes_g_clock_map = hook; }
void snes_set_wram_write_hook(SnesWramWriteHook hook) { g_wram_write_hook = hook; }

void bus_write_hook(uint32_t offset, uint8_t value, const char* tag) {
  if (g_wram_write_hook) g_wram_write_hook(offset, value, tag);
}

/* Dot of an H position: dots 323 and 327 of a long line last 6 clocks. */
static uint32_t dot_of(int32_t h, bool short_line) {
  if (short_line || h <= 1292) return (uint32_t)h >> 2;
  if (h <= 1310) return (uint32_t)(h - 2) >> 2;
  return (uint32_t)(h - 4) >> 2;
}

void snes_hv_latch(uint16_t* dot, uint16_t* line) {
  Snes* s = g_snes;
  if (!s) {
    *dot = *line = 0;
    return;
  }
  /* Both a read of $2137 and a write of $4201 can latch the counters, so the second is tried when
     the first has no offset. The offset moves the time on to the bus access itself. */
  uint32_t off = interp_access_offset(0x2137, UINT32_MAX);
  if (off == UINT32_MAX) off = interp_access_offset(0x4201, 0);
  uint64_t t = console_cpu()->master + off;
  int32_t h, v;
  bool sh;
  snes_beam_position(s, t, &h, &v, &sh);
  *dot = (uint16_t)dot_of(h, sh);
  *line = (uint16_t)v;
  if (console_settings()->hv_log)
    printf("[hv] h=%lld v=%d dot=%u at=%llu\n", (long long)h, v, (unsigned)*dot,
           (unsigned long long)t);
}

/* On a return of 0, h and line are left untouched, so the caller needs another source. */
int snes_beam_at_access(uint16_t address, int32_t* h, int32_t* line) {
  Snes* s = g_snes;
  if (!s || !console_settings()->apu_master_clock) return 0;
  uint64_t t = console_cpu()->master + interp_access_offset(address, 0);
  snes_beam_position(s, t, h, line, NULL);
  return 1;
}
