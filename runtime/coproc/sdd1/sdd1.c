/* The S-DD1's registers and memory mapping (see sdd1.h). */
#include "runtime/coproc/sdd1/sdd1.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/sdd1/sdd1_debug.h"
#include "runtime/coproc/sdd1/sdd1_internal.h"

Sdd1* sdd1_create(uint8_t* rom, uint32_t rom_size, uint8_t* sram, uint32_t sram_size) {
  (void)sram;
  (void)sram_size;
  /* The zeroed object shows ROM block 0 in all four 1 MiB windows until sdd1_reset or register
     writes set the bank registers. The ROM is borrowed: sdd1_destroy does not free it, so it must
     outlive the chip. */
  Sdd1* p = (Sdd1*)calloc(1, sizeof(Sdd1));
  if (!p) return NULL;
  p->rom = rom;
  p->rom_size = rom_size;
  return p;
}

void sdd1_reset(Sdd1* p) {
  if (!p) return;
  p->r4800 = p->r4801 = 0;
  /* Register i places block i, so banks $C0-$FF show the first 4 MiB in order. */
  for (int i = 0; i < 4; ++i) p->bank[i] = (uint8_t)i;
  for (int ch = 0; ch < 8; ++ch) {
    /* The buffer has to go before the memset, which would wipe the only pointer to it; the CPU
       stream below follows the same order. */
    sdd1_free_dma_buffer(&p->dma[ch]);
    memset(&p->dma[ch], 0, sizeof p->dma[ch]);
    sdd1_close_cpu_stream(&p->cpu[ch]);
    memset(&p->cpu[ch], 0, sizeof p->cpu[ch]);
  }
}

void sdd1_destroy(Sdd1* p) {
  if (!p) return;
  for (int ch = 0; ch < 8; ++ch) {
    sdd1_free_dma_buffer(&p->dma[ch]);
    sdd1_close_cpu_stream(&p->cpu[ch]);
  }
  free(p);
}

void sdd1_run(Sdd1* p, uint64_t master) {
  (void)p;
  (void)master;
}

uint8_t sdd1_read_register(const Sdd1* p, uint16_t address) {
  if (!p) return 0;
  switch (address) {
    case 0x4800: return p->r4800;
    case 0x4801: return p->r4801;
    case 0x4804:
    case 0x4805:
    case 0x4806:
    case 0x4807: return p->bank[address - 0x4804];
    default: return 0;
  }
}

void sdd1_write(Sdd1* p, uint16_t address, uint8_t value) {
  /* Only the low four address bits count, and bit 3 set drops the write, so reg stays within 0-7. */
  if (!p || (address & 8)) return;
  const unsigned reg = address & 0xF;
  if (reg <= 1 && sdd1_debug_on()) {
    static int n;
    if (n < 30) {
      ++n;
      fprintf(stderr, "[SDD1_WRITE] $480%d=$%02X (raw=$%04X)\n", (int)reg, value, address);
    }
  }
  switch (reg) {
    case 0: p->r4800 = value; break;
    case 1:
      p->r4801 = value;
      for (int ch = 0; ch < 8; ++ch) {
        /* A channel needs its bit in both registers: $4800 = $05 with $4801 = $04 enables channel
           2 alone. The masks are combined only here, so a new $4800 value reaches the streams with
           the next $4801 write. */
        if ((p->r4800 & p->r4801) >> ch & 1) p->cpu[ch].enabled = 1;
        else if (p->cpu[ch].enabled) sdd1_close_cpu_stream(&p->cpu[ch]);
      }
      break;
    case 4:
    case 5:
    case 6:
    /* Bits 0-3 number the 1 MiB block; bit 7 is the mirror switch that sdd1_lorom_offset tests in
       $4805 and $4807. */
    case 7: p->bank[reg - 4] = value & 0x8F; break;
    default: break;
  }
}

/* Address bits 20-21 pick the register and the low 20 bits pass through: with $4805 = 5, $D12345
   gives $512345. Higher address bits are ignored, and the result may lie beyond the ROM, so
   callers compare it with rom_size. */
static uint32_t bank_offset(const Sdd1* p, uint32_t address) {
  const uint8_t r = p->bank[(address >> 20) & 3];
  return (uint32_t)(r & 0xF) << 20 | (address & 0xFFFFF);
}

int64_t sdd1_map(const Sdd1* p, uint32_t address) {
  if (!p) return -1;
  const uint32_t off = bank_offset(p, address);
  const uint32_t page = address & 0xFFF000;
  if (sdd1_mmc_map_on() && (page == 0xC2D000 || page == 0xCA6000 || page == 0xC20000))
    fprintf(stderr, "[MMC_MAP] addr24=%06X off=%06X p4=%02X p5=%02X p6=%02X p7=%02X\n",
            address & 0xFFFFFF, off, p->bank[0], p->bank[1], p->bank[2], p->bank[3]);
  return off < p->rom_size ? (int64_t)off : -1;
}

uint8_t sdd1_mmc_read(const Sdd1* p, uint32_t address) {
  if (!p || !p->rom) return 0;
  const int64_t off = sdd1_map(p, address);
  return off >= 0 ? p->rom[off] : 0;
}

/* The decoder's byte reader, with the chip as its context. The bank registers apply to each byte,
   so a bank write during a stream moves its remaining input. Beyond the ROM it gives $FF, where
   sdd1_mmc_read gives 0. */
uint8_t sdd1_input_byte(void* context, uint32_t position) {
  const Sdd1* p = (const Sdd1*)context;
  const uint32_t off = bank_offset(p, position);
  const uint8_t byte = p->rom && off < p->rom_size ? p->rom[off] : 0xFF;
  if (sdd1_debug_on()) {
    static int n;
    if (n < 50) {
      ++n;
      fprintf(stderr,
              "[SDD1_MMC_READ] addr24=%06X -> linear_off=%06X rom_size=%u byte=%02X (r4804=%02X "
              "r4805=%02X r4806=%02X r4807=%02X)\n",
              position & 0xFFFFFF, off, p->rom_size, byte, p->bank[0], p->bank[1], p->bank[2],
              p->bank[3]);
    }
  }
  return byte;
}

int64_t sdd1_lorom_offset(const Sdd1* p, uint8_t bank, uint16_t address) {
  if (!p || !p->rom || !(address & 0x8000) || (bank & 0x40)) return -1;
  uint32_t b = bank & 0x7F;
  /* With the mirror bit set, banks $20-$3F repeat $00-$1F: $21:8000 gives offset $008000 instead
     of $108000. $4807 does the same for $A0-$BF below. */
  if (bank >= 0x20 && bank <= 0x3F && (p->bank[1] & 0x80)) b = bank & 0x1F;
  if (bank >= 0xA0 && bank <= 0xBF && (p->bank[3] & 0x80)) b = bank & 0x1F;
  const uint32_t off = b << 15 | (address & 0x7FFF);
  return off < p->rom_size ? (int64_t)off : -1;
}
