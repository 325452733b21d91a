/* The check recompiled code runs at every instruction boundary: the
 * speculative-run budget, DRAM refresh, and the watchdog that abandons a
 * field running longer than WATCHDOG_LIMIT_SECONDS of processor time. */
#include <stdio.h>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/init.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "runtime/exec/contract/recomp_stack.h"

WatchdogState g_watchdog;
SpeculativeBudget g_speculative_budget;
static jmp_buf* g_frame_jump;

/* The inline fast path of rh_watchdog must step aside while either needs
 * every call (the watchdog never watches frame 0). */
static void update_slow(void) {
  g_exec_hot.watchdog_slow =
      (uint8_t)((g_watchdog.armed && runtime_frame_number() != 0) || g_speculative_budget.active);
}

/* The buffer is kept by address, so the function that called setjmp on it must still be running
   when the watchdog fires. With a null jump, firing only reports and disarms. */
void watchdog_set_jump(jmp_buf* jump) { g_frame_jump = jump; }

/* The budget counts calls of WatchdogCheck. With 3, the third call brings left to 0 and jumps;
   with 0, the first call does. */
void watchdog_speculative_arm(jmp_buf* jump, uint64_t budget) {
  g_speculative_budget.jump = jump;
  g_speculative_budget.left = budget;
  g_speculative_budget.active = 1;
  update_slow();
}

void watchdog_speculative_disarm(void) {
  g_speculative_budget.active = 0;
  g_speculative_budget.left = 0;
  g_speculative_budget.jump = NULL;
  update_slow();
}

void recomp_frame_begin(void) {
  g_watchdog.start = clock();
  g_watchdog.armed = 1;
  g_watchdog.fired = 0;
  g_watchdog.calls = 0;
  /* A longjmp out of the previous field skips the pops of the frames it leaves, so each field
     starts from an empty stack. */
  recomp_context_reset();
  update_slow();
}

static void watchdog_fire(double elapsed) {
  fprintf(stderr,
          "\n=== WATCHDOG: Frame %d exceeded %.1fs ===\nGame mode: %d | WatchdogCheck calls: %d\n"
          "Call stack (most recent first):\n",
          (int)runtime_frame_number(), elapsed, (int)g_ram[0x0100], 0);
  int32_t depth = g_recomp_stack.depth;
  if (depth > RECOMP_STACK_CAP) depth = RECOMP_STACK_CAP;
  if (depth <= 0) {
    fprintf(stderr, "  (empty \xE2\x80\x94 last was %s)\n",
            recomp_current_func ? recomp_current_func : "(none)");
  } else {
    for (int32_t k = 0; k < depth; k++) {
      const char* name = g_recomp_stack.name[depth - 1 - k];
      fprintf(stderr, "  [%d] %s\n", (int)k, name ? name : "(null)");
    }
  }
  fprintf(stderr, "\n");
  stack_balance_report();
  fflush(stderr);
  fflush(stdout);
  /* Disarmed before the jump because longjmp does not return here. The fired flag stays set until
     the next recomp_frame_begin. */
  g_watchdog.armed = 0;
  g_watchdog.fired = 1;
  update_slow();
  if (g_frame_jump) longjmp(*g_frame_jump, 1);
}

void WatchdogCheck(void) {
  if (g_speculative_budget.active) {
    if (g_speculative_budget.left > 0) g_speculative_budget.left--;
    if (g_speculative_budget.left == 0 && g_speculative_budget.jump) {
      jmp_buf* jump = g_speculative_budget.jump;
      /* Cleared first so that the jump is taken once. The budget stays active until it is
         disarmed, and until then every check returns early, without DRAM refresh or the time
         limit. */
      g_speculative_budget.jump = NULL;
      longjmp(*jump, 1);
    }
    return;
  }
  dram_refresh_catch_up();
  if (!g_watchdog.armed || runtime_frame_number() == 0) return;
  /* The clock is read only on every WATCHDOG_CHECK_STRIDE-th call to keep the check cheap, so an
     overrun is noticed up to one stride late. */
  if (++g_watchdog.calls < WATCHDOG_CHECK_STRIDE) return;
  g_watchdog.calls = 0;
  double elapsed = (double)(clock() - g_watchdog.start) / (double)CLOCKS_PER_SEC;
  if (elapsed > WATCHDOG_LIMIT_SECONDS) watchdog_fire(elapsed);
}
