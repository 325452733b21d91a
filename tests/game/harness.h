// The differential harness of the generated game code: a unit's test file
// gives a table of scenarios, the harness runs each one interpreted only and
// natively and compares the guest state.
//
// A scenario's routine is entered from an interpreted caller stub (a JSR in
// the routine's own bank, or a JSL from any bank) that is followed by WAI,
// which ends the run. The native side runs in two ways:
//  - under the bridge's bounce owner: the stub runs in a scheduled bridge run,
//    the bridge calls the native body for its call, and a callee's hand-over
//    yields so that the owner interprets the rest; the run is then cut by a
//    deadline at each native instruction boundary and finished in the
//    interpreter, which must end the same way;
//  - directly, as a native caller calls it: the stub's call is made by hand
//    (return address pushed, entry kind set) and the function is called
//    without an owner, so a callee's hand-over runs the interpreter to its
//    return; the reference is the interpreter called the same way.
// Compared: registers, flag bytes, p, cycles, master clock, work RAM, save
// RAM and the machine's I/O state (the bridge machine's register file, or
// VRAM, CGRAM and OAM on the console); under the owner also the resume PC
// and, per instruction, the bus accesses (fetches left out, as a multiset).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"

namespace harness {

// Dispatch: entered as a dispatch row is (entry kind 0) with a JSR's return
// address on the stack; only called directly (the bridge enters natives only
// for its calls), unless the scenario names the caller's pushes (below).
enum class Entry { Jsr, Jsl, Dispatch };
// The stub's call; a plain bool reads as "JSL?".
struct Call {
  Entry kind;
  Call(bool jsl) : kind(jsl ? Entry::Jsl : Entry::Jsr) {}  // NOLINT: implicit on purpose
  Call(Entry k) : kind(k) {}                               // NOLINT
};

// Save RAM for the run: none, LoROM banks $70-$7D (at $0000-$7FFF), or the
// HiROM window at $6000-$7FFF of banks $00-$3F and $80-$BF.
enum class Sram { None, LoRom, HiRom };

// Bytes written into work RAM when the run yields for the k-th time (k from
// 1), as interrupt code would write them; the same in every run.
struct YieldWrite {
  int k;
  uint32_t wram;  // work-RAM offset
  uint8_t value;
};

struct Scenario {
  const char* name;
  uint32_t target;  // 24-bit entry
  Call call;
  uint8_t p;  // flags at the call (M/X among them)
  std::function<void()> setup;
  // Where the native code hands over to the interpreter: the first
  // instruction after the stub's call that the interpreter runs (-1: none,
  // the routine returns natively; -2: not checked).
  long tier = -2;
  // The stub's address; 0: $8000 of the routine's bank for a JSR, $00:8000
  // for a JSL. It must lie outside the listings.
  uint32_t stub = 0;
  Sram sram = Sram::None;
  uint16_t s = 0x01F0, d = 0;
  uint8_t db = 0x7E;
  // The run ends at this many master clocks after its start instead of at
  // the stub's WAI (a loop without an end); the states there are compared.
  uint64_t end_after = 0;
  // An unbalanced return: the run ends at this PC (a WAI is written there)
  // with S = end_s, instead of at the stub's next instruction.
  uint32_t end_pc = 0;
  uint16_t end_s = 0;
  // A deadline every yield_every master clocks, with these writes at the
  // k-th yield.
  uint64_t yield_every = 0;
  std::vector<YieldWrite> yield_writes = {};
  // Also run it as a native caller calls it, without a bounce owner (only
  // for runs that end at the stub: no deadline ends a run without an owner).
  bool direct = true;
  // The deadline cuts at most this many boundaries of one PC (0: every
  // boundary), for long loops whose every pass another scenario cuts.
  uint32_t cuts_per_pc = 0;
  // A Dispatch entry reached the way a routine goes on into it: its caller
  // was called by JSR, pushed these (PHD, PHB, PHK, PHP, or PHA, PHX and PHY
  // at the scenario's widths: opcodes, in order)
  // and jumps to the entry, which finds them above the return address and
  // returns past them to the stub. The stub is then `JSR caller; WAI;
  // caller: <pushes>; JMP entry`; under the owner the caller's pushes and
  // jump run natively in front of the entry's dispatch row, so the entry
  // runs under the bounce owner too and is cut at every boundary.
  std::vector<uint8_t> caller_pushes = {};
};

// ---- set-up helpers for the scenarios ----
void fill(uint32_t off, uint32_t n, uint8_t seed);
void set_regs(uint16_t a, uint16_t x, uint16_t y);
// Writes bytes into the harness machine's ROM (LoROM mapping); a write
// outside the image fails the test.
void set_rom(uint32_t a24, std::initializer_list<uint8_t> bytes);
// The script pointer at D + $17 (as far as it lies in work RAM) and the
// stream bytes from p on: ROM from $8000, the work-RAM mirror below $2000.
void put_script(uint32_t p, const std::vector<uint8_t>& bytes);
// The script pointer at $17-$19 (D = 0).
uint32_t script_pointer();
// The program has a generated function for the entry in state v (M * 2 + X).
// It asks the program's own table, not the active module's: a set-up that
// chooses its stand-ins by it writes the same bytes in the interpreted and
// the native runs.
bool program_has(uint32_t entry24, int v);
// The save RAM buffer the scenarios see (8 KiB HiROM window, or the first
// 32 KiB bank of LoROM save RAM).
extern uint8_t g_sram[0x8000];

// Runs every scenario on the image in both ways and compares; `min_native` is the least
// number of natively run instructions whose accesses must have been compared
// over all scenarios (the native code ran, not only guards that hand over).
void check_all(const char* image, const std::vector<Scenario>& scenarios, size_t min_native);

// Runs one scenario natively under the bounce owner and leaves the machine
// as the run ends, for a test's own assertions.
void run_native(const char* image, const Scenario& k);
// Runs it natively under the bounce owner with a deadline at the first
// native boundary at `pc24` and returns the PC the run yielded with; `at_yield`
// gets the registers at the yield. The interpreter then finishes the run.
uint32_t run_cut(const char* image, const Scenario& k, uint32_t pc24, CpuState* at_yield);
// The same as a native caller calls it, without a bounce owner (a callee's
// hand-over runs the interpreter up to its return).
void run_called(const char* image, const Scenario& k);

// ---- the harness machine (one implementation per machine) ----
// Loads the image, clears work RAM and the machine.
void machine_reset(const char* image);
// The ROM byte at a LoROM address, or nullptr outside the image.
uint8_t* machine_rom(uint32_t a24);
void machine_set_cart_kind(int kind);
// Save RAM seen by the bus (nullptr: none).
void machine_set_sram(uint8_t* sram, uint32_t size);
// What the comparison adds for the machine, and its name for messages.
std::vector<uint8_t> machine_io_state();
const char* machine_io_name();
// Clears what a previous run left in the machine's callbacks and hooks.
void machine_teardown();

}  // namespace harness
