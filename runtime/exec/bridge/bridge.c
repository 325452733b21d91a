/* The bridge loop: runs guest code on the interpreter, calls native bodies
 * for interpreted calls that have them, and ends at the run's frame exit, a
 * deadline, an IRQ, WAI, an idle condition or the step cap. The entries
 * native code and the frame driver use to reach it: bridge_entries.c. */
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

_Alignas(64) BridgeState g_bridge = {.owner_frame = -1};
BridgeCounters g_bridge_counters;
BridgeIrqTimeFn g_irq_time_fn;
int g_bridge_reference_paths;
void bridge_set_reference_paths(int on) { g_bridge_reference_paths = on != 0; }
int g_insn_mark_set;
uint64_t g_insn_mark_master;

BridgeCoverageFn g_bridge_coverage;
void bridge_set_coverage_fn(BridgeCoverageFn fn) { g_bridge_coverage = fn; }

int interp_in_bridge_run(void) { return g_bridge.in_bridge_run; }
void interp_bridge_running_set(int running) { g_bridge.in_bridge_run = running ? 1 : 0; }

static BridgeCostFn g_cost_sample;
static BridgeUpkeepFn g_cost_upkeep;
static uint64_t g_cost_samples;
void bridge_set_cost_capture(BridgeCostFn sample, BridgeUpkeepFn upkeep) {
  g_cost_sample = sample;
  g_cost_upkeep = sample ? upkeep : NULL;
  g_cost_samples = 0;
}

/* QUILLON_IBRWATCH: the runs whose entry PC lies in the range (and, with
 * QUILLON_IBRWATCH_FRAME not negative, only in that frame) report their
 * calls, returns and yields. */
static int ibr_watched(uint32_t entry_pc) {
  const BridgeSwitches* sw = bridge_switches();
  entry_pc &= 0xFFFFFFu;
  return entry_pc >= sw->ibr_lo && entry_pc <= sw->ibr_hi &&
         (sw->ibr_frame < 0 || sw->ibr_frame == (long)runtime_frame_number());
}

/* QUILLON_C2WATCH: a state line for each of the first 3000 instructions
 * interpreted at $C2:FC40-$C2:FF00. */
static __attribute__((noinline)) void c2_watch(CpuState* cpu, const InterpCpu* ic, uint32_t pc24) {
  static int lines;
  if (pc24 < 0xC2FC40 || pc24 > 0xC2FF00 || lines >= 3000) return;
  lines++;
  uint8_t b[4];
  for (int i = 0; i < 4; i++) b[i] = interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 + i));
  int r[4];
  for (int i = 0; i < 4; i++) {
    int v = bridge_machine_sdd1_register((uint16_t)(0x4804 + i));
    r[i] = v < 0 ? 0xFF : v;
  }
  fprintf(stderr,
          "[c2w] f=%d pc=$%06X m=%u x=%u e=%u db=$%02X sp=$%04X a=$%04X b=%02X %02X %02X %02X r4804=%02X r4805=%02X "
          "r4806=%02X r4807=%02X\n",
          (int)runtime_frame_number(), pc24, ic->mflag, ic->xflag, ic->e, ic->db, ic->s, ic->a, b[0], b[1], b[2], b[3],
          r[0], r[1], r[2], r[3]);
}

/* ---- site names ---- */

typedef struct SiteSlot {
  uint8_t used;
  uint32_t pc;
  char name[20];
} SiteSlot;
static SiteSlot g_sites[4096];

const char* interp_bridge_site_name(uint32_t pc24) {
  pc24 &= 0xFFFFFFu;
  uint32_t h = pc24 * 0x9E3779B1u;
  for (uint32_t k = 0; k < 4096; k++) {
    SiteSlot* s = &g_sites[(h + k) & 0xFFF];
    if (!s->used) {
      s->used = 1;
      s->pc = pc24;
      snprintf(s->name, sizeof s->name, "interp@$%06X", pc24);
      return s->name;
    }
    if (s->pc == pc24) return s->name;
  }
  return "interp@(table full)";
}

/* ---- register copies ---- */

static inline void copy_in(InterpCpu* ic, const CpuState* c) {
  ic->a = c->a;
  ic->x = c->x;
  ic->y = c->y;
  ic->s = c->s;
  ic->d = c->d;
  ic->db = c->db;
  ic->pb = c->pb;
  ic->c = c->flag_c;
  ic->z = c->flag_z;
  ic->v = c->flag_v;
  ic->n = c->flag_n;
  ic->i = c->flag_i;
  ic->dflag = c->flag_d;
  ic->xflag = c->flag_x;
  ic->mflag = c->flag_m;
  ic->e = c->flag_e;
}

static inline void copy_out(const InterpCpu* ic, CpuState* c) {
  c->a = ic->a;
  c->x = ic->x;
  c->y = ic->y;
  c->s = ic->s;
  c->d = ic->d;
  c->db = ic->db;
  c->pb = ic->pb;
  c->flag_c = ic->c;
  c->flag_z = ic->z;
  c->flag_v = ic->v;
  c->flag_n = ic->n;
  c->flag_i = ic->i;
  c->flag_d = ic->dflag;
  c->flag_x = ic->xflag;
  c->flag_m = ic->mflag;
  c->flag_e = ic->e;
  c->p = (uint8_t)(ic->n << 7 | ic->v << 6 | ic->mflag << 5 | ic->xflag << 4 | ic->dflag << 3 | ic->i << 2 |
                   ic->z << 1 | ic->c);
}

/* ---- interpreter callbacks ---- */

/* ---- run-local records ---- */

/* A snapshot keeps the registers as the InterpCpu holds them, a to e, in
 * one block: taken, compared and put back with block copies. */
#define SNAP_REGS_AT offsetof(InterpCpu, a)
#define SNAP_REGS_LEN (offsetof(InterpCpu, e) + 1 - offsetof(InterpCpu, a))
_Static_assert(SNAP_REGS_LEN == 23, "the InterpCpu registers a to e are contiguous");
typedef struct Snap {
  uint8_t regs[24];
  uint64_t writes, vol, nonpoll, io;
  uint64_t step;
  uint32_t qrep, irep;
} Snap;

typedef struct CycleSlot {
  uint64_t clocks;
  uint8_t cycles;
  uint8_t open_bus;
} CycleSlot;

typedef struct GateSlot {
  uint32_t pc;
  uint16_t a, x, y, s, d;
  uint8_t db, pb, c, z, v, n, i, dflag, m, xf, e;
  uint64_t writes, io, step;
} GateSlot;

typedef struct RunLocal {
  Snap hist[64];
  uint64_t masks[64];
  uint8_t slot_bucket[64];
  /* The slots taken at the present write count: no other can ever match,
   * as the count only grows within a run. Their buckets are worked out only
   * once some step meets a PC that one of them may hold (`seen`, one bit
   * per PC class): a run whose every few steps store or read something new,
   * as a busy loop does, never needs them. */
  uint64_t live;
  uint64_t live_writes;
  uint64_t seen;
  uint64_t recorded;
  int indexed;
  int live_all;
  CycleSlot cyc[64];
  GateSlot gate[4];
  uint32_t gate_next;
  uint32_t head_pc[8];
  uint8_t head_op[8];
  int head_count;
  /* With QUILLON_INTERP_TRACE: the last 256 (PC, opcode) pairs. */
  uint32_t ring_pc[256];
  uint8_t ring_op[256];
  uint32_t ring_count;
} RunLocal;

static inline uint16_t snap_u16(const Snap* s, size_t at) {
  uint16_t v;
  memcpy(&v, s->regs + at - SNAP_REGS_AT, 2);
  return v;
}
#define SNAP16(s, f) snap_u16((s), offsetof(InterpCpu, f))
#define SNAP8(s, f) ((s)->regs[offsetof(InterpCpu, f) - SNAP_REGS_AT])
static inline uint32_t snap_pc(const Snap* s) { return (uint32_t)SNAP8(s, pb) << 16 | SNAP16(s, pc); }

static inline void snap_take(Snap* s, const InterpCpu* ic) {
  memcpy(s->regs, (const uint8_t*)ic + SNAP_REGS_AT, SNAP_REGS_LEN);
  s->regs[SNAP_REGS_LEN] = 0;
  s->writes = g_bridge_bus.bus_writes;
  s->vol = g_bridge_bus.volatile_reads;
  s->nonpoll = g_bridge_bus.nonpoll_volatile_reads;
  s->io = g_bridge_bus.io_reads;
  s->step = 0;
  s->qrep = s->irep = 0;
}

/* The registers a to e as the three little-endian words a snapshot keeps
 * (the block's last byte is 0), read field by field: the interpreter has
 * just written them a byte or a word at a time, and a block copy of them
 * would wait on those stores. */
typedef struct SnapWords {
  uint64_t w[3];
} SnapWords;
static inline SnapWords snap_words_of(const InterpCpu* ic) {
  SnapWords r;
  r.w[0] = (uint64_t)ic->a | (uint64_t)ic->x << 16 | (uint64_t)ic->y << 32 | (uint64_t)ic->s << 48;
  r.w[1] = (uint64_t)ic->pc | (uint64_t)ic->d << 16 | (uint64_t)ic->pb << 32 | (uint64_t)ic->db << 40 |
           (uint64_t)ic->c << 48 | (uint64_t)ic->z << 56;
  r.w[2] = (uint64_t)ic->v | (uint64_t)ic->n << 8 | (uint64_t)ic->i << 16 | (uint64_t)ic->dflag << 24 |
           (uint64_t)ic->xflag << 32 | (uint64_t)ic->mflag << 40 | (uint64_t)ic->e << 48;
  return r;
}
_Static_assert(offsetof(InterpCpu, x) == offsetof(InterpCpu, a) + 2 && offsetof(InterpCpu, y) == offsetof(InterpCpu, a) + 4 &&
                   offsetof(InterpCpu, s) == offsetof(InterpCpu, a) + 6 && offsetof(InterpCpu, pc) == offsetof(InterpCpu, a) + 8 &&
                   offsetof(InterpCpu, d) == offsetof(InterpCpu, a) + 10 && offsetof(InterpCpu, pb) == offsetof(InterpCpu, a) + 12 &&
                   offsetof(InterpCpu, db) == offsetof(InterpCpu, a) + 13 && offsetof(InterpCpu, c) == offsetof(InterpCpu, a) + 14 &&
                   offsetof(InterpCpu, z) == offsetof(InterpCpu, a) + 15 && offsetof(InterpCpu, v) == offsetof(InterpCpu, a) + 16 &&
                   offsetof(InterpCpu, n) == offsetof(InterpCpu, a) + 17 && offsetof(InterpCpu, i) == offsetof(InterpCpu, a) + 18 &&
                   offsetof(InterpCpu, dflag) == offsetof(InterpCpu, a) + 19 &&
                   offsetof(InterpCpu, xflag) == offsetof(InterpCpu, a) + 20 &&
                   offsetof(InterpCpu, mflag) == offsetof(InterpCpu, a) + 21 && offsetof(InterpCpu, e) == offsetof(InterpCpu, a) + 22,
               "the snapshot words follow the InterpCpu layout");

static inline SnapWords snap_words_load(const Snap* s) {
  SnapWords r;
  memcpy(r.w, s->regs, sizeof r.w);
  return r;
}

/* The bucket of a snapshot from its words and write count: three products
 * side by side instead of snap_hash's chain. Only entries whose registers
 * and write count equal the step's are ever acted on, and among those the
 * ones with another non-poll count never are (the volatile count differs
 * too), so any function of the registers and the write count picks the
 * same entries as snap_hash does. */
static inline unsigned snap_words_bucket(SnapWords r, uint64_t writes) {
  uint64_t h = r.w[0] * 0x9E3779B97F4A7C15ull ^ r.w[1] * 0xC2B2AE3D27D4EB4Full ^
               (r.w[2] ^ writes << 8) * 0x165667B19E3779F9ull;
  return (unsigned)(h >> 58);
}

static inline void snap_restore(InterpCpu* ic, const Snap* s) {
  memcpy((uint8_t*)ic + SNAP_REGS_AT, s->regs, SNAP_REGS_LEN);
}

static inline uint64_t snap_hash(const Snap* s) {
  const uint64_t K = 0x9E3779B97F4A7C15ull;
  uint64_t h = (uint64_t)snap_pc(s) * K;
  h = (h ^ ((uint64_t)SNAP16(s, a) << 32 | (uint64_t)SNAP16(s, x) << 16 | SNAP16(s, y))) * K;
  h = (h ^ ((uint64_t)SNAP16(s, s) << 32 | (uint64_t)SNAP16(s, d) << 16 | (uint64_t)SNAP8(s, db) << 8 |
            SNAP8(s, pb))) *
      K;
  h = (h ^ ((uint64_t)SNAP8(s, c) | (uint64_t)SNAP8(s, z) << 8 | (uint64_t)SNAP8(s, v) << 16 |
            (uint64_t)SNAP8(s, n) << 24 | (uint64_t)SNAP8(s, i) << 32 | (uint64_t)SNAP8(s, dflag) << 40 |
            (uint64_t)SNAP8(s, mflag) << 48 | (uint64_t)SNAP8(s, xflag) << 56)) *
      K;
  h = (h ^ SNAP8(s, e)) * K;
  h = (h ^ s->writes) * K;
  h = (h ^ s->nonpoll) * K;
  return h;
}

/* Files the slots of `slots` under their buckets, from their words and
 * write counts, as taking them would have. */
static void idle_index(RunLocal* L, uint64_t slots) {
  while (slots) {
    unsigned j = (unsigned)__builtin_ctzll(slots);
    slots &= slots - 1;
    const Snap* h = &L->hist[j];
    unsigned b = snap_words_bucket(snap_words_load(h), h->writes);
    if (L->slot_bucket[j] != 255) L->masks[L->slot_bucket[j]] &= ~(1ull << j);
    L->masks[b] |= 1ull << j;
    L->slot_bucket[j] = (uint8_t)b;
  }
}

/* The slots taken at another write count drop out of the candidates. */
static void live_writes_moved(RunLocal* L, uint64_t now_writes) {
  /* A count that went back (a state loaded inside the run) could meet an
   * old slot's again: every slot taken stays a candidate. */
  if (now_writes < L->live_writes && !L->live_all) {
    L->live_all = 1;
    idle_index(L, L->recorded);
  }
  L->live = L->live_all ? L->recorded : 0;
  L->seen = L->live_all ? ~0ull : 0;
  L->indexed = L->live_all;
  L->live_writes = now_writes;
}

/* ---- small helpers ---- */

/* The refresh catch-up with the common case (no refresh due) inline. */
static inline void refresh_catch_up(void) {
  if (g_bus_hot.refresh_fast) {
    uint64_t m = g_cpu.master, last = g_bus_hot.refresh_last_seen;
    if (last != 0 && m >= last) {
      uint64_t acc = m + g_bus_hot.refresh_accumulated - last;
      if (acc <= 1363) {
        g_bus_hot.refresh_accumulated = acc;
        g_bus_hot.refresh_last_seen = m;
        return;
      }
    }
  }
  dram_refresh_catch_up();
}

static inline uint32_t pc_of(const InterpCpu* ic) { return (uint32_t)ic->pb << 16 | ic->pc; }
static inline void set_pc(InterpCpu* ic, uint32_t pc24) {
  ic->pb = (uint8_t)(pc24 >> 16);
  ic->pc = (uint16_t)pc24;
}
static inline int same23(uint32_t a, uint32_t b) { return ((a ^ b) & 0x7FFFFFu) == 0; }


static int edge_kind_of(uint8_t op) {
  switch (op) {
    case 0x10: case 0x30: case 0x50: case 0x70: case 0x90: case 0xB0: case 0xD0: case 0xF0: case 0x80:
    case 0x82:
      return EDGE_BRANCH;
    case 0x4C: case 0x5C: case 0x6C: case 0x7C: case 0xDC:
      return EDGE_JUMP;
    case 0x20: case 0x22: case 0xFC:
      return EDGE_CALL;
    case 0x40: case 0x60: case 0x6B:
      return EDGE_RETURN;
    case 0x00: case 0x02:
      return EDGE_VECTOR;
    default:
      return EDGE_EXTERNAL;
  }
}

/* Length for the fall-through PC: the table's length with the immediate
 * widths of the current M and X. */
/* What the step loop does after an opcode: one table load, so that the
 * common opcodes pass with a single branch. */
enum { OPC_CALL = 1, OPC_GOTO = 2, OPC_RET = 4, OPC_RTI = 8, OPC_CLI = 16 };
static uint8_t op_class(uint8_t op) {
  switch (op) {
    case 0x20: case 0x22: case 0xFC: return OPC_CALL;
    case 0x4C: case 0x7C: case 0xDC: return OPC_GOTO;
    case 0x60: case 0x6B: return OPC_RET;
    case 0x40: return OPC_RTI;
    case 0x58: return OPC_CLI;
    default: return 0;
  }
}
static uint8_t g_op_class[256];

static uint8_t g_insn_lengths[4][256]; /* [M << 1 | X]; zero until filled */
static void insn_lengths_fill(void) {
  for (int mx = 0; mx < 4; mx++)
    for (int op = 0; op < 256; op++) g_insn_lengths[mx][op] = (uint8_t)opcode_length((uint8_t)op, mx >> 1, mx & 1);
  for (int op = 0; op < 256; op++) g_op_class[op] = op_class((uint8_t)op);
}
static inline unsigned insn_length(uint8_t op, const InterpCpu* ic) {
  return g_insn_lengths[ic->mflag << 1 | ic->xflag][op];
}

/* Ends the run here with a resume record. */
static int32_t exit_set(InterpCpu* ic, CpuState* cpu, int reason, uint32_t pc) {
  resume_set(pc, reason, ic->s);
  copy_out(ic, cpu);
  apu_catch_up(cpu);
  return BRIDGE_ENDED;
}

/* Arms a yield to the level below and ends the run. */
static int32_t exit_arm(InterpCpu* ic, CpuState* cpu, uint32_t pc, int on_deadline, int reason) {
  resume_arm(pc, g_bridge.depth - 1, on_deadline, reason, ic->s);
  copy_out(ic, cpu);
  apu_catch_up(cpu);
  return BRIDGE_ENDED;
}

static int32_t step_cap_exit(BridgeRun* r, InterpCpu* ic, RunLocal* L, uint8_t op) {
  CpuState* cpu = r->cpu;
  static int reports;
  static uint32_t last_diag_pc = 0xFFFFFFFFu;
  uint32_t pc = pc_of(ic);
  g_bridge_counters.cap_hits++;
  if (reports < 32) {
    reports++;
    uint8_t flag = r->mode ? interp_bus_peek(cpu, r->flag_addr) : 0;
    fprintf(stderr, "[interp_cap] entry=$%06X last=$%06X op=$%02X m=%u x=%u db=$%02X sp=$%04X a=$%04X flag=$%02X\n",
            r->entry_pc & 0xFFFFFFu, pc, op, ic->mflag, ic->xflag, ic->db, ic->s, ic->a, flag);
    fprintf(stderr, "[interp_cap] head:");
    for (int i = 0; i < L->head_count; i++) fprintf(stderr, " $%06X/%02X", L->head_pc[i], L->head_op[i]);
    fprintf(stderr, "\n[interp_cap] edges:");
    uint64_t total = interp_edge_total();
    static const char* const names[] = {"?", "branch", "jump", "call", "return", "vector", "external",
                                        "aot_call", "entry"};
    for (uint64_t i = total > 8 ? total - 8 : 0; i < total; i++) {
      BridgeEdgeEntry e;
      if (interp_edge_entry(i, &e))
        fprintf(stderr, " $%06X>$%06X(%s x%u)", e.from, e.to, e.kind <= 8 ? names[e.kind] : "?", e.count);
    }
    fprintf(stderr, "\n");
  }
  if (bridge_switches()->diag.trace) {
    interp_trace_print(r->entry_pc & 0xFFFFFFu, L->head_pc, L->head_op, L->head_count, (long)g_bridge.step_cap);
    interp_edges_print(64, stderr);
    interp_resume_print(32, stderr);
  }
  if (!r->until_rti) resume_set(pc, RESUME_STEP_CAP, ic->s);
  copy_out(ic, cpu);
  apu_catch_up(cpu);
  if (pc != last_diag_pc) {
    last_diag_pc = pc;
    uint8_t o = interp_bus_peek(cpu, pc);
    fprintf(stderr, "[diag] PC=$%06X op=$%02X m=%u x=%u db=$%02X a=$%04X x16=$%04X y16=$%04X sp=$%04X\n", pc, o,
            ic->mflag, ic->xflag, ic->db, ic->a, ic->x, ic->y, ic->s);
    if (o == 0xCD) {
      uint16_t operand = (uint16_t)(interp_bus_peek(cpu, (pc & 0xFF0000u) | (uint16_t)(pc + 1)) |
                                    interp_bus_peek(cpu, (pc & 0xFF0000u) | (uint16_t)(pc + 2)) << 8);
      fprintf(stderr, "  -> CMP $%04X mem=$%02X\n", operand,
              interp_bus_peek(cpu, (uint32_t)ic->db << 16 | operand));
    }
  }
  return BRIDGE_STEP_CAP;
}

/* The pairs before the present step, oldest first. */
static void trace_prior(const RunLocal* L, uint32_t n) {
  uint32_t k = L->ring_count < n ? L->ring_count : n;
  for (uint32_t i = L->ring_count - k; i < L->ring_count; i++)
    fprintf(stderr, " $%06X/%02X", L->ring_pc[i & 255], L->ring_op[i & 255]);
  fprintf(stderr, "\n");
}

/* ---- idle replay ---- */

enum { REPLAY_CAP, REPLAY_DEADLINE, REPLAY_IRQ };

static __attribute__((noinline)) int idle_replay(InterpCpu* ic, CpuState* cpu, RunLocal* L, int64_t step,
                                                 uint64_t p, uint64_t len, uint64_t stop_t, uint64_t* k_out) {
  beam_touch(cpu);
  int feed = !bridge_machine_apu_unfed();
  uint64_t thresh = apu_flush_threshold();
  uint64_t k = 0, j = 0; /* j = k mod len */
  const uint64_t deadline = g_bridge.bridge_deadline;
  const int64_t cap = g_bridge.step_cap;
  /* Clocks, cycles and the refresh count live in locals; they are written
   * back before anything outside the loop looks at them. */
  uint64_t m = cpu->master, cycles = cpu->cycles;
  uint8_t open_bus = cpu->open_bus;
  const int fast = g_bus_hot.refresh_fast;
  /* One pass of the loop, for whole passes that cross none of the limits
   * below: the same sums the steps one by one would make. */
  uint64_t pass_clocks = 0, pass_cycles = 0;
  for (uint64_t i = 0; i < len; i++) {
    pass_clocks += L->cyc[(p + i) & 63].clocks;
    pass_cycles += L->cyc[(p + i) & 63].cycles;
  }
  int why;
  for (;; k++) {
    int passed = 0;
    for (;;) {
      uint64_t last = g_bus_hot.refresh_last_seen, accum = g_bus_hot.refresh_accumulated;
      uint64_t end = m + pass_clocks;
      if (!(step + (int64_t)(k + len) <= cap && (!deadline || end < deadline) && (!stop_t || end < stop_t) &&
            fast && last != 0 && m >= last && end + accum - last <= 1363 &&
            (!feed || g_bridge_bus.apu_pending + pass_clocks < thresh)))
        break;
      cycles += pass_cycles;
      m = end;
      g_bus_hot.refresh_accumulated = end + accum - last;
      g_bus_hot.refresh_last_seen = end;
      if (feed) g_bridge_bus.apu_pending += pass_clocks;
      k += len;
      passed = 1;
    }
    if (passed) open_bus = L->cyc[(p + (j + len - 1) % len) & 63].open_bus;
    if (step + (int64_t)k >= cap) { why = REPLAY_CAP; break; }
    if (deadline && m >= deadline) { why = REPLAY_DEADLINE; break; }
    if (stop_t && m >= stop_t) { why = REPLAY_IRQ; break; }
    const CycleSlot* e = &L->cyc[(p + j) & 63];
    if (++j == len) j = 0;
    cycles += e->cycles;
    m += e->clocks;
    open_bus = e->open_bus;
    uint64_t last = g_bus_hot.refresh_last_seen;
    uint64_t acc = m + g_bus_hot.refresh_accumulated - last;
    if (fast && last != 0 && m >= last && acc <= 1363) {
      g_bus_hot.refresh_accumulated = acc;
      g_bus_hot.refresh_last_seen = m;
    } else {
      cpu->master = m;
      dram_refresh_catch_up();
      m = cpu->master;
    }
    if (feed) {
      g_bridge_bus.apu_pending += e->clocks;
      if (g_bridge_bus.apu_pending >= thresh) {
        cpu->master = cpu->insn_master = m;
        cpu->cycles = cycles;
        cpu->open_bus = open_bus;
        bridge_machine_catch_up(cpu);
        apu_catch_up(cpu);
        m = cpu->master;
      }
    }
  }
  cpu->master = m;
  cpu->cycles = cycles;
  cpu->open_bus = open_bus;
  g_bridge_counters.steps += k;
  snap_restore(ic, &L->hist[(p + j) & 63]);
  cpu->insn_master = cpu->master;
  bridge_machine_catch_up(cpu);
  g_bridge_counters.replays++;
  g_bridge_counters.replayed_steps += k;
  *k_out = k;
  return why;
}

static int heavy_coprocessor(void) {
  if (!g_snes) return 0;
  int kind = exec_link_cart_kind(exec_link_cart());
  return kind == EXEC_CART_SUPERFX || kind == EXEC_CART_CX4 || kind == EXEC_CART_SA1;
}

/* The slots of the step's bucket: the idle decision with its replay, or the
 * quiescent exit, as the step loop acts on them; MATCH_NONE leaves the
 * repeat counts for the step's own slot in *qrep and *irep. */
enum { MATCH_NONE, MATCH_QUIESCENT, MATCH_REPLAYED, MATCH_CAP, MATCH_DEADLINE };
static __attribute__((noinline)) int idle_match(InterpCpu* ic, CpuState* cpu, RunLocal* L, int64_t step,
                                                uint64_t mask, SnapWords nw, uint64_t now_writes, uint64_t now_vol,
                                                uint64_t now_nonpoll, uint64_t now_io, uint32_t* qrep,
                                                uint32_t* irep, uint64_t* k_out) {
  int idle_decided = 0;
  while (mask) {
    unsigned i = (unsigned)__builtin_ctzll(mask);
    mask &= mask - 1;
    const Snap* sl = &L->hist[i];
    uint64_t dist = (uint64_t)step - sl->step;
    if (!sl->step || dist > 256 || dist >= 64 || sl->writes != now_writes) continue;
    SnapWords sw = snap_words_load(sl);
    if (sw.w[0] != nw.w[0] || sw.w[1] != nw.w[1] || sw.w[2] != nw.w[2]) continue;
    if (g_idle_poll_count && !idle_decided && sl->nonpoll == now_nonpoll && sl->io == now_io) {
      *irep = sl->irep + 1;
      idle_decided = 1;
      if (sl->irep >= 1 && g_bridge.bridge_deadline) {
        uint64_t len = dist, p = sl->step;
        int ok = len >= 1 && len <= 32 && bridge_machine_present() && !heavy_coprocessor() &&
                 !bridge_machine_hdma_wram_risk();
        int hv = bridge_machine_present() && bridge_machine_hv_irq_enabled();
        if (ok && !ic->i && hv && !idle_poll_irq_time()) ok = 0;
        if (ok) {
          int poll_hit = 0, i_clear = 0;
          for (uint64_t j = 0; j < len; j++) {
            const Snap* h = &L->hist[(p + j) & 63];
            if (bridge_idle_poll_at(snap_pc(h))) poll_hit = 1;
            if (!SNAP8(h, i)) i_clear = 1;
          }
          uint64_t stop_t = 0;
          int go = 0;
          if (i_clear && hv) {
            uint64_t t = idle_poll_irq_time();
            if (poll_hit && t && cpu->master < t) {
              go = 1;
              stop_t = t;
            }
          } else {
            go = poll_hit;
          }
          if (go) {
            int why = idle_replay(ic, cpu, L, step, p, len, stop_t, k_out);
            if (why == REPLAY_CAP) return MATCH_CAP;
            if (why == REPLAY_DEADLINE) return MATCH_DEADLINE;
            return MATCH_REPLAYED;
          }
        }
      }
    }
    if (sl->vol == now_vol) {
      *qrep = sl->qrep + 1;
      if (sl->qrep >= 1) return MATCH_QUIESCENT;
      break;
    }
  }
  return MATCH_NONE;
}

/* ---- the loop ---- */

/* A native call from the loop: a JSR/JSL target's body, or a resume body
 * with its fall-through read from the guest stack. */
typedef struct NativeCall {
  uint32_t site;
  uint8_t op;
  uint32_t target;
  ResumeFn body; /* null: the target's dispatch */
  uint16_t body_entry_s;
  uint8_t body_kind;
  uint32_t fallthrough; /* resume bodies only */
  int ibr, yield_mode, plain, yield_stack;
  int32_t res;
} NativeCall;

/* The native-call sequence: 0 when the run goes on at ic's PC, 1 when it
 * ends with *result. */
static int native_call(BridgeRun* r, InterpCpu* ic, CpuState* cpu, NativeCall* nc, int32_t* result) {
  beam_touch(cpu);
  uint16_t s_pre = cpu->s;
  const uint32_t pc24 = nc->site, target = nc->target;
  const uint8_t op = nc->op;
  if (g_bridge_bus.apu_pending >= apu_flush_threshold()) apu_catch_up(cpu);
  int32_t saved_in = g_bridge.in_bridge_run;
  int32_t saved_frame = g_bridge.owner_frame, saved_depth = g_bridge.owner_depth;
  g_bridge.in_bridge_run = 0;
  g_bridge.owner_frame = recomp_stack_depth();
  g_bridge.owner_depth = g_bridge.depth;
  g_bridge_counters.native_calls++;
  if (g_bridge.pre_call_hook) g_bridge.pre_call_hook(target, cpu->flag_m, cpu->flag_x);
  g_bridge.deadline_fired = 0;
  edge_record(pc24, target, EDGE_AOT_CALL, op, cpu->s);
  g_bridge.current_interp_pc = 0;
  int32_t res = nc->body ? resume_call(cpu, target, nc->body_entry_s, nc->body_kind, nc->body)
                         : dispatch_native_call(cpu, target, op == 0x22 ? ENTRY_JSL : ENTRY_JSR);
  nc->res = res;
  if (g_bridge_bus.apu_pending) {
    dram_refresh_catch_up();
    insn_boundary_hook(cpu);
  }
  g_bridge.owner_depth = saved_depth;
  g_bridge.owner_frame = saved_frame;
  g_bridge.in_bridge_run = saved_in;
  bridge_machine_catch_up(cpu);
  copy_in(ic, cpu);
  uint32_t fallthrough =
      nc->body ? nc->fallthrough
               : (pc24 & 0xFF0000u) | (uint16_t)((uint16_t)pc24 + (op == 0x22 ? 4 : 3) + dispatch_flags(target));
  if (res == 0) {
    set_pc(ic, fallthrough);
  } else if (g_bridge.yield_pending) {
    if (g_bridge.yield_on_deadline) {
      if (nc->yield_mode) {
        resume_set(g_bridge.resume_pc, RESUME_DEADLINE_UNWIND, ic->s);
        g_bridge.yield_pending = 0;
        g_bridge.yield_owner_depth = 0;
        g_bridge.yield_on_deadline = 0;
      }
      copy_out(ic, cpu);
      apu_catch_up(cpu);
      return *result = BRIDGE_ENDED, 1;
    }
    if (g_bridge.yield_owner_depth == g_bridge.depth) {
      uint32_t rp = g_bridge.resume_pc;
      if (nc->ibr)
        fprintf(stderr, "[ibr] yield-unwind -> $%06X sp=$%04X yield_pc=$%06X sched=%d depth=%d\n", rp, ic->s,
                g_bridge.yield_target_pc, g_bridge.sched_depth, g_bridge.depth);
      if (nc->yield_stack && runtime_frame_number() > 5389)
        fprintf(stderr, "[yield_stack] frame=%d bounce=$%06X sp_pre=$%04X sp_unwind=$%04X resume=$%06X\n",
                (int)runtime_frame_number(), target, s_pre, ic->s, rp);
      resume_record(RESUME_YIELD_UNWIND, RESUME_KIND_UNWIND_CONSUME, pc24, rp, ic->s);
      g_bridge.yield_pending = 0;
      g_bridge.yield_owner_depth = 0;
      g_bridge.yield_on_deadline = 0;
      if (nc->plain && ic->s > r->entry_s) {
        if (r->exit_pc_out) *r->exit_pc_out = rp;
        copy_out(ic, cpu);
        apu_catch_up(cpu);
        return *result = BRIDGE_ENDED, 1;
      }
      set_pc(ic, rp);
      edge_record(pc24, rp, EDGE_EXTERNAL, op, ic->s);
    } else {
      copy_out(ic, cpu);
      return *result = BRIDGE_ENDED, 1;
    }
  } else {
    if (res != 1 || s_above_run_entry(cpu->s)) {
      if (nc->yield_mode) {
        static int told;
        if (told < 8) {
          told++;
          fprintf(stderr,
                  "[interp_bridge] yield-mode NLR exit (non-unwind) _air=%d target=$%06X frame=%d site=$%06X "
                  "sp_pre=$%04X sp=$%04X s_enter=$%04X - contained bail\n",
                  (int)res, target, (int)runtime_frame_number(), pc24, s_pre, cpu->s, r->entry_s);
        }
        copy_out(ic, cpu);
        apu_catch_up(cpu);
        return *result = BRIDGE_STEP_CAP, 1;
      }
      copy_out(ic, cpu);
      apu_catch_up(cpu);
      return *result = g_bridge.depth < 2 ? BRIDGE_ENDED : res + 2, 1;
    }
    set_pc(ic, fallthrough);
  }
  return 0;
}

/* ---- the scheduled lane ---- */

/* The step loop's variables the lane carries on. */
typedef struct LaneVars {
  int64_t step;
  uint32_t prev_pc, fall_prev;
  uint8_t op, prev_op;
  int prev_cli;
  uint64_t noted_writes, noted_changed, host_calls;
} LaneVars;

enum { LANE_LEFT, LANE_WAI };

/* An interpreted step's cost: its cycles and clocks charged, the refresh,
 * beam and APU brought up to it, and its slot in the cycle ring. Returns the
 * cycles. */
static inline __attribute__((always_inline)) unsigned step_charge(CpuState* cpu, const BridgeInsn* in, int n,
                                                                  int defer_beam, int apu_fed, uint64_t thresh,
                                                                  CycleSlot* cs) {
  const unsigned c = n > 1 ? (unsigned)n : 1u;
  cpu->cycles += c;
  const uint64_t clocks = in->clocks + (c > in->transfers ? 6ull * (c - in->transfers) : 0);
  cpu->master += clocks;
  refresh_catch_up();
  cpu->insn_master = cpu->master;
  if (cpu->master < g_beam_quiet_until) {
    g_beam_owed = 1;
  } else {
    g_beam_owed = 0;
    bridge_machine_catch_up(cpu);
    g_beam_quiet_until = defer_beam && g_bus_hot.refresh_fast && !g_access_observer ? bridge_machine_quiet_until() : 0;
  }
  if (apu_fed) {
    g_bridge_bus.apu_pending += clocks;
    if (g_bridge_bus.apu_pending >= thresh) apu_catch_up_hot(cpu);
  }
  cs->clocks = clocks;
  cs->cycles = (uint8_t)c;
  cs->open_bus = cpu->open_bus;
  return c;
}

/* The steps of a quiet scheduled run that meet nothing but the common case,
 * with the loop's variables in registers: the same effects, in the same
 * order, as the step loop's. Before the first effect of a step it checks
 * that nothing in it needs more (an exit, an IRQ, the deadline, a bank of
 * the declared wait loops, a slot the idle detection could match, a hook,
 * a call or jump, an opcode outside a direct ROM chunk, an interrupt state,
 * a PC hook or cost capture) and leaves that step to the loop (LANE_LEFT);
 * LANE_WAI: the step ran a WAI, which ends the run. */
static __attribute__((noinline)) int sched_lane(LaneVars* v, InterpCpu* ic, RunLocal* L, CpuState* cpu,
                                                const uint64_t thresh, const int apu_fed) {
  int64_t step = v->step;
  uint32_t prev_pc = v->prev_pc, fall_prev = v->fall_prev;
  uint8_t op = v->op, prev_op = v->prev_op;
  int prev_cli = v->prev_cli;
  uint64_t noted_writes = v->noted_writes, noted_changed = v->noted_changed;
  const uint64_t host_calls = v->host_calls;
  int got = LANE_LEFT;
  BridgeInsn* in = &g_bridge_insn;
  for (;;) {
    if (__builtin_expect(g_bridge.host_call_count != host_calls || step >= g_bridge.step_cap ||
                             g_speculative_budget.active,
                         0))
      break;
    const uint32_t pc24 = pc_of(ic);
    if (step > 0 && !ic->i && !prev_cli && bridge_machine_present() && bridge_machine_irq_line()) break;
    if (g_bridge.bridge_deadline && cpu->master >= g_bridge.bridge_deadline) break;
    if (wait_loop_bank(ic->pb)) break;
    const RomChunk* fetch_chunk = bridge_fetch_chunk(pc24);
    if (!fetch_chunk || (ic->stopped | ic->nmi_pending | ic->waiting | ic->irq_pending)) break;
    const uint8_t o = fetch_chunk->base[pc24 & 0x1FFF];
    const unsigned cls = g_op_class[o];
    if ((cls & (OPC_CALL | OPC_GOTO)) || (g_hook_count && (g_hook_bitmap[(uint16_t)pc24 >> 3] & (1u << (pc24 & 7)))) ||
        g_bridge.pc_hook || g_cost_sample)
      break;
    /* The idle detection's step, as the loop takes it when no slot can
     * match: a slot is looked up only once some step of the write count's
     * candidates met a PC of its class. */
    if (step == 0) {
      if (g_bridge_bus.bus_writes != L->live_writes) live_writes_moved(L, g_bridge_bus.bus_writes);
      L->hist[0].step = 0;
    } else {
      const uint64_t now_writes = g_bridge_bus.bus_writes;
      const uint64_t pc_bit = 1ull << ((pc24 ^ pc24 >> 6 ^ pc24 >> 12) & 63);
      if (now_writes != L->live_writes) {
        if (L->live_all || now_writes < L->live_writes) break;
      } else if (L->indexed || (L->seen & pc_bit)) {
        break;
      }
      const SnapWords nw = snap_words_of(ic);
      if (now_writes != L->live_writes) live_writes_moved(L, now_writes);
      unsigned slot = (unsigned)step & 63;
      Snap* h = &L->hist[slot];
      memcpy(h->regs, nw.w, sizeof nw.w);
      h->writes = now_writes;
      h->vol = g_bridge_bus.volatile_reads;
      h->nonpoll = g_bridge_bus.nonpoll_volatile_reads;
      h->io = g_bridge_bus.io_reads;
      h->step = (uint64_t)step;
      h->qrep = 0;
      h->irep = 0;
      L->live |= 1ull << slot;
      L->recorded |= 1ull << slot;
      L->seen |= pc_bit;
    }
    op = o;
    step_record(pc24, ic->s, op);
    if (step > 0 && pc24 != fall_prev) edge_note(prev_pc, pc24, edge_kind_of(prev_op), prev_op, ic->s);
    const uint32_t fall = (pc24 & 0xFF0000u) | (uint16_t)(ic->pc + insn_length(op, ic));

    in->mark = 1;
    in->transfers = 0;
    in->clocks = 0;
    g_bridge.current_interp_pc = pc24;
    cpu->insn_master = cpu->master;
    if (g_idle_poll_count) g_idle_poll_mark = bridge_idle_poll_at(pc24);
    bridge_fetch_effects(cpu, fetch_chunk, pc24, op);
    const int n = bridge_step_op(ic, op);
    in->mark = 0;
    g_idle_poll_mark = 0;
    g_bridge_counters.steps++;

    const unsigned c = step_charge(cpu, in, n, 1, apu_fed, thresh, &L->cyc[step & 63]);
    /* Capture switched on by the instruction itself: the loop's sample. */
    if (__builtin_expect(g_cost_sample != NULL, 0)) {
      g_cost_sample(pc24, 0, 0, c);
      if ((++g_cost_samples & 16383) == 0 && g_cost_upkeep) g_cost_upkeep();
    }

    if (g_bridge_bus.bus_writes != noted_writes || g_bridge_bus.changed_reads != noted_changed) {
      noted_writes = g_bridge_bus.bus_writes;
      noted_changed = g_bridge_bus.changed_reads;
      apu_catch_up_hot(cpu);
      step = -1;
    }
    if (ic->waiting) {
      got = LANE_WAI;
      break;
    }
    prev_op = op;
    prev_pc = pc24;
    prev_cli = (cls & OPC_CLI) != 0;
    fall_prev = fall;
    step++;
  }
  v->step = step;
  v->prev_pc = prev_pc;
  v->fall_prev = fall_prev;
  v->op = op;
  v->prev_op = prev_op;
  v->prev_cli = prev_cli;
  v->noted_writes = noted_writes;
  v->noted_changed = noted_changed;
  return got;
}

/* The step loop, compiled three times: for quiet plain runs and quiet
 * scheduled runs (no handler, no diagnostics, not watched), with what those
 * cannot need folded away, and once for every run. */
/* The step's diagnostic switches (any of them set): the bad-bank trap,
 * the PC trace, the low-address and COP reports with their ring, the $C2
 * watch and the XCE trace. */
static __attribute__((noinline)) void step_diagnostics(const BridgeRun* r, const StepDiag* diag, RunLocal* L,
                                                       CpuState* cpu, const InterpCpu* ic, uint32_t pc24, uint8_t op,
                                                       int64_t step, uint32_t prev_pc, uint8_t prev_op) {
  uint8_t bank = (uint8_t)(pc24 >> 16);
  if (diag->badpb && ((bank >= 0x40 && bank <= 0x7D) || bank >= 0xC0)) {
    fprintf(stderr,
            "[trap-badpb] interp entered PB=$%02X at pc=$%06X op=$%02X frame=%d sp=$%04X \xE2\x80\x94 corrupted "
            "control transfer\n",
            bank, pc24, op, (int)runtime_frame_number(), ic->s);
    interp_trace_print(r->entry_pc & 0xFFFFFFu, L->head_pc, L->head_op, L->head_count, (long)step);
    interp_recent_print(512, stderr);
    interp_edges_print(128, stderr);
    interp_resume_print(64, stderr);
    fflush(stderr);
    exit(43);
  }
  if (diag->pctrace && step % diag->pctrace == 0)
    fprintf(stderr, "[pctrace] step=%ld pc=%06X op=%02X\n", (long)step, pc24, op);
  if (diag->trace) {
    static int low_lines, cop_lines;
    if (step > 0 && (uint16_t)prev_pc >= 0x8000 && (uint16_t)pc24 < 0x8000 && low_lines < 8) {
      low_lines++;
      fprintf(stderr, "[interp_low_exec] from=$%06X/%02X to=$%06X m=%u x=%u db=$%02X sp=$%04X a=$%04X prior:",
              prev_pc, prev_op, pc24, ic->mflag, ic->xflag, ic->db, ic->s, ic->a);
      trace_prior(L, 64);
    }
    if (op == 0x02 && cop_lines < 8) {
      cop_lines++;
      fprintf(stderr, "[interp_cop] pc=$%06X m=%u x=%u db=$%02X sp=$%04X a=$%04X prior:", pc24, ic->mflag,
              ic->xflag, ic->db, ic->s, ic->a);
      trace_prior(L, 16);
    }
    L->ring_pc[L->ring_count & 255] = pc24;
    L->ring_op[L->ring_count & 255] = op;
    L->ring_count++;
  }
  if (diag->c2) c2_watch(cpu, ic, pc24);
  if (diag->xce && op == 0xFB)
    fprintf(stderr, "[xce] f=%d pc=$%06X e=%d->%d sp=$%04X\n", (int)runtime_frame_number(), pc24, ic->e, ic->c,
            ic->s);
}

/* The idle detection's step of a scheduled run past its first step: this
 * step's snapshot against the slots of its bucket (a quiescent exit, an idle
 * replay, or the cap or deadline the replay met), then into its own slot.
 * IDLE_RETURN ends the run with *result; IDLE_REPLAYED goes on at the step
 * the replay reached. */
enum { IDLE_ON, IDLE_REPLAYED, IDLE_RETURN };
static inline __attribute__((always_inline)) int idle_step(BridgeRun* r, InterpCpu* ic, CpuState* cpu, RunLocal* L,
                                                           int64_t* step, uint8_t op, uint32_t pc24, int32_t* result) {
  /* The idle detection's snapshot of this step, as words and counters
   * in registers (the reference path takes it into memory first). */
  const int reference = g_bridge_reference_paths;
  Snap now;
  SnapWords nw;
  uint64_t now_writes, now_vol, now_nonpoll, now_io;
  uint32_t now_qrep = 0, now_irep = 0;
  unsigned bucket = 0;
  if (__builtin_expect(reference, 0)) {
    snap_take(&now, ic);
    bucket = (unsigned)(snap_hash(&now) >> 58);
    nw = snap_words_load(&now);
  } else {
    nw = snap_words_of(ic);
    now_writes = g_bridge_bus.bus_writes;
    now_nonpoll = g_bridge_bus.nonpoll_volatile_reads;
  }
  if (__builtin_expect(reference, 0)) {
    now_writes = now.writes;
    now_nonpoll = now.nonpoll;
  }
  now_vol = g_bridge_bus.volatile_reads;
  now_io = g_bridge_bus.io_reads;
  uint64_t mask = 0, pc_bit = 0;
  if (__builtin_expect(reference, 0)) {
    mask = L->masks[bucket];
  } else {
    if (now_writes != L->live_writes) live_writes_moved(L, now_writes);
    /* The PC's class from the PC in hand, not from the words: the test
     * need not wait for the registers the instruction just stored. */
    pc_bit = 1ull << ((pc24 ^ pc24 >> 6 ^ pc24 >> 12) & 63);
    if (!L->indexed && (L->seen & pc_bit)) {
      idle_index(L, L->live);
      L->indexed = 1;
    }
    if (L->indexed) {
      bucket = snap_words_bucket(nw, now_writes);
      mask = L->masks[bucket] & L->live;
    }
  }
  if (mask) {
    uint64_t k = 0;
    switch (idle_match(ic, cpu, L, *step, mask, nw, now_writes, now_vol, now_nonpoll, now_io, &now_qrep,
                       &now_irep, &k)) {
      case MATCH_QUIESCENT:
        resume_set(pc24, RESUME_QUIESCENT, ic->s);
        g_bridge.quiescent_exit = 1;
        g_bridge_counters.quiescent_exits++;
        apu_catch_up(cpu);
        copy_out(ic, cpu);
        *result = BRIDGE_ENDED;
        return IDLE_RETURN;
      case MATCH_CAP:
        *step += (int64_t)k;
        *result = step_cap_exit(r, ic, L, op);
        return IDLE_RETURN;
      case MATCH_DEADLINE:
        *result = exit_set(ic, cpu, RESUME_DEADLINE, pc_of(ic));
        return IDLE_RETURN;
      case MATCH_REPLAYED:
        *step += (int64_t)k;
        return IDLE_REPLAYED;
      default:
        break;
    }
  }
  unsigned slot = (unsigned)*step & 63;
  Snap* h = &L->hist[slot];
  memcpy(h->regs, nw.w, sizeof nw.w);
  h->writes = now_writes;
  h->vol = now_vol;
  h->nonpoll = now_nonpoll;
  h->io = now_io;
  h->step = (uint64_t)*step;
  h->qrep = now_qrep;
  h->irep = now_irep;
  if (__builtin_expect(reference, 0) || L->indexed) {
    if (L->slot_bucket[slot] != 255) L->masks[L->slot_bucket[slot]] &= ~(1ull << slot);
    L->masks[bucket] |= 1ull << slot;
    L->slot_bucket[slot] = (uint8_t)bucket;
  }
  L->live |= 1ull << slot;
  L->recorded |= 1ull << slot;
  L->seen |= pc_bit;
  return IDLE_ON;
}

/* The pre-opcode hooks at the step's PC, run in order until one redirects:
 * HOOKS_REDIRECTED goes on at the redirect's target, HOOKS_ENDED when a
 * plain run's redirect returns past its entry. */
enum { HOOKS_ON, HOOKS_REDIRECTED, HOOKS_ENDED };
static inline __attribute__((always_inline)) int opcode_hooks_step(BridgeRun* r, InterpCpu* ic, CpuState* cpu,
                                                                   uint32_t pc24, int plain) {
  beam_touch(cpu);
  PreOpcodeHook fns[1024];
  int n = hook_table_collect(pc24, fns, NULL);
  int redirected = 0;
  for (int i = 0; i < n && !redirected; i++) {
    copy_out(ic, cpu);
    g_redirect_set = g_redirect_return = 0;
    fns[i](cpu, pc24);
    copy_in(ic, cpu);
    redirected = g_redirect_set;
  }
  if (!redirected) return HOOKS_ON;
  uint32_t target = g_redirect_target;
  int ret = g_redirect_return;
  g_redirect_set = g_redirect_return = 0;
  set_pc(ic, target);
  if (ret && plain && ic->s > r->entry_s) {
    if (r->exit_pc_out) *r->exit_pc_out = target;
    copy_out(ic, cpu);
    apu_catch_up(cpu);
    return HOOKS_ENDED;
  }
  return HOOKS_REDIRECTED;
}

/* A run given stop PCs ends at the first it reaches, after that PC's native
 * body when it has one: 1 when the run ended. */
static int stop_pc_step(BridgeRun* r, InterpCpu* ic, CpuState* cpu, uint32_t pc24) {
  for (int i = 0; i < r->stop_count; i++) {
    if (!same23(pc24, r->stop_pcs[i])) continue;
    copy_out(ic, cpu);
    beam_touch(cpu);
    apu_catch_up(cpu);
    if (dispatch_has_native(cpu, pc24)) {
      dispatch_native_call(cpu, pc24, ENTRY_DISPATCH);
      if (g_bridge_bus.apu_pending) {
        dram_refresh_catch_up();
        insn_boundary_hook(cpu);
      }
    }
    return 1;
  }
  return 0;
}

/* The interpreter's registers for a run from pc24, with the bridge's memory
 * callbacks. */
static inline __attribute__((always_inline)) void interp_cpu_open(InterpCpu* ic, CpuState* cpu, uint32_t pc24) {
  memset(ic, 0, sizeof *ic);
  ic->handle = cpu;
  ic->read8 = bridge_cb_read8;
  ic->write8 = bridge_cb_write8;
  ic->read16 = bridge_cb_read16;
  ic->write16 = bridge_cb_write16;
  ic->brk_report = 1;
  copy_in(ic, cpu);
  set_pc(ic, pc24 & 0xFFFFFFu);
}

/* The run's own records: the head and trace rings and the gates; for a
 * scheduled run the idle detection's empty history too. */
static inline __attribute__((always_inline)) void run_local_open(RunLocal* L, int scheduled) {
  L->head_count = 0;
  L->ring_count = 0;
  L->gate_next = 0;
  memset(L->gate, 0, sizeof L->gate);
  if (scheduled) {
    for (int i = 0; i < 64; i++) L->hist[i].step = 0;
    memset(L->masks, 0, sizeof L->masks);
    memset(L->slot_bucket, 255, sizeof L->slot_bucket);
    L->live = L->seen = L->recorded = 0;
    L->live_writes = g_bridge_bus.bus_writes;
    L->indexed = L->live_all = 0;
  }
}

enum { LOOP_QUIET_PLAIN, LOOP_QUIET_SCHEDULED, LOOP_ANY };

/* The step loop is one sequence of the steps below, each force-inlined so
 * that the three compilations of the loop keep their variables in registers
 * and fold away what their kind of run cannot need. A step goes on to the
 * next (STEP_ON), starts the next instruction (STEP_NEXT) or ends the run
 * with its result (STEP_END). */
#define LOOP_STEP static inline __attribute__((always_inline))
enum { STEP_ON, STEP_NEXT, STEP_END };
/* In the loop's body: a step that ends the run returns its result, one
 * that starts the next instruction goes on with the loop. */
#define STEP(call)                                       \
  {                                                      \
    const int step_got_ = (call);                        \
    if (step_got_ != STEP_ON) {                          \
      if (step_got_ == STEP_END) return result;          \
      continue;                                          \
    }                                                    \
  }

/* What a run decides once, at its start. */
typedef struct LoopConf {
  BridgeRun* r;
  CpuState* cpu;
  const BridgeSwitches* sw;
  const StepDiag* diag;
  uint64_t thresh;
  int kind;
  int apu_fed, defer_beam, diag_any, ibr;
  int scheduled, yield_mode, yield_target, handler, plain, resume_on;
  int nested_wait, pollgate;
} LoopConf;

/* What one instruction's step leaves to the next. */
typedef struct LoopVars {
  int64_t step;
  uint32_t prev_pc, fall_prev;
  uint8_t op, prev_op;
  int prev_cli;
  int first_done;
  int refresh_due;
  uint64_t noted_writes, noted_changed, host_calls;
} LoopVars;

/* The instruction's own values, from one part of its step to the next. */
typedef struct StepVals {
  uint32_t pc24;
  uint32_t fall;
  unsigned cls;
  int nested;
  const RomChunk* fetch_chunk;
} StepVals;

static inline int32_t step_end(int32_t* result, int32_t value) {
  *result = value;
  return STEP_END;
}

/* The run's kind, its switches and the machine's state it starts from. */
LOOP_STEP void loop_open(LoopConf* c, BridgeRun* r, const int kind, const InterpCpu* ic) {
  const int quiet = kind != LOOP_ANY;
  c->r = r;
  c->cpu = r->cpu;
  c->kind = kind;
  g_step_frame = runtime_frame_number();
  edge_record(0, r->entry_pc, EDGE_ENTRY, 0, ic->s);
  bridge_rom_cache_check();
  c->apu_fed = !bridge_machine_apu_unfed();
  /* The beam may lag only in quiet runs (no diagnostics, no handler). */
  c->defer_beam = quiet;
  g_beam_quiet_until = 0;
  c->sw = bridge_switches();
  c->diag = &c->sw->diag;
  c->diag_any = quiet ? 0 : c->diag->any;
  c->ibr = quiet ? 0 : ibr_watched(r->entry_pc);
  if (c->ibr)
    fprintf(stderr, "[ibr] ENTER frame=%d pc=$%06X s_exit=$%04X cpu->S=$%04X\n", (int)runtime_frame_number(),
            r->entry_pc & 0xFFFFFFu, r->entry_s, c->cpu->s);
  c->scheduled = quiet ? kind == LOOP_QUIET_SCHEDULED : r->mode == BRIDGE_MODE_SCHEDULED;
  c->yield_mode = quiet ? kind == LOOP_QUIET_SCHEDULED : r->mode != 0;
  c->yield_target = c->yield_mode && !c->scheduled;
  c->handler = quiet ? 0 : r->until_rti;
  c->plain = !c->yield_mode && !c->handler;
  c->resume_on = c->scheduled && resume_feature_active();
}

LOOP_STEP void loop_vars_open(LoopVars* v) {
  v->noted_writes = g_bridge_bus.bus_writes;
  v->noted_changed = g_bridge_bus.changed_reads;
  v->host_calls = g_bridge.host_call_count;
  v->step = 0;
  v->prev_pc = v->fall_prev = 0;
  v->op = v->prev_op = 0;
  v->prev_cli = 0;
  v->first_done = 0;
  v->refresh_due = 1;
}

/* A quiet scheduled run past its first instructions runs the lane until a
 * step needs more; a WAI there ends the run. */
LOOP_STEP int step_lane(const LoopConf* c, LoopVars* v, InterpCpu* ic, RunLocal* L, int32_t* result) {
  if (!(c->kind == LOOP_QUIET_SCHEDULED && !v->refresh_due && v->first_done && L->head_count == 8 &&
        !c->resume_on && !c->r->stop_count && !g_bridge_reference_paths))
    return STEP_ON;
  LaneVars lane = {v->step,    v->prev_pc,      v->fall_prev,     v->op,        v->prev_op,
                   v->prev_cli, v->noted_writes, v->noted_changed, v->host_calls};
  const int got = sched_lane(&lane, ic, L, c->cpu, c->thresh, c->apu_fed);
  v->step = lane.step;
  v->prev_pc = lane.prev_pc;
  v->fall_prev = lane.fall_prev;
  v->op = lane.op;
  v->prev_op = lane.prev_op;
  v->prev_cli = lane.prev_cli;
  v->noted_writes = lane.noted_writes;
  v->noted_changed = lane.noted_changed;
  if (got != LANE_WAI) return STEP_ON;
  ic->waiting = 0;
  g_bridge.wai_exit = 1;
  return step_end(result, exit_set(ic, c->cpu, RESUME_WAI, pc_of(ic)));
}

/* The step count after a host call, the step cap, a speculative run's
 * budget (it counts interpreted steps too and may jump back to the
 * speculative runner), and the refresh the previous step left owing. */
LOOP_STEP int step_open(const LoopConf* c, LoopVars* v, InterpCpu* ic, RunLocal* L, int32_t* result) {
  if (g_bridge.host_call_count != v->host_calls) {
    v->host_calls = g_bridge.host_call_count;
    v->step = 0;
  }
  if (v->step >= g_bridge.step_cap) return step_end(result, step_cap_exit(c->r, ic, L, v->op));
  if (__builtin_expect(g_speculative_budget.active, 0)) {
    beam_touch(c->cpu);
    WatchdogCheck();
  }
  /* The previous step ended with the catch-up unless native code ran. */
  if (v->refresh_due) {
    refresh_catch_up();
    v->refresh_due = 0;
  }
  return STEP_ON;
}

/* A scheduled run ends at a pending IRQ and at its deadline; a plain run
 * nested in one leaves for them too when the nested wait is on. */
LOOP_STEP int step_exits(const LoopConf* c, const LoopVars* v, InterpCpu* ic, uint32_t pc24, int32_t* result) {
  CpuState* cpu = c->cpu;
  if (c->scheduled) {
    if (v->step > 0 && !ic->i && !v->prev_cli && bridge_machine_present() && bridge_machine_irq_line())
      return step_end(result, exit_set(ic, cpu, RESUME_IRQ_PENDING, pc24));
    if (g_bridge.bridge_deadline && cpu->master >= g_bridge.bridge_deadline)
      return step_end(result, exit_set(ic, cpu, RESUME_DEADLINE, pc24));
  }
  if (c->plain && c->nested_wait && g_bridge.depth > 1 && g_bridge.sched_depth > 0 && !g_bridge.yield_target_pc &&
      bridge_machine_present()) {
    if ((bridge_machine_irq_line() && !ic->i && !v->prev_cli) ||
        (g_bridge.bridge_deadline && cpu->master >= g_bridge.bridge_deadline))
      return step_end(result, exit_arm(ic, cpu, pc24, 1, RESUME_DEADLINE));
  }
  return STEP_ON;
}

/* In a bank of the declared wait loops: the direct-page poll run ahead to
 * its IRQ or deadline, and the vblank wait fast-forwarded. */
LOOP_STEP int step_wait_loops(const LoopConf* c, LoopVars* v, InterpCpu* ic, StepVals* s, int32_t* result) {
  CpuState* cpu = c->cpu;
  const uint32_t pc24 = s->pc24;
  beam_touch(cpu);
  const uint32_t poll = g_wait_loops.dp_poll_pc;
  if (c->sw->d9_poll && poll && (pc24 == poll || pc24 == poll + 2) && !ic->i && ic->mflag && !ic->e && !ic->d &&
      bridge_machine_present() && bridge_machine_virq_line() == g_wait_loops.dp_poll_virq_line) {
    const int got = d9_accelerate(ic, cpu);
    if (got == D9_IRQ) return step_end(result, exit_set(ic, cpu, RESUME_D9_IRQ, pc_of(ic)));
    if (got == D9_DEADLINE) return step_end(result, exit_set(ic, cpu, RESUME_D9_DEADLINE, pc_of(ic)));
    if (got == D9_LEFT) {
      v->refresh_due = 1;
      v->prev_cli = 0;
      v->prev_pc = pc24;
      v->fall_prev = pc_of(ic);
      v->step++;
      return STEP_NEXT;
    }
  }
  if (c->sw->vblank_ff && g_wait_loops.vblank_wait_count && !ic->i && !g_bridge.bridge_deadline &&
      runtime_frame_number() >= g_wait_loops.first_vblank_frame && bridge_machine_present() &&
      !bridge_machine_hirq_enabled()) {
    vblank_fast_forward(ic, cpu, pc24);
    s->pc24 = pc_of(ic);
  }
  return STEP_ON;
}

/* A scheduled run's idle detection: a quiescent exit, an idle replay, or
 * the cap or deadline the replay met. */
LOOP_STEP int step_idle(const LoopConf* c, LoopVars* v, InterpCpu* ic, RunLocal* L, uint32_t pc24,
                        int32_t* result) {
  if (v->step == 0 && !g_bridge_reference_paths) {
    /* No slot matches at step 0 (a slot's step lies before the present
     * one), and a slot taken at step 0 never matches later (step 0 marks
     * an empty slot): the step only keeps the write count's candidates
     * and empties its slot, as taking it would. */
    if (g_bridge_bus.bus_writes != L->live_writes) live_writes_moved(L, g_bridge_bus.bus_writes);
    L->hist[0].step = 0;
    return STEP_ON;
  }
  const int idle = idle_step(c->r, ic, c->cpu, L, &v->step, v->op, pc24, result);
  if (idle == IDLE_RETURN) return STEP_END;
  if (idle == IDLE_REPLAYED) {
    v->refresh_due = 1;
    return STEP_NEXT;
  }
  return STEP_ON;
}

/* The pre-opcode hooks at a hooked PC. */
LOOP_STEP int step_hooks(const LoopConf* c, LoopVars* v, InterpCpu* ic, uint32_t pc24, int32_t* result) {
  if (!(g_hook_count && (g_hook_bitmap[(uint16_t)pc24 >> 3] & (1u << (pc24 & 7))))) return STEP_ON;
  const int hooked = opcode_hooks_step(c->r, ic, c->cpu, pc24, c->plain);
  if (hooked == HOOKS_ON) return STEP_ON;
  v->prev_cli = 0;
  v->refresh_due = 1;
  if (hooked == HOOKS_ENDED) return step_end(result, BRIDGE_ENDED);
  return STEP_NEXT;
}

/* A run that yields to a target, or one nested in a scheduled run: a short
 * backward branch met again with nothing changed is a stable poll, and the
 * joypad-ready wait is left at once. */
LOOP_STEP int step_poll_gate(const LoopConf* c, const LoopVars* v, InterpCpu* ic, RunLocal* L, const StepVals* s,
                             int32_t* result) {
  if (!(c->pollgate && (c->yield_target || (s->nested && (g_bridge.yield_target_pc || c->nested_wait)))))
    return STEP_ON;
  CpuState* cpu = c->cpu;
  const uint32_t pc24 = s->pc24;
  const int64_t step = v->step;
  const uint32_t prev_pc = v->prev_pc;
  uint8_t o = interp_bus_peek(cpu, pc24);
  if (step > 0 && (prev_pc >> 16) == (pc24 >> 16) && prev_pc > pc24 && prev_pc - pc24 <= 64) {
    GateSlot* g = NULL;
    for (int i = 0; i < 4; i++) {
      GateSlot* e = &L->gate[(L->gate_next + i) & 3];
      if (e->pc == pc24 && e->step) g = e;
    }
    int found = g != NULL;
    if (!g) g = &L->gate[L->gate_next++ & 3];
    if (found && (uint64_t)step - g->step <= 256 && g->a == ic->a && g->x == ic->x && g->y == ic->y &&
        g->s == ic->s && g->d == ic->d && g->db == ic->db && g->pb == ic->pb && g->c == ic->c && g->z == ic->z &&
        g->v == ic->v && g->n == ic->n && g->i == ic->i && g->dflag == ic->dflag && g->m == ic->mflag &&
        g->xf == ic->xflag && g->e == ic->e && g->writes == g_bridge_bus.bus_writes &&
        g->io == g_bridge_bus.io_reads) {
      if (c->yield_target) return step_end(result, exit_set(ic, cpu, RESUME_STABLE_POLL, pc24));
      return step_end(result, exit_arm(ic, cpu, pc24, 0, RESUME_STABLE_POLL));
    }
    *g = (GateSlot){pc24, ic->a, ic->x, ic->y, ic->s, ic->d, ic->db, ic->pb, ic->c, ic->z, ic->v, ic->n, ic->i,
                    ic->dflag, ic->mflag, ic->xflag, ic->e, g_bridge_bus.bus_writes, g_bridge_bus.io_reads,
                    (uint64_t)step};
  }
  if (o == 0xF0 && ic->z) {
    static const uint8_t pattern[8] = {0xAD, 0x18, 0x42, 0xD0, 0x05, 0xAD, 0x19, 0x42};
    int match = 1;
    for (int i = 0; i < 8 && match; i++)
      match = interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 - 8 + i)) == pattern[i];
    int8_t off = (int8_t)interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 + 1));
    if (match && off < 0) {
      uint32_t target = (pc24 & 0xFF0000u) | (uint16_t)(pc24 + 2 + off);
      if (c->yield_target) return step_end(result, exit_set(ic, cpu, RESUME_JOYPAD_WAIT, target));
      return step_end(result, exit_arm(ic, cpu, target, 0, RESUME_JOYPAD_WAIT));
    }
  }
  return STEP_ON;
}

/* At the yield target: a spin on the flag ends the run after a few steps,
 * the wanted flag value hands the run back; nested, the owner's target
 * hands off to the owner. */
LOOP_STEP int step_yield(const LoopConf* c, const LoopVars* v, InterpCpu* ic, const StepVals* s, int32_t* result) {
  BridgeRun* r = c->r;
  CpuState* cpu = c->cpu;
  const uint32_t pc24 = s->pc24;
  if (c->yield_target && same23(pc24, (uint32_t)r->mode)) {
    uint8_t flag = interp_bus_peek(cpu, r->flag_addr);
    int spin = interp_bus_peek(cpu, pc24) == 0xAD &&
               interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 + 1)) == (uint8_t)r->flag_addr &&
               interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 + 2)) == (uint8_t)(r->flag_addr >> 8) &&
               interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 + 3)) == 0xD0 &&
               interp_bus_peek(cpu, (pc24 & 0xFF0000u) | (uint16_t)(pc24 + 4)) == 0xFB;
    if (spin && flag != r->flag_want) {
      ic->mflag = 1;
      ic->db = ic->pb;
      static int yield_diag_lines;
      if (c->diag->yield_diag && v->step >= 16 && yield_diag_lines < 64) {
        yield_diag_lines++;
        fprintf(stderr, "[yield_diag] pc=$%06X flag=$%02X want=$%02X m=%u x=%u db=$%02X sp=$%04X a=$%04X z=%u\n",
                pc24, flag, r->flag_want, ic->mflag, ic->xflag, ic->db, ic->s, ic->a, ic->z);
      }
      if (v->step >= 16) {
        copy_out(ic, cpu);
        apu_catch_up(cpu);
        return step_end(result, BRIDGE_ENDED);
      }
    } else if (flag == r->flag_want) {
      return step_end(result, exit_set(ic, cpu, RESUME_YIELD_FLAG, pc24));
    }
  } else if (s->nested && g_bridge.yield_target_pc && same23(pc24, g_bridge.yield_target_pc)) {
    uint8_t flag = interp_bus_peek(cpu, g_bridge.yield_flag_addr);
    if (flag == g_bridge.yield_flag_want) {
      if (c->ibr)
        fprintf(stderr, "[ibr] nested yield hand-off -> $%06X sp=$%04X flag=$%02X owner_depth=%d\n", pc24, ic->s,
                flag, g_bridge.depth - 1);
      return step_end(result, exit_arm(ic, cpu, pc24, 0, RESUME_NESTED_HANDOFF));
    }
  }
  return STEP_ON;
}

/* The opcode at the PC, the diagnostics' look at it, the head ring, the
 * step and edge records, and where the instruction falls through to. */
LOOP_STEP void step_fetch(const LoopConf* c, LoopVars* v, InterpCpu* ic, RunLocal* L, StepVals* s) {
  const uint32_t pc24 = s->pc24;
  s->fetch_chunk = bridge_fetch_chunk(pc24);
  v->op = s->fetch_chunk ? s->fetch_chunk->base[pc24 & 0x1FFF] : interp_bus_read(c->cpu, pc24);
  const uint8_t op = v->op;
  if (c->diag_any) step_diagnostics(c->r, c->diag, L, c->cpu, ic, pc24, op, v->step, v->prev_pc, v->prev_op);
  if (L->head_count < 8) {
    L->head_pc[L->head_count] = pc24;
    L->head_op[L->head_count] = op;
    L->head_count++;
  }
  step_record(pc24, ic->s, op);
  if (v->step > 0 && pc24 != v->fall_prev) edge_note(v->prev_pc, pc24, edge_kind_of(v->prev_op), v->prev_op, ic->s);
  s->fall = (pc24 & 0xFF0000u) | (uint16_t)(ic->pc + insn_length(op, ic));
  s->cls = g_op_class[op];
}

/* Back into native code where an abandoned frame would have gone on: it
 * returns to the frame's caller, whose address is on the stack. */
LOOP_STEP int step_resume(const LoopConf* c, LoopVars* v, InterpCpu* ic, RunLocal* L, const StepVals* s,
                          int32_t* result) {
  CpuState* cpu = c->cpu;
  const uint32_t pc24 = s->pc24;
  BridgeResumeRecord rec;
  if (!(__builtin_expect(c->resume_on, 0) && resume_stack_take(pc24, ic->s, ic->e, &rec))) return STEP_ON;
  copy_out(ic, cpu);
  ResumeFn body = resume_lookup(cpu, pc24);
  if (!body) return STEP_ON;
  const uint8_t op = v->op;
  uint16_t es = rec.entry_s;
  uint16_t ret = (uint16_t)((g_ram[(uint16_t)(es + 2) & 0x1FFF] << 8 | g_ram[(uint16_t)(es + 1) & 0x1FFF]) + 1);
  uint8_t bank = rec.kind == 3 ? g_ram[(uint16_t)(es + 3) & 0x1FFF] : ic->pb;
  NativeCall nc = {pc24,           op,       pc24,         body,    es, rec.kind, (uint32_t)bank << 16 | ret,
                   c->ibr,         c->yield_mode, c->plain, c->diag->yield_stack, 0};
  uint64_t m0 = cpu->master, c0 = cpu->cycles;
  if (native_call(c->r, ic, cpu, &nc, result)) return STEP_END;
  v->refresh_due = 1;
  /* The step's cost for the cycle ring is the body's, and its stores
   * count as progress like an interpreted instruction's. */
  CycleSlot* cs = &L->cyc[v->step & 63];
  cs->clocks = cpu->master - m0;
  cs->cycles = (uint8_t)(cpu->cycles - c0);
  cs->open_bus = cpu->open_bus;
  if (g_bridge_bus.bus_writes != v->noted_writes || g_bridge_bus.changed_reads != v->noted_changed) {
    v->noted_writes = g_bridge_bus.bus_writes;
    v->noted_changed = g_bridge_bus.changed_reads;
    apu_catch_up(cpu);
    v->step = -1;
  }
  if (c->r->reset_steps_after_call) v->step = -1;
  v->prev_op = op;
  v->prev_pc = pc24;
  v->prev_cli = 0;
  v->fall_prev = pc_of(ic);
  v->step++;
  return STEP_NEXT;
}

/* The instruction itself: its fetch's effects and the interpreter's step
 * (or the interpreter's own fetch off a direct ROM chunk or in an interrupt
 * state), the diagnostics around it, and its cost charged. */
LOOP_STEP void step_execute(const LoopConf* c, const LoopVars* v, InterpCpu* ic, RunLocal* L, const StepVals* s) {
  CpuState* cpu = c->cpu;
  const StepDiag* diag = c->diag;
  const uint32_t pc24 = s->pc24;
  const uint8_t op = v->op;
  const int64_t step = v->step;
  BridgeInsn* in = &g_bridge_insn;
  in->mark = 1;
  in->transfers = 0;
  in->clocks = 0;
  g_bridge.current_interp_pc = pc24;
  cpu->insn_master = cpu->master;
  if (g_bridge.pc_hook) {
    beam_touch(cpu);
    g_bridge.pc_hook(pc24, ic->mflag, ic->xflag);
  }
  if (g_idle_poll_count) g_idle_poll_mark = bridge_idle_poll_at(pc24);

  uint16_t d_before = 0, s_before = 0;
  uint8_t cost_mx = 0, cost_e = 0;
  if (__builtin_expect(g_cost_sample != NULL, 0)) {
    cost_mx = (uint8_t)(ic->mflag << 1 | ic->xflag);
    cost_e = ic->e;
  }
  if (c->diag_any) {
    d_before = ic->d;
    s_before = ic->s;
    if (diag->wlog_state) copy_out(ic, cpu);
    if (diag->pctrace && L->head_count <= 4 && step < 4)
      fprintf(stderr, "[pctrace] step=%ld pre-runOpcode pc=%06X\n", (long)step, pc24);
  }
  int n;
  if (__builtin_expect(s->fetch_chunk != NULL && !(ic->stopped | ic->nmi_pending | ic->waiting | ic->irq_pending),
                       1)) {
    /* The opcode is in hand: give the interpreter it with its fetch's effects. */
    bridge_fetch_effects(cpu, s->fetch_chunk, pc24, op);
    n = __builtin_expect(g_bridge_reference_paths, 0) ? interp_step_op(ic, op) : bridge_step_op(ic, op);
  } else {
    n = interp_step(ic);
  }
  in->mark = 0;
  if (c->diag_any) {
    if (diag->pctrace && L->head_count <= 4 && step < 4)
      fprintf(stderr, "[pctrace] step=%ld post-runOpcode cyc=%d pc=%02X:%04X\n", (long)step, n, ic->pb, ic->pc);
    if (pc24 >= diag->cyc_lo && pc24 <= diag->cyc_hi) {
      unsigned cc = n > 1 ? (unsigned)n : 1u;
      unsigned internal = cc > in->transfers ? cc - in->transfers : 0;
      fprintf(stderr,
              "[cyc] f=%d pc=$%06X op=$%02X cyc=%d bus_xfers=%u bus_master=%llu internal=%u master_delta=%llu "
              "now=%llu\n",
              (int)runtime_frame_number(), pc24, op, (int)cc, in->transfers, (unsigned long long)in->clocks, internal,
              (unsigned long long)(in->clocks + 6ull * internal), (unsigned long long)cpu->master);
    }
    if (diag->dtrace && ic->d != d_before)
      fprintf(stderr, "[interp_d] f=%d pc=$%06X op=$%02X D=$%04X->$%04X S=$%04X->$%04X\n",
              (int)runtime_frame_number(), pc24, op, d_before, ic->d, s_before, ic->s);
  }
  g_idle_poll_mark = 0;
  g_bridge_counters.steps++;

  const unsigned cycles = step_charge(cpu, in, n, c->defer_beam, c->apu_fed, c->thresh, &L->cyc[step & 63]);
  if (__builtin_expect(g_cost_sample != NULL, 0)) {
    g_cost_sample(pc24, cost_mx, cost_e, cycles);
    if ((++g_cost_samples & 16383) == 0 && g_cost_upkeep) g_cost_upkeep();
  }
}

/* After the instruction: a scheduled run's progress (stores or changed
 * reads start the step count again) and WAI, a handler's RTI, the first
 * instruction's report, and a jump into code with no native body. */
LOOP_STEP int step_after(const LoopConf* c, LoopVars* v, InterpCpu* ic, const StepVals* s, int32_t* result) {
  CpuState* cpu = c->cpu;
  if (c->scheduled) {
    if (g_bridge_bus.bus_writes != v->noted_writes || g_bridge_bus.changed_reads != v->noted_changed) {
      v->noted_writes = g_bridge_bus.bus_writes;
      v->noted_changed = g_bridge_bus.changed_reads;
      apu_catch_up_hot(cpu);
      v->step = -1;
    }
    if (ic->waiting) {
      ic->waiting = 0;
      g_bridge.wai_exit = 1;
      return step_end(result, exit_set(ic, cpu, RESUME_WAI, pc_of(ic)));
    }
  } else if (ic->waiting) {
    ic->waiting = 0;
    if (c->yield_mode) {
      g_bridge.wai_exit = 1;
      return step_end(result, exit_set(ic, cpu, RESUME_WAI, pc_of(ic)));
    }
  }

  if (__builtin_expect(s->cls & OPC_RTI, 0) && c->handler) {
    copy_out(ic, cpu);
    apu_catch_up(cpu);
    return step_end(result, BRIDGE_ENDED);
  }
  if (__builtin_expect(!v->first_done, 0)) {
    v->first_done = 1;
    if (c->r->first_pc_out) *c->r->first_pc_out = pc_of(ic);
  }

  if (__builtin_expect(s->cls & OPC_GOTO, 0) && !dispatch_has_native(cpu, pc_of(ic)))
    bridge_coverage_note(s->pc24, pc_of(ic), COVERAGE_GOTO_GAP, 2);
  return STEP_ON;
}

/* A call whose target has a native body runs it natively (not in a yield
 * run unless bounces are on, not a forced target); the instruction then
 * falls through to where the body returned. */
LOOP_STEP int step_call(const LoopConf* c, LoopVars* v, InterpCpu* ic, StepVals* s, int32_t* result) {
  if (!__builtin_expect(s->cls & OPC_CALL, 0)) return STEP_ON;
  CpuState* cpu = c->cpu;
  const uint32_t pc24 = s->pc24;
  const uint8_t op = v->op;
  const int ibr = c->ibr;
  uint32_t target = pc_of(ic);
  copy_out(ic, cpu);
  int allowed = !c->yield_mode || lle_bounce_enabled();
  int native = allowed && !bridge_forced_target(target) && dispatch_has_native(cpu, target);
  if (!native) {
    if (!dispatch_has_native(cpu, target)) bridge_coverage_note(pc24, target, COVERAGE_CALL_GAP, 2);
    if (ibr)
      fprintf(stderr, "[ibr] call op=$%02X pc=$%06X -> $%06X (interp into target) sp=$%04X\n", op, pc24, target,
              ic->s);
    return STEP_ON;
  }
  uint16_t ibr_sp = 0;
  if (ibr) ibr_sp = cpu->s;
  NativeCall nc = {pc24, op, target, NULL, 0, 0, 0, ibr, c->yield_mode, c->plain, c->diag->yield_stack, 0};
  int ended = native_call(c->r, ic, cpu, &nc, result);
  if (ibr)
    fprintf(stderr, "[ibr] call op=$%02X pc=$%06X -> $%06X sp_pre=$%04X aot_ret=%d sp_post=$%04X\n", op, pc24,
            target, ibr_sp, (int)nc.res, cpu->s);
  if (ended) return STEP_END;
  v->refresh_due = 1;
  if (c->r->reset_steps_after_call) v->step = -1;
  s->fall = pc_of(ic);
  return STEP_ON;
}

/* A return past the entry's stack ends a plain run. */
LOOP_STEP int step_ret(const LoopConf* c, const LoopVars* v, InterpCpu* ic, const StepVals* s, int32_t* result) {
  if (!__builtin_expect(s->cls & OPC_RET, 0)) return STEP_ON;
  BridgeRun* r = c->r;
  int leaves = c->plain && ic->s > r->entry_s;
  if (c->ibr)
    fprintf(stderr, "[ibr] ret  op=$%02X pc=$%06X sp=$%04X (s_enter=$%04X exit=%d)\n", v->op, pc_of(ic), ic->s,
            r->entry_s, leaves);
  if (!leaves) return STEP_ON;
  if (r->exit_pc_out) *r->exit_pc_out = pc_of(ic);
  copy_out(ic, c->cpu);
  apu_catch_up(c->cpu);
  return step_end(result, BRIDGE_ENDED);
}

static inline __attribute__((always_inline)) int32_t bridge_loop(BridgeRun* r, const int kind) {
  InterpCpu ic;
  interp_cpu_open(&ic, r->cpu, r->entry_pc);
  LoopConf c;
  loop_open(&c, r, kind, &ic);
  RunLocal L;
  run_local_open(&L, c.scheduled);
  LoopVars v;
  loop_vars_open(&v);
  c.thresh = apu_flush_threshold();
  c.nested_wait = c.sw->nested_wait;
  c.pollgate = c.sw->pollgate;
  if (!g_insn_lengths[0][0]) insn_lengths_fill();
  int32_t result = BRIDGE_ENDED;
  /* One instruction's step, its parts in order. */
  for (;;) {
    StepVals s;
    STEP(step_lane(&c, &v, &ic, &L, &result));
    STEP(step_open(&c, &v, &ic, &L, &result));
    s.pc24 = pc_of(&ic);
    STEP(step_exits(&c, &v, &ic, s.pc24, &result));
    if (c.scheduled && wait_loop_bank(ic.pb)) STEP(step_wait_loops(&c, &v, &ic, &s, &result));
    if (c.scheduled) STEP(step_idle(&c, &v, &ic, &L, s.pc24, &result));
    STEP(step_hooks(&c, &v, &ic, s.pc24, &result));
    /* Nested in a scheduled run: the poll gate and the handoff apply. */
    s.nested = !c.yield_mode && g_bridge.sched_depth >= 1 && g_bridge.depth >= 2;
    STEP(step_poll_gate(&c, &v, &ic, &L, &s, &result));
    STEP(step_yield(&c, &v, &ic, &s, &result));
    if (r->stop_count > 0 && stop_pc_step(r, &ic, c.cpu, s.pc24)) return BRIDGE_ENDED;
    step_fetch(&c, &v, &ic, &L, &s);
    STEP(step_resume(&c, &v, &ic, &L, &s, &result));
    step_execute(&c, &v, &ic, &L, &s);
    STEP(step_after(&c, &v, &ic, &s, &result));
    STEP(step_call(&c, &v, &ic, &s, &result));
    STEP(step_ret(&c, &v, &ic, &s, &result));
    v.prev_op = v.op;
    v.prev_pc = s.pc24;
    v.prev_cli = (s.cls & OPC_CLI) != 0;
    v.fall_prev = s.fall;
    v.step++;
  }
}

static int32_t bridge_loop_of(BridgeRun* r) {
  if (!r->until_rti && !bridge_switches()->diag.any && !ibr_watched(r->entry_pc)) {
    if (r->mode == 0) return bridge_loop(r, LOOP_QUIET_PLAIN);
    if (r->mode == BRIDGE_MODE_SCHEDULED) return bridge_loop(r, LOOP_QUIET_SCHEDULED);
  }
  return bridge_loop(r, LOOP_ANY);
}

int32_t interp_bridge_run(BridgeRun* r) {
  int32_t result = bridge_loop_of(r);
  /* Whoever runs next sees the beam at the CPU's time. */
  beam_touch(r->cpu);
  return result;
}

/* ---- enter ---- */

int32_t interp_bridge_enter(BridgeRun* r) {
  if (!g_bridge.step_cap) g_bridge.step_cap = bridge_switches()->step_cap;
  cpu_master_callback = bridge_master_hook;
  cpu_insn_callback = bridge_insn_hook;
  int32_t saved_in = g_bridge.in_bridge_run;
  g_bridge.in_bridge_run = 1;
  uint32_t s_ytp = g_bridge.yield_target_pc;
  uint16_t s_yfa = g_bridge.yield_flag_addr;
  uint8_t s_yfw = g_bridge.yield_flag_want;
  if (r->mode) {
    g_bridge.sched_depth++;
    if (r->mode != BRIDGE_MODE_SCHEDULED) {
      g_bridge.yield_target_pc = (uint32_t)r->mode;
      g_bridge.yield_flag_addr = r->flag_addr;
      g_bridge.yield_flag_want = r->flag_want;
    }
  }
  uint16_t s_res = g_bridge.run_entry_s;
  bool s_arm = g_bridge.exit_armed, s_sched = g_bridge.run_scheduled;
  g_bridge.run_entry_s = r->entry_s;
  g_bridge.exit_armed = 1;
  g_bridge.run_scheduled = r->mode != 0;
  g_bridge.depth++;
  const char* name = interp_bridge_site_name(r->entry_pc);
  const char* saved_func = recomp_current_func;
  recomp_current_func = name;
  recomp_stack_push_bridged(name);

  int32_t result = interp_bridge_run(r);

  g_bridge.current_interp_pc = 0;
  recomp_stack_pop_return();
  recomp_current_func = saved_func;
  g_bridge.depth--;
  /* The APU time booked during the run is run at its end. */
  if (g_bridge.depth == 0 && bridge_machine_present()) bridge_machine_apu_flush();
  g_bridge.run_entry_s = s_res;
  g_bridge.exit_armed = s_arm;
  g_bridge.run_scheduled = s_sched;
  g_bridge.yield_target_pc = s_ytp;
  g_bridge.yield_flag_addr = s_yfa;
  g_bridge.yield_flag_want = s_yfw;
  if (r->mode) {
    g_bridge.sched_depth--;
    if (g_bridge.yield_pending) {
      g_bridge.yield_pending = 0;
      g_bridge.yield_owner_depth = 0;
      g_bridge.yield_on_deadline = 0;
      g_bridge.deadline_fired = 0;
      fprintf(stderr, "[interp_bridge] stale LLE yield unwind cleared at scheduler exit (pc=$%06X)\n",
              g_bridge.resume_pc);
    }
  }
  g_bridge.in_bridge_run = saved_in;
  return result;
}
