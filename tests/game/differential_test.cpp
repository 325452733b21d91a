// Differential runs of every function of $00:9800-$9FFF: an interpreted caller
// stub at $00:8000 calls the routine inside a scheduled bridge run (which
// owns the bounces, so deadlines can fire); once with no dispatch rows at all
// (everything interpreted) and once with the program's rows. Both must reach
// the stub's next instruction in the same state: registers, flag bytes, p,
// cycles, master clock and work RAM (insn_master and entry_kind are not
// compared). Then the native run is cut by a deadline at each of its
// instruction boundaries: it must yield with that instruction's PC and,
// resumed in the interpreter, end in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game_functions.h"
#include "runtime/exec/bridge.h"
#include "runtime/exec/dispatch.h"
#include "runtime/exec/recomp_helpers.h"
#include "runtime/exec/recomp_stack.h"
#include "tests/runtime/exec/bridge_test_machine.h"

namespace {

const DispatchEntry k_no_rows[1] = {{0xFFFFFF, {nullptr, nullptr, nullptr, nullptr}, 0}};
const ProgramModule k_interpreted = {"interpreted only", "", k_no_rows, 0, nullptr, 0, 0, {}, "", "",
                                     nullptr, 0};

struct Outcome {
  CpuState cpu;
  std::vector<uint8_t> wram;
  uint32_t exit_pc;
};

struct Scenario {
  const char* name;
  uint32_t target;  // 24-bit entry
  bool jsl;
  uint8_t p;  // flags at the call (M/X among them)
  std::function<void()> setup;
};

// Native instruction starts seen in a run: (pc24, master).
std::vector<std::pair<uint32_t, uint64_t>> g_native_pcs;
void record_pc(uint32_t pc, uint8_t, uint8_t) {
  if (g_recomp_stack.depth > 0) g_native_pcs.push_back({pc, g_cpu.master});
}

// The stub: JSR/JSL to the routine, then WAI (which ends the scheduled run).
void install_stub(const Scenario& k) {
  std::vector<uint8_t>& rom = g_tm->cart.rom;
  uint8_t stub_jsr[] = {0x20, (uint8_t)k.target, (uint8_t)(k.target >> 8), 0xCB};
  uint8_t stub_jsl[] = {0x22, (uint8_t)k.target, (uint8_t)(k.target >> 8), (uint8_t)(k.target >> 16),
                        0xCB};
  if (k.jsl)
    std::memcpy(rom.data(), stub_jsl, sizeof stub_jsl);
  else
    std::memcpy(rom.data(), stub_jsr, sizeof stub_jsr);
}

void start(const Scenario& k, const ProgramModule* module) {
  tm_reset(GAME_LISTING_IMAGE);
  ASSERT_GE(g_tm->cart.rom.size(), 0x20000u);
  program_module_activate(module);
  interp_bridge_recover();
  install_stub(k);
  g_cpu.s = 0x01F0;
  rh_unpack_p(&g_cpu, k.p);
  g_cpu.db = 0x7E;
  k.setup();
}

Outcome finish(uint32_t pc) {
  EXPECT_EQ(interp_run_scheduled(&g_cpu, pc), 1);
  EXPECT_TRUE(interp_take_wai_exit());
  EXPECT_FALSE(yield_pending());
  return {g_cpu, std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE), interp_last_resume_pc()};
}

void expect_same(const Outcome& a, const Outcome& b, const std::string& what) {
  SCOPED_TRACE(what);
#define SAME(f) EXPECT_EQ(a.cpu.f, b.cpu.f) << #f
  SAME(a); SAME(x); SAME(y); SAME(s); SAME(d); SAME(db); SAME(pb); SAME(p);
  SAME(flag_m); SAME(flag_x); SAME(flag_e); SAME(flag_n); SAME(flag_v); SAME(flag_z);
  SAME(flag_c); SAME(flag_i); SAME(flag_d); SAME(cycles); SAME(master);
#undef SAME
  EXPECT_EQ(a.exit_pc, b.exit_pc);
  size_t diff = 0;
  for (size_t i = 0; i < a.wram.size(); i++) diff += a.wram[i] != b.wram[i];
  EXPECT_EQ(diff, 0u) << "work-RAM bytes differ";
}

void fill(uint32_t off, uint32_t n, uint8_t seed) {
  for (uint32_t i = 0; i < n; i++) g_ram[(off + i) & 0x1FFFF] = (uint8_t)(seed + 13 * i);
}
void set_regs(uint16_t a, uint16_t x, uint16_t y) {
  g_cpu.a = a;
  g_cpu.x = x;
  g_cpu.y = y;
}
void set_rom(uint32_t a24, std::initializer_list<uint8_t> bytes) {
  uint32_t off = ((a24 >> 16) & 0x7F) * 0x8000 + (a24 & 0x7FFF);
  for (uint8_t b : bytes) g_tm->cart.rom[off++] = b;
}
void decoder_state(uint8_t byte, uint16_t d) {
  g_cpu.d = d;
  uint16_t p = (uint16_t)(d + 0x17);
  g_ram[p] = 0x00, g_ram[p + 1] = 0x20, g_ram[p + 2] = 0x7E;  // script at $7E:2000
  g_ram[p + 3] = 0x00, g_ram[p + 4] = 0x10, g_ram[p + 5] = 0x7F;  // output at $7F:1000
  g_ram[p + 6] = 0x00, g_ram[p + 7] = 0x24;
  g_ram[0x2000] = byte;
  set_rom(0x03BA35, {3, 1, 2, 3, 5, 1, 2, 3, 4, 5, 2, 7, 8});
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> s;
  s.push_back({"copy 9891", 0x009891, false, 0x00, [] { fill(0x1000, 0x80, 1); set_regs(0, 0x1008, 0x1000); }});
  s.push_back({"copy 98F1", 0x0098F1, false, 0x00, [] { fill(0x1000, 0x80, 2); set_regs(0, 0x1000, 0x1010); }});
  s.push_back({"copy straddle", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 3); set_regs(0, 0xFFFF, 0x0000); }});
  for (uint32_t e = 0x99BD; e <= 0x9A1D; e += 3)
    s.push_back({"chain", e, false, 0x00, [] { set_regs(0xA55A, 0, 0x1000); }});
  s.push_back({"chain 99EA M1", 0x0099EA, false, 0x20, [] { fill(0x1000, 0x40, 4); set_regs(0x12C3, 0, 0x1000); }});
  s.push_back({"chain io", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD0); }});
  s.push_back({"fill 0", 0x009998, false, 0x00, [] { set_regs(0x0000, 0xABCD, 0x1000); }});
  s.push_back({"fill 46", 0x009998, false, 0x00, [] { set_regs(0x0046, 0xABCD, 0x1000); }});
  s.push_back({"fill long", 0x009994, true, 0x00, [] { g_cpu.db = 0x7F; set_regs(0x00C0, 0x4000, 0x001E); }});
  s.push_back({"select", 0x009B8A, false, 0x00, [] { g_ram[0x20] = 5; set_rom(0x03D5EF, {0x34, 0x12}); }});
  s.push_back({"select d", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x0010; g_ram[0x30] = 2; }});
  s.push_back({"select tier", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x1FE7; }});
  s.push_back({"empty", 0x009CEF, false, 0x00, [] {}});
  s.push_back({"save", 0x009CF0, false, 0x00, [] { set_regs(0x1234, 0x5678, 0x9ABC); g_ram[0x3367] = 0x44; }});
  s.push_back({"decode out", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0); }});
  s.push_back({"decode out d", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1F10); }});
  s.push_back({"decode command", 0x009DBD, false, 0x00, [] { decoder_state(0x2F, 0); }});
  s.push_back({"decode string", 0x009DBD, false, 0x00, [] { decoder_state(0x32, 0); }});
  s.push_back({"decode string 0", 0x009DBD, false, 0x00, [] { decoder_state(0x30, 0); }});
  // Guards on both sides of their thresholds.
  s.push_back({"copy x FFC1", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 5); set_regs(0, 0xFFC1, 0x1000); }});
  s.push_back({"copy x FFC2", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 6); set_regs(0, 0xFFC2, 0x1000); }});
  s.push_back({"chain y FFC1", 0x0099BD, false, 0x00, [] { set_regs(0x7531, 0, 0xFFC1); }});
  s.push_back({"chain y FFC3", 0x0099BD, false, 0x00, [] { set_regs(0x7531, 0, 0xFFC3); }});
  s.push_back({"select d 1FE6", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x1FE6; }});
  s.push_back({"select x 2A1A", 0x009B8A, false, 0x00, [] { set_rom(0x03D5E5, {0}); g_ram[0x20] = 0x0D, g_ram[0x21] = 0x15; }});
  s.push_back({"decode d 1FE7", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1FE7); }});
  s.push_back({"decode out 2116", 0x009DBD, false, 0x00, [] {
    decoder_state(0x85, 0);
    g_ram[0x1A] = 0x16, g_ram[0x1B] = 0x21, g_ram[0x1C] = 0x00;
  }});
  s.push_back({"store params d FF9D", 0x00A7F9, false, 0x00, [] { g_cpu.d = 0xFF9D; set_regs(0x0340, 0x1234, 0); }});
  s.push_back({"store params", 0x00A7F9, false, 0x00, [] { set_regs(0x0340, 0x1234, 0x1234); }});
  return s;
}

class Differential : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = program_module_register(&k_interpreted);
    (void)registered;
    main_ = program_module_lookup("main");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    g_bridge.pc_hook = nullptr;
    interp_set_deadline(0);
  }
  const ProgramModule* main_ = nullptr;
};

TEST_F(Differential, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  for (const Scenario& k : scenarios()) {
    std::string what = std::string(k.name) + " $" + std::to_string(k.target);
    SCOPED_TRACE(what);
    start(k, &k_interpreted);
    uint64_t native0 = g_bridge_counters.native_calls;
    Outcome ref = finish(0x008000);
    EXPECT_EQ(g_bridge_counters.native_calls, native0);

    start(k, main_);
    g_native_pcs.clear();
    g_bridge.pc_hook = record_pc;
    Outcome nat = finish(0x008000);
    g_bridge.pc_hook = nullptr;
    EXPECT_GT(g_bridge_counters.native_calls, native0);
    ASSERT_FALSE(g_native_pcs.empty());
    expect_same(ref, nat, "native");

    // A deadline at each native boundary: the yield names that instruction,
    // and the interpreter finishes the same way.
    auto boundaries = g_native_pcs;
    for (auto [pc, master] : boundaries) {
      SCOPED_TRACE(testing::Message() << std::hex << "deadline before $" << pc);
      start(k, main_);
      interp_set_deadline(master);
      ASSERT_EQ(interp_run_scheduled(&g_cpu, 0x008000), 1);
      ASSERT_FALSE(interp_take_wai_exit());
      uint32_t resume = interp_last_resume_pc();
      EXPECT_EQ(resume, pc);
      interp_set_deadline(0);
      program_module_activate(&k_interpreted);
      Outcome cut = finish(resume);
      expect_same(ref, cut, "resumed");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
