/* The machine's calls that the execution core makes: creation, reset and
 * image load, the hooks exec installs, the CPU bus, beam timing, the
 * cartridge map and the hardware-register entries. Declared here once, below
 * both cores: runtime/console's snes.h, cart.h and mmio.h include it for the
 * functions they define, runtime/exec/console_link.h for exec. */
#ifndef QUILLON_LINK_PORT_MACHINE_H
#define QUILLON_LINK_PORT_MACHINE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;
typedef struct Cart Cart;

#define SNES_LINE_CLOCKS 1364

/* The machine of this process (one console); set by snes_create, null
 * before it. */
extern Snes* g_snes;

/* Last value written to HDMAEN ($420C), kept for the runtime record. */
extern uint8_t snes_last_hdmaen;

typedef void (*SnesCycleChargeHook)(Snes* snes, uint32_t clocks);
typedef void (*SnesWramWriteHook)(uint32_t offset, uint8_t value, const char* tag);

Snes* snes_create(uint8_t* wram);
void snes_free(Snes* snes);
void snes_reset(Snes* snes, bool clear_wram);
int snes_load(Snes* snes, const uint8_t* image, uint32_t length);
void snes_set_cycle_charge_hook(SnesCycleChargeHook hook);
void snes_set_wram_write_hook(SnesWramWriteHook hook);
/* The machine's cycle-charge hook as the execution core installs it:
 * master += the clocks (scaled by the overclock), then catch up to master. */
void cycle_charge(Snes* snes, uint32_t clocks);

/* CPU bus. */
uint8_t snes_read(Snes* snes, uint32_t address);
void snes_write(Snes* snes, uint32_t address, uint8_t value);

/* Beam timing. */
uint64_t snes_next_refresh(const Snes* snes, uint64_t time);
bool snes_refresh_at_beam(void);
void snes_catch_up(Snes* snes, uint64_t cpu_time);
void snes_catch_up_fixed(Snes* snes, uint64_t cpu_time);
void snes_catch_up_raw(Snes* snes, uint64_t time);
void snes_advance_cycles(Snes* snes, uint64_t clocks);
uint64_t snes_cycles_to_line(const Snes* snes, int line);
uint32_t snes_cycles_to_irq(const Snes* snes);
void snes_set_beam_hdma(bool on);
void snes_set_line_events(bool on);
void snes_set_beam_irq(bool on);
/* DMA clocks charged to the CPU (MDMAEN charges and snes_charge_cycles). */
uint64_t snes_dma_charged_clocks(void);

/* Cartridge map. */
/* "unknown", "lorom", ... by kind; "unknown" above 8. */
const char* cart_type_name(unsigned kind);
void cart_catch_up(Cart* cart, uint64_t time);
void cart_set_clock_source(Cart* cart, uint64_t* source);
void cart_note_access(Cart* cart, uint8_t bank, uint16_t offset);
uint8_t* cart_map(Cart* cart, uint8_t bank, uint16_t offset);
/* Which DSP-1 register the board decodes at (bank, offset): 0 data, 1
 * status, -1 not the chip (or no DSP-1 board). */
int cart_dsp1_register(const Cart* cart, uint8_t bank, uint16_t offset);
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t offset);
void cart_write(Cart* cart, uint8_t bank, uint16_t offset, uint8_t value);

/* Hardware-register entries and the host pointers into ROM and WRAM. */
uint8_t mmio_read(uint16_t address, uint8_t open_bus);
void mmio_write(uint16_t address, uint8_t value);
uint16_t mmio_read16(uint16_t address);
void mmio_write16(uint16_t address, uint16_t value);
uint8_t* guest_rom_ptr(uint32_t address);
uint8_t* guest_ptr(uint32_t address);

#ifdef __cplusplus
}
#endif

#endif
