#include "tests/game/harness.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/cpu/opcode_table.h"
#include "runtime/exec/contract/recomp_check.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "runtime/exec/contract/recomp_stack.h"
#include "title/title_wait_loops.h"

namespace harness {

uint8_t g_sram[0x8000];

namespace {

const DispatchEntry k_no_rows[1] = {{0xFFFFFF, {nullptr, nullptr, nullptr, nullptr}, 0}};
const ProgramModule k_interpreted = {"interpreted only", "", k_no_rows, 0, nullptr, 0, 0, {}, "", "",
                                     nullptr, 0};

struct Outcome {
  CpuState cpu;
  std::vector<uint8_t> wram;
  std::vector<uint8_t> sram;
  std::vector<uint8_t> io;
  uint32_t exit_pc;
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
  // Every bridge run keeps a shadow frame of its own: native code is what
  // runs outside the bridge's interpreter.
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

uint32_t stub_of(const Scenario& k) {
  if (k.stub) return k.stub;
  return k.call.kind == Entry::Jsl ? 0x008000 : (k.target & 0xFF0000) | 0x8000;
}
uint32_t stub_next(const Scenario& k) {
  uint32_t s = stub_of(k);
  return (s & 0xFF0000) | (uint16_t)(s + (k.call.kind == Entry::Jsl ? 4 : 3));
}

// A Dispatch entry with the caller's pushes is reached through a caller
// routine right after the stub's WAI.
bool via_caller(const Scenario& k) { return k.call.kind == Entry::Dispatch && !k.caller_pushes.empty(); }
uint32_t caller_of(const Scenario& k) {
  uint32_t s = stub_of(k);
  return (s & 0xFF0000) | (uint16_t)(s + 4);
}

// The caller routine as its native code: the pushes and the jump with the
// interpreter's timing and bus accesses, a yield at each of its boundaries
// when the deadline is due, then the entry through its dispatch row. It
// keeps no frame of its own (a routine without an entry goes on into the
// dispatched one).
struct CallerRoutine {
  uint32_t at = 0, target = 0;
  std::vector<uint8_t> pushes;
};
CallerRoutine g_caller;

bool caller_boundary(CpuState* c, uint16_t pc, int32_t* result) {
  if (cpu_insn_callback) cpu_insn_callback(c);
  if (!rh_deadline(c)) return false;
  *result = recomp_yield(c, (uint32_t)c->pb << 16 | pc);
  return true;
}

int32_t dispatching_caller(CpuState* c) {
  uint16_t pc = (uint16_t)g_caller.at;
  int32_t r;
  for (uint8_t op : g_caller.pushes) {
    if (caller_boundary(c, pc, &r)) return r;
    rh_insn_start(c);
    rh_insn(c, pc++, 1, op, rh_cycles(op, c->flag_m, c->flag_x), 1);
    switch (op) {
      case 0x0B: rh_push16(c, c->d); break;
      case 0x8B: rh_push8(c, c->db); break;
      case 0x4B: rh_push8(c, c->pb); break;
      case 0x48: c->flag_m ? rh_push8(c, (uint8_t)c->a) : rh_push16(c, c->a); break;
      case 0xDA: c->flag_x ? rh_push8(c, (uint8_t)c->x) : rh_push16(c, c->x); break;
      case 0x5A: c->flag_x ? rh_push8(c, (uint8_t)c->y) : rh_push16(c, c->y); break;
      default: c->p = rh_pack_p(c); rh_push8(c, c->p); break;
    }
  }
  if (caller_boundary(c, pc, &r)) return r;
  rh_insn_start(c);
  rh_insn(c, pc, 3, (uint8_t)(g_caller.target >> 8), 3, 0);
  c->pb = (uint8_t)(g_caller.target >> 16);
  return dispatch_call_nosite(c, g_caller.target, c->s);
}

// The program's rows with the caller routine's among them, one table per
// caller address.
const ProgramModule* module_with_caller(const ProgramModule* main, uint32_t at) {
  struct Table {
    std::vector<DispatchEntry> rows;
    ProgramModule module;
  };
  static std::map<uint32_t, std::unique_ptr<Table>> tables;
  std::unique_ptr<Table>& t = tables[at];
  if (!t) {
    t = std::make_unique<Table>();
    t->rows.assign(main->dispatch, main->dispatch + main->dispatch_count);
    DispatchEntry row = {at, {dispatching_caller, dispatching_caller, dispatching_caller, dispatching_caller}, 0};
    auto pos = std::lower_bound(t->rows.begin(), t->rows.end(), at,
                                [](const DispatchEntry& r, uint32_t a) { return r.address < a; });
    EXPECT_TRUE(pos == t->rows.end() || pos->address != at) << std::hex << "the caller at $" << at << " has a row";
    t->rows.insert(pos, row);
    t->module = *main;
    t->module.id = "main with a dispatching caller";
    t->module.dispatch = t->rows.data();
    t->module.dispatch_count = (uint32_t)t->rows.size();
  }
  return &t->module;
}

// The module a scenario's native runs use.
const ProgramModule* native_module(const Scenario& k) {
  const ProgramModule* main = program_module_lookup("main");
  if (!via_caller(k) || !main) return main;
  g_caller = {caller_of(k), k.target, k.caller_pushes};
  return module_with_caller(main, g_caller.at);
}

// The stub: JSR/JSL to the routine, then WAI (which ends the scheduled run).
void install_stub(const Scenario& k) {
  uint32_t s = stub_of(k);
  if (via_caller(k)) {
    EXPECT_EQ(s >> 16, k.target >> 16) << "the caller routine jumps within its bank";
    uint32_t c = caller_of(k);
    set_rom(s, {0x20, (uint8_t)c, (uint8_t)(c >> 8), 0xCB});
    for (size_t i = 0; i < k.caller_pushes.size(); i++) {
      uint8_t op = k.caller_pushes[i];
      EXPECT_TRUE(op == 0x0B || op == 0x8B || op == 0x4B || op == 0x08 || op == 0x48 || op == 0xDA || op == 0x5A)
          << "the caller pushes $" << std::hex << +op;
      set_rom((c & 0xFF0000) | (uint16_t)(c + i), {op});
    }
    set_rom((c & 0xFF0000) | (uint16_t)(c + k.caller_pushes.size()),
            {0x4C, (uint8_t)k.target, (uint8_t)(k.target >> 8)});
  } else if (k.call.kind == Entry::Jsl) {
    set_rom(s, {0x22, (uint8_t)k.target, (uint8_t)(k.target >> 8), (uint8_t)(k.target >> 16), 0xCB});
  } else {
    EXPECT_EQ(s >> 16, k.target >> 16) << "a JSR stub lies in the routine's bank";
    set_rom(s, {0x20, (uint8_t)k.target, (uint8_t)(k.target >> 8), 0xCB});
  }
}

const char* g_image = nullptr;

void start(const Scenario& k, const ProgramModule* module) {
  machine_reset(g_image);
  machine_set_sram(nullptr, 0);
  std::memset(g_sram, 0, sizeof g_sram);
  program_module_activate(module);
  BridgePcHook hook = g_bridge.pc_hook;  // the recovery clears it
  interp_bridge_recover();
  g_bridge.pc_hook = hook;
  interp_bridge_set_wait_loops(title_wait_loops());
  interp_set_deadline(0);
  install_stub(k);
  if (k.end_pc) set_rom(k.end_pc, {0xCB});
  if (k.sram == Sram::LoRom) {
    machine_set_cart_kind(EXEC_CART_LOROM);
    machine_set_sram(g_sram, sizeof g_sram);
  } else if (k.sram == Sram::HiRom) {
    machine_set_cart_kind(EXEC_CART_HIROM);
    machine_set_sram(g_sram, 0x2000);
  }
  g_cpu.s = k.s;
  g_cpu.d = k.d;
  rh_unpack_p(&g_cpu, k.p);
  g_cpu.db = k.db;
  k.setup();
  // A scenario may write stand-in code over a translated routine: as with a
  // user's image, a function whose bytes the ROM no longer holds runs in the
  // interpreter, so that both runs execute the same bytes.
  recomp_image_check([](uint32_t a24) -> int {
    const uint8_t* p = machine_rom(a24);
    return p ? *p : -1;
  });
}

Outcome outcome(uint32_t exit_pc) {
  return {g_cpu, std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE), std::vector<uint8_t>(g_sram, g_sram + sizeof g_sram),
          machine_io_state(), exit_pc};
}

// A run under the bounce owner, from the stub. With cut_pc, `cut` is a
// deadline at a native boundary: the run yields there, *cut_pc gets the
// resume PC, and the rest runs interpreted only.
Outcome run_owner(const Scenario& k, const ProgramModule* module, uint64_t cut = 0, uint32_t* cut_pc = nullptr,
                  CpuState* at_cut = nullptr) {
  bool cutting = cut_pc != nullptr;
  start(k, module);
  const uint64_t m0 = g_cpu.master;
  const uint64_t end = k.end_after ? m0 + k.end_after : 0;
  uint64_t next_yield = k.yield_every ? m0 + k.yield_every : 0;
  int yields = 0;
  uint32_t pc = stub_of(k);
  bool at_wai = false;
  for (int runs = 0; runs < 1000000 && !::testing::Test::HasFatalFailure(); runs++) {
    uint64_t deadline = 0;
    for (uint64_t t : {end, next_yield})
      if (t && (!deadline || t < deadline)) deadline = t;
    if (cutting && (!deadline || cut < deadline)) deadline = cut;
    interp_set_deadline(deadline);
    EXPECT_EQ(interp_run_scheduled(&g_cpu, pc), 1);
    EXPECT_FALSE(yield_pending());
    if (interp_take_wai_exit()) {
      at_wai = true;
      break;
    }
    pc = interp_last_resume_pc();
    if (cutting && g_cpu.master >= cut) {
      *cut_pc = pc;
      if (at_cut) *at_cut = g_cpu;
      cutting = false;
      program_module_activate(&k_interpreted);
    }
    if (end && g_cpu.master >= end) break;
    while (next_yield && g_cpu.master >= next_yield) {
      yields++;
      for (const YieldWrite& w : k.yield_writes)
        if (w.k == yields) g_ram[w.wram & 0x1FFFF] = w.value;
      next_yield += k.yield_every;
    }
    if (!deadline) break;
  }
  interp_set_deadline(0);
  EXPECT_EQ(at_wai, k.end_after == 0) << (at_wai ? "ended at a WAI" : "ended at the deadline");
  if (k.end_pc && at_wai) {
    EXPECT_EQ(g_cpu.s, k.end_s) << "S where the unbalanced return ends";
  }
  return outcome(at_wai ? interp_last_resume_pc() : pc);
}

// A run as a native caller makes it: the stub's call by hand, no owner
// (with the caller's pushes: the call of the caller routine).
Outcome run_direct(const Scenario& k, const ProgramModule* module) {
  start(k, module);
  uint32_t s = stub_of(k);
  const bool jsl = k.call.kind == Entry::Jsl;
  const uint32_t target = via_caller(k) ? caller_of(k) : k.target;
  uint16_t ret = (uint16_t)(s + (jsl ? 3 : 2));
  auto push = [](uint8_t v) { bus_write8(&g_cpu, 0, g_cpu.s--, v); };
  if (jsl) push((uint8_t)(s >> 16));
  push((uint8_t)(ret >> 8));
  push((uint8_t)ret);
  g_cpu.pb = (uint8_t)(target >> 16);
  RecompFn fn = module == &k_interpreted ? nullptr : dispatch_lookup(&g_cpu, target);
  int32_t r;
  if (fn) {
    g_cpu.entry_kind = jsl                                                 ? ENTRY_JSL
                       : k.call.kind == Entry::Dispatch && !via_caller(k) ? ENTRY_DISPATCH
                                                                          : ENTRY_JSR;
    r = fn(&g_cpu);
  } else {
    r = interp_call(&g_cpu, target, (uint16_t)s, jsl ? 3 : 2, 0);
  }
  // A refresh that fell due at the last instruction is charged at the
  // caller's next boundary: charge it here for both.
  dram_refresh_catch_up();
  EXPECT_EQ(r, 0) << "the routine returns to its caller";
  EXPECT_FALSE(yield_pending());
  if (fn) {
    // A native return leaves the routine's bank (its native caller restores
    // its own); after a hand-over the interpreted return is already back in
    // the caller's bank.
    EXPECT_TRUE(g_cpu.pb == target >> 16 || g_cpu.pb == (uint8_t)(s >> 16)) << "PB " << +g_cpu.pb;
  }
  g_cpu.pb = (uint8_t)(s >> 16);
  return outcome(0);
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
    EXPECT_EQ(a, b) << std::hex << "accesses of the instruction at $" << nat[i].pc << " (step " << std::dec << i
                    << ")";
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
  EXPECT_TRUE(a.sram == b.sram) << "save RAM differs";
  EXPECT_TRUE(a.io == b.io) << machine_io_name() << " differs";
}

// Gives back what the runs changed of the process's state, so that the next
// test (which may ask the dispatch table before it runs anything) finds it
// as this one did: a deadline-cut run ends with the interpreted-only module
// active.
struct Cleanup {
  const ProgramModule* module = program_module_active();
  ~Cleanup() {
    program_module_activate(module);
    g_bridge.pc_hook = nullptr;
    bus_set_access_observer(nullptr, nullptr);
    bridge_set_access_observer(nullptr, nullptr);
    machine_set_sram(nullptr, 0);
    interp_set_deadline(0);
    machine_teardown();
  }
};

size_t check_owner(const Scenario& k, const ProgramModule* main) {
  uint64_t native0 = g_bridge_counters.native_calls;
  g_steps.clear();
  g_bridge.pc_hook = record_pc;
  bridge_set_access_observer(record_interpreted_access, nullptr);
  Outcome ref = run_owner(k, &k_interpreted);
  bridge_set_access_observer(nullptr, nullptr);
  g_bridge.pc_hook = nullptr;
  EXPECT_EQ(g_bridge_counters.native_calls, native0);
  const std::vector<Step> ref_steps = std::move(g_steps);

  g_native_pcs.clear();
  g_bridge.pc_hook = record_pc;
  Outcome nat = run_owner(k, main);
  g_bridge.pc_hook = nullptr;
  EXPECT_GT(g_bridge_counters.native_calls, native0);
  EXPECT_FALSE(g_native_pcs.empty());
  expect_same(ref, nat, "native");
  const auto boundaries = g_native_pcs;

  // Again with the accesses observed (which sends native code through the
  // timed accessors instead of its inline fast paths).
  g_steps.clear();
  g_bridge.pc_hook = record_pc;
  bus_set_access_observer(record_native_access, nullptr);
  bridge_set_access_observer(record_interpreted_access, nullptr);
  Outcome observed = run_owner(k, main);
  bridge_set_access_observer(nullptr, nullptr);
  bus_set_access_observer(nullptr, nullptr);
  g_bridge.pc_hook = nullptr;
  expect_same(ref, observed, "native, observed");
  if (k.tier != -2) {
    EXPECT_EQ(first_interpreted(g_steps, stub_next(k)), k.tier) << "hand-over";
  }
  size_t compared = expect_same_accesses(ref_steps, g_steps);

  // A deadline at each native boundary: the yield names that instruction,
  // and the interpreter finishes the same way.
  std::map<uint32_t, uint32_t> cuts;
  for (auto [pc, master] : boundaries) {
    if (k.cuts_per_pc && ++cuts[pc] > k.cuts_per_pc) continue;
    SCOPED_TRACE(testing::Message() << std::hex << "deadline before $" << pc);
    uint32_t resume = 0;
    Outcome cut = run_owner(k, main, master, &resume);
    EXPECT_EQ(resume, pc);
    expect_same(ref, cut, "resumed");
    if (::testing::Test::HasFailure()) break;
  }
  return compared;
}

// Without an owner nothing watches the boundaries: native code runs in its
// quiet runs, and once more with every boundary in full (the reference
// switch).
void check_direct(const Scenario& k) {
  Outcome ref = run_direct(k, &k_interpreted);
  EXPECT_NE(exec_quiet_horizon(), 0u) << "a call without an owner has quiet boundaries";
  Outcome nat = run_direct(k, native_module(k));
  expect_same(ref, nat, "called without an owner");
  g_exec_hot.quiet_off = 1;
  Outcome full = run_direct(k, native_module(k));
  g_exec_hot.quiet_off = 0;
  expect_same(ref, full, "called without an owner, every boundary in full");
  // The start of the last instruction shows a refresh a quiet run put late.
  EXPECT_EQ(nat.cpu.insn_master, full.cpu.insn_master) << "insn_master of the quiet runs";
}

}  // namespace

void fill(uint32_t off, uint32_t n, uint8_t seed) {
  for (uint32_t i = 0; i < n; i++) g_ram[(off + i) & 0x1FFFF] = (uint8_t)(seed + 13 * i);
}

void set_regs(uint16_t a, uint16_t x, uint16_t y) {
  g_cpu.a = a;
  g_cpu.x = x;
  g_cpu.y = y;
}

void set_rom(uint32_t a24, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) {
    uint8_t* p = machine_rom(a24);
    EXPECT_NE(p, nullptr) << std::hex << "ROM write at $" << a24 << " outside the image";
    if (!p) return;
    *p = b;
    a24 = (a24 & 0xFF0000) | (uint16_t)(a24 + 1);
  }
}

void put_script(uint32_t p, const std::vector<uint8_t>& bytes) {
  for (int i = 0; i < 3; i++) {
    uint16_t at = (uint16_t)(g_cpu.d + 0x17 + i);
    if (at < 0x2000) g_ram[at] = (uint8_t)(p >> (8 * i));
  }
  for (size_t i = 0; i < bytes.size(); i++) {
    uint16_t a = (uint16_t)(p + i);
    if (a >= 0x8000)
      set_rom((p & 0xFF0000) | a, {bytes[i]});
    else if (a < 0x2000)
      g_ram[a] = bytes[i];
  }
}

bool program_has(uint32_t entry24, int v) {
  for (uint32_t i = 0; i < recomp_main_dispatch_count; i++)
    if (recomp_main_dispatch[i].address == entry24) return recomp_main_dispatch[i].variants[v] != nullptr;
  return false;
}

uint32_t script_pointer() { return (uint32_t)g_ram[0x17] | g_ram[0x18] << 8 | g_ram[0x19] << 16; }

void run_native(const char* image, const Scenario& k) {
  g_image = image;
  run_owner(k, native_module(k));
}

uint32_t run_cut(const char* image, const Scenario& k, uint32_t pc24, CpuState* at_yield) {
  g_image = image;
  const ProgramModule* main = native_module(k);
  g_native_pcs.clear();
  g_bridge.pc_hook = record_pc;
  run_owner(k, main);
  g_bridge.pc_hook = nullptr;
  g_steps.clear();
  for (auto [pc, master] : g_native_pcs) {
    if ((pc & 0xFFFFFF) != pc24) continue;
    uint32_t resume = 0;
    run_owner(k, main, master, &resume, at_yield);
    return resume;
  }
  ADD_FAILURE() << std::hex << "no native boundary at $" << pc24;
  return 0;
}

void run_called(const char* image, const Scenario& k) {
  g_image = image;
  run_direct(k, native_module(k));
}

void check_all(const char* image, const std::vector<Scenario>& scenarios, size_t min_native) {
  static bool registered = program_module_register(&k_interpreted);
  (void)registered;
  const ProgramModule* main = program_module_lookup("main");
  ASSERT_NE(main, nullptr);
  g_image = image;
  Cleanup cleanup;
  size_t compared = 0;
  for (const Scenario& k : scenarios) {
    SCOPED_TRACE(testing::Message() << k.name << " $" << std::hex << k.target);
    if (k.call.kind != Entry::Dispatch || via_caller(k)) compared += check_owner(k, native_module(k));
    if (::testing::Test::HasFailure()) return;
    bool direct = k.direct && !k.end_after && !k.end_pc && k.yield_writes.empty();
    EXPECT_TRUE(direct || k.call.kind != Entry::Dispatch || via_caller(k)) << "a dispatch entry runs only directly";
    if (direct) check_direct(k);
    if (::testing::Test::HasFailure()) return;
  }
  // The observer saw the native code at all (not only guards that tier down).
  EXPECT_GE(compared, min_native);
}

}  // namespace harness
