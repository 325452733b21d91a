/*
 * Implements the console, cartridge, register and bridge functions that bridge code links against,
 * backed by plain memory and counters. They share one static BridgeTestMachine reached through
 * g_tm, while g_snes tells whether a machine is present. A test calls tm_reset first, which loads
 * the image, clears the state and points g_snes at the machine. Register traffic then passes
 * through mmio_read and mmio_write, and the bridge_machine functions answer from fields a test can
 * set or count their calls.
 */
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

#include <cstdio>
#include <cstring>

#include "runtime/audio/global_lock.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/contract/bus.h"

static BridgeTestMachine g_tm_store;
BridgeTestMachine* g_tm = &g_tm_store;

extern "C" {

// Null until the first tm_reset. The presence checks below test this pointer and not g_tm, which
// is set from the start.
Snes* g_snes;

Cart* exec_link_cart(void) { return g_snes ? &g_tm->cart : nullptr; }
int exec_link_cart_kind(const Cart* cart) { return cart ? cart->kind : EXEC_CART_UNKNOWN; }
uint8_t* exec_link_timed_access(void) { return g_snes ? &g_snes->timed_access : nullptr; }
const uint8_t* exec_link_cart_rom(const Cart* cart, uint32_t* size) {
  if (size) *size = cart ? (uint32_t)cart->rom.size() : 0;
  return cart && !cart->rom.empty() ? cart->rom.data() : nullptr;
}

// Gives the first slot strictly after t. For t = 1000 the slot at 538 has passed, so the result is
// 538 + 1364 = 1902; t = 538 gives 1902 too.
uint64_t snes_next_refresh(const Snes*, uint64_t t) {
  uint64_t line = t / 1364 * 1364 + 538;
  return t < line ? line : line + 1364;
}
bool snes_refresh_at_beam(void) { return false; }

void cart_note_access(Cart* cart, uint8_t bank, uint16_t offset) {
  cart->access_address = (uint32_t)bank << 16 | offset;
}
// Bank bit 7 is dropped, each bank supplies 32 KiB, and the modulo repeats a small image: $81:8002
// becomes 1 << 15 | 2 = $8002. The empty check also keeps the modulo from dividing by zero.
uint8_t* cart_map(Cart* cart, uint8_t bank, uint16_t offset) {
  if (!cart || cart->rom.empty() || bank == 0x7E || bank == 0x7F) return nullptr;
  if (offset < 0x8000 && !(bank & 0x40)) return nullptr;
  return &cart->rom[(((uint32_t)(bank & 0x7F) << 15) | (offset & 0x7FFF)) % cart->rom.size()];
}
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t offset) {
  uint8_t* p = cart_map(cart, bank, offset);
  return p ? *p : 0;
}
void cart_write(Cart*, uint8_t, uint16_t, uint8_t) {}
int cart_dsp1_register(const Cart*, uint8_t, uint16_t) { return -1; }  // no DSP-1 board here

uint8_t mmio_read(uint16_t address, uint8_t) {
  uint8_t v = address >= 0x2000 && address < 0x6000 ? g_tm->regs[address - 0x2000] : 0;
  return g_tm->on_read ? g_tm->on_read(address, v) : v;
}
// The byte is stored before on_write runs, so a hook can put another value in the register and
// have it stay.
void mmio_write(uint16_t address, uint8_t value) {
  g_tm->writes.push_back({address, value});
  if (address >= 0x2000 && address < 0x6000) g_tm->regs[address - 0x2000] = value;
  if (g_tm->on_write) g_tm->on_write(address, value);
}
uint16_t mmio_read16(uint16_t address) {
  return (uint16_t)(mmio_read(address, 0) | mmio_read((uint16_t)(address + 1), 0) << 8);
}
void mmio_write16(uint16_t address, uint16_t value) {
  mmio_write(address, (uint8_t)value);
  mmio_write((uint16_t)(address + 1), (uint8_t)(value >> 8));
}
uint8_t* guest_rom_ptr(uint32_t address) {
  return cart_map(&g_tm->cart, (uint8_t)(address >> 16), (uint16_t)address);
}
int32_t runtime_frame_number(void) { return g_tm->frame; }
void game_hook_wram_write8(uint32_t, uint8_t, uint8_t) {}
void game_hook_wram_write16(uint32_t, uint16_t, uint16_t) {}
// No APU glue: no unlock hook is installed and none runs.
void unlock_hook_set(UnlockHookFn) {}
void unlock_hook_run(void) {}

// ---- the bridge's machine ----
int bridge_machine_present(void) { return g_snes != nullptr; }
int bridge_machine_sdd1_register(uint16_t) { return -1; }
uint32_t* bridge_machine_access_slot(Cart* cart) { return cart ? &cart->access_address : nullptr; }
void bridge_machine_catch_up(CpuState*) { g_tm->catch_ups++; }
uint64_t bridge_machine_quiet_until(void) { return 0; }
int bridge_machine_irq_line(void) { return g_tm->irq_line; }
int bridge_machine_hv_irq_enabled(void) { return g_tm->hv_irq; }
int bridge_machine_hdma_wram_risk(void) { return 0; }
int bridge_machine_has_apu(void) { return g_tm->apu; }
int bridge_machine_apu_note_only(void) { return 0; }
int bridge_machine_apu_unfed(void) { return 0; }
void bridge_machine_apu_run(uint64_t clocks, uint64_t) {
  g_tm->apu_runs++;
  g_tm->apu_clocks += clocks;
}
void bridge_machine_apu_note(uint64_t) {}
// Nothing is booked: every catch-up runs at once.
int bridge_machine_apu_defer(uint64_t) { return 0; }
int bridge_machine_apu_book(uint64_t clocks) {
  return bridge_machine_present() && bridge_machine_has_apu() && !bridge_machine_apu_note_only() &&
         bridge_machine_apu_defer(clocks);
}
void bridge_machine_apu_flush(void) {}
// Keeps the global lock depth at the latest sync, so a test can tell whether the caller held the
// lock; -1 after a reset means no sync yet.
void bridge_machine_apu_port_sync(void) {
  g_tm->port_syncs++;
  g_tm->lock_depth_at_sync = global_lock_depth();
}

}  // extern "C"

// An image that cannot be opened leaves the ROM empty instead of failing here, and cart_map then
// returns null.
void tm_reset(const std::string& path) {
  BridgeTestMachine fresh;
  std::vector<uint8_t> rom;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) rom.insert(rom.end(), buf, buf + n);
    std::fclose(f);
  }
  g_tm->snes = fresh.snes;
  g_tm->cart.kind = EXEC_CART_LOROM;
  g_tm->cart.rom = rom;
  std::memset(g_tm->regs, 0, sizeof g_tm->regs);
  g_tm->irq_line = g_tm->hv_irq = false;
  g_tm->apu = true;
  g_tm->catch_ups = g_tm->apu_runs = g_tm->apu_clocks = g_tm->port_syncs = 0;
  g_tm->lock_depth_at_sync = -1;
  g_tm->line = 0;
  g_tm->virq_line = -1;
  g_tm->plain_runs = 0;
  g_tm->frame = 0;
  g_tm->writes.clear();
  g_tm->on_read = nullptr;
  g_tm->on_write = nullptr;
  g_snes = &g_tm->snes;
  std::memset(g_ram, 0, WRAM_SIZE);
  cpu_state_init(&g_cpu, g_ram);
  g_cpu.flag_e = 0;
  g_cpu.flag_m = g_cpu.flag_x = 1;
  g_cpu.flag_i = 1;
  g_cpu.s = 0x01FF;
  g_cpu.d = 0;
  g_cpu.db = g_cpu.pb = 0;
  g_cpu.master = 1000;
  g_cpu.cycles = 0;
  // A last-seen time of 0 means none yet, so the first catch-up moves only its mark and charges
  // nothing for the 1000 clocks already on the counter.
  dram_refresh_state_set(0, 0);
}

extern "C" {
int bridge_machine_line(void) { return g_tm->line; }
int bridge_machine_dot(void) { return 0; }
uint64_t bridge_machine_beam_clock(void) { return 0; }
int bridge_machine_hirq_enabled(void) { return 0; }
int bridge_machine_virq_line(void) { return g_tm->virq_line; }
// Leaves g_cpu.master alone: the call is counted, the target kept, and bit 7 of $4212 flipped. A
// second call flips it back.
void bridge_machine_run_to_plain(uint64_t t) {
  g_tm->plain_runs++;
  g_tm->plain_target = t;
  g_tm->regs[0x4212 - 0x2000] ^= 0x80;  // the blank flag changes at the target
}
void bridge_overclock_compress(void) {}
void bridge_overclock_rebase(void) {}
}
