/*
 * Routes the CPU's I/O accesses by address to the PPU, audio ports, DMA, joypad and CPU registers
 * or a cartridge chip. Writes first bring the machine up to the CPU's master clock, as do reads of
 * the PPU, joypad and CPU registers. Sixteen-bit accesses are split into byte accesses, except for
 * audio port reads and an optional VRAM shortcut, and reads pass the open-bus byte along.
 * Separately, guest addresses are turned into host pointers, with WRAM tried before the cartridge
 * and a sticky flag raised when nothing maps.
 */
#include "runtime/console/mmio.h"

#include <stdio.h>
#include <stdlib.h>

#include "runtime/audio/dsp.h"
#include "runtime/console/apu_sync.h"
#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/ppu/ppu_internal.h"
#include "runtime/console/seams.h"
#include "runtime/console/snes.h"

static bool g_speculation;
static bool g_offrails;

void speculation_set_active(bool on) {
  apu_sync_flush(); /* owed cycles belong to the mode they were booked in */
  global_lock();
  g_speculation = on;
  if (g_snes && g_snes->apu && g_snes->apu->dsp) dsp_set_speculative(g_snes->apu->dsp, on);
  global_unlock();
}
bool speculation_active(void) { return g_speculation; }

static bool is_kind(const Snes* s, uint8_t kind) { return s->cart && s->cart->kind == kind; }

uint8_t mmio_read(uint16_t a, uint8_t open_bus) {
  Snes* s = g_snes;
  if (a >= 0x2000 && a <= 0x2007) {
    /* Speculative runs never reach the MSU, for reads here or for writes in mmio_write. */
    if (g_speculation) return open_bus;
    return msu_active() ? msu_read(a) : open_bus;
  }
  if (!s) return open_bus;
  const uint64_t master = console_cpu()->master;
  /* $3000-$32FF also belongs to the SuperFX, so the cartridge kind decides who answers. */
  if (is_kind(s, CART_SA1) && s->cart->sa1 &&
      ((a >= 0x2200 && a <= 0x23FF) || (a >= 0x3000 && a <= 0x37FF))) {
    cart_catch_up(s->cart, master);
    return cart_read_io(s->cart, a, open_bus);
  }
  if ((a >= 0x2100 && a <= 0x213F) || a == 0x4016 || a == 0x4017 || (a >= 0x4200 && a <= 0x421F))
    snes_catch_up(s, master);
  if (a >= 0x2100 && a <= 0x213F) {
    uint8_t v = s->ppu ? ppu_read(s->ppu, (uint8_t)a) : 0;
    /* The PPU read still happens for its side effect, latching the beam counters; the register
       itself drives no data. */
    if (a == 0x2137) v = open_bus;
    if (console_settings()->ppu_read_log)
      printf("[ppur] %04X %02X %llu\n", a, v, (unsigned long long)master);
    return v;
  }
  if (is_kind(s, CART_SUPERFX) && a >= 0x3000 && a <= 0x32FF) {
    cart_catch_up(s->cart, master);
    return cart_read(s->cart, 0, a);
  }
  if (a >= 0x2140 && a <= 0x217F) return snes_read(s, a);
  if (a == 0x2180) return snes_read_bbus(s, 0x80);
  if (a >= 0x4210 && a <= 0x4212) {
    /* Bits these registers do not drive read as the bus's last byte. */
    static const uint8_t driven[3] = {0x8F, 0x80, 0xC1};
    uint8_t m = driven[a - 0x4210];
    /* For $4212 the mask is 0xC1: a register value of 0x80 with 0x42 on the bus reads as 0x82, bit
       1 coming from the bus. */
    return (uint8_t)((snes_read_reg(s, a) & m) | (open_bus & (uint8_t)~m));
  }
  if (a == 0x4016 || a == 0x4017 || (a >= 0x4200 && a <= 0x421F)) return snes_read_reg(s, a);
  if (a >= 0x4300 && a <= 0x437F) return dma_read_register(s->dma, (uint8_t)a);
  if (is_kind(s, CART_SDD1) && a >= 0x4800 && a <= 0x4807) {
    cart_catch_up(s->cart, master);
    return cart_read(s->cart, 0, a);
  }
  return open_bus;
}

void mmio_write(uint16_t a, uint8_t v) {
  Snes* s = g_snes;
  /* Everything before this moment must run with the old register value, so the catch-up precedes
     any write. */
  if (s) snes_catch_up(s, console_cpu()->master);
  if (a >= 0x2000 && a <= 0x2007) {
    if (!g_speculation && msu_active()) msu_write(a, v);
    return;
  }
  if (!s) return;
  const uint64_t master = console_cpu()->master;
  if (is_kind(s, CART_SA1) && s->cart->sa1 &&
      ((a >= 0x2200 && a <= 0x23FF) || (a >= 0x3000 && a <= 0x37FF))) {
    cart_catch_up(s->cart, master);
    cart_write(s->cart, 0, a, v);
    return;
  }
  if (is_kind(s, CART_SUPERFX) && a >= 0x3000 && a <= 0x32FF) {
    cart_catch_up(s->cart, master);
    cart_write(s->cart, 0, a, v);
    return;
  }
  if (a >= 0x2100 && a <= 0x213F) {
    if (s->ppu) ppu_write(s->ppu, (uint8_t)a, v);
  } else if (a >= 0x2140 && a <= 0x217F) {
    /* A mod may swallow the write, but it is not asked during speculation. */
    if (!g_speculation && snes_mod_runtime_filter_apu_write_c(a, v)) return;
    apu_port_write(a, v);
  } else if (a >= 0x2180 && a <= 0x2183) {
    snes_write_bbus(s, (uint8_t)a, v);
  } else if (a == 0x4016) {
    snes_write_reg(s, a, v);
  } else if (a >= 0x4200 && a <= 0x421F) {
    /* The journal copies this into a buffer at the start of each field. */
    if (a == 0x420C) snes_last_hdmaen = v;
    if (a == 0x420D) console_set_fastrom(v);
    snes_write_reg(s, a, v);
  } else if (a >= 0x4300 && a <= 0x437F) {
    dma_write_register(s->dma, (uint8_t)a, v);
    /* The S-DD1 watches DMA register writes, so it is told as well as the DMA unit. */
    if (s->cart) sdd1_snoop_dma_register(s->cart->sdd1, a, v);
  } else if (is_kind(s, CART_SDD1) && a >= 0x4800 && a <= 0x4807) {
    cart_catch_up(s->cart, master);
    cart_write(s->cart, 0, a, v);
  }
}

uint16_t mmio_read16(uint16_t a) {
  CpuState* cpu = console_cpu();
  if (a >= 0x2140 && a <= 0x217F && g_snes) {
    Snes* s = g_snes;
    global_lock();
    apu_port_sync_at(a);
    uint8_t lo = s->apu ? s->apu->spc_to_cpu[a & 3] : 0;
    /* In master clock mode the second byte gets its own sync; otherwise both bytes come from a
       single one. The index wraps within four ports, so a read at $2143 takes ports 3 and 0. */
    if (apu_master_clock_mode()) apu_port_sync_at((uint16_t)(a + 1));
    uint8_t hi = s->apu ? s->apu->spc_to_cpu[(a + 1) & 3] : 0;
    global_unlock();
    /* The observer may replace the value and runs with the global lock released, so the statistics
       and the log take the lock again to record what the CPU really gets. */
    lo = port_read_observe(a, lo);
    hi = port_read_observe((uint16_t)(a + 1), hi);
    global_lock();
    audio_stats_cpu_port_read(a & 3, lo);
    audio_stats_cpu_port_read((a + 1) & 3, hi);
    apu_port_log('R', a, lo);
    apu_port_log('R', (uint16_t)(a + 1), hi);
    global_unlock();
    cpu->open_bus = hi;
    return (uint16_t)(lo | hi << 8);
  }
  uint8_t lo = mmio_read(a, cpu->open_bus);
  /* The low byte is now the last one on the bus, so undriven bits of the high byte read it. */
  cpu->open_bus = lo;
  uint8_t hi = mmio_read((uint16_t)(a + 1), cpu->open_bus);
  cpu->open_bus = hi;
  return (uint16_t)(lo | hi << 8);
}

/* QUILLON_VRAM_WORD_SHORTCUT: word stores to VMDATAL skip the beam and the
 * journal and land in VRAM at once. */
static bool vram_word_shortcut(void) {
  /* -1 means the environment has not been read yet; later calls use the cached answer. */
  static int8_t on = -1;
  if (on < 0) {
    const char* v = getenv("QUILLON_VRAM_WORD_SHORTCUT");
    on = v && v[0] == '1';
  }
  return on;
}

void mmio_write16(uint16_t a, uint16_t w) {
  if (a == 0x2118 && g_snes && g_snes->ppu && vram_word_shortcut()) {
    Ppu* p = g_snes->ppu;
    const uint16_t at = p->vram_addr & 0x7FFF;
    p->vram[at] = w;
    p->vram_write_count++;
    /* VRAM changed without passing through ppu_write, so the row cache has to be told here. */
    ppu_row_cache_touch(p);
    if (ppu_title.ws_observe_vram) ppu_title.ws_observe_vram(at, w);
    p->vram_addr += p->vram_step;
    return;
  }
  if (a >= 0x2140 && a <= 0x217F) {
    /* The high port goes first, so a sound program waiting on the low port finds its partner
       already updated. */
    mmio_write((uint16_t)(a + 1), (uint8_t)(w >> 8));
    mmio_write(a, (uint8_t)w);
    return;
  }
  mmio_write(a, (uint8_t)w);
  mmio_write((uint16_t)(a + 1), (uint8_t)(w >> 8));
}

uint8_t* guest_ptr(uint32_t address) {
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t off = (uint16_t)address;
  uint8_t* wram = g_snes ? g_snes->wram : console_cpu()->wram;
  if (wram) {
    if (bank == 0x7E) return wram + off;
    if (bank == 0x7F) return wram + 0x10000 + off;
    /* Banks $00-$3F and $80-$BF mirror the first 8 KB of WRAM: $801234 is wram + 0x1234. */
    if (!(bank & 0x40) && off < 0x2000) return wram + off;
  }
  return guest_rom_ptr(address);
}

uint8_t* guest_rom_ptr(uint32_t address) {
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t off = (uint16_t)address;
  Cart* c = g_snes ? g_snes->cart : NULL;
  if (!c) return NULL;
  if (c->cx4 && !(bank & 0x40) && off >= 0x6000 && off < 0x8000) {
    uint8_t* p = cx4_ram_pointer(c->cx4, off);
    if (p) return p;
  }
  /* Banks $7E and $7F are WRAM, so the cartridge is never asked to map them. */
  if ((bank & 0xFE) != 0x7E) {
    uint8_t* p = cart_map(c, bank, off);
    if (p) return p;
  }
  /* Only the first miss is reported, until guest_offrails_clear lowers the flag. */
  if (!g_offrails) {
    g_offrails = true;
    if (console_settings()->offrails_stderr) {
      const CpuState* cpu = console_cpu();
      fprintf(stderr,
              "[off-rails-romptr] addr=$%06X PB=$%02X DB=$%02X S=$%04X func=%s interp=$%06X\n",
              address & 0xFFFFFF, cpu->pb, cpu->db, cpu->s,
              recomp_current_func ? recomp_current_func : "<none>", interp_insn_pc);
    }
  }
  /* Points at the start of ROM, not at data for the requested address; callers that care must
     check guest_offrails_flag. */
  return c->rom;
}

bool guest_offrails_flag(void) { return g_offrails; }
void guest_offrails_clear(void) { g_offrails = false; }
