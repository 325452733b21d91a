/* Cartridge: the load (header and board from cart_header.c), the
 * power-of-two ROM image and SRAM, and the CPU address decoding by board. */
#include "runtime/console/cart.h"
#include "runtime/console/cart_header.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/snes.h"

/* Indexed by CartType, so the order has to follow the enum; a new kind also needs a higher bound
   in cart_type_name. */
static const char* const k_type_names[] = {"unknown", "lorom", "hirom",      "superfx", "cx4",
                                           "dsp1",    "dsp1_hirom", "sa1", "sdd1"};

const char* cart_type_name(unsigned kind) { return kind <= 8 ? k_type_names[kind] : "unknown"; }

static char g_load_error[128];

const char* snes_load_error(void) { return g_load_error; }

/* Each refusal returns 0 before cart_load is reached, so the cartridge already in the machine
   stays as it was. The caller keeps its image, since cart_load stores a copy. */
int snes_load(Snes* snes, const uint8_t* image, uint32_t length) {
  g_load_error[0] = 0;
  if (length < SNES_IMAGE_MIN_BYTES) {
    snprintf(g_load_error, sizeof g_load_error, "too small: %u bytes", (unsigned)length);
    fprintf(stderr, "Failed to load rom: rom too small (%d bytes)\n", (int)length);
    return 0;
  }
  CartHeader header;
  const int best = cart_header_choose(image, length, &header);
  const CartHeader* h = &header;
  /* Read before the 512 bytes are skipped below, because header places are offsets into the file
     as given. */
  const uint8_t sram_code = image[cart_header_place(best) + 0x18];
  const uint32_t header_sram = cart_header_sram_bytes(h, sram_code);
  if ((sram_code & 31) > CART_SRAM_MAX_CODE)
    printf("Warning! The header's SRAM size code $%02X is beyond the largest SRAM a cartridge maps; "
           "using %u bytes.\n",
           sram_code, (unsigned)CART_SRAM_MAX_BYTES);
  /* Places 1 and 3 are places 0 and 2 moved up by 512 bytes, so a header found there means 512
     extra bytes in front. They win only in images of at least 33280 and 66048 bytes, which leaves
     32768 and 65536. */
  if (best == 1 || best == 3) {
    image += 512;
    length -= 512;
  }

  bool unsupported;
  const uint8_t kind = cart_board_kind(h, &unsupported);
  const uint8_t c = h->chipClass, k = h->chips, sp = h->mapSpeed, m = h->mapMode;
  if (c == 15 && h->subType != 0x10)
    printf("Warning! Unmodelled custom coprocessor ($FFBF sub-type %02x) \xE2\x80\x94 its "
           "register window is unbacked; expect off-rails reads.\n",
           h->subType);
  if (unsupported) {
    snprintf(g_load_error, sizeof g_load_error, "unsupported NEC DSP board (map=%x, cartridge type=%02x)",
             sp << 4 | m, c << 4 | k);
    fprintf(stderr, "Failed to load rom: %s\n", g_load_error);
    return 0;
  }
  printf("[snes_load] name=%s coproc=%d chips=%d maker=%02x -> cartType=%d\n", h->title, c, k,
         h->maker, kind);

  /* Smallest power of two that holds the image, at least 32 KiB: 3 MiB gives 4 MiB. */
  uint32_t size = 32768;
  while (size < length) size <<= 1;
  uint8_t* rom = (uint8_t*)malloc(size);
  if (!rom) {
    snprintf(g_load_error, sizeof g_load_error, "out of memory");
    return 0;
  }
  memcpy(rom, image, length);
  uint32_t e = length;
  /* Fills the rest by mirroring: each step repeats the last block, as large as the lowest set bit
     of e, until the carries bring e to size. For 2.5 MiB, e = 0x280000 copies 0x80000 bytes from
     0x200000, then e = 0x300000 copies 0x100000 bytes from 0x200000, ending at 0x400000. */
  for (uint32_t n = 1; e < size; n <<= 1) {
    if (e & n) {
      memcpy(rom + e, rom + e - n, n);
      e += n;
    }
  }

  const uint32_t sram = cart_board_sram(kind, h, header_sram);
  cart_load(snes->cart, kind, rom, size, sram);
  free(rom);
  /* Has to follow cart_load, which sets romLoaded to the padded size; this is the length without
     padding or the skipped 512 bytes. */
  snes->cart->romLoaded = length;
  const char* missing = cart_missing_coprocessor(snes->cart);
  if (missing)
    printf("Warning! This image needs the %s coprocessor, which this build lacks; it cannot run.\n",
           missing);
  return 1;
}

const char* cart_missing_coprocessor(const Cart* c) {
  if (!c) return NULL;
  switch (c->kind) {
    case CART_SUPERFX: return c->gsu ? NULL : "SuperFX (GSU)";
    case CART_CX4: return c->cx4 ? NULL : "Cx4";
    case CART_DSP1:
    case CART_DSP1_HIROM: return c->dsp1 ? NULL : "DSP-1";
    case CART_SA1: return c->sa1 ? NULL : "SA-1";
    case CART_SDD1: return c->sdd1 ? NULL : "S-DD1";
    default: return NULL;
  }
}

Cart* cart_create(Snes* owner) {
  Cart* c = (Cart*)calloc(1, sizeof(Cart));
  if (!c) return NULL;
  c->owner = owner;
  /* Borrowed pointer that cart_clock reads anew at each call, so it has to stay valid while the
     cartridge uses it. */
  c->clockSource = owner ? &owner->beamClock : NULL;
  return c;
}

/* The chips go before ROM and SRAM because they were created over those buffers. Clearing the
   pointers and sizes lets cart_load refill the same Cart; kind, owner, clock source and access
   address are left alone. */
static void free_parts(Cart* c) {
  gsu_destroy(c->gsu);
  cx4_destroy(c->cx4);
  dsp1_destroy(c->dsp1);
  sa1_destroy(c->sa1);
  sdd1_destroy(c->sdd1);
  c->gsu = NULL;
  c->cx4 = NULL;
  c->dsp1 = NULL;
  c->sa1 = NULL;
  c->sdd1 = NULL;
  free(c->rom);
  free(c->sram);
  c->rom = c->sram = NULL;
  c->romSize = c->romLoaded = c->sramSize = 0;
  memset(c->imageSha256, 0, sizeof c->imageSha256);
}

void cart_free(Cart* c) {
  if (!c) return;
  free_parts(c);
  free(c);
}

/* The old buffers are freed first, so rom must not point into this cartridge's own ROM. The hash
   covers the bytes passed in, which from snes_load include the mirrored padding. */
void cart_load(Cart* c, uint8_t kind, const uint8_t* rom, uint32_t rom_size, uint32_t sram_size) {
  free_parts(c);
  c->kind = kind;
  c->rom = (uint8_t*)malloc(rom_size ? rom_size : 1);
  if (c->rom) {
    memcpy(c->rom, rom, rom_size);
    c->romSize = c->romLoaded = rom_size;
    sha256_buffer(c->rom, rom_size, c->imageSha256);
  }
  if (sram_size) {
    c->sram = (uint8_t*)calloc(1, sram_size);
    /* The size is recorded only once the memory exists. The SRAM windows use sramSize - 1 as a
       mask, so it has to be a power of two. */
    if (c->sram) c->sramSize = sram_size;
  }
  /* Comes after ROM and SRAM because most chips take both pointers. A failed creation leaves its
     field null, which cart_missing_coprocessor looks for. */
  switch (kind) {
    case CART_SUPERFX: c->gsu = gsu_create(c->rom, c->romSize, c->sram, c->sramSize); break;
    case CART_CX4:
      c->cx4 = cx4_create(c->rom, c->romSize, c->sram, c->sramSize);
      if (c->cx4) cx4_load_firmware(c->cx4, NULL);
      break;
    case CART_DSP1:
    case CART_DSP1_HIROM:
      c->dsp1 = dsp1_create();
      if (c->dsp1) dsp1_init(c->dsp1, NULL);
      break;
    case CART_SDD1: c->sdd1 = sdd1_create(c->rom, c->romSize, c->sram, c->sramSize); break;
    case CART_SA1: c->sa1 = sa1_create(c->rom, c->romSize, c->sram, c->sramSize); break;
    default: break;
  }
}

void cart_reset(Cart* c) {
  if (c->gsu) gsu_reset(c->gsu);
  if (c->cx4) cx4_reset(c->cx4);
  if (c->dsp1) dsp1_reset(c->dsp1);
  if (c->sa1) sa1_reset(c->sa1);
  if (c->sdd1) sdd1_reset(c->sdd1);
}

/* Every state this build reads or writes is version 15, so the GSU's block
 * (versions above 8) is always there when the board has one. The S-DD1's
 * block carries its CPU streams and stream positions too (sdd1.h). */
void cart_state(Cart* c, StateStream* s) {
  /* What passes through the stream depends on sramSize and on which chips exist, and nothing here
     records either, so a state only lines up with a cartridge of the same board and SRAM size. */
  if (c->sramSize) state_transfer(s, c->sram, c->sramSize);
  if (c->gsu) gsu_serialize(c->gsu, s);
  if (c->cx4) cx4_serialize(c->cx4, s);
  if (c->dsp1) dsp1_serialize(c->dsp1, s);
  if (c->sdd1) sdd1_serialize(c->sdd1, s);
  if (c->sa1) {
    /* Saved only with this chip, since cart_catch_up uses the address for it alone. */
    state_transfer(s, &c->accessAddress, 4);
    sa1_serialize(c->sa1, s);
  }
}

/* Runs the board's chip up to the given time. The early return relies on the enum order, with the
   chipless kinds numbered up to CART_HIROM. */
void cart_catch_up(Cart* c, uint64_t time) {
  if (c->kind <= CART_HIROM) return; /* boards without a coprocessor */
  if (c->gsu) gsu_run(c->gsu, time);
  if (c->cx4) cx4_run(c->cx4, time);
  if (c->dsp1) dsp1_run(c->dsp1, time);
  if (c->sdd1) sdd1_run(c->sdd1, time);
  if (c->sa1) {
    sa1_set_cpu_address(c->sa1, c->accessAddress);
    sa1_run(c->sa1, time);
  }
}

/* machine_reset keeps the master clock running: each chip counts from now,
 * not from 0, or the first catch-up would owe it the whole run so far. */
void cart_rebase_clock(Cart* c, uint64_t master) {
  if (!c) return;
  if (c->gsu) gsu_rebase_clock(c->gsu, master);
  if (c->cx4) cx4_rebase_clock(c->cx4, master);
  if (c->dsp1) dsp1_rebase_clock(c->dsp1, master);
  if (c->sa1) sa1_rebase_clock(c->sa1, master);
}

int cart_irq_pending(const Cart* c) {
  if (!c || c->kind <= CART_HIROM) return 0;
  return (c->cx4 && cx4_irq_pending(c->cx4)) || (c->sa1 && sa1_cpu_irq_pending(c->sa1)) ||
         (c->gsu && gsu_irq_flag(c->gsu));
}

uint64_t cart_clock(const Cart* c) { return c->clockSource ? *c->clockSource : 0; }
void cart_set_clock_source(Cart* c, uint64_t* source) { c->clockSource = source; }

void cart_note_access(Cart* c, uint8_t bank, uint16_t offset) {
  c->accessAddress = (uint32_t)bank << 16 | offset;
}

/* Wraps offsets beyond the image. The mask serves the power-of-two sizes snes_load makes, the
   modulo other sizes given to cart_load. romSize must not be 0, which cart_map checks. */
static inline uint32_t rom_index(const Cart* c, uint32_t off) {
  return (c->romSize & (c->romSize - 1)) ? off % c->romSize : off & (c->romSize - 1);
}

/* 32 KiB per bank, with bit 7 dropped so $80-$FF mirror $00-$7F: $81:$8123 gives 0x8123. */
static inline uint32_t lo_offset(uint8_t bank, uint16_t off) {
  return (uint32_t)(bank & 0x7F) << 15 | (off & 0x7FFF);
}
/* 64 KiB per bank from its low six bits: $C1:$2345 gives 0x12345. */
static inline uint32_t hi_offset(uint8_t bank, uint16_t off) {
  return (uint32_t)(bank & 0x3F) << 16 | off;
}

/* HiROM boards decode the chip at $6000-$7FFF of banks $00-$1F/$80-$9F
 * (DR below $7000). LoROM boards of up to 1 MiB decode it at $8000-$FFFF
 * of banks $30-$3F/$B0-$BF, larger ones at $0000-$7FFF of banks $60-$6F/
 * $E0-$EF; both with DR in the lower and SR in the upper half. */
int cart_dsp1_register(const Cart* c, uint8_t bank, uint16_t off) {
  if (!c) return -1;
  if (c->kind == CART_DSP1_HIROM)
    return !(bank & 0x60) && off >= 0x6000 && off < 0x8000 ? (off >> 12) & 1 : -1;
  if (c->kind != CART_DSP1) return -1;
  const bool small = c->romSize <= 0x100000;
  const uint8_t want = small ? 0x30 : 0x60;
  if ((bank & 0x70) != want || (off >= 0x8000) != small) return -1;
  /* Bit 14 splits either half: $8000 gives 0 (DR) and $C000 gives 1 (SR) on small boards, $0000
     and $4000 likewise on large ones. */
  return (off >> 14) & 1;
}

/* Finds a direct pointer for a CPU address, or null when the access has to go another way or
   nothing is mapped. It does not catch the chip up first. */
uint8_t* cart_map(Cart* c, uint8_t bank, uint16_t off) {
  if (!c || !c->rom || !c->romSize) return NULL;
  if ((bank & 0xFE) == 0x7E) return NULL;
  const bool upper = off >= 0x8000 || (bank & 0x40);
  uint32_t at;
  switch (c->kind) {
    case CART_LOROM:
      if (!upper) return NULL;
      /* With SRAM fitted, these half-banks belong to sram_l; without it they show ROM. */
      if (off < 0x8000 && c->sram && ((bank >= 0x70 && bank <= 0x7D) || bank >= 0xF0)) return NULL;
      at = lo_offset(bank, off);
      break;
    case CART_HIROM:
    case CART_DSP1_HIROM:
      if (!upper) return NULL;
      at = hi_offset(bank, off);
      break;
    case CART_CX4:
    case CART_DSP1:
      /* cart_dsp1_register gives -1 for the Cx4 kind, so the second test matters only to the DSP-1
         board. */
      if (!upper || cart_dsp1_register(c, bank, off) >= 0) return NULL;
      at = lo_offset(bank, off);
      break;
    case CART_SDD1: {
      /* Banks $C0-$FF through the chip's bank registers, the LoROM banks
       * through its LoROM view. */
      const int64_t o = bank >= 0xC0 ? sdd1_map(c->sdd1, (uint32_t)bank << 16 | off)
                                     : sdd1_lorom_offset(c->sdd1, bank, off);
      return o >= 0 ? c->rom + o : NULL;
    }
    case CART_SA1: return sa1_map(c->sa1, bank, off);
    case CART_SUPERFX:
      /* Direct pointers only: while the GSU owns ROM the S-CPU must see
       * gsu_cpu_read_rom's pattern, so there is none then. */
      if (gsu_owns_rom(c->gsu) || (bank & 0x7E) == 0x70) return NULL;
      /* Linear 64 KiB banks: $41:$0000 gives 0x10000. Banks with bit 6 clear show the same ROM in
         32 KiB pieces, so $02:$8000 gives 0x10000 too. */
      if (bank & 0x40) at = (uint32_t)((bank & 0x7F) - 0x40) << 16 | off;
      else if (off >= 0x8000) at = lo_offset(bank, off);
      else return NULL;
      break;
    default: return NULL;
  }
  return c->rom + rom_index(c, at);
}

/* Offset into SRAM of a LoROM-style ($70-$7D, $F0-$FF below $8000) or a
 * HiROM-style ($6000-$7FFF of banks with bit 6 clear) window, or -1. */
static int64_t sram_l(const Cart* c, uint8_t bank, uint16_t off) {
  if (!c->sram || off >= 0x8000) return -1;
  if (!((bank >= 0x70 && bank <= 0x7D) || bank >= 0xF0)) return -1;
  /* 32 KiB per bank from its low four bits, wrapped to the SRAM size: $71:$0010 is 0x8010 with 64
     KiB and 0x10 with 8 KiB. */
  return (int64_t)(((uint32_t)(bank & 0xF) << 15 | off) & (c->sramSize - 1));
}
static int64_t sram_h(const Cart* c, uint8_t bank, uint16_t off) {
  if (!c->sram || (bank & 0x40) || off < 0x6000 || off >= 0x8000) return -1;
  /* 8 KiB per bank, cut to 20 bits, which drops bank bit 7: $31:$6004 is 0x62004, then 0x2004 with
     32 KiB. */
  return (int64_t)((((uint32_t)bank << 13 | (off & 0x1FFF)) & 0xFFFFF) & (c->sramSize - 1));
}

/* The SuperFX board's game-pak RAM banks $70/$71 (and $F0/$F1). */
static inline bool gsu_ram_bank(uint8_t bank) { return (bank & 0x7E) == 0x70; }
static inline uint32_t gsu_ram_offset(uint8_t bank, uint16_t off) {
  return (uint32_t)(bank & 1) << 16 | off;
}

static uint8_t rom_byte(Cart* c, uint8_t bank, uint16_t off) {
  const uint8_t* p = cart_map(c, bank, off);
  return p ? *p : 0;
}

/* CART_SUPERFX is not listed, so cart_read and cart_write hand its accesses to the GSU without a
   catch-up of their own. */
static bool has_coprocessor_board(uint8_t kind) {
  return kind == CART_CX4 || kind == CART_DSP1 || kind == CART_DSP1_HIROM || kind == CART_SA1 ||
         kind == CART_SDD1;
}

uint8_t cart_read(Cart* c, uint8_t bank, uint16_t off) {
  if (!c) return 0;
  if (has_coprocessor_board(c->kind)) cart_catch_up(c, cart_clock(c));
  int64_t at;
  switch (c->kind) {
    case CART_LOROM:
      at = sram_l(c, bank, off);
      return at >= 0 ? c->sram[at] : rom_byte(c, bank, off);
    case CART_HIROM:
      at = sram_h(c, bank, off);
      return at >= 0 ? c->sram[at] : rom_byte(c, bank, off);
    case CART_SUPERFX: {
      /* These banks have bit 6 set too, so they have to be tested before the ROM banks. */
      if (gsu_ram_bank(bank)) return gsu_cpu_read_ram(c->gsu, gsu_ram_offset(bank, off), 0);
      if (bank & 0x40) return gsu_cpu_read_rom(c->gsu, (uint32_t)((bank & 0x7F) - 0x40) << 16 | off);
      if (off >= 0x3000 && off <= 0x32FF) return gsu_read(c->gsu, off);
      if (off >= 0x6000 && off < 0x8000) return gsu_cpu_read_ram(c->gsu, off & 0x1FFF, 0);
      if (off >= 0x8000) return gsu_cpu_read_rom(c->gsu, lo_offset(bank, off));
      return 0;
    }
    case CART_CX4:
      if (!(bank & 0x40) && off >= 0x6000 && off < 0x8000) return cx4_read(c->cx4, off);
      /* While the chip works, interrupts take the vectors it was given. */
      if ((bank & 0x7F) == 0 && off >= 0xFFC0 && cx4_busy(c->cx4)) return cx4_read_vector(c->cx4, off);
      at = sram_l(c, bank, off);
      return at >= 0 ? c->sram[at] : rom_byte(c, bank, off);
    case CART_DSP1:
    case CART_DSP1_HIROM: {
      const int reg = cart_dsp1_register(c, bank, off);
      if (reg >= 0) return dsp1_read(c->dsp1, reg);
      /* Banks $20-$3F and $A0-$BF show the same first 8 KiB of SRAM, whatever the bank. Smaller
         SRAM repeats: with 2 KiB, $6900 reads byte 0x100. */
      if (!(bank & 0x40) && off >= 0x6000 && off < 0x8000 && (bank & 0x20))
        return c->sram ? c->sram[off & 0x1FFF & (c->sramSize - 1)] : 0;
      at = c->kind == CART_DSP1 ? sram_l(c, bank, off) : sram_h(c, bank, off);
      return at >= 0 ? c->sram[at] : rom_byte(c, bank, off);
    }
    case CART_SDD1:
      if (!(bank & 0x40) && off >= 0x4800 && off <= 0x4807)
        return sdd1_read_register(c->sdd1, off);
      if (bank >= 0xC0) {
        uint8_t v;
        /* In the upper half the chip may supply the byte itself; when it declines, the read goes
           through sdd1_mmc_read. */
        if (off >= 0x8000 && sdd1_cpu_read(c->sdd1, (uint32_t)bank << 16 | off, &v)) return v;
        return sdd1_mmc_read(c->sdd1, (uint32_t)bank << 16 | off);
      }
      at = sram_l(c, bank, off);
      return at >= 0 ? c->sram[at] : rom_byte(c, bank, off);
    case CART_SA1: return sa1_read(c->sa1, bank, off, 0xFF);
    default: return 0;
  }
}

/* Only the SA-1 gets the caller's open-bus value. Its path skips cart_read and so has to catch up
   on its own. */
uint8_t cart_read_io(Cart* c, uint16_t off, uint8_t open_bus) {
  if (!c) return open_bus;
  if (c->kind != CART_SA1) return cart_read(c, 0, off);
  cart_catch_up(c, cart_clock(c));
  return sa1_read(c->sa1, 0, off, open_bus);
}

void cart_write(Cart* c, uint8_t bank, uint16_t off, uint8_t v) {
  if (!c) return;
  if (has_coprocessor_board(c->kind)) cart_catch_up(c, cart_clock(c));
  int64_t at = -1;
  switch (c->kind) {
    case CART_LOROM:
    case CART_CX4:
    case CART_SDD1:
      if (c->kind == CART_CX4 && !(bank & 0x40) && off >= 0x6000 && off < 0x8000) {
        cx4_write(c->cx4, off, v);
        return;
      }
      if (c->kind == CART_SDD1 && !(bank & 0x40) && off >= 0x4800 && off <= 0x4807) {
        sdd1_write(c->sdd1, off, v);
        return;
      }
      at = sram_l(c, bank, off);
      break;
    case CART_HIROM: at = sram_h(c, bank, off); break;
    case CART_SA1: sa1_write(c->sa1, bank, off, v); return;
    case CART_SUPERFX:
      if (gsu_ram_bank(bank)) gsu_cpu_write_ram(c->gsu, gsu_ram_offset(bank, off), v);
      else if (bank & 0x40) return;
      else if (off >= 0x3000 && off <= 0x32FF) gsu_write(c->gsu, off, v);
      else if (off >= 0x6000 && off < 0x8000) gsu_cpu_write_ram(c->gsu, off & 0x1FFF, v);
      return;
    case CART_DSP1:
    case CART_DSP1_HIROM: {
      const int reg = cart_dsp1_register(c, bank, off);
      if (reg >= 0) {
        dsp1_write(c->dsp1, reg, v);
        return;
      }
      if (!(bank & 0x40) && off >= 0x6000 && off < 0x8000) {
        if ((bank & 0x20) && c->sram) c->sram[off & 0x1FFF & (c->sramSize - 1)] = v;
        /* Returns even without SRAM or with bank bit 5 clear, so such a write is dropped. */
        return;
      }
      at = c->kind == CART_DSP1 ? sram_l(c, bank, off) : sram_h(c, bank, off);
      break;
    }
    default: return;
  }
  /* Still -1 when no SRAM lies at the address, so writes to ROM are dropped; 0 or more implies
     sram is not null. */
  if (at >= 0) c->sram[at] = v;
}
