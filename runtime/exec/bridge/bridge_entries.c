/* The entries native code and the frame driver use to reach the bridge
 * loop: interpreted calls, tier-downs and fallbacks, yields, deadlines, the
 * frame driver's scheduled runs, and the bridge's reset and recovery. */
#include <inttypes.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/bridge/bridge_machine.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/init.h"
#include "runtime/exec/cpu/interp.h"
#include "runtime/exec/cpu/opcode_table.h"
#include "runtime/exec/contract/recomp_stack.h"

/* Starts a run with every option not named here left at zero. Callers read the result as 0 for a
   run that ended without a return, 1 for a return, and n + 2 for a result n to pass on, so 5
   becomes 3. After 0 the caller may have to repair the stack pointer itself. */
static int32_t run_plain(CpuState* cpu, uint32_t pc, uint16_t entry_s, uint32_t* first, uint32_t* exit_out) {
  BridgeRun r;
  memset(&r, 0, sizeof r);
  r.cpu = cpu;
  r.entry_pc = pc & 0xFFFFFFu;
  r.entry_s = entry_s;
  r.first_pc_out = first;
  r.exit_pc_out = exit_out;
  return interp_bridge_enter(&r);
}

static int outcome_of(int32_t r) {
  /* The two flags come before the result, so a run that yielded or left on WAI is recorded as 3
     whatever it returned. Ask before either flag is cleared. */
  if (g_bridge.yield_pending || g_bridge.wai_exit) return 3;
  return r ? 1 : 0;
}

int32_t interp_tier_down_run(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s, uint8_t entry_kind,
                             int site_kind) {
  g_bridge_counters.tier_downs++;
  /* Kind 0 names the place by pc16 and the target by pc24; the other kinds use pc24 as the place. */
  uint32_t site = site_kind == 0 ? pc16 : pc24;
  if (site_kind == 0) bridge_coverage_note(pc16, pc24, COVERAGE_INDIRECT_DISPATCH, -1);
  uint32_t first = pc24 & 0xFFFFFFu;
  const int32_t wlog_target = bridge_switches()->wlog_target;
  /* A negative wlog_target switches the scoped write log off; otherwise it covers just the run
     that enters at that address. */
  int scoped = wlog_target >= 0 && (uint32_t)wlog_target == (pc24 & 0xFFFFFFu);
  if (scoped) wlog_begin("interp:scoped_target");
  int32_t r = run_plain(cpu, pc24, entry_s, &first, NULL);
  if (scoped) wlog_end();
  if (site_kind == 0) bridge_coverage_note(site, pc24, COVERAGE_INDIRECT_DISPATCH, outcome_of(r));
  else bridge_coverage_note(site, first, site_kind, outcome_of(r));
  /* A pending yield outranks the result and has to be tested first: the guest is suspended, so the
     stack checks below would judge an unfinished routine. */
  if (g_bridge.yield_pending) return RECOMP_YIELD;
  if (r > 1) return r - 2;
  if (r == 0) return abandon_balanced(cpu, site, entry_s, entry_kind);
  /* A balanced return leaves S exactly entry_kind bytes above its entry value: $1FFC with a
     two-byte return address ends at $1FFE. Any other value means the routine dropped or kept stack
     bytes, and the frame that S now belongs to is searched for. */
  if (cpu->s != (uint16_t)(entry_s + entry_kind)) {
    int32_t n = recomp_stack_find_ancestor_after_pull(cpu->s);
    if (n > 0) return n;
    /* The guard popped the routine's own frame: a return that also pulled
     * its caller's return address ends the caller's call too. */
    if (recomp_stack_newest_returned(cpu->s)) return 1;
  }
  return 0;
}

/* Chooses how a native routine continues in the interpreter. Under an owner it yields so that the
   owner's loop goes on from pc24; with the interpreter floor active and no return address it
   becomes a floor run; otherwise a nested run is started here. */
int32_t interp_fallback(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s, uint8_t entry_kind,
                        int site_kind) {
  int resume = resume_feature_active();
  if (resume) {
    /* The run that takes over starts here: no resume body for this very PC. */
    uint32_t a = pc24 & 0xFFFFFFu;
    /* pc16 has no bank, so this matches a target in bank $00 or its mirror in bank $80: $808123 ^
       $8123 is $800000. The mirror also has to pass mirror_equivalent. */
    if (a == pc16 || ((a ^ pc16) == 0x800000u && mirror_equivalent(a))) g_resume_match = (int32_t)a;
  }
  if (g_bridge.owner_depth > 0) {
    /* The frames have to be recorded before recomp_yield arms the resume, because the native
       frames unwind once the yield is returned. */
    if (resume) resume_stack_build_tier_down(pc24, cpu->s, entry_s, entry_kind);
    return recomp_yield(cpu, pc24);
  }
  if (entry_kind != 0 || !interp_floor_active())
    return interp_tier_down_run(cpu, pc24, pc16, entry_s, entry_kind, site_kind);
  return interp_floor_run(cpu, pc24);
}

int32_t tier_down(CpuState* cpu, uint32_t pc24, uint16_t pc16, uint16_t entry_s, uint8_t entry_kind) {
  return interp_fallback(cpu, pc24, pc16, entry_s, entry_kind, 0);
}

/* Shared body of the interpreted calls. size is the length of the return address the callee should
   pull, and exit_out may be null. */
static int32_t call_entry(CpuState* cpu, uint32_t target, uint32_t site, uint8_t size, uint32_t* exit_out) {
  g_bridge_counters.tier_downs++;
  bridge_coverage_note(site, target, COVERAGE_INDIRECT_DISPATCH, -1);
  uint16_t s0 = cpu->s;
  uint32_t first = target;
  int32_t r = run_plain(cpu, target, s0, &first, exit_out);
  bridge_coverage_note(site, target, COVERAGE_INDIRECT_DISPATCH, outcome_of(r));
  if (g_bridge.yield_pending) return RECOMP_YIELD;
  if (r > 1) return r - 2;
  if (r == 1) {
    /* With S at $1FF0 and size 2, a normal return ends at $1FF2 and the caller simply goes on. */
    if (cpu->s == (uint16_t)(s0 + size)) return 0;
    int32_t n = recomp_stack_find_ancestor_after_pull(cpu->s);
    /* The callee returned to somewhere else, so at least one level is unwound even if no ancestor
       matches the stack pointer. */
    return n > 1 ? n : 1;
  }
  /* The run ended without returning, so S is set as if the return address had been pulled, and the
     caller goes on. */
  cpu->s = (uint16_t)(s0 + size);
  return 0;
}

int32_t interp_call(CpuState* cpu, uint32_t target24, uint32_t site, uint8_t ret_size, int32_t extra) {
  (void)extra;
  return call_entry(cpu, target24, site, ret_size, NULL);
}

int32_t interp_call_jsr(CpuState* cpu, uint32_t target24, uint32_t site) {
  return call_entry(cpu, target24, site, 2, NULL);
}

/* Runs the target of a jump that has no return address of its own. S is therefore left as a
   returning target made it, and fallback_s applies only when the run ended without a return. */
int32_t interp_indirect_goto(CpuState* cpu, uint32_t target24, uint32_t site, uint16_t fallback_s) {
  g_bridge_counters.tier_downs++;
  bridge_coverage_note(site, target24, COVERAGE_INDIRECT_DISPATCH, -1);
  uint32_t first = target24;
  int32_t r = run_plain(cpu, target24, cpu->s, &first, NULL);
  bridge_coverage_note(site, target24, COVERAGE_INDIRECT_DISPATCH, outcome_of(r));
  if (g_bridge.yield_pending) return RECOMP_YIELD;
  if (r > 1) return r - 2;
  if (r == 1) return 0;
  cpu->s = fallback_s;
  return 0;
}

int32_t interp_indirect_dispatch(CpuState* cpu, uint32_t target24, uint32_t site) {
  /* At the owner's stack level the jump goes back to the owner's loop instead of nesting another
     run. The exception is an owner frame of 1 or more with S still above the run's entry. */
  if (bounce_owner_level() && (g_bridge.owner_frame < 1 || !s_above_run_entry(cpu->s)))
    return recomp_yield(cpu, target24);
  g_bridge_counters.tier_downs++;
  bridge_coverage_note(site, target24, COVERAGE_INDIRECT_DISPATCH, -1);
  uint16_t s0 = cpu->s;
  uint32_t first = target24;
  int32_t r = run_plain(cpu, target24, s0, &first, NULL);
  bridge_coverage_note(site, target24, COVERAGE_INDIRECT_DISPATCH, outcome_of(r));
  if (g_bridge.yield_pending) return RECOMP_YIELD;
  if (r > 1) return r - 2;
  if (r == 1) {
    int32_t n = recomp_stack_find_ancestor_after_pull(cpu->s);
    /* The target's return also ends the function that jumped to it, so the result is at least 1,
       where interp_indirect_goto gives 0. */
    return n > 1 ? n : 1;
  }
  cpu->s = s0;
  return 0;
}

int32_t interp_alias_fallback(CpuState* cpu, uint32_t entry24) {
  g_bridge_counters.tier_downs++;
  bridge_coverage_note(entry24, entry24, COVERAGE_INDIRECT_DISPATCH, -1);
  int32_t r = run_plain(cpu, entry24, cpu->s, NULL, NULL);
  bridge_coverage_note(entry24, entry24, COVERAGE_INDIRECT_DISPATCH, outcome_of(r));
  if (g_bridge.yield_pending) return RECOMP_YIELD;
  /* Results 0 and 1 both become 0, and S is left as the run ended, without any repair. */
  return r < 2 ? 0 : r - 2;
}

int32_t interp_bank_miss_run(CpuState* cpu, uint32_t site24, uint16_t entry_s, uint8_t entry_kind) {
  g_bridge_counters.tier_downs++;
  bridge_coverage_note(site24, site24, COVERAGE_BANK_MISS, -1);
  uint32_t first = site24;
  int32_t r = run_plain(cpu, site24, entry_s, &first, NULL);
  bridge_coverage_note(site24, site24, COVERAGE_BANK_MISS, outcome_of(r));
  if (g_bridge.yield_pending) return RECOMP_YIELD;
  if (r > 1) return r - 2;
  if (r == 1) return 0;
  /* There is no separate target here: the missing address is both site and entry. An unfinished
     run is balanced from the caller's entry_s and entry_kind, not from the current S. */
  return abandon_balanced(cpu, site24, entry_s, entry_kind);
}

/* Runs the per-instruction observers. Anything added here must also be reflected in
   exec_quiet_horizon, which tells how long these checks may be skipped. */
void insn_hook(CpuState* cpu, uint16_t pc16) {
  if (g_bridge.pc_hook) g_bridge.pc_hook((uint32_t)cpu->pb << 16 | pc16, cpu->flag_m, cpu->flag_x);
  const StepDiag* diag = &bridge_switches()->diag;
  uint32_t pc = (uint32_t)cpu->pb << 16 | pc16;
  if (pc >= diag->cyc_lo && pc <= diag->cyc_hi)
    fprintf(stderr, "[acyc] f=%d pc=$%06X start=%llu\n", (int)runtime_frame_number(), pc,
            (unsigned long long)cpu->master);
}


/* Decides at an instruction boundary whether an owned scheduled run must stop. It needs both a
   scheduled run and an owner to take the yield; with a deadline of 1000, master 1200 and
   owner_depth 0 it reports 0. */
int deadline_reached(CpuState* cpu) {
  if (!cpu) return 0;
  BridgeState* b = &g_bridge;
  if (b->bridge_deadline && cpu->master >= b->bridge_deadline && (b->sched_depth <= 0 || b->owner_depth <= 0)) {
    static int told;
    if (bridge_switches()->deadline_diag && told < 8) {
      told++;
      fprintf(stderr,
              "[deadline_diag] past deadline but suppressed: sched_depth=%d bounce_owner_depth=%d master=%llu "
              "deadline=%llu\n",
              b->sched_depth, b->owner_depth, (unsigned long long)cpu->master,
              (unsigned long long)b->bridge_deadline);
    }
    return 0;
  }
  if (b->sched_depth <= 0 || b->owner_depth <= 0) return 0;
  int fire = 0;
  if (b->bridge_deadline && cpu->master >= b->bridge_deadline) {
    fire = 1;
  } else if (g_irq_time_fn) {
    /* The mark is used up by one question, so a second one at the same clock gets 0. A master
       clock that has moved since the mark means this is not the boundary it was set for. */
    int marked = g_insn_mark_set && g_insn_mark_master == cpu->master;
    g_insn_mark_set = 0;
    if (!marked) return 0;
    if (!bridge_machine_present() || cpu->flag_i) return 0;
    if (bridge_machine_irq_line()) {
      fire = 1;
    } else {
      uint64_t t = g_irq_time_fn();
      /* A time of 0 means that no interrupt is expected. */
      fire = t && cpu->master >= t;
    }
  }
  if (!fire) return 0;
  /* Kept until recomp_yield hands it to resume_arm and clears it, so the resume knows that a
     deadline caused the yield. */
  b->deadline_fired = 1;
  static int told;
  if (bridge_switches()->deadline_diag && told < 4) {
    told++;
    fprintf(stderr,
            "[deadline_diag] FIRED master=%llu deadline=%llu sched=%d bounce=%d S=%04X X=%04X Y=%04X DB=%02X D=%04X "
            "PB=%02X m=%u x=%u\n",
            (unsigned long long)cpu->master, (unsigned long long)b->bridge_deadline, b->sched_depth, b->owner_depth,
            cpu->s, cpu->x, cpu->y, cpu->db, cpu->d, cpu->pb, cpu->flag_m, cpu->flag_x);
  }
  return 1;
}

/* Gives the master clock up to which the per-instruction checks would do nothing. 0 means they are
   needed at every boundary and UINT64_MAX means there is no limit. The conditions mirror insn_hook
   and deadline_reached, and a change in either has to be made here too. */
uint64_t exec_quiet_horizon(void) {
  const BridgeState* b = &g_bridge;
  if (b->pc_hook) return 0;
  /* The cycle trace is on whenever its range is not empty, and it has to see each instruction. */
  if (bridge_switches()->diag.cyc_lo <= bridge_switches()->diag.cyc_hi) return 0;
  /* Only the bridge's own callbacks are known, and they do nothing outside
   * a bridge run and without an interrupt-time source. */
  if (cpu_insn_callback && cpu_insn_callback != bridge_insn_hook) return 0;
  if (cpu_master_callback && cpu_master_callback != bridge_master_hook) return 0;
  if ((cpu_insn_callback || cpu_master_callback) && (b->depth > 0 || g_irq_time_fn)) return 0;
  if (b->sched_depth > 0 && b->owner_depth > 0) {
    if (g_irq_time_fn) return 0; /* asked at every boundary: it clears the mark */
    return b->bridge_deadline ? b->bridge_deadline : UINT64_MAX;
  }
  /* Outside an owned scheduled run nothing fires; the diagnostic tells of
   * a passed deadline. */
  if (b->bridge_deadline && bridge_switches()->deadline_diag) return b->bridge_deadline;
  return UINT64_MAX;
}

/* Suspends the guest at pc: it records the resume stack, arms the resume and returns the code that
   callers must pass up unchanged. */
int32_t recomp_yield(CpuState* cpu, uint32_t pc) {
  const unsigned long trap_lo = bridge_switches()->trap_yield_lo, trap_hi = bridge_switches()->trap_yield_hi;
  uint32_t p = pc & 0xFFFFFFu;
  if (p >= trap_lo && p <= trap_hi) {
    fprintf(stderr, "[trap-yield] f%d resume=$%06X S=$%04X func=%s deadline=%d depth=%d\n",
            (int)runtime_frame_number(), p, cpu->s, recomp_current_func ? recomp_current_func : "?",
            g_bridge.deadline_fired, g_bridge.owner_depth);
    fflush(stderr);
  }
  /* A set g_resume_built says the caller has already settled the resume stack; building it again
     would replace that choice. The flag is cleared below so that it holds for one yield. */
  if (!g_resume_built && resume_feature_active()) resume_stack_build_yield(p, cpu->s);
  g_resume_built = 0;
  host_return_take(NULL, NULL);
  resume_arm(p, g_bridge.owner_depth, g_bridge.deadline_fired, RESUME_YIELD_PRIMITIVE, cpu->s);
  /* resume_arm has read the flag by now; left set, it would mark a later ordinary yield as a
     deadline. */
  g_bridge.deadline_fired = 0;
  return RECOMP_YIELD;
}

int yield_pending(void) { return g_bridge.yield_pending; }

/* Tells whether the native frames above the owner's still stand at the owner's stack pointer, so
   that nothing of the guest's lies between them. With owner_frame 2 and depth 5, frames 3 and 4
   are compared: one at $1FEE against $1FF0 gives 0. */
int bounce_owner_level(void) {
  if (g_bridge.owner_depth <= 0) return 0;
  int32_t depth = recomp_stack_depth();
  if (g_bridge.owner_frame < 0 || g_bridge.owner_frame + 1 >= depth) return 1;
  uint16_t base_s;
  uint8_t kind, tail;
  /* An owner frame that cannot be read counts as being at the owner's level, whereas an unreadable
     frame above it does not. */
  if (!recomp_stack_frame(g_bridge.owner_frame, &base_s, &kind, &tail)) return 1;
  for (int32_t i = g_bridge.owner_frame + 1; i < depth; i++) {
    uint16_t s;
    if (!recomp_stack_frame(i, &s, &kind, &tail) || s != base_s) return 0;
  }
  return 1;
}

int bounce_yield_due(uint16_t s0, uint16_t s1) {
  if (g_bridge.owner_depth <= 0 || g_bridge.owner_frame < 0 || !g_bridge.exit_armed ||
      g_bridge.owner_frame >= recomp_stack_depth())
    return 0;
  uint16_t es;
  uint8_t kind, tail;
  if (!recomp_stack_frame(g_bridge.owner_frame, &es, &kind, &tail)) return 0;
  /* The differences are taken as signed 16-bit values, so the order holds across a wrap of the
     stack pointer. With es $1FE0, run entry $1FF0, s0 $1FF2 and s1 $1FF0, the gaps are $12 and 0,
     and a yield is due. */
  if ((int16_t)(uint16_t)(s0 - es) <= 0) return 0;
  return (int16_t)(uint16_t)(s1 - g_bridge.run_entry_s) <= 0 || s0 == g_bridge.run_entry_s;
}

/* ---- frame driver entries ---- */

int32_t interp_run_scheduled(CpuState* cpu, uint32_t pc24) {
  BridgeRun r;
  memset(&r, 0, sizeof r);
  r.cpu = cpu;
  r.entry_pc = pc24 & 0xFFFFFFu;
  r.entry_s = cpu->s;
  r.mode = BRIDGE_MODE_SCHEDULED;
  return interp_bridge_enter(&r);
}

int32_t interp_run_handler(CpuState* cpu, uint32_t pc24) {
  BridgeRun r;
  memset(&r, 0, sizeof r);
  r.cpu = cpu;
  r.entry_pc = pc24 & 0xFFFFFFu;
  r.entry_s = cpu->s;
  /* The run is to last until the handler's RTI rather than an ordinary return. */
  r.until_rti = 1;
  return interp_bridge_enter(&r);
}

/* Enter and leave must stay paired around the run, so every result is worked out after
   interp_floor_leave. */
int32_t interp_floor_run(CpuState* cpu, uint32_t pc24) {
  interp_floor_enter();
  g_bridge_counters.tier_downs++;
  bridge_coverage_note(pc24, pc24, COVERAGE_INDIRECT_DISPATCH, -1);
  int32_t r = interp_run_handler(cpu, pc24);
  bridge_coverage_note(pc24, pc24, COVERAGE_INDIRECT_DISPATCH, outcome_of(r));
  interp_floor_leave();
  /* Unlike in the other entries, a result of 2 or more goes ahead of a pending yield here. */
  if (r >= 2) return r - 2;
  return g_bridge.yield_pending ? RECOMP_YIELD : 0;
}

int32_t interp_run_plain(CpuState* cpu, uint32_t pc24) { return run_plain(cpu, pc24, cpu->s, NULL, NULL); }

int32_t interp_run_until(CpuState* cpu, uint32_t pc24, uint16_t entry_s, const uint32_t* stop_pcs,
                         int32_t stop_count) {
  BridgeRun r;
  memset(&r, 0, sizeof r);
  r.cpu = cpu;
  r.entry_pc = pc24 & 0xFFFFFFu;
  r.entry_s = entry_s;
  r.reset_steps_after_call = 1;
  /* The list is borrowed, not copied here, so it has to stay valid until the run returns. */
  r.stop_pcs = stop_pcs;
  r.stop_count = stop_count;
  return interp_bridge_enter(&r);
}

int32_t interp_run_yield_target(CpuState* cpu, uint32_t pc24, uint32_t yield_pc, uint16_t flag_addr,
                                uint8_t flag_value) {
  BridgeRun r;
  memset(&r, 0, sizeof r);
  r.cpu = cpu;
  r.entry_pc = pc24 & 0xFFFFFFu;
  r.entry_s = cpu->s;
  /* The mode field carries the yield address itself; masking it to 24 bits keeps it from being
     negative. */
  r.mode = (int32_t)(yield_pc & 0xFFFFFFu);
  r.flag_addr = flag_addr;
  r.flag_want = flag_value;
  return interp_bridge_enter(&r);
}

int32_t interp_run_yield_target_zero(CpuState* cpu, uint32_t pc24, uint32_t yield_pc, uint16_t flag_addr) {
  return interp_run_yield_target(cpu, pc24, yield_pc, flag_addr, 0);
}

/* A deadline of 0 means none is set. */
void interp_set_deadline(uint64_t master) { g_bridge.bridge_deadline = master; }

void interp_set_irq_time_fn(BridgeIrqTimeFn fn) {
  g_irq_time_fn = fn;
  /* A mark left from the former source must not satisfy the first question put to the new one. */
  g_insn_mark_set = 0;
}

uint32_t interp_last_resume_pc(void) { return g_bridge.last_resume_pc; }

/* Reading clears the flag, so a second call gives 0. outcome_of looks at the same flag and has to
   come first. */
int interp_take_wai_exit(void) {
  int v = g_bridge.wai_exit;
  g_bridge.wai_exit = 0;
  return v;
}

int interp_take_quiescent_exit(void) {
  int v = g_bridge.quiescent_exit;
  g_bridge.quiescent_exit = 0;
  return v;
}

int interp_sched_active(void) { return g_bridge.sched_depth > 0; }

int interp_bridge_idle(void) {
  return !g_bridge.depth && !g_bridge.sched_depth && !g_bridge.owner_depth && !g_bridge.yield_pending;
}

/* Forgets the runs in progress but keeps what the frame driver set up: the deadline, the PC hook
   and the interrupt-time source. The untaken WAI and quiescent exits also survive. */
void interp_bridge_reset(void) {
  BridgeState* b = &g_bridge;
  b->depth = b->sched_depth = b->owner_depth = 0;
  b->run_entry_s = 0;
  b->run_scheduled = b->exit_armed = 0;
  b->yield_target_pc = 0;
  b->yield_flag_addr = 0;
  b->yield_flag_want = 0;
  b->yield_owner_depth = 0;
  b->yield_pending = 0;
  b->resume_pc = 0;
  b->deadline_fired = b->yield_on_deadline = 0;
  g_resume_stack_count = 0;
  b->current_interp_pc = 0;
  /* -1 means no owner frame, because 0 is a valid frame index. */
  b->owner_frame = -1;
}

/* Goes further than interp_bridge_reset: hooks, deadline and interrupt-time source are removed as
   well, so the driver has to install them again before the next run that needs them. */
void interp_bridge_recover(void) {
  interp_bridge_reset();
  g_bridge.in_bridge_run = 0;
  g_bridge.bridge_deadline = 0;
  g_bridge.pc_hook = NULL;
  g_irq_time_fn = NULL;
  g_insn_mark_set = 0;
  g_bridge_insn.mark = 0;
  g_bridge_insn.transfers = 0;
  g_bridge_insn.clocks = 0;
  g_idle_poll_mark = 0;
  g_redirect_set = g_redirect_return = 0;
  g_redirect_target = 0;
  g_resume_match = -1;
  g_resume_built = 0;
  recomp_context_reset();
  recomp_current_func = "(none)";
}

void interp_resume_external(uint32_t pc24) { resume_set(pc24 & 0xFFFFFFu, RESUME_EXTERNAL, 0); }

int32_t recomp_yield_scheduled(CpuState* cpu, uint32_t pc24) {
  /* Outside a scheduled run nothing is armed and 0 tells the caller to go on. */
  if (g_bridge.depth <= 0 || !g_bridge.run_scheduled) return 0;
  /* Marks the resume stack as settled, so recomp_yield adds no frames of its own and the resume
     rests on the address. */
  g_resume_built = 1;
  return recomp_yield(cpu, pc24 & 0xFFFFFFu);
}

/* Runs host code in the middle of a guest run. The bridge state is put aside and replaced with an
   idle one, so that fn may start guest runs of its own, and is restored once fn is done. */
void interp_host_call(CpuState* cpu, void (*fn)(void* data), void* data) {
  /* The pending clocks belong to the guest code before the call, so they are settled before fn can
     add its own. */
  apu_catch_up(cpu);
  BridgeState saved = g_bridge;
  int32_t saved_stack = g_resume_stack_count;
  BridgeResumeRecord saved_records[BRIDGE_RESUME_CAP];
  memcpy(saved_records, g_resume_stack, sizeof saved_records);
  int32_t saved_match = g_resume_match;
  int32_t rs = g_redirect_set, rr = g_redirect_return;
  uint32_t rt = g_redirect_target;
  interp_bridge_reset();
  g_bridge.in_bridge_run = 0;
  g_resume_match = -1;
  g_redirect_set = g_redirect_return = 0;
  run_host_in_guest_context(fn, data);
  /* Restoring over a run that is still open would silently lose it, so the program stops here
     instead. */
  if (!interp_bridge_idle()) {
    fprintf(stderr, "[interp_bridge] host context returned with an unfinished guest bridge\n");
    abort();
  }
  /* The counter has to outlive the restore, or calls nested inside fn would be forgotten: saved at
     5 and raised to 6 by a nested call, it ends at 7. */
  uint64_t calls = g_bridge.host_call_count;
  g_bridge = saved;
  g_bridge.host_call_count = calls + 1;
  g_resume_stack_count = saved_stack;
  memcpy(g_resume_stack, saved_records, sizeof saved_records);
  g_resume_match = saved_match;
  g_redirect_set = rs;
  g_redirect_return = rr;
  g_redirect_target = rt;
}
