/* The HG51B's register operands, its data-RAM addresses and RDROM. */
#include <stdio.h>

#include "runtime/coproc/cx4/cx4_ops.h"

/* Register operands 0x50-0x5F. */
static const uint32_t kConstants[16] = {
    0x000000, 0xFFFFFF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0x800000, 0x7FFFFF,
    0x008000, 0x007FFF, 0xFF7FFF, 0xFFFF7F, 0x010000, 0xFEFFFF, 0x000100, 0x00FEFF,
};

/* Numbers 0x60-0x7F reach the sixteen r registers twice: 0x60 and 0x70 both give r[0]. */
uint32_t cx4_reg_get(Cx4* c, unsigned n) {
  Cx4Cpu* p = &c->cpu;
  n &= 0x7F;
  if (n >= 0x60) return p->r[n & 15];
  if (n >= 0x50) return kConstants[n & 15];
  switch (n) {
    case 0x01: return (uint32_t)(p->product >> 24) & CX4_WORD;
    case 0x02: return (uint32_t)p->product & CX4_WORD;
    case 0x03: return p->mdr;
    case 0x08: return p->romData;
    case 0x0C: return p->ramData;
    case 0x13: return p->mar;
    case 0x1C: return p->dpr;
    /* cx4_execute advances the PC before it runs the word, so this gives the position after the
       current instruction. */
    case 0x20: return p->pc;
    case 0x28: return p->p;
    case 0x2E:
    case 0x2F: cx4_bus_start(c, 0, (int)n); return 0;
    default: return 0;
  }
}

void cx4_reg_set(Cx4* c, unsigned n, uint32_t v) {
  Cx4Cpu* p = &c->cpu;
  n &= 0x7F;
  v &= CX4_WORD;
  if (n >= 0x60) {
    p->r[n & 15] = v;
    return;
  }
  switch (n) {
    /* The product is kept as one 48-bit value, so writing either half must preserve the other. */
    case 0x01: p->product = (uint64_t)v << 24 | (p->product & CX4_WORD); break;
    case 0x02: p->product = (p->product & ~(uint64_t)CX4_WORD) | v; break;
    case 0x03: p->mdr = v; break;
    case 0x08: p->romData = v; break;
    case 0x0C: p->ramData = v; break;
    case 0x13: p->mar = v; break;
    case 0x1C: p->dpr = v; break;
    /* Only the position within the page changes; unlike jump(), this spends no extra cycles. */
    case 0x20: p->pc = (uint8_t)v; break;
    case 0x28: p->p = (uint16_t)(v & 0x7FFF); break;
    case 0x2E:
    case 0x2F: cx4_bus_start(c, 1, (int)n); break;
    default: break; /* the constants and unused numbers ignore writes */
  }
}

uint16_t cx4_dram_address(uint32_t a) {
  a &= 0xFFF;
  /* For example $C05 becomes $805, and $FFF becomes $BFF. */
  return (uint16_t)(a >= 0xC00 ? a - 0x400 : a);
}

void cx4_rdrom(Cx4* c, uint32_t index) {
  /* The mask lets op 0x1D pass its whole instruction word and keeps the index inside all the
     tables below. */
  index &= 0x3FF;
  if (!c->dataRomReady && !c->rdromWarned) {
    c->rdromWarned = 1;
    fputs("[cx4] RDROM executed before the HG51B S169 data ROM was initialized \xE2\x80\x94\n"
          "[cx4] every result derived from it will be wrong (reading zeros).\n"
          "[cx4] Call cx4_load_firmware() during cartridge initialization.\n",
          stderr);
  }
  c->rdromCount++;
  /* One bit per word of the ROM: index 10 sets bit 2 of byte 1. */
  c->rdromSeen[index >> 3] |= (uint8_t)(1u << (index & 7));
  c->rdromQuarter[index >> 8]++;
  /* The first access sets both ends of the range, whatever they held, because the valid flag is
     raised only after both tests. */
  if (!c->rdromRangeValid || index < c->rdromLow) c->rdromLow = index;
  if (!c->rdromRangeValid || index > c->rdromHigh) c->rdromHigh = index;
  c->rdromRangeValid = 1;
  c->cpu.romData = c->dataRom[index] & CX4_WORD;
}
