/* What the execution core calls of the machine around it (the console core)
 * and of its other neighbours, by name. The console core defines these; the
 * exec tests link a small fake instead. */
#ifndef QUILLON_EXEC_CONSOLE_LINK_H
#define QUILLON_EXEC_CONSOLE_LINK_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;
typedef struct Cart Cart;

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

/* The machine of this process; null before it is created. */
extern Snes* g_snes;

/* Machine fields the bus needs, through small accessors (console_link.c
 * implements them over the console's records). */
Cart* exec_link_cart(void);          /* g_snes ? g_snes->cart : null */
int exec_link_cart_kind(const Cart* cart); /* the cart's kind */
uint8_t* exec_link_timed_access(void); /* &g_snes->timedAccess, or null */
const uint8_t* exec_link_cart_rom(const Cart* cart, uint32_t* size); /* rom, romSize */

/* Beam timing. */
uint64_t snes_next_refresh(const Snes* snes, uint64_t time);
bool snes_refresh_at_beam(void);

/* Cartridge map. */
void cart_note_access(Cart* cart, uint8_t bank, uint16_t offset);
uint8_t* cart_map(Cart* cart, uint8_t bank, uint16_t offset);
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t offset);
void cart_write(Cart* cart, uint8_t bank, uint16_t offset, uint8_t value);

/* Hardware-register entries. */
uint8_t mmio_read(uint16_t address, uint8_t open_bus);
void mmio_write(uint16_t address, uint8_t value);
uint16_t mmio_read16(uint16_t address);
void mmio_write16(uint16_t address, uint16_t value);
uint8_t* guest_rom_ptr(uint32_t address);

/* The runtime's frame number (frames completed since the last reset). */
int32_t runtime_frame_number(void);

/* The interpreter's current instruction address (24-bit). */
extern uint32_t interp_insn_pc;

/* The title layer's per-store hooks. */
void game_hook_wram_write8(uint32_t offset, uint8_t old_value, uint8_t new_value);
void game_hook_wram_write16(uint32_t offset, uint16_t old_value, uint16_t new_value);

#ifdef __cplusplus
}
#endif

#endif
