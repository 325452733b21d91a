/* The Cx4's bus: the decode of its 24-bit addresses, wait states, ticks and
 * bus transfers, the two-page cache, DMA and the register window. */
#include "runtime/coproc/cx4/cx4_bus.h"

/* True when bit 22 is clear, which is banks $00-$3F and $80-$BF. */
static int low_bank(uint32_t a) { return !(a & 0x400000); }
/* Has no upper limit of its own; the caller has already kept the offset below $8000. */
static int reg_area(uint32_t a) {
  const uint32_t off = a & 0xFFFF;
  return (off >= 0x6C00 && off < 0x7000) || off >= 0x7C00;
}

/* Classifies an address, and the order of the tests matters. ROM is taken first, then cartridge
   RAM, so in the non-zero layout banks $30-$3F and $B0-$BF show RAM at $6000-$7FFF instead of the
   chip's registers and data RAM. */
int cx4_bus_kind(const Cx4* c, uint32_t a) {
  a &= 0xFFFFFF;
  const uint32_t off = a & 0xFFFF;
  if ((low_bank(a) && off >= 0x8000) || a >= 0xC00000) return CX4_BUS_ROM;
  if (c->decodeMode == 0) {
    if (a >= 0x700000 && a < 0x780000 && off < 0x8000) return CX4_BUS_BRAM;
  } else if ((a & 0x70E000) == 0x306000) {
    return CX4_BUS_BRAM;
  }
  if (low_bank(a) && off >= 0x6000 && off < 0x8000) {
    if (reg_area(a)) return CX4_BUS_REG;
    if (c->decodeMode != 0 && (a & 0x300000) == 0x300000) return CX4_BUS_NONE;
    return CX4_BUS_DRAM;
  }
  return CX4_BUS_NONE;
}

/* Layout 0 drops address bit 15 to join the 32 KiB halves: $028123 becomes 0x10123. The modulo
   mirrors a smaller ROM, and callers must rule out a size of 0 first. */
static uint32_t rom_offset(const Cx4* c, uint32_t a) {
  const uint32_t off = c->decodeMode == 0 ? (((a >> 1) & 0x1F8000) | (a & 0x7FFF)) : (a & 0x3FFFFF);
  return off % c->romSize;
}
/* In layout 0 each bank from $70 to $77 adds 32 KiB, so $710010 becomes 0x8010; the other layout
   takes 8 KiB per bank. A size of 0 must be ruled out here too. */
static uint32_t ram_offset(const Cx4* c, uint32_t a) {
  const uint32_t off = c->decodeMode == 0 ? (((a >> 1) & 0x38000) | (a & 0x7FFF))
                                          : (((a >> 3) & 0x1E000) | (a & 0x1FFF));
  return off % c->ramSize;
}

uint8_t cx4_bus_read(Cx4* c, uint32_t a) {
  a &= 0xFFFFFF;
  switch (cx4_bus_kind(c, a)) {
    case CX4_BUS_ROM: return c->rom && c->romSize ? c->rom[rom_offset(c, a)] : 0;
    case CX4_BUS_BRAM: return c->ram && c->ramSize ? c->ram[ram_offset(c, a)] : 0;
    /* The mask alone would allow up to 0xFFF, but addresses from 0xC00 up in each block are
       classified as registers, so the index stays within the 3,072 bytes. */
    case CX4_BUS_DRAM: return c->dataRam[a & 0xFFF];
    case CX4_BUS_REG: return cx4_reg_read(c, (uint16_t)(a & 0x3FF));
    default: return 0;
  }
}

void cx4_bus_write(Cx4* c, uint32_t a, uint8_t v) {
  a &= 0xFFFFFF;
  switch (cx4_bus_kind(c, a)) {
    case CX4_BUS_BRAM:
      if (c->ram && c->ramSize) c->ram[ram_offset(c, a)] = v;
      break;
    case CX4_BUS_DRAM:
      c->dataRam[a & 0xFFF] = v;
      if (c->observer) c->observer(c->observerUser, 0xFFFFFFFFu, (uint16_t)(a & 0xFFF), 0, v);
      break;
    case CX4_BUS_REG: cx4_reg_write(c, (uint16_t)(a & 0x3FF), v); break;
    default: break; /* ROM and the unmapped rest ignore stores */
  }
}

/* A setting of 0 to 7 costs 1 to 8 cycles; everything but ROM and cartridge RAM costs one. */
unsigned cx4_bus_wait(const Cx4* c, uint32_t a) {
  switch (cx4_bus_kind(c, a)) {
    case CX4_BUS_ROM: return (c->ctl.romWait & 7u) + 1u;
    case CX4_BUS_BRAM: return (c->ctl.ramWait & 7u) + 1u;
    default: return 1;
  }
}

/* Spends n cycles and moves a pending bus transfer along with them, so code that takes time must
   charge it here and not change the budget directly. The budget may go below zero. */
void cx4_tick(Cx4* c, unsigned n) {
  c->budget -= (int64_t)n;
  Cx4Control* k = &c->ctl;
  if (!k->busActive) return;
  if (n < k->busWait) {
    k->busWait = (uint8_t)(k->busWait - n);
    return;
  }
  k->busWait = 0;
  /* Cleared before the access, so a transfer that reads the status register doesn't report itself
     as busy. */
  k->busActive = 0;
  /* The read goes first: with both kinds pending, the byte just read into mdr is what the write
     stores. */
  if (k->busRead) c->cpu.mdr = cx4_bus_read(c, k->busAddress);
  if (k->busWrite) cx4_bus_write(c, k->busAddress, (uint8_t)c->cpu.mdr);
  k->busRead = k->busWrite = 0;
}

void cx4_bus_start(Cx4* c, int write, int reg) {
  Cx4Control* k = &c->ctl;
  /* A transfer in progress keeps its kind: the new one only replaces the
   * count and address, and both complete together. */
  k->busActive = 1;
  if (write) k->busWrite = 1;
  else k->busRead = 1;
  /* The address is fixed now, but the data of a write is taken from mdr at completion, so a change
     to mdr in between reaches the bus. */
  k->busAddress = c->cpu.mar & 0xFFFFFF;
  /* The register number picks the wait setting, whatever the address decodes to. */
  k->busWait = (uint8_t)(((reg == 0x2E ? k->romWait : k->ramWait) & 7u) + 1u);
}

/* Makes the page at cpu.page the current one and returns 1, or 0 if it is absent and both cache
   pages are locked. Pages are 512 bytes: page 3 with romBase $008000 starts at $008600. A hit
   costs no cycles. */
int cx4_cache_fetch(Cx4* c) {
  Cx4Control* k = &c->ctl;
  const uint32_t at = ((uint32_t)c->cpu.page * 512u + k->romBase) & 0xFFFFFF;
  const unsigned cur = k->cachePage & 1u, other = cur ^ 1u;
  unsigned p;
  if (k->tag[cur] == at) {
    p = cur;
  } else if (k->tag[other] == at) {
    p = other;
  } else {
    /* The page not in use is replaced first, so the current one stays cached for a later return; a
       lock only protects a page against replacement. */
    if (!k->lock[other]) p = other;
    else if (!k->lock[cur]) p = cur;
    else {
      k->cacheLoadPending = 0;
      return 0;
    }
    k->tag[p] = at;
    uint32_t a = at;
    for (unsigned i = 0; i < 256; ++i) {
      /* One wait is charged per 16-bit word, not per byte: at a ROM wait setting of 3 a full page
         costs 1,024 cycles. The fill runs to its end even when the budget is used up. */
      cx4_tick(c, cx4_bus_wait(c, a));
      const uint8_t lo = cx4_bus_read(c, a);
      const uint8_t hi = cx4_bus_read(c, (a + 1) & 0xFFFFFF);
      c->cache[p][i] = (uint16_t)(lo | hi << 8);
      a = (a + 2) & 0xFFFFFF;
    }
  }
  /* A hit clears the request too, or a load asked for a cached page would
   * stay pending (and the chip busy) for ever. */
  k->cachePage = (uint8_t)p;
  k->cacheLoadPending = 0;
  return 1;
}

/* The status flag and the interrupt line are raised together but cleared apart: $7F5E drops only
   the flag, cx4_clear_irq only the line, and setting bit 0 of $7F51 drops both. */
void cx4_halt(Cx4* c) {
  c->ctl.halted = 1;
  if (!c->ctl.irqDisable) {
    c->cpu.irqFlag = 1;
    c->irqLine = 1;
  }
}

/* Copies the whole block in one call, charging the source and destination waits for each byte, so
   a long transfer can leave a large negative budget. A length of 0 just ends the request. */
void cx4_dma_run(Cx4* c) {
  Cx4Control* k = &c->ctl;
  /* Taken once: a DMA into the registers must not move its own loop. */
  const uint32_t src = k->dmaSource, dst = k->dmaDest, len = k->dmaLength;
  for (uint32_t i = 0; i < len; ++i) {
    const uint32_t s = (src + i) & 0xFFFFFF, d = (dst + i) & 0xFFFFFF;
    const int ks = cx4_bus_kind(c, s), kd = cx4_bus_kind(c, d);
    /* ROM to ROM and cartridge RAM to cartridge RAM are refused. The test is made per byte, so
       bytes copied before it trips stay written. */
    if (ks == kd && (ks == CX4_BUS_ROM || ks == CX4_BUS_BRAM)) {
      k->dmaFault = 1;
      return;
    }
    cx4_tick(c, cx4_bus_wait(c, s));
    const uint8_t v = cx4_bus_read(c, s);
    cx4_tick(c, cx4_bus_wait(c, d));
    cx4_bus_write(c, d, v);
  }
  k->dmaActive = 0;
}

void cx4_set_byte(uint32_t* field, unsigned byte, uint8_t v) {
  *field = (*field & ~(0xFFu << (8 * byte))) | (uint32_t)v << (8 * byte);
}

uint8_t cx4_reg_read(Cx4* c, uint16_t offset) {
  if (offset < 0x340 || offset > 0x3FF) return 0;
  const Cx4Control* k = &c->ctl;
  const unsigned r = offset & 0xFF;
  if (r >= 0x80) {
    /* The 16 registers are packed three bytes each, low byte first, into 48 bytes that repeat at
       $7FC0: $7F84 is the middle byte of r[1]. */
    const unsigned i = r & 0x3F;
    if (i >= 0x30) return 0;
    return (uint8_t)(c->cpu.r[i / 3] >> (8 * (i % 3)));
  }
  if (r >= 0x60) return k->vector[r - 0x60];
  switch (r) {
    case 0x40: case 0x41: case 0x42: return (uint8_t)(k->dmaSource >> (8 * (r - 0x40)));
    case 0x43: case 0x44: return (uint8_t)(k->dmaLength >> (8 * (r - 0x43)));
    case 0x45: case 0x46: case 0x47: return (uint8_t)(k->dmaDest >> (8 * (r - 0x45)));
    case 0x48: return k->cachePage;
    case 0x49: case 0x4A: case 0x4B: return (uint8_t)(k->romBase >> (8 * (r - 0x49)));
    case 0x4C: return (uint8_t)((k->lock[1] & 1) << 1 | (k->lock[0] & 1));
    case 0x4D: return (uint8_t)k->pageRegister;
    case 0x4E: return (uint8_t)(k->pageRegister >> 8);
    case 0x4F: return k->startPc;
    case 0x50: return (uint8_t)((k->romWait & 7) << 4 | (k->ramWait & 7));
    case 0x51: return k->irqDisable;
    case 0x52: return k->bit7f52;
    case 0x58: case 0x5A: return 0;
    default: return cx4_status(c); /* $7F53-$7F5F */
  }
}

/* Copies the page and start address into the processor and logs the start. The count goes up last,
   since it serves as both the ring slot and the sequence number. */
static void start_program(Cx4* c) {
  Cx4Control* k = &c->ctl;
  k->halted = 0;
  c->cpu.page = k->pageRegister & 0x7FFF;
  c->cpu.pc = k->startPc;
  Cx4StartRecord* rec = &c->startLog[c->startCount % CX4_START_LOG];
  rec->sequence = c->startCount;
  rec->page = c->cpu.page;
  rec->pc = c->cpu.pc;
  rec->zero = 0;
  rec->romBase = k->romBase;
  c->startCount++;
}

void cx4_reg_write(Cx4* c, uint16_t offset, uint8_t v) {
  if (offset < 0x340 || offset > 0x3FF) return;
  Cx4Control* k = &c->ctl;
  const unsigned r = offset & 0xFF;
  if (r >= 0x80) {
    const unsigned i = r & 0x3F;
    if (i < 0x30) cx4_set_byte(&c->cpu.r[i / 3], i % 3, v);
    return;
  }
  if (r >= 0x60) {
    k->vector[r - 0x60] = v;
    return;
  }
  switch (r) {
    case 0x40: case 0x41: case 0x42: cx4_set_byte(&k->dmaSource, r - 0x40, v); break;
    case 0x43: k->dmaLength = (uint16_t)((k->dmaLength & 0xFF00) | v); break;
    case 0x44: k->dmaLength = (uint16_t)((k->dmaLength & 0x00FF) | v << 8); break;
    case 0x45: case 0x46: cx4_set_byte(&k->dmaDest, r - 0x45, v); break;
    /* Writing the top destination byte is what launches a DMA, so source, length and the lower
       destination bytes must be set before it. On a running chip it only stores the byte. */
    case 0x47:
      cx4_set_byte(&k->dmaDest, 2, v);
      if (k->halted) k->dmaActive = 1;
      break;
    case 0x48:
      k->cachePage = v & 1;
      /* The load uses the processor's current page, not the page register, which is copied over
         only at a program start. */
      if (k->halted) k->cacheLoadPending = 1;
      break;
    case 0x49: case 0x4A: case 0x4B: cx4_set_byte(&k->romBase, r - 0x49, v); break;
    case 0x4C:
      k->lock[0] = v & 1;
      k->lock[1] = (v >> 1) & 1;
      break;
    case 0x4D: k->pageRegister = (uint16_t)((k->pageRegister & 0x7F00) | v); break;
    case 0x4E: k->pageRegister = (uint16_t)((k->pageRegister & 0x00FF) | (v & 0x7F) << 8); break;
    case 0x4F:
      k->startPc = v;
      /* Ignored while a program runs: the new start address is stored, but nothing restarts. */
      if (k->halted) start_program(c);
      break;
    case 0x50:
      k->ramWait = v & 7;
      k->romWait = (v >> 4) & 7;
      break;
    case 0x51:
      k->irqDisable = v & 1;
      if (v & 1) {
        c->cpu.irqFlag = 0;
        c->irqLine = 0;
      }
      break;
    case 0x52: k->bit7f52 = v & 1; break;
    /* Sets halted directly instead of calling cx4_halt, so stopping the chip this way raises no
       interrupt. */
    case 0x53:
      k->halted = 1;
      k->dmaFault = 0;
      break;
    case 0x55: case 0x56: case 0x57: case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C:
      k->suspended = 1;
      /* $7F55 gives 0, a suspension without a time limit; $7F56 gives 32 cycles and $7F5C 224,
         which still fits the byte. */
      k->suspendLength = (uint8_t)((r - 0x55) * 32);
      break;
    case 0x5D: k->suspended = 0; break;
    case 0x5E: c->cpu.irqFlag = 0; break;
    default: break; /* $7F54, $7F5F */
  }
}
