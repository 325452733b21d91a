/* The cartridge: the game image (ROM), battery RAM (SRAM), the board kind
 * decided from the internal header, and the CPU address decoding. */
#ifndef QUILLON_CONSOLE_CART_H
#define QUILLON_CONSOLE_CART_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/console/seams.h"
#include "runtime/coproc/cx4/cx4.h"
#include "runtime/coproc/dsp1/dsp1.h"
#include "runtime/coproc/gsu/gsu.h"
#include "runtime/coproc/sa1/sa1.h"
#include "runtime/coproc/sdd1/sdd1.h"
#include "runtime/link/port/machine.h" /* snes_load and the map calls exec makes */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Snes Snes;

typedef enum CartType {
  CART_UNKNOWN = 0,
  CART_LOROM = 1,
  CART_HIROM = 2,
  CART_SUPERFX = 3,
  CART_CX4 = 4,
  CART_DSP1 = 5,
  CART_DSP1_HIROM = 6,
  CART_SA1 = 7,
  CART_SDD1 = 8,
} CartType;

typedef struct Cart {
  Snes* owner;
  uint8_t kind; /* CartType */
  uint8_t* rom;
  uint32_t romSize;
  uint32_t romLoaded;
  /* The image as loaded, before anything patches it in memory: a save state
   * names the image it was made with. */
  uint8_t imageSha256[32];
  uint8_t* sram;
  uint32_t sramSize;
  uint64_t* clockSource;
  uint32_t accessAddress;
  SuperFx* gsu;
  Cx4* cx4;
  Dsp1* dsp1;
  Sa1* sa1;
  Sdd1* sdd1;
} Cart;

/* One examined header place. */
typedef struct CartHeader {
  uint8_t headerVersion;
  char title[22];
  uint8_t mapSpeed, mapMode;
  uint8_t chipClass, chips;
  uint32_t romSize;
  uint32_t sramSize;
  uint8_t region;
  bool pal;
  uint8_t maker;
  uint8_t version;
  uint16_t complement, checksum;
  char makerCode[3];
  char gameCode[5];
  uint32_t extFlashSize;
  uint32_t extRamSize;
  uint8_t extSpecial;
  uint8_t subType;
  uint8_t positionKind; /* 1 lorom, 2 hirom */
  int16_t score;
} CartHeader;

/* The largest SRAM any board's map addresses (the HiROM window's 20 bits),
 * and the header size code ($0A) naming it. */
#define CART_SRAM_MAX_BYTES 0x100000u
#define CART_SRAM_MAX_CODE 10u

/* The shortest image snes_load accepts. */
#define SNES_IMAGE_MIN_BYTES 32768u

/* The SRAM bytes snes_load would give the cartridge of this image, without
 * loading it: 0 for a board without SRAM or an image it refuses. */
uint32_t snes_image_sram_size(const uint8_t* image, uint32_t length);
/* Why the last snes_load refused its image ("too small: N bytes", the
 * unsupported board, "out of memory"); empty after a load that worked. */
const char* snes_load_error(void);
/* The coprocessor the board needs and the cartridge lacks ("SuperFX (GSU)",
 * "Cx4", "DSP-1", "SA-1", "S-DD1"): every chip is built, so only a failed
 * creation leaves one out. Null when nothing is missing. */
const char* cart_missing_coprocessor(const Cart* cart);
void snes_score_header(const uint8_t* image, uint32_t length, uint32_t place, CartHeader* out);

Cart* cart_create(Snes* owner);
void cart_free(Cart* cart);
void cart_load(Cart* cart, uint8_t kind, const uint8_t* rom, uint32_t rom_size, uint32_t sram_size);
void cart_reset(Cart* cart);
void cart_state(Cart* cart, StateStream* s);
/* Sets every present coprocessor's clock reference to `master`. */
void cart_rebase_clock(Cart* cart, uint64_t master);
/* 1 while a coprocessor drives the S-CPU's IRQ line. */
int cart_irq_pending(const Cart* cart);
uint64_t cart_clock(const Cart* cart);
/* cart_read of bank 0 from the I/O path, which hands on the bus's open-bus
 * value (the SA-1's register window and I-RAM). */
uint8_t cart_read_io(Cart* cart, uint16_t offset, uint8_t open_bus);

#ifdef __cplusplus
}
#endif

#endif
