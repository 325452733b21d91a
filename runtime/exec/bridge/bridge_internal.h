/* Bridge internals shared by its source files. */
#ifndef QUILLON_EXEC_BRIDGE_INTERNAL_H
#define QUILLON_EXEC_BRIDGE_INTERNAL_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/bridge/bridge_machine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Per-instruction accounting of the memory callbacks. */
typedef struct BridgeInsn {
  int32_t mark;
  uint32_t transfers;
  uint64_t clocks;
  uint16_t last_address;
  uint32_t offset[2];
} BridgeInsn;
extern BridgeInsn g_bridge_insn;

/* The beam's catch-up owed by quiet instructions: while the CPU stays
 * before g_beam_quiet_until, one step of the beam to any such time is as
 * quiet as the per-instruction steps it replaces (nothing but H moves), so
 * the loop lets the beam lag. Everything that can see the machine, from an
 * access outside ROM and work RAM to a native call, settles it first and
 * drops the horizon. 0: no horizon. */
extern uint64_t g_beam_quiet_until;
extern uint8_t g_beam_owed;
void bridge_beam_settle(CpuState* cpu);
static inline void beam_touch(CpuState* cpu) {
  g_beam_quiet_until = 0;
  if (__builtin_expect(g_beam_owed, 0)) bridge_beam_settle(cpu);
}

/* QUILLON_INTERP_NOAPU: -1 until apu_catch_up reads it. */
extern int g_bridge_noapu;
extern int g_bridge_reference_paths;
/* apu_catch_up with its common end, a booking, in place. */
static inline void apu_catch_up_hot(CpuState* cpu) {
  const uint64_t pending = g_bridge_bus.apu_pending;
  if (__builtin_expect(pending && !g_bridge_noapu && !g_bridge_reference_paths, 1) &&
      bridge_machine_apu_book(pending)) {
    g_bridge_bus.apu_pending = 0;
    return;
  }
  apu_catch_up(cpu);
}

/* Access observer (null: none). */
extern BridgeAccessObserver g_access_observer;
extern void* g_access_observer_user;
/* Reports an access of the running instruction; one untaken branch when no
 * observer is installed. */
static inline void observe(uint32_t address, uint8_t value, int is_write) {
  if (__builtin_expect(g_access_observer != NULL, 0) && g_bridge_insn.mark)
    g_access_observer(g_access_observer_user, address & 0xFFFFFFu, value, is_write);
}

/* Access clocks by 8 KiB chunk, [FastROM][bank << 3 | address >> 13], as
 * rh_access_cycles gives them; 0 marks the $4000-$5FFF chunk of the low
 * banks, which is split at $4200. Filled by the first bridge_rom_cache_check. */
extern uint8_t g_chunk_clocks[2][2048];
extern uint8_t g_fastrom;
static inline uint32_t access_clocks(uint32_t address) {
  uint32_t c = g_chunk_clocks[g_fastrom & 1][(address >> 13) & 0x7FF];
  if (__builtin_expect(c != 0, 1)) return c;
  return (uint16_t)address < 0x4200 ? 12 : 6;
}

/* Charges one access (word accesses pass the second byte's address). */
static inline void charge(uint32_t address, uint32_t address2, int word) {
  BridgeInsn* in = &g_bridge_insn;
  if (!in->mark) {
    in->last_address = 0;
    return;
  }
  uint32_t c1 = access_clocks(address);
  uint32_t c2 = word ? access_clocks(address2) : 0;
  in->transfers += word ? 2u : 1u;
  uint64_t before = in->clocks;
  in->clocks = before + c1 + c2;
  in->last_address = (uint16_t)address;
  in->offset[0] = (uint32_t)(before + 2);
  in->offset[1] = (uint32_t)(before + 2 + c1);
}

/* charge for one byte whose clocks are known, inside an instruction. */
static inline __attribute__((always_inline)) void charge_clocks(uint32_t address, uint32_t c1) {
  BridgeInsn* in = &g_bridge_insn;
  in->transfers += 1;
  uint64_t before = in->clocks;
  in->clocks = before + c1;
  in->last_address = (uint16_t)address;
  in->offset[0] = (uint32_t)(before + 2);
  in->offset[1] = (uint32_t)(before + 2 + c1);
}

/* The cartridge's last-access word, written in place of a cart_note_access
 * call (a dummy without a cartridge). */
extern uint32_t* g_access_slot;
static inline __attribute__((always_inline)) void note_access(uint8_t bank, uint16_t a) { *g_access_slot = (uint32_t)bank << 16 | a; }

/* Read memo. */
typedef struct BridgeMemoSlot {
  uint32_t address;
  uint8_t value;
  uint8_t valid;
} BridgeMemoSlot;
extern BridgeMemoSlot g_bridge_memo[64];

/* Set while the current instruction is a declared idle poll. */
extern int32_t g_idle_poll_mark;
extern uint32_t g_idle_polls[8];
extern int32_t g_idle_poll_count;
extern int g_bridge_reference_paths;

/* Hooks: bitmap bit of the low 16 bits, and the redirect state. */
extern uint8_t g_hook_bitmap[8192];
extern int32_t g_hook_count;
extern int32_t g_redirect_set;
extern uint32_t g_redirect_target;
extern int32_t g_redirect_return;

/* IRQ-time function and the insn mark. */
extern BridgeIrqTimeFn g_irq_time_fn;
extern int g_insn_mark_set;
extern uint64_t g_insn_mark_master;

/* The resume stack (bridge_resume.c): records of {resume pc (0 but in the
 * innermost record), S to resume at, the frame's entry S and kind}, the
 * built flag of a tier-down, and the pending resume match (-1: none). */
#define BRIDGE_RESUME_CAP 64
typedef struct BridgeResumeRecord {
  uint32_t pc;
  uint16_t s;
  uint16_t entry_s;
  uint8_t kind;
} BridgeResumeRecord;
extern BridgeResumeRecord g_resume_stack[BRIDGE_RESUME_CAP];
extern int32_t g_resume_stack_count;
extern int g_resume_built;
extern int32_t g_resume_match;
/* QUILLON_AOT_RESUME not "0...", no interpreter target file, native calls
 * from the bridge allowed, and the active program has resume bodies. */
int resume_feature_active(void);
void resume_stack_build_yield(uint32_t pc, uint16_t s);
void resume_stack_build_tier_down(uint32_t pc24, uint16_t s, uint16_t entry_s, uint8_t kind);
/* Before an instruction of a scheduled run: 1 with the record whose resume
 * body may run natively for pc24 at S; drops the records it passes. */
int resume_stack_take(uint32_t pc24, uint16_t s, int e, BridgeResumeRecord* out);

int bridge_is_volatile(uint32_t address);
/* Drops the ROM lookups when the cartridge or its ROM changed. */
void bridge_rom_cache_check(void);
/* The interpreter's bus callbacks (handle: the CpuState). */
uint8_t bridge_cb_read8(void* handle, uint32_t address);
void bridge_cb_write8(void* handle, uint32_t address, uint8_t value);
bool bridge_cb_read16(void* handle, uint32_t low, uint32_t high, uint16_t* out);
bool bridge_cb_write16(void* handle, uint32_t low, uint32_t high, uint16_t value, bool high_first);
/* ROM chunks of 8 KiB at $8000-$FFFF of LoROM/HiROM cartridges, looked up
 * once: instruction fetches from ROM are the commonest access. */
typedef struct RomChunk {
  const uint8_t* base; /* null: not looked up yet */
  uint8_t direct;      /* 1: the whole chunk maps to base[0..8191] */
  uint8_t clocks[2];   /* access clocks, [FastROM] */
} RomChunk;
extern RomChunk g_rom_chunks[256 * 4];
extern const struct Cart* g_rom_cart;
void bridge_rom_chunk_fill(RomChunk* ch, uint8_t bank, uint16_t a);
static inline const RomChunk* rom_chunk(uint8_t bank, uint16_t a) {
  RomChunk* ch = &g_rom_chunks[(uint32_t)bank << 2 | ((a >> 13) & 3)];
  if (__builtin_expect(!ch->base, 0)) bridge_rom_chunk_fill(ch, bank, a);
  return ch;
}
/* The direct ROM chunk holding pc24, or null. */
static inline const RomChunk* bridge_fetch_chunk(uint32_t pc24) {
  uint16_t a = (uint16_t)pc24;
  if (__builtin_expect(a >= 0x8000 && g_rom_cart != 0, 1)) {
    const RomChunk* ch = rom_chunk((uint8_t)(pc24 >> 16), a);
    if (__builtin_expect(ch->direct, 1)) return ch;
  }
  return 0;
}

/* The interpreter's own fetch of an opcode that bridge_fetch_opcode found in
 * a direct ROM chunk: its bus effects without reading again. */
static inline void bridge_fetch_effects(CpuState* cpu, const RomChunk* ch, uint32_t pc24, uint8_t op) {
  charge_clocks(pc24, ch->clocks[g_fastrom & 1]);
  note_access((uint8_t)(pc24 >> 16), (uint16_t)pc24);
  cpu->open_bus = op;
  observe(pc24, op, 0);
}

/* interp_step_op for the bridge's InterpCpu (its callbacks the bridge's
 * bus), with the accesses in place (bridge_exec.c). */
struct InterpCpu;
int bridge_step_op(struct InterpCpu* ic, uint8_t op);

int bridge_forced_target(uint32_t pc24);
int bridge_idle_poll_at(uint32_t pc24);
/* Step ring. */
typedef struct StepEntry {
  uint32_t pc, frame;
  uint16_t s;
  uint8_t opcode;
} StepEntry;
#define BRIDGE_STEP_RING 8192u
#define BRIDGE_EDGE_RING 16384u
extern StepEntry g_steps[BRIDGE_STEP_RING];
extern uint64_t g_step_total;
extern int32_t g_step_frame;
static inline void step_record(uint32_t pc, uint16_t s, uint8_t opcode) {
  StepEntry* e = &g_steps[g_step_total & (BRIDGE_STEP_RING - 1)];
  e->pc = pc;
  e->frame = (uint32_t)g_step_frame;
  e->s = s;
  e->opcode = opcode;
  g_step_total++;
}
/* Edge ring: a repeat of the newest edge is counted inline. */
extern BridgeEdgeEntry g_edges[BRIDGE_EDGE_RING];
extern uint64_t g_edge_total;
void edge_record_slow(uint32_t from, uint32_t to, int kind, uint8_t opcode, uint16_t s);
static inline void edge_note(uint32_t from, uint32_t to, int kind, uint8_t opcode, uint16_t s) {
  if (g_edge_total) {
    BridgeEdgeEntry* e = &g_edges[(g_edge_total - 1) & (BRIDGE_EDGE_RING - 1)];
    if (e->to == (to & 0xFFFFFFu) && e->from == (from & 0xFFFFFFu) && e->kind == kind) {
      e->count++;
      e->last_frame = (uint32_t)g_step_frame;
      return;
    }
  }
  edge_record_slow(from, to, kind, opcode, s);
}
/* Environment helpers, read once by their callers. */

/* The coverage sink's report of one site (bridge_set_coverage_fn). */
extern BridgeCoverageFn g_bridge_coverage;
static inline void bridge_coverage_note(uint32_t site, uint32_t target, int kind, int outcome) {
  if (g_bridge_coverage) g_bridge_coverage(site & 0xFFFFFFu, target & 0xFFFFFFu, kind, outcome);
}

/* A stack pointer above the armed run's entry (a return past it). */
static inline int s_above_run_entry(uint16_t s) {
  return g_bridge.exit_armed && !g_bridge.run_scheduled && (int16_t)(uint16_t)(s - g_bridge.run_entry_s) > 0;
}

/* The declared wait loops (bridge_wait_loops.c) and their runners: the
 * vertical blank wait moves the clocks and leaves the instruction to run;
 * the direct-page poll answers how it ended (-1: the bytes are not the
 * poll's). */
extern BridgeWaitLoops g_wait_loops;
extern int g_wait_loops_declared;
/* A bank the declared wait loops lie in: the loop settles the beam at
 * each of its steps and looks for the loops there. */
static inline int wait_loop_bank(uint8_t bank) {
  return g_wait_loops_declared && bank >= g_wait_loops.first_bank && bank <= g_wait_loops.last_bank;
}
struct InterpCpu;
void vblank_fast_forward(struct InterpCpu* ic, CpuState* cpu, uint32_t pc24);
enum { D9_LEFT, D9_IRQ, D9_DEADLINE };
int d9_accelerate(struct InterpCpu* ic, CpuState* cpu);

/* The bridge loop's environment switches, read together at its first use. */
typedef struct StepDiag {
  int any;
  long pctrace;                                                    /* QUILLON_INTERP_PCTRACE */
  int badpb, wlog_state, yield_diag, xce, dtrace, trace, yield_stack, c2;
  uint32_t cyc_lo, cyc_hi; /* QUILLON_CYC_WATCH; lo > hi: none */
} StepDiag;

typedef struct BridgeSwitches {
  StepDiag diag;
  int64_t step_cap;              /* QUILLON_INTERP_STEP_CAP, at least 1000 */
  int nested_wait;               /* unless QUILLON_QUIESCENT_NESTED_WAIT=0 */
  int pollgate;                  /* unless QUILLON_NO_POLLGATE */
  int vblank_ff, d9_poll;        /* unless QUILLON_NO_VBLANK_FF, QUILLON_NO_D9FF */
  int vff_log;                   /* QUILLON_VFF_LOG */
  int deadline_diag;             /* QUILLON_DEADLINE_DIAG */
  unsigned long ibr_lo, ibr_hi;  /* QUILLON_IBRWATCH; lo > hi: none */
  long ibr_frame;                /* QUILLON_IBRWATCH_FRAME; -1 every frame */
  int32_t wlog_target;           /* QUILLON_WLOG_INTERP_TARGET; -1 none */
  unsigned long trap_yield_lo, trap_yield_hi; /* QUILLON_TRAP_YIELD */
  uint64_t apu_flush_thresh;     /* QUILLON_LLE_APU_FLUSH_THRESH, 1024 unless set */
  int apu_port_diag;             /* QUILLON_APU_PORT_DIAG */
  int regwrite_diag;             /* QUILLON_REGWRITE_DIAG */
  int noapu;                     /* QUILLON_INTERP_NOAPU */
  int aot_resume;                /* unless QUILLON_AOT_RESUME=0 or a target file */
  int lle_bounce;                /* unless QUILLON_LLE_BOUNCE=0 */
  int idle_poll_irq_cap;         /* unless QUILLON_IDLE_POLL_IRQ_CAP=0 */
  int32_t interp_target;         /* QUILLON_LLE_INTERP_TARGET; -1 none */
  const char* interp_target_file; /* QUILLON_LLE_INTERP_TARGET_FILE; NULL none */
} BridgeSwitches;
const BridgeSwitches* bridge_switches(void);

#ifdef __cplusplus
}
#endif

#endif
