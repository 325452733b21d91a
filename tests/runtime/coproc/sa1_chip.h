// One SA-1 over its own ROM and BW-RAM, driven from both buses, for the
// chip's own tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/coproc/sa1/sa1.h"

namespace sa1_test {

constexpr uint32_t kRom = 0x100000;
constexpr uint32_t kBwram = 0x40000;

// One SA-1 over its own ROM and BW-RAM. Code placed at ROM offset 0 runs at
// $00:8000; code copied into I-RAM runs at $3000.
struct Chip {
  std::vector<uint8_t> rom, bwram;
  Sa1* s = nullptr;
  explicit Chip(uint32_t rom_size = kRom, uint32_t bwram_size = kBwram) : rom(rom_size), bwram(bwram_size) {
    for (uint32_t i = 0; i < rom_size; i++) rom[i] = (uint8_t)(i * 7 + (i >> 20));
    s = sa1_create(rom.data(), rom_size, bwram_size ? bwram.data() : nullptr, bwram_size);
  }
  ~Chip() { sa1_destroy(s); }
  void cpu_w(uint16_t a, uint8_t v, uint8_t bank = 0) { sa1_write(s, bank, a, v); }
  uint8_t cpu_r(uint16_t a, uint8_t bank = 0, uint8_t open = 0x5A) { return sa1_read(s, bank, a, open); }
  void sa1_w(uint32_t a, uint8_t v) { sa1_cpu_write(s, a, v); }
  uint8_t sa1_r(uint32_t a) { return sa1_cpu_read(s, a); }
  // Copies code into I-RAM through the S-CPU's window and starts it there.
  void start_in_iram(const std::vector<uint8_t>& code, uint16_t at = 0x3000) {
    cpu_w(0x2229, 0xFF);
    for (size_t i = 0; i < code.size(); i++) cpu_w((uint16_t)(at + i), code[i]);
    start(at);
  }
  void start_in_rom(const std::vector<uint8_t>& code) {
    std::memcpy(rom.data(), code.data(), code.size());
    start(0x8000);
  }
  void start(uint16_t vector) {
    cpu_w(0x2203, (uint8_t)vector);
    cpu_w(0x2204, (uint8_t)(vector >> 8));
    cpu_w(0x2200, 0x00);
  }
  void vectors(uint16_t nmi, uint16_t irq) {
    cpu_w(0x2205, (uint8_t)nmi);
    cpu_w(0x2206, (uint8_t)(nmi >> 8));
    cpu_w(0x2207, (uint8_t)irq);
    cpu_w(0x2208, (uint8_t)(irq >> 8));
  }
  // Runs one step of the SA-1 and returns its master clocks.
  uint64_t step() {
    const uint64_t before = sa1_clock(s);
    sa1_run(s, before + 1);
    return sa1_clock(s) - before;
  }
  void run_for(uint64_t clocks) { sa1_run(s, sa1_clock(s) + clocks); }
};

}  // namespace sa1_test
