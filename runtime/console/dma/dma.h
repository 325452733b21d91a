/* The eight-channel DMA controller: registers $4300-$437F, general DMA
 * started by MDMAEN and HDMA run once per visible line; and the probe that
 * tells the beam frame driver what the next instruction's first data access
 * costs. Clock figures are master clocks. */
#ifndef QUILLON_CONSOLE_DMA_H
#define QUILLON_CONSOLE_DMA_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/link/port/picture.h" /* the DMA unit's calls that exec makes */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;

/* One channel; the save-state image is this record byte for byte. */
typedef struct DmaChannel {
  uint8_t bAdr;
  uint8_t reserved1;
  uint16_t aAdr;
  uint8_t aBank;
  uint8_t reserved5;
  uint16_t size;
  uint8_t indBank;
  uint8_t reserved9;
  uint16_t hdmaTableAdr;
  uint8_t hdmaLineCounter;
  uint8_t spareByte;
  uint8_t dmaActive;
  uint8_t hdmaActive;
  uint8_t mode;
  uint8_t fixed;
  uint8_t dec;
  uint8_t indirect;
  uint8_t fromB;
  uint8_t spareBit;
  uint8_t hdmaDoTransfer;
  uint8_t hdmaTerminated;
  uint8_t unitIndex;
  uint8_t reserved25;
} DmaChannel;

typedef struct Dma {
  Snes* owner;
  uint8_t hdmaInitPending;
  DmaChannel channel[8];
  uint32_t tickBudget;
  uint8_t busy;
} Dma;

#define DMA_STATE_SIZE 222
#define DMA_STATE_SIZE_OLD 216

/* Advances the CPU clock by a number of master clocks (snes_charge_cycles). */
typedef void (*DmaClockFn)(Snes* snes, uint32_t clocks);

extern const uint8_t dma_unit_count[8];
extern const uint8_t dma_unit_offsets[8][4];

Dma* dma_create(Snes* owner);
void dma_destroy(Dma* dma);
uint8_t dma_read_register(Dma* dma, uint8_t reg);
void dma_write_register(Dma* dma, uint8_t reg, uint8_t value);
void dma_step(Dma* dma, DmaClockFn clock, int* last_channel);
void dma_tick(Dma* dma);
bool dma_poll(Dma* dma);
void dma_run_all(Dma* dma, DmaClockFn clock);
/* Units that dma_run_all moved to the VRAM data ports in bulk (its fast
 * path, for tests and diagnostics). */
uint64_t dma_bulk_units(void);
uint32_t hdma_init(Dma* dma);
uint32_t hdma_run_line(Dma* dma);
uint8_t dma_get_init_pending(const Dma* dma);
void dma_set_init_pending(Dma* dma, uint8_t value);
void dma_serialize(Dma* dma, StateStream* s);

/* Clocks of one access at (bank, address) by the bus timing of the probe. */
uint32_t bus_access_time(uint8_t bank, uint16_t address);

/* Optional observers; nothing in this program installs them. */
typedef void (*DmaVramObserverFn)(uint8_t bank, uint16_t address, uint16_t vram_address,
                                  uint16_t bytes);
typedef void (*DmaOamObserverFn)(uint8_t bank, uint16_t address, uint8_t sprite);
/* Called from dma_enable_channels for each channel of a non-zero MDMAEN mask
 * aimed at $2118/$2119. */
void dma_set_vram_observer(DmaVramObserverFn fn);
/* Called after a DMA byte completes the first word of a low-table sprite. */
void dma_set_oam_observer(DmaOamObserverFn fn);

/* Unused by this program: HDMA cost estimate of a frame. */
uint32_t hdma_frame_estimate(const Dma* dma);
/* Unused by this program: the B-bus writes of one HDMA line, with every
 * channel field left as it was. */
void hdma_transfer_only(Dma* dma);

#ifdef __cplusplus
}
#endif

#endif
