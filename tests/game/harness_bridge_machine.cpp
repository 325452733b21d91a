// The harness on the bridge tests' small machine: a flat LoROM cartridge and
// a register file for $2000-$5FFF, which the comparison includes.
#include "runtime/exec/contract/bus.h"
#include "tests/game/harness.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace harness {

void machine_reset(const char* image) {
  tm_reset(image);
  ASSERT_GE(g_tm->cart.rom.size(), 0x20000u);
}

uint8_t* machine_rom(uint32_t a24) {
  if ((a24 & 0xFFFF) < 0x8000) return nullptr;
  uint32_t off = ((a24 >> 16) & 0x7F) * 0x8000 + (a24 & 0x7FFF);
  return off < g_tm->cart.rom.size() ? &g_tm->cart.rom[off] : nullptr;
}

void machine_set_cart_kind(int kind) { g_tm->cart.kind = kind; }

void machine_set_sram(uint8_t* sram, uint32_t size) { bus_set_sram(sram, size); }

std::vector<uint8_t> machine_io_state() { return std::vector<uint8_t>(g_tm->regs, g_tm->regs + sizeof g_tm->regs); }

const char* machine_io_name() { return "the register file"; }

void machine_teardown() {
  g_tm->on_read = nullptr;
  g_tm->on_write = nullptr;
}

}  // namespace harness
