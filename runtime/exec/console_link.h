/* The execution core's one port to the machine around it (the console core)
 * and to its other neighbours. The console's functions that exec calls are
 * declared once, in the leaf headers of runtime/link/port that the console's
 * own headers include as well; this header adds the few record fields exec
 * needs, through accessors that console_link.c implements over the console's
 * records. Only console_link.c and bridge_console.c (the bridge's
 * per-instruction view, which reads the records inline) include console
 * headers. The exec tests link a small fake instead. */
#ifndef QUILLON_EXEC_CONSOLE_LINK_H
#define QUILLON_EXEC_CONSOLE_LINK_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "runtime/exec/contract/game_hooks.h" /* the title layer's per-store hooks */
#include "runtime/link/port/machine.h"
#include "runtime/link/port/picture.h"
#include "runtime/link/port/services.h"
#include "runtime/link/port/state.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Cartridge kinds, as the cartridge numbers them. */
enum {
  EXEC_CART_UNKNOWN = 0,
  EXEC_CART_LOROM = 1,
  EXEC_CART_HIROM = 2,
  EXEC_CART_SUPERFX = 3,
  EXEC_CART_CX4 = 4,
  EXEC_CART_DSP1 = 5,
  EXEC_CART_DSP1_HIROM = 6,
  EXEC_CART_SA1 = 7,
  EXEC_CART_SDD1 = 8,
};

/* Machine fields the bus needs, through small accessors (console_link.c
 * implements them over the console's records). */
Cart* exec_link_cart(void);          /* g_snes ? g_snes->cart : null */
int exec_link_cart_kind(const Cart* cart); /* the cart's kind */
uint8_t* exec_link_timed_access(void); /* &g_snes->timedAccess, or null */
const uint8_t* exec_link_cart_rom(const Cart* cart, uint32_t* size); /* rom, romSize */

/* Record fields the frame drivers and start-up steer, once per slice or
 * field, never per access (console_link.c; g_snes null: 0 / nothing). */
Ppu* exec_link_ppu(void);
Dma* exec_link_dma(void);
uint64_t exec_link_beam_clock(void);
void exec_link_set_beam_clock(uint64_t clock);
int exec_link_nmi_enabled(void);
int exec_link_nmi_flag(void);
void exec_link_set_nmi_latch(uint8_t on);
void exec_link_set_irq_flag(uint8_t on);
/* The machine's kept registers as a native-mode start leaves them. */
void exec_link_cpu_regs_native(void);
/* The cartridge's loaded image and kind, and its battery RAM. */
const uint8_t* exec_link_cart_loaded(const Cart* cart, uint32_t* loaded);
uint8_t* exec_link_cart_sram(const Cart* cart, uint32_t* size);
void exec_link_cart_sram_set(Cart* cart, uint8_t* sram, uint32_t size);
/* QUILLON_APU_MASTER_CLOCK as the console settings read it. */
bool exec_link_settings_apu_master_clock(const ConsoleSettings* settings);
/* The slice renderer's HDMA walk: a walker per channel (one render at a
 * time) and the channel it walks. */
HdmaWalker* exec_link_hdma_walker(int channel);
const DmaChannel* exec_link_dma_channel(const Dma* dma, int channel);

/* The interpreter's current instruction address (24-bit). */
extern uint32_t interp_insn_pc;

#ifdef __cplusplus
}
#endif

#endif
