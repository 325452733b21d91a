/* The SuperFX object and the S-CPU's view of it: the registers at
 * $3000-$32FF and game-pak ROM and RAM as the screen mode hands them over. */
#include "runtime/coproc/gsu/gsu.h"
#include "runtime/coproc/gsu/gsu_replay.h"

#include <stdlib.h>
#include <string.h>

/* Builds, resets and frees the GSU object and answers the S-CPU's accesses to its registers, ROM
   and RAM. A program starts when the S-CPU writes $301F, which sets the GO flag; while GO is set,
   the screen mode decides whether S-CPU reads reach memory or get the fixed pattern or open bus.
   The ROM and RAM pointers are borrowed, so destroying the object leaves them to the caller.
   Offsets are masked with size minus one, which expects power-of-two sizes. */
SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
  SuperFx* g = (SuperFx*)calloc(1, sizeof(SuperFx));
  if (!g) return NULL;
  g->rom = rom;
  g->romSize = (int32_t)rom_size;
  g->ram = ram;
  g->ramSize = ram_size;
  gsu_reset(g);
  return g;
}

/* Memory pointers, hooks, replay settings and owned buffers are carried across the memset in
   locals; a field not carried over comes back as zero. */
void gsu_reset(SuperFx* g) {
  if (!g) return;
  uint8_t* rom = g->rom;
  const int32_t rom_size = g->romSize;
  uint8_t* ram = g->ram;
  const uint32_t ram_size = g->ramSize;
  GsuPcHook* hooks = g->hooks;
  const uint16_t count = g->hookCount, capacity = g->hookCapacity;
  const uint32_t mode = g->replayMode;
  const uint16_t extra = g->wide.extra;
  GsuWideBuffers* buffers = g->wideBuffers;
  GsuShadow* shadow = g->shadow;
  memset(g, 0, sizeof *g);
  g->replayMode = mode;
  g->wide.extra = extra;
  g->wideBuffers = buffers;
  g->shadow = shadow;
  gsu_shadow_cancel(g);
  g->rom = rom;
  g->romSize = rom_size;
  /* A ROM of 0x100000 bytes gets mask 0xFFFFF; an empty one gets 0, since 0 - 1 would be all ones. */
  g->romMask = rom_size ? (uint32_t)rom_size - 1 : 0;
  g->ram = ram;
  g->ramSize = ram_size;
  g->ramMask = ram_size ? ram_size - 1 : 0;
  g->hooks = hooks;
  g->hookCount = count;
  g->hookCapacity = capacity;
  g->r.vcr = 4;
  g->r.pipeline = 0x01;
  /* With 8-bit coordinates the largest key is (255 << 5) | 31 = 0x1FFF, so 0xFFFF matches no pixel
     group. */
  g->r.pixel[0].key = g->r.pixel[1].key = 0xFFFF;
  g->fetchAddress = GSU_NO_FETCH;
}

void gsu_destroy(SuperFx* g) {
  if (!g) return;
  free(g->hooks);
  gsu_replay_release(g);
  free(g);
}

void gsu_rebase_clock(SuperFx* g, uint64_t master) {
  if (!g) return;
  g->r.lastClock = master;
  g->r.budget = 0;
}

int gsu_irq_flag(const SuperFx* g) { return g ? g->r.irq : 0; }
bool gsu_is_running(const SuperFx* g) { return g && (g->r.sfr & GSU_SFR_GO); }
/* Screen mode bit 0x10 gives the GSU the ROM and bit 0x08 the RAM, but both count only while GO is
   set. */
bool gsu_owns_rom(const SuperFx* g) { return gsu_is_running(g) && (g->r.scmr & 0x10); }

uint8_t gsu_read(SuperFx* g, uint16_t address) {
  if (!g) return 0;
  /* The registers repeat every 1 KiB: $3430 is folded to $3030. */
  const uint16_t a = (uint16_t)(0x3000 + ((address - 0x3000) & 0x3FF));
  if (a <= 0x301F) return (uint8_t)(g->r.r[(a >> 1) & 15].value >> ((a & 1) * 8));
  if (a >= 0x3100 && a <= 0x32FF) return g->r.cache[(a - 0x3100 + g->r.cbr) & 0x1FF];
  switch (a) {
    case 0x3030: return (uint8_t)g->r.sfr;
    case 0x3031: {
      /* The byte is taken before the flag is cleared, so the reader still sees the IRQ that this
         read acknowledges. */
      const uint8_t v = (uint8_t)(g->r.sfr >> 8);
      g->r.sfr &= (uint16_t)~GSU_SFR_IRQ;
      g->r.irq = 0;
      return v;
    }
    case 0x3034: return g->r.pbr;
    case 0x3036: return g->r.rombr;
    case 0x303B: return g->r.vcr;
    case 0x303C: return g->r.rambr;
    case 0x303E: return (uint8_t)g->r.cbr;
    case 0x303F: return (uint8_t)(g->r.cbr >> 8);
    default: return 0;
  }
}

void gsu_write(SuperFx* g, uint16_t address, uint8_t v) {
  if (!g) return;
  const uint16_t a = (uint16_t)(0x3000 + ((address - 0x3000) & 0x3FF));
  if (a <= 0x301F) {
    const unsigned n = (a >> 1) & 15;
    uint16_t* r = &g->r.r[n].value;
    *r = (a & 1) ? (uint16_t)((*r & 0x00FF) | v << 8) : (uint16_t)((*r & 0xFF00) | v);
    g->r.r[n].written = 1;
    /* Writing either half of R14 restarts the countdown; the address is taken from R14 when it
       ends, not here. */
    if (n == 14) gsu_start_rom_load(g);
    /* Only the high byte of R15 starts a run, so the low byte must be written first. */
    if (a == 0x301F) {
      g->lastStartPc = *r;
      /* A start begins at the write: idle clocks left over below one unit,
       * or a debt from the last run's final step, would make the program
       * start early or late and its cost vary from run to run. */
      if (!(g->r.sfr & GSU_SFR_GO)) g->r.budget = 0;
      g->r.sfr |= GSU_SFR_GO;
      gsu_run_log_start(g);
      gsu_replay_on_start(g);
    }
    return;
  }
  if (a >= 0x3100 && a <= 0x32FF) {
    const unsigned i = (a - 0x3100 + g->r.cbr) & 0x1FF;
    g->r.cache[i] = v;
    if ((i & 0xF) == 0xF) g->r.cacheValid[i >> 4] = 1;
    return;
  }
  switch (a) {
    case 0x3030: {
      const bool was_running = g->r.sfr & GSU_SFR_GO;
      g->r.sfr = (uint16_t)((g->r.sfr & 0xFF00) | v);
      /* Only the change from running to stopped drops the cache; clearing GO on an idle GSU keeps
         uploaded code. */
      if (was_running && !(g->r.sfr & GSU_SFR_GO)) {
        g->r.cbr = 0;
        gsu_invalidate_cache(g);
      }
      break;
    }
    case 0x3031: g->r.sfr = (uint16_t)((g->r.sfr & 0x00FF) | v << 8); break;
    case 0x3033: g->r.bramr = v & 1; break;
    case 0x3034:
      g->r.pbr = v & 0x7F;
      /* Cache lines carry no bank, so old ones would be taken for code of the new bank. */
      gsu_invalidate_cache(g);
      break;
    case 0x3037: g->r.cfgr = v & 0xA0; break;
    case 0x3038: g->r.scbr = v; break;
    case 0x3039: g->r.clsr = v & 1; break;
    case 0x303A: g->r.scmr = v & 0x3F; break;
    default: break;
  }
}

/* What the S-CPU reads of ROM while the GSU owns it: the vectors come out
 * as $0100, $0104, $0108 and $010C. */
static const uint8_t k_rom_pattern[16] = {0, 1, 0, 1, 4, 1, 0, 1, 0, 1, 8, 1, 0, 1, 12, 1};

uint8_t gsu_cpu_read_rom(SuperFx* g, uint32_t offset) {
  if (!g || !g->rom) return 0;
  if (gsu_owns_rom(g)) return k_rom_pattern[offset & 15];
  return g->rom[offset & g->romMask];
}

uint8_t gsu_cpu_read_ram(SuperFx* g, uint32_t offset, uint8_t open_bus) {
  if (!g || !g->ram) return open_bus;
  if (gsu_is_running(g) && (g->r.scmr & 0x08)) return open_bus;
  return g->ram[offset & g->ramMask];
}

void gsu_cpu_write_ram(SuperFx* g, uint32_t offset, uint8_t v) {
  if (g && g->ram) g->ram[offset & g->ramMask] = v;
}
