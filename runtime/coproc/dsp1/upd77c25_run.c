/* The instruction level's share of dsp1_run: the elapsed cycles are spent
 * one instruction each, under the running flag and the sync guard. */
#include <stdio.h>

#include "runtime/coproc/dsp1/upd77c25.h"

/* Steps beyond the budget before the run gives up. */
#define DSP1_GUARD_SLACK 4096

void dsp1_spend_budget(Dsp1* d, Dsp1Step step) {
  if (d->budget <= 0) return;
  static int guard_reported;
  d->running = 1;
  uint64_t guard = (uint64_t)d->budget + DSP1_GUARD_SLACK;
  while (d->budget > 0) {
    if (!d->firmwarePresent) {
      if (!d->missingFirmwareReports) {
        d->missingFirmwareReports++;
        fprintf(stderr,
                "[dsp1] firmware missing; DSP-1 will not execute. Set QUILLON_DSP1_ROM or place "
                "dsp1b.rom/dsp1.rom nearby.\n");
      }
      d->budget = 0;
      break;
    }
    if (guard-- == 0) {
      if (!guard_reported) {
        guard_reported = 1;
        fprintf(stderr, "[dsp1] sync guard tripped; DSP is not converging\n");
      }
      d->budget = 0;
      break;
    }
    d->budget -= step(d);
  }
  d->running = 0;
}
