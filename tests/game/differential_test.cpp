// Differential runs of every function of $00:9800-$9FFF: an interpreted caller
// stub at $00:8000 calls the routine inside a scheduled bridge run (which
// owns the bounces, so deadlines can fire); once with no dispatch rows at all
// (everything interpreted) and once with the program's rows. Both must reach
// the stub's next instruction in the same state: registers, flag bytes, p,
// cycles, master clock, work RAM, battery RAM and the register file
// (insn_master and entry_kind are not compared). Both must also run the same
// instructions, each making the same bus accesses (address, value, read or
// write, fetches left out; as a multiset, so the byte order of a 16-bit push
// does not matter): native code is watched through the timed bus, the
// interpreter through the bridge's access observer. Then the native
// run is cut by a deadline at each of its instruction boundaries: it must
// yield with that instruction's PC and, resumed in the interpreter, end in
// the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game_functions.h"
#include "runtime/exec/bridge.h"
#include "runtime/exec/bus.h"
#include "runtime/exec/dispatch.h"
#include "runtime/exec/opcode_table.h"
#include "runtime/exec/recomp_helpers.h"
#include "runtime/exec/recomp_stack.h"
#include "tests/runtime/exec/bridge_test_machine.h"

namespace {

const DispatchEntry k_no_rows[1] = {{0xFFFFFF, {nullptr, nullptr, nullptr, nullptr}, 0}};
const ProgramModule k_interpreted = {"interpreted only", "", k_no_rows, 0, nullptr, 0, 0, {}, "", "",
                                     nullptr, 0};

// Battery RAM at $00:6000-$7FFF for the cases whose stack lies there.
uint8_t g_sram[0x2000];

struct Outcome {
  CpuState cpu;
  std::vector<uint8_t> wram;
  std::vector<uint8_t> sram;
  std::vector<uint8_t> regs;
  uint32_t exit_pc;
};

struct Scenario {
  const char* name;
  uint32_t target;  // 24-bit entry
  bool jsl;
  uint8_t p;  // flags at the call (M/X among them)
  std::function<void()> setup;
  // Where the native code hands over to the interpreter: the first
  // instruction after the stub's call that the interpreter runs (-1: none,
  // the routine returns natively; -2: not checked).
  long tier = -2;
};

// Native instruction starts seen in a run: (pc24, master).
std::vector<std::pair<uint32_t, uint64_t>> g_native_pcs;

struct Access {
  uint32_t address;
  uint8_t value;
  uint8_t write;
  auto operator<=>(const Access&) const = default;
};
// One executed instruction and the bus accesses recorded for it.
struct Step {
  uint32_t pc;
  bool native;
  std::vector<Access> accesses;
};
std::vector<Step> g_steps;
std::vector<uint32_t> g_fetches;  // bytes of the current encoding not read yet

void record_pc(uint32_t pc, uint8_t m, uint8_t x) {
  if (g_recomp_stack.depth > 0) g_native_pcs.push_back({pc, g_cpu.master});
  pc &= 0xFFFFFF;
  g_steps.push_back({pc, interp_in_bridge_run() == 0, {}});
  g_fetches.clear();
  if (const uint8_t* op = guest_rom_ptr(pc))
    for (unsigned i = 0; i < opcode_length(*op, m, x); i++)
      g_fetches.push_back((pc & 0xFF0000) | (uint16_t)(pc + i));
}

// The timed bus reports only what native code does (the bridge's own
// accesses are untimed).
void record_native_access(void*, uint32_t address, uint8_t value, int is_write) {
  if (!g_steps.empty()) g_steps.back().accesses.push_back({address & 0xFFFFFF, value, (uint8_t)(is_write != 0)});
}

// Interpreted instructions: the bridge reports their fetches too, which
// native code does not make; the first read of each byte of the encoding is
// taken for its fetch.
void record_interpreted_access(void*, uint32_t address, uint8_t value, int is_write) {
  if (g_steps.empty()) return;
  address &= 0xFFFFFF;
  auto f = std::find(g_fetches.begin(), g_fetches.end(), address);
  if (!is_write && f != g_fetches.end()) {
    g_fetches.erase(f);
    return;
  }
  g_steps.back().accesses.push_back({address, value, (uint8_t)(is_write != 0)});
}

std::string text(std::vector<Access> list) {
  std::sort(list.begin(), list.end());
  std::ostringstream o;
  o << std::hex;
  for (const Access& a : list) o << (a.write ? " w$" : " r$") << a.address << "=" << unsigned(a.value);
  return list.empty() ? " (none)" : o.str();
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

uint32_t stub_next(const Scenario& k) { return k.jsl ? 0x008004 : 0x008003; }

void start(const Scenario& k, const ProgramModule* module) {
  tm_reset(GAME_LISTING_IMAGE);
  ASSERT_GE(g_tm->cart.rom.size(), 0x20000u);
  bus_set_sram(nullptr, 0);
  std::memset(g_sram, 0, sizeof g_sram);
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
  return {g_cpu, std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE),
          std::vector<uint8_t>(g_sram, g_sram + sizeof g_sram),
          std::vector<uint8_t>(g_tm->regs, g_tm->regs + sizeof g_tm->regs), interp_last_resume_pc()};
}

// PC of the first instruction after the stub's call that the interpreter
// ran, or -1 when the routine ran natively up to its return.
long first_interpreted(const std::vector<Step>& steps, uint32_t next) {
  for (size_t i = 1; i < steps.size(); i++)
    if (!steps[i].native) return steps[i].pc == next ? -1 : (long)steps[i].pc;
  return -1;
}

// The two runs made the same instructions, each with the same accesses;
// returns the number of natively run instructions among them.
size_t expect_same_accesses(const std::vector<Step>& ref, const std::vector<Step>& nat) {
  EXPECT_EQ(nat.size(), ref.size()) << "instructions run";
  size_t native = 0;
  for (size_t i = 0; i < nat.size() && i < ref.size(); i++) {
    EXPECT_EQ(nat[i].pc, ref[i].pc) << "instruction " << i;
    if (nat[i].pc != ref[i].pc) break;
    native += nat[i].native;
    std::string a = text(nat[i].accesses), b = text(ref[i].accesses);
    EXPECT_EQ(a, b) << std::hex << "accesses of the instruction at $" << nat[i].pc << " (step "
                    << std::dec << i << ")";
  }
  return native;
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
  EXPECT_TRUE(a.sram == b.sram) << "battery RAM differs";
  EXPECT_TRUE(a.regs == b.regs) << "the register file differs";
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
  s.back().tier = -1;
  s.push_back({"copy 98F1", 0x0098F1, false, 0x00, [] { fill(0x1000, 0x80, 2); set_regs(0, 0x1000, 0x1010); }});
  s.push_back({"copy straddle", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 3); set_regs(0, 0xFFFF, 0x0000); }});
  for (uint32_t e = 0x99BD; e <= 0x9A1D; e += 3)
    s.push_back({"chain", e, false, 0x00, [] { set_regs(0xA55A, 0, 0x1000); }});
  s.push_back({"chain 99EA M1", 0x0099EA, false, 0x20, [] { fill(0x1000, 0x40, 4); set_regs(0x12C3, 0, 0x1000); }});
  s.push_back({"chain io", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD0); }});
  s.back().tier = 0x0099D5;
  s.push_back({"fill 0", 0x009998, false, 0x00, [] { set_regs(0x0000, 0xABCD, 0x1000); }});
  s.back().tier = 0x0099BA;
  s.push_back({"fill 46", 0x009998, false, 0x00, [] { set_regs(0x0046, 0xABCD, 0x1000); }});
  s.push_back({"fill long", 0x009994, true, 0x00, [] { g_cpu.db = 0x7F; set_regs(0x00C0, 0x4000, 0x001E); }});
  s.push_back({"select", 0x009B8A, false, 0x00, [] { g_ram[0x20] = 5; set_rom(0x03D5EF, {0x34, 0x12}); }});
  s.push_back({"select d", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x0010; g_ram[0x30] = 2; }});
  s.push_back({"select tier", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x1FE7; }});
  s.back().tier = 0x009B8E;
  s.push_back({"empty", 0x009CEF, false, 0x00, [] {}});
  s.push_back({"save", 0x009CF0, false, 0x00, [] { set_regs(0x1234, 0x5678, 0x9ABC); g_ram[0x3367] = 0x44; }});
  s.back().tier = 0x009D03;
  s.push_back({"decode out", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0); }});
  s.push_back({"decode out d", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1F10); }});
  s.back().tier = -1;
  s.push_back({"decode command", 0x009DBD, false, 0x00, [] { decoder_state(0x2F, 0); }});
  s.back().tier = 0x009DD9;
  s.push_back({"decode string", 0x009DBD, false, 0x00, [] { decoder_state(0x32, 0); }});
  s.push_back({"decode string 0", 0x009DBD, false, 0x00, [] { decoder_state(0x30, 0); }});
  // Guards on both sides of their thresholds.
  s.push_back({"copy x FFC1", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 5); set_regs(0, 0xFFC1, 0x1000); }});
  s.back().tier = 0x009891;
  s.push_back({"copy x FFC2", 0x009891, false, 0x00, [] { fill(0xFFC0, 0x80, 6); set_regs(0, 0xFFC2, 0x1000); }});
  s.back().tier = -1;
  s.push_back({"copy db 0 x 1FC1", 0x009891, false, 0x00, [] { g_cpu.db = 0; fill(0x1F80, 0x80, 7); set_regs(0, 0x1FC1, 0x1000); }});
  s.back().tier = 0x009891;
  s.push_back({"copy db 0 x 1FC0", 0x009891, false, 0x00, [] { g_cpu.db = 0; fill(0x1F80, 0x80, 8); set_regs(0, 0x1FC0, 0x1000); }});
  s.back().tier = -1;
  s.push_back({"copy db 0 y 20C2", 0x009891, false, 0x00, [] { g_cpu.db = 0; fill(0, 0x40, 9); set_regs(0, 0, 0x20C2); }});
  s.back().tier = 0x009894;
  s.push_back({"chain db 0 y 1FC1", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x2468, 0, 0x1FC1); }});
  s.back().tier = 0x0099BD;
  s.push_back({"chain db 0 y 1FC0", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x2468, 0, 0x1FC0); }});
  s.back().tier = -1;
  s.push_back({"chain 99EA M1 db 0 y 1FDF", 0x0099EA, false, 0x20, [] { g_cpu.db = 0; set_regs(0x13C5, 0, 0x1FDF); }});
  s.back().tier = -1;
  s.push_back({"chain 99EA M0 db 0 y 1FDF", 0x0099EA, false, 0x00, [] { g_cpu.db = 0; set_regs(0x13C5, 0, 0x1FDF); }});
  s.back().tier = 0x0099EA;
  s.push_back({"fill wrap", 0x009998, false, 0x00, [] { set_regs(0x00C0, 0x5A5A, 0xFFE0); }});
  s.push_back({"chain y FFC1", 0x0099BD, false, 0x00, [] { set_regs(0x7531, 0, 0xFFC1); }});
  s.back().tier = 0x0099BD;
  s.push_back({"chain y FFC3", 0x0099BD, false, 0x00, [] { set_regs(0x7531, 0, 0xFFC3); }});
  s.back().tier = 0x0099C0;
  s.push_back({"select d 1FE6", 0x009B8A, false, 0x00, [] { g_cpu.d = 0x1FE6; }});
  s.back().tier = 0x009B92;  // DP $19 at $1FFF is written, DP $20 lies at $2006
  s.push_back({"select x 2A1A", 0x009B8A, false, 0x00, [] { set_rom(0x03D5E5, {0}); g_ram[0x20] = 0x0D, g_ram[0x21] = 0x15; }});
  s.back().tier = 0x009B96;
  s.push_back({"decode d 1FE6", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1FE6); }});
  s.back().tier = 0x009DC9;  // the pointer at $1FFD-$1FFF is read, DP $1D lies at $2003
  s.push_back({"chain io 5FD1", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD1); }});
  s.back().tier = 0x0099D5;
  s.push_back({"chain io 5FD2", 0x0099BD, false, 0x00, [] { g_cpu.db = 0; set_regs(0x1234, 0, 0x5FD2); }});
  s.back().tier = 0x0099D8;
  s.push_back({"decode d 1FE7", 0x009DBD, false, 0x00, [] { decoder_state(0x85, 0x1FE7); }});
  s.back().tier = 0x009DBD;
  s.push_back({"decode out 2116", 0x009DBD, false, 0x00, [] {
    decoder_state(0x85, 0);
    g_ram[0x1A] = 0x16, g_ram[0x1B] = 0x21, g_ram[0x1C] = 0x00;
  }});
  s.back().tier = 0x009DCB;
  s.push_back({"save S 6006", 0x009CF0, false, 0x00, [] {
    // The stack in battery RAM: entered with S = $6006, the routine tiers
    // down at its third push ($9CF4) and the interpreter finishes there.
    g_tm->cart.kind = EXEC_CART_HIROM;
    bus_set_sram(g_sram, sizeof g_sram);
    g_cpu.s = 0x6008;
    set_regs(0x1234, 0x5678, 0x9ABC);
  }});
  s.back().tier = 0x009CF4;
  s.push_back({"save S 6007", 0x009CF0, false, 0x00, [] {
    // One byte further: the push of A still runs natively ($9CF4), the push
    // of D tiers down.
    g_tm->cart.kind = EXEC_CART_HIROM;
    bus_set_sram(g_sram, sizeof g_sram);
    g_cpu.s = 0x6009;
    set_regs(0x1234, 0x5678, 0x9ABC);
  }});
  s.back().tier = 0x009CF5;
  s.push_back({"command A06E", 0x00A06E, false, 0x00, [] {}});
  s.push_back({"command A06E d 0001", 0x00A06E, false, 0x00, [] { g_cpu.d = 0x0001; }});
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
    bus_set_access_observer(nullptr, nullptr);
    bridge_set_access_observer(nullptr, nullptr);
    bus_set_sram(nullptr, 0);
    interp_set_deadline(0);
  }
  const ProgramModule* main_ = nullptr;
};

TEST_F(Differential, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  size_t compared = 0;
  for (const Scenario& k : scenarios()) {
    SCOPED_TRACE(testing::Message() << k.name << " $" << std::hex << k.target);
    start(k, &k_interpreted);
    uint64_t native0 = g_bridge_counters.native_calls;
    g_steps.clear();
    g_bridge.pc_hook = record_pc;
    bridge_set_access_observer(record_interpreted_access, nullptr);
    Outcome ref = finish(0x008000);
    bridge_set_access_observer(nullptr, nullptr);
    g_bridge.pc_hook = nullptr;
    EXPECT_EQ(g_bridge_counters.native_calls, native0);
    const std::vector<Step> ref_steps = std::move(g_steps);

    start(k, main_);
    g_native_pcs.clear();
    g_bridge.pc_hook = record_pc;
    Outcome nat = finish(0x008000);
    g_bridge.pc_hook = nullptr;
    EXPECT_GT(g_bridge_counters.native_calls, native0);
    ASSERT_FALSE(g_native_pcs.empty());
    expect_same(ref, nat, "native");
    const auto boundaries = g_native_pcs;

    // Again with the accesses observed (which sends native code through the
    // timed accessors instead of its inline fast paths).
    start(k, main_);
    g_steps.clear();
    g_bridge.pc_hook = record_pc;
    bus_set_access_observer(record_native_access, nullptr);
    bridge_set_access_observer(record_interpreted_access, nullptr);
    Outcome observed = finish(0x008000);
    bridge_set_access_observer(nullptr, nullptr);
    bus_set_access_observer(nullptr, nullptr);
    g_bridge.pc_hook = nullptr;
    expect_same(ref, observed, "native, observed");
    if (k.tier != -2) {
      EXPECT_EQ(first_interpreted(g_steps, stub_next(k)), k.tier) << "hand-over";
    }
    compared += expect_same_accesses(ref_steps, g_steps);

    // A deadline at each native boundary: the yield names that instruction,
    // and the interpreter finishes the same way.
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
  // The observer saw the native code at all (not only guards that tier down).
  EXPECT_GT(compared, 1000u);
}

}  // namespace
