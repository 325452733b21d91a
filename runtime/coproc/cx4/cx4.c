/* The Cx4 object, the S-CPU's window, the clock and run loop, state and
 * statistics. */
#include "runtime/coproc/cx4/cx4.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/cx4/cx4_bus.h"

/* The blocks are saved raw: their sizes and offsets are the state format. */
_Static_assert(sizeof(Cx4Cpu) == 112, "processor block is 112 bytes");
_Static_assert(sizeof(Cx4Control) == 84, "control block is 84 bytes");
_Static_assert(sizeof(Cx4StartRecord) == 12, "start record is 12 bytes");
_Static_assert(offsetof(Cx4Cpu, r) == 44, "registers at 44");
_Static_assert(offsetof(Cx4Control, busAddress) == 80, "bus address at 80");
_Static_assert(offsetof(Cx4Control, dmaActive) == 60, "DMA active at 60");

/* The object borrows rom and ram: cx4_destroy frees only the Cx4, so both buffers must outlive it.
   A null buffer forces its size to 0, which the bus code tests before it takes an offset modulo
   that size. */
Cx4* cx4_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
  Cx4* c = (Cx4*)calloc(1, sizeof(Cx4));
  if (!c) return NULL;
  c->rom = rom;
  c->romSize = rom ? rom_size : 0;
  c->ram = ram;
  c->ramSize = ram ? ram_size : 0;
  c->decodeMode = 0;
  cx4_reset(c);
  return c;
}

void cx4_destroy(Cx4* c) { free(c); }

/* Clears the processor, control block, caches and data RAM, but keeps the data ROM, the ROM and
   RAM pointers, the observer and the statistics. The chip comes up halted, and a wait setting of 3
   costs 4 cycles per access. */
void cx4_reset(Cx4* c) {
  if (!c) return;
  memset(&c->cpu, 0, sizeof c->cpu);
  memset(&c->ctl, 0, sizeof c->ctl);
  memset(c->stack, 0, sizeof c->stack);
  memset(c->cache, 0, sizeof c->cache);
  memset(c->dataRam, 0, sizeof c->dataRam);
  c->ctl.halted = 1;
  c->ctl.bit7f52 = 1;
  c->ctl.romWait = 3;
  c->ctl.ramWait = 3;
  c->irqLine = 0;
  c->stamp = 0;
  c->budget = 0;
  c->remainder = 0;
}

void cx4_rebase_clock(Cx4* c, uint64_t master) {
  if (!c) return;
  c->stamp = master;
  c->budget = 0;
  c->remainder = 0;
}

/* A suspended or faulted chip does not count as idle, so its budget goes through step(), where a
   timed suspension can run out. */
static int idle(const Cx4* c) {
  const Cx4Control* k = &c->ctl;
  return !k->cacheLoadPending && !k->dmaActive && !k->busActive && k->halted && !k->dmaFault &&
         !k->suspended;
}

/* The steps that only spend time take the whole budget at once when nothing
 * else can change meanwhile: the result is that of ticking 1 at a time. */
static void spend_rest(Cx4* c) {
  /* cx4_tick takes an unsigned count, so a larger budget is spent in pieces: 5,000,000,000 cycles
     go as 4,294,967,295 and then 705,032,705. */
  cx4_tick(c, c->budget > 0xFFFFFFFF ? 0xFFFFFFFFu : c->budget > 1 ? (unsigned)c->budget : 1u);
}

/* Does one unit of work, and the order of the tests is the priority: a fault or suspension holds
   back everything else, and a pending cache load or DMA goes ahead of the program, even on a
   halted chip. A running program looks up its page before each instruction and halts if the page
   can't be loaded. */
static void step(Cx4* c) {
  Cx4Control* k = &c->ctl;
  if (k->dmaFault) {
    spend_rest(c);
  } else if (k->suspended) {
    /* A length of 0 suspends without a time limit, until $7F5D is written. Otherwise the whole
       length is charged at once, which may take the budget below zero. */
    if (k->suspendLength) {
      cx4_tick(c, k->suspendLength);
      k->suspendLength = 0;
      k->suspended = 0;
    } else {
      spend_rest(c);
    }
  } else if (k->cacheLoadPending) {
    (void)cx4_cache_fetch(c);
  } else if (k->dmaActive) {
    cx4_dma_run(c);
  } else if (k->halted) {
    spend_rest(c);
  } else if (!cx4_cache_fetch(c)) {
    cx4_halt(c);
  } else {
    cx4_execute(c);
  }
}

static int g_guard_reported;

/* Catches the chip up to master time t. The running flag turns a nested call into a no-op, so the
   clock and budget can't change under the loop. A t at or before the stamp only moves the stamp
   and runs nothing. */
void cx4_run(Cx4* c, uint64_t t) {
  if (!c || c->running) return;
  if (t <= c->stamp) {
    c->stamp = t;
    return;
  }
  /* 128 bits: a 64-bit product overflows after 9.2e11 master clocks. */
  const unsigned __int128 x = (unsigned __int128)(t - c->stamp) * CX4_CLOCK_HZ + c->remainder;
  c->stamp = t;
  /* The fraction of a cycle is carried, so many short runs add up to the same time as one long
     run. From a zero remainder, 1,364 master clocks give 1,270 cycles and leave 3,864,560. */
  c->remainder = (uint32_t)(x % CX4_MASTER_HZ);
  /* Added rather than assigned: a step that overshot the last run left a negative budget, which is
     paid back here before anything new runs. */
  c->budget += (int64_t)(x / CX4_MASTER_HZ);
  if (c->budget <= 0) return;
  if (idle(c)) {
    c->budget = 0; /* an idle chip banks no time */
    return;
  }
  c->running = 1;
  /* Some steps cost no cycles, such as a cache load that finds its page present, so the limit
     allows 4,096 steps beyond one per cycle. Past it the remaining budget is dropped to end the
     loop. */
  const int64_t guard = c->budget + 4096;
  int64_t steps = 0;
  while (c->budget > 0) {
    if (steps++ >= guard) {
      if (!g_guard_reported) {
        g_guard_reported = 1;
        fputs("[cx4] sync guard tripped \xE2\x80\x94 DSP is not converging\n", stderr);
      }
      c->budget = 0;
      break;
    }
    step(c);
  }
  c->running = 0;
}

/* Data RAM shows up twice in the window, at $6000-$6BFF and $7000-$7BFF: $7123 gives 0x123. The
   top 1 KiB of each 4 KiB block belongs to the registers and gives -1. */
static int ram_offset(uint16_t a) {
  if (a < 0x6000 || a >= 0x8000) return -1;
  const uint16_t o = a & 0xFFF;
  return o < 0xC00 ? o : -1;
}

uint8_t cx4_read(Cx4* c, uint16_t a) {
  if (!c || a < 0x6000 || a >= 0x8000) return 0;
  const int o = ram_offset(a);
  /* Ten address bits select the register, so $6F53 and $7F53 both reach offset 0x353. */
  return o >= 0 ? c->dataRam[o] : cx4_reg_read(c, a & 0x3FF);
}

void cx4_write(Cx4* c, uint16_t a, uint8_t v) {
  if (!c || a < 0x6000 || a >= 0x8000) return;
  const int o = ram_offset(a);
  if (o >= 0) c->dataRam[o] = v;
  else cx4_reg_write(c, a & 0x3FF, v);
}

/* The low six address bits select the byte: $FFEA gives offset 0x36A, which is vector[10]. */
uint8_t cx4_read_vector(Cx4* c, uint16_t a) {
  return c ? cx4_reg_read(c, (uint16_t)(0x340 + (a & 0x3F))) : 0;
}

/* Points into the live data RAM, so stores through it bypass the RAM observer. It is NULL for
   register addresses and anything outside the window. */
uint8_t* cx4_ram_pointer(Cx4* c, uint16_t a) {
  const int o = ram_offset(a);
  return c && o >= 0 ? c->dataRam + o : NULL;
}

/* A bus transfer counts only while it still has wait cycles left. */
int cx4_busy(const Cx4* c) {
  return c && (c->ctl.cacheLoadPending || c->ctl.dmaActive || (c->ctl.busActive && c->ctl.busWait));
}

/* A busy chip sets both top bits, so it reads 0xC0 even when halted; a program running without a
   transfer gives 0x40, and a halted chip with its interrupt flag set gives 0x02. */
uint8_t cx4_status(const Cx4* c) {
  if (!c) return 0;
  const uint8_t b7 = cx4_busy(c) ? 0x80 : 0;
  const uint8_t b6 = (b7 || !c->ctl.halted) ? 0x40 : 0;
  return (uint8_t)(b7 | b6 | (c->cpu.irqFlag ? 2 : 0) | (c->ctl.suspended ? 1 : 0));
}

int cx4_irq_pending(const Cx4* c) { return c ? c->irqLine : 0; }
void cx4_clear_irq(Cx4* c) {
  if (c) c->irqLine = 0;
}

void cx4_set_ram_observer(Cx4* c, Cx4RamObserver callback, void* user) {
  if (!c) return;
  c->observer = callback;
  c->observerUser = user;
}

/* The order and sizes of these transfers are the state format. The data ROM, game ROM, cartridge
   RAM and statistics are not part of it, and the time stamp travels separately in
   cx4_serialize_clock. */
void cx4_serialize(Cx4* c, StateStream* s) {
  if (!c || !s) return;
  state_transfer(s, c->cache, sizeof c->cache);
  state_transfer(s, c->dataRam, sizeof c->dataRam);
  state_transfer(s, &c->cpu, sizeof c->cpu);
  state_transfer(s, &c->ctl, sizeof c->ctl);
  state_transfer(s, c->stack, sizeof c->stack);
  state_transfer(s, &c->irqLine, 1);
  state_transfer(s, &c->budget, 8);
  state_transfer(s, &c->remainder, 4);
  if (state_stream_loads(s)) {
    /* A loaded state is outside input: keep the page index in range and the
     * remainder below one cycle. A run always ends with its budget spent,
     * so a saved budget is never positive: a positive one would only make
     * the next run spin through it. */
    c->ctl.cachePage &= 1;
    c->remainder %= CX4_MASTER_HZ;
    if (c->budget > 0) c->budget = 0;
    c->running = 0;
  }
}

void cx4_serialize_clock(Cx4* c, StateStream* s) {
  if (!c || !s) return;
  uint64_t stamp = c->stamp;
  state_transfer(s, &stamp, 8);
  if (state_stream_loads(s)) c->stamp = stamp;
}

uint32_t cx4_start_count(const Cx4* c) { return c ? c->startCount : 0; }
uint64_t cx4_instruction_count(const Cx4* c) { return c ? c->instructions : 0; }
uint32_t cx4_rdrom_count(const Cx4* c) { return c ? c->rdromCount : 0; }
uint32_t cx4_rdrom_quarter_count(const Cx4* c, unsigned q) {
  return c && q < 4 ? c->rdromQuarter[q] : 0;
}
uint32_t cx4_rdrom_distinct(const Cx4* c) {
  if (!c) return 0;
  uint32_t n = 0;
  /* One bit per data ROM word: 128 bytes cover all 1,024. */
  for (unsigned i = 0; i < sizeof c->rdromSeen; ++i) n += (uint32_t)__builtin_popcount(c->rdromSeen[i]);
  return n;
}
void cx4_rdrom_range(const Cx4* c, uint32_t* lowest, uint32_t* highest) {
  const int valid = c && c->rdromRangeValid;
  if (lowest) *lowest = valid ? c->rdromLow : 0;
  if (highest) *highest = valid ? c->rdromHigh : 0;
}
int cx4_dma_fault(const Cx4* c) { return c ? c->ctl.dmaFault : 0; }
int cx4_data_rom_ready(const Cx4* c) { return c ? (int)c->dataRomReady : 0; }

/* Copies the latest starts, oldest first, and returns how many. With 5,000 starts and n = 10 it
   copies sequences 4990 to 4999, from ring slots 894 to 903. */
uint32_t cx4_start_log(const Cx4* c, Cx4StartRecord* records, uint32_t n) {
  if (!c || !records) return 0;
  uint32_t k = c->startCount < CX4_START_LOG ? c->startCount : CX4_START_LOG;
  if (n < k) k = n;
  for (uint32_t i = 0; i < k; ++i)
    records[i] = c->startLog[(c->startCount - k + i) % CX4_START_LOG];
  return k;
}
