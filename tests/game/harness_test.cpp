// The harness's features and the generator's newer forms, on the fixture
// routines (fixture/fixture.s): each scenario runs interpreted only and
// natively, under the bounce owner with a deadline at every native boundary
// and, where the run ends at the stub, called directly without an owner.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "tests/game/harness.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;

void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> s;
  auto add = [&](const char* name, uint32_t target, uint8_t p, std::function<void()> setup, long tier) {
    s.push_back({name, target, false, p, std::move(setup)});
    s.back().tier = tier;
    return &s.back();
  };
  // TSB and TRB, both widths; a direct-page operand in the register window
  // hands over at its instruction.
  auto bits = [] {
    set_regs(0x0FF0, 0, 0);
    word(0x10, 0x1234), word(0x12, 0x00F0), word(0x300, 0xF00F), word(0x302, 0x0F0F);
  };
  add("tsb trb 16", 0x008800, 0x00, bits, -1);
  add("tsb trb 8", 0x008800, 0x20, bits, -1);
  s.push_back({"tsb trb dispatched", 0x008800, Entry::Dispatch, 0x00, bits});
  add("tsb trb zero", 0x008800, 0x00, [] { set_regs(0x0000, 0, 0); }, -1);
  add("tsb d 1FF0", 0x008800, 0x00, [=] { bits(); g_cpu.d = 0x1FF0; }, 0x008800);
  add("trb d 1FEE", 0x008800, 0x00, [=] { bits(); g_cpu.d = 0x1FEE; }, 0x008802);
  // (sr,S),Y: the pointer at entry S + 5; $1FFE-$1FFF runs, $1FFF-$2000
  // hands over. Entered with S = $1FFB the routine's S is $1FF9.
  auto stack_ptr = [] { word(0x1FFE, 0x1000); fill(0x1000, 0x20, 3); set_regs(0, 0, 4); };
  add("sr,S 1FFE", 0x008810, 0x00, stack_ptr, -1)->s = 0x1FFB;
  add("sr,S 1FFE 8", 0x008810, 0x30, stack_ptr, -1)->s = 0x1FFB;
  add("sr,S 1FFF", 0x008810, 0x00, stack_ptr, 0x008810)->s = 0x1FFC;
  add("sr,S target io", 0x008810, 0x00, [] { g_cpu.db = 0; word(0x1F3, 0x2100); }, 0x008810);
  // (dp),Y: the pointer at D + $F0.
  auto dp_ptr = [](uint16_t d, uint16_t ptr, uint16_t y) {
    return [=] { g_cpu.d = d; word((uint16_t)(d + 0xF0), ptr); fill(0x1000, 0x200, 5); fill(0xFFE0, 0x40, 6); set_regs(0xBEEF, 0, y); };
  };
  add("(dp),Y 1FFE", 0x008820, 0x00, dp_ptr(0x1F0E, 0x1000, 6), -1);
  add("(dp),Y 1FFF", 0x008820, 0x00, dp_ptr(0x1F0F, 0x1000, 6), 0x008820);
  add("(dp),Y 8 no crossing", 0x008820, 0x30, dp_ptr(0, 0x10F0, 0x0E), -1);
  add("(dp),Y 8 page crossing", 0x008820, 0x30, dp_ptr(0, 0x10FF, 0x01), -1);
  add("(dp),Y into the next bank", 0x008820, 0x00, dp_ptr(0, 0xFFF0, 0x20), -1);
  add("(dp),Y word at a bank end", 0x008820, 0x00, dp_ptr(0, 0xFFF0, 0x0F), 0x008820);
  add("(dp),Y target io", 0x008820, 0x00, [=] { dp_ptr(0, 0x20F0, 0x10)(); g_cpu.db = 0; }, 0x008820);
  add("sta (dp),Y", 0x008828, 0x00, dp_ptr(0, 0x1000, 2), -1);
  // [dp],Y: three pointer bytes; $1FFD-$1FFF runs, $1FFE-$2000 hands over.
  auto long_ptr = [](uint16_t d) {
    return [=] { g_cpu.d = d; word((uint16_t)(d + 0xF0), 0x2000); g_ram[(uint16_t)(d + 0xF2)] = 0x7F; fill(0x12000, 0x20, 7); set_regs(0, 0, 4); };
  };
  add("[dp],Y 1FFD", 0x008830, 0x00, long_ptr(0x1F0D), -1);
  add("[dp],Y 1FFE", 0x008830, 0x00, long_ptr(0x1F0E), 0x008830);
  // Save RAM in LoROM bank $70.
  add("save RAM", 0x008840, 0x00, [] { g_sram[0x10] = 0xFF, g_sram[0x11] = 0x12; }, -1)->sram = Sram::LoRom;
  // A loop without an end, compared at a deadline.
  add("no end", 0x008850, 0x00, [] {}, -2)->end_after = 5000;
  // A wait that ends when the third yield clears its byte.
  Scenario* w = add("wait", 0x008860, 0x00, [] { g_ram[0x40] = 1; }, -2);
  w->yield_every = 700;
  w->yield_writes = {{3, 0x40, 0}};
  // An unbalanced return ends at the caller's caller: $8A00 with S = $01F2.
  Scenario* u = add("unbalanced", 0x008870, 0x00, [] { word(0x1F1, 0x89FF); }, -2);
  u->end_pc = 0x008A00;
  u->end_s = 0x01F2;
  // A register-file echo: the port gives back what was written to it from
  // its third read on; before that it reads 0.
  add("port echo", 0x008880, 0x30, [] {
    g_cpu.db = 0;
    auto written = std::make_shared<uint8_t>(0);
    g_tm->on_write = [written](uint16_t address, uint8_t value) {
      if (address == 0x2140) *written = value;
    };
    g_tm->on_read = [written, n = 0](uint16_t address, uint8_t stored) mutable -> uint8_t {
      if (address == 0x2140) return ++n >= 3 ? *written : 0x00;
      if (address == 0x2141) return 0x5C;
      return stored;
    };
  }, 0x008882);
  // After the PLP each variant goes on with its own widths.
  auto widths = [] { word(0x20, 0x8765); word(0x26, 0x4321); set_regs(0x1111, 0x2222, 0x3333); };
  add("plp entry M0X0", 0x008890, 0x00, widths, -1);
  add("plp entry M1X0", 0x008890, 0x20, widths, -1);
  add("plp entry M1X1", 0x008890, 0x30, widths, -1);
  // Widths after a return or a PLP that differ from the listing's: the
  // routine hands over at the next instruction, and the interpreter copies
  // the word at $30 with a 16-bit A; with the widths kept it runs natively.
  auto copy_word = [] { word(0x30, 0xBEEF); word(0x32, 0x0000); set_regs(0x1111, 0x22, 0x33); };
  add("callee returns M0X1", 0x008980, 0x30, copy_word, 0x008983);
  add("plp pulls M0X1", 0x0089A0, 0x30, copy_word, 0x0089A4);
  add("interpreted callee returns M0X1", 0x0089B0, 0x30, copy_word, 0x0089C0);
  add("callee keeps M1X1", 0x0089D0, 0x30, copy_word, -1);
  // A stop, a loop back to the own entry, an inline copy of another entry.
  add("stop", 0x008940, 0x00, [] {}, 0x008945);
  add("own entry loop", 0x008950, 0x00, [] { set_regs(0, 6, 0); }, -1);
  add("inline", 0x008960, 0x00, [] {}, -1);
  // Jumps to an entry without the variant: charged, then the interpreter
  // goes on at the target (taken branch and jump).
  add("jump without variant, branch", 0x009000, 0x02, [] { set_regs(0x00AB, 0, 0); }, 0x009010);
  add("jump without variant, jump", 0x009000, 0x00, [] { set_regs(0x00CD, 0, 0); }, 0x009010);
  // Stubs in other banks: a JSR from the routine's own bank $04, a JSL from $07.
  add("bank 04", 0x048800, 0x00, [] {}, -1)->stub = 0x049000;
  s.push_back({"bank 05 from 07", 0x058800, true, 0x00, [] {}});
  s.back().tier = -1;
  s.back().stub = 0x078000;
  return s;
}

TEST(Harness, FixtureRoutinesAgreeInBothWaysAndAtEveryBoundary) { check_all(FIXTURE_IMAGE, scenarios(), 40); }

// A table whose last run is cut by a deadline (no direct run follows) still
// leaves the program's module active: the next test's look-ups of the
// dispatch table find the native functions.
TEST(Harness, RunsLeaveTheActiveModuleAsTheyFoundIt) {
  const ProgramModule* before = program_module_active();
  const DispatchEntry* row = dispatch_row(0x008960);
  ASSERT_NE(row, nullptr);
  std::vector<Scenario> s;
  s.push_back({"owner only", 0x008960, false, 0x00, [] {}});
  s.back().direct = false;
  check_all(FIXTURE_IMAGE, s, 1);
  EXPECT_EQ(program_module_active(), before);
  EXPECT_EQ(dispatch_row(0x008960), row);
}

TEST(Harness, RomWritesOutsideTheImageFail) {
  machine_reset(FIXTURE_IMAGE);
  EXPECT_NONFATAL_FAILURE(set_rom(0x108000, {0xEA}), "outside the image");
  EXPECT_NONFATAL_FAILURE(set_rom(0x0F7FFF, {0xEA}), "outside the image");
  set_rom(0x0FFFFF, {0xEA});
  EXPECT_EQ(*machine_rom(0x0FFFFF), 0xEA);
}

}  // namespace
