// The unit $00:9800-$9FFF as generated: its dispatch rows in the program's
// table, the names its functions register, its void aliases.
#include <cstdio>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Lists the 41 entries that must have native code: 5 named ones, 32 from the loop (0x99C0 to
// 0x9A1D in steps of 3, both ends included) and 4 more. 0x99EA comes from the loop.
std::vector<uint32_t> expected_native() {
  std::vector<uint32_t> v = {0x9891, 0x98F1, 0x9994, 0x9998, 0x99BD};
  for (uint32_t a = 0x99C0; a <= 0x9A1D; a += 3) v.push_back(a);
  for (uint32_t a : {0x9B8A, 0x9CEF, 0x9CF0, 0x9DBD}) v.push_back(a);
  return v;
}
// Rows that exist in the table but hold no native variant. The set must stay disjoint from
// expected_native(): 41 + 9 gives the 50 rows asserted below.
const std::set<uint32_t> kInterpOnly = {0x9AEC, 0x9B02, 0x9B2F, 0x9B45, 0x9B59,
                                        0x9BA4, 0x9BC4, 0x9D6B, 0x9D75};

class UnitStructure : public ::testing::Test {
 protected:
  // The tests share global machine state such as g_cpu and g_fake, so each one starts from a
  // reset; loops that run code per case reset again themselves.
  void SetUp() override { reset_machine(); }
};

TEST_F(UnitStructure, RowsMatchTheEntryTable) {
  // The whole table is sorted with unique addresses.
  ASSERT_GT(recomp_main_dispatch_count, 0u);
  for (uint32_t i = 1; i < recomp_main_dispatch_count; i++)
    ASSERT_LT(recomp_main_dispatch[i - 1].address, recomp_main_dispatch[i].address);

  const std::vector<const DispatchEntry*> run = dispatch_rows_between(0x009800, 0x009FFF);
  // An ASSERT, because front() and back() below need a run that is not empty.
  ASSERT_EQ(run.size(), 50u);
  EXPECT_EQ(run.front()->address, 0x009891u);
  EXPECT_EQ(run.back()->address, 0x009DBDu);

  const std::vector<uint32_t> listed = expected_native();
  std::set<uint32_t> native(listed.begin(), listed.end());
  ASSERT_EQ(native.size(), 41u);
  // Collects distinct function pointers, so two rows sharing one function would make the final
  // count fall short.
  std::set<RecompFn> functions;
  for (const DispatchEntry* r : run) {
    uint16_t a = (uint16_t)r->address;
    SCOPED_TRACE(a);
    EXPECT_EQ(r->flags, 0);
    // Variants are indexed by M * 2 + X, so slots 1 and 3 are the X = 1 forms, which no row of
    // this unit has.
    EXPECT_EQ(r->variants[1], nullptr);
    EXPECT_EQ(r->variants[3], nullptr);
    if (kInterpOnly.count(a)) {
      EXPECT_EQ(r->variants[0], nullptr);
      EXPECT_EQ(r->variants[2], nullptr);
      continue;
    }
    // The 50 rows have distinct addresses and each must be in one of the two lists, which hold 50
    // addresses together, so passing for every row also proves that no listed entry is absent.
    ASSERT_TRUE(native.count(a));
    ASSERT_NE(r->variants[0], nullptr);
    functions.insert(r->variants[0]);
    // The one entry with native code for M = 1 as well as M = 0.
    if (a == 0x99EA) {
      ASSERT_NE(r->variants[2], nullptr);
      functions.insert(r->variants[2]);
    } else {
      EXPECT_EQ(r->variants[2], nullptr);
    }
    EXPECT_EQ(dispatch_row(r->address), r);
  }
  // 41 functions for M = 0 plus the M = 1 function of 0x99EA.
  EXPECT_EQ(functions.size(), 42u);

  // The unit's own run of rows is the same run.
  ASSERT_EQ(bank_00_9800_row_count, 50u);
  for (uint32_t i = 0; i < 50; i++) {
    EXPECT_EQ(bank_00_9800_rows[i].address, run[i]->address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(bank_00_9800_rows[i].variants[v], run[i]->variants[v]);
  }
  // A row without variants is still found by lookup, while an address without a row gives a null
  // pointer; the last test shows how dispatch treats the two.
  EXPECT_EQ(dispatch_row(0x009AEC)->variants[0], nullptr);
  EXPECT_EQ(dispatch_row(0x009AED), nullptr);
}

// Every function registers its own name: bank_00_AAAA_MmX0.
TEST_F(UnitStructure, FunctionsRegisterTheirNames) {
  for (uint32_t i = 0; i < bank_00_9800_row_count; i++) {
    const DispatchEntry& r = bank_00_9800_rows[i];
    for (int v : {0, 2}) {
      if (!r.variants[v]) continue;
      reset_machine();
      // P has to match the variant called directly: 0x20 sets M alone, which is slot 2.
      rh_unpack_p(&g_cpu, v == 2 ? 0x20 : 0x00);
      g_fake->deadline_at = 1;  // the first boundary yields
      EXPECT_EQ(r.variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      // v >> 1 turns the slot into M, so slot 2 of 0x99EA gives bank_00_99EA_M1X0.
      std::snprintf(want, sizeof want, "bank_00_%04X_M%dX0", r.address & 0xFFFF, v >> 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      // Yielding at the first boundary must leave the function's own entry as the address to
      // resume at, with nothing left on the recomp stack.
      EXPECT_EQ(yield_pc(), (long)r.address);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
  }
}

// The unit's P helpers are rh_unpack_p and rh_pack_p (on c->p).
TEST_F(UnitStructure, UnpackSetsTheFlagBytesAndClearsTheIndexHighBytes) {
  struct Case {
    uint8_t p;
    uint16_t x, y;  // after
    uint8_t n, v, m, xf, d, i, z, c;
  } cases[] = {
      {0x30, 0x0034, 0x0080, 0, 0, 1, 1, 0, 0, 0, 0},
      {0x20, 0x1234, 0xFF80, 0, 0, 1, 0, 0, 0, 0, 0},
      {0x10, 0x0034, 0x0080, 0, 0, 0, 1, 0, 0, 0, 0},
      {0x00, 0x1234, 0xFF80, 0, 0, 0, 0, 0, 0, 0, 0},
      {0xCF, 0x1234, 0xFF80, 1, 1, 0, 0, 1, 1, 1, 1},
      {0xFF, 0x0034, 0x0080, 1, 1, 1, 1, 1, 1, 1, 1},
  };
  for (const Case& k : cases) {
    // The same results are expected for both values of E: it neither forces M and X to 1 nor gets
    // changed.
    for (uint8_t e : {0, 1}) {
      SCOPED_TRACE(testing::Message() << std::hex << "p=" << (int)k.p << " e=" << (int)e);
      // All flags start at 1, so a helper that only sets bits and never clears them fails on the
      // cases with zeros.
      g_cpu.flag_n = g_cpu.flag_v = g_cpu.flag_m = g_cpu.flag_x = 1;
      g_cpu.flag_d = g_cpu.flag_i = g_cpu.flag_z = g_cpu.flag_c = 1;
      g_cpu.flag_e = e;
      // A keeps its high byte even when M is set; only X and Y are cut, and only by the X flag.
      g_cpu.a = 0xABCD;
      g_cpu.x = 0x1234;
      g_cpu.y = 0xFF80;
      rh_unpack_p(&g_cpu, k.p);
      EXPECT_EQ(g_cpu.p, k.p);
      EXPECT_EQ(g_cpu.x, k.x);
      EXPECT_EQ(g_cpu.y, k.y);
      EXPECT_EQ(g_cpu.a, 0xABCD);
      EXPECT_EQ(g_cpu.flag_e, e);
      const uint8_t got[8] = {g_cpu.flag_n, g_cpu.flag_v, g_cpu.flag_m, g_cpu.flag_x,
                              g_cpu.flag_d, g_cpu.flag_i, g_cpu.flag_z, g_cpu.flag_c};
      const uint8_t want[8] = {k.n, k.v, k.m, k.xf, k.d, k.i, k.z, k.c};
      // The arrays run from N down to C, so index b is bit 7 - b of P.
      for (int b = 0; b < 8; b++) EXPECT_EQ(got[b], want[b]) << "flag bit " << 7 - b;
    }
  }
}

// E has no bit in the result: the first two cases differ only in E and both give 0x80 + 0x02 +
// 0x01 = 0x83.
TEST_F(UnitStructure, PackBuildsPFromTheFlagBytes) {
  struct Case {
    uint8_t n, v, m, x, d, i, z, c, e;
    uint8_t p;
  } cases[] = {
      {1, 0, 0, 0, 0, 0, 1, 1, 0, 0x83}, {1, 0, 0, 0, 0, 0, 1, 1, 1, 0x83},
      {0, 1, 1, 1, 1, 1, 0, 0, 1, 0x7C}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0x00},
      // A byte that is not 0 counts as set.
      {2, 0, 0, 0x80, 0, 0, 0, 0xFF, 0, 0x91},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "p=" << (int)k.p);
    g_cpu.flag_n = k.n, g_cpu.flag_v = k.v, g_cpu.flag_m = k.m, g_cpu.flag_x = k.x;
    g_cpu.flag_d = k.d, g_cpu.flag_i = k.i, g_cpu.flag_z = k.z, g_cpu.flag_c = k.c;
    g_cpu.flag_e = k.e;
    EXPECT_EQ(rh_pack_p(&g_cpu), k.p);
  }
  // Unpacking and packing again gives the byte back.
  rh_unpack_p(&g_cpu, 0xA5);
  EXPECT_EQ(rh_pack_p(&g_cpu), 0xA5);
}

// The void aliases pick the variant by M * 2 + X, else the interpreter.
TEST_F(UnitStructure, AliasesPickTheVariantOrTheInterpreter) {
  struct Case {
    RecompAliasFn alias;
    uint32_t entry;
    uint8_t p;
    bool native;
  } cases[] = {
      {bank_00_99EA, 0x99EA, 0x00, true},  {bank_00_99EA, 0x99EA, 0x20, true},
      {bank_00_99EA, 0x99EA, 0x10, false}, {bank_00_99EA, 0x99EA, 0x30, false},
      {bank_00_9891, 0x9891, 0x00, true},  {bank_00_9891, 0x9891, 0x10, false},
      {bank_00_9891, 0x9891, 0x20, false}, {bank_00_9891, 0x9891, 0x30, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " p=" << (int)k.p);
    reset_machine();
    rh_unpack_p(&g_cpu, k.p);
    // Set after the unpack, which would clear the high bytes of both registers in the cases with X
    // set.
    g_cpu.y = 0x1000;
    g_cpu.x = 0x1100;
    g_cpu.entry_kind = ENTRY_DISPATCH;
    EXPECT_EQ(k.alias(&g_cpu), 0);
    auto fb = calls_of("interp_alias_fallback");
    // Exactly one path may run: native code records instruction addresses in insn_pcs, the
    // fallback records one call and no instructions.
    if (k.native) {
      EXPECT_TRUE(fb.empty());
      EXPECT_FALSE(g_fake->insn_pcs.empty());
    } else {
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, k.entry);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
  }
}

TEST_F(UnitStructure, AliasAbortsOnALeakedYield) {
  // The statement runs in a child process, so it does its own setup and leaves this process
  // unchanged. P = 0x30 selects the empty slot 3, so the alias takes the fallback, whose result is
  // forced to RECOMP_YIELD.
  EXPECT_DEATH(
      {
        reset_machine();
        rh_unpack_p(&g_cpu, 0x30);
        g_fake->interp_result = RECOMP_YIELD;
        bank_00_9891(&g_cpu);
      },
      "\\[recomp\\] non-local-return SKIP_1073741824 leaked past void alias bank_00_9891");
}

// A row without variants continues in the interpreter; an address without a
// row only sets S.
TEST_F(UnitStructure, DispatchToRowsWithoutVariants) {
  g_cpu.s = 0x01E0;
  // The interpreter's result must come back unchanged.
  EXPECT_EQ(dispatch_call(&g_cpu, 0x009AEC, 0x01F2, 0x8000), g_fake->interp_result);
  auto g = calls_of("interp_indirect_goto");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].target, 0x009AECu);

  // Drops the call recorded above, so that the empty call list at the end speaks for the second
  // dispatch alone.
  reset_machine();
  g_cpu.s = 0x01E0;
  EXPECT_EQ(dispatch_call(&g_cpu, 0x009AED, 0x01F2, 0x8000), 0);
  // S moves from 0x01E0 to the third argument of dispatch_call.
  EXPECT_EQ(g_cpu.s, 0x01F2);
  EXPECT_TRUE(g_fake->calls.empty());
}

}  // namespace
