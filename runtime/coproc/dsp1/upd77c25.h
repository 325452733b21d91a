/* The DSP-1's instruction level: the NEC uPD77C25 executing its firmware
 * one 24-bit instruction per DSP cycle over the machine fields of `Dsp1`
 * (program and data ROM, data RAM, stack, registers, flags). dsp1_run
 * drives it when the command-level mode is 0; as built, nothing clears
 * that mode and no firmware is loaded, so it stays idle. */
#ifndef QUILLON_COPROC_DSP1_UPD77C25_H
#define QUILLON_COPROC_DSP1_UPD77C25_H

#include <stdint.h>

#include "runtime/coproc/dsp1/dsp1.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One instruction at PC, the multiplier after it; returns its cost in DSP
 * cycles (always 1). */
int64_t upd77c25_step(Dsp1* dsp1);

/* Spends the cycle budget through `step`, one call per instruction, under
 * the running flag: at most budget + 4096 calls, then the sync-guard line
 * (once per process) and a budget of 0. Without firmware the first call is
 * replaced by the firmware-missing line (once per object). dsp1_run passes
 * upd77c25_step. */
typedef int64_t (*Dsp1Step)(Dsp1* dsp1);
void dsp1_spend_budget(Dsp1* dsp1, Dsp1Step step);

/* DR as the S-CPU reaches it at the instruction level (8-bit when DRC = 1,
 * else a pair of accesses low byte first). */
uint8_t upd77c25_read_dr(Dsp1* dsp1);
void upd77c25_write_dr(Dsp1* dsp1, uint8_t value);

/* QUILLON_DSP1_TIMING_TRACE begins with "1"; read on the first call only. */
int upd77c25_timing_trace_on(void);
/* An instruction raised RQM: the "[dsp1-timing]" line, and the
 * "[dsp1-compute]" line when the stage is the command's input count + 1. */
void upd77c25_rqm_raised(const Dsp1* dsp1);

#ifdef __cplusplus
}
#endif

#endif
