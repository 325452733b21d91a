/* The interpreter bridge: runs guest code on the interpreter from any PC,
 * calls native bodies for interpreted calls that have them, lets native code
 * fall back to the interpreter, yields to the frame driver at a deadline and
 * resumes, and skips idle waits. The entries recompiled code calls
 * (tier_down, interp_call, deadline_reached, recomp_yield ...) are declared
 * in cpu_state.h; this header has the rest. */
#ifndef QUILLON_EXEC_BRIDGE_H
#define QUILLON_EXEC_BRIDGE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "runtime/exec/contract/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Run modes. */
#define BRIDGE_MODE_PLAIN 0
#define BRIDGE_MODE_SCHEDULED (-2)

/* Run results. */
#define BRIDGE_STEP_CAP 0
#define BRIDGE_ENDED 1

typedef struct BridgeRun {
  CpuState* cpu;
  uint32_t entry_pc;
  uint16_t entry_s;
  uint32_t* first_pc_out;
  uint32_t* exit_pc_out;
  int32_t mode; /* 0 plain, -2 scheduled, else the yield PC */
  uint16_t flag_addr;
  uint8_t flag_want;
  bool reset_steps_after_call;
  const uint32_t* stop_pcs;
  int32_t stop_count;
  bool until_rti;
} BridgeRun;

typedef void (*BridgePcHook)(uint32_t pc, uint8_t m, uint8_t x);
typedef uint64_t (*BridgeIrqTimeFn)(void);

typedef struct BridgeState {
  int32_t depth;
  int32_t sched_depth;
  int32_t owner_depth;
  int32_t owner_frame;
  uint16_t run_entry_s;
  bool exit_armed;
  bool run_scheduled;
  uint32_t yield_target_pc;
  uint16_t yield_flag_addr;
  uint8_t yield_flag_want;
  bool yield_pending;
  uint32_t resume_pc;
  int32_t yield_owner_depth;
  bool yield_on_deadline;
  bool deadline_fired;
  uint32_t last_resume_pc;
  bool wai_exit;
  bool quiescent_exit;
  uint64_t bridge_deadline;
  uint32_t current_interp_pc;
  int32_t in_bridge_run;
  uint64_t host_call_count;
  int64_t step_cap;
  BridgePcHook pc_hook;
  BridgePcHook pre_call_hook;
} BridgeState;

extern BridgeState g_bridge;

/* Totals for reports. */
typedef struct BridgeCounters {
  uint64_t steps;
  uint64_t native_calls;
  uint64_t replays;
  uint64_t replayed_steps;
  uint64_t cap_hits;
  uint64_t tier_downs;
  uint64_t quiescent_exits; /* scheduled runs ended by the idle detection */
} BridgeCounters;
extern BridgeCounters g_bridge_counters;

/* Test seam: 1 runs the plainer reference forms of the bridge's fast paths
 * (the idle detection's snapshot in memory, the APU caught up at once), which
 * must decide and compute exactly what the fast paths do. */
void bridge_set_reference_paths(int on);

/* ---- bridge loop ---- */
int32_t interp_bridge_enter(BridgeRun* run);
int32_t interp_bridge_run(BridgeRun* run);
/* Name of the run site of a 24-bit entry PC ("interp@$XXXXXX"). */
const char* interp_bridge_site_name(uint32_t pc24);

/* ---- entries (the ones recompiled code calls are in cpu_state.h) ---- */
int32_t interp_fallback(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s,
                        uint8_t entry_kind, int site_kind);
int32_t interp_tier_down_run(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s,
                             uint8_t entry_kind, int site_kind);
int32_t interp_call_jsr(CpuState* cpu, uint32_t target24, uint32_t site);
int32_t interp_bank_miss_run(CpuState* cpu, uint32_t site24, uint16_t entry_s, uint8_t entry_kind);

int32_t interp_run_scheduled(CpuState* cpu, uint32_t pc24);
int32_t interp_run_handler(CpuState* cpu, uint32_t pc24);
int32_t interp_floor_run(CpuState* cpu, uint32_t pc24);
int32_t interp_run_plain(CpuState* cpu, uint32_t pc24);
int32_t interp_run_until(CpuState* cpu, uint32_t pc24, uint16_t entry_s, const uint32_t* stop_pcs,
                         int32_t stop_count);
int32_t interp_run_yield_target(CpuState* cpu, uint32_t pc24, uint32_t yield_pc, uint16_t flag_addr,
                                uint8_t flag_value);
int32_t interp_run_yield_target_zero(CpuState* cpu, uint32_t pc24, uint32_t yield_pc, uint16_t flag_addr);
void interp_set_deadline(uint64_t master);
void interp_set_irq_time_fn(BridgeIrqTimeFn fn);
uint32_t interp_last_resume_pc(void);
int interp_take_wai_exit(void);
int interp_take_quiescent_exit(void);
int interp_sched_active(void);
int interp_bridge_idle(void);
void interp_bridge_reset(void);
/* Everything a run leaves behind, for the recovery after the watchdog has
 * escaped from a field: interp_bridge_reset, in_bridge_run, the deadline,
 * the IRQ-time function, the per-instruction marks, the pc_hook, the
 * redirect state, the pending resume match, recomp_current_func and the
 * shadow stack. */
void interp_bridge_recover(void);
void interp_resume_external(uint32_t pc24);
void interp_host_call(CpuState* cpu, void (*fn)(void* data), void* data);
int32_t recomp_yield_scheduled(CpuState* cpu, uint32_t pc24);
/* 1 while interpreted code runs; a loaded save state sets it back. */
int interp_in_bridge_run(void);
void interp_bridge_running_set(int running);

/* Tier-2 coverage sink: registration (outcome -1) and outcomes. Site kinds
 * 0 indirect_dispatch, 1 indirect_goto, 2 bank_miss, 3 call_gap, 4 goto_gap.
 * Null: nothing is reported. */
enum { COVERAGE_INDIRECT_DISPATCH, COVERAGE_INDIRECT_GOTO, COVERAGE_BANK_MISS, COVERAGE_CALL_GAP,
       COVERAGE_GOTO_GAP };
typedef void (*BridgeCoverageFn)(uint32_t site, uint32_t target, int kind, int outcome);
void bridge_set_coverage_fn(BridgeCoverageFn fn);
/* Tier-2 cost capture: while a sample function is installed every
 * interpreted instruction gives one sample (24-bit PC, M*2+X, E, cycles),
 * and after every 16,384th sample the upkeep runs (may be null). Null: off. */
typedef void (*BridgeCostFn)(uint32_t pc24, uint8_t mx, uint8_t e, uint32_t cycles);
typedef void (*BridgeUpkeepFn)(void);
void bridge_set_cost_capture(BridgeCostFn sample, BridgeUpkeepFn upkeep);

/* ---- memory callbacks and APU sync ---- */
uint8_t interp_bus_read(CpuState* cpu, uint32_t address);
void interp_bus_write(CpuState* cpu, uint32_t address, uint8_t value);
int interp_bus_read16(CpuState* cpu, uint32_t low, uint32_t high, uint16_t* out);
int interp_bus_write16(CpuState* cpu, uint32_t low, uint32_t high, uint16_t value, int high_first);
uint8_t interp_bus_peek(CpuState* cpu, uint32_t address);
/* Access observer: sees every bus access an interpreted instruction makes
 * (opcode and operand fetches, data, stack), a word access as its two bytes,
 * low first, in the order they happen. Peeks outside an instruction are not
 * reported. Null removes it. */
typedef void (*BridgeAccessObserver)(void* user, uint32_t address, uint8_t value, int is_write);
void bridge_set_access_observer(BridgeAccessObserver fn, void* user);
uint32_t interp_access_offset(uint32_t address, uint32_t dflt);
void apu_catch_up(CpuState* cpu);
void bridge_master_hook(CpuState* cpu, uint32_t clocks);
void bridge_insn_hook(CpuState* cpu);
uint64_t apu_flush_threshold(void);
int apu_port_diag_enabled(void);
void interp_counters_reset(void);
void guest_read_block(uint32_t address, uint8_t* buffer, uint16_t* out_length);

typedef struct BridgeBusCounters {
  uint64_t bus_writes;
  uint64_t io_reads;
  uint64_t volatile_reads;
  uint64_t nonpoll_volatile_reads;
  uint64_t changed_reads;
  uint64_t apu_pending; /* master clocks the APU is behind */
} BridgeBusCounters;
extern BridgeBusCounters g_bridge_bus;

/* ---- pre-opcode hooks, idle polls, switches ---- */
typedef void (*PreOpcodeHook)(CpuState* cpu, uint32_t pc24);
int hook_table_add(uint32_t address, PreOpcodeHook fn);
int hook_table_remove(uint32_t address, PreOpcodeHook fn);
void hook_table_set(uint32_t address, PreOpcodeHook fn);
void hook_redirect(uint32_t target);
void hook_redirect_return(uint32_t target);
int hook_table_collect(uint32_t address, PreOpcodeHook* out, PreOpcodeHook excluded);
int hook_table_run(CpuState* cpu, uint32_t pc, uint32_t* out_target, int* ran, PreOpcodeHook excluded);
int interp_idle_poll_add(uint32_t pc);
void interp_idle_polls_clear(void);
int lle_bounce_enabled(void);
int interp_set_bounce_override(int v);
void interp_set_forced_targets(const uint32_t* addresses, int count);
int interp_target_listed(uint32_t pc);
uint64_t idle_poll_irq_time(void);

/* Wait loops a title knows in its own code, which the bridge runs without
 * stepping the interpreter through every pass (none until a title declares
 * them). Each step in banks first_bank-last_bank settles the beam first. */
#define BRIDGE_VBLANK_WAITS_MAX 64
typedef struct BridgeWaitLoops {
  uint8_t first_bank, last_bank;
  /* Reads of $4212 (LDA abs or long) followed by BPL or BMI back: the
   * clocks move over the wait from frame first_vblank_frame on. */
  const uint32_t* vblank_waits;
  uint32_t vblank_wait_count;
  int32_t first_vblank_frame;
  /* LDA dp / BEQ -4 at dp_poll_pc (0: none), run in place while the V-IRQ
   * line is dp_poll_virq_line. */
  uint32_t dp_poll_pc;
  uint8_t dp_poll_byte;
  uint16_t dp_poll_virq_line;
} BridgeWaitLoops;
/* Copies the record (the address list too); null declares none. */
void interp_bridge_set_wait_loops(const BridgeWaitLoops* loops);

/* ---- save block and diagnostic records ---- */
#define INTERP_BRIDGE_STATE_SIZE 584
typedef struct InterpBridgeState {
  uint8_t bytes[INTERP_BRIDGE_STATE_SIZE];
} InterpBridgeState;
uint32_t interp_bridge_state_size(void);
void interp_bridge_state_save(InterpBridgeState* block);
int interp_bridge_state_valid(const InterpBridgeState* block, uint32_t size);
void interp_bridge_state_load(const InterpBridgeState* block);

enum {
  RESUME_IRQ_PENDING, RESUME_DEADLINE, RESUME_D9_IRQ, RESUME_D9_DEADLINE, RESUME_QUIESCENT,
  RESUME_STABLE_POLL, RESUME_JOYPAD_WAIT, RESUME_NESTED_HANDOFF, RESUME_YIELD_FLAG, RESUME_WAI,
  RESUME_DEADLINE_UNWIND, RESUME_YIELD_UNWIND, RESUME_YIELD_PRIMITIVE, RESUME_STEP_CAP,
  RESUME_EXTERNAL, RESUME_ROLLBACK
};
enum { RESUME_KIND_SET, RESUME_KIND_UNWIND_ARM, RESUME_KIND_UNWIND_CONSUME, RESUME_KIND_RESTORE };
enum { EDGE_BRANCH = 1, EDGE_JUMP, EDGE_CALL, EDGE_RETURN, EDGE_VECTOR, EDGE_EXTERNAL, EDGE_AOT_CALL,
       EDGE_ENTRY };

typedef struct ResumeEntry_ {
  uint32_t from, to, frame;
  uint16_t s;
  uint8_t reason, kind, depth, sched_depth;
} BridgeResumeEntry;
typedef struct BridgeEdgeEntry {
  uint32_t from, to, first_frame, last_frame, count;
  uint16_t s;
  uint8_t kind, opcode;
} BridgeEdgeEntry;

void resume_record(int reason, int kind, uint32_t from, uint32_t to, uint16_t s);
void resume_set(uint32_t pc, int reason, uint16_t s);
void resume_arm(uint32_t pc, int32_t owner_depth, int on_deadline, int reason, uint16_t s);
void edge_record(uint32_t from, uint32_t to, int kind, uint8_t opcode, uint16_t s);
uint64_t interp_resume_total(void);
uint32_t interp_resume_capacity(void);
int interp_resume_entry(uint64_t i, BridgeResumeEntry* out);
uint64_t interp_edge_total(void);
uint32_t interp_edge_capacity(void);
int interp_edge_entry(uint64_t i, BridgeEdgeEntry* out);
void interp_resume_print(int n, FILE* stream);
void interp_edges_print(int n, FILE* stream);
void interp_recent_print(int n, FILE* stream);
void interp_post_mortem(uint32_t n, FILE* stream);
void interp_trace_print(uint32_t entry_pc, const uint32_t* head_pc, const uint8_t* head_op, int head_count,
                        long total_steps);

#ifdef __cplusplus
}
#endif

#endif
