/* The S-DD1 of "sdd1" boards: four bank registers placing 1 MiB ROM blocks
 * in banks $C0-$FF, and on-the-fly decompression (sdd1_decoder.h) of the
 * channels $4800 and $4801 enable, served two ways per DMA channel: a DMA
 * stream the DMA engine drains, and a CPU stream answering S-CPU reads of
 * the snooped DMA source address. The chip has no clock. Every entry point
 * accepts a null object. */
#ifndef QUILLON_COPROC_SDD1_H
#define QUILLON_COPROC_SDD1_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Sdd1DmaStream {
  uint8_t armed;
  uint32_t source;    /* 24 bits */
  uint32_t input;     /* where the decoder continues */
  uint32_t remaining;
  uint8_t decoded;
  uint8_t* buffer;    /* owned */
  uint32_t length;
  uint32_t position;
} Sdd1DmaStream;

typedef struct Sdd1CpuStream {
  uint32_t source;    /* 24 bits, from $43x2-$43x4 */
  uint16_t size;      /* $43x5/$43x6, 0 meaning 65,536 */
  uint8_t enabled;
  uint8_t* buffer;    /* owned */
  uint32_t length;
  uint32_t position;
} Sdd1CpuStream;

typedef struct Sdd1 {
  uint8_t r4800, r4801;
  uint8_t bank[4]; /* $4804-$4807, stored AND $8F */
  const uint8_t* rom;
  uint32_t rom_size;
  Sdd1DmaStream dma[8];
  Sdd1CpuStream cpu[8];
} Sdd1;

/* The battery RAM is the cartridge's own; the chip never touches it. */
Sdd1* sdd1_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size);
void sdd1_reset(Sdd1* p);
void sdd1_destroy(Sdd1* p);
void sdd1_run(Sdd1* p, uint64_t master);

uint8_t sdd1_read_register(const Sdd1* p, uint16_t address);
void sdd1_write(Sdd1* p, uint16_t address, uint8_t value);

/* Banks $C0-$FF (and the decoder's input): the ROM offset, or -1. */
int64_t sdd1_map(const Sdd1* p, uint32_t address);
/* The mapped ROM byte, 0 beyond the ROM. */
uint8_t sdd1_mmc_read(const Sdd1* p, uint32_t address);
/* The LoROM banks: the ROM offset, or -1. */
int64_t sdd1_lorom_offset(const Sdd1* p, uint8_t bank, uint16_t address);

void sdd1_dma_start(Sdd1* p, int channel, uint32_t source, uint32_t size);
bool sdd1_dma_active(const Sdd1* p, int channel);
uint8_t sdd1_dma_decompress(Sdd1* p, int channel);
uint32_t sdd1_dma_source(const Sdd1* p, int channel);
void sdd1_snoop_dma_register(Sdd1* p, uint16_t address, uint8_t value);
bool sdd1_cpu_read(Sdd1* p, uint32_t address, uint8_t* out);

/* The state block (238 bytes): $4800, $4801, $4804-$4807; per DMA stream
 * armed (1), source (4), input (4), remaining (4), decoded (1); per CPU
 * stream source (4), size (2), enabled (1), bytes read (4); per DMA stream
 * bytes consumed (4). A load rebuilds the partly read buffers. */
void sdd1_serialize(Sdd1* p, StateStream* s);

/* Whole-block decoders for tools: each returns the bytes decoded. */
uint32_t sdd1_decompress_at(Sdd1* p, uint32_t source, uint32_t count, uint8_t* out,
                            uint32_t capacity);
uint32_t sdd1_decompress_rom(Sdd1* p, uint32_t source, uint32_t count, uint8_t* out,
                             uint32_t capacity);
/* Decodes `length` bytes (0 meaning 65,536) from memory holding enough input. */
void sdd1_decompress_buffer(uint8_t* out, const uint8_t* in, uint16_t length);

/* The stream buffers' allocator (malloc when null), so a failed allocation
 * can be shown. */
typedef void* (*Sdd1Allocator)(size_t bytes);
void sdd1_set_allocator(Sdd1Allocator alloc);

#ifdef __cplusplus
}
#endif

#endif
