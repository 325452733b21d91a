/* The resume stack: where the native frames that a yield or a tier-down
 * abandons would have gone on, so that a scheduled run reaching one of those
 * points again (same S) can go back into native code through a resume body
 * instead of interpreting the rest of the routine. Only in use when the
 * active program has resume bodies. */
#include <stdlib.h>

#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/recomp_stack.h"

BridgeResumeRecord g_resume_stack[BRIDGE_RESUME_CAP];
int32_t g_resume_stack_count;
int g_resume_built;
int32_t g_resume_match = -1;

int resume_feature_active(void) {
  if (!bridge_switches()->aot_resume || !lle_bounce_enabled()) return 0;
  const ProgramModule* m = program_module_active();
  return m && m->resume && m->resume_count > 0;
}

/* Collects from frame i downward, starting with resume pc p and S, into out
 * (at most `room`); returns the count. */
static int collect(int32_t i, uint32_t p, uint16_t s, BridgeResumeRecord* out, int room) {
  int n = 0;
  int32_t floor = g_bridge.owner_frame > 0 ? g_bridge.owner_frame : 0;
  while (n < room && i >= floor) {
    uint16_t entry_s;
    uint8_t kind, tail;
    if (!recomp_stack_frame(i, &entry_s, &kind, &tail) || (kind != 2 && kind != 3)) break;
    if (tail) {
      i--;
      continue;
    }
    if (entry_s >= s) out[n++] = (BridgeResumeRecord){p, s, entry_s, kind};
    p = 0;
    s = (uint16_t)(entry_s + kind);
    i--;
  }
  return n;
}

/* Drops the records on top that the collected ones replace and pushes the
 * collected ones, the first collected ending on top. */
static void merge(const BridgeResumeRecord* got, int n) {
  if (n <= 0) return;
  uint16_t last_s = got[n - 1].s;
  while (g_resume_stack_count > 0 && g_resume_stack[g_resume_stack_count - 1].s <= last_s) g_resume_stack_count--;
  for (int k = n - 1; k >= 0; k--) {
    if (g_resume_stack_count == BRIDGE_RESUME_CAP) {
      for (int j = 1; j < BRIDGE_RESUME_CAP; j++) g_resume_stack[j - 1] = g_resume_stack[j];
      g_resume_stack_count--;
    }
    g_resume_stack[g_resume_stack_count++] = got[k];
  }
}

void resume_stack_build_yield(uint32_t pc, uint16_t s) {
  PendingHostReturn hr;
  host_return_save(&hr);
  if (hr.valid) return;
  int32_t depth = recomp_stack_depth();
  /* The yielding routine has just popped its own frame: start there. */
  int32_t top = recomp_stack_last_pop_depth() == depth ? depth : depth - 1;
  BridgeResumeRecord got[BRIDGE_RESUME_CAP];
  merge(got, collect(top, pc & 0xFFFFFFu, s, got, BRIDGE_RESUME_CAP));
}

void resume_stack_build_tier_down(uint32_t pc24, uint16_t s, uint16_t entry_s, uint8_t kind) {
  g_resume_built = 1;
  int32_t top = recomp_stack_depth() - 1;
  uint16_t top_s;
  BridgeResumeRecord got[BRIDGE_RESUME_CAP];
  int n = 0;
  if (recomp_stack_frame(top, &top_s, NULL, NULL) && top_s == entry_s) {
    n = collect(top, pc24 & 0xFFFFFFu, s, got, BRIDGE_RESUME_CAP);
  } else if (kind == 2 || kind == 3) {
    got[0] = (BridgeResumeRecord){pc24 & 0xFFFFFFu, s, entry_s, kind};
    n = 1 + collect(top, 0, (uint16_t)(entry_s + kind), got + 1, BRIDGE_RESUME_CAP - 1);
  }
  merge(got, n);
}

int resume_stack_take(uint32_t pc24, uint16_t s, int e, BridgeResumeRecord* out) {
  int32_t match = g_resume_match;
  g_resume_match = -1;
  if (match == (int32_t)(pc24 & 0xFFFFFFu) || e || g_resume_stack_count == 0) return 0;
  while (g_resume_stack_count > 0) {
    const BridgeResumeRecord* top = &g_resume_stack[g_resume_stack_count - 1];
    if (top->s < s) {
      g_resume_stack_count--;
      continue;
    }
    if (top->s != s) return 0;
    *out = *top;
    g_resume_stack_count--;
    return out->pc == 0 || out->pc == (pc24 & 0xFFFFFFu);
  }
  return 0;
}
