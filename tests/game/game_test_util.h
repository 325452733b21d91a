// Running generated game functions on the execution core's fake machine:
// a clean CPU and work RAM, boundaries recorded (and DRAM refresh held off so
// that clock totals are the instructions' own), the game image's tables
// written into the fake cartridge, and JSR/JSL entries as a caller makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_functions.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "runtime/exec/contract/recomp_stack.h"
#include "tests/game/game_meta.h"
#include "tests/runtime/exec/fake_machine.h"

namespace gametest {

// The program's dispatch rows whose addresses lie in [first, last], in table
// order: one unit's rows as the program holds them.
inline std::vector<const DispatchEntry*> dispatch_rows_between(uint32_t first, uint32_t last) {
  std::vector<const DispatchEntry*> rows;
  for (uint32_t i = 0; i < recomp_main_dispatch_count; i++) {
    const uint32_t a = recomp_main_dispatch[i].address;
    if (a >= first && a <= last) rows.push_back(&recomp_main_dispatch[i]);
  }
  return rows;
}

// A unit's entry table: entry address -> the states ('0' to '3', M * 2 + X)
// that have a function.
using EntryTable = std::map<uint32_t, std::string>;

// The rows of run match the table one for one (address, flags 0, a function
// exactly in the listed states, the program's own row); gives the distinct
// functions seen.
inline std::set<RecompFn> expect_rows_match_table(const std::vector<const DispatchEntry*>& run,
                                                  const EntryTable& table) {
  std::set<RecompFn> functions;
  EXPECT_EQ(run.size(), table.size());
  auto want = table.begin();
  for (const DispatchEntry* r : run) {
    if (want == table.end()) break;
    SCOPED_TRACE(testing::Message() << std::hex << r->address);
    EXPECT_EQ(r->address, want->first);
    EXPECT_EQ(r->flags, 0);
    for (int v = 0; v < 4; v++) {
      const bool listed = want->second.find((char)('0' + v)) != std::string::npos;
      EXPECT_EQ(r->variants[v] != nullptr, listed) << "state " << v;
      if (r->variants[v]) functions.insert(r->variants[v]);
    }
    EXPECT_EQ(dispatch_row(r->address), r);
    ++want;
  }
  return functions;
}

// A unit's own run of rows is the program's, in the same order.
inline void expect_same_rows(const DispatchEntry* rows, uint32_t count, const std::vector<const DispatchEntry*>& run) {
  ASSERT_EQ(count, run.size());
  for (uint32_t i = 0; i < count; i++) {
    EXPECT_EQ(rows[i].address, run[i]->address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(rows[i].variants[v], run[i]->variants[v]);
  }
}

struct Mark {
  uint64_t master, cycles;
  std::string func;
};
inline std::vector<Mark> g_marks;

inline void mark_boundary(CpuState* c) {
  g_marks.push_back({c->master, c->cycles, recomp_current_func});
  dram_refresh_state_set(0, 0);
}

// Resets the machine: native mode, M = 0, X = 0, every other flag 0, DB = $7E,
// D = 0, S = $01F0, PB = 0; every deadline test asked; tier_down behaves as if
// the interpreter returned from the routine.
inline void reset_machine() {
  fake_reset();
  g_cpu.flag_e = 0;
  rh_unpack_p(&g_cpu, 0x00);
  g_cpu.db = 0x7E;
  g_cpu.d = 0;
  g_cpu.s = 0x01F0;
  g_cpu.pb = 0;
  g_exec_hot.deadline_from = 0;
  g_exec_hot.insn_hook_on = 1;
  cpu_insn_callback = mark_boundary;
  g_marks.clear();
  g_fake->tier_down_returns = true;
  // The interpreted rest of a routine returns at the widths the listing
  // gives for it (its after_call widths, else those it was called at).
  static const std::map<uint32_t, uint8_t> after_call = game_meta::after_call_widths(GAME_META_FILES);
  g_fake->return_widths = [](uint32_t entry24, uint8_t entry_mx) {
    auto it = after_call.find(entry24);
    return it == after_call.end() ? entry_mx : it->second;
  };
}

// LoROM offset of a ROM address in the fake cartridge.
inline uint8_t& rom(uint32_t a24) {
  uint32_t off = ((a24 >> 16) & 0x7F) * 0x8000 + (a24 & 0x7FFF);
  return g_fake->cart.rom[off % g_fake->cart.rom.size()];
}
inline void rom_word(uint32_t a24, uint16_t v) {
  rom(a24) = (uint8_t)v;
  rom(a24 + 1) = (uint8_t)(v >> 8);
}

inline uint16_t ram_word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
inline void set_ram_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// The script pointer at D + $17 and the stream bytes from p on (ROM from
// $8000, the work-RAM mirror below $2000; the low word wraps in the bank).
inline void put_script(uint32_t p, const std::vector<uint8_t>& bytes) {
  for (int i = 0; i < 3; i++) g_ram[(uint16_t)(g_cpu.d + 0x17 + i)] = (uint8_t)(p >> (8 * i));
  for (size_t i = 0; i < bytes.size(); i++) {
    uint16_t a = (uint16_t)(p + i);
    if (a >= 0x8000)
      rom((p & 0xFF0000) | a) = bytes[i];
    else if (a < 0x2000)
      g_ram[a] = bytes[i];
  }
}
inline uint32_t script_pointer() {
  uint16_t at = (uint16_t)(g_cpu.d + 0x17);
  return (uint32_t)g_ram[at] | g_ram[(uint16_t)(at + 1)] << 8 | g_ram[(uint16_t)(at + 2)] << 16;
}

// Enters fn as a JSR at $00:8000 would (return address $8002 pushed), with S
// as given before the push; the matching return leaves S at that value.
inline int32_t call_jsr(RecompFn fn, uint16_t s = 0x01F0) {
  g_ram[s] = 0x80;
  g_ram[(uint16_t)(s - 1)] = 0x02;
  g_cpu.s = (uint16_t)(s - 2);
  g_cpu.entry_kind = ENTRY_JSR;
  return fn(&g_cpu);
}

// Enters fn as a JSL at $0C:8000 would (return $0C:8003).
inline int32_t call_jsl(RecompFn fn, uint16_t s = 0x01F0) {
  g_ram[s] = 0x0C;
  g_ram[(uint16_t)(s - 1)] = 0x80;
  g_ram[(uint16_t)(s - 2)] = 0x03;
  g_cpu.s = (uint16_t)(s - 3);
  g_cpu.entry_kind = ENTRY_JSL;
  return fn(&g_cpu);
}

// The fake bridge's entries of one name.
inline std::vector<BridgeCall> calls_of(const std::string& name) {
  std::vector<BridgeCall> out;
  for (auto& c : g_fake->calls)
    if (c.name == name) out.push_back(c);
  return out;
}

// Where the routine handed over to the interpreter, in order.
inline std::vector<uint32_t> tier_targets() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("tier_down")) t.push_back(c.target);
  return t;
}

// E = 1, or S in $1FFB-$6004 after the caller's push, hands the whole
// routine to the interpreter at its entry with nothing charged; S = $1FFA
// runs past the entry. `setup` prepares each run; `always`: the routine hands
// over at its entry anyway.
inline void expect_entry_hand_overs(RecompFn fn, uint32_t entry, const std::function<void()>& setup,
                                    bool always = false) {
  SCOPED_TRACE(testing::Message() << std::hex << entry);
  struct Run {
    uint16_t s;  // before the call's push
    uint8_t e;
    bool at_entry;
  } runs[] = {{0x01F0, 1, true}, {0x1FFD, 0, true}, {0x6006, 0, true}, {0x1FFC, 0, false}};
  for (const Run& r : runs) {
    reset_machine();
    g_cpu.flag_e = r.e;
    setup();
    call_jsr(fn, r.s);
    auto t = calls_of("tier_down");
    const bool at_entry = !t.empty() && t[0].site == entry;
    EXPECT_EQ(at_entry, r.at_entry || always) << "s " << r.s << " e " << int(r.e);
    if (at_entry) {
      EXPECT_EQ(g_cpu.cycles, 0u);
    }
  }
}

// PC of the only tier-down so far, or -1 when none happened.
inline long tier_pc() {
  auto t = calls_of("tier_down");
  if (t.empty()) return -1;
  EXPECT_EQ(t.size(), 1u);
  return (long)t[0].site;
}

inline long yield_pc() {
  auto y = calls_of("recomp_yield");
  if (y.empty()) return -1;
  return (long)y[0].target;
}

// The flag bytes of state v (M * 2 + X), every other flag clear.
inline void enter_width_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

inline bool table_has(const EntryTable& table, uint32_t entry, int v) {
  auto it = table.find(entry);
  return it != table.end() && it->second.find((char)('0' + v)) != std::string::npos;
}

// The name a function of a 24-bit entry registers in state v.
inline std::string function_name(uint32_t entry, int v) {
  char name[32];
  std::snprintf(name, sizeof name, "bank_%02X_%04X_M%dX%d", (unsigned)(entry >> 16), (unsigned)(entry & 0xFFFF), v >> 1,
                v & 1);
  return name;
}

// Every function of the table registers its own name and yields at its entry
// when the first boundary is due, with its frame popped before the yield.
inline void expect_functions_register_their_names(const EntryTable& table) {
  for (const auto& [entry, states] : table)
    for (char s : states) {
      const int v = s - '0';
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = (uint8_t)(entry >> 16);
      enter_width_state(v);
      g_fake->deadline_at = 1;
      const DispatchEntry* r = dispatch_row(entry);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, function_name(entry, v));
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The rows of a table that have no function.
inline std::vector<uint32_t> interpreter_rows(const EntryTable& table) {
  std::vector<uint32_t> rows;
  for (const auto& [entry, states] : table)
    if (states.empty()) rows.push_back(entry);
  return rows;
}

// Dispatch to a row without a function, in any state, goes to the
// interpreter without running native code.
template <typename Rows>
inline void expect_rows_never_run_native_code(const Rows& interpreter_rows) {
  for (uint32_t a : interpreter_rows)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " state " << v);
      reset_machine();
      enter_width_state(v);
      EXPECT_EQ(dispatch_has_native(&g_cpu, a), 0);
      EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, (uint16_t)a), 0);
      auto gone = calls_of("interp_indirect_goto");
      ASSERT_EQ(gone.size(), 1u);
      EXPECT_EQ(gone[0].target, a);
      EXPECT_EQ(g_cpu.pb, (uint8_t)(a >> 16));
      EXPECT_TRUE(g_marks.empty());
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

// A unit's aliases listed in the order of its entry table, keyed by entry.
template <size_t N>
inline std::map<uint32_t, RecompAliasFn> aliases_by_entry(const EntryTable& table, const RecompAliasFn (&aliases)[N]) {
  EXPECT_EQ(table.size(), N);
  std::map<uint32_t, RecompAliasFn> out;
  size_t i = 0;
  for (const auto& [entry, states] : table)
    if (i < N) out[entry] = aliases[i++];
  return out;
}

// A void alias in a state without a function runs its entry in the
// interpreter (whatever PB holds) and answers 0; in a state with one it runs
// that function, for the entries `run_native` picks (a routine whose whole
// run a structure test cannot set up is left to its own tests). `setup`
// prepares each run after the reset.
inline void expect_aliases_pick_the_variant_or_the_interpreter(
    const std::map<uint32_t, RecompAliasFn>& aliases, const EntryTable& table,
    const std::function<bool(uint32_t)>& run_native, const std::function<void()>& setup = [] {}) {
  for (const auto& [entry, alias] : aliases)
    for (int v = 0; v < 4; v++) {
      const bool native = table_has(table, entry, v);
      if (native && !run_native(entry)) continue;
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      setup();
      enter_width_state(v);
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (native) {
        ASSERT_FALSE(g_marks.empty());
        EXPECT_EQ(g_marks[0].func, function_name(entry, v));
        EXPECT_TRUE(fb.empty());
        continue;
      }
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, entry);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

}  // namespace gametest
