/* DR at the instruction level and the timing trace: the S-CPU's accesses
 * clear RQM, the firmware raises it again, and with the trace switched on
 * each completed transfer starts a stage whose firmware time is printed when
 * RQM next rises. */
#include <stdio.h>
#include <stdlib.h>

#include "runtime/coproc/dsp1/upd77c25.h"

int upd77c25_timing_trace_on(void) {
  static int on = -1;
  if (on < 0) {
    const char* v = getenv("QUILLON_DSP1_TIMING_TRACE");
    on = v && v[0] == '1';
  }
  return on;
}

static void transfer_done(Dsp1* d) {
  if (!upd77c25_timing_trace_on()) return;
  d->traceStage++;
  d->traceCycles = d->cycles;
}

uint8_t upd77c25_read_dr(Dsp1* d) {
  uint8_t* f = d->flag;
  if (f[DSP1_DRC]) {
    f[DSP1_RQM] = 0;
    return (uint8_t)d->dr;
  }
  if (!f[DSP1_DRS]) {
    f[DSP1_DRS] = 1;
    return (uint8_t)d->dr;
  }
  f[DSP1_DRS] = 0;
  f[DSP1_RQM] = 0;
  transfer_done(d);
  return (uint8_t)(d->dr >> 8);
}

void upd77c25_write_dr(Dsp1* d, uint8_t v) {
  uint8_t* f = d->flag;
  if (f[DSP1_DRC]) {
    d->dr = (uint16_t)((d->dr & 0xFF00) | v);
    if (f[DSP1_RQM]) {
      /* A byte the firmware asked for: a command, whose trace starts here. */
      d->commandCount[v]++;
      d->traceCommand = v;
      d->traceStage = 0;
      d->traceWordCount = 0;
    }
    f[DSP1_RQM] = 0;
    transfer_done(d);
    return;
  }
  if (!f[DSP1_DRS]) {
    d->dr = (uint16_t)((d->dr & 0xFF00) | v);
    f[DSP1_DRS] = 1;
    return;
  }
  d->dr = (uint16_t)((d->dr & 0x00FF) | v << 8);
  f[DSP1_DRS] = 0;
  f[DSP1_RQM] = 0;
  if (d->traceWordCount < 7) d->traceWords[d->traceWordCount++] = d->dr;
  transfer_done(d);
}

void upd77c25_rqm_raised(const Dsp1* d) {
  if (!upd77c25_timing_trace_on()) return;
  const unsigned long long cycles = (unsigned long long)(d->cycles - d->traceCycles);
  fprintf(stderr, "[dsp1-timing] command=%02x stage=%u dsp_cycles=%llu\n", d->traceCommand,
          d->traceStage, cycles);
  int inputs = 0;
  if (!dsp1_command_sizes(d->traceCommand, &inputs, NULL) || d->traceStage != inputs + 1) return;
  fprintf(stderr, "[dsp1-compute] command=%02x input=", d->traceCommand);
  const unsigned n = d->traceWordCount < 7 ? d->traceWordCount : 7;
  for (unsigned i = 0; i < n; i++) fprintf(stderr, "%s%04x", i ? "," : "", d->traceWords[i]);
  fprintf(stderr, " dsp_cycles=%llu\n", cycles);
}
