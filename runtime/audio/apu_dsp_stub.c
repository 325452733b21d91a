/* Stands in for the S-DSP while its sources are absent from the tree: a
 * bare register file that counts samples, so the APU links and runs. The
 * build drops this file as soon as the S-DSP's own rules exist. */
#include <stdlib.h>
#include <string.h>

#include "runtime/audio/dsp.h"

DspServices dsp_services;

Dsp* dsp_create(uint8_t* aram) {
  Dsp* d = (Dsp*)calloc(1, sizeof *d);
  if (d) d->aram = aram;
  return d;
}

void dsp_free(Dsp* d) { free(d); }

void dsp_reset(Dsp* d) {
  memset(d->registers, 0, sizeof d->registers);
  d->registers[0x7C] = 0xFF;
  d->miss.samples = 0;
}

void dsp_run(Dsp* d) { d->miss.samples++; }

void dsp_step(Dsp* d) { (void)d; }

bool dsp_step_core_active(Dsp* d) { return d->miss.coverage_miss != 0; }

void dsp_write(Dsp* d, uint8_t reg, uint8_t value) {
  if (reg >= 0x80) return;
  d->registers[reg] = reg == 0x7C ? 0 : value;
}

uint8_t dsp_read(Dsp* d, uint8_t reg) { return d->registers[reg & 0x7F]; }

void dsp_state(Dsp* d, StateStream* s) { state_transfer(s, d->registers, sizeof d->registers); }
