// The checks a unit's structure test makes on the fake machine from its
// entry table: each function registers its name, each void alias picks its
// variant or the interpreter, and the rows without a function never run
// native code.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "tests/game/game_test_util.h"

namespace gametest {

inline void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

inline std::string variant_name(uint32_t entry, int v) {
  char name[32];
  std::snprintf(name, sizeof name, "bank_%02X_%04X_M%dX%d", entry >> 16, entry & 0xFFFF, v >> 1, v & 1);
  return name;
}

// A deadline at the first boundary: each function yields at its entry with
// its own name marked and no frame left.
inline void expect_functions_register_their_names(const EntryTable& table) {
  for (const auto& [entry, states] : table)
    for (char s : states) {
      const int v = s - '0';
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = (uint8_t)(entry >> 16);
      enter_state(v);
      g_fake->deadline_at = 1;
      EXPECT_EQ(dispatch_row(entry)->variants[v](&g_cpu), RECOMP_YIELD);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, variant_name(entry, v));
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The aliases choose by M * 2 + X: a state with a function runs it (DB $7E,
// cleared memory; interpreted callees return at once), any other state the
// interpreter, with nothing run natively.
inline void expect_aliases_pick_the_variant_or_the_interpreter(const std::map<uint32_t, RecompAliasFn>& aliases,
                                                               const EntryTable& table) {
  for (const auto& [entry, alias] : aliases)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      const bool native = table.at(entry).find((char)('0' + v)) != std::string::npos;
      reset_machine();
      g_cpu.pb = (uint8_t)(entry >> 16);
      g_cpu.db = 0x7E;
      enter_state(v);
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (native) {
        ASSERT_FALSE(g_marks.empty());
        EXPECT_EQ(g_marks[0].func, variant_name(entry, v));
        EXPECT_TRUE(fb.empty());
        continue;
      }
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, entry);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

// Dispatch to a row without a function goes to the interpreter.
inline void expect_interpreter_rows_never_run_native_code(const EntryTable& table) {
  for (const auto& [a, states] : table) {
    if (!states.empty()) continue;
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " state " << v);
      reset_machine();
      enter_state(v);
      EXPECT_EQ(dispatch_has_native(&g_cpu, a), 0);
      EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, a), 0);
      auto gone = calls_of("interp_indirect_goto");
      ASSERT_EQ(gone.size(), 1u);
      EXPECT_EQ(gone[0].target, a);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
  }
}

}  // namespace gametest
