/* DMA and HDMA: channel registers, general DMA units with their clocks, the
 * per-line HDMA table walk, the state block and the access-time probe. */
#include "runtime/console/dma/dma.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/journal.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/console/snes_inline.h"

/* The state block copies the eight records as raw memory, so their size and field offsets are a
   storage format: 8 * 26 = 208 bytes, after which dma_serialize places its own fields. */
_Static_assert(sizeof(DmaChannel) == 26, "channel record is 26 bytes");
_Static_assert(offsetof(DmaChannel, hdmaTableAdr) == 10, "channel record layout");
_Static_assert(offsetof(DmaChannel, unitIndex) == 24, "channel record layout");

/* Units that HDMA moves on a transferring line, by mode. General DMA does not use this count; it
   cycles through the mode's four offsets until the size runs out. */
const uint8_t dma_unit_count[8] = {1, 2, 2, 4, 4, 4, 2, 4};
/* Added to bAdr for each unit: from $18, mode 1 gives $18, $19, $18, $19 and mode 3 gives $18,
   $18, $19, $19. Short patterns are repeated to four entries so that unitIndex & 3 can index a row
   in any mode. */
const uint8_t dma_unit_offsets[8][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
                                        {0, 1, 2, 3}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}};

/* Returns NULL when the allocation fails. The zeroed channels are idle but do not hold their
   register reset values until dma_reset runs. */
Dma* dma_create(Snes* owner) {
  Dma* d = (Dma*)calloc(1, sizeof(Dma));
  if (d) d->owner = owner;
  return d;
}

void dma_destroy(Dma* d) { free(d); }

/* Registers 0 to 11 of each channel read back as $FF afterwards, while the fields left at zero by
   the memset, dmaActive and hdmaActive among them, keep the channels idle. */
void dma_reset(Dma* d) {
  for (int n = 0; n < 8; ++n) {
    DmaChannel* c = &d->channel[n];
    memset(c, 0, sizeof *c);
    c->bAdr = 0xFF;
    c->aAdr = 0xFFFF;
    c->aBank = 0xFF;
    c->size = 0xFFFF;
    c->indBank = 0xFF;
    c->hdmaTableAdr = 0xFFFF;
    c->hdmaLineCounter = 0xFF;
    c->spareByte = 0xFF;
    c->mode = 7;
    /* Together with mode 7 these bits make register 0 read 7 + 8 + 16 + 32 + 64 + 128 = $FF. */
    c->fixed = c->dec = c->indirect = c->fromB = c->spareBit = 1;
  }
  d->hdmaInitPending = 0;
  d->tickBudget = 0;
  d->busy = 0;
}

/* Lines logged so far for the low address, high address and bank registers, up to 40 each. The
   counts belong to the process, so dma_reset does not restart them. */
static int g_debug_cfg_count[3];

/* Bits 4-6 of `reg` pick the channel and the low nibble its register: $35 is the low size byte of
   channel 3. Address, size and table registers show live values, because transfers advance these
   same fields. */
uint8_t dma_read_register(Dma* d, uint8_t reg) {
  const DmaChannel* c = &d->channel[reg >> 4 & 7];
  switch (reg & 0xF) {
    case 0:
      return (uint8_t)(c->mode | c->fixed << 3 | c->dec << 4 | c->spareBit << 5 | c->indirect << 6 |
                       c->fromB << 7);
    case 1: return c->bAdr;
    case 2: return (uint8_t)c->aAdr;
    case 3: return (uint8_t)(c->aAdr >> 8);
    case 4: return c->aBank;
    case 5: return (uint8_t)c->size;
    case 6: return (uint8_t)(c->size >> 8);
    case 7: return c->indBank;
    case 8: return (uint8_t)c->hdmaTableAdr;
    case 9: return (uint8_t)(c->hdmaTableAdr >> 8);
    case 10: return c->hdmaLineCounter;
    case 11:
    case 15: return c->spareByte;
    default: return 0;
  }
}

static uint16_t set_low(uint16_t w, uint8_t v) { return (uint16_t)((w & 0xFF00) | v); }
static uint16_t set_high(uint16_t w, uint8_t v) { return (uint16_t)((w & 0x00FF) | v << 8); }

/* A write takes effect at once, even on a running channel. A DMA unit can itself end up here,
   which is why dma_run_all looks at the active flags and the mode again after each unit. */
void dma_write_register(Dma* d, uint8_t reg, uint8_t v) {
  int n = reg >> 4 & 7;
  DmaChannel* c = &d->channel[n];
  const bool debug = console_settings()->dma_debug;
  switch (reg & 0xF) {
    case 0:
      /* For example $41 means mode 1 with an indirect HDMA table, A-bus to B-bus, address counting
         up. */
      c->mode = v & 7;
      c->fixed = v >> 3 & 1;
      c->dec = v >> 4 & 1;
      c->spareBit = v >> 5 & 1;
      c->indirect = v >> 6 & 1;
      c->fromB = v >> 7 & 1;
      break;
    case 1: c->bAdr = v; break;
    case 2:
      c->aAdr = set_low(c->aAdr, v);
      if (debug && g_debug_cfg_count[0] < 40) {
        g_debug_cfg_count[0]++;
        fprintf(stderr, "[DMA_CFG] ch%d $43%01X(aAdr_lo)=$%02X -> aAdr=$%04X\n", n, 2, v, c->aAdr);
      }
      break;
    case 3:
      c->aAdr = set_high(c->aAdr, v);
      if (debug && g_debug_cfg_count[1] < 40) {
        g_debug_cfg_count[1]++;
        fprintf(stderr, "[DMA_CFG] ch%d $43%01X(aAdr_hi)=$%02X -> aAdr=$%04X\n", n, 3, v, c->aAdr);
      }
      break;
    case 4: {
      uint8_t was = c->aBank;
      c->aBank = v;
      if (debug && g_debug_cfg_count[2] < 40) {
        g_debug_cfg_count[2]++;
        fprintf(stderr, "[DMA_CFG] ch%d $43%01X(bank)=$%02X (was $%02X) src=$%02X:%04X\n", n, 4, v,
                was, v, c->aAdr);
      }
      break;
    }
    case 5: c->size = set_low(c->size, v); break;
    case 6: c->size = set_high(c->size, v); break;
    case 7: c->indBank = v; break;
    case 8: c->hdmaTableAdr = set_low(c->hdmaTableAdr, v); break;
    case 9: c->hdmaTableAdr = set_high(c->hdmaTableAdr, v); break;
    case 10: c->hdmaLineCounter = v; break;
    case 11:
    case 15: c->spareByte = v; break;
    default: break;
  }
}

static DmaVramObserverFn g_vram_observer;
static DmaOamObserverFn g_oam_observer;
void dma_set_vram_observer(DmaVramObserverFn fn) { g_vram_observer = fn; }
void dma_set_oam_observer(DmaOamObserverFn fn) { g_oam_observer = fn; }

/* Serves only the warning in dma_enable_channels; the transfer goes ahead whatever the answer.
   B-to-A channels and other board kinds are not judged. */
static bool source_not_rom(const Dma* d, const DmaChannel* c) {
  const Cart* cart = d->owner ? d->owner->cart : NULL;
  if (c->fromB || !cart) return false;
  if (cart->kind != CART_LOROM && cart->kind != CART_DSP1) return false;
  return c->aBank >= 0x80 && c->aAdr < 0x8000;
}

static void debug_channel_line(int n, const DmaChannel* c, uint16_t vmadd) {
  static int lines;
  if (!console_settings()->dma_debug || lines >= 50) return;
  lines++;
  fprintf(stderr,
          "[DMA_CH%d] mode=%d bAdr=$%02X src=%02X:%04X size=$%04X vmadd=$%04X fixed=%d dec=%d "
          "fromB=%d\n",
          n, c->mode, c->bAdr, c->aBank, c->aAdr, c->size, vmadd, c->fixed, c->dec, c->fromB);
}

/* An S-DD1 board decompresses the A-to-B channels that read banks $C0-$FF. */
static void arm_sdd1(Dma* d, uint8_t mask) {
  Cart* cart = d->owner ? d->owner->cart : NULL;
  if (!cart || cart->kind != CART_SDD1 || !cart->sdd1) return;
  static int lines;
  /* Decided once per call, so the channels of one mask are logged together: starting at 19 lines,
     a mask of $FF still prints all eight. */
  const bool trace = console_settings()->dma_debug && lines < 20;
  for (int n = 0; n < 8; ++n) {
    const DmaChannel* c = &d->channel[n];
    if (!(mask >> n & 1)) continue;
    if (trace) {
      lines++;
      fprintf(stderr,
              "[DMA_SDD1_ARM] ch%d mode=%d bAdr=$%02X src=%02X:%04X size=$%04X r4800=$%02X "
              "r4801=$%02X\n",
              n, c->mode, c->bAdr, c->aBank, c->aAdr, c->size,
              sdd1_read_register(cart->sdd1, 0x4800), sdd1_read_register(cart->sdd1, 0x4801));
    }
    /* The stream is keyed by channel number. transfer_unit later asks for it by that number and
       takes its bytes in place of A-bus reads. */
    if (!c->fromB && c->aBank >= 0xC0)
      sdd1_dma_start(cart->sdd1, n, (uint32_t)c->aBank << 16 | c->aAdr, c->size);
  }
}

/* The mask states all eight channels, so a clear bit switches its channel off. General DMA is only
   armed here; the bytes move later, in dma_run_all or through dma_poll and dma_tick. */
void dma_enable_channels(Dma* d, uint8_t mask, bool hdma) {
  static bool warned;
  if (!hdma && !warned) {
    for (int n = 0; n < 8; ++n) {
      const DmaChannel* c = &d->channel[n];
      if ((mask >> n & 1) && source_not_rom(d, c)) {
        fprintf(stderr,
                "[dma] channel %d armed from $%02X:%04X, which is not ROM on this cartridge (%u "
                "bytes to $21%02X)\n",
                n, c->aBank, c->aAdr, (unsigned)c->size, c->bAdr);
        warned = true;
        break;
      }
    }
  }
  for (int n = 0; n < 8; ++n) {
    DmaChannel* c = &d->channel[n];
    uint8_t bit = mask >> n & 1;
    if (hdma) {
      /* Must look at hdmaActive before it is overwritten below: only a channel that goes from off
         to on needs its table loaded. With channel 0 already running, a mask of $03 marks channel
         1 alone, and channel 0 carries on in its table. */
      if (!bit) d->hdmaInitPending &= (uint8_t)~(1u << n);
      else if (!c->hdmaActive) d->hdmaInitPending |= (uint8_t)(1u << n);
      c->hdmaActive = bit;
    } else {
      c->dmaActive = bit;
    }
  }
  if (hdma) return;
  d->busy = mask != 0;
  /* Start-up delay for the ticked path: dma_tick takes 2 off per call, so 16 holds the first unit
     back for eight calls. dma_run_all clears it and charges through its clock instead. */
  if (mask) d->tickBudget += 16;
  arm_sdd1(d, mask);
  const Ppu* ppu = d->owner ? d->owner->ppu : NULL;
  if (!mask || !ppu) return;
  for (int n = 0; n < 8; ++n) {
    const DmaChannel* c = &d->channel[n];
    if (!(mask >> n & 1)) continue;
    if (c->bAdr == 0x18 || c->bAdr == 0x19 || c->bAdr == 0x21 || c->bAdr == 0x22)
      debug_channel_line(n, c, ppu->vram_addr);
    /* The observer gets the VRAM address as it stands at arming, before any byte has moved, and
       the raw size, where 0 stands for 65536 bytes. */
    if (g_vram_observer && (c->bAdr == 0x18 || c->bAdr == 0x19))
      g_vram_observer(c->aBank, c->aAdr, ppu->vram_addr, c->size);
  }
}

/* The CPU bus read and the B-bus write, with work RAM sources and PPU
 * targets (the common cases) decoded here without the bus walk. */
static inline uint8_t abus_read(Snes* s, uint32_t a) {
  const uint8_t bank = (uint8_t)(a >> 16);
  const uint16_t adr = (uint16_t)a;
  /* Banks $7E and $7F are one 128 KB block: the mask turns $7E0000 into 0 and $7F0000 into $10000. */
  if ((bank & 0xFE) == 0x7E) return s->wram[a & 0x1FFFF];
  /* Banks with bit 6 clear mirror the first 8 KB of work RAM at $0000-$1FFF. */
  if (!(bank & 0x40) && adr < 0x2000) return s->wram[adr];
  return snes_read(s, a);
}

static inline void bbus_write(Snes* s, uint8_t badr, uint8_t v) {
  /* Registers below $40 belong to the PPU; without one the byte is dropped. */
  if (badr < 0x40) {
    if (s->ppu) ppu_write(s->ppu, badr, v);
  } else {
    snes_write_bbus(s, badr, v);
  }
}

/* QUILLON_DMA_DEBUG, cached for the unit loop. */
static int8_t g_dma_debug = -1;
/* -1 means the setting has not been read yet. After the first call the cached value stays, so a
   later change of the setting is not seen here. */
static bool dma_debug(void) {
  if (g_dma_debug < 0) g_dma_debug = console_settings()->dma_debug;
  return g_dma_debug;
}

static void debug_cgram_unit(int ch, uint8_t badr, uint8_t v, uint8_t bank, uint16_t adr) {
  static int lines;
  if (lines >= 30) return;
  lines++;
  fprintf(stderr, "[DMA_CGRAM] ch%d bAdr=$%02X val=$%02X src=%02X:%04X fullAddr=%06X\n", ch, badr,
          v, bank, adr, (unsigned)bank << 16 | adr);
}

static void debug_sdd1_unit(int ch, uint8_t badr, uint8_t v) {
  static int lines;
  if (lines >= 30) return;
  lines++;
  fprintf(stderr, "[SDD1_DMA] ch%d bAdr=$%02X val=$%02X\n", ch, badr, v);
}

/* One byte between the A-bus and the B-bus. */
static inline void transfer_unit(Dma* d, uint16_t adr, uint8_t bank, uint8_t badr, bool fromB,
                                 int ch) {
  Snes* s = d->owner;
  uint32_t a = (uint32_t)bank << 16 | adr;
  /* B-to-A bytes go through the full bus write, which can reach any A-bus target, so there is no
     short cut on this side. */
  if (fromB) {
    snes_write(s, a, snes_read_bbus(s, badr));
    return;
  }
  uint8_t v;
  Sdd1* sdd1 = s->cart ? s->cart->sdd1 : NULL;
  if (__builtin_expect(sdd1 != NULL, 0) && sdd1_dma_active(sdd1, ch)) {
    v = sdd1_dma_decompress(sdd1, ch);
    if (dma_debug()) debug_sdd1_unit(ch, badr, v);
  } else {
    v = abus_read(s, a);
  }
  /* The plain test of g_dma_debug also passes at -1, which lets the first unit load the setting;
     once it is 0, this costs one comparison. */
  if (__builtin_expect(g_dma_debug != 0, 0) && dma_debug() && (badr == 0x21 || badr == 0x22))
    debug_cgram_unit(ch, badr, v, bank, adr);
  if (__builtin_expect(g_oam_observer != NULL, 0) && badr == 0x04 && s->ppu) {
    const Ppu* p = s->ppu;
    /* Read before the write, so that the address still describes the word this byte completes. The
       toggle marks the second byte of a word and an even address the first of a sprite's two
       words: address 6 is sprite 3. */
    const bool first_word = !p->oam_high && p->oam_toggle && !(p->oam_addr & 1);
    const uint8_t sprite = (uint8_t)(p->oam_addr >> 1);
    bbus_write(s, badr, v);
    if (first_word) g_oam_observer(bank, adr, sprite);
    return;
  }
  bbus_write(s, badr, v);
}

/* Moves at most one unit, for the lowest active channel. busy falls only on a call that finds no
   active channel, so one more call follows the last unit. */
static inline void step_unit(Dma* d, DmaClockFn clock, int* last) {
  int n = 0;
  while (n < 8 && !d->channel[n].dmaActive) ++n;
  if (n == 8) {
    d->busy = 0;
    return;
  }
  DmaChannel* c = &d->channel[n];
  if (clock) {
    /* Each change of channel costs 8 clocks on top of the 8 per unit. `last` is touched only when
       there is a clock, so dma_tick may pass NULL for both. */
    if (*last != n) {
      *last = n;
      clock(d->owner, 8);
    }
    clock(d->owner, 8);
    /* HDMA in that time may have taken the channel back. */
    if (!c->dmaActive) return;
  }
  /* Tags PPU writes with their origin: 1 for general DMA, 2 for HDMA, and back to 0 once the unit
     is done. */
  ppu_write_source = 1;
  uint8_t badr = (uint8_t)(c->bAdr + dma_unit_offsets[c->mode][c->unitIndex & 3]);
  c->unitIndex++;
  transfer_unit(d, c->aAdr, c->aBank, badr, c->fromB, n);
  ppu_write_source = 0;
  c->unitIndex &= 3;
  /* A unit adds 6, which dma_tick works off in three calls, making four calls per unit. The last
     unit of a channel adds 14 instead of 6, not both, hence the saved value. */
  uint32_t before = d->tickBudget;
  d->tickBudget += 6;
  if (!c->fixed) c->aAdr = (uint16_t)(c->dec ? c->aAdr - 1 : c->aAdr + 1);
  /* Decremented before the test, so a size of 0 wraps to $FFFF and the channel moves 65536 units. */
  c->size--;
  if (c->size == 0) {
    c->unitIndex = 0;
    c->dmaActive = 0;
    d->tickBudget = before + 14;
  }
}

void dma_step(Dma* d, DmaClockFn clock, int* last) { step_unit(d, clock, last); }

/* Each call either works off budget or moves one unit, never both. */
void dma_tick(Dma* d) {
  if (d->tickBudget) d->tickBudget -= d->tickBudget >= 2 ? 2 : d->tickBudget;
  else dma_step(d, NULL, NULL);
}

/* Reports the state before the tick: the call that finds the DMA finished and clears busy still
   returns true. */
bool dma_poll(Dma* d) {
  bool was = d->busy;
  if (d->busy) dma_tick(d);
  return was;
}

/* ---- general DMA to the VRAM data ports in bulk ---- */

/* Where a run of source bytes can be read without the bus walk: ROM and work
 * RAM, whose reads have no side effects. `at` is the byte at `adr`; the run
 * may cover offsets lo-hi of the bank. */
static bool source_window(Snes* s, uint8_t bank, uint16_t adr, const uint8_t** at, uint32_t* lo,
                          uint32_t* hi) {
  /* lo and hi bound the addresses for which `at` plus an offset stays valid. The caller cuts its
     run to them, as the pointer would otherwise leave the region where the bus address wraps or
     changes device. */
  if ((bank & 0xFE) == 0x7E) {
    *at = s->wram + ((uint32_t)(bank & 1) << 16 | adr);
    *lo = 0;
    *hi = 0xFFFF;
    return true;
  }
  if (!(bank & 0x40) && adr < 0x2000) {
    *at = s->wram + adr;
    *lo = 0;
    *hi = 0x1FFF;
    return true;
  }
  /* Plain boards and the DSP-1's (which never touches ROM and runs the same
   * in any number of steps); the others catch their coprocessor up on each
   * read. */
  Cart* c = s->cart;
  if (adr < 0x8000 || !c ||
      (c->kind != CART_LOROM && c->kind != CART_HIROM && c->kind != CART_DSP1 &&
       c->kind != CART_DSP1_HIROM))
    return false;
  *at = cart_map(c, bank, adr);
  *lo = 0x8000;
  *hi = 0xFFFF;
  return *at != NULL;
}

/* Moves the channel's next units while the beam meets no event, when they
 * all go to the VRAM data ports from ROM or work RAM: the first unit's
 * charge is the quiet step of snes_charge_cycles_scaled, the others only
 * move H, and the bytes go to the PPU and the journal in one run. Clocks,
 * beam, VRAM, journal and channel end as the unit loop leaves them.
 * Returns the units moved; 0 leaves the next unit to that loop. */
static uint64_t g_bulk_units;
uint64_t dma_bulk_units(void) { return g_bulk_units; }

static uint32_t vram_units_bulk(Dma* d, DmaChannel* c, uint64_t scaled8) {
  Snes* s = d->owner;
  Ppu* ppu = s->ppu;
  /* A zero step would also divide by zero in the count of further units below. */
  if (!ppu || c->fromB || !scaled8 || scaled8 >= SNES_SHORT_LINE_CLOCKS) return 0;
  /* The shortcut reproduces the standard charge only, so with another charge function or a clock
     map in place the unit loop has to do the work. */
  if (snes_g_cycle_charge != cycle_charge || snes_g_clock_map) return 0;
  const uint8_t* pattern = dma_unit_offsets[c->mode];
  uint8_t high = 0;
  for (int i = 0; i < 4; i++) {
    const uint8_t badr = (uint8_t)(c->bAdr + pattern[i]);
    if ((badr & 0xFE) != 0x18) return 0;
    /* Bit i is set when pattern entry i goes to $2119. Mode 1 from $18 gives binary 1010, or $0A;
       mode 1 from $19 would reach $1A and is turned away above. */
    high |= (uint8_t)((badr & 1) << i);
  }
  /* A recorder other than the journal sees each write as it happens. */
  const PpuJournalRecordFn rec = ppu_vram_journal_recorder(ppu);
  if (rec && rec != journal_record) return 0;
  const uint8_t* at;
  uint32_t lo, hi;
  if (!source_window(s, c->aBank, c->aAdr, &at, &lo, &hi)) return 0;
  const int step = c->fixed ? 0 : c->dec ? -1 : 1;
  /* Size 0 counts as 65536. The run is then cut at the window's edge: counting up from $FFF0 in
     ROM leaves 16 units, and the channel's next unit is judged afresh from its wrapped address. */
  uint32_t room = c->size ? c->size : 0x10000u;
  if (step > 0 && hi - c->aAdr + 1 < room) room = hi - c->aAdr + 1;
  if (step < 0 && c->aAdr - lo + 1 < room) room = c->aAdr - lo + 1;
  /* A ROM whose size is no power of two wraps inside a bank: the run must
   * not cross the wrap. */
  if (lo == 0x8000 && step && room > 1) {
    const uint16_t last = (uint16_t)(c->aAdr + step * (int)(room - 1));
    const uint8_t* end_at = cart_map(s->cart, c->aBank, last);
    if (!end_at || end_at - at != step * (ptrdiff_t)(room - 1)) return 0;
  }

  CpuState* cpu = console_cpu();
  uint64_t t = cpu->master + scaled8;
  /* The fast path needs a beam that is free to move and a first unit ending less than a short line
     after the beam's clock. */
  if (s->catchUpGuard || snes_g_beam_frozen || t < s->beamClock ||
      t - s->beamClock >= SNES_SHORT_LINE_CLOCKS)
    return 0;
  /* Last point at which 0 may be returned. Once the quiet step succeeds the first unit's time is
     spent, so at least that unit must be moved. */
  if (!snes_beam_quiet_step(s, (uint32_t)(t - s->beamClock), true)) return 0;
  /* Later units start where the last ended; they stay quiet while they end
   * before the line's end and do not reach the HDMA point from before it. */
  const uint32_t end = s->hpos;
  uint32_t limit = SNES_SHORT_LINE_CLOCKS;
  if (!s->hdmaOff && s->vpos <= SNES_LAST_VISIBLE_LINE && end < SNES_HDMA_POINT)
    limit = SNES_HDMA_POINT;
  /* The last unit must end at limit - 1 or earlier. With 8-clock units and 25 clocks left before
     the limit, (25 - 1) / 8 = 3 more fit, so n is 4 if the room allows. */
  const uint64_t more = end < limit ? (limit - 1 - end) / scaled8 : 0;
  const uint32_t n = 1 + (uint32_t)(more < room - 1 ? more : room - 1);
  t += (uint64_t)(n - 1) * scaled8;
  /* CPU and beam clocks are set to the same time and hpos advances by the same amount. Changing
     one without the others would put the beam out of step with the CPU. */
  cpu->master = t;
  s->beamClock = t;
  s->hpos = (uint16_t)(end + (uint64_t)(n - 1) * scaled8);
  /* Counts plain clocks, 8 per unit, while master and hpos advance by the scaled figure. */
  snes_g_dma_charged += 8ull * n;
  g_bulk_units += n;

  /* A run may begin in mid-pattern after units moved singly: with high $0A and phase 1, the first
     byte goes to $2119. */
  const unsigned phase = c->unitIndex & 3;
  ppu_write_source = 1;
  if (rec) journal_record_vram_run(high, phase, at, step, n, ppu_journal_line());
  ppu_vram_port_run(ppu, high, phase, at, step, n);
  ppu_write_source = 0;
  c->unitIndex = (uint8_t)((c->unitIndex + n) & 3);
  c->aAdr = (uint16_t)(c->aAdr + step * (int)n);
  /* The 16-bit wrap handles a size of 0: after 100 units, 65436 remain. n stays within one line's
     clocks, so it cannot reach 65536 and make an untouched size look finished. */
  c->size = (uint16_t)(c->size - n);
  if (c->size == 0) {
    c->unitIndex = 0;
    c->dmaActive = 0;
  }
  return n;
}

/* Each unit as dma_step moves it, channel by channel; the tick budget that
 * dma_step keeps is reset after every unit here, so it is not kept. */
/* Every charge of the loop is 8 clocks. */
static inline void charge(Dma* d, DmaClockFn clock, uint64_t scaled8) {
  /* The standard clock gets the scaled figure worked out once in dma_run_all, instead of scaling 8
     again for each unit. */
  if (clock == snes_charge_cycles) snes_charge_cycles_scaled(d->owner, 8, scaled8);
  else clock(d->owner, 8);
}

/* Runs until no channel is active. The outer loop picks the lowest active channel; the inner one
   stays on it until it ends, HDMA takes it or a lower one starts. A NULL clock moves the bytes
   without charging time and without the bulk path. */
void dma_run_all(Dma* d, DmaClockFn clock) {
  const uint64_t scaled8 = clock == snes_charge_cycles ? overclock_scale_cycles(8) : 8;
  d->tickBudget = 0;
  int last = -1;
  while (d->busy) {
    int n = 0;
    while (n < 8 && !d->channel[n].dmaActive) ++n;
    if (n == 8) {
      d->busy = 0;
      break;
    }
    DmaChannel* c = &d->channel[n];
    /* A channel that was interrupted by a lower one pays these 8 clocks again when it resumes. */
    if (clock && last != n) {
      last = n;
      charge(d, clock, scaled8);
    }
    const uint8_t* pattern = dma_unit_offsets[c->mode];
    for (;;) {
      /* After a bulk run the loop tries another at once. When 0 comes back, the next unit takes
         the slow way below, where its charge can meet the beam event that stopped the run. */
      if (clock == snes_charge_cycles && vram_units_bulk(d, c, scaled8)) {
        if (!c->dmaActive) break;
        continue;
      }
      if (clock) {
        charge(d, clock, scaled8);
        /* HDMA in the charge may have ended this channel's transfer. */
        if (!c->dmaActive) break;
      }
      ppu_write_source = 1;
      uint8_t badr = (uint8_t)(c->bAdr + pattern[c->unitIndex & 3]);
      c->unitIndex = (uint8_t)((c->unitIndex + 1) & 3);
      transfer_unit(d, c->aAdr, c->aBank, badr, c->fromB, n);
      ppu_write_source = 0;
      if (!c->fixed) c->aAdr = (uint16_t)(c->dec ? c->aAdr - 1 : c->aAdr + 1);
      if (--c->size == 0) {
        /* The next transfer on this channel starts at the first entry of its pattern. */
        c->unitIndex = 0;
        c->dmaActive = 0;
        break;
      }
      /* A unit written into the DMA registers may have started a lower
       * channel; the lowest active channel always goes first. */
      int lower = 0;
      for (int k = 0; k < n; ++k) lower |= d->channel[k].dmaActive;
      if (lower || !c->dmaActive) break;
      /* The unit just moved may have rewritten this channel's mode register. */
      pattern = dma_unit_offsets[c->mode];
    }
    d->tickBudget = 0;
  }
}

/* Loads a table entry: a count byte and, for indirect channels, a two-byte data address that is
   kept in `size`. A count of 0 ends the table and has no address after it. The 16-bit table
   address wraps inside its bank. */
static uint32_t fetch_entry(Dma* d, DmaChannel* c) {
  Snes* s = d->owner;
  uint32_t cost = 8;
  uint8_t b = abus_read(s, (uint32_t)c->aBank << 16 | c->hdmaTableAdr);
  c->hdmaTableAdr++;
  c->hdmaLineCounter = b;
  c->hdmaTerminated = b == 0;
  if (c->indirect && b) {
    uint8_t lo = abus_read(s, (uint32_t)c->aBank << 16 | c->hdmaTableAdr);
    c->hdmaTableAdr++;
    uint8_t hi = abus_read(s, (uint32_t)c->aBank << 16 | c->hdmaTableAdr);
    c->hdmaTableAdr++;
    c->size = (uint16_t)(lo | hi << 8);
    /* Three reads of 8 clocks each: the count and both address bytes. */
    cost = 24;
  }
  /* An entry transfers on its first line, whatever bit 7 of its count says. */
  c->hdmaDoTransfer = !c->hdmaTerminated;
  return cost;
}

/* HDMA serving a channel ends a general DMA still pending or running on
 * it; the registers keep what that transfer left in them. */
static inline void take_channel(DmaChannel* c) {
  if (!c->dmaActive) return;
  c->dmaActive = 0;
  c->unitIndex = 0;
}

/* Starts every active channel at the head of its table. Clearing the pending bit keeps
   hdma_run_line from loading it a second time. One direct and one indirect channel cost 8 + 24 +
   18 = 50 clocks; with no active channel the result is 0. */
uint32_t hdma_init(Dma* d) {
  uint32_t sum = 0;
  for (int n = 0; n < 8; ++n) {
    DmaChannel* c = &d->channel[n];
    if (!c->hdmaActive) continue;
    take_channel(c);
    d->hdmaInitPending &= (uint8_t)~(1u << n);
    /* aAdr itself is left alone, so the next init can start from the same table. */
    c->hdmaTableAdr = c->aAdr;
    sum += fetch_entry(d, c);
    c->unitIndex = 0;
  }
  return sum ? sum + 18 : 0;
}

/* Serves one line and returns its clocks. One indirect mode 1 channel costs 8 + 2 * 8 + 18 = 42,
   or 58 when it also loads its next entry. Terminated channels cost nothing. */
uint32_t hdma_run_line(Dma* d) {
  uint32_t sum = 0;
  for (int n = 0; n < 8; ++n) {
    DmaChannel* c = &d->channel[n];
    if (!c->hdmaActive) continue;
    /* A channel switched on since the last init only loads its first entry here; its first bytes
       move on the next line. */
    if (d->hdmaInitPending >> n & 1) {
      take_channel(c);
      d->hdmaInitPending &= (uint8_t)~(1u << n);
      c->hdmaTableAdr = c->aAdr;
      sum += fetch_entry(d, c);
      c->unitIndex = 0;
      continue;
    }
    if (c->hdmaTerminated) continue;
    take_channel(c);
    /* Charged to each channel still in its table, even on a line where it moves no data. */
    sum += 8;
    if (c->hdmaDoTransfer) {
      const int units = dma_unit_count[c->mode];
      sum += 8u * (uint32_t)units;
      for (int j = 0; j < units; ++j) {
        ppu_write_source = 2;
        uint8_t badr = (uint8_t)(c->bAdr + dma_unit_offsets[c->mode][j]);
        /* Indirect data comes from indBank at the address held in `size`. Direct data lies in the
           table right after the count, so reading it leaves hdmaTableAdr at the next entry. */
        if (c->indirect) transfer_unit(d, c->size++, c->indBank, badr, false, n);
        else transfer_unit(d, c->hdmaTableAdr++, c->aBank, badr, false, n);
        ppu_write_source = 0;
      }
    }
    c->hdmaLineCounter--;
    /* Bit 7 of the count repeats the transfer on each line. $83 moves data on three lines; $03
       moves it on the first and idles for two. $80 drops to $7F, so it moves data once and lasts
       128 lines. */
    c->hdmaDoTransfer = c->hdmaLineCounter >> 7 & 1;
    /* The 8 clocks taken off were already charged above, so an entry adds 16 when it brings an
       indirect address and nothing otherwise. The load also replaces the hdmaDoTransfer just set. */
    if (!(c->hdmaLineCounter & 0x7F)) sum += fetch_entry(d, c) - 8;
  }
  return sum ? sum + 18 : 0;
}

void hdma_transfer_only(Dma* d) {
  DmaChannel saved[8];
  /* The loop below advances `size` and hdmaTableAdr as it reads; copying the records back undoes
     that. */
  memcpy(saved, d->channel, sizeof saved);
  for (int n = 0; n < 8; ++n) {
    DmaChannel* c = &d->channel[n];
    if (!c->hdmaActive || c->hdmaTerminated || !c->hdmaDoTransfer) continue;
    for (int j = 0; j < dma_unit_count[c->mode]; ++j) {
      ppu_write_source = 2;
      uint8_t badr = (uint8_t)(c->bAdr + dma_unit_offsets[c->mode][j]);
      if (c->indirect) transfer_unit(d, c->size++, c->indBank, badr, false, n);
      else transfer_unit(d, c->hdmaTableAdr++, c->aBank, badr, false, n);
      ppu_write_source = 0;
    }
  }
  memcpy(d->channel, saved, sizeof saved);
}

/* dma_serialize does not carry this mask, so a caller that wants it kept with a state has to go
   through this pair. A NULL unit reads as 0 and ignores writes. */
uint8_t dma_get_init_pending(const Dma* d) { return d ? d->hdmaInitPending : 0; }
void dma_set_init_pending(Dma* d, uint8_t v) {
  if (d) d->hdmaInitPending = v;
}

/* Little-endian on any host, unlike the channel records, which are copied as they lie in memory. */
static void put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
static uint32_t get32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* Layout: channels in bytes 0-207, the budget at 210 and busy at 214, the rest zero. The older
   form has the budget at 208 and busy at 212. */
void dma_serialize(Dma* d, StateStream* s) {
  uint8_t buf[DMA_STATE_SIZE];
  memset(buf, 0, sizeof buf);
  if (s->writing) {
    memcpy(buf, d->channel, sizeof d->channel);
    put32(buf + 210, d->tickBudget);
    buf[214] = d->busy;
    state_transfer(s, buf, DMA_STATE_SIZE);
    return;
  }
  /* The older form is 6 bytes shorter and is followed by the PPU block. */
  uint8_t next[8];
  /* The form is told by what follows: both the tag and the 32-bit value after it must stand right
     behind a block of the old size. */
  bool old = state_peek(s, DMA_STATE_SIZE_OLD, next, sizeof next) && memcmp(next, "PPU0", 4) == 0 &&
             get32(next + 4) == 66656;
  const uint32_t len = old ? DMA_STATE_SIZE_OLD : DMA_STATE_SIZE;
  /* The validating stream moves no bytes: look at them first. */
  if (s->kind == STATE_STREAM_VALIDATE && !state_peek(s, 0, buf, len)) memset(buf, 0, sizeof buf);
  state_transfer(s, buf, len);
  /* A transfer mode past 7 indexes past the unit tables: such a block can
   * only come from a damaged state, so refuse it (also when validating). */
  for (int n = 0; n < 8 && !s->failed; ++n)
    if (buf[n * sizeof(DmaChannel) + offsetof(DmaChannel, mode)] > 7) state_stream_fail(s);
  /* A validating pass only checks bounds and must leave the unit alone. */
  if (s->failed || s->kind == STATE_STREAM_VALIDATE) return;
  /* Reached only after every mode has been checked, so a refused state leaves the unit as it was. */
  memcpy(d->channel, buf, sizeof d->channel);
  d->tickBudget = get32(buf + (old ? 208 : 210));
  d->busy = buf[old ? 212 : 214];
}

/* Takes every active channel to transfer on all 224 lines. One direct mode 1 channel gives (8 +
   16) * 224 + 4160 = 9536. */
uint32_t hdma_frame_estimate(const Dma* d) {
  uint32_t sum = 0;
  bool any = false;
  for (int n = 0; n < 8; ++n) {
    const DmaChannel* c = &d->channel[n];
    if (!c->hdmaActive) continue;
    any = true;
    sum += 8 + 8u * dma_unit_count[c->mode] + (c->indirect ? 16 : 0);
  }
  return any ? sum * 224 + 4160 : 0;
}

uint32_t bus_access_time(uint8_t bank, uint16_t a) {
  const bool fast = console_fastrom() & 1;
  if ((bank & 0xFE) == 0x7E) return 8;
  /* Banks $40-$7D and $C0-$FF have one speed throughout; the address ranges below apply to banks
     with bit 6 clear. */
  if (bank & 0x40) return (bank >= 0xC0 && fast) ? 6 : 8;
  if (a < 0x2000) return 8;
  if (a < 0x4000) return 6;
  if (a < 0x4200) return 12;
  if (a < 0x6000) return 6;
  if (a < 0x8000) return 8;
  /* The fast setting helps only from bank $80 up: $80:8000 then takes 6 clocks, while $00:8000
     stays at 8. */
  return (bank >= 0x80 && fast) ? 6 : 8;
}

/* Side-effect-free reads: the register window of banks with bit 6 clear
 * reads 0 without touching the bus. */
static uint8_t probe_read8(uint32_t addr) {
  /* Indexed sums from the caller can carry past bank $FF, so the address is cut back to 24 bits. */
  addr &= 0xFFFFFF;
  uint8_t bank = (uint8_t)(addr >> 16);
  uint16_t off = (uint16_t)addr;
  if (!(bank & 0x40) && off >= 0x2000 && off < 0x6000) return 0;
  return g_snes ? snes_read(g_snes, addr) : 0;
}
static uint16_t probe_read16(uint32_t addr) {
  /* The high byte wraps inside the bank: a word at $7EFFFF takes it from $7E0000. */
  uint32_t next = (addr & 0xFF0000) | ((addr + 1) & 0xFFFF);
  return (uint16_t)(probe_read8(addr) | probe_read8(next) << 8);
}
static uint32_t in_bank(uint8_t bank, uint32_t a) { return (uint32_t)bank << 16 | (a & 0xFFFF); }
static uint32_t time_of(uint32_t addr24) {
  return bus_access_time((uint8_t)(addr24 >> 16 & 0xFF), (uint16_t)addr24);
}

/* Prices the instruction at pc from its opcode and the current registers without running it.
   Pointers are followed through the probe reads. Forms with no data access give the time of an
   operand byte or a flat 6. */
uint32_t insn_access_cycles(uint32_t pc, uint32_t next_pc) {
  const CpuState* cpu = console_cpu();
  const uint8_t pb = (uint8_t)(pc >> 16);
  const uint16_t p16 = (uint16_t)pc;
  const uint8_t opcode = probe_read8(pc);
  const uint8_t op = probe_read8(in_bank(pb, p16 + 1u));
  const uint16_t op16 = probe_read16(in_bank(pb, p16 + 1u));
  const uint32_t db = (uint32_t)cpu->db << 16;
  const uint16_t D = cpu->d, X = cpu->x, Y = cpu->y, S = cpu->s;
  switch (opcode) {
    case 0x00:
    /* Bank 0 is never fast, so this is 8 whatever the setting. */
    case 0x02: return time_of(0xFFE7);
    case 0x09: case 0x29: case 0x49: case 0x69: case 0x89: case 0xA9: case 0xC9: case 0xE9:
    case 0xA0: case 0xA2: case 0xC0: case 0xE0: case 0x42: case 0x4C: case 0x5C:
      return time_of(in_bank(pb, p16 + 1u));
    case 0x10: case 0x30: case 0x50: case 0x70: case 0x90: case 0xB0: case 0xD0: case 0xF0:
      /* A conditional branch counts as taken when next_pc is not the instruction right behind it.
         From $008000, a next_pc of $008002 means not taken and prices the operand byte. */
      if (next_pc != in_bank(pb, p16 + 2u)) return 6;
      return time_of(in_bank(pb, p16 + 1u));
    case 0x08: case 0x0B: case 0x20: case 0x22: case 0x28: case 0x2B: case 0x40: case 0x48:
    case 0x4B: case 0x5A: case 0x62: case 0x68: case 0x6B: case 0x7A: case 0x8B: case 0xAB:
    case 0xD4: case 0xDA: case 0xF4: case 0xFA:
      return time_of(S);
    case 0x5B: return 6;
    case 0x6C:
    /* The pointer lies in bank 0, and it is its high byte that is priced. */
    case 0xDC: return time_of((uint16_t)(op16 + 1));
    case 0x7C:
    case 0xFC: return time_of(in_bank(pb, (uint32_t)op16 + X + 1));
    case 0x04: case 0x14: case 0x24: case 0x64: case 0x84: case 0x86: case 0xA4: case 0xA6:
    case 0xC4: case 0xE4:
      /* The 16-bit cast keeps direct page addresses in bank 0, wrapping at $FFFF. */
      return time_of((uint16_t)(D + op));
    case 0x34: case 0x74: case 0x94: case 0xB4: return time_of((uint16_t)(D + op + X));
    case 0x96: case 0xB6: return time_of((uint16_t)(D + op + Y));
    case 0x0C: case 0x1C: case 0x2C: case 0x8C: case 0x8E: case 0x9C: case 0xAC: case 0xAE:
    case 0xCC: case 0xEC:
      return time_of(db | op16);
    /* Absolute indexing is not cut to 16 bits: bank $7E with operand $FFFF and X = 1 reaches
       $7F0000. */
    case 0x3C: case 0x9D: case 0x9E: case 0xBC: return time_of((db | op16) + X);
    case 0xBE: return time_of((db | op16) + Y);
    default: break;
  }
  /* The remaining opcodes follow a regular grid: the low nibble gives the addressing mode and an
     odd high nibble its indexed or indirect variant. Exceptions must be caught in the switch
     above, as $BE is, which indexes by Y. */
  const bool odd = (opcode >> 4) & 1;
  switch (opcode & 0xF) {
    case 0x1:
      if (!odd) return time_of(db | probe_read16((uint16_t)(D + op + X)));
      return time_of((db | probe_read16((uint16_t)(D + op))) + Y);
    case 0x2:
      if (!odd) return 6;
      return time_of(db | probe_read16((uint16_t)(D + op)));
    case 0x3:
      if (!odd) return time_of((uint16_t)(S + op));
      return time_of((db | probe_read16((uint16_t)(S + op))) + Y);
    case 0x5:
    case 0x6: return time_of(odd ? (uint16_t)(D + op + X) : (uint16_t)(D + op));
    case 0x7: {
      uint16_t at = (uint16_t)(D + op);
      /* A 24-bit pointer whose three bytes each wrap within bank 0. */
      uint32_t ptr = probe_read16(at) | (uint32_t)probe_read8((uint16_t)(at + 2)) << 16;
      return time_of(odd ? ptr + Y : ptr);
    }
    case 0x9:
      if (!odd) return time_of(in_bank(pb, p16 + 1u));
      return time_of((db | op16) + Y);
    case 0xD:
    case 0xE: return time_of(odd ? (db | op16) + X : (db | op16));
    case 0xF: {
      uint32_t a = op16 | (uint32_t)probe_read8(in_bank(pb, p16 + 3u)) << 16;
      return time_of(odd ? a + X : a);
    }
    default: return 6;
  }
}
