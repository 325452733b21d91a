// The calls of the value entries, the body, the handler entries, the
// formulas, the record word fetch and the record byte accessors on the
// execution core's fake machine: each call site binds the callee's native
// function for the widths of the moment (M = 1, X = 0, or M = 0, X = 0 for
// the selector) and otherwise hands the callee to the interpreter, with its
// own PC as the site and the size of its return address.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

void enter(uint8_t p) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = 0x7E;
  g_cpu.d = 0x0400;
  rh_unpack_p(&g_cpu, p);
  // Interpreted callees return at once.
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

bool ran(const char* fn) {
  for (const Mark& m : g_marks)
    if (m.func == fn) return true;
  return false;
}

TEST(Unit02_9800Routines, CallsOutsideM1X0GoThroughTheInterpreter) {
  struct Case {
    RecompFn fn;
    uint32_t target, site, size;
    const char* native;  // the callee's function when M = 1, X = 0
    const char* m0x0 = nullptr;  // and when M = 0, X = 0, if it has one
    // A call after an earlier one: entered at other widths, the routine
    // hands over here, after the earlier call comes back at those widths.
    uint32_t handed_over = 0;
  } cases[] = {
      {bank_02_9812_M1X0, 0x029904, 0x9819, 2, "bank_02_9904_M1X0"},
      {bank_02_9820_M1X0, 0x029904, 0x9827, 2, "bank_02_9904_M1X0"},
      {bank_02_9836_M1X0, 0x029904, 0x983D, 2, "bank_02_9904_M1X0"},
      {bank_02_97FF_M1X0, 0x029904, 0x980A, 2, "bank_02_9904_M1X0"},
      {bank_02_9895_M1X0, 0x028F2F, 0x98B0, 2, "bank_02_8F2F_M1X0", "bank_02_8F2F_M0X0"},
      {bank_02_9895_M1X0, 0x009783, 0x98F1, 3, "bank_00_9783_M1X0", nullptr, 0x0298B3},
      {bank_02_9904_M1X0, 0x009726, 0x990E, 3, "bank_00_9726_M1X0"},
      {bank_02_999D_M1X0, 0x028F2F, 0x999E, 2, "bank_02_8F2F_M1X0", "bank_02_8F2F_M0X0"},
      {bank_02_99C4_M1X0, 0x028F2F, 0x99C5, 2, "bank_02_8F2F_M1X0", "bank_02_8F2F_M0X0"},
      {bank_02_9AA5_M1X0, 0x029A8B, 0x9AA5, 2, "bank_02_9A8B_M1X0"},
      {bank_02_9AD2_M0X0, 0x028F22, 0x9AD3, 2, "bank_02_8F22_M1X0", "bank_02_8F22_M0X0"},
      {bank_02_9B34_M1X0, 0x029ADA, 0x9B34, 2, "bank_02_9ADA_M1X0"},
      {bank_02_9DF8_M1X0, 0x028F2F, 0x9DF9, 2, "bank_02_8F2F_M1X0", "bank_02_8F2F_M0X0"},
      {bank_02_9E0A_M1X0, 0x028F2F, 0x9E0B, 2, "bank_02_8F2F_M1X0", "bank_02_8F2F_M0X0"},
      {bank_02_9E12_M1X0, 0x028F2F, 0x9E13, 2, "bank_02_8F2F_M1X0", "bank_02_8F2F_M0X0"},
      {bank_02_9E5A_M1X0, 0x0096E4, 0x9E6C, 3, "bank_00_96E4_M1X0", "bank_00_96E4_M0X0"},
  };
  for (const Case& c : cases)
    for (uint8_t p : {0x20, 0x30, 0x00, 0x10}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.target << " site " << c.site << " p " << (int)p);
      enter(p);
      g_ram[0x048B] = 2;
      EXPECT_EQ(call_jsr(c.fn), 0);
      bool found = false;
      for (const BridgeCall& k : calls_of("interp_call"))
        if (k.target == c.target && k.site == c.site) {
          found = true;
          EXPECT_EQ(k.extra, c.size);
        }
      const bool native = p == 0x20 || (p == 0x00 && c.m0x0);
      if (c.handed_over && p != 0x20) {
        EXPECT_FALSE(found);
        EXPECT_EQ(tier_targets(), std::vector<uint32_t>{c.handed_over});
        EXPECT_EQ(g_cpu.s, 0x01F0);
        continue;
      }
      EXPECT_EQ(found, !native);
      EXPECT_EQ(ran(c.native), p == 0x20);
      if (c.m0x0) {
        EXPECT_EQ(ran(c.m0x0), p == 0x00);
      }
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// $97D9 sets M and clears X itself: its call of $9964 is native whatever
// the caller's widths.
TEST(Unit02_9800Routines, TheChoiceCallsTheSameSideTestNatively) {
  for (uint8_t p : {0x20, 0x30, 0x00, 0x10}) {
    SCOPED_TRACE(p);
    enter(p);
    g_ram[0x048B] = 2;
    g_ram[0x048D] = 5;
    EXPECT_EQ(call_jsr(bank_02_97D9_M1X0), 0);
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_TRUE(ran("bank_02_9964_M1X0"));
    EXPECT_TRUE(ran("bank_02_988E_M1X0"));
    EXPECT_EQ(g_ram[0x04B7], 0x64);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The scaled sums, the tenth step and the product from its first entry fix
// their widths before their calls: every call is native whatever the caller's widths.
TEST(Unit02_9800Routines, TheRoutinesThatSetTheirWidthsCallNatively) {
  struct Case {
    RecompFn fn;
    std::vector<const char*> callees;
  } cases[] = {
      {bank_02_9AAE_M1X0, {"bank_02_9AD2_M0X0", "bank_02_8F22_M0X0", "bank_02_9B02_M0X0"}},
      {bank_02_9ADA_M1X0, {"bank_02_9AD2_M0X0", "bank_02_8F22_M0X0", "bank_02_9B02_M0X0"}},
      {bank_02_9B02_M0X0, {"bank_00_96E4_M0X0"}},
      {bank_02_9E36_M1X0,
       {"bank_02_8F22_M1X0", "bank_02_8F2F_M1X0", "bank_00_96B3_M1X0", "bank_00_96E4_M1X0", "bank_02_9727_M1X0"}},
  };
  for (const Case& c : cases)
    for (uint8_t p : {0x20, 0x30, 0x00, 0x10}) {
      SCOPED_TRACE(testing::Message() << c.callees[0] << " p " << (int)p);
      enter(p);
      g_ram[0x048B] = 2;
      g_ram[0x048D] = 5;
      g_ram[0x043B] = 0x44;  // the tenth step divides
      EXPECT_EQ(call_jsr(c.fn), 0);
      EXPECT_TRUE(calls_of("interp_call").empty());
      for (const char* callee : c.callees) EXPECT_TRUE(ran(callee)) << callee;
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

}  // namespace
