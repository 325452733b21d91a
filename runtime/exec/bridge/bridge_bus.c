/* The interpreter's bus callbacks inside bridge runs: every access is passed
 * to the untimed bus, charged to the running instruction, counted for the
 * idle detection, and the APU is caught up before any port access. */
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/global_lock.h"
#include "runtime/exec/bridge/bridge_bus_inline.h"
#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/recomp_helpers.h"

/* Cache-line aligned: stored at every interpreted step; a layout that
 * splits a paired store across lines or pages costs many cycles. */
_Alignas(64) BridgeInsn g_bridge_insn;
/* The table is direct-mapped: the three address bytes are XORed and the low six bits pick the
   slot. $00:4212 gives $12 ^ $42 ^ $00 = $50, so slot 16. Two addresses that share a slot evict
   each other, and each eviction counts as a changed read. */
BridgeMemoSlot g_bridge_memo[64];
_Alignas(64) BridgeBusCounters g_bridge_bus;
uint64_t g_beam_quiet_until;
uint8_t g_beam_owed;

/* The flag is cleared before the catch-up, so a test of it made while the machine catches up finds
   nothing owed. */
void bridge_beam_settle(CpuState* cpu) {
  g_beam_owed = 0;
  bridge_machine_catch_up(cpu);
}

BridgeAccessObserver g_access_observer;
void* g_access_observer_user;
void bridge_set_access_observer(BridgeAccessObserver fn, void* user) {
  g_access_observer = fn;
  g_access_observer_user = user;
}

/* Indexed by the FastROM setting, then by bank << 3 | offset >> 13: 256 banks of eight 8 KiB
   chunks. A 0 marks a chunk without a single cost. */
uint8_t g_chunk_clocks[2][2048];
static void chunk_clocks_fill(void) {
  /* The speed setting reaches rh_access_cycles through the global g_fastrom, so the loop borrows
     it and must put the guest's value back afterwards. */
  uint8_t saved = g_fastrom;
  for (int f = 0; f < 2; f++) {
    g_fastrom = (uint8_t)f;
    for (uint32_t i = 0; i < 2048; i++) {
      uint32_t a = i << 13;
      uint8_t bank = (uint8_t)(a >> 16);
      uint16_t off = (uint16_t)a;
      /* Each chunk is priced by its first address. That does not work for $4000-$5FFF of the low
         banks, where the joypad ports at $4000-$41FF are slower than the registers above them, so
         the chunk gets 0: i = 2 is $00:4000 and stores 0. */
      g_chunk_clocks[f][i] = !(bank & 0x40) && off == 0x4000 ? 0 : (uint8_t)rh_access_cycles(a);
    }
  }
  g_fastrom = saved;
}

static int cart_kind(void) { return g_snes ? exec_link_cart_kind(exec_link_cart()) : EXEC_CART_UNKNOWN; }

/* In the low banks these are the work RAM mirror, the readable PPU registers, the APU ports,
   $3000-$32FF, the joypad ports and the $4212 status. Banks with bit 6 set count on an S-DD1
   cartridge alone, so $00:0010 is volatile while $7E:0010, the same RAM byte, normally is not. */
static inline int is_volatile(uint32_t address) {
  uint8_t bank = (uint8_t)(address >> 16);
  if (bank & 0x40) return cart_kind() == EXEC_CART_SDD1;
  uint16_t a = (uint16_t)address;
  return a < 0x2000 || (a >= 0x2134 && a <= 0x217F) || (a >= 0x3000 && a <= 0x32FF) || a == 0x4016 ||
         a == 0x4017 || a == 0x4212;
}

int bridge_is_volatile(uint32_t address) { return is_volatile(address); }

uint64_t apu_flush_threshold(void) { return bridge_switches()->apu_flush_thresh; }

int apu_port_diag_enabled(void) { return bridge_switches()->apu_port_diag; }

/* Finds where in the running instruction an access falls. The match uses the low 16 bits, so the
   bank is ignored: with last_address $2140, an access to $2141 gets offset[1]. Without a marked
   instruction or a recorded address, the caller's default comes back. */
uint32_t interp_access_offset(uint32_t address, uint32_t dflt) {
  const BridgeInsn* in = &g_bridge_insn;
  if (!in->mark || in->last_address == 0) return dflt;
  uint16_t a = (uint16_t)address;
  if (a == in->last_address) return in->offset[0];
  if (a == (uint16_t)(in->last_address + 1)) return in->offset[1];
  return dflt;
}

/* ROM chunks of 8 KiB at $8000-$FFFF of LoROM/HiROM cartridges, looked up
 * once: instruction fetches from ROM are the commonest access. */
RomChunk g_rom_chunks[256 * 4];
/* Together with g_rom_data this identifies what the chunks were filled from. Both are compared, so
   a new ROM buffer under the same cartridge pointer empties the chunks too. */
const Cart* g_rom_cart;
static const uint8_t* g_rom_data;
/* The cartridge's last-access word, written in place of a cart_note_access
 * call (a dummy without a cartridge). */
static uint32_t g_no_slot;
/* Points at the dummy word whenever there is no real slot, so a store through it needs no null
   test. */
uint32_t* g_access_slot = &g_no_slot;

void bridge_rom_cache_check(void) {
  /* Entry [0][0], the chunk at $00:0000, has a real cost once the table is filled, so a zero there
     means the table is still empty. */
  if (!g_chunk_clocks[0][0]) chunk_clocks_fill();
  const Cart* cart = g_snes ? exec_link_cart() : NULL;
  const uint8_t* rom = cart ? exec_link_cart_rom(cart, NULL) : NULL;
  if (cart != g_rom_cart || rom != g_rom_data) {
    /* A zeroed chunk has direct == 0, which sends the inline read to the full path until the chunk
       is looked up again. Stale base pointers into the former ROM are dropped with it. */
    memset(g_rom_chunks, 0, sizeof g_rom_chunks);
    g_rom_cart = cart;
    g_rom_data = rom;
    uint32_t* slot = cart ? bridge_machine_access_slot((Cart*)cart) : NULL;
    g_access_slot = slot ? slot : &g_no_slot;
  }
}

/* Looks up the whole 8 KiB chunk holding bank:a. For $80:D234 the start is $C000 and the clock
   index is $80 << 3 | 6 = $406. */
void bridge_rom_chunk_fill(RomChunk* ch, uint8_t bank, uint16_t a) {
  if (!g_chunk_clocks[0][0]) chunk_clocks_fill();
  {
    Cart* cart = (Cart*)g_rom_cart;
    int kind = cart ? exec_link_cart_kind(cart) : EXEC_CART_UNKNOWN;
    uint16_t start = (uint16_t)(a & 0xE000);
    /* The DSP-1 never touches ROM, so its boards' ROM is read straight as
     * well: the chip is caught up before every access of its own window and
     * after every instruction, and runs the same in any number of steps. */
    const bool plain = kind == EXEC_CART_LOROM || kind == EXEC_CART_HIROM || kind == EXEC_CART_DSP1 ||
                       kind == EXEC_CART_DSP1_HIROM;
    /* Banks $7E and $7F are work RAM, so they stay off the direct path even though their offsets
       reach $8000 and above. */
    const uint8_t* first = plain && bank != 0x7E && bank != 0x7F
                               ? cart_map(cart, bank, start)
                               : NULL;
    const uint8_t* last = first ? cart_map(cart, bank, (uint16_t)(start + 0x1FFF)) : NULL;
    /* The chunk is read straight from memory only if its first and last byte lie exactly $1FFF
       apart in the host buffer. A mapping that repeats or breaks inside the chunk fails this test. */
    ch->direct = first && last == first + 0x1FFF;
    /* The non-null placeholder tells a chunk that was looked up and refused from a cleared one. It
       must not be dereferenced, so test direct before using base. */
    ch->base = ch->direct ? first : (const uint8_t*)1;
    uint32_t i = (uint32_t)bank << 3 | (start >> 13);
    ch->clocks[0] = g_chunk_clocks[0][i];
    ch->clocks[1] = g_chunk_clocks[1][i];
  }
}

/* Counts a volatile read and memoises its value. */
static __attribute__((noinline)) void note_volatile(uint32_t address, uint8_t v) {
  g_bridge_bus.volatile_reads++;
  if (!g_idle_poll_mark) g_bridge_bus.nonpoll_volatile_reads++;
  bridge_memo_update(address, v);
}

/* Everything but direct ROM and work RAM; the access is charged already. */
static __attribute__((noinline)) uint8_t read_other(CpuState* cpu, uint32_t address, int count_io) {
  beam_touch(cpu);
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t a = (uint16_t)address;
  uint8_t v = 0;
  int served = 0;
  if ((bank & 0x40) || a >= 0x8000) served = bus_rom_read_fast(cpu, bank, a, &v);
  /* Counts reads that neither ROM nor work RAM answers: registers below $8000, any such read
     without a cartridge, the S-DD1's banks from $C0, and addresses the cartridge does not map.
     $00:4212 counts. A caller passing count_io 0 leaves the counter alone. */
  if (!served && count_io && bank != 0x7E && bank != 0x7F && (a >= 0x2000 || (bank & 0x40))) {
    Cart* cart = g_snes ? exec_link_cart() : NULL;
    if ((a < 0x8000 && !(bank & 0x40)) || !cart ||
        (exec_link_cart_kind(cart) == EXEC_CART_SDD1 && bank >= 0xC0) || !cart_map(cart, bank, a))
      g_bridge_bus.io_reads++;
  }
  int vol = is_volatile(address);
  if (vol) {
    g_bridge_bus.volatile_reads++;
    if (!g_idle_poll_mark) g_bridge_bus.nonpoll_volatile_reads++;
  }
  /* This has to precede bus_read8, or the port would show what the SPC700 had written before the
     clocks still pending. */
  if (bridge_is_apu_port(address)) apu_catch_up(cpu);
  if (!served) v = bus_read8(cpu, bank, a);
  if (vol) bridge_memo_update(address, v);
  return v;
}

static inline __attribute__((always_inline)) uint8_t read_byte_raw(CpuState* cpu, uint32_t address, int count_io) {
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t a = (uint16_t)address;
  /* The cost is booked before the path is chosen, so whichever branch answers the read must not
     charge it again. */
  charge(address, 0, 0);
  if (a >= 0x8000 && g_rom_cart) {
    const RomChunk* ch = rom_chunk(bank, a);
    if (ch->direct) {
      /* LoROM/HiROM space: neither volatile nor a port. */
      note_access(bank, a);
      uint8_t v = ch->base[a & 0x1FFF];
      cpu->open_bus = v;
      return v;
    }
  }
  if (bank == 0x7E || bank == 0x7F || (a < 0x2000 && !(bank & 0x40))) {
    /* Work RAM, as the untimed read does it. Below $2000 of the low banks
     * it is always volatile; the full banks only on an S-DD1 cartridge. */
    note_access(bank, a);
    /* Both work RAM banks share one array: $7F:1234 is index $11234, while $7E:1234 and its mirror
       $00:1234 are both $1234. */
    uint8_t v = g_ram[(bank == 0x7F ? 0x10000u : 0u) + a];
    cpu->open_bus = v;
    if (!(bank & 0x40) || cart_kind() == EXEC_CART_SDD1) note_volatile(address, v);
    return v;
  }
  return read_other(cpu, address, count_io);
}

uint8_t bridge_read_full(CpuState* cpu, uint32_t address, int count_io) {
  /* With an observer installed the beam is settled before the read, even for ROM and work RAM,
     which otherwise skip it. */
  if (g_access_observer) beam_touch(cpu);
  uint8_t v = read_byte_raw(cpu, address, count_io);
  observe(address, v, 0);
  return v;
}

uint8_t interp_bus_read(CpuState* cpu, uint32_t address) { return bridge_read_byte(cpu, address, 1); }

uint8_t bridge_cb_read8(void* handle, uint32_t address) { return bridge_read_byte((CpuState*)handle, address, 1); }
/* Despite its name this is a full read: clocks are charged and register side effects happen. It
   differs from interp_bus_read in leaving io_reads uncounted. */
uint8_t interp_bus_peek(CpuState* cpu, uint32_t address) { return bridge_read_byte(cpu, address, 0); }

int g_bridge_regwrite_diag = -1;
int bridge_regwrite_diag(void) {
  if (g_bridge_regwrite_diag < 0) g_bridge_regwrite_diag = bridge_switches()->regwrite_diag;
  return g_bridge_regwrite_diag;
}

static void port_sync_locked(void) {
  if (!bridge_machine_present() || !bridge_machine_has_apu()) return;
  global_lock();
  bridge_machine_apu_port_sync();
  global_unlock();
}

void interp_bus_write(CpuState* cpu, uint32_t address, uint8_t value) { bridge_write_byte(cpu, address, value); }
void bridge_cb_write8(void* handle, uint32_t address, uint8_t value) { bridge_write_byte((CpuState*)handle, address, value); }

/* Ordinary registers and RAM also come through here while the register log is on, hence the second
   branch. The caller has already touched the beam but has not charged, counted or observed the
   write. */
void bridge_write_slow(CpuState* cpu, uint32_t address, uint8_t value) {
  uint16_t a = (uint16_t)address;
  int diag = bridge_regwrite_diag() && a >= 0x2100 && a <= 0x43FF;
  if (diag) fprintf(stderr, "[regwrite] -> $%04X = %02X\n", a, value);
  charge(address, 0, 0);
  g_bridge_bus.bus_writes++;
  observe(address, value, 1);
  if (bridge_is_apu_port(address)) {
    static uint32_t printed;
    if (apu_port_diag_enabled() && printed < 131072) {
      printed++;
      fprintf(stderr, "[apu_port] write $%04X=%02X master=%llu\n", a, value,
              (unsigned long long)cpu->master);
    }
    /* The order matters: the APU first runs up to now with the old port value, then the byte is
       stored, then the ports are synchronised. Storing first would let the SPC700 see the byte too
       early. */
    apu_catch_up(cpu);
    bus_write8(cpu, (uint8_t)(address >> 16), a, value);
    port_sync_locked();
  } else {
    bus_write8(cpu, (uint8_t)(address >> 16), a, value);
  }
  if (diag) fprintf(stderr, "[regwrite]    $%04X done\n", a);
}

int interp_bus_read16(CpuState* cpu, uint32_t low, uint32_t high, uint16_t* out) {
  /* A 0 means the pair was refused before anything was charged or counted, so the caller can still
     do two byte accesses. */
  if (!bridge_io_word(low, high)) return 0;
  beam_touch(cpu);
  charge(low, high, 1);
  g_bridge_bus.io_reads++;
  /* One volatile byte makes the whole word volatile, but it still counts as a single volatile
     read. */
  int vol = bridge_is_volatile(low) || bridge_is_volatile(high);
  if (vol) g_bridge_bus.volatile_reads++;
  if (bridge_is_apu_port(low)) apu_catch_up(cpu);
  uint16_t w = bus_read16(cpu, (uint8_t)(low >> 16), (uint16_t)low);
  if (apu_port_diag_enabled() && (uint16_t)low == 0x2140) {
    static uint32_t printed;
    static int32_t last = -1;
    if (printed < 256 && (int32_t)w != last) {
      printed++;
      last = w;
      fprintf(stderr, "[apu_port] read $2140=%04X pc-master=%llu pending=%llu\n", w,
              (unsigned long long)cpu->master, (unsigned long long)g_bridge_bus.apu_pending);
    }
  }
  /* The memo is kept per byte, so word and byte reads of a register share slots: $1234 stores $34
     for the low address and $12 for the high one. */
  if (vol) {
    bridge_memo_update(low, (uint8_t)w);
    bridge_memo_update(high, (uint8_t)(w >> 8));
  }
  observe(low, (uint8_t)w, 0);
  observe(high, (uint8_t)(w >> 8), 0);
  *out = w;
  return 1;
}

int interp_bus_write16(CpuState* cpu, uint32_t low, uint32_t high, uint16_t value, int high_first) {
  /* The word path stores low and high together, so a write that must put its high byte first is
     refused, again without side effects. */
  if (high_first || !bridge_io_word(low, high)) return 0;
  beam_touch(cpu);
  charge(low, high, 1);
  g_bridge_bus.bus_writes++;
  observe(low, (uint8_t)value, 1);
  observe(high, (uint8_t)(value >> 8), 1);
  if (!bridge_is_apu_port(low)) {
    bus_write16(cpu, (uint8_t)(low >> 16), (uint16_t)low, value);
    return 1;
  }
  static uint32_t printed;
  if (apu_port_diag_enabled() && printed < 131072) {
    printed++;
    fprintf(stderr, "[apu_port] writew $%04X=%04X master=%llu\n", (uint16_t)low, value,
            (unsigned long long)cpu->master);
  }
  apu_catch_up(cpu);
  bus_write16(cpu, (uint8_t)(low >> 16), (uint16_t)low, value);
  port_sync_locked();
  return 1;
}

/* 17088 APU cycles per 357368 master clocks. */
#define APU_PER_MASTER 0.0478162566318193

int g_bridge_noapu = -1;
/* Brings the APU up to the present by spending apu_pending. The clocks are dropped, booked for
   later or run at once, and the count returns to zero on each of these paths, so no clock is spent
   twice. */
void apu_catch_up(CpuState* cpu) {
  if (g_bridge_noapu < 0) g_bridge_noapu = bridge_switches()->noapu;
  if (g_bridge_noapu) {
    g_bridge_bus.apu_pending = 0;
    return;
  }
  /* With nothing pending there is no port synchronisation either; a port write does its own
     through port_sync_locked. */
  if (g_bridge_bus.apu_pending == 0) return;
  /* Nothing the SPC700 could see changes until a port access: book it. */
  if (!g_bridge_reference_paths && bridge_machine_apu_book(g_bridge_bus.apu_pending)) {
    g_bridge_bus.apu_pending = 0;
    return;
  }
  /* Without an audio unit there is nothing to run or synchronise. */
  if (bridge_machine_present() && bridge_machine_has_apu()) {
    beam_touch(cpu);
    global_lock();
    if (bridge_machine_apu_note_only()) {
      bridge_machine_apu_note(cpu->master);
    } else {
      bridge_machine_apu_run(g_bridge_bus.apu_pending, cpu->master);
    }
    bridge_machine_apu_port_sync();
    global_unlock();
  }
  g_bridge_bus.apu_pending = 0;
}

void bridge_master_hook(CpuState* cpu, uint32_t clocks) {
  (void)cpu;
  if (g_bridge.depth <= 0 || !bridge_machine_present()) return;
  /* Clocks are merely added up here; apu_catch_up spends them at a port access or when
     bridge_insn_hook finds the threshold reached. */
  if (!bridge_machine_apu_unfed()) g_bridge_bus.apu_pending += clocks;
}

void bridge_insn_hook(CpuState* cpu) {
  /* Flushing at an instruction boundary keeps the backlog bounded in code that never touches a
     port. The machine is caught up before the APU. */
  if (g_bridge.depth > 0 && bridge_machine_present() && g_bridge_bus.apu_pending >= apu_flush_threshold()) {
    bridge_machine_catch_up(cpu);
    apu_catch_up(cpu);
  }
  if (g_irq_time_fn) {
    /* deadline_reached accepts this mark only while the master clock still has the same value,
       which proves that it is asked at this very boundary. */
    g_insn_mark_set = 1;
    g_insn_mark_master = cpu->master;
  }
}

/* apu_pending is left out on purpose of the reset: those clocks are still owed to the APU.
   Emptying the memo makes the next volatile read of an address count as changed. */
void interp_counters_reset(void) {
  memset(g_bridge_memo, 0, sizeof g_bridge_memo);
  g_bridge_bus.bus_writes = g_bridge_bus.io_reads = g_bridge_bus.volatile_reads = 0;
  g_bridge_bus.nonpoll_volatile_reads = g_bridge_bus.changed_reads = 0;
}

void guest_read_block(uint32_t address, uint8_t* buffer, uint16_t* out_length) {
  uint8_t bank = (uint8_t)(address >> 16);
  uint16_t a = (uint16_t)address;
  uint8_t saved = g_cpu.open_bus;
  /* The offset wraps inside the bank: from $FF00, byte 256 comes from $0000 of the same bank. The
     buffer must hold 512 bytes, and open_bus is restored so that the guest does not notice the
     reads. */
  for (int i = 0; i < 512; i++) buffer[i] = bus_read8(&g_cpu, bank, (uint16_t)(a + i));
  g_cpu.open_bus = saved;
  if (out_length) *out_length = 0;
}

bool bridge_cb_read16(void* handle, uint32_t low, uint32_t high, uint16_t* out) {
  return interp_bus_read16((CpuState*)handle, low, high, out) != 0;
}
bool bridge_cb_write16(void* handle, uint32_t low, uint32_t high, uint16_t value, bool high_first) {
  return interp_bus_write16((CpuState*)handle, low, high, value, high_first) != 0;
}
