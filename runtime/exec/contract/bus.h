/* Timed and untimed guest bus accessors: address decoding into work RAM, the
 * hardware-register window, coprocessor windows, battery RAM and ROM; access
 * timing in master clocks; the open-bus byte; DRAM refresh; the write logs. */
#ifndef QUILLON_EXEC_BUS_H
#define QUILLON_EXEC_BUS_H

#include <stdint.h>

#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* FastROM: bit 0 of the last value written to MEMSEL ($420D). The console's
 * register write of $420D calls bus_set_fastrom with the value written. */
extern uint8_t g_fastrom;
void bus_set_fastrom(uint8_t memsel);

/* Battery RAM view, handed over from the cartridge (size 0 or null: none). */
void bus_set_sram(uint8_t* sram, uint32_t size);

/* +256 for every access to the hardware-register window / to $2140-$217F. */
extern uint64_t g_io_access_count;
extern uint64_t g_apu_port_access_count;

int io_window(uint8_t bank, uint16_t address);
int32_t sram_offset(uint8_t bank, uint16_t address);

uint16_t bus_read16(CpuState* cpu, uint8_t bank, uint16_t address);
void bus_write8(CpuState* cpu, uint8_t bank, uint16_t address, uint8_t value);
void bus_write16(CpuState* cpu, uint8_t bank, uint16_t address, uint16_t value);

/* LoROM/HiROM only, never banks $7E/$7F: 1 and the byte when the address maps
 * straight to ROM, else 0. */
int bus_rom_read_fast(CpuState* cpu, uint8_t bank, uint16_t address, uint8_t* out);

/* WRAM write filter: the byte actually stored at that offset; a null
 * function clears it. */
typedef uint8_t (*WramWriteFilter)(uint32_t offset, uint8_t value);
void wram_write_filter_set(int32_t offset, WramWriteFilter fn);
/* Called after a store to offsets $1E72-$1E79: (offset, interpreter PC,
 * offset - $1E72). */
typedef void (*WramWatchFn)(uint32_t offset, uint32_t interp_pc, uint32_t index);
void wram_watch_set(WramWatchFn fn);

/* DRAM refresh: the CPU loses 40 clocks per 1,364-clock line. */
void dram_refresh_catch_up(void);
void dram_refresh_state_get(uint64_t* accumulated, uint64_t* last_seen);
void dram_refresh_state_set(uint64_t accumulated, uint64_t last_seen);
void dram_refresh_mark(void);

/* Call log of the write log (used by the shadow stack). */
int wlog_enabled(void);
void wlog_begin(const char* name);
void wlog_end(void);

/* The machine's WRAM write hook: feeds the watched-address log with one byte
 * at a 17-bit work-RAM offset, with the hook's tag as the via text. */
void wlog_addr_wram_hook(uint32_t offset, uint8_t value, const char* tag);

/* Access observer: while one is installed, every timed access is reported
 * byte by byte after it is made (a 16-bit access as its two bytes, the second
 * one at the next offset of the same bank). Installing one also sends the
 * inline fast paths of recomp_helpers.h through the timed accessors, so the
 * generated code is observed too at no cost when none is installed. Untimed
 * peeks (bus_read8 and friends) are not reported. A null fn removes it. */
typedef void (*BusAccessObserver)(void* user, uint32_t address24, uint8_t value, int is_write);
void bus_set_access_observer(BusAccessObserver fn, void* user);

/* State the inline fast paths of recomp_helpers.h test. Kept current by the
 * accessors and setters; not for other use. */
typedef struct BusHot {
  Snes* snes; /* machine whose cartridge is cached below */
  Cart* cart;
  uint8_t pacelog;     /* QUILLON_PACELOG on (or not yet read), or an access observer */
  uint8_t write_slow;  /* a log, filter or watch wants every WRAM write */
  uint8_t refresh_fast; /* the default refresh mode applies (0: ask the function) */
  uint64_t refresh_accumulated;
  uint64_t refresh_last_seen;
} BusHot;
extern BusHot g_bus_hot;

#ifdef __cplusplus
}
#endif

#endif
