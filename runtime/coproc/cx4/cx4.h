/* The Cx4 of "cx4" boards: an HG51B with 3 KiB of data RAM, a data ROM of
 * 1,024 24-bit words computed at load (cx4_datarom.c), a two-page
 * instruction cache filled from the game ROM, a DMA unit and the register
 * window at $6000-$7FFF through which the S-CPU drives it. The chip's own
 * bus, waits, cache and DMA are cx4_bus.c; the clock and run loop cx4.c;
 * the HG51B's instructions cx4_ops*.c, one per cx4_execute. */
#ifndef QUILLON_COPROC_CX4_H
#define QUILLON_COPROC_CX4_H

#include <stddef.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 20 MHz against the 21,477,272 Hz master clock. */
#define CX4_CLOCK_HZ 20000000u
#define CX4_MASTER_HZ 21477272u
#define CX4_START_LOG 4096u
#define CX4_DATA_RAM_SIZE 3072u
#define CX4_DATA_ROM_WORDS 1024u

/* Processor block: saved raw, so every offset is part of the state format. */
typedef struct Cx4Cpu {
  uint16_t page;    /* 0: program page, 15 bits */
  uint8_t pc;       /* 2 */
  uint8_t n, z, c, v; /* 3-6 */
  uint8_t irqFlag;  /* 7: status bit 1 */
  uint32_t a;       /* 8: 24 bits */
  uint16_t p;       /* 12: 15 bits */
  uint8_t zero14[2];
  uint64_t product; /* 16: 48 bits */
  uint32_t mdr;     /* 24: bus data */
  uint32_t romData; /* 28 */
  uint32_t ramData; /* 32 */
  uint32_t mar;     /* 36: bus address */
  uint32_t dpr;     /* 40: data pointer */
  uint32_t r[16];   /* 44 */
  uint8_t zero108[4];
} Cx4Cpu;

/* Control block: saved raw. */
typedef struct Cx4Control {
  uint8_t dmaFault;     /* 0 */
  uint8_t halted;       /* 1 */
  uint8_t irqDisable;   /* 2 */
  uint8_t bit7f52;      /* 3 */
  uint8_t vector[32];   /* 4: $7F60-$7F7F */
  uint8_t romWait;      /* 36 */
  uint8_t ramWait;      /* 37 */
  uint8_t suspended;    /* 38 */
  uint8_t suspendLength; /* 39: cycles */
  uint8_t cacheLoadPending; /* 40 */
  uint8_t cachePage;    /* 41 */
  uint8_t lock[2];      /* 42 */
  uint32_t tag[2];      /* 44 */
  uint32_t romBase;     /* 52: 24 bits */
  uint16_t pageRegister; /* 56: 15 bits */
  uint8_t startPc;      /* 58 */
  uint8_t zero59;
  uint8_t dmaActive;    /* 60 */
  uint8_t zero61[3];
  uint32_t dmaSource;   /* 64 */
  uint32_t dmaDest;     /* 68 */
  uint16_t dmaLength;   /* 72 */
  uint8_t zero74[2];
  uint8_t busActive;    /* 76 */
  uint8_t busRead;      /* 77 */
  uint8_t busWrite;     /* 78 */
  uint8_t busWait;      /* 79 */
  uint32_t busAddress;  /* 80 */
} Cx4Control;

typedef struct Cx4StartRecord {
  uint32_t sequence; /* the start count before the start */
  uint16_t page;
  uint8_t pc;
  uint8_t zero;
  uint32_t romBase;
} Cx4StartRecord;

/* (user, bus address of the storing instruction or 0xFFFFFFFF from the bus,
 * data-RAM offset, byte index 0-2, value). */
typedef void (*Cx4RamObserver)(void* user, uint32_t pc, uint16_t offset, uint32_t byte,
                               uint32_t value);

typedef struct Cx4 {
  uint16_t cache[2][256];
  uint32_t dataRom[CX4_DATA_ROM_WORDS];
  uint8_t dataRam[CX4_DATA_RAM_SIZE];
  Cx4Cpu cpu;
  Cx4Control ctl;
  uint32_t stack[8];
  uint8_t* rom;
  uint32_t romSize;
  uint8_t* ram;
  uint32_t ramSize;
  uint8_t decodeMode; /* 0: the LoROM layout */
  uint8_t irqLine;
  uint32_t dataRomReady;
  uint64_t stamp;
  int64_t budget;
  uint32_t remainder; /* in 1/21,477,272 cycle */
  uint32_t running;
  Cx4RamObserver observer;
  void* observerUser;
  uint32_t insnAddress;
  Cx4StartRecord startLog[CX4_START_LOG];
  uint32_t startCount;
  uint64_t instructions;
  uint32_t rdromCount;
  uint32_t rdromWarned;
  uint8_t rdromSeen[128];
  uint32_t rdromQuarter[4];
  uint32_t rdromLow, rdromHigh, rdromRangeValid;
} Cx4;

Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void cx4_destroy(Cx4* cx4);
void cx4_reset(Cx4* cx4);
void cx4_run(Cx4* cx4, uint64_t master);
/* The clock counts afresh from `master` (a machine reset keeps the master
 * clock running). */
void cx4_rebase_clock(Cx4* cx4, uint64_t master);
uint8_t cx4_read(Cx4* cx4, uint16_t address);
void cx4_write(Cx4* cx4, uint16_t address, uint8_t value);
uint8_t cx4_read_vector(Cx4* cx4, uint16_t address);
int cx4_busy(const Cx4* cx4);
int cx4_irq_pending(const Cx4* cx4);
void cx4_clear_irq(Cx4* cx4);
uint8_t* cx4_ram_pointer(Cx4* cx4, uint16_t address);
void cx4_serialize(Cx4* cx4, StateStream* s);
void cx4_serialize_clock(Cx4* cx4, StateStream* s);
void cx4_set_ram_observer(Cx4* cx4, Cx4RamObserver callback, void* user);

/* The status byte of $7F53-$7F5F. */
uint8_t cx4_status(const Cx4* cx4);

uint32_t cx4_start_count(const Cx4* cx4);
uint64_t cx4_instruction_count(const Cx4* cx4);
uint32_t cx4_rdrom_count(const Cx4* cx4);
uint32_t cx4_rdrom_quarter_count(const Cx4* cx4, unsigned quarter);
uint32_t cx4_rdrom_distinct(const Cx4* cx4);
void cx4_rdrom_range(const Cx4* cx4, uint32_t* lowest, uint32_t* highest);
int cx4_dma_fault(const Cx4* cx4);
int cx4_data_rom_ready(const Cx4* cx4);
uint32_t cx4_start_log(const Cx4* cx4, Cx4StartRecord* records, uint32_t n);

/* The data ROM (cx4_datarom.c). */
void cx4_synthesize_data_rom(Cx4* cx4);
int cx4_load_firmware(Cx4* cx4, const char* game_path);
int cx4_check_data_rom_file(Cx4* cx4, const char* path);

#ifdef __cplusplus
}
#endif

#endif
