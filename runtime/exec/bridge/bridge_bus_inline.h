/* The bridge's byte read and write in place: direct ROM chunks and work RAM
 * inline, everything else through bridge_bus.c. The interpreter's callbacks
 * and the bridge's own instance of the instruction bodies (bridge_exec.c)
 * both use these, so that an access has the same effects either way. */
#ifndef QUILLON_EXEC_BRIDGE_BUS_INLINE_H
#define QUILLON_EXEC_BRIDGE_BUS_INLINE_H

#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/bus.h"

#ifdef __cplusplus
extern "C" {
#endif

static inline int bridge_is_apu_port(uint32_t address) {
  uint16_t a = (uint16_t)address;
  return !(address & 0x400000u) && a >= 0x2140 && a <= 0x217F;
}

/* A word access the word callbacks take: two bytes of the I/O area. */
static inline int bridge_io_word(uint32_t low, uint32_t high) {
  uint16_t a = (uint16_t)low;
  return high == low + 1 && a >= 0x2000 && a <= 0x5FFE && !(low & 0x400000u);
}

static inline void bridge_memo_update(uint32_t address, uint8_t value) {
  address &= 0xFFFFFFu;
  BridgeMemoSlot* m = &g_bridge_memo[(address ^ address >> 8 ^ address >> 16) & 63];
  if (!m->valid || m->address != address || m->value != value) {
    m->valid = 1;
    m->address = address;
    m->value = value;
    g_bridge_bus.changed_reads++;
  }
}

/* The whole read, for everything the fast path leaves. */
uint8_t bridge_read_full(CpuState* cpu, uint32_t address, int count_io);

/* Direct ROM chunks and low work RAM without an observer, with nothing
 * live across a call; the rest goes to bridge_read_full. Same effects. */
static inline __attribute__((always_inline)) uint8_t bridge_read_byte(CpuState* cpu, uint32_t address,
                                                                      int count_io) {
  uint16_t a = (uint16_t)address;
  uint8_t bank = (uint8_t)(address >> 16);
  if (__builtin_expect(g_access_observer == NULL, 1)) {
    if (a >= 0x8000) {
      /* Chunks are cleared whenever the cartridge changes, so a direct one
       * belongs to the present cartridge. */
      const RomChunk* ch = &g_rom_chunks[(uint32_t)bank << 2 | ((a >> 13) & 3)];
      if (__builtin_expect(ch->direct, 1)) {
        if (g_bridge_insn.mark)
          charge_clocks(address, ch->clocks[g_fastrom & 1]);
        else
          g_bridge_insn.last_address = 0;
        note_access(bank, a);
        uint8_t v = ch->base[a & 0x1FFF];
        cpu->open_bus = v;
        return v;
      }
    } else if (a < 0x2000 && !(bank & 0x40)) {
      charge(address, 0, 0);
      note_access(bank, a);
      uint8_t v = g_ram[a];
      cpu->open_bus = v;
      g_bridge_bus.volatile_reads++;
      if (!g_idle_poll_mark) g_bridge_bus.nonpoll_volatile_reads++;
      bridge_memo_update(address, v);
      return v;
    }
  }
  return bridge_read_full(cpu, address, count_io);
}

/* QUILLON_REGWRITE_DIAG: -1 until read. */
extern int g_bridge_regwrite_diag;
int bridge_regwrite_diag(void);
static inline int regwrite_diag_on(void) {
  return __builtin_expect(g_bridge_regwrite_diag != 0, 0) && bridge_regwrite_diag();
}

/* Port writes and the register-write log. */
void bridge_write_slow(CpuState* cpu, uint32_t address, uint8_t value);

static inline __attribute__((always_inline)) void bridge_write_byte(CpuState* cpu, uint32_t address,
                                                                    uint8_t value) {
  if (__builtin_expect(regwrite_diag_on() || bridge_is_apu_port(address), 0)) {
    beam_touch(cpu);
    bridge_write_slow(cpu, address, value);
    return;
  }
  charge(address, 0, 0);
  g_bridge_bus.bus_writes++;
  observe(address, value, 1);
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t a = (uint16_t)address;
  if (g_bridge_insn.mark && !g_bus_hot.write_slow && (bank == 0x7E || bank == 0x7F || (a < 0x2000 && !(bank & 0x40)))) {
    /* Work RAM with no log, filter or watch: bus_write8's store, inline. */
    uint32_t off = (bank == 0x7F ? 0x10000u : 0u) + a;
    note_access(bank, a);
    cpu->open_bus = value;
    uint8_t old = g_ram[off];
    g_ram[off] = value;
    game_hook_wram_write8(off, old, value);
    return;
  }
  beam_touch(cpu);
  bus_write8(cpu, bank, a, value);
}

#ifdef __cplusplus
}
#endif

#endif
