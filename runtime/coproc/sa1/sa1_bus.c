/* The SA-1's buses: the memory controller's ROM blocks, BW-RAM with its
 * write protection and bitmap view, I-RAM, the vector overrides and both
 * processors' register windows, whose auxiliary-unit registers go to
 * sa1_units.c. */
#include <stddef.h>

#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

/* The helpers below write one byte of such a field at a time, so between the two register writes
   the field holds one new byte and one old one. */
static uint16_t reg16(const Sa1* s, unsigned at) { return (uint16_t)sa1_field(s, at, 2); }
static void set_lo(Sa1* s, unsigned at, uint8_t v) { s->reg[at] = v; }
static void set_hi(Sa1* s, unsigned at, uint8_t v) { s->reg[at + 1] = v; }

uint32_t sa1_wrap(uint32_t offset, uint32_t size) {
  /* A nonzero size & (size - 1) means the size is not a power of two. At 0x180000 bytes, offset
     0x1A0000 takes the modulo and gives 0x20000. Size 0 takes the mask branch, so nothing divides
     by zero, but callers must rule out an empty buffer before they index with the result. */
  return (size & (size - 1)) ? offset % size : offset & (size - 1);
}

/* True for banks $00-$3F and $80-$BF, where registers, I-RAM and the 8 KiB BW-RAM window are
   decoded. */
static bool low_bank(uint8_t bank) { return !(bank & 0x40); }
static bool in_regs(uint8_t bank, uint16_t a) { return low_bank(bank) && a >= 0x2200 && a <= 0x23FF; }

/* LoROM area (bank bit 6 clear, address bit 15 set) or HiROM area ($C0-$FF). */
static bool rom_area(uint8_t bank, uint16_t a) { return bank >= 0xC0 || (low_bank(bank) && (a & 0x8000)); }

/* The memory controller: the LoROM area follows a block register only when
 * that block's flag is set; the HiROM area always does. */
bool sa1_rom_offset(const Sa1* s, uint8_t bank, uint16_t a, uint32_t* out) {
  uint32_t offset;
  bool follow;
  if (bank >= 0xC0) {
    offset = (uint32_t)(bank - 0xC0) << 16 | a;
    follow = true;
  } else if (low_bank(bank) && (a & 0x8000)) {
    /* Each bank gives 32 KiB, so $00-$3F cover blocks 0 and 1 and $80-$BF cover blocks 2 and 3:
       $85:8000 becomes 0x28000 + 0x200000 = 0x228000, in block 2. */
    offset = (uint32_t)(bank & 0x7F) << 15 | (a & 0x7FFF);
    if (bank & 0x80) offset += 0x200000;
    follow = s->reg[SA1_R_BLOCK_LOROM + (offset >> 20 & 3)] != 0;
  } else {
    return false;
  }
  /* The size has to be tested before the wrap, which would pass the offset through unbounded at
     size 0. On false, *out is left unset. */
  if (!s->rom || !s->romSize) return false;
  /* Bits 20-21 pick the block register, whose three bits replace everything above bit 19. $D2:3456
     is offset 0x123456 in block 1; with bank 5 in that register it becomes 0x523456. Without
     `follow`, a block shows the ROM at its own position. */
  if (follow) offset = (uint32_t)(s->reg[SA1_R_BLOCK_BANK + (offset >> 20 & 3)] & 7) << 20 | (offset & 0xFFFFF);
  *out = sa1_wrap(offset, s->romSize);
  return true;
}

/* The S-CPU's NMI and IRQ vectors replace ROM at $FFEA/B and $FFEE/F of
 * banks $00 and $80 while their selects are set. */
static bool vector_override(const Sa1* s, uint8_t bank, uint16_t a, uint8_t* out) {
  if ((bank & 0x7F) != 0 || a < 0xFFE0 || a > 0xFFEF) return false;
  unsigned at;
  if ((a == 0xFFEA || a == 0xFFEB) && s->reg[SA1_R_CPU_NMI_VSEL]) at = SA1_R_CPU_NMI_VEC;
  else if ((a == 0xFFEE || a == 0xFFEF) && s->reg[SA1_R_CPU_IRQ_VSEL]) at = SA1_R_CPU_IRQ_VEC;
  else return false;
  *out = s->reg[at + (a & 1)];
  return true;
}

uint8_t sa1_rom_read(const Sa1* s, uint8_t bank, uint16_t a, uint8_t open_bus) {
  uint8_t v;
  /* The override must be asked first, since the same address normally also maps to a ROM byte. */
  if (vector_override(s, bank, a, &v)) return v;
  uint32_t at;
  return sa1_rom_offset(s, bank, a, &at) ? s->rom[at] : open_bus;
}

/* ---- BW-RAM ---- */

static bool has_bwram(const Sa1* s) { return s->bwram && s->bwramSize; }

/* Either processor's enable opens BW-RAM to both. With both off, the first 256 << exponent bytes
   of each 256 KiB are closed: at exponent 2, offset 0x3FF is refused, 0x400 is accepted and
   0x40000 is refused again. */
static bool bw_writable(const Sa1* s, uint32_t offset) {
  if (s->reg[SA1_R_CPU_BW_WE] || s->reg[SA1_R_SA1_BW_WE]) return true;
  const unsigned exponent = s->reg[SA1_R_BW_PROTECT];
  /* 256 << 10 is past every offset of the 256 KiB the test sees. */
  return exponent < 10 && (offset & 0x3FFFF) >= (256u << exponent);
}

uint32_t sa1_bw_span(const Sa1* s, uint32_t at, bool* writable) {
  *writable = bw_writable(s, at);
  if (s->reg[SA1_R_CPU_BW_WE] || s->reg[SA1_R_SA1_BW_WE] || s->reg[SA1_R_BW_PROTECT] >= 10) return UINT32_MAX;
  /* The run ends at the edge of the protected area or of the 256 KiB region. With exponent 0,
     offset 0x50 gives 176 protected bytes and 0x100 gives 0x3FF00 writable ones. The buffer's size
     plays no part here, so a caller must bound the run by it as well. */
  const uint32_t in_area = at & 0x3FFFF, limit = 256u << s->reg[SA1_R_BW_PROTECT];
  return in_area < limit ? limit - in_area : 0x40000 - in_area;
}

uint8_t sa1_bw_read(const Sa1* s, uint32_t offset) {
  return has_bwram(s) ? s->bwram[sa1_wrap(offset, s->bwramSize)] : s->last;
}

void sa1_bw_write(Sa1* s, uint32_t offset, uint8_t v) {
  if (!has_bwram(s)) return;
  /* Protection is tested on the wrapped offset, so a mirror address obeys the same rule as the
     byte it lands on. */
  const uint32_t at = sa1_wrap(offset, s->bwramSize);
  if (bw_writable(s, at)) s->bwram[at] = v;
}

/* Pixel p of the bitmap view: 2 or 4 bits of byte p >> 2 or p >> 1. */
static void pixel_place(const Sa1* s, uint32_t p, uint32_t* byte, unsigned* shift, uint8_t* mask) {
  /* Pixel 5 is the high nibble of byte 2 at 4 bits per pixel (shift 4), and bits 2-3 of byte 1 at
     2 bits per pixel (shift 2). */
  if (s->reg[SA1_R_BITMAP_2BPP]) {
    *byte = p >> 2;
    *shift = 2 * (p & 3);
    *mask = 3;
  } else {
    *byte = p >> 1;
    *shift = 4 * (p & 1);
    *mask = 15;
  }
}

static uint8_t bitmap_read(const Sa1* s, uint32_t p) {
  if (!has_bwram(s)) return s->last;
  uint32_t byte;
  unsigned shift;
  uint8_t mask;
  pixel_place(s, p, &byte, &shift, &mask);
  return (uint8_t)(s->bwram[sa1_wrap(byte, s->bwramSize)] >> shift & mask);
}

static void bitmap_write(Sa1* s, uint32_t p, uint8_t v) {
  if (!has_bwram(s)) return;
  uint32_t byte;
  unsigned shift;
  uint8_t mask;
  pixel_place(s, p, &byte, &shift, &mask);
  const uint32_t at = sa1_wrap(byte, s->bwramSize);
  if (!bw_writable(s, at)) return;
  /* Only this pixel's bits change and the upper bits of v are dropped: writing 0x3C to the high
     nibble of 0xAB gives 0xCB. */
  s->bwram[at] = (uint8_t)((s->bwram[at] & ~(mask << shift)) | (v & mask) << shift);
}

uint32_t sa1_cpu_window(const Sa1* s, uint16_t a) {
  /* Address $6123 with window bank 2 gives 2 * 8192 + 0x123 = 0x4123. */
  return (uint32_t)s->reg[SA1_R_CPU_BW_BANK] * 8192u + (a & 0x1FFF);
}
/* In bitmap mode the callers take this result as a pixel number, not a byte offset, so the window
   then spans 8,192 pixels. */
static uint32_t sa1_window(const Sa1* s, uint16_t a) {
  return (uint32_t)s->reg[SA1_R_SA1_BW_BANK] * 8192u + (a & 0x1FFF);
}

/* ---- the S-CPU's side ---- */

static uint8_t cpu_register_read(const Sa1* s, uint16_t a, uint8_t open_bus) {
  if (a != 0x2300) return open_bus;
  /* Register writes store each flag as 0 or 1, so the shifted fields cannot overlap. A raised
     S-CPU IRQ with message 5 and nothing else set reads as 0x85. */
  return (uint8_t)(s->reg[SA1_R_CPU_IRQ_FLAG] << 7 | s->reg[SA1_R_CPU_IRQ_VSEL] << 6 |
                   s->reg[SA1_R_CC_IRQ_FLAG] << 5 | s->reg[SA1_R_CPU_NMI_VSEL] << 4 |
                   (s->reg[SA1_R_MSG_TO_CPU] & 15));
}

/* The S-CPU's BW-RAM reads, which a type-1 conversion takes over. */
static uint8_t cpu_bw_read(Sa1* s, uint32_t offset) {
  return s->type1Active ? sa1_type1_read(s, offset) : sa1_bw_read(s, offset);
}

uint8_t sa1_read(Sa1* s, uint8_t bank, uint16_t a, uint8_t open_bus) {
  if (!s) return open_bus;
  uint8_t v;
  if (in_regs(bank, a)) v = cpu_register_read(s, a, open_bus);
  else if (low_bank(bank) && a >= 0x3000 && a <= 0x37FF) v = s->iram[a & 0x7FF];
  else if (low_bank(bank) && a >= 0x6000 && a <= 0x7FFF) v = cpu_bw_read(s, sa1_cpu_window(s, a));
  else if (bank >= 0x40 && bank <= 0x4F) v = cpu_bw_read(s, (uint32_t)(bank & 0xF) << 16 | a);
  else v = sa1_rom_read(s, bank, a, open_bus);
  s->last = v;
  return v;
}

/* The pointer holds for the one address asked about: the next address may wrap or fall in another
   ROM block. Register addresses match none of the areas and end as null. */
uint8_t* sa1_map(Sa1* s, uint8_t bank, uint16_t a) {
  if (!s) return NULL;
  if (low_bank(bank) && a >= 0x3000 && a <= 0x37FF) return &s->iram[a & 0x7FF];
  if (low_bank(bank) && a >= 0x6000 && a <= 0x7FFF)
    return has_bwram(s) ? &s->bwram[sa1_wrap(sa1_cpu_window(s, a), s->bwramSize)] : NULL;
  if (bank >= 0x40 && bank <= 0x4F)
    return has_bwram(s) ? &s->bwram[sa1_wrap((uint32_t)(bank & 0xF) << 16 | a, s->bwramSize)] : NULL;
  uint8_t v;
  uint32_t at;
  /* An overridden vector byte lives in the register block, not in ROM, so it has no ROM pointer to
     give; its value in v is not needed. */
  if (vector_override(s, bank, a, &v) || !sa1_rom_offset(s, bank, a, &at)) return NULL;
  return &s->rom[at];
}

/* Raising the NMI request is an edge for the interpreter: it is set only
 * when enable and flag become both set, so the handler runs once. */
static bool nmi_raised(const Sa1* s) { return s->reg[SA1_R_SA1_NMI_EN] && s->reg[SA1_R_SA1_NMI_FLAG]; }

static void control_write(Sa1* s, uint8_t v) {
  /* This compares the old reset flag with the new bit, so it must come before the flag is stored
     below. Only the change from held to released restarts the processor. */
  if (s->reg[SA1_R_RESET] && !(v & 0x20)) {
    InterpCpu* c = s->cpu;
    interp_reset(c);
    /* The interpreter's reset loads its own start address through the bus; the vector from
       $2203/$2204 has to replace it afterwards. */
    c->pc = reg16(s, SA1_R_RESET_VEC);
    c->pb = c->db = 0;
    c->waiting = c->stopped = 0;
    /* All I-RAM pages start closed to the SA-1, which must write $222A before its stores there
       take effect. */
    s->reg[SA1_R_SA1_IRAM_WE] = 0;
  }
  /* Sampled before the request flag can change. A second 0x10 written while the first NMI is
     enabled and unacknowledged therefore raises no new edge. */
  const bool before = nmi_raised(s);
  s->reg[SA1_R_MSG_TO_SA1] = v & 15;
  s->reg[SA1_R_SA1_NMI_REQ] = v >> 4 & 1;
  s->reg[SA1_R_RESET] = v >> 5 & 1;
  s->reg[SA1_R_WAIT] = v >> 6 & 1;
  s->reg[SA1_R_SA1_IRQ_REQ] = v >> 7 & 1;
  /* A zero bit does not withdraw a request; the flag stays until the SA-1 acknowledges it through
     $220B. */
  if (v & 0x80) s->reg[SA1_R_SA1_IRQ_FLAG] = 1;
  if (v & 0x10) s->reg[SA1_R_SA1_NMI_FLAG] = 1;
  if (!before && nmi_raised(s)) s->cpu->nmi_pending = 1;
}

static void cpu_register_write(Sa1* s, uint16_t a, uint8_t v) {
  switch (a) {
    case 0x2200: control_write(s, v); break;
    case 0x2201:
      s->reg[SA1_R_CPU_IRQ_EN] = v >> 7 & 1;
      s->reg[SA1_R_CC_IRQ_EN] = v >> 5 & 1;
      break;
    case 0x2202:
      /* Acknowledgement is by writing ones; zero bits leave their flags alone. */
      if (v & 0x80) s->reg[SA1_R_CPU_IRQ_FLAG] = 0;
      if (v & 0x20) s->reg[SA1_R_CC_IRQ_FLAG] = 0;
      break;
    case 0x2203: set_lo(s, SA1_R_RESET_VEC, v); break;
    case 0x2204: set_hi(s, SA1_R_RESET_VEC, v); break;
    case 0x2205: set_lo(s, SA1_R_NMI_VEC, v); break;
    case 0x2206: set_hi(s, SA1_R_NMI_VEC, v); break;
    case 0x2207: set_lo(s, SA1_R_IRQ_VEC, v); break;
    case 0x2208: set_hi(s, SA1_R_IRQ_VEC, v); break;
    case 0x2220:
    case 0x2221:
    case 0x2222:
    case 0x2223:
      /* $2222 written with 0x85 sets block 2's LoROM flag and gives it bank 5. */
      s->reg[SA1_R_BLOCK_LOROM + (a - 0x2220)] = v >> 7 & 1;
      s->reg[SA1_R_BLOCK_BANK + (a - 0x2220)] = v & 7;
      break;
    case 0x2224: s->reg[SA1_R_CPU_BW_BANK] = v & 0x1F; break;
    case 0x2226: s->reg[SA1_R_CPU_BW_WE] = v >> 7 & 1; break;
    case 0x2228: s->reg[SA1_R_BW_PROTECT] = v & 15; break;
    case 0x2229: s->reg[SA1_R_CPU_IRAM_WE] = v; break;
    default:
      /* The S-CPU shares the DMA and conversion parameters. */
      if (a >= 0x2231 && a <= 0x2237) sa1_units_write(s, a, v);
      break;
  }
}

void sa1_write(Sa1* s, uint8_t bank, uint16_t a, uint8_t v) {
  if (!s) return;
  if (in_regs(bank, a)) cpu_register_write(s, a, v);
  else if (low_bank(bank) && a >= 0x3000 && a <= 0x37FF) {
    /* Each enable bit guards 256 bytes of I-RAM: $3412 needs bit 4. */
    if (s->reg[SA1_R_CPU_IRAM_WE] >> (a >> 8 & 7) & 1) s->iram[a & 0x7FF] = v;
  } else if (low_bank(bank) && a >= 0x6000 && a <= 0x7FFF) sa1_bw_write(s, sa1_cpu_window(s, a), v);
  else if (bank >= 0x40 && bank <= 0x4F) sa1_bw_write(s, (uint32_t)(bank & 0xF) << 16 | a, v);
  /* After the write: a release from reset reads the reset vector. */
  s->last = v;
}

/* ---- the SA-1's side ---- */

static uint8_t sa1_register_read(Sa1* s, uint16_t a) {
  switch (a) {
    case 0x2301:
      return (uint8_t)(s->reg[SA1_R_SA1_IRQ_FLAG] << 7 | s->reg[SA1_R_TIMER_IRQ_FLAG] << 6 |
                       s->reg[SA1_R_DMA_IRQ_FLAG] << 5 | s->reg[SA1_R_SA1_NMI_FLAG] << 4 |
                       (s->reg[SA1_R_MSG_TO_SA1] & 15));
    case 0x2302: {
      /* Reading $2302 freezes H and V together, so the three reads that follow agree with it while
         the timer runs on. At 1,200 master clocks H is dot 300 (0x12C): $2302 gives 0x2C and $2303
         gives 1. */
      const uint16_t h = (uint16_t)(s->h >> 2);
      s->reg[SA1_R_LATCH_H] = (uint8_t)h;
      s->reg[SA1_R_LATCH_H + 1] = (uint8_t)(h >> 8);
      s->reg[SA1_R_LATCH_V] = (uint8_t)s->v;
      s->reg[SA1_R_LATCH_V + 1] = (uint8_t)(s->v >> 8);
      return s->reg[SA1_R_LATCH_H];
    }
    case 0x2303: return s->reg[SA1_R_LATCH_H + 1];
    case 0x2304: return s->reg[SA1_R_LATCH_V];
    case 0x2305: return s->reg[SA1_R_LATCH_V + 1];
    case 0x2306:
    case 0x2307:
    case 0x2308:
    case 0x2309:
    case 0x230A: return s->reg[SA1_R_RESULT + (a - 0x2306)];
    case 0x230B: return (uint8_t)(s->reg[SA1_R_OVERFLOW] ? 0x80 : 0);
    case 0x230C:
    case 0x230D: return sa1_bits_register_read(s, a);
    default: return 0xFF;
  }
}

/* The SA-1's own NMI and IRQ vectors while it takes an interrupt. */
static bool sa1_vector(const Sa1* s, uint8_t bank, uint16_t a, uint8_t* out) {
  if (bank != 0 || s->interruptKind == SA1_INT_NONE) return false;
  /* Setting bit 0 folds both bytes of a vector into one case. The four pairs are the NMI and IRQ
     vectors of native and emulation mode. */
  switch (a | 1) {
    case 0xFFEB:
    case 0xFFEF:
    case 0xFFFB:
    case 0xFFFF: break;
    default: return false;
  }
  const unsigned at = s->interruptKind == SA1_INT_NMI ? SA1_R_NMI_VEC : SA1_R_IRQ_VEC;
  *out = s->reg[at + (a & 1)];
  return true;
}

static bool sa1_iram(uint16_t a) { return (a >= 0x3000 && a <= 0x37FF) || a <= 0x07FF; }

/* Rests on the address last given to sa1_set_cpu_address, so that must be current when the SA-1
   runs. */
static bool cpu_on_rom(const Sa1* s) { return rom_area((uint8_t)(s->cpuAddress >> 16), (uint16_t)s->cpuAddress); }

uint8_t sa1_cpu_read(void* handle, uint32_t address) {
  Sa1* s = (Sa1*)handle;
  const uint8_t bank = (uint8_t)(address >> 16);
  const uint16_t a = (uint16_t)address;
  uint8_t v;
  /* The empty body is deliberate: v is already filled, and the vector comes from a register
     without a wait cycle. */
  if (sa1_vector(s, bank, a, &v)) {
  } else if (in_regs(bank, a)) {
    v = sa1_register_read(s, a);
  } else if (low_bank(bank) && sa1_iram(a)) {
    v = s->iram[a & 0x7FF];
  } else if (low_bank(bank) && a >= 0x6000 && a <= 0x7FFF) {
    v = s->reg[SA1_R_SA1_BW_BITMAP] ? bitmap_read(s, sa1_window(s, a)) : sa1_bw_read(s, sa1_window(s, a));
    /* The step adds these waits to the instruction's cycles and doubles the sum, so each one costs
       two master clocks. */
    s->waitCycles++;
  } else if (bank >= 0x40 && bank <= 0x5F) {
    v = sa1_bw_read(s, (uint32_t)(bank - 0x40) << 16 | a);
    s->waitCycles++;
  } else if (bank >= 0x60 && bank <= 0x6F) {
    v = bitmap_read(s, (uint32_t)(bank - 0x60) << 16 | a);
    s->waitCycles++;
  } else {
    v = sa1_rom_read(s, bank, a, s->last);
    if (cpu_on_rom(s)) s->waitCycles++;
  }
  s->last = v;
  return v;
}

static void sa1_register_write(Sa1* s, uint16_t a, uint8_t v) {
  switch (a) {
    case 0x2209:
      s->reg[SA1_R_MSG_TO_CPU] = v & 15;
      s->reg[SA1_R_CPU_NMI_VSEL] = v >> 4 & 1;
      s->reg[SA1_R_CPU_IRQ_VSEL] = v >> 6 & 1;
      s->reg[SA1_R_CPU_IRQ_REQ] = v >> 7 & 1;
      if (v & 0x80) s->reg[SA1_R_CPU_IRQ_FLAG] = 1;
      break;
    case 0x220A: {
      const bool before = nmi_raised(s);
      s->reg[SA1_R_SA1_IRQ_EN] = v >> 7 & 1;
      s->reg[SA1_R_TIMER_IRQ_EN] = v >> 6 & 1;
      s->reg[SA1_R_DMA_IRQ_EN] = v >> 5 & 1;
      s->reg[SA1_R_SA1_NMI_EN] = v >> 4 & 1;
      /* Enabling NMI while a request is already flagged raises the edge here, the counterpart of
         control_write. */
      if (!before && nmi_raised(s)) s->cpu->nmi_pending = 1;
      break;
    }
    case 0x220B:
      /* Clearing the flag is also what lets the next NMI request count as a new edge. */
      if (v & 0x10) s->reg[SA1_R_SA1_NMI_FLAG] = 0;
      if (v & 0x20) s->reg[SA1_R_DMA_IRQ_FLAG] = 0;
      if (v & 0x40) s->reg[SA1_R_TIMER_IRQ_FLAG] = 0;
      if (v & 0x80) s->reg[SA1_R_SA1_IRQ_FLAG] = 0;
      break;
    case 0x220C: set_lo(s, SA1_R_CPU_NMI_VEC, v); break;
    case 0x220D: set_hi(s, SA1_R_CPU_NMI_VEC, v); break;
    case 0x220E: set_lo(s, SA1_R_CPU_IRQ_VEC, v); break;
    case 0x220F: set_hi(s, SA1_R_CPU_IRQ_VEC, v); break;
    case 0x2210:
      s->reg[SA1_R_TIMER_LINEAR] = v >> 7 & 1;
      s->reg[SA1_R_V_CMP_EN] = v >> 1 & 1;
      s->reg[SA1_R_H_CMP_EN] = v & 1;
      break;
    case 0x2211:
      /* The value written is ignored; any write restarts both counters. */
      s->h = 0;
      s->v = 0;
      break;
    case 0x2212: set_lo(s, SA1_R_H_CMP, v); break;
    case 0x2213: set_hi(s, SA1_R_H_CMP, v); break;
    case 0x2214: set_lo(s, SA1_R_V_CMP, v); break;
    case 0x2215: set_hi(s, SA1_R_V_CMP, v); break;
    case 0x2225:
      s->reg[SA1_R_SA1_BW_BITMAP] = v >> 7 & 1;
      s->reg[SA1_R_SA1_BW_BANK] = v & 0x7F;
      break;
    case 0x2227: s->reg[SA1_R_SA1_BW_WE] = v >> 7 & 1; break;
    case 0x222A: s->reg[SA1_R_SA1_IRAM_WE] = v; break;
    default:
      if (a >= 0x2230 && a <= 0x225B) sa1_units_write(s, a, v);
      break;
  }
}

void sa1_cpu_write(void* handle, uint32_t address, uint8_t v) {
  Sa1* s = (Sa1*)handle;
  const uint8_t bank = (uint8_t)(address >> 16);
  const uint16_t a = (uint16_t)address;
  s->last = v;
  if (in_regs(bank, a)) {
    sa1_register_write(s, a, v);
  } else if (low_bank(bank) && sa1_iram(a)) {
    if (s->reg[SA1_R_SA1_IRAM_WE] >> (a >> 8 & 7) & 1) s->iram[a & 0x7FF] = v;
  } else if (low_bank(bank) && a >= 0x6000 && a <= 0x7FFF) {
    /* The wait is charged even when write protection then drops the byte. */
    s->waitCycles++;
    if (s->reg[SA1_R_SA1_BW_BITMAP]) bitmap_write(s, sa1_window(s, a), v);
    else sa1_bw_write(s, sa1_window(s, a), v);
  } else if (bank >= 0x40 && bank <= 0x5F) {
    s->waitCycles++;
    sa1_bw_write(s, (uint32_t)(bank - 0x40) << 16 | a, v);
  } else if (bank >= 0x60 && bank <= 0x6F) {
    s->waitCycles++;
    bitmap_write(s, (uint32_t)(bank - 0x60) << 16 | a, v);
  } else if (rom_area(bank, a) && cpu_on_rom(s)) {
    /* Nothing is stored in ROM; the write only costs time while the S-CPU is on ROM too. */
    s->waitCycles++;
  }
}
