/* The bridge's save block and its post-mortem records: the resume ring, the
 * control-transfer edge ring and the interpreted-step ring. */
#include <string.h>

#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/console_link.h"

/* Keeps three ring buffers of recent history and packs the bridge's state into a byte block for
   saving. Each ring has a total that only grows here; an entry's slot is its absolute number
   masked by the capacity, so new entries overwrite the oldest. The printers and entry readers work
   back from those totals. Saving and loading go through fixed byte offsets shared by
   interp_bridge_state_save, interp_bridge_state_valid and interp_bridge_state_load, which must
   change together. */
#define RESUME_CAP 1024u
/* Capacities must be powers of two, since slots are found by masking with the capacity minus 1.
   This one and STEP_CAP must also equal BRIDGE_EDGE_RING and BRIDGE_STEP_RING, with which the
   inline recorders in bridge_internal.h index the same arrays. */
#define EDGE_CAP 16384u
#define STEP_CAP 8192u


static BridgeResumeEntry g_resume[RESUME_CAP];
static uint64_t g_resume_total;
BridgeEdgeEntry g_edges[EDGE_CAP];
uint64_t g_edge_total;
StepEntry g_steps[STEP_CAP];
uint64_t g_step_total;

/* Indexed by the numeric reason, so the order must follow the codes. A new name also needs the
   bound in interp_resume_print raised; the same goes for the two tables below and their printers. */
static const char* const k_reason[] = {"irq_pending", "deadline", "d9_irq", "d9_deadline", "quiescent",
                                       "stable_poll", "joypad_wait", "nested_handoff", "yield_flag", "wai",
                                       "deadline_unwind", "yield_unwind", "yield_primitive", "step_cap",
                                       "external", "rollback"};
static const char* const k_kind[] = {"set", "unwind_arm", "unwind_consume", "restore"};
static const char* const k_edge[] = {"?", "branch", "jump", "call", "return", "vector", "external",
                                     "aot_call", "entry"};

void resume_record(int reason, int kind, uint32_t from, uint32_t to, uint16_t s) {
  BridgeResumeEntry* e = &g_resume[g_resume_total & (RESUME_CAP - 1)];
  e->from = from & 0xFFFFFFu;
  e->to = to & 0xFFFFFFu;
  e->frame = (uint32_t)runtime_frame_number();
  e->s = s;
  e->reason = (uint8_t)reason;
  e->kind = (uint8_t)kind;
  e->depth = (uint8_t)g_bridge.depth;
  e->sched_depth = (uint8_t)g_bridge.sched_depth;
  g_resume_total++;
}

void resume_set(uint32_t pc, int reason, uint16_t s) {
  /* Recorded before the assignment, so that the entry's source is the resume PC being replaced. */
  resume_record(reason, RESUME_KIND_SET, g_bridge.last_resume_pc, pc, s);
  g_bridge.last_resume_pc = pc & 0xFFFFFFu;
}

void resume_arm(uint32_t pc, int32_t owner_depth, int on_deadline, int reason, uint16_t s) {
  /* The source is the target of a yield that was still pending, or 0 when this one replaces
     nothing. */
  resume_record(reason, RESUME_KIND_UNWIND_ARM, g_bridge.yield_pending ? g_bridge.resume_pc : 0, pc, s);
  g_bridge.yield_pending = 1;
  g_bridge.resume_pc = pc & 0xFFFFFFu;
  g_bridge.yield_owner_depth = owner_depth;
  g_bridge.yield_on_deadline = on_deadline != 0;
}

void edge_record_slow(uint32_t from, uint32_t to, int kind, uint8_t opcode, uint16_t s);
void edge_record(uint32_t from, uint32_t to, int kind, uint8_t opcode, uint16_t s) {
  edge_record_slow(from, to, kind, opcode, s);
}

/* Folds a repeat of any of the 8 newest edges into its count, where edge_note checks just the
   newest. A loop alternating between two edges thus finds its match at k = 2 and takes two slots
   however long it spins. A folded edge keeps the opcode and S of its first occurrence. */
void edge_record_slow(uint32_t from, uint32_t to, int kind, uint8_t opcode, uint16_t s) {
  from &= 0xFFFFFFu;
  to &= 0xFFFFFFu;
  uint32_t frame = (uint32_t)g_step_frame;
  /* Limited to what has been recorded, so g_edge_total - k cannot go below zero. */
  uint64_t look = g_edge_total < 8 ? g_edge_total : 8;
  for (uint64_t k = 1; k <= look; k++) {
    BridgeEdgeEntry* e = &g_edges[(g_edge_total - k) & (EDGE_CAP - 1)];
    if (e->to == to && e->from == from && e->kind == kind) {
      e->count++;
      e->last_frame = frame;
      return;
    }
  }
  BridgeEdgeEntry* e = &g_edges[g_edge_total & (EDGE_CAP - 1)];
  *e = (BridgeEdgeEntry){from, to, frame, frame, 1, s, (uint8_t)kind, opcode};
  g_edge_total++;
}

/* The frame number stamped on steps and edges; resume_record asks runtime_frame_number instead. */
int32_t g_step_frame;

uint64_t interp_resume_total(void) { return g_resume_total; }
uint32_t interp_resume_capacity(void) { return RESUME_CAP; }
int interp_resume_entry(uint64_t i, BridgeResumeEntry* out) {
  /* i is an absolute number, not a slot. With 1030 writes recorded, 6 to 1029 are still held and 0
     to 5 have been overwritten. The first test also keeps the subtraction from wrapping. */
  if (i >= g_resume_total || g_resume_total - i > RESUME_CAP) return 0;
  *out = g_resume[i & (RESUME_CAP - 1)];
  return 1;
}
uint64_t interp_edge_total(void) { return g_edge_total; }
uint32_t interp_edge_capacity(void) { return EDGE_CAP; }
int interp_edge_entry(uint64_t i, BridgeEdgeEntry* out) {
  if (i >= g_edge_total || g_edge_total - i > EDGE_CAP) return 0;
  *out = g_edges[i & (EDGE_CAP - 1)];
  return 1;
}

/* How many entries to print: n limited to what the ring still holds, or everything held when n is
   0 or negative. For n = 5000, a total of 300 and a capacity of 1024 it gives 300. */
static uint64_t shown(int n, uint64_t total, uint32_t cap) {
  uint64_t held = total < cap ? total : cap;
  return n <= 0 || (uint64_t)n > held ? held : (uint64_t)n;
}

void interp_resume_print(int n, FILE* out) {
  if (!out) out = stderr;
  uint64_t k = shown(n, g_resume_total, RESUME_CAP);
  fprintf(out, "[interp_resume] last %d resume-PC writes (of %llu total):\n", (int)k,
          (unsigned long long)g_resume_total);
  for (uint64_t i = g_resume_total - k; i < g_resume_total; i++) {
    const BridgeResumeEntry* e = &g_resume[i & (RESUME_CAP - 1)];
    fprintf(out, "  f%-6d %-15s %-14s $%06X -> $%06X sp=%04X depth=%d sched=%d\n", (int)e->frame,
            e->reason <= 15 ? k_reason[e->reason] : "?", e->kind <= 3 ? k_kind[e->kind] : "?", e->from,
            e->to, e->s, e->depth, e->sched_depth);
  }
}

void interp_edges_print(int n, FILE* out) {
  if (!out) out = stderr;
  uint64_t k = shown(n, g_edge_total, EDGE_CAP);
  fprintf(out, "[interp_edges] last %d control transfers (of %llu recorded):\n", (int)k,
          (unsigned long long)g_edge_total);
  for (uint64_t i = g_edge_total - k; i < g_edge_total; i++) {
    const BridgeEdgeEntry* e = &g_edges[i & (EDGE_CAP - 1)];
    fprintf(out, "  f%-6d..%-6d %-8s $%06X -> $%06X op=%02X sp=%04X x%u\n", (int)e->first_frame,
            (int)e->last_frame, e->kind <= 8 ? k_edge[e->kind] : "?", e->from, e->to, e->opcode, e->s,
            e->count);
  }
}

void interp_recent_print(int n, FILE* out) {
  if (!out) out = stderr;
  uint64_t k = shown(n, g_step_total, STEP_CAP);
  fprintf(out, "[interp_recent] last %d interp steps (of %llu total):\n", (int)k,
          (unsigned long long)g_step_total);
  for (uint64_t i = g_step_total - k; i < g_step_total; i++) {
    const StepEntry* e = &g_steps[i & (STEP_CAP - 1)];
    fprintf(out, "  f%-6d $%06X op=%02X sp=%04X\n", (int)e->frame, e->pc, e->opcode, e->s);
  }
}

void interp_post_mortem(uint32_t n, FILE* out) {
  int k = (int)n;
  interp_recent_print(k, out);
  /* Prints a quarter as many edges as steps, 50 for n = 200. Values below 4 pass unchanged,
     because 3 / 4 would be 0 and shown takes 0 as everything held. */
  interp_edges_print(k < 4 ? k : k / 4, out);
  interp_resume_print(64, out);
}

/* Prints the caller's first steps from head_pc and head_op, then up to 48 of the newest from the
   step ring, so both the way in and the final loop are visible. */
void interp_trace_print(uint32_t entry_pc, const uint32_t* head_pc, const uint8_t* head_op, int head_count,
                        long total_steps) {
  fprintf(stderr, "[interp_trace] BAIL entry=$%06X total_steps=%ld\n", entry_pc, total_steps);
  fprintf(stderr, "[interp_trace] entry path:\n");
  for (int i = 0; i < head_count; i++) fprintf(stderr, "    [%d] $%06X op=$%02X\n", i, head_pc[i], head_op[i]);
  uint64_t k = g_step_total < 48 ? g_step_total : 48;
  fprintf(stderr, "[interp_trace] last %ld steps (the spin):\n", (long)k);
  for (uint64_t i = g_step_total - k; i < g_step_total; i++) {
    const StepEntry* e = &g_steps[i & (STEP_CAP - 1)];
    fprintf(stderr, "    $%06X op=$%02X\n", e->pc, e->opcode);
  }
}

/* The post-mortem dump is available from the start. */
__attribute__((constructor)) static void install_post_mortem(void) {
  /* Runs before main and leaves a hook that is already installed in place. */
  if (!post_mortem_hook) post_mortem_hook = interp_post_mortem;
}

/* ---- save block ---- */

static void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
static void put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; i++) p[i] = (uint8_t)(v >> (8 * i));
}
static uint32_t get32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint64_t get64(const uint8_t* p) { return (uint64_t)get32(p) | (uint64_t)get32(p + 4) << 32; }

uint32_t interp_bridge_state_size(void) { return INTERP_BRIDGE_STATE_SIZE; }

/* Layout: tag at 0, 64-bit counters from 8, instruction accounting from 40, resume PC, exit flag
   and deadline from 56, then 64 memo slots of 8 bytes from 72 to 583. The block size must cover
   that. */
void interp_bridge_state_save(InterpBridgeState* block) {
  if (!block) return;
  uint8_t* b = block->bytes;
  /* Clears the unused bytes too, so equal states give identical blocks. */
  memset(b, 0, INTERP_BRIDGE_STATE_SIZE);
  memcpy(b, "SRBI", 4);
  put64(b + 8, g_bridge_bus.apu_pending);
  put64(b + 16, g_bridge_bus.bus_writes);
  put64(b + 24, g_bridge_bus.volatile_reads);
  put64(b + 32, g_bridge_bus.changed_reads);
  put64(b + 40, g_bridge_insn.clocks);
  put32(b + 48, g_bridge_insn.transfers);
  put32(b + 52, g_bridge_insn.mark ? 1u : 0u);
  put32(b + 56, g_bridge.last_resume_pc & 0xFFFFFFu);
  put32(b + 60, g_bridge.wai_exit ? 1u : 0u);
  put64(b + 64, g_bridge.bridge_deadline);
  for (int i = 0; i < 64; i++) {
    /* A slot is the address in 4 bytes, then value, valid flag and 2 zero bytes; slot 3 starts at
       72 + 24 = 96. */
    uint8_t* m = b + 72 + 8 * i;
    put32(m, g_bridge_memo[i].address & 0xFFFFFFu);
    m[4] = g_bridge_memo[i].value;
    m[5] = g_bridge_memo[i].valid ? 1 : 0;
  }
}

/* Checks a block without touching the bridge: exact size, tag, and the ranges of the fields that
   have one. */
int interp_bridge_state_valid(const InterpBridgeState* block, uint32_t size) {
  if (!block || size != INTERP_BRIDGE_STATE_SIZE) return 0;
  const uint8_t* b = block->bytes;
  if (memcmp(b, "SRBI", 4) != 0) return 0;
  if (get64(b + 8) >= (1ull << 32)) return 0;
  if (get32(b + 48) > 0xFFFF) return 0;
  if (get32(b + 52) > 1 || get32(b + 60) > 1) return 0;
  if (get32(b + 56) > 0xFFFFFF) return 0;
  for (int i = 0; i < 64; i++) {
    const uint8_t* m = b + 72 + 8 * i;
    if (m[5] > 1) return 0;
    /* The address matters only in a valid slot; an empty one may hold anything there. */
    if (m[5] && get32(m) > 0xFFFFFF) return 0;
  }
  return 1;
}

/* Checks only for a null block and the tag, so callers should have interp_bridge_state_valid
   accept the block first. */
void interp_bridge_state_load(const InterpBridgeState* block) {
  if (!block || memcmp(block->bytes, "SRBI", 4) != 0) return;
  const uint8_t* b = block->bytes;
  g_bridge_bus.apu_pending = get64(b + 8);
  g_bridge_bus.bus_writes = get64(b + 16);
  g_bridge_bus.volatile_reads = get64(b + 24);
  g_bridge_bus.changed_reads = get64(b + 32);
  g_bridge_insn.clocks = get64(b + 40);
  g_bridge_insn.transfers = get32(b + 48);
  g_bridge_insn.mark = (int32_t)get32(b + 52);
  uint32_t stored = get32(b + 56);
  /* Compared before the overwrite below, so the ring shows a rollback with both the old and the
     restored PC; an unchanged PC adds no entry. */
  if (stored != g_bridge.last_resume_pc)
    resume_record(RESUME_ROLLBACK, RESUME_KIND_RESTORE, g_bridge.last_resume_pc, stored, 0);
  g_bridge.last_resume_pc = stored;
  g_bridge.wai_exit = get32(b + 60) != 0;
  g_bridge.bridge_deadline = get64(b + 64);
  for (int i = 0; i < 64; i++) {
    const uint8_t* m = b + 72 + 8 * i;
    g_bridge_memo[i].address = get32(m);
    g_bridge_memo[i].value = m[4];
    g_bridge_memo[i].valid = m[5];
  }
  /* The resume stack is not part of the block, and its records describe frames of the state just
     replaced, so it starts empty. */
  g_resume_stack_count = 0;
}
