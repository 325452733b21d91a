/*
 * Keeps a shadow record of the guest frames now running natively, so that a guest S value can be
 * matched to the frame it belongs to. A push copies S and the entry kind from g_cpu, and the
 * ancestor searches compare a later S with those copies and turn a match into a skip count. Tail
 * jumps and resumes hand their entry state over in single-slot records, which the next taker
 * consumes while it corrects the newest frame. Dispatches that could not be resolved are counted
 * per site for the crash report. All of this is global and unlocked, and run_host_in_guest_context
 * sets the call state aside while a host callback runs.
 */
#include "runtime/exec/contract/recomp_stack.h"

#include <stdlib.h>
#include <string.h>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"

RecompStack g_recomp_stack = {.depth = 0, .last_pop_depth = -1, .wlog_depth = -1};
const char* recomp_current_func = "(none)";

static PendingHostReturn g_host_return;

typedef struct ResumeTarget {
  uint32_t target; /* 24-bit; 0 = none */
  uint16_t entry_s;
  uint8_t kind;
} ResumeTarget;
static ResumeTarget g_resume_target;

static int32_t g_floor_nesting;
static AbandonTable g_abandons;

/* ---- write-log start prefix (read once) ---- */

static const char* wlog_func_prefix(void) {
  /* The pointer is resolved on the first call and kept, so a later change of the variable does not
     select another prefix. An empty variable counts as unset. */
  static const char* prefix;
  if (!prefix) {
    const char* v = getenv("QUILLON_WLOG_FUNC_PREFIX");
    prefix = (v && *v) ? v : "vram_payload_handler_M";
  }
  return prefix;
}

/* ---- push and pop ---- */

int32_t recomp_stack_push(const char* name) {
  RecompStack* st = &g_recomp_stack;
  st->last_pop_depth = -1;
  /* Set before the capacity test, so the name is right even for a call that gets no slot. */
  recomp_current_func = name;
  /* A full stack records nothing and returns 64, which is not a valid slot index. Callers that go
     on to touch the frame have to test for that, as recomp_stack_push_bridged does. */
  if (st->depth >= RECOMP_STACK_CAP) {
    if (getenv("QUILLON_STACK_CAP_ABORT")) {
      fprintf(stderr, "\n[recomp-stack-cap] next=%s depth=%d\n", name ? name : "(null)", st->depth);
      recomp_stack_print();
      fflush(stderr);
      fflush(stdout);
      abort();
    }
    return st->depth;
  }
  int32_t i = st->depth;
  uint8_t kind = g_cpu.entry_kind;
  st->name[i] = name;
  st->entry_s[i] = g_cpu.s;
  st->kind[i] = kind;
  /* hrv is the number of bytes the matching return pulls from the guest stack: 2 for ENTRY_JSR, 3
     for ENTRY_JSL. Other kinds store 0, meaning the frame has no return address of its own to
     match. */
  st->hrv[i] = (kind == ENTRY_JSR || kind == ENTRY_JSL) ? kind : 0;
  st->live[i] = 1;
  st->tail[i] = 0;
  st->depth = i + 1;
  /* Only the outermost matching frame starts the write log. While wlog_depth holds its index,
     nested calls with the same prefix leave the log alone, and the pop of that index ends it. */
  if (st->wlog_depth < 0 && wlog_enabled() && name) {
    const char* prefix = wlog_func_prefix();
    if (strncmp(name, prefix, strlen(prefix)) == 0) {
      st->wlog_depth = i;
      wlog_begin(name);
    }
  }
  return i;
}

int32_t recomp_stack_push_bridged(const char* name) {
  int32_t i = recomp_stack_push(name);
  /* Both tests together prove that the push took a slot; on a full stack i is 64 and no live flag
     may be written. With the flag clear, ancestor searches pass over this frame. */
  if (i < RECOMP_STACK_CAP && g_recomp_stack.depth == i + 1) g_recomp_stack.live[i] = 0;
  return i;
}

static void recomp_stack_pop(void) {
  RecompStack* st = &g_recomp_stack;
  if (st->depth > 0) {
    /* Compared before the decrement, because wlog_depth is a slot index and the newest frame sits
       at depth - 1. */
    if (st->depth - 1 == st->wlog_depth) {
      wlog_end();
      st->wlog_depth = -1;
    }
    st->depth--;
  }
  recomp_current_func = st->depth > 0 ? st->name[st->depth - 1] : "(none)";
  /* With a frame popped, this is also the index of the slot it used, whose contents stay in place
     until the next push overwrites them. */
  st->last_pop_depth = st->depth;
}

void recomp_stack_pop_return(void) { recomp_stack_pop(); }
void recomp_stack_pop_yield(void) { recomp_stack_pop(); }

int32_t recomp_stack_depth(void) { return g_recomp_stack.depth; }
int32_t recomp_stack_last_pop_depth(void) { return g_recomp_stack.last_pop_depth; }

int recomp_stack_frame(int32_t index, uint16_t* entry_s, uint8_t* kind, uint8_t* tail) {
  const RecompStack* st = &g_recomp_stack;
  /* The bound is the capacity and not the depth, so a caller can still read the frame just popped
     by passing recomp_stack_last_pop_depth(). A frame whose live flag was cleared reports 0 and
     leaves the outputs untouched. */
  if (index < 0 || index > RECOMP_STACK_CAP - 1 || !st->live[index]) return 0;
  if (entry_s) *entry_s = st->entry_s[index];
  if (kind) *kind = st->kind[index];
  if (tail) *tail = st->tail[index];
  return 1;
}

/* ---- ancestor search ---- */

static struct {
  int read;
  char fragments[16][64];
  int count;
  int have_range;
  int lo, hi;
} g_trap;

/* Reads the trap filter once. The first variable is a comma-separated list of name fragments:
   empty pieces are skipped, at most 16 are kept, and each is cut to 63 characters. The second is
   an inclusive frame range such as 100-200; if it does not parse, the trap covers all frames. */
static void trap_read_config(void) {
  g_trap.read = 1;
  const char* v = getenv("QUILLON_TRAP_ANCESTOR");
  if (v && *v) {
    const char* p = v;
    while (*p && g_trap.count < 16) {
      const char* e = strchr(p, ',');
      size_t n = e ? (size_t)(e - p) : strlen(p);
      if (n > 0) {
        if (n > 63) n = 63;
        memcpy(g_trap.fragments[g_trap.count], p, n);
        g_trap.fragments[g_trap.count][n] = 0;
        g_trap.count++;
      }
      if (!e) break;
      p = e + 1;
    }
  }
  const char* r = getenv("QUILLON_TRAP_ANCESTOR_FRAMES");
  if (r && sscanf(r, "%d-%d", &g_trap.lo, &g_trap.hi) == 2) g_trap.have_range = 1;
}

/* Diagnostic only: it dumps the stack when some recorded frame's name contains a configured
   fragment, and never changes the search result. Without fragments it returns before asking for
   the frame number. */
static void trap_ancestor(uint16_t s0, int32_t result) {
  if (!g_trap.read) trap_read_config();
  if (g_trap.count == 0) return;
  int32_t frame = runtime_frame_number();
  if (g_trap.have_range && (frame < g_trap.lo || frame > g_trap.hi)) return;
  const RecompStack* st = &g_recomp_stack;
  int hit = 0;
  for (int32_t i = 0; i < st->depth && i < RECOMP_STACK_CAP && !hit; i++) {
    if (!st->name[i]) continue;
    for (int f = 0; f < g_trap.count; f++)
      if (strstr(st->name[i], g_trap.fragments[f])) { hit = 1; break; }
  }
  if (!hit) return;
  fprintf(stderr, "[trap-anc] f%d ret_s=$%04X top=%d -> skip=%d\n", frame, s0, st->depth, result);
  recomp_stack_dump(stderr, s0);
}

/* Finds the nearest older live frame whose S matches and returns how many frames to skip, or -1.
   The newest frame is not a candidate, so at least two frames are needed. With after_pull the key
   is S as it stands once that frame's return address has been pulled: entry_s $01F0 with hrv 2
   matches $01F2. The sum is cut to 16 bits so that it wraps as S does. */
static int32_t find_ancestor(uint16_t s, int after_pull) {
  const RecompStack* st = &g_recomp_stack;
  int32_t depth = st->depth;
  if (depth < 2 || depth > RECOMP_STACK_CAP) return -1;
  for (int32_t i = depth - 2; i >= 0; i--) {
    if (!st->live[i]) continue;
    uint16_t key = after_pull ? (uint16_t)(st->entry_s[i] + st->hrv[i]) : st->entry_s[i];
    if (key != s) continue;
    /* The frame just above the match counts as 1 whatever its tail flag; later frames count only
       if they were not entered by a tail jump. With depth 5 and a match at 1, frames 3 and 4 are
       examined: the result is 3, or 2 if frame 4 is a tail. */
    int32_t n = 1;
    for (int32_t j = i + 2; j <= depth - 1; j++)
      if (!st->tail[j]) n++;
    return n;
  }
  return -1;
}

int32_t recomp_stack_find_ancestor(uint16_t s0) {
  int32_t n = find_ancestor(s0, 0);
  trap_ancestor(s0, n);
  return n;
}

int32_t recomp_stack_find_ancestor_after_pull(uint16_t s1) { return find_ancestor(s1, 1); }

int recomp_stack_newest_returned(uint16_t s1) {
  const RecompStack* st = &g_recomp_stack;
  int32_t i = st->depth - 1;
  /* A frame with hrv 0 must be refused here, since otherwise its bare entry_s would pass for a
     completed return. */
  if (i < 0 || i >= RECOMP_STACK_CAP || !st->live[i] || !st->hrv[i]) return 0;
  return (uint16_t)(st->entry_s[i] + st->hrv[i]) == s1;
}

/* ---- pending host return ---- */

void host_return_set(uint16_t entry_s, uint8_t entry_kind) {
  g_host_return.valid = 1;
  g_host_return.entry_s = entry_s;
  g_host_return.entry_kind = entry_kind;
}

/* Consumes the pending return in one of two ways. With entry_s given, the newest frame takes it
   over: it is marked as a tail and gets the pending kind, and nothing changes if none is pending.
   With entry_s null, the newest frame stops being an ancestor candidate even when nothing is
   pending. */
int host_return_take(uint16_t* entry_s, uint8_t* entry_kind) {
  RecompStack* st = &g_recomp_stack;
  if (entry_s) {
    if (!g_host_return.valid) return 0;
    *entry_s = g_host_return.entry_s;
    if (entry_kind) *entry_kind = g_host_return.entry_kind;
    g_host_return.valid = 0;
    if (st->depth > 0) {
      st->tail[st->depth - 1] = 1;
      st->kind[st->depth - 1] = g_host_return.entry_kind;
    }
    return 1;
  }
  if (st->depth > 0) st->live[st->depth - 1] = 0;
  if (!g_host_return.valid) return 0;
  if (entry_kind) *entry_kind = g_host_return.entry_kind;
  g_host_return.valid = 0;
  return 1;
}

void host_return_save(PendingHostReturn* out) {
  if (out) *out = g_host_return;
}

void host_return_restore(const PendingHostReturn* in) {
  if (in) g_host_return = *in;
}

/* ---- resume target ---- */

void resume_target_set(uint32_t target24, uint16_t entry_s, uint8_t kind) {
  g_resume_target.target = target24 & 0xFFFFFFu;
  g_resume_target.entry_s = entry_s;
  g_resume_target.kind = kind;
}

/* A result of 0 means no target was pending. The outputs are written even then, with whatever the
   record last held, so test the result before using them. */
uint32_t resume_target_take(uint16_t* entry_s, uint8_t* kind) {
  uint32_t t = g_resume_target.target;
  if (entry_s) *entry_s = g_resume_target.entry_s;
  if (kind) *kind = g_resume_target.kind;
  RecompStack* st = &g_recomp_stack;
  if (st->depth > 0 && st->depth <= RECOMP_STACK_CAP) st->kind[st->depth - 1] = g_resume_target.kind;
  g_resume_target.target = 0;
  return t;
}

/* ---- interpreter floor nesting ---- */

void interp_floor_enter(void) { g_floor_nesting++; }
void interp_floor_leave(void) {
  /* Stops at zero because recomp_context_reset can clear the count while a floor is still open; a
     negative count would read as active. */
  if (g_floor_nesting > 0) g_floor_nesting--;
}
int interp_floor_active(void) { return g_floor_nesting != 0; }

void recomp_context_reset(void) {
  g_recomp_stack.depth = 0;
  g_floor_nesting = 0;
  g_host_return.valid = 0;
}

/* ---- prints ---- */

void recomp_stack_print(void) {
  const RecompStack* st = &g_recomp_stack;
  int32_t depth = st->depth > RECOMP_STACK_CAP ? RECOMP_STACK_CAP : st->depth;
  fprintf(stderr, "Recomp call stack (%d deep):\n", st->depth);
  for (int32_t k = 0; k < depth && k < 64; k++) {
    const char* n = st->name[depth - 1 - k];
    fprintf(stderr, "  [%d] %s\n", k, n ? n : "(null)");
  }
}

/* Passing s as 0 turns the match marker off. */
void recomp_stack_dump(FILE* out, uint16_t s) {
  const RecompStack* st = &g_recomp_stack;
  int32_t depth = st->depth > RECOMP_STACK_CAP ? RECOMP_STACK_CAP : st->depth;
  for (int32_t i = depth - 1; i >= 0; i--) {
    fprintf(out, "    [%2d] entry_s=$%04X hrv=%u %s%s%s%s\n", i, st->entry_s[i], st->hrv[i],
            st->name[i] ? st->name[i] : "?", st->tail[i] ? " (tail)" : "",
            i == depth - 1 ? "   <- innermost" : "",
            (s != 0 && s == st->entry_s[i]) ? "   <== MATCH" : "");
  }
  fflush(out);
}

/* ---- unresolved abandons ---- */

int32_t abandon_balanced(CpuState* cpu, uint32_t site, uint16_t entry_s, uint8_t hrv) {
  static int legacy_seen;
  if (hrv == 1) {
    if (!legacy_seen) {
      legacy_seen = 1;
      fprintf(stderr,
              "[abandon_balanced] LEGACY hrv==1 seen at $%06X (S=$%04X entry_s=$%04X) — a "
              "host_return_valid setter still writes boolean 1; frame size unknown, restoring "
              "entry baseline only\n",
              site, cpu->s, entry_s);
    }
    hrv = 0;
  }
  cpu->s = (uint16_t)(entry_s + hrv);
  int32_t frame = runtime_frame_number();
  AbandonTable* t = &g_abandons;
  t->total_hits++;
  for (int32_t i = 0; i < t->distinct_sites; i++) {
    if (t->sites[i].site == site) {
      t->sites[i].hits++;
      t->sites[i].last_frame = frame;
      t->sites[i].last_hrv = hrv;
      return 0;
    }
  }
  /* Once 256 sites are known, a new one adds only to total_hits and overflowed_hits, while known
     sites keep counting. The message is printed once per recorded site, on its first hit. */
  if (t->distinct_sites < RECOMP_ABANDON_SITES) {
    AbandonSite* a = &t->sites[t->distinct_sites++];
    a->site = site;
    a->hits = 1;
    a->first_frame = a->last_frame = frame;
    a->last_hrv = hrv;
    fprintf(stderr,
            "[unresolved-abandon] first hit site=$%06X frame=%d entry_s=$%04X hrv=%u (handler "
            "side effects SKIPPED — authorize this dispatch)\n",
            site, frame, entry_s, hrv);
  } else {
    t->overflowed_hits++;
  }
  return 0;
}

const AbandonTable* abandon_table(void) { return &g_abandons; }

/* Writes a member of an enclosing JSON object and ends with a comma, so the caller must put
   another member after it. Each site after the first brings its own leading comma. */
void unresolved_abandons_emit(ReportTextSink put, void* context) {
  const AbandonTable* t = &g_abandons;
  put(context, "  \"unresolved_abandons\": {\n    \"total_hits\": ");
  report_text_u64(put, context, t->total_hits);
  put(context, ",\n    \"distinct_sites\": ");
  report_text_i64(put, context, t->distinct_sites);
  put(context, ",\n    \"overflowed_hits\": ");
  report_text_u64(put, context, t->overflowed_hits);
  put(context, ",\n    \"sites\": [");
  for (int32_t i = 0; i < t->distinct_sites; i++) {
    const AbandonSite* a = &t->sites[i];
    put(context, i ? ",\n      {\"site\": \"0x" : "\n      {\"site\": \"0x");
    report_text_hex(put, context, a->site, 6);
    put(context, "\", \"hits\": ");
    report_text_u64(put, context, a->hits);
    put(context, ", \"first_frame\": ");
    report_text_i64(put, context, a->first_frame);
    put(context, ", \"last_frame\": ");
    report_text_i64(put, context, a->last_frame);
    put(context, ", \"last_hrv\": ");
    report_text_u64(put, context, a->last_hrv);
    put(context, "}");
  }
  put(context, "\n    ]\n  },\n");
}

void stack_balance_emit(ReportTextSink put, void* context) {
  put(context, "  \"stack_balance\": [],\n");
  put(context, "  \"stack_balance_disabled\": true,\n");
}

void unresolved_abandons_write(FILE* out) { unresolved_abandons_emit(report_text_to_stream, out); }

void stack_balance_write(FILE* out) { stack_balance_emit(report_text_to_stream, out); }

void stack_balance_report(void) {
  fprintf(stderr, "=== stack-balance auditor: disabled ===\n");
  fflush(stderr);
}

/* ---- host callback in a fresh guest context ---- */

void run_host_in_guest_context(void (*fn)(void* data), void* data) {
  RecompStack saved_stack = g_recomp_stack;
  const char* saved_func = recomp_current_func;
  PendingHostReturn saved_hr = g_host_return;
  int32_t saved_floor = g_floor_nesting;
  ResumeTarget saved_resume = g_resume_target;
  uint8_t saved_kind = g_cpu.entry_kind;

  g_recomp_stack.depth = 0;
  recomp_current_func = "(host)";
  g_recomp_stack.last_pop_depth = -1;
  g_recomp_stack.wlog_depth = -1;
  memset(&g_host_return, 0, sizeof g_host_return);
  g_floor_nesting = 0;
  memset(&g_resume_target, 0, sizeof g_resume_target);
  g_cpu.entry_kind = 0;

  fn(data);

  /* Checked before the restore, which would overwrite the evidence. Every push in fn needs its
     pop, and every pending record must have been taken. */
  if (g_host_return.valid || g_floor_nesting != 0 || g_resume_target.target != 0 ||
      g_recomp_stack.depth != 0) {
    fprintf(stderr, "[cpu] host context returned with an unfinished guest call\n");
    fflush(stderr);
    abort();
  }
  g_recomp_stack = saved_stack;
  recomp_current_func = saved_func;
  g_host_return = saved_hr;
  g_floor_nesting = saved_floor;
  g_resume_target = saved_resume;
  g_cpu.entry_kind = saved_kind;
}
