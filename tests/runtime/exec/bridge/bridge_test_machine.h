// A small machine for the bridge tests: a flat LoROM cartridge loaded from an
// assembled image, a register file for $2000-$5FFF, an IRQ line and enables,
// and an APU that only counts what it is asked to do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/cpu_state.h"

struct Snes {
  uint8_t timed_access;
};

struct Cart {
  int kind;
  std::vector<uint8_t> rom;
  uint32_t access_address = 0;  // what cart_note_access last noted
};

struct BridgeTestMachine {
  Snes snes{};
  Cart cart{};
  uint8_t regs[0x4000] = {};  // $2000-$5FFF
  bool irq_line = false;
  bool hv_irq = false;
  bool apu = true;
  uint64_t catch_ups = 0;
  uint64_t apu_runs = 0;
  uint64_t apu_clocks = 0;
  uint64_t port_syncs = 0;
  int lock_depth_at_sync = -1;
  int line = 0;
  int virq_line = -1;
  uint64_t plain_runs = 0;
  uint64_t plain_target = 0;
  int32_t frame = 0;
  std::vector<std::pair<uint16_t, uint8_t>> writes;  // register writes
  // Scripted registers: a read gives on_read(address, stored byte) and a
  // write is passed to on_write after it is stored (an APU port echo, a
  // status bit that changes). Cleared by tm_reset.
  std::function<uint8_t(uint16_t address, uint8_t stored)> on_read;
  std::function<void(uint16_t address, uint8_t value)> on_write;
};

extern BridgeTestMachine* g_tm;

// Loads the image, clears WRAM, the machine and the CPU (native mode, M = X = 1,
// S = $01FF, D = 0, DB = PB = 0, I set).
void tm_reset(const std::string& image_path);
