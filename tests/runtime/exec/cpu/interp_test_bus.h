// A flat 16 MiB bus for driving the interpreter in tests, with an optional
// log of every access.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/exec/cpu/interp.h"

// Serves the interpreter's memory callbacks from one zero-filled array that tests can also fill
// and inspect directly. read8 and write8 recover the bus from the opaque handle, flag addresses
// above 24 bits, then mask them to reach a byte. With logging on they record the address unmasked,
// while load and word touch neither log nor flag.
struct TestBus {
  struct Access {
    char kind;  // 'r' or 'w'
    uint32_t address;
    uint8_t value;
    bool operator==(const Access& o) const {
      return kind == o.kind && address == o.address && value == o.value;
    }
  };
  std::vector<uint8_t> mem = std::vector<uint8_t>(1u << 24);
  bool logging = false;
  // Stays set once raised; no method here clears it, so one check at the end covers all accesses.
  bool out_of_range = false;
  std::vector<Access> log;

  void load(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t k = 0; k < bytes.size(); ++k) mem[(address + k) & 0xFFFFFF] = bytes[k];
  }
  uint16_t word(uint32_t address) const {
    return (uint16_t)(mem[address & 0xFFFFFF] | mem[(address + 1) & 0xFFFFFF] << 8);
  }

  static uint8_t read8(void* h, uint32_t a) {
    TestBus* b = static_cast<TestBus*>(h);
    if (a > 0xFFFFFF) b->out_of_range = true;
    uint8_t v = b->mem[a & 0xFFFFFF];
    if (b->logging) b->log.push_back({'r', a, v});
    return v;
  }
  static void write8(void* h, uint32_t a, uint8_t v) {
    TestBus* b = static_cast<TestBus*>(h);
    if (a > 0xFFFFFF) b->out_of_range = true;
    b->mem[a & 0xFFFFFF] = v;
    if (b->logging) b->log.push_back({'w', a, v});
  }
};

// P bits.
enum : uint8_t { PN = 0x80, PV = 0x40, PM = 0x20, PX = 0x10, PD = 0x08, PI = 0x04, PZ = 0x02, PC = 0x01 };
