/* The execution core's port over the console's records: the fields exec
 * reads and sets, and nothing that calls into the console (so the port adds
 * no link dependency of its own). Including the console headers next to
 * console_link.h makes its accessors' record types the console's own. */
#include "runtime/exec/console_link.h"

#include "runtime/console/cart.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/dma/hdma_walker.h"
#include "runtime/console/journal.h"
#include "runtime/console/journal_render.h"
#include "runtime/console/mmio.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/services/services.h"
#include "runtime/console/snes.h"

Cart* exec_link_cart(void) { return g_snes ? g_snes->cart : NULL; }

int exec_link_cart_kind(const Cart* cart) { return cart ? cart->kind : EXEC_CART_UNKNOWN; }

uint8_t* exec_link_timed_access(void) { return g_snes ? &g_snes->timedAccess : NULL; }

const uint8_t* exec_link_cart_rom(const Cart* cart, uint32_t* size) {
  if (!cart) {
    if (size) *size = 0;
    return NULL;
  }
  if (size) *size = cart->romSize;
  return cart->rom;
}

const uint8_t* exec_link_cart_loaded(const Cart* cart, uint32_t* loaded) {
  if (loaded) *loaded = cart ? cart->romLoaded : 0;
  return cart ? cart->rom : NULL;
}

uint8_t* exec_link_cart_sram(const Cart* cart, uint32_t* size) {
  if (size) *size = cart ? cart->sramSize : 0;
  return cart ? cart->sram : NULL;
}

void exec_link_cart_sram_set(Cart* cart, uint8_t* sram, uint32_t size) {
  if (!cart) return;
  cart->sram = sram;
  cart->sramSize = size;
}

Ppu* exec_link_ppu(void) { return g_snes ? g_snes->ppu : NULL; }

Dma* exec_link_dma(void) { return g_snes ? g_snes->dma : NULL; }

uint64_t exec_link_beam_clock(void) { return g_snes ? g_snes->beamClock : 0; }

void exec_link_set_beam_clock(uint64_t clock) {
  if (g_snes) g_snes->beamClock = clock;
}

int exec_link_nmi_enabled(void) { return g_snes && g_snes->nmiEnable; }

int exec_link_nmi_flag(void) { return g_snes && g_snes->nmiFlag; }

void exec_link_set_nmi_latch(uint8_t on) {
  if (g_snes) g_snes->nmiLatch = on;
}

void exec_link_set_irq_flag(uint8_t on) {
  if (g_snes) g_snes->irqFlag = on;
}

void exec_link_cpu_regs_native(void) {
  SnesCpuRegs* r = g_snes ? g_snes->cpuRegs : NULL;
  if (!r) return;
  r->e = 0;
  r->m = 0;
  r->xflag = 0;
  r->dflag = 0;
  r->i = 1;
  r->s = 0x01FF;
  r->d = 0;
}

bool exec_link_settings_apu_master_clock(const ConsoleSettings* settings) { return settings->apu_master_clock; }

/* One render at a time walks the tables (the title's render call). */
static HdmaWalker g_walkers[8];

HdmaWalker* exec_link_hdma_walker(int channel) { return &g_walkers[channel & 7]; }

const DmaChannel* exec_link_dma_channel(const Dma* dma, int channel) { return &dma->channel[channel & 7]; }
