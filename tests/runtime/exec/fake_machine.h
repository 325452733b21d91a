// A small stand-in for the console core and the interpreter bridge, for the
// execution-core tests: a flat LoROM/HiROM cartridge with SRAM, a recorder of
// register accesses, the timed-access flag, and recording doubles of the
// bridge entries that recompiled code calls.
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
  std::vector<uint8_t> sram;
  uint32_t access_address;
};

struct RegAccess {
  char op;  // 'r', 'w', 'R' (16-bit read), 'W' (16-bit write)
  uint16_t address;
  uint16_t value;
  uint8_t timed;  // the timed-access flag during the access
};

struct BridgeCall {
  std::string name;
  uint32_t target;
  uint32_t site;
  uint32_t extra;  // fallback S, return size, entry S ...
  uint8_t kind;
};

struct FakeMachine {
  Snes snes{};
  Cart cart{};
  std::vector<RegAccess> regs;
  uint8_t reg_value = 0xA5;       // what register reads answer (low byte)
  bool refresh_at_beam = false;
  int32_t frame = 0;

  // Bridge doubles.
  std::vector<BridgeCall> calls;
  int32_t tier_down_result = 0;
  // tier_down acts as if the rest of the routine returned: S = entry S + kind.
  bool tier_down_returns = false;
  // Runs inside tier_down before it returns, seeing the state at the hand-over.
  std::function<void(CpuState*)> on_tier_down;
  // Without on_tier_down, when tier_down finishes a routine for a native
  // caller: the P bits $20 and $10 the interpreted rest would return at,
  // given the routine's entry and its variant's widths. Unset: the widths at
  // the hand-over stay.
  std::function<uint8_t(uint32_t entry24, uint8_t entry_mx)> return_widths;
  int32_t interp_result = 0;
  // Runs inside interp_call, as the interpreted callee would (nullptr: nothing).
  std::function<void(CpuState*)> on_interp_call;
  int bounce_owner = 0;
  int bounce_yield = 0;
  int yield_flag = 0;
  uint32_t yield_pc = 0;
  // deadline_reached answers 1 on the call with this index (0-based), -1 never.
  long deadline_at = -1;
  long deadline_calls = 0;
  std::vector<uint16_t> insn_pcs;
  bool record_insns = true;
  // What exec_quiet_horizon answers (0: every boundary in full).
  uint64_t quiet_horizon = 0;
  uint64_t hook8 = 0, hook16 = 0;
};

extern FakeMachine* g_fake;

// Resets the CPU, WRAM, the bus and shadow-stack state, installs a machine
// with a cartridge of the given kind (LoROM unless said), ROM of rom_size
// bytes (byte i = i & 0xFF ^ 0x5A) and SRAM of sram_size bytes; with
// machine false, no machine exists.
void fake_reset(int kind = EXEC_CART_LOROM, uint32_t rom_size = 0x80000, uint32_t sram_size = 0,
                bool machine = true);

// Bridge-double entries seen since the last reset, by name.
int fake_count(const std::string& name);
