/*
 * Hooks the test machine's register writes and reads: the write hook logs port traffic and arms
 * the echo, the read hook counts it down, and the queries search the log.
 */
#include "tests/game/apu_port_double.h"

#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace harness {

namespace {
uint8_t& reg(uint16_t address) { return g_tm->regs[address - 0x2000]; }
}  // namespace

void ApuPortDouble::install() {
  writes.clear();
  pending_ = false;
  // Both hooks capture this, so the object must stay alive and in place while they are installed.
  g_tm->on_write = [this](uint16_t address, uint8_t value) {
    if (address >= 0x2140 && address <= 0x2143) {
      writes.push_back({(uint8_t)(address - 0x2140), value, g_cpu.master});
      if (address == 0x2140) {
        pending_ = true;
        echo_ = value;
        // Another write before the echo restarts the count and replaces the value. With echo_delay
        // 2, two reads give the old value and the third the new.
        polls_ = echo_delay;
      }
    } else if (address == 0x4203) {
      const uint16_t product = (uint16_t)(reg(0x4202) * value);
      reg(0x4216) = (uint8_t)product;
      reg(0x4217) = (uint8_t)(product >> 8);
    }
  };
  g_tm->on_read = [this](uint16_t address, uint8_t stored) -> uint8_t {
    if (address < 0x2140 || address > 0x2143) return stored;
    if (address == 0x2140 && pending_) {
      if (polls_ > 0) {
        polls_--;
      } else {
        reads[0] = echo_;
        pending_ = false;
      }
    }
    return reads[address - 0x2140];
  };
}

std::vector<uint8_t> ApuPortDouble::values(uint8_t port) const {
  std::vector<uint8_t> out;
  for (const PortWrite& w : writes)
    if (w.port == port) out.push_back(w.value);
  return out;
}

std::vector<PortWrite> ApuPortDouble::from(uint8_t port, uint8_t value, int nth) const {
  // nth drops only on a full match, since && stops earlier otherwise.
  for (size_t i = 0; i < writes.size(); i++)
    if (writes[i].port == port && writes[i].value == value && nth-- == 0)
      return {writes.begin() + (long)i, writes.end()};
  return {};
}

}  // namespace harness
