// A SuperFX over test buffers for the GSU tests: 2 MiB of patterned ROM,
// 128 KiB of patterned RAM, and programs assembled by gsu_asm into ROM at
// $01:8000 (or anywhere the GSU can fetch), started as the S-CPU starts
// them.
#ifndef QUILLON_TESTS_GSU_CHIP_H
#define QUILLON_TESTS_GSU_CHIP_H

#include <cstring>
#include <string>
#include <vector>

#include "runtime/coproc/gsu/gsu.h"
#include "tests/runtime/coproc/gsu_asm.h"

struct GsuChip {
  static constexpr uint32_t kRom = 0x200000;
  static constexpr uint32_t kRam = 0x20000;
  std::vector<uint8_t> rom, ram;
  SuperFx* g = nullptr;
  GsuChip() : rom(kRom), ram(kRam) {
    for (uint32_t i = 0; i < kRom; i++) rom[i] = (uint8_t)(i * 7 + (i >> 16));
    for (uint32_t i = 0; i < kRam; i++) ram[i] = (uint8_t)(i * 3 + 1);
    g = gsu_create(rom.data(), kRom, ram.data(), kRam);
  }
  ~GsuChip() { gsu_destroy(g); }
  GsuChip(const GsuChip&) = delete;
  GsuChip& operator=(const GsuChip&) = delete;
  // The ROM offset the GSU reads at bank:address for banks $00-$3F.
  static uint32_t rom_offset(uint8_t bank, uint16_t address) {
    return ((uint32_t)bank << 15 & 0x1F8000) | (address & 0x7FFF);
  }
  // A program at bank:pc (ROM for banks below $60, RAM for $70-$71).
  void load(const std::vector<std::string>& program, uint16_t pc = 0x8000, uint8_t bank = 1) {
    const std::vector<uint8_t> code = gsu_asm(program, pc);
    if (bank >= 0x70) std::memcpy(ram.data() + ((bank & 1) << 16 | pc), code.data(), code.size());
    else std::memcpy(rom.data() + rom_offset(bank, pc), code.data(), code.size());
  }
  void start(uint16_t pc = 0x8000, uint8_t bank = 1) {
    gsu_write(g, 0x3034, bank);
    gsu_write(g, 0x301E, (uint8_t)pc);
    gsu_write(g, 0x301F, (uint8_t)(pc >> 8));
  }
  // Runs a started program to its STOP; the master clocks it took.
  int64_t finish() {
    const int64_t before = g->r.budget;
    for (int i = 0; i < 100000 && gsu_is_running(g); i++) gsu_step(g);
    EXPECT_FALSE(gsu_is_running(g)) << "the program did not stop";
    return before - g->r.budget;
  }
  uint16_t reg(int n) const { return g->r.r[n].value; }
  uint16_t ram16(uint32_t at) const { return (uint16_t)(ram[at] | ram[at ^ 1] << 8); }
};

#endif
