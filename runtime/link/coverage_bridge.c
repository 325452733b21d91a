/* The interpreter bridge's reports, fed into the coverage tables while
 * capture is on: fallback sites with their outcomes, and one cost sample
 * per interpreted instruction, the SA-1's as processor 1. */
#include "runtime/coproc/sa1/sa1.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/coverage/coverage_internal.h"
#include "runtime/exec/contract/cpu_state.h"

/* The CPU's M, X and E as the tables key them: bit 1 M, bit 0 X, bit 2 E. */
static uint8_t cpu_mx(void) {
  return (uint8_t)((g_cpu.flag_m ? 2 : 0) | (g_cpu.flag_x ? 1 : 0) | (g_cpu.flag_e ? 4 : 0));
}

static void bridge_report(uint32_t site, uint32_t target, int kind, int outcome) {
  if (outcome < 0) coverage_site(site, target, cpu_mx(), (uint8_t)kind, -1);
  else coverage_site_outcome(site, target, cpu_mx(), (uint8_t)kind, outcome);
}

void coverage_bridge_sink(bool on) {
  bridge_set_coverage_fn(on ? bridge_report : NULL);
  bridge_set_cost_capture(on ? coverage_cost_sample_cpu : NULL, on ? coverage_tick : NULL);
  sa1_set_cost_sampler(on ? coverage_cost_sample : NULL);
}
