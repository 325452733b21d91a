/*
 * Supplies the C-linkage functions and globals that the execution core links against, all
 * answering from one static FakeMachine. A test calls fake_reset first, then sets fields of g_fake
 * to choose the answers, runs the code under test and reads back what was recorded. Register and
 * cartridge accesses are appended to regs, and bridge entries to calls, in the order they happen.
 * The interpreter doubles run no guest code: they return a preset result, and some first run a
 * callback that may change the CPU state.
 */
#include "tests/runtime/exec/fake_machine.h"

#include <cstdio>
#include <cstring>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "runtime/exec/contract/recomp_stack.h"

static FakeMachine g_fake_store;
FakeMachine* g_fake = &g_fake_store;

extern "C" {

Snes* g_snes;
uint32_t interp_insn_pc;

// The machine counts as absent while g_snes is null, even though the cartridge in the store still
// exists.
Cart* exec_link_cart(void) { return g_snes ? &g_fake->cart : nullptr; }
int exec_link_cart_kind(const Cart* cart) { return cart ? cart->kind : EXEC_CART_UNKNOWN; }
uint8_t* exec_link_timed_access(void) { return g_snes ? &g_snes->timed_access : nullptr; }
const uint8_t* exec_link_cart_rom(const Cart* cart, uint32_t* size) {
  // The size is written for a null cartridge too, as 0, so the caller never reads an unset value.
  if (size) *size = cart ? (uint32_t)cart->rom.size() : 0;
  return cart && !cart->rom.empty() ? cart->rom.data() : nullptr;
}

// Refresh slots at H 538 of every 1,364-clock line.
uint64_t snes_next_refresh(const Snes*, uint64_t t) {
  // The result is always later than t. From t = 0 it is 538; from t = 538 the next line's start,
  // 1364, is rounded down to 1360, which gives 1898. The + 1 makes t = 1363 count as part of the
  // next line already, with the same answer, 1898.
  uint64_t start = (t + 1) / 1364 * 1364;
  uint64_t slot = start / 8 * 8 + 538;
  if (t < slot) return slot;
  return (start + 1364) / 8 * 8 + 538;
}
bool snes_refresh_at_beam(void) { return g_fake->refresh_at_beam; }

void cart_note_access(Cart* cart, uint8_t bank, uint16_t offset) {
  cart->access_address = (uint32_t)bank << 16 | offset;
}

// Returns a pointer into the ROM, or null where none is mapped. Banks $7E and $7F are work RAM,
// and a kind other than plain LoROM or HiROM, the DSP-1 board included, maps nothing here.
uint8_t* cart_map(Cart* cart, uint8_t bank, uint16_t offset) {
  if (!cart || cart->rom.empty() || bank == 0x7E || bank == 0x7F) return nullptr;
  bool upper = offset >= 0x8000 || (bank & 0x40);
  uint32_t size = (uint32_t)cart->rom.size();
  if (cart->kind == EXEC_CART_LOROM) {
    uint8_t b = bank & 0x7F;
    // With SRAM fitted, the lower halves of banks $70-$7D and their mirrors $F0-$FD belong to it.
    // Without SRAM they fall through and show the same ROM as the upper halves.
    if (offset < 0x8000 && b >= 0x70 && b <= 0x7D && !cart->sram.empty()) return nullptr;
    if (!upper) return nullptr;
    // Each bank holds 32 KiB: $81:8000 is ROM offset $8000. The modulo mirrors a smaller ROM, so
    // with $80000 bytes $90:8000 wraps to offset 0.
    return &cart->rom[(((uint32_t)(bank & 0x7F) << 15) | (offset & 0x7FFF)) % size];
  }
  if (cart->kind == EXEC_CART_HIROM) {
    if (!upper) return nullptr;
    // Each bank holds 64 KiB, and the low six bits choose it: $C1:8000 is ROM offset $18000.
    return &cart->rom[(((uint32_t)(bank & 0x3F) << 16) | offset) % size];
  }
  return nullptr;
}

// The HiROM DSP-1 board's window only.
int cart_dsp1_register(const Cart* cart, uint8_t bank, uint16_t offset) {
  // The bank test leaves $00-$1F and $80-$9F; -1 means the address is not the chip's.
  if (!cart || cart->kind != EXEC_CART_DSP1_HIROM || (bank & 0x60) || offset < 0x6000 ||
      offset >= 0x8000)
    return -1;
  // Bit 12 chooses the register: $6000-$6FFF gives 0 and $7000-$7FFF gives 1.
  return offset >> 12 & 1;
}

// The access is recorded before it is mapped, so an unmapped read shows up in regs as well and
// answers 0. The value field holds the bank, not the byte read.
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t offset) {
  g_fake->regs.push_back({'c', offset, bank, 0});
  uint8_t* p = cart_map(cart, bank, offset);
  return p ? *p : 0;
}
void cart_write(Cart*, uint8_t bank, uint16_t offset, uint8_t value) {
  // Only recorded, with the bank in the high byte and the data in the low byte; the ROM and SRAM
  // stay unchanged.
  g_fake->regs.push_back({'C', offset, (uint16_t)(bank << 8 | value), 0});
}

static uint8_t timed_flag() { return g_snes ? g_snes->timed_access : 0; }

uint8_t mmio_read(uint16_t address, uint8_t) {
  g_fake->regs.push_back({'r', address, g_fake->reg_value, timed_flag()});
  return g_fake->reg_value;
}
void mmio_write(uint16_t address, uint8_t value) {
  g_fake->regs.push_back({'w', address, value, timed_flag()});
}
uint16_t mmio_read16(uint16_t address) {
  // The high byte is the complement of the low one, so $A5 reads as $5AA5 and swapped halves show
  // up in a test.
  uint16_t v = (uint16_t)(g_fake->reg_value | (g_fake->reg_value ^ 0xFF) << 8);
  g_fake->regs.push_back({'R', address, v, timed_flag()});
  // The high byte is the last one read, so it is what stays on the bus.
  g_cpu.open_bus = (uint8_t)(v >> 8);
  return v;
}
void mmio_write16(uint16_t address, uint16_t value) {
  g_fake->regs.push_back({'W', address, value, timed_flag()});
}

// An unmapped address gets the start of the ROM instead of null; null comes back only when the ROM
// is empty.
uint8_t* guest_rom_ptr(uint32_t address) {
  uint8_t* p = cart_map(&g_fake->cart, (uint8_t)(address >> 16), (uint16_t)address);
  if (p) return p;
  return g_fake->cart.rom.empty() ? nullptr : g_fake->cart.rom.data();
}

int32_t runtime_frame_number(void) { return g_fake->frame; }

void game_hook_wram_write8(uint32_t, uint8_t, uint8_t) { g_fake->hook8++; }
void game_hook_wram_write16(uint32_t, uint16_t, uint16_t) { g_fake->hook16++; }

// ---- bridge doubles ----

static void rec(const char* name, uint32_t target, uint32_t site, uint32_t extra, uint8_t kind) {
  g_fake->calls.push_back({name, target, site, extra, kind});
}

void insn_hook(CpuState*, uint16_t pc16) {
  if (g_fake->record_insns) g_fake->insn_pcs.push_back(pc16);
}

// Every boundary asked unless a test says otherwise: the tests count the calls.
uint64_t exec_quiet_horizon() { return g_fake->quiet_horizon; }

int deadline_reached(CpuState*) {
  // The count goes up on every call, so the answer is 1 for a single call: with deadline_at = 2,
  // the third.
  long n = g_fake->deadline_calls++;
  return g_fake->deadline_at >= 0 && n == g_fake->deadline_at;
}

int32_t recomp_yield(CpuState*, uint32_t resume_pc24) {
  rec("recomp_yield", resume_pc24 & 0xFFFFFF, 0, 0, 0);
  g_fake->yield_flag = 1;
  g_fake->yield_pc = resume_pc24 & 0xFFFFFF;
  host_return_take(nullptr, nullptr);
  return RECOMP_YIELD;
}

int yield_pending(void) { return g_fake->yield_flag; }

// The routine a native caller called, when the frame RH_TIER_DOWN just
// popped finishes that call (it, or the routine whose tail jump entered it):
// its entry and its variant's widths, from the name "bank_BB_AAAA_MmXx".
static bool finished_for_a_caller(uint32_t* entry24, uint8_t* entry_mx) {
  const RecompStack& st = g_recomp_stack;
  // Also keeps the index inside the arrays; at depth 0 no native caller is left to return to.
  if (st.last_pop_depth != st.depth || st.depth <= 0 || st.depth >= RECOMP_STACK_CAP) return false;
  // Frames entered by a tail jump are skipped to reach the one that was really called: with depth
  // 3 and only tail[3] set, that is frame 2.
  int called = st.depth;
  while (called > 0 && st.tail[called]) called--;
  if (called <= 0 || !st.name[called]) return false;
  unsigned bank, addr, m, x;
  // All four fields must parse. "bank_80_9ABC_M1X0" gives entry $809ABC and widths $20.
  if (std::sscanf(st.name[called], "bank_%2x_%4x_M%1uX%1u", &bank, &addr, &m, &x) != 4) return false;
  *entry24 = bank << 16 | addr;
  *entry_mx = (uint8_t)((m ? 0x20 : 0) | (x ? 0x10 : 0));
  return true;
}

// The call is recorded before any callback can change the CPU. on_tier_down takes precedence over
// return_widths, which is asked only when the result is 0, and it replaces just the two width bits
// of P.
int32_t tier_down(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s, uint8_t entry_kind) {
  rec("tier_down", pc24, pc16, entry_s, entry_kind);
  uint32_t entry24;
  uint8_t entry_mx;
  if (g_fake->on_tier_down)
    g_fake->on_tier_down(cpu);
  else if (g_fake->tier_down_result == 0 && g_fake->return_widths && finished_for_a_caller(&entry24, &entry_mx))
    rh_unpack_p(cpu, (uint8_t)((rh_pack_p(cpu) & ~0x30) | g_fake->return_widths(entry24, entry_mx)));
  // Set last, so it overrides any S that the callback left: entry S $1FF0 with kind 3 gives $1FF3.
  if (g_fake->tier_down_returns) cpu->s = (uint16_t)(entry_s + entry_kind);
  return g_fake->tier_down_result;
}
int32_t interp_call(CpuState* cpu, uint32_t target24, uint32_t site, uint8_t ret_size, int32_t) {
  rec("interp_call", target24, site, ret_size, 0);
  // Runs after the recording and before the return, so the caller sees the registers as the
  // callback leaves them.
  if (g_fake->on_interp_call) g_fake->on_interp_call(cpu);
  return g_fake->interp_result;
}
int32_t interp_indirect_dispatch(CpuState*, uint32_t target24, uint32_t site) {
  rec("interp_indirect_dispatch", target24, site, 0, 0);
  return g_fake->interp_result;
}
int32_t interp_indirect_goto(CpuState*, uint32_t target24, uint32_t site, uint16_t fallback_s) {
  rec("interp_indirect_goto", target24, site, fallback_s, 0);
  return g_fake->interp_result;
}
int32_t interp_alias_fallback(CpuState*, uint32_t entry24) {
  rec("interp_alias_fallback", entry24, 0, 0, 0);
  return g_fake->interp_result;
}
int bounce_owner_level(void) { return g_fake->bounce_owner; }
int bounce_yield_due(uint16_t, uint16_t) { return g_fake->bounce_yield; }

}  // extern "C"

void fake_reset(int kind, uint32_t rom_size, uint32_t sram_size, bool machine) {
  FakeMachine& f = *g_fake;
  // Clears the callbacks, counters and recordings too, so a test sets its fields after the reset,
  // not before.
  f = FakeMachine{};
  f.cart.kind = kind;
  f.cart.rom.resize(rom_size);
  for (uint32_t i = 0; i < rom_size; i++) f.cart.rom[i] = (uint8_t)((i & 0xFF) ^ 0x5A);
  f.cart.sram.assign(sram_size, 0);
  g_snes = machine ? &f.snes : nullptr;
  std::memset(g_ram, 0, sizeof g_ram);
  cpu_state_init(&g_cpu, g_ram);
  // The bus is given the vector's own storage, so this has to follow the assign, and a test must
  // not resize the SRAM afterwards.
  bus_set_sram(sram_size ? f.cart.sram.data() : nullptr, sram_size);
  bus_set_fastrom(0);
  dram_refresh_state_set(0, 0);
  // The CPU and bus are not the only state that outlives a test: the shadow stack and any pending
  // host return or resume target are dropped as well.
  recomp_context_reset();
  host_return_take(nullptr, nullptr);
  resume_target_take(nullptr, nullptr);
  interp_insn_pc = 0;
}

int fake_count(const std::string& name) {
  int n = 0;
  for (auto& c : g_fake->calls) n += c.name == name;
  return n;
}
