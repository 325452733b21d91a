/* The GSU's own bus, its ROM and RAM buffers, the instruction cache and
 * what each access costs in master clocks. */
#include "runtime/coproc/gsu/gsu.h"

#include <string.h>

/* Carries the GSU's memory traffic and charges its time. Clocks go through gsu_spend, which first
   advances the pending ROM load and RAM write, completing those that fall due, and then lowers the
   budget. The RAM buffer holds a single byte, so gsu_ram_read and gsu_ram_write first wait for it
   to drain. gsu_bus_read and gsu_peek_ram cost nothing. */
uint8_t gsu_bus_read(const SuperFx* g, uint32_t a) {
  const uint8_t bank = (uint8_t)(a >> 16);
  if (bank <= 0x3F) {
    if (!g->rom) return 0;
    /* Address bit 15 is squeezed out to join the 32 KiB banks: $01:8000 becomes ROM offset 0x8000. */
    return g->rom[((a >> 1 & 0x1F8000) | (a & 0x7FFF)) & g->romMask];
  }
  if (bank <= 0x5F) return g->rom ? g->rom[a & g->romMask] : 0;
  if (bank == 0x70 || bank == 0x71) return g->ram ? g->ram[a & g->ramMask] : 0;
  return 0;
}

static void advance_buffers(SuperFx* g, uint32_t n) {
  if (g->r.romCountdown) {
    /* Clamped to what is left, because the unsigned countdown would wrap below zero. */
    g->r.romCountdown -= n < g->r.romCountdown ? n : g->r.romCountdown;
    if (!g->r.romCountdown) {
      g->r.sfr &= (uint16_t)~GSU_SFR_R;
      g->r.romByte = gsu_bus_read(g, (uint32_t)g->r.rombr << 16 | g->r.r[14].value);
    }
  }
  if (g->r.ramCountdown) {
    g->r.ramCountdown -= n < g->r.ramCountdown ? n : g->r.ramCountdown;
    if (!g->r.ramCountdown && g->ram)
      g->ram[((uint32_t)g->r.rambr << 16 | g->r.ramBufAddr) & g->ramMask] = g->r.ramBufByte;
  }
}

void gsu_spend(SuperFx* g, int64_t clocks) {
  if (clocks <= 0) return;
  advance_buffers(g, clocks > 0xFFFFFFFF ? 0xFFFFFFFFu : (uint32_t)clocks);
  g->r.budget -= clocks;
}

void gsu_wait_rom(SuperFx* g) { gsu_spend(g, g->r.romCountdown); }
void gsu_wait_ram(SuperFx* g) { gsu_spend(g, g->r.ramCountdown); }

void gsu_start_rom_load(SuperFx* g) {
  g->r.sfr |= GSU_SFR_R;
  g->r.romCountdown = gsu_access(g);
}

uint8_t gsu_ram_read(SuperFx* g, uint16_t address) {
  gsu_wait_ram(g);
  return gsu_bus_read(g, (uint32_t)(0x70 + g->r.rambr) << 16 | address);
}

void gsu_ram_write(SuperFx* g, uint16_t address, uint8_t v) {
  gsu_wait_ram(g);
  g->r.ramBufAddr = address;
  g->r.ramBufByte = v;
  g->r.ramCountdown = gsu_access(g);
}

void gsu_invalidate_cache(SuperFx* g) { memset(g->r.cacheValid, 0, sizeof g->r.cacheValid); }

uint8_t gsu_fetch(SuperFx* g, uint16_t pc) {
  const uint32_t bank = (uint32_t)g->r.pbr << 16;
  /* The 16-bit wrap puts addresses below the base out of range: base $8000 and pc $7FFF give
     0xFFFF, which bypasses the cache. */
  const uint16_t d = (uint16_t)(pc - g->r.cbr);
  if (d < GSU_CACHE_SIZE) {
    const unsigned line = d >> 4;
    if (g->r.cacheValid[line]) {
      gsu_spend(g, gsu_cycle(g));
    } else {
      const uint16_t from = (uint16_t)(g->r.cbr + (d & 0x1F0));
      /* A miss pays for the whole line, 16 x 6 = 96 clocks at the slow speed; later hits cost one
         cycle. */
      for (unsigned i = 0; i < 16; i++) {
        gsu_spend(g, gsu_access(g));
        g->r.cache[(d & 0x1F0) + i] = gsu_bus_read(g, bank | (uint16_t)(from + i));
      }
      g->r.cacheValid[line] = 1;
    }
    return g->r.cache[d];
  }
  if (g->r.pbr < 0x60) gsu_wait_rom(g);
  else gsu_wait_ram(g);
  gsu_spend(g, gsu_access(g));
  return gsu_bus_read(g, bank | pc);
}

uint8_t gsu_peek_ram(const SuperFx* g, uint16_t address) {
  if (!g || !g->ram) return 0;
  /* A byte still waiting in the buffer is newer than RAM, so it wins. */
  if (g->r.ramCountdown && g->r.ramBufAddr == address) return g->r.ramBufByte;
  return g->ram[(((uint32_t)(g->r.rambr & 1) << 16) | address) & g->ramMask];
}
