/* The machine around the CPU: one Snes record owning the audio unit, the
 * picture unit, the DMA unit and the cartridge, with the joypad latches, the
 * WRAM port, the interrupt and timer registers, the multiplier/divider and the
 * beam. The beam lags behind the CPU and is caught up on demand. All times and
 * lengths are master clocks (21,477,270 Hz) unless said otherwise. */
#ifndef QUILLON_CONSOLE_SNES_H
#define QUILLON_CONSOLE_SNES_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/link/port/machine.h" /* the machine's calls that exec makes */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Apu Apu;
typedef struct Ppu Ppu;
typedef struct Dma Dma;
typedef struct Cart Cart;

#define SNES_LINES 262
#define SNES_LAST_VISIBLE_LINE 224
/* SNES_LINE_CLOCKS (1364) comes with the port: runtime/link/port/machine.h */
#define SNES_SHORT_LINE_CLOCKS 1360
#define SNES_FRAME_CLOCKS 357368
#define SNES_HDMA_POINT 1104
#define SNES_AUTO_JOYPAD_CLOCKS 4224
#define SNES_REFRESH_SLOT 538
#define SNES_WRAM_SIZE 0x20000

/* Register record kept for reset and the save-state layout (24 bytes). */
typedef struct SnesCpuRegs {
  uint16_t a, x, y, s, pc, d;
  uint8_t pb, db;
  uint8_t c, z, v, n, i, dflag, xflag, m, e;
  uint8_t spare;
} SnesCpuRegs;

typedef struct Snes {
  SnesCpuRegs* cpuRegs;
  Apu* apu;
  Ppu* ppu;
  Dma* dma;
  Cart* cart;
  uint16_t padButtons[2];
  uint8_t joypadStrobe;
  uint8_t serialCount[2];
  uint16_t latchedButtons[2];
  uint8_t hiddenFrame;
  uint32_t wramAddress;
  uint8_t* wram;
  uint8_t nmiFlag;
  uint8_t timedAccess;
  uint8_t catchUpGuard;
  uint8_t lineEvents;
  uint8_t oddField;
  uint64_t beamClock;
  /* Beam block: hpos to the end. */
  uint16_t hpos;
  uint16_t vpos;
  double pendingApuCycles;
  uint8_t hIrqEnable, vIrqEnable, nmiEnable;
  uint16_t htime, vtime;
  uint8_t nmiLatch;
  uint8_t irqFlag;
  /* Diagnostic counters. */
  uint32_t irqPointsReached;
  uint32_t idleIrqFrames;
  uint16_t idleIrqVtime;
  uint8_t irqFiredThisFrame;
  uint32_t missedIrqCount;
  uint32_t missedIrqPoint; /* point | line << 16 */
  uint16_t missedIrqLine;
  uint32_t missedIrqLateness;
  uint32_t vtimeBehindCount;
  uint16_t vtimeBehindValue;
  uint16_t vtimeBehindLine;
  uint8_t inVblank;
  uint8_t hdmaOff;
  uint8_t autoJoypadEnable;
  uint16_t autoJoypadBusy;
  uint8_t wrioBit7;
  uint8_t wrmpya;
  uint16_t rdmpy;
  uint16_t wrdiv;
  uint16_t rddiv;
} Snes;

typedef uint64_t (*SnesClockMapHook)(uint64_t time);

void snes_cpu_regs_reset(SnesCpuRegs* r);
uint8_t snes_cpu_regs_pack(const SnesCpuRegs* r);
void snes_cpu_regs_unpack(SnesCpuRegs* r, uint8_t p);

bool snes_short_lines(void);
uint32_t snes_line_cycles(const Snes* snes, int line, int odd_field);
void snes_beam_position(const Snes* snes, uint64_t time, int32_t* h, int32_t* line,
                        bool* short_line);

uint32_t snes_advance_beam(Snes* snes, uint32_t clocks, bool events, uint64_t* stall);
void snes_run_to(Snes* snes, uint64_t target, bool charge_stall, bool extend);
void snes_charge_cycles(Snes* snes, uint32_t clocks);

uint64_t snes_cycles_for_lines(const Snes* snes, uint32_t lines);
void snes_run_apu_pending(Snes* snes);
/* The bridge's APU credit: master clocks added to pendingApuCycles (which
 * snes_run_apu_pending then runs); and the same credit with the whole
 * cycles taken out at once (capped at 10,000; 0 without an APU), as
 * snes_run_apu_pending takes them, for the caller to run or book. */
void snes_credit_apu_clocks(Snes* snes, uint64_t master_clocks);
uint32_t snes_book_apu_clocks(Snes* snes, uint64_t master_clocks);

void snes_set_beam_nmi(bool on);
void snes_set_beam_frozen(bool on);
void snes_set_clock_map_hook(SnesClockMapHook hook);
void bus_write_hook(uint32_t offset, uint8_t value, const char* tag);

/* For the PPU's counter latch and render-time reads. */
void snes_hv_latch(uint16_t* dot, uint16_t* line);
int snes_beam_at_access(uint16_t address, int32_t* h, int32_t* line);

/* The switches and hooks as they stand. */
bool snes_beam_nmi_flag(void);
SnesCycleChargeHook snes_cycle_charge_hook(void);
void snes_dma_charged_add(uint64_t clocks);

/* The DMA clocks charged to the CPU (MDMAEN charges and snes_charge_cycles;
 * snes_dma_charged_clocks reads them) back to zero. */
void snes_dma_charged_reset(void);

/* CPU bus and I/O registers. */
uint8_t snes_read_bbus(Snes* snes, uint8_t reg);
void snes_write_bbus(Snes* snes, uint8_t reg, uint8_t value);
uint8_t snes_read_reg(Snes* snes, uint16_t address);
void snes_write_reg(Snes* snes, uint16_t address, uint8_t value);

#ifdef __cplusplus
}
#endif

#endif
