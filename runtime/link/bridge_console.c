/* The bridge's view of the machine, over the console core's records. */
#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes.h"
#include "runtime/console/snes_inline.h"
#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/console_link.h"

int bridge_machine_present(void) { return g_snes != NULL; }

uint32_t* bridge_machine_access_slot(Cart* cart) { return cart ? &cart->accessAddress : NULL; }

/* Called after every interpreted instruction: the common case, a step inside
 * the line with no event on the way, is done here as the console's catch-up
 * would do it, without the calls (the reference path always calls). The
 * cartridge's coprocessors come up to the same time on both paths. */
void bridge_machine_catch_up(CpuState* cpu) {
  Snes* s = g_snes;
  if (!s) return;
  const uint64_t t = cpu->master;
  if (__builtin_expect(!g_bridge_reference_paths && !snes_g_clock_map && !s->catchUpGuard && !snes_g_beam_frozen &&
                           t >= s->beamClock && t - s->beamClock < SNES_SHORT_LINE_CLOCKS,
                       1) &&
      snes_beam_quiet_step(s, (uint32_t)(t - s->beamClock), true)) {
    s->beamClock = t;
  } else {
    snes_catch_up(s, t);
  }
  if (s->cart) cart_catch_up(s->cart, t);
}

/* The bounds snes_beam_quiet_step checks, as a time: a step that ends before
 * the line's shortest end (or the HDMA point ahead) meets no event. */
uint64_t bridge_machine_quiet_until(void) {
  const Snes* s = g_snes;
  if (!s || g_bridge_reference_paths || snes_g_clock_map || s->catchUpGuard || snes_g_beam_frozen) return 0;
  if ((s->cart && s->cart->kind > CART_HIROM) || s->autoJoypadBusy || s->hIrqEnable || s->vIrqEnable) return 0;
  if (s->hpos == 0 && s->vpos == 225) return 0;
  uint32_t limit = SNES_SHORT_LINE_CLOCKS;
  if (!s->hdmaOff && s->vpos <= SNES_LAST_VISIBLE_LINE && s->hpos < SNES_HDMA_POINT) limit = SNES_HDMA_POINT;
  if (s->hpos >= limit) return 0;
  return s->beamClock + (limit - s->hpos);
}

int bridge_machine_irq_line(void) { return g_snes && (g_snes->irqFlag || cart_irq_pending(g_snes->cart)); }

int bridge_machine_hv_irq_enabled(void) { return g_snes && (g_snes->hIrqEnable || g_snes->vIrqEnable); }

int bridge_machine_hdma_wram_risk(void) {
  if (!g_snes || !g_snes->dma) return 0;
  for (int i = 0; i < 8; i++) {
    const DmaChannel* ch = &g_snes->dma->channel[i];
    if (ch->hdmaActive && !ch->hdmaTerminated && ch->bAdr >= 0x7D && ch->bAdr <= 0x83) return 1;
  }
  return 0;
}

int bridge_machine_has_apu(void) { return g_snes && g_snes->apu; }

/* The console keeps the APU behind on its own clock; the bridge credits and
 * runs it. */
/* Beside a running SA-1 the APU is not fed from the bridge's clock while its
 * clock is anchored to the frame start: the frame driver paces it. */
static int sa1_present(void) { return g_snes && g_snes->cart && g_snes->cart->sa1; }
int bridge_machine_apu_note_only(void) { return sa1_present() && apu_clock_anchored(); }
int bridge_machine_apu_unfed(void) { return sa1_present() && apu_clock_anchored() && !apu_frame_paced(); }

void bridge_machine_apu_run(uint64_t master_clocks, uint64_t cpu_master) {
  (void)cpu_master;
  if (!g_snes) return;
  snes_credit_apu_clocks(g_snes, master_clocks);
  snes_run_apu_pending(g_snes);
}

int bridge_machine_apu_defer(uint64_t master_clocks) { return apu_sync_defer(master_clocks); }
int bridge_machine_apu_book(uint64_t master_clocks) {
  const Snes* s = g_snes;
  if (!s || !s->apu || (s->cart && s->cart->sa1 && apu_clock_anchored())) return 0;
  return apu_sync_defer(master_clocks);
}
void bridge_machine_apu_flush(void) { apu_sync_flush(); }

void bridge_machine_apu_note(uint64_t cpu_master) { (void)cpu_master; }

void bridge_machine_apu_port_sync(void) { apu_port_sync(); }

int bridge_machine_line(void) { return g_snes ? g_snes->vpos : 0; }
int bridge_machine_dot(void) { return g_snes ? g_snes->hpos : 0; }
uint64_t bridge_machine_beam_clock(void) { return g_snes ? g_snes->beamClock : 0; }
int bridge_machine_hirq_enabled(void) { return g_snes && g_snes->hIrqEnable; }
int bridge_machine_virq_line(void) { return g_snes && g_snes->vIrqEnable ? g_snes->vtime : -1; }
void bridge_machine_run_to_plain(uint64_t master) {
  if (g_snes) snes_catch_up_raw(g_snes, master);
}
void bridge_overclock_compress(void) { overclock_compress_clock(); }
void bridge_overclock_rebase(void) { overclock_rebase(); }

/* The S-DD1's registers for the watch line; -1 without the chip. */
int bridge_machine_sdd1_register(uint16_t address) {
  const Cart* c = g_snes ? g_snes->cart : NULL;
  if (!c || !c->sdd1) return -1;
  return sdd1_read_register(c->sdd1, address);
}
