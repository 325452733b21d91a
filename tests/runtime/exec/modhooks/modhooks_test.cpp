// Mod hooks and mod operands on the machine (test images through the
// interpreter bridge): arming through the pre-opcode table with the $80
// mirror, the hooks' contract, declared return targets, the registry, and
// operand overrides from declaration to an interpreted immediate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/modhooks/modhooks.h"
#include "tests/runtime/console/run_frame_child.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

// The hook tests work at three levels: registering and arming, seen through the pre-opcode table;
// mod_hook_invoke called directly on a local CpuState; and whole fields of interpreted code. This
// helper counts how often the mod hook dispatcher is listed at an address, which shows whether
// hooks share an entry. Programs stay registered from test to test, so hook and enable arrays are
// static and hook counts are compared with an earlier reading or a lower bound. Hooks are plain
// functions without captures, so g_calls and g_return carry data between them and the tests.
int table_entries(uint32_t address) {
  PreOpcodeHook fns[64];
  const int n = hook_table_collect(address, fns, nullptr);
  return (int)std::count(fns, fns + n, mod_hook_dispatch);
}

uint32_t g_calls;
// Returning 0 asks for no change of PC.
uint32_t count_and_continue(CpuState*, uint32_t, uintptr_t, uintptr_t) {
  g_calls++;
  return 0;
}

TEST(ModHookTest, DisarmKeepsASiteAnotherArmedHookListsThroughTheMirror) {
  // "both" lists the site in bank $00 and its mirror in bank $80, "mirror" only the latter, so the
  // two hooks overlap on one physical site.
  static const ModHook hooks[] = {
      {count_and_continue, "both", {0x008230, 0x808230}, 2, nullptr, 0, 0},
      {count_and_continue, "mirror", {0x808230}, 1, nullptr, 0, 1},
  };
  static uint8_t enable[2];
  ASSERT_EQ(mod_hook_program_register(hooks, 2, enable), 1);
  EXPECT_EQ(mod_hook_program_register(hooks, 2, enable), 1) << "already registered";
  EXPECT_EQ(mod_hook_program_register(nullptr, 2, enable), 0);
  EXPECT_EQ(mod_hook_program_register(hooks, 2, nullptr), 0);

  // Enabling goes by the exact address a hook lists, so the mirror address doesn't count as a
  // match here.
  EXPECT_EQ(mod_hook_set_enabled(0x008230, 1), 1);  // arms "both" only
  EXPECT_EQ(table_entries(0x008230), 1);
  EXPECT_EQ(mod_hook_set_enabled(0x808230, 1), 1);  // "both" again and "mirror"
  EXPECT_TRUE(mod_hook_armed_at(0x808230));
  EXPECT_EQ(mod_hook_set_enabled(0x123456, 1), 0);

  // Disarming "both" leaves the entry "mirror" still needs, at either address.
  ASSERT_EQ(mod_hook_set_enabled(0x008230, 0), 1);
  EXPECT_EQ(enable[0], 0);
  EXPECT_EQ(enable[1], 1);
  EXPECT_EQ(table_entries(0x008230), 1);
  // The table treats both banks as one site, but this query looks for an armed hook that lists
  // this very address, and only the disarmed "both" does.
  EXPECT_FALSE(mod_hook_armed_at(0x008230));
  EXPECT_TRUE(mod_hook_armed_at(0x808230));
  mod_hook_disarm_all();
  EXPECT_EQ(table_entries(0x008230), 0);
  EXPECT_EQ(enable[1], 0);
  // Disarming clears the enable flags but leaves the programs registered.
  EXPECT_GE(mod_hook_count(), 2u);
}

// Hooks that break the contract one way each.
uint32_t rep30(CpuState* c, uint32_t, uintptr_t, uintptr_t) {
  // Widens the registers and then loads an index value that doesn't fit in 8 bits, so restoring
  // the flags alone would leave a stale high byte in X.
  c->flag_m = c->flag_x = 0;
  c->x = 0x1234;
  return 0;
}
uint32_t pull_s(CpuState* c, uint32_t, uintptr_t, uintptr_t) {
  // Moves S as if three bytes had been pulled, the size of a long return address.
  c->s = (uint16_t)(c->s + 3);
  return 0;
}
uint32_t jump_pb(CpuState* c, uint32_t, uintptr_t, uintptr_t) {
  c->pb = 0x7E;
  return 0;
}
uint32_t sep20(CpuState* c, uint32_t, uintptr_t, uintptr_t) {
  g_calls++;
  // Makes A 8-bit; the machine test arms this in a loop that depends on 16-bit counting.
  c->flag_m = 1;
  return 0;
}
uint32_t wide_index(CpuState* c, uint32_t, uintptr_t, uintptr_t) {
  c->x = 0xAB12;  // with X 8-bit the high byte must stay 0
  c->flag_c = 1;
  return 0;
}

TEST(ModHookTest, ContractViolationsAreCorrectedAndReportedOncePerHook) {
  struct Case {
    ModHook hook;
    const char* text;
  } cases[] = {
      {{rep30, "rep30", {0x008000}, 1, nullptr, 0, 0}, "changed M, X or E"},
      {{pull_s, "pull_s", {0x008000}, 1, nullptr, 0, 0}, "changed S"},
      {{jump_pb, "jump_pb", {0x008000}, 1, nullptr, 0, 0}, "changed PB"},
  };
  for (Case& c : cases) {
    CpuState cpu{};
    cpu.flag_m = cpu.flag_x = 1;
    cpu.s = 0x01F0;
    cpu.pb = 0x00;
    // Both rounds must correct the CPU state, but only the first may print.
    for (int round = 0; round < 2; round++) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(mod_hook_invoke(&cpu, &c.hook, 0x008000, 0, 0), 0u);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(cpu.flag_m, 1);
      EXPECT_EQ(cpu.flag_x, 1);
      EXPECT_EQ(cpu.s, 0x01F0);
      EXPECT_EQ(cpu.pb, 0x00);
      // With the 8-bit index width restored, the high byte of $1234 has to be gone.
      EXPECT_EQ(cpu.x >> 8, 0);
      const std::string line = std::string("[mod_hook] ") + c.hook.name +
                               " at $008000 broke its contract: " + c.text + " (corrected; reported once)\n";
      EXPECT_EQ(err, round == 0 ? line : "") << c.hook.name << " round " << round;
    }
  }
  // A legal change of X's low byte and a flag: p follows the flag bytes.
  ModHook legal = {wide_index, "legal", {0x008000}, 1, nullptr, 0, 0};
  CpuState cpu{};
  cpu.flag_x = 1;
  testing::internal::CaptureStderr();
  mod_hook_invoke(&cpu, &legal, 0x008000, 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(cpu.x, 0x12);
  // p started at 0 and only flag bytes were set, so $10 for X plus $01 for C shows that p was
  // rebuilt from them.
  EXPECT_EQ(cpu.p, 0x11);  // X and C
}

uint32_t g_return;
uint32_t return_it(CpuState*, uint32_t, uintptr_t, uintptr_t) { return g_return; }

TEST(ModHookTest, OnlyDeclaredTargetsInTheSitesBankAreAccepted) {
  // Targets are 16-bit; the bank is supplied by the PC at which the hook fired.
  static const uint16_t targets[] = {0x9000, 0x9100};
  ModHook hook = {return_it, "targets", {0x008230}, 1, targets, 2, 0};
  // The order matters because a bad return is reported once per hook: the third case uses up the
  // report, so the fourth is rejected silently. In the second case $009100 returned at $808230 is
  // accepted as $809100, while $019000 fails although its low 16 bits are declared.
  const struct {
    uint32_t returned, pc24, expected;
    bool reported;
  } cases[] = {
      {0x009000, 0x008230, 0x009000, false},
      {0x009100, 0x808230, 0x809100, false},  // the hooked PC's bank
      {0x019000, 0x008230, 0, true},           // declared, but another bank
      {0x009002, 0x008230, 0, false},          // undeclared: reported once already
      {0x000000, 0x008230, 0, false},
  };
  CpuState cpu{};
  for (const auto& c : cases) {
    g_return = c.returned;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mod_hook_invoke(&cpu, &hook, c.pc24, 0, 0), c.expected) << std::hex << c.returned;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("returned a PC that is not a declared mod_hook_target") != std::string::npos, c.reported)
        << std::hex << c.returned << err;
  }
}

TEST(ModHookTest, TheSeventeenthProgramIsRefused) {
  // A child process is used because a full registry would make later tests fail to register their
  // own programs.
  const ChildResult r = run_in_child([] {
    static ModHook hooks[17];
    static uint8_t enable[17];
    for (int i = 0; i < 17; i++) hooks[i] = {count_and_continue, "h", {0x008000}, 1, nullptr, 0, 0};
    // Earlier cases of this process registered programs of their own: the
    // registry fills up somewhere in the seventeen, and stays full.
    const uint32_t before = mod_hook_count();
    int ok = 0;
    for (int i = 0; i < 17; i++) ok += mod_hook_program_register(&hooks[i], 1, &enable[i]);
    // Seventeen successes would mean that no limit applied, and none would mean that there was no
    // room to begin with. The different exit codes tell which check failed.
    if (ok == 17 || ok == 0) return 10;
    if (mod_hook_count() != before + (uint32_t)ok) return 11;
    // Once one program is refused the rest are too, so the last entry belongs to the last success:
    // with one program registered earlier, 15 fit and the last is hooks[14]. One past the end must
    // give null.
    return mod_hook_at(mod_hook_count() - 1) == &hooks[ok - 1] && !mod_hook_at(mod_hook_count()) ? 0 : 12;
  });
  EXPECT_EQ(r.status, 0);
  const std::string line = "[mod_hook] program registry full (16); a program's 1 hooks can never be armed\n";
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
}

// The address of a byte pattern in a LoROM test image's bank $00.
uint32_t find(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& bytes) {
  // Returns the first match, or 0, which no ROM address in this range can be. A match at file
  // offset 0x123 gives $8123.
  auto it = std::search(rom.begin(), rom.end(), bytes.begin(), bytes.end());
  return it == rom.end() ? 0 : 0x8000u + (uint32_t)(it - rom.begin());
}

TEST(ModHookMachineTest, AnArmedHookFiresInInterpretedCode) {
  const std::vector<uint8_t> rom = fd::image("fd_busy");
  const uint32_t main = find(rom, {0xE6, 0x10, 0x80, 0xFC});  // inc MAIN_COUNT; bra main
  ASSERT_NE(main, 0u);
  static ModHook hooks[1];
  // Filled at run time because the hooked address comes from the search above.
  hooks[0] = {sep20, "busy", {main}, 1, nullptr, 0, 0};
  static uint8_t enable[1];
  ASSERT_EQ(mod_hook_program_register(hooks, 1, enable), 1);
  ASSERT_TRUE(fd::start(rom));
  // One field runs unhooked, so the program is past its start-up when the hook is armed.
  fd::field();
  ASSERT_TRUE(mod_hook_set_enabled(main, 1));
  g_calls = 0;
  testing::internal::CaptureStderr();
  fd::field();
  const std::string err = testing::internal::GetCapturedStderr();
  const uint32_t passes = fd::wram16(0x10);
  mod_hook_set_enabled(main, 0);
  fd::stop();
  // The hook fires on each pass of the main loop, so one field must give many calls.
  EXPECT_GT(g_calls, 100u);
  EXPECT_GT(passes, 1000u) << "A stayed 16-bit: an 8-bit INC would have wrapped";
  // Equal first and last positions mean that the line wasn't printed twice; the next check shows
  // that it was printed at all.
  EXPECT_EQ(err.find("[mod_hook] busy at $"), err.rfind("[mod_hook] busy at $")) << "once";
  EXPECT_NE(err.find("broke its contract: changed M, X or E"), std::string::npos) << err;
}

TEST(ModOperandTest, DeclaredSitesReplaceImmediates) {
  const std::vector<uint8_t> rom = fd::image("fd_busy");
  const uint32_t ldx = find(rom, {0xA2, 0xFF, 0x01, 0x9A});  // ldx #$01FF; txs
  ASSERT_NE(ldx, 0u);
  ASSERT_TRUE(fd::start(rom));
  // Sites are declared as image offsets, while the other calls take CPU addresses: offset 0x0123
  // is $008123. The LDX site is listed twice on purpose.
  const uint32_t offsets[] = {ldx - 0x8000, 0x0123, ldx - 0x8000};
  ASSERT_EQ(mod_operand_declare(offsets, 3), 1);
  EXPECT_EQ(mod_operand_declare(nullptr, 0), 1);
  // A null list is fine only when its count is 0.
  EXPECT_EQ(mod_operand_declare(nullptr, 1), 0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(mod_operand(0x008124, 5), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[mod_operand] $008124 is not a declared mod_operand site; the operand stays stock\n");
  // Declared but not yet given a value, so the operand comes back unchanged.
  EXPECT_EQ(mod_operand_value(0x008123, 0x12340056), 0x12340056u);
  ASSERT_EQ(mod_operand(0x008123, 0x0203), 1);
  // Only the low 16 bits are replaced: $0056 becomes $0203 and the upper half $1234 is kept.
  EXPECT_EQ(mod_operand_value(0x008123, 0x12340056), 0x12340203u);
  EXPECT_EQ(mod_operand_value(0x808123, 0x12340056), 0x12340203u) << "the mirror maps to the same offset";
  uint16_t v = 0;
  // The site is active, yet a null output still gives 0, as does an address beyond 24 bits in the
  // next check.
  EXPECT_EQ(mod_operand_lookup(0x008123, nullptr), 0);
  EXPECT_EQ(mod_operand_lookup(0x1000000, &v), 0);
  // The same offset declared twice is one site: activating it counts once.
  ASSERT_EQ(mod_operand(ldx, 0x01F0), 1);
  ASSERT_EQ(mod_operand(ldx, 0x01F0), 1);
  // The two active sites are $008123 and the LDX.
  EXPECT_EQ(mod_operand_active_count(), 2u);
  ASSERT_EQ(mod_operand_declare(offsets, 1), 1);
  EXPECT_EQ(mod_operand_active_count(), 2u) << "redeclaring keeps the active entry";

  // From the reset on, the interpreter reads the replaced stack top.
  fd::start(rom);
  fd::field();
  fd::field();
  // TXS copies the replaced immediate into S, so the stack pointer shows what the interpreter
  // fetched. The LDX belongs to the start-up code, which is why the machine was started again
  // after the override was set.
  EXPECT_EQ(g_cpu.s, 0x01F0);
  mod_operand_clear(0x008123);
  EXPECT_EQ(mod_operand_active_count(), 1u);
  mod_operand_clear_all();
  EXPECT_EQ(mod_operand_active_count(), 0u);
  // Another start is needed to run the LDX again, now with no override active, and it must load
  // the image's own $01FF.
  fd::start(rom);
  fd::field();
  fd::field();
  EXPECT_EQ(g_cpu.s, 0x01FF);
  fd::stop();
}

}  // namespace
