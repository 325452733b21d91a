/* The execution core's one port to the machine around it (the console core)
 * and to its other neighbours: everything exec calls of them, declared here
 * by name. The console core defines the functions; console_link.c reads the
 * few record fields exec needs and, by including both sides, makes the
 * compiler check that these declarations still match the console's own. Only
 * console_link.c and bridge_console.c (the bridge's per-instruction view,
 * which reads the records inline) include console headers. The exec tests
 * link a small fake instead. */
#ifndef QUILLON_EXEC_CONSOLE_LINK_H
#define QUILLON_EXEC_CONSOLE_LINK_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "runtime/exec/contract/game_hooks.h" /* the title layer's per-store hooks */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;
typedef struct Cart Cart;
typedef struct Ppu Ppu;
typedef struct Dma Dma;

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
typedef struct ConsoleSettings ConsoleSettings;
const ConsoleSettings* console_settings(void);
bool exec_link_settings_apu_master_clock(const ConsoleSettings* settings);
/* The slice renderer's HDMA walk: a walker per channel (one render at a
 * time), the channel it walks, and the last value written to HDMAEN. */
typedef struct HdmaWalker HdmaWalker;
typedef struct DmaChannel DmaChannel;
HdmaWalker* exec_link_hdma_walker(int channel);
const DmaChannel* exec_link_dma_channel(const Dma* dma, int channel);
extern uint8_t snes_last_hdmaen;
void hdma_walker_init(HdmaWalker* w, const DmaChannel* channel);
void hdma_walker_step(HdmaWalker* w);

/* The machine: creation, reset, image load and the hooks exec installs. */
#define SNES_LINE_CLOCKS 1364
typedef void (*SnesCycleChargeHook)(Snes* snes, uint32_t clocks);
typedef void (*SnesWramWriteHook)(uint32_t offset, uint8_t value, const char* tag);
Snes* snes_create(uint8_t* wram);
void snes_free(Snes* snes);
void snes_reset(Snes* snes, bool clear_wram);
int snes_load(Snes* snes, const uint8_t* image, uint32_t length);
void snes_set_cycle_charge_hook(SnesCycleChargeHook hook);
void snes_set_wram_write_hook(SnesWramWriteHook hook);
void cycle_charge(Snes* snes, uint32_t clocks);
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
uint64_t snes_dma_charged_clocks(void);
/* Clocks of the first data access of the instruction at pc: 6, 8 or 12. */
uint32_t insn_access_cycles(uint32_t pc, uint32_t next_pc);

/* Cartridge map. */
const char* cart_type_name(unsigned kind);
void cart_catch_up(Cart* cart, uint64_t time);
void cart_set_clock_source(Cart* cart, uint64_t* source);
void cart_note_access(Cart* cart, uint8_t bank, uint16_t offset);
uint8_t* cart_map(Cart* cart, uint8_t bank, uint16_t offset);
int cart_dsp1_register(const Cart* cart, uint8_t bank, uint16_t offset); /* 0 DR, 1 SR, -1 */
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t offset);
void cart_write(Cart* cart, uint8_t bank, uint16_t offset, uint8_t value);

/* Hardware-register entries. */
uint8_t mmio_read(uint16_t address, uint8_t open_bus);
void mmio_write(uint16_t address, uint8_t value);
uint16_t mmio_read16(uint16_t address);
void mmio_write16(uint16_t address, uint16_t value);
uint8_t* guest_rom_ptr(uint32_t address);
uint8_t* guest_ptr(uint32_t address);

/* Picture unit, DMA unit and the register journal. */
void ppu_reset(Ppu* ppu);
void ppu_scanline_draw(Ppu* ppu, int line);
void ppu_scanline_state(Ppu* ppu, int line);
void ppu_frame_services_report(FILE* out);
void dma_reset(Dma* dma);
void dma_enable_channels(Dma* dma, uint8_t mask, bool hdma);
void journal_arm_beam(Ppu* ppu);
void frame_driver_render(void);

/* Save states: the core state's size, the runtime record block and the
 * register journal's chunk. */
typedef uint64_t (*SaveStateSizeHook)(void);
uint64_t savestate_core_size(uint32_t* out_version);
void savestate_set_size_hook(SaveStateSizeHook hook);
uint32_t rbrs_block_size(void);
bool rbrs_block_validate(const uint8_t* block, uint64_t size);
void rbrs_block_write(StateStream* s);
void rbrs_block_read(StateStream* s);
void rbrs_block_commit(void);
uint32_t journal_state_size(void);
bool journal_save(StateStream* s);
bool journal_validate(const uint8_t* chunk, size_t length);
bool journal_load(StateStream* s);

/* Battery save and save-slot file names. */
#define SAVE_SLOT_PATH_SIZE 512
void save_slot_path(int slot, char* buffer, size_t size);
void battery_save_path(char* buffer, size_t size);

/* The CPU overclock. */
void overclock_set_percent(uint32_t percent);
uint32_t overclock_percent(void);
void overclock_frame_end(void);
void overclock_stats(uint64_t* frames, uint64_t* frames_removed, uint64_t* clocks_removed);

/* The runtime's frame number (frames completed since the last reset), and
 * its timing epoch. */
int32_t runtime_frame_number(void);
void runtime_timing_reset(void);

/* The interpreter's current instruction address (24-bit). */
extern uint32_t interp_insn_pc;

#ifdef __cplusplus
}
#endif

#endif
